/*
 * Records what the sound server plays into a raw file and turns it into text that a test can
 * compare. NumberedFrames writes a number into each frame, a Recorder captures the playback and
 * drops the silence, and StretchesOf and IsStretch read the numbers back, so that lost, repeated
 * or reordered frames show as breaks.
 */
#include "Recorder.h"

#include <support/Support.h>

namespace test
{

namespace
{

constexpr int kBytesOnTheirWay = kCdRate * 4 * 3 / 10;
constexpr int kNumbersPerSample = 10'000;
constexpr int kFramesCutOff = kCdRate / 20;

} // namespace

// The shell creates the file before parec starts, so RecordedBytes can open it at once. The
// timeout ends a recording that nobody kills.
Recorder::Recorder()
    : m_process(m_folder.Run(": >sound.raw; timeout 120 parec -d quillex.monitor --format=s16le --rate=44100 "
                             "--channels=2 --latency-msec=20 >sound.raw 2>/dev/null & echo $!"))
{
    EXPECT_TRUE(WaitUntil([this] { return RecordedBytes() > 0; }));
}

Recorder::~Recorder()
{
    m_folder.Run("kill " + m_process);
}

ULONGLONG Recorder::RecordedBytes() const
{
    return CFile(m_folder / "sound.raw", CFile::modeRead | CFile::shareDenyNone).GetLength();
}

Samples Recorder::Sound()
{
    // The monitor records silence too, so the file grows by these 52,920 bytes in 0.3 seconds,
    // which gives sound still on its way time to arrive.
    const ULONGLONG enough = RecordedBytes() + kBytesOnTheirWay;
    EXPECT_TRUE(WaitUntil([&] { return RecordedBytes() >= enough; }));
    const Samples all = SamplesOf(ReadBytes(m_folder / "sound.raw"));
    Samples sound(all.size());
    short* end = sound.data();
    for (const short *frame = all.data(), *last = frame + all.size() / 2 * 2; frame != last; frame += 2)
    {
        if (frame[0] != 0 || frame[1] != 0)
            end = std::copy_n(frame, 2, end);
    }
    sound.resize(end - sound.data());
    return sound;
}

Samples NumberedFrames(int count)
{
    Samples samples(2 * count);
    for (int frame = 0; frame < count; ++frame)
    {
        samples[2 * frame] = static_cast<short>(frame % kNumbersPerSample);
        // Adding 1 keeps the right channel from being zero: frame 0 becomes 0 and 1, frame 12,345
        // becomes 2345 and 2.
        samples[2 * frame + 1] = static_cast<short>(frame / kNumbersPerSample + 1);
    }
    return samples;
}

std::string StretchesOf(const Samples& samples)
{
    const auto number = [&](size_t at) { return samples[at] + (samples[at + 1] - 1) * kNumbersPerSample; };
    std::string text;
    for (size_t first = 0, last = 0; first < samples.size(); first = last += 2)
    {
        while (last + 2 < samples.size() && number(last + 2) == number(last) + 1)
            last += 2;
        text += (first ? " " : "") + std::to_string(number(first)) + '-' + std::to_string(number(last));
    }
    return text;
}

testing::AssertionResult IsStretch(const Samples& samples, int first, int last)
{
    // The last number if no frame is missing between. For 0 to 88,199 it may be as low as 85,994;
    // an empty recording fails.
    const int end = first + static_cast<int>(samples.size()) / 2 - 1;
    const std::string stretches = StretchesOf(samples);
    if (end <= last && end >= last - kFramesCutOff && stretches == std::to_string(first) + '-' + std::to_string(end))
        return testing::AssertionSuccess();
    return testing::AssertionFailure() << "played " << stretches;
}

} // namespace test
