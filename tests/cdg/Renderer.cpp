/*
 * Compares CCDGRenderer, which can jump to a moment, with a plain play from the first pack of the
 * song. The renderer keeps a saved state for every fifth second that it has passed; a jump
 * restores one and plays the remaining packs, while a near later frame just plays on.
 * InspectedRenderer and CountingRenderer look at that inner state, StraightPlay gives the picture
 * to expect, and StatesHeld counts the states on the heap. The order of calls within a test
 * matters, as GetFrame goes on from where the call before it stopped.
 */
#include "Songs.h"

#include <malloc.h>
#include <map>
#include <random>
#include <set>

using namespace test;

namespace
{

// An index in m_states is a second of the song, and an empty entry means that no state is saved
// for it.
struct InspectedRenderer : CCDGRenderer
{
    std::vector<int> SavedSeconds() const
    {
        std::vector<int> seconds;
        for (size_t second = 0; second < m_states.size(); ++second)
        {
            if (m_states[second])
                seconds.push_back(second);
        }
        return seconds;
    }
};

std::string StraightPlay(std::string_view song, double seconds)
{
    CDGEmulator::CCDGEmulator emulator;
    // The clamp comes first because turning 1e300 or -3 into a size would be undefined; substr
    // then stops at the end of the song. 12.5 s gives 3,750 packs.
    Play(emulator, song.substr(0, std::clamp(seconds, 0.0, 100.0) * 300 * CDG::kPackBytes));
    emulator.ReadyScreen();
    return WindowOf(emulator.m_dibOutput);
}

TEST(Renderer, GivesAnyMomentAsAStraightPlayWould)
{
    const TempFolder folder;
    const std::string song = RandomSong(32 * 300, 7);
    WriteBytes(folder / "song.cdg", song);
    WriteBytes(folder / "song.bin", AsDiscImage(song));
    InspectedRenderer cdg, bin;
    ASSERT_TRUE(cdg.Open(folder / "song.cdg", nullptr, true));
    ASSERT_TRUE(bin.Open(folder / "song.bin", nullptr, true));
    EXPECT_EQ(bin.GetDuration(), 32.0);

    // The order mixes jumps back (12.5 to 7.25), playing on (7.25 to 7.5) and moments before the
    // start and after the end. 31.0 comes last to show that the renderer finds its way back from
    // beyond the end.
    for (const double seconds : {0.0, 12.5, 7.25, 7.5, 30.0, -3.0, 35.0, 1e300, 31.0})
    {
        const std::string expected = StraightPlay(song, seconds);
        EXPECT_TRUE(WindowOf(*cdg.GetFrame(seconds)) == expected) << seconds;
        EXPECT_TRUE(WindowOf(*bin.GetFrame(seconds)) == expected) << seconds;
        if (seconds == 30.0)
        {
            // The frame at 30.0 needs packs 0 to 8,999, and the state for second 30 is taken only
            // when pack 9,000 is played.
            EXPECT_EQ(cdg.SavedSeconds(), (std::vector{0, 5, 10, 15, 20, 25}));
        }
    }
}

// The saved states of one song are written over by the next.
TEST(Renderer, JumpsInANewSongAsAStraightPlayWould)
{
    const TempFolder folder;
    const std::string song = RandomSong(32 * 300, 8);
    WriteBytes(folder / "first.cdg", RandomSong(40 * 300, 9));
    WriteBytes(folder / "song.cdg", song);
    CCDGRenderer renderer;
    ASSERT_TRUE(renderer.Open(folder / "first.cdg", nullptr, true));
    renderer.GetFrame(39.0);
    ASSERT_TRUE(renderer.Open(folder / "song.cdg", nullptr, true));

    // Playing to 31 s must replace the states of the first song; a stale one in slot 25, 10 or 20
    // would show in the jumps below.
    renderer.GetFrame(31.0);
    for (const double seconds : {26.0, 12.5, 0.5, 21.0})
        EXPECT_TRUE(WindowOf(*renderer.GetFrame(seconds)) == StraightPlay(song, seconds)) << seconds;
}

// The whole picture, border area included.
std::string PictureOf(const CDib& picture)
{
    return std::string(picture.GetBits(), picture.GetBits() + picture.GetBytesPerLine() * 216);
}

// The lyric song as discs are written: each page's colours are loaded before the preset that clears the screen, so
// the border area keeps the colour of the preset while the page is sung.
std::string LyricSongColouredFirst(int seconds)
{
    std::string song = demo::MakeLyricSong(seconds);
    constexpr int kPack = CDG::kPackBytes;
    for (size_t at = 0; at + 3 * kPack <= song.size(); at += kPack)
    {
        // For a preset, some other pack and a colour load in a row, the rotation gives colour
        // load, preset, other pack. The loop needs three whole packs from its position, so the
        // reads and the rotation stay inside the song.
        if (song[at + 1] == CDG::kMemoryPreset && song[at + 2 * kPack + 1] == CDG::kLoadLowColours)
            std::rotate(song.begin() + at, song.begin() + at + 2 * kPack, song.begin() + at + 3 * kPack);
    }
    return song;
}

TEST(Renderer, ShowsTheWholePictureAlikeHoweverAMomentIsReached)
{
    const TempFolder folder;
    const std::pair<const char*, std::string> songs[] = {{"lyrics", LyricSongColouredFirst(60)},
                                                         {"random", RandomSong(60 * 300, 12)}};
    for (const auto& [name, song] : songs)
    {
        WriteBytes(folder / name, song);
        std::mt19937 random(5);
        std::vector<double> times(24);
        // The moments are whole thirtieths of a second below 60 s.
        for (double& seconds : times)
            seconds = random() % (60 * 30) / 30.0;
        std::map<double, std::string> played;
        CCDGRenderer playing, jumping;
        ASSERT_TRUE(playing.Open(folder / name, nullptr, true));
        ASSERT_TRUE(jumping.Open(folder / name, nullptr, true));
        // The set sorts the moments and drops duplicates, so this renderer only moves forward,
        // while the other one takes them in the order drawn.
        for (const double seconds : std::set(times.begin(), times.end()))
            played[seconds] = PictureOf(*playing.GetFrame(seconds));
        int differing = 0;
        // Looking up a double is exact here, since both loops take their values from the same
        // vector.
        for (const double seconds : times)
            differing += PictureOf(*jumping.GetFrame(seconds)) != played[seconds];
        EXPECT_EQ(differing, 0) << name;
        if (std::string_view(name) == "lyrics")
            Snapshot("cdg-renderer-lyrics", *jumping.GetFrame(25.0));
    }
}

// Idle packs only count, and a restore marks the colours as changed, so a song of them shows what a call did.
struct CountingRenderer : InspectedRenderer
{
    struct Call
    {
        bool operator==(const Call&) const = default;

