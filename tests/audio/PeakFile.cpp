/*
 * Checks the sector extremes that CPeakFile stores for a sound against a plain recomputation or
 * against values set by hand. ExpectedRecords scans the sound's bytes for the records a cache must
 * hold, and these are compared with what ImageOf returns past an 8-byte header. EnvelopeOf goes
 * through GetData instead and captures what a caller gets, column by column. Where a test edits a
 * sound, the bytes change first and the cache is told afterwards.
 */
#include "MemorySound.h"

#include <quillex/audio/PeakFile.h>
#include <quillex/audio/WaveFile.h>
#include <support/Support.h>

using namespace test;
using namespace std::string_literals;

namespace
{

const WAVEFORMATEX kFormats[] = {PcmFormat(8000, 2, 16), PcmFormat(8000, 1, 16), PcmFormat(8000, 2, 8),
                                 PcmFormat(8000, 1, 8)};

std::string ImageOf(CPeakFile& cache)
{
    std::string image(cache.GetLength(), '\0');
    cache.SeekToBegin();
    cache.Read(image.data(), image.size());
    return image;
}

// The plain way to what a cache must hold.
std::string ExpectedRecords(const MemorySound& sound, int sectorFrames)
{
    // Width is the bytes per sample of one channel. Two-byte samples are read as signed shorts,
    // while one-byte samples go through BYTE below so that 0xC8 counts as 200 and not as a
    // negative number.
    const int channels = sound.GetChannels(), width = sound.GetBlockAlign() / channels;
    const int frames = sound.bytes.size() / sound.GetBlockAlign();
    const Samples samples = width == 2 ? SamplesOf(sound.bytes) : Samples();
    std::string records;
    for (int start = 0; start < frames; start += sectorFrames)
        for (int channel = 0; channel < channels; ++channel)
        {
            Samples run;
            for (int frame = start; frame < std::min(start + sectorFrames, frames); ++frame)
                run.push_back(width == 2 ? samples[frame * channels + channel]
                                         : BYTE(sound.bytes[frame * channels + channel]));
            // Both searches return the first of equal extremes, and the maximum goes before the
            // minimum. Each is stored as a two-byte offset within the sector and a value of one or
            // two bytes, so a 16-bit stereo record takes 16 bytes and an 8-bit mono record 6.
            for (const auto extreme : {std::ranges::max_element(run), std::ranges::min_element(run)})
                records += BytesOf(Samples{short(extreme - run.begin()), *extreme}).substr(0, 2 + width);
        }
    return records;
}

struct Envelope
{
    bool operator==(const Envelope&) const = default;

    int filled;
    std::string minima, maxima;
};

Envelope EnvelopeOf(CSoundFile& sound, int start, int columns, int density)
{
    // Columns that GetData leaves alone keep their question marks, so comparing two envelopes also
    // shows a write beyond the filled columns.
    const std::string blank(columns * sound.GetBlockAlign(), '?');
    Envelope envelope{0, blank, blank};
    envelope.filled = sound.GetData(start, envelope.minima.data(), envelope.maxima.data(), columns, density);
    return envelope;
}

} // namespace

