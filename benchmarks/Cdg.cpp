// CD+G graphics on a generated song of five minutes, against FFmpeg in the same run.
#include "Benchmark.h"

#include <support/Files.h>

#include <examples/song/SongWriter.h>
#include <quillex/quillex.h>

#include <random>

namespace
{

constexpr int kSongSeconds = 300;
constexpr int kFramesPerSecond = 30;

// Derives from the renderer to get at its saved states, which it adds up after a song has been
// played.
struct MeasuredRenderer : CCDGRenderer
{
    void PlayThrough(const char* path)
    {
        // Opening is part of each run, as FFmpeg's time also includes opening the file. The loop
        // includes both ends: 300 * 30 + 1 = 9,001 frames.
        Open(path);
        for (int frame = 0; frame <= kSongSeconds * kFramesPerSecond; ++frame)
            GetFrame(frame / double{kFramesPerSecond});
    }

    double SavedBytes() const
    {
        // A second without a saved state has a null entry and adds nothing, whatever its size
        // entry holds.
        double bytes = 0;
        for (size_t second = 0; second < m_states.size(); ++second)
            bytes += m_states[second] ? m_stateSizes[second] : 0;
        return bytes;
    }
};

double FfmpegSeconds(const test::TempFolder& folder, const std::string& arguments)
{
    // This is the time of the whole process, its start included. The null output discards the
    // frames, so no encoding or writing is counted.
    return bench::BestSeconds(3, [&] { folder.Run("ffmpeg -v error -filter_threads 1 " + arguments + " -f null -"); });
}

void MeasureRenderer(const test::TempFolder& folder)
{
    const double ffmpeg = FfmpegSeconds(folder, "-i song.cdg");
    bench::Report("FFmpeg decodes the song", ffmpeg * 1e3, "ms");

    // One renderer serves all three measurements: the jumps and the count of saved bytes need the
    // song opened and played through first.
    MeasuredRenderer renderer;
    const double through = bench::BestSeconds(3, [&] { renderer.PlayThrough(folder / "song.cdg"); });
    bench::Report("Open and 30 frames a second", through * 1e3, "ms", "1/20 of FFmpeg", through <= ffmpeg / 20);

    constexpr int kJumps = 500;
    // The default seed repeats the same jumps each time the program is run.
    std::mt19937 random;
    const double jump =
        bench::BestSeconds(3,
                           [&] {
                               for (int i = 0; i < kJumps; ++i)
                                   renderer.GetFrame(std::uniform_real_distribution<>(0, kSongSeconds)(random));
                           }) /
        kJumps;
    bench::Report("A frame at a random time", jump * 1e3, "ms", "1/500 of FFmpeg", jump <= ffmpeg / 500);

    // Five minutes hold 300 / 5 = 60 stretches of five seconds.
    const double saved = renderer.SavedBytes() / (kSongSeconds / 5);
    bench::Report("Saved states for each 5 seconds", saved, "bytes", "65,952", saved <= 65'952);
}

void MeasureFrames(const test::TempFolder& folder)
{
    constexpr int kFrames = 200;
    const std::string input = "-ss 5 -i song.cdg -frames:v " + std::to_string(kFrames) + " -vf format=bgra";
    // Both commands start, seek, decode and convert alike, so their difference is the cost of
    // scaling 200 frames.
    const double ffmpeg = (FfmpegSeconds(folder, input + ",hqx=2") - FfmpegSeconds(folder, input)) / kFrames;
    bench::Report("FFmpeg's hqx=2 for a frame", ffmpeg * 1e3, "ms");

    CCDGRenderer renderer;
    renderer.Open(folder / "song.cdg");
    renderer.m_emulator.m_bHQX = renderer.m_emulator.m_bGradient = true;
    renderer.m_emulator.SettingsChanged();
    renderer.GetFrame(6.0);
    const double frame = bench::BestSeconds(20, [&] {
        // Nothing changes between the runs, so the frame is marked dirty each time to have it
        // prepared again.
        renderer.m_emulator.SetDirty();
        renderer.m_emulator.PrepareFrame();
    });
    bench::Report("PrepareFrame with hqx, gradient and shadow", frame * 1e3, "ms", "twice FFmpeg", frame <= 2 * ffmpeg);
}

} // namespace

int main()
{
    const test::TempFolder folder;
    const std::string song = demo::MakeLyricSong(kSongSeconds);
    test::WriteBytes(folder / "song.cdg", song);

    int tiles = 0;
    // The second byte of each pack holds its instruction, hence the start at 1.
    for (size_t at = 1; at < song.size(); at += CDG::kPackBytes)
        tiles += song[at] == CDG::kTileBlock || song[at] == CDG::kTileBlockXor;
    bench::Report("The song has", tiles, "tiles");
    MeasureRenderer(folder);
    MeasureFrames(folder);
}