        int played;
        bool restored;
    };

    Call Frame(double seconds)
    {
        // Cleared first, so that a set flag afterwards comes from this call. A restore does not
        // set the idle counter back: going from 12.5 to 7.2 still gives a difference of 660.
        m_emulator.m_bColorsChanged = false;
        const int before = m_emulator.m_nIdlePacks;
        GetFrame(seconds);
        return {m_emulator.m_nIdlePacks - before, m_emulator.m_bColorsChanged};
    }
};

TEST(Renderer, PlaysOnForNearFramesAndRestoresTheNearestStateForJumps)
{
    std::string song = SongWriter().IdleUntil(60 * 300).Bytes();
    CMemFile file(reinterpret_cast<BYTE*>(song.data()), song.size());
    CountingRenderer renderer;
    ASSERT_TRUE(renderer.Open("song.cdg", &file, true));
    EXPECT_EQ(renderer.Frame(12.5), (CountingRenderer::Call{3750, false}));
    EXPECT_EQ(renderer.SavedSeconds(), (std::vector{0, 5, 10}));
    // Slot 5, then packs 1,500 to 2,159.
    EXPECT_EQ(renderer.Frame(7.2), (CountingRenderer::Call{660, true}));
    // Slot 10 is the last one saved before 30.0, so packs 3,000 to 8,999 are played, which also
    // fills slots 15 to 25.
    EXPECT_EQ(renderer.Frame(30.0), (CountingRenderer::Call{6000, true}));
    EXPECT_EQ(renderer.SavedSeconds(), (std::vector{0, 5, 10, 15, 20, 25}));
    EXPECT_EQ(renderer.Frame(4.0), (CountingRenderer::Call{1200, true}));

    CountingRenderer playing;
    ASSERT_TRUE(playing.Open("song.cdg", &file, true));
    int played = 0;
    // At 30 frames a second each frame is ten packs further on, near enough that no state is
    // restored. The sum of 12,000 packs shows that none was played again.
    for (int frame = 1; frame <= 30 * 40; ++frame)
    {
        const CountingRenderer::Call call = playing.Frame(frame / 30.0);
        EXPECT_FALSE(call.restored) << frame;
        played += call.played;
    }
    EXPECT_EQ(played, CCDGInputFile::TimeToPack(40.0));
    // Slot 40 waits for the pack after the last frame.
    EXPECT_EQ(playing.SavedSeconds(), (std::vector{0, 5, 10, 15, 20, 25, 30, 35}));
}

TEST(Renderer, SavesNoStateBeyondTheEnd)
{
    std::string song = RandomSong(1000, 1);
    CMemFile file(reinterpret_cast<BYTE*>(song.data()), song.size());
    InspectedRenderer renderer;
    ASSERT_TRUE(renderer.Open("any name", &file, true));
    renderer.GetFrame(5.0);
    renderer.GetFrame(5.5);
    // The 1,000 packs last 3.33 s, and the clock stops there although 5.5 was asked for, so slot 5
    // is not reached.
    EXPECT_EQ(renderer.m_emulator.m_dCurrentTime, 1000 / 300.0);
    EXPECT_EQ(renderer.SavedSeconds(), std::vector{0});
}

// The blocks that hold a saved state, which begins with the header of a picture. A heap that checks for use after
// free keeps freed blocks for a while, filled with a pattern.
int StatesHeld()
{
    // A zeroed entry makes _heapwalk start at the first block.
    _HEAPINFO entry{};
    int held = 0;
    // The size must equal that of a state's allocation. If a state grows or shrinks, the count
    // falls to 0 and this figure has to follow.
    while (_heapwalk(&entry) == _HEAPOK)
        held += entry._useflag == _USEDENTRY && entry._size == 65'952 &&
                *reinterpret_cast<const DWORD*>(entry._pentry) == sizeof(BITMAPINFOHEADER);
    return held;
}

TEST(Renderer, KeepsNoMoreStatesThanTheSongItHasOpen)
{
    const TempFolder folder;
    WriteBytes(folder / "long.cdg", RandomSong(60 * 300, 3));
    WriteBytes(folder / "short.cdg", RandomSong(12 * 300, 4));
    const int before = StatesHeld();
    CCDGRenderer renderer;
    for (const CString& next : {CString(), folder / "missing.cdg", folder / "short.cdg"})
    {
        ASSERT_TRUE(renderer.Open(folder / "long.cdg", nullptr, true));
        renderer.GetFrame(59.0);
        // Slots 0 to 55 in steps of 5 make 12.
        EXPECT_EQ(StatesHeld() - before, 12);
        renderer.Open(next, nullptr, true);
        // Seconds 0, 5 and 10 of the short song.
        const int written = next.Find("short") < 0 ? 0 : 3;
        // Right after Open only the upper limit is checked, as the new song's states may not exist
        // yet; the exact number is due once a frame has been played.
        EXPECT_LE(StatesHeld() - before, written) << next;
        renderer.GetFrame(11.5);
        EXPECT_EQ(StatesHeld() - before, written) << next;
    }
}

TEST(Renderer, StartsAfreshWithEverySong)
{
    const TempFolder folder;
    WriteBytes(folder / "red.cdg", Coloured().Preset(2).IdleUntil(3000).Bytes());
    WriteBytes(folder / "empty.cdg", "");
    CCDGRenderer renderer;
    EXPECT_EQ(renderer.GetFrame(1.0)->GetWidth(), 300);

    for (const CString& next : {folder / "empty.cdg", folder / "missing.cdg", CString()})
    {
        ASSERT_TRUE(renderer.Open(folder / "red.cdg", nullptr, true));
        EXPECT_EQ(renderer.GetFrame(8.0)->GetPixel(100, 100), kRed);
        // An empty name and an empty file count as success, and only the missing file fails. In
        // all three cases the red picture must be gone.
        EXPECT_EQ(renderer.Open(next, nullptr, true), next.Find("missing") < 0);
        EXPECT_EQ(renderer.GetDuration(), 0.0);
        EXPECT_EQ(renderer.GetFrame(2.0)->GetPixel(100, 100), 0u);
    }
}

} // namespace
