/*
 * Feeds hand-written, random and damaged packs to the software CCDGEmulator and checks the
 * indexes, picture, mask and stored state that result. Play changes the screen's indexes, while
 * new colours reach m_dibOutput later, through ReadyScreen or CreateSurface. Tests that set fields
 * directly call SettingsChanged before they play. Several tests compare two ways to the same
 * picture, such as moving it and painting it anew, or storing and restoring it. Tiles are 6 by 12
 * pixels on a screen of 300 by 216, which explains most coordinates.
 */
#include "Songs.h"

#include <cstring>
#include <random>

using namespace test;
using CDGEmulator::CCDGEmulator;

namespace
{

// Reads the last byte of the pixel, which is the level itself in a mask of one byte per pixel and
// the alpha in one of four.
int MaskAt(CCDGEmulator& emulator, int x, int y)
{
    const CDib& mask = *emulator.GetScreenMask();
    return mask.GetPixelAddress(x, y)[mask.GetBytesPerPixel() - 1];
}

// StoreState hands over a malloc block and reports its size through the argument; the blob frees
// it after the copy.
std::string StateOf(const CCDGEmulator& emulator)
{
    int size = 0;
    const qx::UniqueMalloc<BYTE> blob(emulator.StoreState(size));
    return std::string(blob.get(), blob.get() + size);
}

void Restore(CCDGEmulator& emulator, const std::string& state)
{
    emulator.RestoreState(reinterpret_cast<const BYTE*>(state.data()), state.size());
}

TEST(Emulator, ShowsALyricSongAsAnIndependentDecoderDoes)
{
    const TempFolder folder;
    const std::string song = demo::MakeLyricSong(21);
    WriteBytes(folder / "song.cdg", song);
    // The crop leaves out the border of 6 columns and 12 rows. A cropped frame has 288 * 192 * 3 =
    // 165,888 bytes, so tail keeps just the last one.
    std::string expected = folder.Run("ffmpeg -v error -i song.cdg -vf crop=288:192:6:12 -pix_fmt bgr24 -f rawvideo - |"
                                      "tail -c 165888");
    // FFmpeg widens a 4-bit level by 17, not by 16.
    for (char& channel : expected)
        channel &= 0xF0;

    CCDGEmulator emulator;
    Play(emulator, song);
    emulator.ReadyScreen();
    Snapshot("cdg-lyrics", emulator.m_dibOutput);
    EXPECT_GT(CountPixels(emulator.m_dibOutput, RGB(240, 192, 32)), 500);
    EXPECT_TRUE(WindowOf(emulator.m_dibOutput) == expected);
}

TEST(Emulator, AnswersAndCountsPacksOfEveryKind)
{
    CCDGEmulator emulator;
    EXPECT_TRUE(Play(emulator, SongWriter().Pack(0, {}, 5)));
    EXPECT_TRUE(Play(emulator, SongWriter().Pack(28)));
    EXPECT_FALSE(Play(emulator, SongWriter().Pack(3)));

    // Coloured's own packs use up part of the 31, so the idle stretch here is shorter than the one
    // before the next load, which starts the run again at 1.
    Play(emulator, Coloured().IdleUntil(31).Colours(8, {0xFFFFFF}));
    EXPECT_EQ(emulator.m_nColorTableRun, 2);
    EXPECT_EQ(emulator.m_crColorTable[8], kWhite);
    Play(emulator, SongWriter().IdleUntil(31).Colours(8, {}));
    EXPECT_EQ(emulator.m_nColorTableRun, 1);
    EXPECT_FALSE(Play(emulator, SongWriter().Pack(6, std::array<BYTE, 2>{1, 1}, 8)));
    EXPECT_EQ(emulator.m_nColorTableRun, 0);

    // A preset with repeat number 1 draws nothing, yet its colour is still recorded.
    Play(emulator, SongWriter().Preset(4, 1));
    EXPECT_EQ(emulator.m_nPresetColor, 4);
    EXPECT_TRUE(emulator.IsCleanScreen());
    Play(emulator, SongWriter().Preset(1));
    EXPECT_FALSE(emulator.IsCleanScreen());
}

TEST(Emulator, ClampsTilesAndDrawsOnlyTwoChannels)
{
    CCDGEmulator emulator;
    // The low four bits of 0x15 are colour 5 and the next two are channel 1; 0x35 names channel 3,
    // which is not drawn, so (12, 12) stays 0. Tile (55, 25) is clamped to column 49 and row 17
    // and starts at (294, 204). Its row byte 0x20 sets the leftmost pixel alone, so the opposite
    // corner has colour 2.
    Play(emulator, SongWriter().Tile(1, 1, 0, 0x15).Tile(2, 1, 0, 0x35).Tile(55, 25, 2, 7, {0x20}));
    EXPECT_EQ(emulator.m_nFirstChannel, 1);
    EXPECT_EQ(IndexAt(emulator, 6, 12), 5);
    EXPECT_EQ(IndexAt(emulator, 12, 12), 0);
    EXPECT_EQ(IndexAt(emulator, 294, 204), 7);
    EXPECT_EQ(IndexAt(emulator, 299, 215), 2);
}

TEST(Emulator, ShowsNewColoursOnlyOnceTheScreenIsReadied)
{
    CCDGEmulator emulator;
    // The tile stores index 1, white at that time. The later load turns index 1 red without
    // touching the indexes, so the old white stays until ReadyScreen.
    Play(emulator, Coloured().Tile(1, 1, 0, 1).Border(1).Colours(0, {kBlue, kRed}));
    EXPECT_EQ(emulator.m_dibOutput.GetPixel(6, 12), kWhite);
    emulator.ReadyScreen();
    EXPECT_EQ(emulator.m_dibOutput.GetPixel(6, 12), kRed);
    // The border area shows the screen, never the border colour.
    EXPECT_EQ(emulator.m_dibOutput.GetPixel(294, 12), kBlue);
    EXPECT_EQ(emulator.GetBorderPixel(), kRed);
}

TEST(Emulator, ScrollsTheScreenAndItsMask)
{
    // The pixel that starts at (294, 204), and one that a fill of colour 2 reaches.
    const struct
    {
        // True wraps the pixels that leave the screen round to the other side, false fills the
        // freed area with colour 2.
        bool copy;
        BYTE horizontal, vertical;
        // Where to look after the scroll. 0x10 moves right by 6 or down by 12, so x goes from 294
        // to 300 and wraps to 0; 0x20 moves left or up, and 0x30 moves left as well.
        CPoint moved;
        int index;
    } cases[] = {{true, 0x10, 0, {0, 204}, 1},    {false, 0x10, 0, {0, 204}, 2},   {true, 0x30, 0, {288, 204}, 1},
                 {true, 0x20, 0x10, {288, 0}, 1}, {false, 0, 0x20, {294, 192}, 1}, {false, 0, 0x20, {0, 215}, 2}};
    for (const int hqx : {0, 1})
    {
        for (const auto& [copy, horizontal, vertical, moved, index] : cases)
        {
            CCDGEmulator emulator;
            emulator.m_bHQX = hqx;
            emulator.SettingsChanged();
            Play(emulator, SongWriter().Tile(49, 17, 0, 1, {0x20}).Scroll(copy, 2, horizontal, vertical));
            EXPECT_EQ(IndexAt(emulator, moved.x, moved.y), index) << moved.x;
            // Neither the moved colour 1 nor the fill colour 2 is the background, so the mask
            // covers both.
            EXPECT_EQ(MaskAt(emulator, moved.x, moved.y), 255) << moved.x;
            EXPECT_EQ(MaskAt(emulator, 150, 100), 0);
        }
    }
}

// The picture moves with the screen instead of being painted anew, which must not show.
TEST(Emulator, MovesThePictureAsARebuildWouldPaintIt)
{
    // Every fifth pack scrolls, in any direction, with or without wrapping and fine offsets.
    std::string song = RandomSong(4000, 21);
    for (size_t at = 0; at < song.size(); at += 5 * CDG::kPackBytes)
        song[at + 1] = at % 2 ? CDG::kScrollCopy : CDG::kScrollPreset;

    CCDGEmulator moved, rebuilt;
    const auto same = [](const CDib& a, const CDib& b) {
        return std::memcmp(a.GetBits(), b.GetBits(), a.GetBytesPerLine() * 216) == 0;
    };
    std::mt19937 random(21);
    int readied = 0;
    for (size_t at = 0; at < song.size(); at += CDG::kPackBytes)
    {
        Play(moved, song.substr(at, CDG::kPackBytes));
        Play(rebuilt, song.substr(at, CDG::kPackBytes));
        // Without its old surface, this emulator cannot move the picture and has to paint it from
        // the indexes.
        if (!rebuilt.m_bSurfaceValid)
            rebuilt.DestroySurface();
        // Readied only now and then, so that scrolls add up in between.
        if (random() % 4 == 0)
        {
            moved.ReadyScreen();
            rebuilt.ReadyScreen();
            ++readied;
        }
        ASSERT_TRUE(same(moved.m_dibOutput, rebuilt.m_dibOutput)) << at / CDG::kPackBytes;
    }
    // Guards against a run that compares pictures which were hardly ever readied.
    EXPECT_GT(readied, 500);
}

TEST(Emulator, FineOffsetsMoveThePictureAndLaterTilesAlike)
{
    CCDGEmulator emulator;
    emulator.m_nMaskRadius = 0;
    emulator.SettingsChanged();
    // The vertical offset 15 is limited to 11. The first tile, at (30, 60), thus shows at (27,
    // 49), and the second, drawn after the scroll at (54, 204), shows at (51, 193).
    Play(emulator, Coloured().Tile(5, 5, 0, 1, {0x20}).Scroll(false, 0, 3, 15).Tile(9, 17, 0, 2, {0x20}));
    EXPECT_EQ(emulator.GetVisibleRect(), CRect(9, 23, 297, 215));
    EXPECT_EQ(emulator.m_dibOutput.GetPixel(27, 49), kWhite);
    EXPECT_EQ(emulator.m_dibOutput.GetPixel(51, 193), kRed);
    EXPECT_EQ(MaskAt(emulator, 27, 49), 255);
    EXPECT_EQ(MaskAt(emulator, 30, 60), 0);

    const std::string drawn = WindowOf(emulator.m_dibOutput);
    // Painting from the indexes must give what moving the picture and drawing the later tile gave.
    emulator.CreateSurface(false);
    EXPECT_TRUE(WindowOf(emulator.m_dibOutput) == drawn);
}

// A host may change the screen or its offsets and have the picture made anew.
TEST(Emulator, CreatesTheSurfaceFromTheScreenAsItStands)
{
    CCDGEmulator emulator;
    Play(emulator, Coloured().Tile(5, 5, 0, 1));
    emulator.ReadyScreen();
    *emulator.m_dibScreen.GetPixelAddress(100, 100) = 2;
    emulator.CreateSurface(false);
    EXPECT_EQ(emulator.m_dibOutput.GetPixel(100, 100), kRed);
    // The offsets are subtracted: (100, 100) shows at (97, 95), and the tile's corner (30, 60) at
    // (27, 55).
    emulator.m_nScrollOffsetH = 3;
    emulator.m_nScrollOffsetV = 5;
    emulator.CreateSurface(false);
    EXPECT_EQ(emulator.m_dibOutput.GetPixel(97, 95), kRed);
    EXPECT_EQ(emulator.m_dibOutput.GetPixel(27, 55), kWhite);
}

TEST(Emulator, WidensTheMaskAtOnceAndNarrowsItOnRequest)
{
    CCDGEmulator emulator;
    emulator.UpdateMaskOutline();
    emulator.SettingsChanged();
    emulator.Init();
    emulator.ClearModified();
    // The mask reaches two pixels beyond a drawn one, corners included. The pixels at x = 60 and x
    // = 57 therefore cover columns up to 62 and 59, and 63 stays free.
    EXPECT_FALSE(emulator.SetPixel(60, 60, 5, false));
    EXPECT_FALSE(emulator.SetPixel(57, 60, 5, false));
    EXPECT_EQ(MaskAt(emulator, 62, 62), 255);
    EXPECT_EQ(MaskAt(emulator, 63, 60), 0);

    // Tile (10, 5) paints x 60 to 65 and y 60 to 71 with the background and so erases the first
    // pixel. Its widened edge at (62, 62) stays until UpdateMaskOutline, while (59, 62) still
    // belongs to the pixel at (57, 60).
    Play(emulator, SongWriter().Tile(10, 5, 0, 0));
    EXPECT_EQ(emulator.GetModified(), CRect(60, 60, 66, 72));
    EXPECT_EQ(MaskAt(emulator, 60, 60), 0);
    EXPECT_EQ(MaskAt(emulator, 62, 62), 255);
    emulator.UpdateMaskOutline();
    EXPECT_EQ(MaskAt(emulator, 62, 62), 0);
    EXPECT_EQ(MaskAt(emulator, 59, 62), 255);

    CDib exact;
    // The margin of 3 round the 288 by 192 window gives 294 by 198 and puts the origin at (3, 9).
    // The remaining pixel (57, 60) lands at (54, 51), without its widening.
    emulator.GetMask(&exact, 3);
    exact.SetGrayPalette();
    EXPECT_EQ(exact.GetRect(), CRect(0, 0, 294, 198));
    EXPECT_EQ(CountPixels(exact, 0xFFFFFF), 1);
    EXPECT_EQ(exact.GetPixel(54, 51), 0xFFFFFFu);
}

TEST(Emulator, FindsLinesAndJudgesPages)
{
    const struct
    {
        // First and last row of each line, both included. Two empty rows, 23 and 24, are bridged
        // into one line; four, 23 to 26, keep the lines apart.
        Lines drawn, found;
        bool text;
    } cases[] = {{{{20, 22}, {25, 36}}, {{20, 36}}, true},
                 {{{20, 22}, {27, 38}}, {{20, 22}, {27, 38}}, true},
                 {{{20, 50}, {60, 67}}, {{20, 50}, {60, 67}}, false},
                 {{{174, 215}}, {{174, 215}}, false}};
    for (const auto& [drawn, found, text] : cases)
    {
        CCDGEmulator emulator;
        emulator.SettingsChanged();
        for (const auto& [first, last] : drawn)
            emulator.SetPixelRect(CRect(first, first, first + 1, last + 1), 1, false);
        emulator.DetectLines();
        EXPECT_EQ(emulator.m_lines, found);
        EXPECT_EQ(emulator.IsThisTextPage(), text);
        // Nothing but the list changes here, and ten lines are enough to turn a text page into
        // none.
        emulator.m_lines.assign(10, {0, 20});
        EXPECT_FALSE(emulator.IsThisTextPage());
    }
}

TEST(EmulatorState, HasItsLayoutAndComesBack)
{
    CCDGEmulator stored, restored;
    Play(stored, Coloured().Preset(2).Border(9).Scroll(true, 0, 3, 5).Tile(0, 17, 1, 1).Tile(9, 9, 1, 1));
    const std::string state = StateOf(stored);
    ASSERT_EQ(state.size(), 65'952u);
    // The indexes fill 300 * 216 = 64,800 bytes from here to 65,868, bottom row first, so this
    // byte is the lower left pixel, drawn by tile (0, 17).
    EXPECT_EQ(state[1068], 1);
    EXPECT_EQ(state.substr(65'868, 8), std::string("\x10\0\0\0\0\0\x80\0", 8));
    // Four little-endian integers: border colour 9, vertical offset 5, horizontal offset 3 and
    // preset colour 2.
    EXPECT_EQ(state.substr(65'936), std::string("\x09\0\0\0\5\0\0\0\3\0\0\0\2\0\0\0", 16));

    Restore(restored, state);
    EXPECT_TRUE(StateOf(restored) == state);
    EXPECT_TRUE(WindowOf(restored.m_dibOutput) == WindowOf(stored.m_dibOutput));
}

TEST(EmulatorState, ADamagedOneChangesNothing)
{
    CCDGEmulator emulator;
    // Damage is done to the state of an empty screen, so that a restore which stops halfway would
    // show against the colours and preset played next.
    const std::string blank = StateOf(emulator);
    Play(emulator, Coloured().Preset(1));
    const std::string before = StateOf(emulator);

    std::vector<std::string> damaged{"", blank.substr(0, 65'951)};
    // At the last four offsets, 17 exceeds what the fields may hold: colours end at 15, fine
    // offsets at 11 and 5.
    for (const int offset : {4, 8, 14, 40'000, 65'868, 65'936, 65'940, 65'944, 65'948})
        damaged.emplace_back(blank)[offset] = 17;
    for (const std::string& state : damaged)
    {
        EXPECT_GT(CauseThrownBy<CArchiveException>([&] { Restore(emulator, state); }), 0);
        EXPECT_TRUE(StateOf(emulator) == before);
    }
}

TEST(Emulator, PlaysAnyBytesUnderAnySettings)
{
    for (unsigned settings = 0; settings < 8; ++settings)
    {
        // Each bit of the counter switches one setting, so the eight rounds cover every
        // combination; the third bit makes both radii 4 or 0.
        CCDGEmulator emulator;
        emulator.m_bHQX = settings & 1;
        emulator.m_bGradient = settings & 2;
        emulator.m_nShadowRadius = emulator.m_nMaskRadius = settings & 4;
        emulator.SettingsChanged();
        Play(emulator, RandomSong(600, settings) + RandomBytes(24'000, settings));
        emulator.PrepareFrame();
        EXPECT_EQ(emulator.m_pFrame->GetWidth(), emulator.m_bHQX ? 600 : 300);
    }
}

} // namespace
