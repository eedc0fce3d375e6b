/*
 * Times Dib32HQX on a generated lyric screen and FFmpeg's hqx filter on the same pixels. FFmpeg
 * can only be timed as a whole process, so the cost of one frame is worked out from the
 * differences between four commands.
 */
#include "Benchmark.h"

#include <quillex/imaging/DibHqx.h>
#include <support/Files.h>

#include <cstring>

namespace
{

constexpr int kFrames = 200;
constexpr int kRuns = 5;
// Raw frames have no header, so FFmpeg must be told their format and size.
const std::string kRawFrames = "-f rawvideo -pix_fmt bgra -s 300x216";

// Six lines of lyrics in three colours, without antialiasing, as on a disc.
std::string LyricScreen(const test::TempFolder& folder)
{
    return folder.Run("convert -size 300x216 xc:navy +antialias -font Liberation-Sans-Bold -pointsize 20 -gravity north"
                      " -fill yellow -annotate +0+24 'Twinkle, twinkle, little star\nHow I wonder what you are'"
                      " -fill '#E0E0E0' -annotate +0+72 'Up above the world so high\nLike a diamond in the sky\n"
                      "When the blazing sun is gone\nWhen he nothing shines upon' -depth 8 bgra:-");
}

double FFmpegSeconds(const test::TempFolder& folder, const std::string& filter)
{
    const std::string command =
        "ffmpeg -filter_threads 1 -threads 1 " + kRawFrames + " -i frames -vf " + filter + " -f null -";
    return bench::BestSeconds(kRuns, [&] { folder.Run(command); });
}

} // namespace

int main()
{
    const test::TempFolder folder;
    const std::string screen = LyricScreen(folder);
    CDib source, target;
    // The negative height asks for rows from the top down, the order in which convert writes them.
    source.Create(32, 300, -216);
    // The screen must have exactly 300 * 216 * 4 = 259,200 bytes, or the copy below would not fit
    // the bitmap.
    if (screen.size() != size_t(source.GetBytesPerLine() * source.GetHeight()))
        return 1;
    std::memcpy(source.GetBits(), screen.data(), screen.size());

    bench::Report("hqxInit, computing the table", bench::BestSeconds(1, [] { hqxInit(false); }) * 1000, "ms");
    const double ours = bench::BestSeconds(kFrames, [&] { Dib32HQX(2, source, target); });

    // FFmpeg's start-up, which includes its own table, and its reading of the frames are taken off.
    test::WriteBytes(folder / "frames", screen);
    // With a single frame in the file, the difference is the filter's own start and the scaling of
    // that frame.
    const double startUp = FFmpegSeconds(folder, "hqx=2") - FFmpegSeconds(folder, "null");
    std::string frames;
    // One frame more than kFrames: of the 201, the first is already contained in startUp, and 200
    // remain for the division.
    for (int frame = 0; frame <= kFrames; ++frame)
        frames += screen;
    test::WriteBytes(folder / "frames", frames);
    const double theirs = (FFmpegSeconds(folder, "hqx=2") - FFmpegSeconds(folder, "null") - startUp) / kFrames;

    bench::Report("Dib32HQX(2) of a lyric screen", ours * 1000, "ms");
    bench::Report("FFmpeg's hqx=2 of the same, on one thread", theirs * 1000, "ms");
    bench::Report("Our time as a share of FFmpeg's", ours / theirs, "", "0.5 or less", ours <= theirs / 2);
}
