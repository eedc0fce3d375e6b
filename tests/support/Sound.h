// Making and measuring sound, without the library's own sound files.
#pragma once

#include "Files.h"

#include <mmsystem.h>

#include <span>
#include <string>
#include <vector>

namespace test
{

// 16-bit samples, with the channels interleaved.
using Samples = std::vector<short>;

constexpr int kCdRate = 44'100;

WAVEFORMATEX PcmFormat(int rate = kCdRate, int channels = 2, int bits = 16);

// A sine, the same in every channel; a level of 1.0 is full scale.
Samples Tone(int hertz, int frames, int rate = kCdRate, int channels = 2, double level = 0.5);
Samples Noise(int frames, int channels = 2, unsigned seed = 1);

std::string BytesOf(std::span<const short> samples);
Samples SamplesOf(std::string_view bytes);

// Without a pad byte after an odd size.
std::string RiffChunk(std::string_view id, std::string_view body);
// A WAV file, with other chunks before and after its sound.
std::string WavBytes(std::string_view sound, const WAVEFORMATEX& format = PcmFormat(), std::string_view before = {},
                     std::string_view after = {});
void WriteWav(const char* path, std::span<const short> samples, int rate = kCdRate, int channels = 2);

// What FFmpeg makes of a file in the folder, at the file's own rate and channel count.
Samples DecodeWithFFmpeg(const TempFolder& folder, const char* name);

// The pitch of a steady tone in the first channel, in hertz. Silence before and after it is ignored.
double MeasureFrequency(std::span<const short> samples, int rate = kCdRate, int channels = 2);
// The largest magnitude, where 1.0 is full scale.
double MeasureLevel(std::span<const short> samples);

} // namespace test
