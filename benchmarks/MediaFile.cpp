/*
 * Measures CMediaFile against bare DirectShow graphs on generated MP3 files. The first part reads
 * a four-minute song to its end and checks speed, length and memory; FFmpeg's decoded output gives
 * the expected length. The second part jumps about in a 30-minute file and times each jump until a
 * block of sound has arrived.
 */
#include "Benchmark.h"

#include <support/Files.h>
#include <support/TestApp.h>

#include <quillex/audio/GraphHelper.h>
#include <quillex/audio/Media.h>
#include <quillex/audio/MediaFile.h>
#include <quillex/audio/WaveDump.h>

#include <afxmt.h>

#include <psapi.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <string>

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

// Decodes the whole file with nothing behind the decoder, which gives the least time that a reader
// built on DirectShow can be expected to take.
void DecodeIntoNullRenderer(const char* path)
{
    const GUID nullRenderer = CGraphHelper::GUIDFromString("{C1F400A4-3F08-11D3-9F0B-006008039E37}");
    CGraphHelper helper;
    helper.CreateGraph();
    helper.m_pGraph->RenderFile(CString(path).Wide().c_str(), nullptr);
    CComPtr<IBaseFilter> speaker;
    // RenderFile ends the graph in a sound device's renderer. It is taken out here, as it would
    // play the song at its normal pace.
    speaker.Attach(helper.GetLastFilter());
    CComPtr<IBaseFilter> sink;
    sink.CoCreateInstance(nullRenderer);
    helper.ReplaceFilter(speaker, sink, "Null Renderer");
    // Without a clock the graph passes samples on as fast as they are decoded.
    helper.SetSyncSourceToNULL();
    helper.Run(true);
    LONG event = 0;
    helper.m_pEvent->WaitForCompletion(INFINITE, &event);
    helper.Unload(true);
}

// Seconds into the 1,800-second file, ordered so that jumps go both forwards and backwards.
constexpr double kJumps[] = {1500.0, 300.0, 1111.0, 60.0, 1790.0};

// The graph as DirectShow renders the file, with the dump in the renderer's place: a jump lands where the splitter
// guesses. Counts the seconds from the jump until a block of sound has arrived behind it.
double JumpsByTheSplittersGuess(const char* path)
{
    // Shared with the graph's streaming thread, which adds frames while this one waits, hence the
    // atomic count.
    struct Arrivals
    {
        std::atomic<int> frames = 0;
        CEvent enough;
    } arrivals;
    HRESULT result = S_OK;
    CComPtr<CWaveDump> dump = static_cast<CWaveDump*>(CWaveDump::CreateInstance(nullptr, &result));
    dump->m_pUserValue = &arrivals;
    dump->m_pSampleCallback = [](void*, int bytes, IMediaSample*, void* user) {
        auto& arrived = *static_cast<Arrivals*>(user);
        // A frame is four bytes, two channels of 16 bits, so the event comes after 16,384 bytes.
        if ((arrived.frames += bytes / 4) >= kBlockFrames)
            arrived.enough.SetEvent();
        // A reader that takes its time, as CMediaFile's does once its ring is full.
        ::Sleep(1);
    };
    CGraphHelper helper;
    helper.CreateGraph();
    helper.m_pGraph->RenderFile(CString(path).Wide().c_str(), nullptr);
    CComPtr<IBaseFilter> speaker;
    speaker.Attach(helper.GetLastFilter());
    helper.ReplaceFilter(speaker, CComQIPtr<IBaseFilter>(dump->GetOwner()), "Wave Dump");
    helper.SetSyncSourceToNULL();
    helper.Run(true);
    // Waits until sound is flowing, so that the graph's start is not charged to the first jump.
    arrivals.enough.Lock();

    double seconds = 0;
    for (const double target : kJumps)
    {
        const auto start = std::chrono::steady_clock::now();
        // The callback sets the event again for each sample past the first block. A signal left
        // over from the previous position is used up here without waiting, or the wait below could
        // end at once.
        arrivals.enough.Lock(0);
        helper.SetPosition(target);
        // Starts the count anew, so that frames counted before the jump do not go towards the
        // block awaited.
        arrivals.frames = 0;
        arrivals.enough.Lock();
        seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    }
    // The callback writes to arrivals, a local of this function, so it is taken away before the
    // graph is unloaded.
    dump->m_pSampleCallback = nullptr;
    helper.Unload(true);
    return seconds / std::size(kJumps);
}

