#include "MediaFileFixture.h"

#include <platform/dshow/Lookups.h>
#include <quillex/audio/GraphTools.h>
#include <quillex/audio/WaveDump.h>

#include <qedit.h>

#include <optional>
#include <random>

using MediaFileStream = MediaFileFixture;

constexpr int kMp3Frame = 1152;

TEST_F(MediaFileStream, ReadsEveryFrameOfAWavThroughASmallRing)
{
    file.ResizeBuffers(200'000, 40'000);
    ASSERT_TRUE(file.Open(NumberedWav(441'000), CFile::modeRead));
    ASSERT_EQ(file.GetLength(), 441'000);
    std::string all;
    while (file.GetPosition() < file.GetLength() && !HasFailure())
        all += Read(4096);
    EXPECT_TRUE(all == NumberedFrames(441'000));
    EXPECT_EQ(file.Read(all.data(), 1), 0);
}

TEST_F(MediaFileStream, CopesWithAwkwardSizesAndAResizeMidStream)
{
    ASSERT_TRUE(file.Open(NumberedWav(441'000), CFile::modeRead));
    for (const auto& [size, step] : {std::pair{100'000, 0}, {100'001, 30'003}, {1, -1}, {100'000, 66'667}})
    {
        file.ResizeBuffers(size, step);
        const __int64 position = file.GetPosition();
        EXPECT_EQ(ReadRun(80'000), position) << size << ' ' << step;
    }
}

TEST_F(MediaFileStream, SeeksFromEveryOriginAndClampsTheTarget)
{
    int frame = 0;
    EXPECT_EQ(file.GetLength(), -1);
    EXPECT_EQ(file.Seek(5, CFile::begin), 0);
    EXPECT_EQ(file.Read(&frame, 1), 0);

    file.ResizeBuffers(200'000, 40'000);
    ASSERT_TRUE(file.Open(NumberedWav(441'000), CFile::modeRead));
    const struct
    {
        __int64 frames;
        int origin;
        int target;
    } cases[] = {{300'000, CFile::begin, 300'000},
                 {-5000, CFile::current, 299'096},
                 {44'100, CFile::begin, 44'100},
                 {5000, CFile::end, 436'000},
                 {-1, CFile::begin, 0},
                 {100, CFile::begin, 100},
                 {123'457, CFile::begin, 123'457},
                 {500'000, CFile::end, 0}};
    for (const auto& [frames, origin, target] : cases)
    {
        EXPECT_EQ(file.Seek(frames, origin), target);
        EXPECT_EQ(ReadRun(), target);
    }
    EXPECT_EQ(file.Seek(LLONG_MAX, CFile::current), 441'000);

    file.Seek(200'000, CFile::begin);
    EXPECT_TRUE(file.Close());
    EXPECT_EQ(file.GetLength(), 441'000);
    EXPECT_EQ(file.Read(&frame, 1), 0);
    ASSERT_TRUE(file.Open(NumberedWav(10'000, "b.wav", 7), CFile::modeRead));
    EXPECT_EQ(ReadRun(), 7) << "nothing of the first file's seeks may be left";
}

TEST_F(MediaFileStream, SurvivesAnyOrderOfCallsWhileDataFlows)
{
    const CString path = NumberedWav(300'000);
    std::mt19937 random(testing::UnitTest::GetInstance()->random_seed());
    for (int round = 0; round < 4; ++round)
    {
        file.ResizeBuffers(round % 2 ? 70'000 : 0, 0);
        ASSERT_TRUE(file.Open(path, CFile::modeRead));
        for (int call = 0; call < 20; ++call)
        {
            const __int64 target = file.Seek(random() % 295'000, CFile::begin);
            ::Sleep(random() % 3 * 10);
            if (random() % 2)
            {
                ASSERT_EQ(ReadRun(), target);
            }
        }
    }
}

TEST_F(MediaFileStream, DecodesAndSeeksAnMp3)
{
    const CString path = TwoToneMp3();
    file.ResizeBuffers(200'000, 0);
    ASSERT_TRUE(file.Open(path, CFile::modeRead));
    EXPECT_FALSE(CMediaFile::c_bUseZO3Rizura);
    EXPECT_FALSE(CMediaFile::c_bForceMP3Scheme);
    EXPECT_EQ(file.GetSamplesPerSec(), 44'100);
    EXPECT_EQ(file.GetChannels(), 2);
    EXPECT_EQ(file.GetFormat().wBitsPerSample, 16);
    EXPECT_NEAR(file.SampleToTime(file.GetLength()), 4.0, 0.1);
    Read(5000);
    EXPECT_NEAR(ReadPitch(), 440, 10);
    // Now and then GStreamer's sound after a seek is ten MP3 frames older than its time stamps say.
    for (const auto& [seconds, pitch] : {std::pair{3.5, 880}, {1.75, 440}, {0.2, 440}, {2.35, 880}})
    {
        file.Seek(file.TimeToSample(seconds), CFile::begin);
        EXPECT_NEAR(ReadPitch(), pitch, 10) << seconds;
    }

    CString withSlashes = path;
    withSlashes.Replace('\\', '/');
    EXPECT_NEAR(CMediaFile::GetPlayingTime(withSlashes, false), 4.0, 0.1);
    EXPECT_EQ(CMediaFile::GetPlayingTime(folder / "missing.mp3", true), 0.0);
}

// Without a Xing frame DirectShow guesses the duration of a variable rate from the first frames. With one, LAME's tag
// behind it tells the silence that the encoder added, which the decoder leaves out.
TEST_F(MediaFileStream, DeliversEveryFrameOfAVariableRateMp3AndKnowsItsLengthFromOpen)
{
    const struct
    {
        const char* order;
        bool forced;
        const char* xing;
    } cases[] = {{"[0][1]", false, "-t"}, {"[1][0]", false, "-t"}, {"[0][1]", true, "-t"}, {"[0][1]", false, ""}};
    for (const auto& [order, forced, xing] : cases)
    {
        CMediaFile::c_bForceMP3Scheme = forced;
        folder.Run(std::string("ffmpeg -v error -y -f lavfi -i sine=440:d=4 -f lavfi -i anullsrc=r=44100:d=4 "
                               "-filter_complex '") +
                   order + "concat=v=0:a=1' -ac 2 a.wav && lame --quiet -V 2 " + xing + " a.wav a.mp3");
        const __int64 decoded = std::stoll("0" + folder.Run("ffmpeg -v error -i a.mp3 -f s16le - | wc -c")) / 4;
        ASSERT_TRUE(file.Open(folder / "a.mp3", CFile::modeRead));
        const __int64 foreseen = file.GetLength();
        CComPtr<IBaseFilter> decoder;
        decoder.Attach(CMedia::FindFilterInGraph("MP3 Decoder", file.m_pGraph));
        EXPECT_EQ(decoder != nullptr, forced) << "the scheme of the splitter and the decoder";
        decoder.Release();
        EXPECT_NEAR(foreseen, decoded, kMp3Frame) << order << forced << xing;
        EXPECT_NEAR(CMediaFile::GetPlayingTime(folder / "a.mp3", false) * 44'100, decoded, kMp3Frame)
            << order << forced << xing;
        const std::string all = ReadToTheEnd();
        const __int64 delivered = all.size() / 4;
        EXPECT_NEAR(delivered, decoded, kMp3Frame) << order << forced << xing;
        EXPECT_EQ(file.GetLength(), delivered) << order << forced << xing;
        EXPECT_NEAR(foreseen, delivered, kMp3Frame) << order << forced << xing;
        // Counted from the end that the stream has settled, into frames that are still held.
        EXPECT_EQ(file.Seek(10'000, CFile::end), delivered - 10'000);
        EXPECT_TRUE(Read(20'000) == all.substr(all.size() - 40'000)) << order << forced << xing;
        file.Seek(file.TimeToSample(order[1] == '0' ? 1.0 : 7.0), CFile::begin);
        EXPECT_NEAR(ReadPitch(), 440, 10) << order << forced << xing;
    }
}

namespace
{

// How far the sound that was read lies from where FFmpeg has it, in frames, within a few MP3 frames either way; or
// nothing when it is nowhere near.
std::optional<int> OffsetFrom(const test::Samples& reference, __int64 at, const test::Samples& read, int channels = 2)
{
    constexpr int kCompared = 2048;
    constexpr int kSpan = 4 * kMp3Frame;
    if (read.size() < static_cast<size_t>(channels) * kCompared || at < kSpan ||
        at + kSpan + kCompared > static_cast<__int64>(reference.size()))
        return std::nullopt;
    std::optional<int> best;
    double bestError = 0;
    double signal = 0;
    for (int index = 0; index < kCompared; ++index)
        signal += std::abs(read[channels * index]);
    for (int offset = -kSpan; offset <= kSpan; ++offset)
    {
        double error = 0;
        for (int index = 0; index < kCompared && (!best || error < bestError); ++index)
            error += std::abs(read[channels * index] - reference[at + offset + index]);
        if (!best || error < bestError)
            best = offset, bestError = error;
    }
    return bestError < signal / 100 ? best : std::nullopt;
}

} // namespace

// Pink noise, so that any stretch of the sound can be told from any other. The splitter alone jumps by its own guess
// of where a time lies, a second away in so long a file.
TEST_F(MediaFileStream, LandsWhereAJumpAsksInLongMp3s)
{
    folder.Run("ffmpeg -v error -f lavfi -i anoisesrc=c=pink:d=720:a=0.4:seed=5 -ac 2 a.wav && "
               "lame --quiet -b 128 a.wav constant.mp3 && lame --quiet -V 2 a.wav variable.mp3 && "
               "lame --quiet -V 2 -t a.wav bare.mp3 && rm a.wav");
    for (const char* name : {"constant.mp3", "variable.mp3", "bare.mp3"})
    {
        SCOPED_TRACE(name);
        folder.Run(std::string("ffmpeg -v error -y -i ") + name + " -af 'pan=mono|c0=c0' -f s16le left.raw");
        const test::Samples reference = test::SamplesOf(test::ReadBytes(folder / "left.raw"));
        ASSERT_TRUE(file.Open(folder / name, CFile::modeRead));
        EXPECT_EQ(file.GetLength(), static_cast<__int64>(reference.size()));
        for (const double seconds : {700.0, 11.0, 360.5, 0.2, 45.0, 600.0, 123.4, 719.0, 5.0, 250.0})
        {
            const __int64 target = file.TimeToSample(seconds);
            EXPECT_EQ(file.Seek(target, CFile::begin), target);
            const std::optional<int> offset = OffsetFrom(reference, target, test::SamplesOf(Read(2048)));
            ASSERT_TRUE(offset) << seconds;
            EXPECT_LE(std::abs(*offset), kMp3Frame) << seconds << " s lie " << *offset << " frames away";
            EXPECT_EQ(file.GetLength(), static_cast<__int64>(reference.size())) << seconds;
        }
    }
}

// A read from the start, and jumps where nothing is held yet, give FFmpeg's frames whatever tags, rate, version and
// channels the file has.
TEST_F(MediaFileStream, ReadsEveryKindOfMp3AsFFmpegDecodesIt)
{
    folder.Run("ffmpeg -v error -f lavfi -i anoisesrc=c=pink:d=8:a=0.4:seed=3 -ac 2 a.wav && "
               "ffmpeg -v error -i a.wav -ac 1 mono.wav");
    const struct
    {
        const char* name;
        const char* made;
        int channels;
    } kinds[] = {{"constant.mp3", "lame --quiet -b 128 a.wav constant.mp3", 2},
                 {"untagged.mp3", "lame --quiet -b 128 -t a.wav untagged.mp3", 2},
                 {"variable.mp3", "lame --quiet -V 2 a.wav variable.mp3", 2},
                 {"id3v2.mp3", "lame --quiet -V 4 --id3v2-only --tt Title --pad-id3v2-size 5000 a.wav id3v2.mp3", 2},
                 {"mono.mp3", "lame --quiet -V 2 mono.wav mono.mp3", 1},
                 {"mpeg2.mp3", "lame --quiet -V 2 --resample 22.05 a.wav mpeg2.mp3", 2},
                 {"ffmpeg.mp3", "ffmpeg -v error -i a.wav ffmpeg.mp3", 2}};
    for (const auto& [name, made, channels] : kinds)
    {
        SCOPED_TRACE(name);
        folder.Run(std::string(made) + " && ffmpeg -v error -y -i " + name + " -af 'pan=mono|c0=c0' -f s16le left.raw");
        const test::Samples reference = test::SamplesOf(test::ReadBytes(folder / "left.raw"));
        ASSERT_TRUE(file.Open(folder / name, CFile::modeRead));
        EXPECT_EQ(file.GetLength(), static_cast<__int64>(reference.size()));
        const int rate = file.GetSamplesPerSec();
        const test::Samples straight = test::SamplesOf(Read(2 * rate));
        EXPECT_EQ(
            OffsetFrom(reference, rate, test::Samples(straight.begin() + channels * rate, straight.end()), channels),
            0);
        ASSERT_TRUE(file.Open(folder / name, CFile::modeRead));
        // Each jump is followed by a step back, which may land in what the jump holds.
        for (const double seconds : {5.0, 4.99, 4.9, 1.0, 0.8, 6.5, 6.48})
        {
            const __int64 target = file.TimeToSample(seconds);
            EXPECT_EQ(file.Seek(target, CFile::begin), target);
            const std::optional<int> offset = OffsetFrom(reference, target, test::SamplesOf(Read(2048)), channels);
            ASSERT_TRUE(offset) << seconds;
            EXPECT_LE(std::abs(*offset), kMp3Frame) << seconds << " s lie " << *offset << " frames away";
        }
        EXPECT_EQ(file.GetLength(), static_cast<__int64>(reference.size()));
    }
}

// Without a Xing frame DirectShow guesses the length from the loud start, far too short, and its splitter stops at
// once after a jump past the guess.
TEST_F(MediaFileStream, JumpsPastTheSplittersGuessOfTheLength)
{
    folder.Run("ffmpeg -v error -f lavfi -i anoisesrc=d=20:a=0.9 -f lavfi -i sine=220:d=200 -filter_complex "
               "concat=v=0:a=1 -ac 2 -ar 44100 a.wav && lame --quiet -V 2 -t a.wav a.mp3");
    const __int64 decoded = std::stoll("0" + folder.Run("ffmpeg -v quiet -i a.mp3 -f s16le - | wc -c")) / 4;
    ASSERT_TRUE(file.Open(folder / "a.mp3", CFile::modeRead));
    EXPECT_EQ(file.GetLength(), decoded);
    for (const double seconds : {180.0, 210.0, 60.0})
    {
        const __int64 target = file.TimeToSample(seconds);
        EXPECT_EQ(file.Seek(target, CFile::begin), target);
        EXPECT_NEAR(ReadPitch(), 220, 10) << seconds;
        EXPECT_EQ(file.GetLength(), decoded) << seconds;
    }
}

// A download cut short: the Xing frame still counts every frame of the whole file. Wine's decoder makes no sound of
// the frame that was cut, and FFmpeg's some more than a frame.
TEST_F(MediaFileStream, KnowsTheLengthOfAVariableRateMp3ThatWasCutShort)
{
    folder.Run("ffmpeg -v error -f lavfi -i sine=440:d=4 -f lavfi -i anoisesrc=d=6:a=0.3 -filter_complex "
               "concat=v=0:a=1 -ac 2 a.wav && lame --quiet -V 2 a.wav whole.mp3 && "
               "head -c $(( $(stat -c %s whole.mp3) / 2 )) whole.mp3 >half.mp3 && head -c 104 whole.mp3 >start.mp3");
    for (const char* name : {"half.mp3", "start.mp3"})
    {
        const __int64 decoded =
            std::stoll("0" + folder.Run(std::string("ffmpeg -v quiet -i ") + name + " -f s16le - | wc -c")) / 4;
        EXPECT_NEAR(CMediaFile::GetPlayingTime(folder / name, false) * 44'100, decoded, 2 * kMp3Frame) << name;
        // DirectShow cannot open the first bytes alone.
        if (!file.Open(folder / name, CFile::modeRead))
            continue;
        const __int64 foreseen = file.GetLength();
        EXPECT_NEAR(foreseen, decoded, 2 * kMp3Frame) << name;
        // Where the whole file would have more, a jump from the end lands in the sound that this one holds.
        const __int64 back = std::min<__int64>(foreseen, 20'000);
        EXPECT_EQ(file.Seek(back, CFile::end), foreseen - back);
        EXPECT_EQ(ReadToTheEnd().size() / 4, back) << name;
        EXPECT_EQ(file.GetLength(), foreseen) << name;
    }
}

// Only the name says nothing of MP3 here. Without a Xing frame DirectShow guesses the length from the first frames.
TEST_F(MediaFileStream, CountsTheFramesOfAnMp3WhateverItsName)
{
    folder.Run("ffmpeg -v error -f lavfi -i sine=440:d=4 -f lavfi -i anoisesrc=d=6:a=0.5 -filter_complex "
               "concat=v=0:a=1 -ac 2 a.wav && lame --quiet -V 2 -t a.wav a.bit && cp a.bit plain");
    const __int64 decoded = std::stoll("0" + folder.Run("ffmpeg -v quiet -i a.bit -f s16le - | wc -c")) / 4;
    for (const char* name : {"a.bit", "plain"})
    {
        ASSERT_TRUE(file.Open(folder / name, CFile::modeRead)) << name;
        EXPECT_NEAR(file.GetLength(), decoded, kMp3Frame) << name;
        EXPECT_NEAR(CMediaFile::GetPlayingTime(folder / name, false) * 44'100, decoded, kMp3Frame) << name;
    }
}

// Joined files, with a long run of bytes between them that are no frames, at which the frame count gives up.
TEST_F(MediaFileStream, DeliversTheSoundBehindBytesThatTheFrameCountCannotCross)
{
    folder.Run("ffmpeg -v error -f lavfi -i sine=440:d=1 -ac 2 -write_xing 0 a.mp3 && "
               "ffmpeg -v error -f lavfi -i sine=880:d=5 -ac 2 -write_xing 0 b.mp3 && "
               "{ cat a.mp3; head -c 150000 /dev/zero; cat b.mp3; } >ab.mp3");
    const __int64 decoded = std::stoll("0" + folder.Run("ffmpeg -v quiet -i ab.mp3 -f s16le - | wc -c")) / 4;
    ASSERT_TRUE(file.Open(folder / "ab.mp3", CFile::modeRead));
    const __int64 delivered = ReadToTheEnd().size() / 4;
    // The decoders may differ by a frame at the join.
    EXPECT_NEAR(delivered, decoded, 2 * kMp3Frame);
    EXPECT_EQ(file.GetLength(), delivered);
}

// The first frame alone of a second of sound, as of a download cut short: a frame that counts those that are gone.
TEST_F(MediaFileStream, EndsAtOnceWithLengthZeroWhenTheDecoderGivesNoSound)
{
    folder.Run("ffmpeg -v error -f lavfi -i anullsrc=r=44100 -t 1 a.wav && lame --quiet a.wav b.mp3 && "
               "head -c 417 b.mp3 >a.mp3");
    ASSERT_TRUE(file.Open(folder / "a.mp3", CFile::modeRead));
    EXPECT_EQ(file.GetLength(), 0) << "the walk reached the end of the file";
    file.Seek(0, CFile::begin);
    int frame = 0;
    const DWORD start = ::GetTickCount();
    EXPECT_EQ(file.Read(&frame, 1), 0);
    EXPECT_LT(::GetTickCount() - start, 500u);
    EXPECT_EQ(file.GetLength(), 0);
}

TEST_F(MediaFileStream, PlacesSamplesByMediaTimesThatCountFrames)
{
    const test::RegisteredFilter source(
        kMp3Source.classId,
        {.input = false, .data = NumberedFrames(200'000), .seekGranularity = 7000, .frameMediaTimes = true});
    ASSERT_TRUE(file.Open(NumberedWav(1, "a.mp3"), CFile::modeRead));
    file.Seek(150'000, CFile::begin);
    EXPECT_EQ(ReadRun(), 150'000);
}

TEST_F(MediaFileStream, GivesWhatItHasWhenTheDecoderStalls)
{
    CEvent resume(FALSE, TRUE);
    int samples = 0;
    const auto stallAfterOne = test::MakeFilter({.process = [&](BYTE*, int) {
        if (++samples > 1)
            resume.Lock();
    }});
    const test::RegisteredFilter source(kMp3Source.classId, {.input = false, .data = NumberedFrames(5000)});
    file.InsertAdditionalFilter(stallAfterOne);
    ASSERT_TRUE(file.Open(NumberedWav(1, "a.mp3"), CFile::modeRead));
    EXPECT_EQ(ReadRun(900), 0);
    std::vector<int> frames(400, -1);
    EXPECT_EQ(file.Read(frames.data(), 400), 100);
    EXPECT_EQ(frames[99], 999);
    EXPECT_EQ(frames[100], 0);
    resume.SetEvent();
    EXPECT_EQ(ReadRun(4000), 1000);
    file.Close();
}

TEST_F(MediaFileStream, TakesSamplesFromASampleGrabber)
{
    file.RegisterCallback();
    constexpr CLSID kSampleGrabber{0xC1F400A0, 0x3F08, 0x11D3, {0x9F, 0x0B, 0x00, 0x60, 0x08, 0x03, 0x9E, 0x37}};
    CComPtr<IBaseFilter> grabber;
    ASSERT_EQ(grabber.CoCreateInstance(kSampleGrabber), S_OK);
    const test::RegisteredFilter source(kMp3Source.classId, {.input = false, .data = NumberedFrames(1000)});
    file.InsertAdditionalFilter(grabber);
    ASSERT_TRUE(file.Open(NumberedWav(1, "a.mp3"), CFile::modeRead));
    // Without its dump, the file can get the sound only from the grabber.
    CComPtr<IBaseFilter> dump;
    FindAudioRenderer(file.m_pGraph, &dump);
    static_cast<CWaveDump*>(CComQIPtr<IFileSinkFilter>(dump).p)->m_pSampleCallback = nullptr;

    grabber.QueryInterface(&file.m_pSampleGrabber);
    file.RegisterCallback();
    EXPECT_EQ(ReadRun(1000), 0);
}

namespace
{

int FramesThatDiffer(std::string_view read, std::string_view expected)
{
    int differ = 0;
    for (size_t at = 0; at + 4 <= std::min(read.size(), expected.size()); at += 4)
        differ += read.substr(at, 4) != expected.substr(at, 4);
    return differ;
}

} // namespace

// Files whose tags say other than their frames, damaged and cut files: the frames decide, every whole frame plays,
// from the start and after a jump, and the length at Open is what reading gives. The expected count is FFmpeg's,
// or that of the file without its damage or cut at the end of its last whole frame (FFmpeg gives up the frame before
// the damage too, and makes sound of a cut frame), or else the frames less the trim that they can hold.
TEST_F(MediaFileStream, PlaysEveryWholeFrameOfAnOddMp3)
{
    const std::string edit = "python3 " ODD_MP3 " ";
    folder.Run("ffmpeg -v error -f lavfi -i anoisesrc=c=pink:d=2:a=0.4:seed=3 -ac 2 -ar 44100 a.wav && "
               "ffmpeg -v error -f lavfi -i sine=440:d=0.03 -ac 2 -ar 22050 short.wav");
    const struct
    {
        const char* name;
        std::string made;
        // Else FFmpeg's decode of the file named here, or of the file itself.
        const char* reference = nullptr;
        int frames = -1;
        // Else the building fails, as where nothing renders the file.
        bool opens = true;
    } cases[] = {
        {"zero.mp3", "lame --quiet -b 128 a.wav zero.mp3 && " + edit + "count zero.mp3 0"},
        {"fewer.mp3", "lame --quiet -V 2 a.wav fewer.mp3 && " + edit + "count fewer.mp3 20"},
        {"damaged.mp3",
         "lame --quiet -b 128 --id3v2-only --tt Title a.wav whole.mp3 && " + edit +
             "count whole.mp3 90 && cp whole.mp3 damaged.mp3 && " + edit + "damage damaged.mp3 586 && " + edit +
             "end-tags damaged.mp3",
         "whole.mp3"},
        {"cut.mp3",
         "lame --quiet -V 2 a.wav cut.mp3 && cp cut.mp3 whole.mp3 && " + edit + "cut cut.mp3 1 && " + edit +
             "cut whole.mp3 0",
         "whole.mp3"},
        // Only the first rate plays.
        {"rates.mp3",
         "ffmpeg -v error -i a.wav -write_xing 0 first.mp3 && ffmpeg -v error -i a.wav -ar 48000 "
         "-write_xing 0 second.mp3 && cat first.mp3 second.mp3 >rates.mp3",
         "first.mp3"},
        // A long tag before three frames and a cut one: the same bytes under any name.
        {"tag.mp3",
         "lame --quiet -b 128 a.wav tag.mp3 && " + edit + "keep tag.mp3 3 1 && " + edit +
             "tag tag.mp3 1856 && cp tag.mp3 whole.mp3 && " + edit + "keep whole.mp3 3 0",
         "whole.mp3"},
        {"tag.bit", "cp tag.mp3 tag.bit", "whole.mp3"},
        // Four MPEG-2 frames of 576 samples, of which the encoder says that more are silence.
        {"padded.mp3", "lame --quiet -b 64 short.wav padded.mp3 && " + edit + "padding padded.mp3 1000 2000", nullptr,
         0},
        // Files that hold no frame that a decoder takes for sound, which FFmpeg refuses: a lone frame of sound, with or
        // without a Xing frame, with tags before and after it; a Xing frame behind a UTF-16 tag, whose byte order mark
        // looks like a frame header; a frame of sound followed by a cut one, or a cut one alone.
        {"lone.mp3", "lame --quiet -b 128 --id3v2-only --tt Title a.wav lone.mp3 && " + edit + "keep lone.mp3 1 0"},
        {"lone-v1.mp3", "lame --quiet -b 128 -t a.wav lone-v1.mp3 && " + edit + "first lone-v1.mp3 1 && " + edit +
                            "tag lone-v1.mp3 400 && " + edit + "id3v1 lone-v1.mp3"},
        {"lone-ape.mp3", "lame --quiet -b 128 a.wav lone-ape.mp3 && " + edit + "keep lone-ape.mp3 1 0 && " + edit +
                             "end-tags lone-ape.mp3"},
        {"utf16.mp3", "lame --quiet -b 128 a.wav utf16.mp3 && " + edit + "keep utf16.mp3 0 0 && " + edit +
                          "utf16-tag utf16.mp3 3000"},
        {"one-cut.mp3",
         "lame --quiet -b 128 a.wav one-cut.mp3 && " + edit + "keep one-cut.mp3 1 1 && " + edit +
             "tag one-cut.mp3 300 && cp one-cut.mp3 whole.mp3 && " + edit + "keep whole.mp3 1 0",
         "whole.mp3"},
        {"cut-only.mp3",
         "lame --quiet -b 128 -t a.wav cut-only.mp3 && " + edit + "first cut-only.mp3 1 && " + edit +
             "tag cut-only.mp3 300 && head -c 500 cut-only.mp3 >cut.tmp && mv cut.tmp cut-only.mp3",
         nullptr, 0, false},
        // Frames that hold nothing behind their headers decode to silence.
        {"empty.mp3", "lame --quiet -b 128 -t a.wav empty.mp3 && " + edit + "first empty.mp3 3 && " + edit +
                          "empty empty.mp3 && " + edit + "tag empty.mp3 300"},
        // A cut download whose VBRI frame counts the frames that are gone.
        {"vbri.mp3",
         "lame --quiet -b 128 a.wav vbri.mp3 && cp vbri.mp3 whole.mp3 && " + edit + "keep vbri.mp3 16 1 && " + edit +
             "vbri vbri.mp3 && " + edit + "keep whole.mp3 16 0 && " + edit + "vbri whole.mp3",
         "whole.mp3"},
        // The free format names no bit rate, and FFmpeg decodes none of it: two seconds at 32 kHz, to which the
        // encoder's tag trims its frames, and without the tag its 57 whole frames.
        {"free.mp3",
         "ffmpeg -v error -y -i a.wav -ar 32000 a32.wav && lame --quiet --freeformat -b 100 a32.wav free.mp3", nullptr,
         64'000},
        {"free.bit", "cp free.mp3 free.bit", nullptr, 64'000},
        {"bare.mp3", "lame --quiet --freeformat -t -b 100 a32.wav bare.mp3", nullptr, 57 * kMp3Frame},
        {"bare.bit", "cp bare.mp3 bare.bit", nullptr, 57 * kMp3Frame},
        {"rates.bit", "cp rates.mp3 rates.bit", "first.mp3"},
    };
    for (const auto& [name, made, reference, frames, opens] : cases)
    {
        SCOPED_TRACE(name);
        folder.Run(made);
        const __int64 expected =
            frames >= 0 ? frames
                        : std::stoll("0" + folder.Run(std::string("ffmpeg -v quiet -i ") +
                                                      (reference ? reference : name) + " -f s16le - | wc -c")) /
                              4;
        if (!opens)
        {
            EXPECT_EQ(expected, 0);
            EXPECT_FALSE(file.Open(folder / name, CFile::modeRead));
            continue;
        }
        ASSERT_TRUE(file.Open(folder / name, CFile::modeRead));
        EXPECT_EQ(file.GetLength(), expected);
        const std::string all = ReadToTheEnd();
        EXPECT_EQ(static_cast<__int64>(all.size() / 4), expected);
        EXPECT_EQ(file.GetLength(), expected);

        for (const __int64 target : {0, 10})
        {
            ASSERT_TRUE(file.Open(folder / name, CFile::modeRead));
            EXPECT_EQ(file.Seek(target, CFile::begin), std::min(target, expected));
            const std::string read = ReadToTheEnd();
            EXPECT_EQ(read.size(), all.size() - std::min<size_t>(target * 4, all.size())) << target;
            // Now and then Wine's decoder gives one sample frame, where its first output ends, another value; a frame
            // decoded without what comes before it would differ over hundreds.
            EXPECT_LE(FramesThatDiffer(read, all.substr(std::min<size_t>(target * 4, all.size()))), 1) << target;
        }
        // A jump past the end reads nothing and leaves the next jump exact.
        EXPECT_EQ(file.Seek(expected + 50'000, CFile::begin), expected);
        EXPECT_EQ(Read(100).size(), 0u);
        if (expected < 20'000)
            continue;
        EXPECT_EQ(file.Seek(expected / 2, CFile::begin), expected / 2);
        const test::Samples jumped = test::SamplesOf(Read(2048)), straight = test::SamplesOf(all);
        test::Samples left;
        for (size_t index = 0; index < straight.size(); index += 2)
            left.push_back(straight[index]);
        EXPECT_EQ(OffsetFrom(left, expected / 2, jumped), 0);
    }
}

// A stream of the free format names no bit rate in its headers; behind its Xing frame it plays the sound that the
// encoder's tag trims it to.
TEST_F(MediaFileStream, PlaysAFreeFormatStreamBehindItsXingFrame)
{
    folder.Run("ffmpeg -v error -f lavfi -i anoisesrc=c=pink:d=2:a=0.4:seed=3 -ac 2 -ar 44100 a.wav && "
               "lame --quiet --freeformat -b 400 a.wav a.mp3");
    ASSERT_TRUE(file.Open(folder / "a.mp3", CFile::modeRead));
    EXPECT_EQ(file.GetLength(), 88'200);
    EXPECT_EQ(ReadToTheEnd().size() / 4, 88'200u);
}

// What a file holds decides how it opens, never its name: the length at Open, the sound from the start and after a
// jump. Wine's own file source knows MPEG audio behind a long tag only by the name, and the frame count gives up at a
// long stretch of bytes that are no frames.
TEST_F(MediaFileStream, OpensTheSameBytesAlikeUnderAnyName)
{
    const std::string edit = "python3 " ODD_MP3 " ";
    folder.Run("ffmpeg -v error -f lavfi -i anoisesrc=c=pink:d=2:a=0.4:seed=3 -ac 2 -ar 44100 a.wav");
    const struct
    {
        const char* name;
        std::string made;
    } cases[] = {
        // The one frame of sound that a Xing frame and a cut frame leave, or a Xing frame alone, behind a long tag.
        {"half", "lame --quiet -b 128 a.wav half && " + edit + "keep half 1 1 && " + edit + "tag half 1856"},
        {"one", "lame --quiet -b 128 a.wav one && " + edit + "keep one 1 0 && " + edit + "tag one 1856"},
        {"joined", "ffmpeg -v error -f lavfi -i sine=440:d=1 -ac 2 -write_xing 0 a.mp3 && "
                   "ffmpeg -v error -f lavfi -i sine=880:d=5 -ac 2 -write_xing 0 b.mp3 && "
                   "{ cat a.mp3; head -c 150000 /dev/zero; cat b.mp3; } >joined"},
        // Intensity positions beyond those that have a ratio.
        {"intensity", "lame --quiet --nores -t -m j -b 128 a.wav intensity && " + edit + "intensity intensity"},
    };
    for (const auto& [name, made] : cases)
    {
        folder.Run(made + " && cp " + name + " " + name + ".mp3 && cp " + name + " " + name + ".bit");
        // The scheme that builds an MP3 with a splitter and a decoder of its own is kept for the name alone.
        for (const bool forced : {false, true})
        {
            SCOPED_TRACE(std::string(name) + (forced ? ", forced scheme" : ""));
            CMediaFile::c_bForceMP3Scheme = forced;
            struct
            {
                __int64 length;
                std::string all, jumped;
                double seconds;
            } opened[2];
            for (int index = 0; index < 2; ++index)
            {
                const CString named = folder / (std::string(name) + (index ? ".bit" : ".mp3")).c_str();
                ASSERT_TRUE(file.Open(named, CFile::modeRead)) << index;
                opened[index].length = file.GetLength();
                opened[index].all = ReadToTheEnd();
                ASSERT_TRUE(file.Open(named, CFile::modeRead)) << index;
                file.Seek(10, CFile::begin);
                opened[index].jumped = ReadToTheEnd();
                opened[index].seconds = CMediaFile::GetPlayingTime(named, false);
            }
            EXPECT_EQ(opened[1].seconds, opened[0].seconds);
            EXPECT_EQ(opened[1].length, opened[0].length);
            // Now and then Wine's decoder gives one sample frame where its first output ends another value.
            EXPECT_EQ(opened[1].all.size(), opened[0].all.size());
            EXPECT_LE(FramesThatDiffer(opened[1].all, opened[0].all), 1);
            EXPECT_EQ(opened[1].jumped.size(), opened[0].jumped.size());
            EXPECT_LE(FramesThatDiffer(opened[1].jumped, opened[0].jumped), 1);
        }
    }
}

// Many muxers put half a second or more of MP3 frames in each audio chunk of a video, and those frames follow one
// another as in an MP3. The video is still read through its own splitter, to the end of its sound, and its playing
// time is all of it.
TEST_F(MediaFileStream, ReadsAllTheSoundOfAVideoWhoseChunksHoldManyMp3Frames)
{
    folder.Run("ffmpeg -v error -f lavfi -i anoisesrc=c=pink:d=6:a=0.4:seed=3 -ac 2 -ar 44100 a.wav && "
               "lame --quiet -t -b 128 a.wav a.avi && python3 " ODD_MP3 " avi a.avi");
    const __int64 expected = std::stoll(folder.Run("ffmpeg -v quiet -i a.avi -f s16le - | wc -c")) / 4;
    ASSERT_TRUE(file.Open(folder / "a.avi", CFile::modeRead));
    EXPECT_NEAR(file.GetLength(), expected, kMp3Frame);
    EXPECT_EQ(ReadToTheEnd().size() / 4, expected);
    EXPECT_NEAR(CMediaFile::GetPlayingTime(folder / "a.avi", false), expected / 44'100.0, 0.03);
}
