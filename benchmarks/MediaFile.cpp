#include "Benchmark.h"

#include <support/Files.h>
#include <support/TestApp.h>

#include <quillex/audio/GraphHelper.h>
#include <quillex/audio/Media.h>
#include <quillex/audio/MediaFile.h>

#include <psapi.h>

namespace
{

constexpr int kRuns = 2;
constexpr int kBlockFrames = 4096;

double ResidentMegabytes()
{
    PROCESS_MEMORY_COUNTERS counters{};
    ::GetProcessMemoryInfo(::GetCurrentProcess(), &counters, sizeof counters);
    return counters.WorkingSetSize / 1e6;
}

void DecodeIntoNullRenderer(const char* path)
{
    const GUID nullRenderer = CGraphHelper::GUIDFromString("{C1F400A4-3F08-11D3-9F0B-006008039E37}");
    CGraphHelper helper;
    helper.CreateGraph();
    helper.m_pGraph->RenderFile(CString(path).Wide().c_str(), nullptr);
    CComPtr<IBaseFilter> speaker;
    speaker.Attach(helper.GetLastFilter());
    CComPtr<IBaseFilter> sink;
    sink.CoCreateInstance(nullRenderer);
    helper.ReplaceFilter(speaker, sink, "Null Renderer");
    helper.SetSyncSourceToNULL();
    helper.Run(true);
    LONG event = 0;
    helper.m_pEvent->WaitForCompletion(INFINITE, &event);
    helper.Unload(true);
}

} // namespace

int main()
{
    const test::TestApp app;
    const CMedia com;
    const test::TempFolder folder;
    folder.Run("ffmpeg -v error -f lavfi -i sine=440:d=240 -ac 2 -b:a 192k song.mp3");
    const CString path = folder / "song.mp3";

    const double bare = bench::BestSeconds(kRuns, [&] { DecodeIntoNullRenderer(path); });
    __int64 frames = 0;
    double growth = 0;
    const double read = bench::BestSeconds(kRuns, [&] {
        const double before = ResidentMegabytes();
        CMediaFile file;
        file.Open(path, CFile::modeRead);
        std::vector<BYTE> block(kBlockFrames * file.GetBlockAlign());
        while (file.Read(block.data(), kBlockFrames) > 0)
            frames = file.GetPosition();
        growth = ResidentMegabytes() - before;
    });

    bench::Report("4-minute MP3 into the Null Renderer", bare, "s");
    bench::Report("4-minute MP3 through CMediaFile", read, "s");
    bench::Report("  sound read", frames / 44'100.0, "s");
    bench::Report("  time against the Null Renderer", read / bare, "x", "at most 2", read <= 2 * bare);
    bench::Report("  memory taken, with a 20 MB ring, for 42 MB of sound", growth, "MB");
}
