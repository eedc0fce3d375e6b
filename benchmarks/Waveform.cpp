/*
 * Measures how long CWaveFileChartWnd takes to repaint an hour of noise, first from the sound
 * itself and then with the peak cache. The chart is a child of a bare popup window, and both stay
 * visible so that they are really painted.
 */
#include "Benchmark.h"
#include "NoiseSong.h"

#include <quillex/audio/WaveFile.h>
#include <quillex/windows/waveform/WaveFileChartWnd.h>
#include <support/Sound.h>

namespace
{

constexpr int kMinutes = 60;
constexpr int kRuns = 3;
constexpr int kChartWidth = 300, kChartHeight = 220;

// Paints the chart anew for a view of the whole file, reading its envelope again.
double SecondsToRepaint(CWaveFileChartWnd& chart, int runs)
{
    return bench::BestSeconds(runs, [&] {
        // A 200th of the file for each row: 3,600 s * 44,100 / 200 = 793,800 frames, so that the
        // whole hour fits in the chart's height of 220.
        chart.SetDensity(chart.GetSoundFile()->GetLength() / 200, true);
        // RDW_UPDATENOW paints before the call returns; otherwise the clock would stop with the
        // painting still to come.
        chart.RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
    });
}

} // namespace

int main()
{
    const test::TempFolder folder;
    const CString path = folder / "hour.wav";
    bench::WriteNoiseSong(path, kMinutes * 60);
    CWaveFile wave;
    if (!wave.Open(path, CFile::modeRead))
        return 1;
    bench::Report("Length of the file", wave.GetLength() / double(test::kCdRate) / 60, "minutes");

    CWnd host;
    const char* const hostClass = AfxRegisterWndClass(0, nullptr, ::GetSysColorBrush(COLOR_BTNFACE));
    if (!host.CreateEx(0, hostClass, "Host", WS_POPUP | WS_VISIBLE, 0, 0, 400, 300, nullptr, nullptr))
        return 1;
    CWaveFileChartWnd chart;
    if (!chart.Create(nullptr, nullptr, WS_CHILD | WS_VISIBLE, CRect(0, 0, kChartWidth, kChartHeight), &host, 1))
        return 1;
    chart.SetSoundFile(&wave);

    // Taken while the wave has no peak cache, so it has to stay ahead of OpenPeakFile.
    const double direct = SecondsToRepaint(chart, kRuns);
    const double build = bench::BestSeconds(1, [&] { wave.OpenPeakFile(); });
    const double cached = SecondsToRepaint(chart, 3 * kRuns);
    chart.SetSoundFile(nullptr);

    bench::Report("Building the peak cache of a 60-minute stereo WAV", build * 1000, "ms");
    bench::Report("Repainting the whole file in the chart, without the cache", direct * 1000, "ms");
    bench::Report("Repainting the whole file in the chart, with the cache", cached * 1000, "ms");
    bench::Report("With the cache, against without", cached / direct, "times", "at most 0.1", cached <= 0.1 * direct);
}