double JumpsThroughCMediaFile(const char* path)
{
    CMediaFile file;
    file.Open(path, CFile::modeRead);
    std::vector<BYTE> block(kBlockFrames * file.GetBlockAlign());
    // The first block is read before the clock starts, to keep the cost of opening out of the
    // jumps.
    file.Read(block.data(), kBlockFrames);
    double seconds = 0;
    for (const double target : kJumps)
    {
        const auto start = std::chrono::steady_clock::now();
        // Seek counts in frames, not bytes, so the time is converted first.
        file.Seek(file.TimeToSample(target), CFile::begin);
        file.Read(block.data(), kBlockFrames);
        seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    }
    return seconds / std::size(kJumps);
}

} // namespace

int main()
{
    const test::TestApp app;
    const CMedia com;
    const test::TempFolder folder;
    // Variable rate without a Xing frame, so that the length must be counted from the frames.
    folder.Run("ffmpeg -v error -f lavfi -i sine=440:d=240 -ac 2 song.wav && lame --quiet -V 2 -t song.wav song.mp3");
    const CString path = folder / "song.mp3";
    // The leading zero makes empty output read as 0, where stoll would throw. Four bytes make a
    // stereo frame of 16 bits.
    const __int64 decoded = std::stoll("0" + folder.Run("ffmpeg -v error -i song.mp3 -f s16le - | wc -c")) / 4;

    const double bare = bench::BestSeconds(kRuns, [&] { DecodeIntoNullRenderer(path); });
    __int64 frames = 0;
    __int64 lengthAtOpen = 0;
    double growth = 0;
    // The time covers opening and reading to the end. The length, frame count and memory growth
    // kept are those of the last run.
    const double read = bench::BestSeconds(kRuns, [&] {
        const double before = ResidentMegabytes();
        CMediaFile file;
        file.Open(path, CFile::modeRead);
        lengthAtOpen = file.GetLength();
        std::vector<BYTE> block(kBlockFrames * file.GetBlockAlign());
        while (file.Read(block.data(), kBlockFrames) > 0)
            frames = file.GetPosition();
        growth = ResidentMegabytes() - before;
    });

    bench::Report("4-minute MP3 into the Null Renderer", bare, "s");
    bench::Report("4-minute MP3 through CMediaFile", read, "s");
    bench::Report("  sound read", frames / 44'100.0, "s");
    bench::Report("  time against the Null Renderer", read / bare, "x", "at most 1.2", read <= 1.2 * bare);
    // 1,152 frames are one MP3 frame, so the two decoders may differ by one of these at either
    // side.
    bench::Report("  length at Open, less what FFmpeg decodes", static_cast<double>(lengthAtOpen - decoded), "frames",
                  "within 1152", std::abs(lengthAtOpen - decoded) <= 1152);
    bench::Report("  frames read, less what FFmpeg decodes", static_cast<double>(frames - decoded), "frames",
                  "within 1152", std::abs(frames - decoded) <= 1152);
    // The 42 MB are 240 s * 44,100 frames * 4 bytes = 42.3 MB.
    bench::Report("  memory taken, with a 20 MB ring, for 42 MB of sound", growth, "MB");

    folder.Run("ffmpeg -v error -f lavfi -i anoisesrc=c=pink:d=1800:a=0.4 -ac 2 long.wav && "
               "lame --quiet -V 2 long.wav long.mp3 && rm long.wav");
    const CString longPath = folder / "long.mp3";
    double guessed = 1e9;
    double landed = 1e9;
    for (int run = 0; run < kRuns; ++run)
    {
        // Each call returns the mean of its five jumps, and the lowest mean of the runs is kept.
        guessed = std::min(guessed, JumpsByTheSplittersGuess(longPath));
        landed = std::min(landed, JumpsThroughCMediaFile(longPath));
    }
    bench::Report("jump into a 30-minute MP3 where the splitter guesses, and a block", guessed, "s");
    bench::Report("jump into a 30-minute MP3 through CMediaFile, and its first Read", landed, "s");
    bench::Report("  time against the splitter's guess", landed / guessed, "x", "at most 2", landed <= 2 * guessed);
}
