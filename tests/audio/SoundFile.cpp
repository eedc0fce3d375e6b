/*
 * Checks the format, envelope, scanning, logging and sample conversion that sound classes share.
 * Most tests feed a MemorySound with bytes whose answers can be worked out by hand, while two go
 * through a real CWaveFile in a temporary folder. Frames, not bytes or single samples, are the
 * unit of positions and counts throughout.
 */
#include "MemorySound.h"

#include <platform/dshow/CritSec.h>
#include <quillex/audio/WaveFile.h>
#include <support/Support.h>

#include <regex>

using namespace test;

TEST(SoundFile, StartsAsCompactDiscAndConvertsTimes)
{
    CSoundFile sound;
    EXPECT_FALSE(sound.FormatInitialized());
    EXPECT_EQ(sound.GetFormat().nAvgBytesPerSec, 176'400u);
    // As a double, 0.7 lies slightly below seven tenths and the product slightly below 30,870, so
    // plain truncation would give 30,869.
    EXPECT_EQ(sound.TimeToSample(0.7), 30'870);
    EXPECT_EQ(sound.SampleToTime(22'050), 0.5);

    WAVEFORMATEX format = PcmFormat(8000, 1, 8);
    format.cbSize = 22;
    sound.SetFormat(format);
    EXPECT_TRUE(sound.FormatInitialized());
    EXPECT_EQ(sound.GetBlockAlign(), 1);
    EXPECT_EQ(sound.GetFormat().cbSize, 18);
}

TEST(SoundFile, GivesTheEnvelopeOfWholeColumns)
{
    MemorySound stereo(BytesOf(Samples{9, 9, 1, -5, -2, 7, 32767, 0, 3, -32768, 4, 4}));
    Samples minima(6, 99), maxima(6, 99);
    // Columns of two frames start at frame 1. Frames 1 and 2 give -2 to 1 on the left and -5 to 7
    // on the right. Frame 5 alone fills no column, so the count is 2 and the last entries keep
    // their 99.
    EXPECT_EQ(stereo.GetData(1, minima.data(), maxima.data(), 3, 2), 2);
    EXPECT_EQ(minima, (Samples{-2, -5, 3, -32768, 99, 99}));
    EXPECT_EQ(maxima, (Samples{1, 7, 32767, 0, 99, 99}));

    // With one frame a column only the minima are written: they get the 4, while maxima[0] still
    // holds the 1 of the call before.
    EXPECT_EQ(stereo.GetData(5, minima.data(), maxima.data(), 3, 1), 1);
    EXPECT_EQ(minima[0], 4);
    EXPECT_EQ(maxima[0], 1);

    BYTE lowest = 0, highest = 0;
    // Samples of 8 bits are unsigned, so 0xC8 is the highest at 200 and not a negative number. 24
    // bits yield no columns.
    EXPECT_EQ(MemorySound("\x80\xC8\x0A", PcmFormat(8000, 1, 8)).GetData(0, &lowest, &highest, 1, 3), 1);
    EXPECT_EQ(lowest, 10);
    EXPECT_EQ(highest, 200);
    EXPECT_EQ(MemorySound(RandomBytes(60), PcmFormat(8000, 1, 24)).GetData(0, &lowest, &highest, 1, 3), 0);
}

TEST(SoundFile, FindsWhereTheSoundBeginsAndEnds)
{
    const struct
    {
        int channels, first, last;
    } cases[] = {{2, 100, 200}, {1, 999, 1000}, {2, 2500, 3499}, {1, 0, 499}};
    const TempFolder folder;
    for (const auto& [channels, first, last] : cases)
    {
        Samples samples(3500 * channels, 16'000);
        // The two marks sit in different channels when there are two. At 0.5 the limit lies above
        // the background of 16,000 but is reached by 16,383; at 1.0 only -32768 counts, so the
        // last sound is then the first mark.
        samples[first * channels + channels - 1] = -32768;
        samples[last * channels] = 16'383;
        WriteWav(folder / "a.wav", samples, 1000, channels);
        CWaveFile wave;
        ASSERT_TRUE(wave.Open(folder / "a.wav", CFile::modeRead));
        EXPECT_EQ(wave.ScanForFirstSound(0.5), first);
        EXPECT_EQ(wave.ScanForLastSound(0.5), last);
        EXPECT_EQ(wave.ScanForLastSound(1.0), first);
    }
}

TEST(SoundFile, ScansCopeWithSilenceAndSoundsThatCannotBeRead)
{
    MemorySound sound(std::string(2000, '\0'), PcmFormat(100, 1));
    EXPECT_EQ(sound.ScanForFirstSound(0.1), 0);
    EXPECT_EQ(sound.ScanForLastSound(0.1), 0);

    // This is the high byte of frame 700, which becomes 0x7000. The backward scan still finds it
    // when the length is overstated by 300, but at 400 it answers 0x7FFFFFFF, which keeps an
    // unreadable sound apart from a silent one.
    sound.bytes[2 * 700 + 1] = 0x70;
    sound.overstatedBy = 300;
    EXPECT_EQ(sound.ScanForLastSound(0.1), 700);
    sound.overstatedBy = 400;
    EXPECT_EQ(sound.ScanForLastSound(0.1), 0x7FFFFFFF);
    EXPECT_EQ(CSoundFile().ScanForLastSound(0.1), 0x7FFFFFFF);

    // The loud frame is still there, yet both scans answer 0 for 8 bits, six channels and sample
    // rates of 0 or 200,001.
    for (const WAVEFORMATEX& format : {PcmFormat(100, 1, 8), PcmFormat(100, 6), PcmFormat(0), PcmFormat(200'001)})
    {
        sound.SetFormat(format);
        EXPECT_EQ(sound.ScanForFirstSound(0.1), 0);
        EXPECT_EQ(sound.ScanForLastSound(0.1), 0);
    }
}

TEST(SoundFile, ScansAppendToTheLog)
{
    const TempFolder folder;
    WriteBytes(folder / "log", "earlier\n");
    CCritSec section;
    const qx::ScopedValue lock(CSoundFile::c_pLogCritSec, &section);
    const qx::ScopedValue name(CSoundFile::c_szLogFileName, folder / "log");
    const qx::ScopedValue enabled(CSoundFile::c_bEnableLog, true);
    MemorySound sound(BytesOf(Samples{0, 0, 0, 20'000}));
    sound.ScanForFirstSound(0.5);

    const std::string place = R"([0-9a-f]{8}:\.\\SoundFile\(\d+\))", entry = place + ":CSoundFile::ScanForFirstSound";
    const std::string log = ReadBytes(folder / "log");
    EXPECT_TRUE(std::regex_match(log, std::regex("earlier\n" + entry + "\n(" + place + "\n)+" + entry + " exiting\n")))
        << log;

    // A log that cannot be opened must not disturb the scan, which still finds the 20,000 in frame
    // 1.
    CSoundFile::c_szLogFileName = folder / "missing\\log";
    EXPECT_EQ(sound.ScanForLastSound(0.5), 1);
}

TEST(SoundFile, WritesRealNumbersAsClampedStereo)
{
    const TempFolder folder;
    // Values beyond 16 bits are clamped and the others cut towards zero, so 1.9 becomes 1, -1.9
    // becomes -1 and -7.5 becomes -7.
    double left[] = {40'000.0, 1.9}, right[] = {-40'000.0, -1.9};
    float single[] = {-7.5f};
    CWaveFile wave;
    ASSERT_TRUE(wave.Open(folder / "a.wav", CFile::modeCreate | CFile::modeWrite));
    EXPECT_EQ(wave.WriteDoubles(left, right, 2), 2);
    EXPECT_EQ(wave.WriteDoubles(single, single, 1), 1);
    wave.SetFormat(PcmFormat(kCdRate, 6));
    EXPECT_EQ(wave.WriteDoubles(left, right, 2), 0);
    // The refused six-channel call must leave no trace, so the file is closed as stereo and holds
    // just the three frames written before.
    wave.SetFormat(PcmFormat());
    ASSERT_TRUE(wave.Close());
    EXPECT_EQ(ReadBytes(folder / "a.wav"), WavBytes(BytesOf(Samples{32767, -32768, 1, -1, -7, -7})));
}