TEST(PeakFile, HoldsTheFirstExtremesOfEverySector)
{
    for (const WAVEFORMATEX& format : kFormats)
        for (const int sectorFrames : {1, 7, 100, 65'535})
        {
            // Few distinct values, so that extremes repeat.
            MemorySound sound(RandomBytes((sectorFrames > 100 ? 65'540 : 250) * format.nBlockAlign), format);
            for (char& byte : sound.bytes)
                byte &= 0x83;
            // Puts a clear maximum eight frames from the end. With sectors of 65,535 frames that
            // is frame 65,532 of the first sector, an offset that fits in two bytes only when read
            // as unsigned.
            sound.bytes.replace(sound.bytes.size() - 8 * format.nBlockAlign, 2, "\xFF\x7F");
            CPeakFile cache;
            ASSERT_EQ(cache.Create("a.wav", &sound, sectorFrames, false), 1);
            EXPECT_EQ(ImageOf(cache).substr(8), ExpectedRecords(sound, sectorFrames)) << sectorFrames;
        }

    MemorySound sound(RandomBytes(1000));
    CPeakFile cache, copy;
    ASSERT_EQ(cache.Create("a.wav", &sound, -1, false), 1);
    const std::string image = ImageOf(cache);
    // The last two bytes hold 0x64, the 100 frames per sector that GetSectorSize reports for the
    // copy below; passing -1 to Create chose that size.
    EXPECT_EQ(image.substr(0, 8), "\x08\0\x01\0\x10\x02\x64\0"s);
    EXPECT_EQ(cache.Create("a.wav", &sound, 50, false), 5);

    EXPECT_EQ(copy.Initialize("a.wav"), -1);
    copy.Write(image.data(), image.size());
    EXPECT_EQ(copy.Initialize("a.wav"), 1);
    EXPECT_EQ(copy.GetSectorSize(), 100);
    // Only what follows the last dot is replaced, so the dot in the folder name survives. A name
    // without a dot is replaced whole.
    EXPECT_EQ(CPeakFile::CreatePeakFilename("C:\\x.y\\a.mp3"), "C:\\x.y\\a.fpr");
    EXPECT_EQ(CPeakFile::CreatePeakFilename("song"), "fpr");
}

TEST(PeakFile, GivesTheSameEnvelopeAsADirectScan)
{
    const TempFolder folder;
    for (const WAVEFORMATEX& format : kFormats)
    {
        WriteBytes(folder / "a.wav", WavBytes(RandomBytes(60'000 * format.nBlockAlign), format));
        // Opened before the flag is raised for the cached sound, because the comparison needs one
        // sound that scans its samples.
        CWaveFile direct;
        ASSERT_TRUE(direct.Open(folder / "a.wav", CFile::modeRead | CFile::shareDenyNone));
        // The limits run from more than the whole sound, at most 240,000 bytes, down to one byte,
        // less than any record. The envelope must not depend on them.
        for (const int bufferBytes : {10'000'000, 4000, 1})
        {
            const qx::ScopedValue wanted(CSoundFile::c_bCreatePeakFiles, true);
            const qx::ScopedValue limit(CPeakFile::c_nPFMaxInBufSize, bufferBytes);
            CWaveFile cached;
            ASSERT_TRUE(cached.Open(folder / "a.wav", CFile::modeRead | CFile::shareDenyNone));
            EXPECT_TRUE(EnvelopeOf(cached, 0, 60, 1000) == EnvelopeOf(direct, 0, 60, 1000)) << bufferBytes;
            EXPECT_TRUE(EnvelopeOf(cached, 700, 10, 300) == EnvelopeOf(direct, 700, 10, 300)) << bufferBytes;
            // Only 2,000 frames remain from here, enough for four of the nine columns, so the
            // untouched ones are compared too.
            EXPECT_TRUE(EnvelopeOf(cached, 58'000, 9, 500) == EnvelopeOf(direct, 58'000, 9, 500)) << bufferBytes;
            EXPECT_EQ(cached.GetPosition(), 0) << "neither building nor using the cache may move the sound";
        }
    }
    EXPECT_FALSE(FileExists(folder / "a.fpr"));
}

TEST(PeakFile, PutsEachExtremeInTheColumnWhereItLies)
{
    Samples samples(1020);
    samples[20] = 9; // Before the first column.
    // Columns of 250 frames from frame 30 meet between 279 and 280, inside the sector of frames
    // 200 to 299. Its maximum belongs to the first column and its minimum to the second, so one
    // record has to be split by the stored offsets.
    samples[279] = 1;
    samples[280] = -2;
    samples[530] = 3;
    samples[1010] = 4;
    MemorySound sound(BytesOf(samples), PcmFormat(8000, 1));
    sound.OpenPeakFile();

    const Envelope envelope = EnvelopeOf(sound, 30, 5, 250);
    EXPECT_EQ(envelope.filled, 4);
    EXPECT_EQ(SamplesOf(envelope.minima.substr(0, 8)), (Samples{0, -2, 0, 0}));
    EXPECT_EQ(SamplesOf(envelope.maxima.substr(0, 8)), (Samples{1, 0, 3, 4}));
    EXPECT_EQ(EnvelopeOf(sound, 1020, 5, 250).filled, 0);
    // Five columns of this density span more frames than an int can hold, yet the single column
    // that has sound must still be filled.
    EXPECT_EQ(EnvelopeOf(sound, 0, 5, INT_MAX).filled, 1);
}

TEST(PeakFile, FollowsEditsOfTheSound)
{
    for (const int bufferBytes : {10'000'000, 900})
    {
        const qx::ScopedValue limit(CPeakFile::c_nPFMaxInBufSize, bufferBytes);
        MemorySound sound(RandomBytes(4 * 1050));
        CPeakFile cache;
        ASSERT_EQ(cache.Create("a.wav", &sound, -1, false), 1);

        const struct
        {
            int start, count, rescanned;
        } overwrites[] = {{150, 10, 100}, {130, 570, 700}, {1010, 20, 50}, {990, 345, 435}};
        // The rescan covers whole sectors. Writing frames 150 to 159 rescans 100 to 199, and a
        // write that stops right before frame 700 takes in the sector starting there as well. The
        // last write runs past frame 1,050 and lengthens the sound to 1,335, so 900 to 1,334 are
        // rescanned. It has to stay last, as the third entry relies on the old length.
        for (const auto& [start, count, rescanned] : overwrites)
        {
            std::string frames = RandomBytes(4 * count, start);
            sound.bytes.replace(4 * start, frames.size(), frames);
            EXPECT_EQ(cache.OvrWrite(frames.data(), count, start), rescanned);
            EXPECT_EQ(ImageOf(cache).substr(8), ExpectedRecords(sound, 100)) << start;
        }

        sound.bytes.insert(4 * 333, RandomBytes(4 * 421, 3));
        EXPECT_EQ(cache.Insert(333), 1);
        EXPECT_EQ(ImageOf(cache).substr(8), ExpectedRecords(sound, 100));
        // The second count exceeds what is left, so erase removes everything from frame 200 on and
        // the cut falls exactly on the new end.
        for (const auto& [start, count] : {std::pair{250, 777}, {200, 9999}})
        {
            sound.bytes.erase(4 * start, 4 * count);
            EXPECT_EQ(cache.Cut(start), 1);
            EXPECT_EQ(ImageOf(cache).substr(8), ExpectedRecords(sound, 100)) << start;
        }
    }
}

TEST(PeakFile, IsNotUsedWhenItCouldNotBeBuilt)
{
    const struct
    {
        WAVEFORMATEX format;
        // Sector lengths 0 and 65,536 lie just outside the range that works, since 1 and 65,535
        // are accepted above. The other two cases fail on 24-bit samples and on three channels.
        int sectorFrames;
    } cases[] = {{PcmFormat(), 0}, {PcmFormat(), 65'536}, {PcmFormat(8000, 2, 24), -1}, {PcmFormat(8000, 3), -1}};
    for (const auto& [format, sectorFrames] : cases)
    {
        MemorySound sound(RandomBytes(1200), format);
        CPeakFile cache;
        EXPECT_EQ(cache.Create("a.wav", &sound, sectorFrames, false), -1);
        EXPECT_EQ(cache.GetData(0, 1, 300, nullptr, nullptr, ""), -1);
        EXPECT_EQ(cache.Cut(0), 0);
    }

    MemorySound sound(RandomBytes(4000));
    sound.beforeRead = [] { return false; };
    CPeakFile cache;
    EXPECT_EQ(cache.Create("a.wav", &sound, -1, false), -1);
    // A failed build must not leave a header that would later pass for a finished cache.
    EXPECT_EQ(cache.Initialize("a.wav"), -1);
    sound.OpenPeakFile();
    // Reads work again only after the cache has failed to open, so both columns must come from the
    // samples themselves.
    sound.beforeRead = nullptr;
    EXPECT_EQ(EnvelopeOf(sound, 0, 2, 500).filled, 2);
}

TEST(PeakFile, ShowsMonoRecordsToSubclassesAsStereo)
{
    struct Cache : CPeakFile
    {
        PEAKSSTRUCT16ST First()
        {
            SetPos(0);
            // The caller owns the array that ReadSector returns, so it is held here until the
            // peaks have been copied out.
            const std::unique_ptr<BYTE[]> record(static_cast<BYTE*>(ReadSector()));
            return PtrToPeaks16St(record.get());
        }
    } cache;
    // The samples are 128, 200, 10, 200, 10. The first maximum is 200 at offset 1 and the first
    // minimum 10 at offset 2; both channels must show these, with the 8-bit values unscaled.
    MemorySound sound("\x80\xC8\x0A\xC8\x0A", PcmFormat(8000, 1, 8));
    ASSERT_EQ(cache.Create("a.wav", &sound, -1, false), 1);
    const PEAKSSTRUCT16ST peaks = cache.First();
    EXPECT_EQ(SamplesOf({reinterpret_cast<const char*>(&peaks), sizeof peaks}),
              (Samples{1, 200, 2, 10, 1, 200, 2, 10}));
}

namespace
{

// More frames than an int counts, of which only the cache knows anything: each record holds half its own number as
// its maximum, and the negative as its minimum.
class LongSound : public MemorySound
{
public:
    LongSound() : MemorySound("", PcmFormat(44'100, 1, 16)) {}

    __int64 GetLength() override { return kFrames; }

    void NumberRecords()
    {
        CPeakFile& cache = *m_pPeakFile;
        std::vector<PEAKSSTRUCT16> peaks(kFrames / cache.GetSectorSize());
        // Halving keeps the values within a short, as 50,000 records give at most 24,999. The
        // negation wraps in unsigned arithmetic, and the cast to short brings back the negative
        // number.
        for (size_t index = 0; index < peaks.size(); ++index)
            peaks[index] = {0, static_cast<short>(index / 2), 0, static_cast<short>(-(index / 2))};
        constexpr int kHeaderBytes = 8;
        cache.Seek(kHeaderBytes, CFile::begin);
        cache.Write(peaks.data(), peaks.size() * sizeof peaks[0]);
    }

    static constexpr __int64 kFrames = 3'000'000'000;
};

} // namespace

TEST(PeakFile, FindsTheColumnsOfSoundLongerThanAnIntCounts)
{
    constexpr int kSectorFrames = 60'000;
    // Set before the cache is opened, so that it has 50,000 records; at 100 frames per sector
    // there would be 30 million.
    const qx::ScopedValue<int> sector(CPeakFile::c_nPFSectorSize, kSectorFrames);
    LongSound sound;
    sound.OpenPeakFile();
    sound.NumberRecords();
    // Ten records from the one of the 18th hour on.
    constexpr __int64 kStart = 45'000LL * kSectorFrames;
    short minimum = 0, maximum = 0;
    EXPECT_EQ(sound.GetData(kStart, &minimum, &maximum, 1, 10 * kSectorFrames), 1);
    EXPECT_EQ(maximum, 45'009 / 2);
    EXPECT_EQ(minimum, -45'009 / 2);
}
