// A finished frame shows the screen of its moment, however the renderer got there.
#include "Songs.h"

#include <cstring>

using namespace test;

namespace
{

constexpr int kFramesPerSecond = 30;
// A host that plays along finishes a frame every half second.
constexpr int kFramesBetweenFinished = 15;
// The renderer saves the state of every fifth second that it plays through.
constexpr int kSecondsBetweenStates = 5;
constexpr int kSongSeconds = 20;

struct Settings
{
    const char* name;
    int hqx;
    bool mask;
    int shadowRadius;
    bool gradient;
};

const Settings kSettings[] = {{"hqx, outline and shadow", 1, false, 2, false},
                              {"shadow", 0, false, 2, false},
                              {"mask alone", 0, true, 0, false},
                              {"hqx, gradient and no shadow", 1, false, 0, true}};

// What a host paints, and the renderer's own picture of the moment.
struct Finished
{
    CDib frame, mask, picture;
};

// Pixels whose colour differs, and pixels whose level in the mask or the alpha differs.
struct Difference
{
    bool operator==(const Difference&) const = default;

    int colours = 0;
    int levels = 0;
};

std::ostream& operator<<(std::ostream& out, const Difference& difference)
{
    return out << difference.colours << " colours and " << difference.levels << " levels";
}

Difference Compare(const CDib& a, const CDib& b)
{
    if (a.GetRect() != b.GetRect() || a.GetBitCount() != b.GetBitCount() || !a.GetBits() != !b.GetBits())
        return {-1, -1};
    Difference difference;
    const int bytes = a.GetBytesPerPixel();
    for (int y = 0; a.GetBits() && y < a.GetHeight(); ++y)
    {
        for (int x = 0; x < a.GetWidth(); ++x)
        {
            const BYTE *first = a.GetPixelAddress(x, y), *second = b.GetPixelAddress(x, y);
            difference.colours += bytes >= 3 && std::memcmp(first, second, sizeof(RGBTRIPLE)) != 0;
            difference.levels += bytes != 3 && first[bytes - 1] != second[bytes - 1];
        }
    }
    return difference;
}

void Apply(CCDGEmulatorBase& emulator, const Settings& settings)
{
    emulator.m_bHQX = settings.hqx;
    emulator.m_bMaskEnabled = settings.mask;
    emulator.m_nShadowRadius = settings.shadowRadius;
    emulator.m_bGradient = settings.gradient;
    emulator.SettingsChanged();
}

Finished FinishedAt(CCDGRenderer& renderer, double seconds)
{
    Finished finished;
    finished.picture = *renderer.GetFrame(seconds);
    renderer.m_emulator.PrepareFrame();
    finished.frame = *renderer.m_emulator.m_pFrame;
    if (renderer.m_emulator.m_pFrameMask)
        finished.mask = *renderer.m_emulator.m_pFrameMask;
    return finished;
}

Finished PlayingOn(const char* song, const Settings& settings, double seconds)
{
    CCDGRenderer renderer;
    Apply(renderer.m_emulator, settings);
    EXPECT_TRUE(renderer.Open(song));
    for (int frame = 0; frame < seconds * kFramesPerSecond; ++frame)
    {
        renderer.GetFrame(frame / double{kFramesPerSecond});
        if (frame % kFramesBetweenFinished == 0)
            renderer.m_emulator.PrepareFrame();
    }
    return FinishedAt(renderer, seconds);
}

// Plays past the moment first, so that going back restores the state of its last fifth second.
Finished JumpingThere(const char* song, const Settings& settings, double seconds)
{
    CCDGRenderer renderer;
    Apply(renderer.m_emulator, settings);
    EXPECT_TRUE(renderer.Open(song));
    renderer.GetFrame(seconds + kSecondsBetweenStates);
    return FinishedAt(renderer, seconds);
}

// The lyric song with the pack in place of the idle one at that time.
std::string LyricSongWith(const SongWriter& pack, double seconds)
{
    std::string song = demo::MakeLyricSong(kSongSeconds);
    size_t at = CCDGInputFile::TimeToPack(seconds) * CDG::kPackBytes;
    while (song[at + 1] != CDG::kIdle)
        at += CDG::kPackBytes;
    song.replace(at, pack.Bytes().size(), pack.Bytes());
    return song;
}

TEST(FinishedFrame, DependsOnTheScreenAloneAfterPacksOfDamagedSongs)
{
    // The pack comes in the first page's second line, and the frame at 10.5 seconds, restored from second 10, is of
    // the same page.
    constexpr double kPackTime = 6.5, kMoment = 10.5;
    const std::pair<const char*, SongWriter> packs[] = {
        {"clean song", SongWriter()},
        // A preset of the text's colour that draws nothing makes the text background and the background covered.
        {"preset that draws nothing", SongWriter().Preset(1, 1)},
        {"preset of a new colour repeated", SongWriter().Preset(5, 15)},
        {"tile in the top row", SongWriter().Tile(20, 0, 0, 1)},
        {"tile in the bottom row", SongWriter().Tile(20, 17, 0, 1)},
        {"tile in the left column", SongWriter().Tile(0, 8, 0, 1)},
        {"tile in the right column", SongWriter().Tile(49, 8, 0, 1)},
        {"tile beyond the last row", SongWriter().Tile(20, 25, 0, 1)},
        {"tile beyond the last column", SongWriter().Tile(55, 8, 0, 1)},
        {"scroll copy to the left", SongWriter().Scroll(true, 0, 0x20, 0)},
        {"scroll preset of a new colour to the left", SongWriter().Scroll(false, 1, 0x20, 0)},
        {"scroll preset of a new colour down", SongWriter().Scroll(false, 1, 0, 0x10)},
    };
    const TempFolder folder;
    for (const auto& [name, pack] : packs)
    {
        WriteBytes(folder / "song.cdg", LyricSongWith(pack, kPackTime));
        for (const Settings& settings : kSettings)
        {
            const Finished played = PlayingOn(folder / "song.cdg", settings, kMoment);
            const Finished jumped = JumpingThere(folder / "song.cdg", settings, kMoment);
            const std::string label = std::string(name) + ", " + settings.name;
            EXPECT_EQ(Compare(played.frame, jumped.frame), Difference()) << label;
            EXPECT_EQ(Compare(played.mask, jumped.mask), Difference()) << label;
            EXPECT_EQ(Compare(played.picture, jumped.picture), Difference()) << label;
            if (std::string_view(name) == "tile in the top row" && settings.hqx && !settings.gradient)
                Snapshot("cdg-frame-after-a-jump", jumped.frame);
        }
    }
}

// Packs of every kind at random, a few a second, show what a song may hold anywhere on the screen.
TEST(FinishedFrame, WithItsMaskDependsOnTheScreenAloneInASongOfRandomPacks)
{
    const Settings settings{"mask and shadow", 0, true, 2, false};
    const TempFolder folder;
    for (const int every : {7, 13, 19})
    {
        std::string song = RandomSong(kSongSeconds * CDG::kPacksPerSecond, every);
        for (size_t pack = 0; pack * CDG::kPackBytes < song.size(); ++pack)
        {
            if (pack % every != 0)
                song[pack * CDG::kPackBytes + 1] = CDG::kIdle;
        }
        WriteBytes(folder / "song.cdg", song);
        for (const double seconds : {10.5, 15.2})
        {
            const Finished played = PlayingOn(folder / "song.cdg", settings, seconds);
            const Finished jumped = JumpingThere(folder / "song.cdg", settings, seconds);
            EXPECT_EQ(Compare(played.frame, jumped.frame), Difference()) << every << " " << seconds;
            EXPECT_EQ(Compare(played.mask, jumped.mask), Difference()) << every << " " << seconds;
        }
    }
}

} // namespace
