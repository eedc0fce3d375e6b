/*
 * Builds 16-bit test sounds, wraps them as WAV files and measures sounds. A frame holds one short
 * per channel, so the frame number times the channel count is the index of its first sample.
 * WavBytes nests the chunks that RiffChunk makes, and WriteWav feeds it from BytesOf and
 * PcmFormat. MeasureFrequency takes its threshold from MeasureLevel, so it adapts to quiet tones.
 */
#include "Sound.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <numbers>
#include <numeric>

namespace test
{

WAVEFORMATEX PcmFormat(int rate, int channels, int bits)
{
    const int frameBytes = channels * bits / 8;
    return {WAVE_FORMAT_PCM, WORD(channels), DWORD(rate), DWORD(rate * frameBytes), WORD(frameBytes), WORD(bits), 0};
}

Samples Tone(int hertz, int frames, int rate, int channels, double level)
{
    // Sines are slow under an emulator, so only the frames before the first repetition are computed.
    const int period = std::min(rate / std::gcd(rate, hertz), frames);
    Samples samples(frames * channels);
    short* const first = samples.data();
    for (int frame = 0; frame < period; ++frame)
    {
        const auto sample = short(level * SHRT_MAX * std::sin(2 * std::numbers::pi * hertz * frame / rate));
        std::fill_n(first + frame * channels, channels, sample);
    }
    for (int frame = period; frame < frames; frame += period)
        std::copy_n(first, std::min(period, frames - frame) * channels, first + frame * channels);
    return samples;
}

Samples Noise(int frames, int channels, unsigned seed)
{
    return SamplesOf(RandomBytes(frames * channels * sizeof(short), seed));
}

std::string BytesOf(std::span<const short> samples)
{
    return {reinterpret_cast<const char*>(samples.data()), samples.size_bytes()};
}

Samples SamplesOf(std::string_view bytes)
{
    // An odd last byte is dropped: 5 bytes give 2 samples.
    const auto* const first = reinterpret_cast<const short*>(bytes.data());
    return {first, first + bytes.size() / sizeof(short)};
}

std::string RiffChunk(std::string_view id, std::string_view body)
{
    const DWORD size = body.size();
    return std::string(id).append(reinterpret_cast<const char*>(&size), sizeof size).append(body);
}

std::string WavBytes(std::string_view sound, const WAVEFORMATEX& format, std::string_view before,
                     std::string_view after)
{
    // PCMWAVEFORMAT leaves out the cbSize field at the end of WAVEFORMATEX, so the format chunk
    // has the 16 bytes usual for PCM.
    std::string body = "WAVE" + RiffChunk("fmt ", {reinterpret_cast<const char*>(&format), sizeof(PCMWAVEFORMAT)});
    return RiffChunk("RIFF", body.append(before).append(RiffChunk("data", sound)).append(after));
}

void WriteWav(const char* path, std::span<const short> samples, int rate, int channels)
{
    WriteBytes(path, WavBytes(BytesOf(samples), PcmFormat(rate, channels)));
}

Samples DecodeWithFFmpeg(const TempFolder& folder, const char* name)
{
    return SamplesOf(folder.Run(std::string("ffmpeg -v error -i '") + name + "' -f s16le -"));
}

double MeasureFrequency(std::span<const short> samples, int rate, int channels)
{
    // A cycle is a swing from well below zero to well above it, which noise around zero cannot fake.
    const int threshold = static_cast<int>(MeasureLevel(samples) * SHRT_MAX / 2);
    const short* const data = samples.data();
    int rises = 0, firstRise = 0, lastRise = 0;
    bool low = false;
    for (int frame = 0, frames = samples.size() / channels; frame < frames; ++frame)
    {
        const short sample = data[frame * channels];
        if (sample < -threshold)
            low = true;
        else if (low && sample > threshold)
        {
            low = false;
            lastRise = frame;
            if (rises++ == 0)
                firstRise = frame;
        }
    }
    // Between the first and the last rise lie rises - 1 whole cycles. Rises at frames 100, 200 and
    // 300 at 44100 Hz give 2 * 44100 / 200 = 441 Hz; fewer than two rises give 0.
    return rises < 2 ? 0 : (rises - 1.0) * rate / (lastRise - firstRise);
}

double MeasureLevel(std::span<const short> samples)
{
    int largest = 0;
    // The magnitude is an int because 32768, that of the lowest sample, does not fit a short.
    for (const short *sample = samples.data(), *end = sample + samples.size(); sample != end; ++sample)
        if (const int magnitude = *sample < 0 ? -*sample : *sample; magnitude > largest)
            largest = magnitude;
    return static_cast<double>(largest) / SHRT_MAX;
}

} // namespace test
