#pragma once

#include <quillex/audio/WaveFile.h>
#include <support/Sound.h>

namespace bench
{

// A long CD-quality WAV of noise, written a second at a time so that the whole never stands in memory.
inline void WriteNoiseSong(const char* path, int seconds)
{
    test::Samples second = test::Noise(test::kCdRate);
    CWaveFile wave;
    wave.Open(path, CFile::modeCreate | CFile::modeWrite);
    for (int written = 0; written < seconds; ++written)
        wave.Write(second.data(), test::kCdRate);
    wave.Close();
}

} // namespace bench
