/*
 * Measures what the peak cache of CWaveFile costs and what it gains on five minutes of noise.
 * Building it is compared with a plain read of the file, and the envelope is drawn both without
 * and with it.
 */
#include "Benchmark.h"
#include "NoiseSong.h"

#include <quillex/audio/WaveFile.h>
#include <support/Sound.h>

namespace
{

constexpr int kSeconds = 5 * 60;
constexpr int kColumns = 1000;
constexpr int kRuns = 7;

double SecondsToRead(const char* path)
{
    std::vector<BYTE> block(1024 * 1024);
    return bench::BestSeconds(kRuns, [&] {
        CFile file(path, CFile::modeRead);
        while (file.Read(block.data(), block.size()) > 0)
        {}
    });
}

double SecondsToDraw(CSoundFile& sound)
{
    // Two values for each column, as the sound is stereo.
    test::Samples minima(2 * kColumns), maxima(2 * kColumns);
    // The frames that one column covers: 300 s * 44,100 / 1,000 = 13,230.
    const auto density = static_cast<int>(sound.GetLength() / kColumns);
    return bench::BestSeconds(kRuns, [&] { sound.GetData(0, minima.data(), maxima.data(), kColumns, density); });
}

} // namespace

int main()
{
    const test::TempFolder folder;
    const CString path = folder / "song.wav";
    bench::WriteNoiseSong(path, kSeconds);
    const double read = SecondsToRead(path);

    CWaveFile wave;
    if (!wave.Open(path, CFile::modeRead))
        return 1;
    // Must come before OpenPeakFile, since the same wave object uses the cache from then on.
    const double direct = SecondsToDraw(wave);
    const double build = bench::BestSeconds(kRuns, [&] { wave.OpenPeakFile(); });
    const double cached = SecondsToDraw(wave);

    bench::Report("Plain read of a 5-minute stereo WAV", read * 1000, "ms");
    bench::Report("Building its peak cache", build * 1000, "ms");
    bench::Report("Building, against the plain read", build / read, "times", "at most 5", build <= 5 * read);
    bench::Report("Envelope of the whole file, without the cache", direct * 1000, "ms");
    bench::Report("Envelope of the whole file, with the cache", cached * 1000, "ms");
    bench::Report("Gain from the cache", direct / cached, "times", "at least 10", direct >= 10 * cached);
}
