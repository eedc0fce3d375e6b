/*
 * Writes small songs to a temporary folder and checks what CCDGScanner finds in them: pages with
 * their text lines, long breaks, and thumbprints. The Scanning fixture holds an emulator and works
 * on the scanner inside it, so the tests also see how the results of a scan reach the emulator's
 * frames and its list of breaks. Lines and breaks come from the last scan that succeeded.
 */
#include "Songs.h"

#include <thread>

using namespace test;

namespace
{

struct Scanning : testing::Test
{
    // Each call writes over the same file, so a song must be used before the next is saved, as
    // Difference does by taking one thumbprint after the other.
    CString Saved(const SongWriter& song)
    {
        WriteBytes(folder / "song.cdg", song.Bytes());
        return folder / "song.cdg";
    }

    Lines LinesAt(int pack)
    {
        // The impossible line shows whether the scanner replaces the list even when it has no
        // lines to give.
        Lines lines{{-1, -1}};
        scanner.GetScannedLines(pack, lines);
        return lines;
    }

    std::vector<BYTE> Thumbprint(const SongWriter& song)
    {
        BYTE* buffer = nullptr;
        int size = 0;
        EXPECT_TRUE(CCDGScanner::GetCDGThumbprint(Saved(song), buffer, size));
        // The buffer is the caller's to free with delete[]; the returned vector is copied from it
        // before owned goes out of scope.
        const std::unique_ptr<BYTE[]> owned(buffer);
        return {buffer, buffer + size};
    }

    int Difference(const SongWriter& a, const SongWriter& b)
    {
        const std::vector<BYTE> first = Thumbprint(a), second = Thumbprint(b);
        return CCDGScanner::GetCDGThumbprintDiff(first.data(), first.size(), second.data(), second.size());
    }

    const TempFolder folder;
    CDGEmulator::CCDGEmulator emulator;
    CCDGScanner& scanner = emulator.m_scanner;
};

TEST_F(Scanning, CutsPagesAtPresetsWipesScrollsAndTheEnd)
{
    SongWriter song;
    song.Tile(3, 2, 0, 1).Tile(3, 5, 0, 1).IdleUntil(100).Preset(0).Preset(0, 1);
    song.Tile(3, 7, 0, 1)
        .Tile(4, 7, 0, 1)
        .Tile(4, 9, 0, 1)
        .IdleUntil(200)
        .Tile(4, 9, 0, 0)
        .IdleUntil(250)
        .Tile(3, 7, 0, 0);
    song.IdleUntil(260).Tile(3, 12, 0, 1).IdleUntil(300).Scroll(false, 0, 0, 0x20).IdleUntil(400);
    ASSERT_TRUE(scanner.ScanFile(Saved(song)));

    // A tile's row times 12 is its first line: row 7 gives 84 to 95. A page's lines hold from its
    // start, so row 12, drawn at pack 260, is reported from pack 251 on. The scroll at pack 300
    // moves the lines up by 12, and the last pack, 399, has none.
    const std::pair<int, Lines> cases[] = {{0, {{24, 35}, {60, 71}}},
                                           {101, {{24, 35}, {60, 71}}},
                                           {102, {{84, 95}, {108, 119}}},
                                           {250, {{84, 95}, {108, 119}}},
                                           {251, {{84, 95}, {144, 155}}},
                                           {398, {{72, 83}, {132, 143}}},
                                           {399, {}}};
    for (const auto& [pack, lines] : cases)
        EXPECT_EQ(LinesAt(pack), lines) << pack;

    emulator.m_bGradient = true;
    emulator.m_dCurrentTime = 0.5;
    emulator.SettingsChanged();
    emulator.PrepareFrame();
    // Nothing was played, so these lines can only come from the scan; 0.5 s is pack 150.
    EXPECT_EQ(emulator.m_lines, LinesAt(150));
}

TEST_F(Scanning, ReportsLongBreaksAndKeepsThemWhenAFileIsMissing)
{
    using Breaks = std::vector<std::pair<double, double>>;
    Breaks breaks{{1, 2}};
    emulator.GetBreaksLargerThanX(10.0, breaks);
    EXPECT_EQ(breaks, (Breaks{{1, 2}}));

    SongWriter song;
    // Only packs 899 and 4,999 lie more than 10 s, or 3,000 packs, apart. The break runs from the
    // end of the one to the end of the other: 900 / 300 is 3.0 s.
    for (const int pack : {299, 599, 899, 4999, 5299, 6000})
        song.IdleUntil(pack).Border(1);
    ASSERT_TRUE(scanner.ScanFile(Saved(song.IdleUntil(6100))));
    EXPECT_FALSE(scanner.ScanFile(folder / "missing.cdg"));
    EXPECT_FALSE(scanner.IsBusy());
    emulator.GetBreaksLargerThanX(10.0, breaks);
    EXPECT_EQ(breaks, (Breaks{{3.0, 5000 / 300.0}}));
}

TEST_F(Scanning, AnEmulatorOutlivesItsRunningScanAndCopiesAreNotBusy)
{
    WriteBytes(folder / "long.cdg", RandomSong(20'000, 3));
    auto owner = std::make_unique<CDGEmulator::CCDGEmulator>();
    // The reference is bound here, on the main thread, so the worker does not read owner while it
    // is reset below.
    std::jthread worker([&, &running = owner->m_scanner] { EXPECT_TRUE(running.ScanFile(folder / "long.cdg")); });
    ASSERT_TRUE(WaitUntil([&] { return owner->m_scanner.IsBusy() || owner->m_scanner.IsScanned(); }));
    EXPECT_FALSE(CCDGScanner(owner->m_scanner).IsBusy());
    // The scan may still be running at this point, and its call must nevertheless return true.
    owner.reset();
}

TEST_F(Scanning, ThumbprintsCountDifferingPixels)
{
    const SongWriter start = SongWriter().Tile(5, 5, 0, 1).IdleUntil(7000);
    const SongWriter song = SongWriter(start).IdleUntil(12'100);
    EXPECT_EQ(Difference(song, song), 0);
    EXPECT_EQ(Difference(song, SongWriter(start).Tile(9, 9, 0, 1, {1}).IdleUntil(12'100)), 1);
    EXPECT_EQ(Difference(song, SongWriter(start).Scroll(true, 0, 3, 5).IdleUntil(12'100)), 0);
    // The tile covers 6 x 12 = 72 pixels. It counts once in start and twice in the longer song,
    // which makes 72 between them and 144 against a song without it.
    EXPECT_EQ(Difference(start, song), 72);
    EXPECT_EQ(Difference(song, SongWriter()), 144);
    EXPECT_EQ(Difference(SongWriter().Preset(1), SongWriter()), 0);

    BYTE* buffer = nullptr;
    int size = 0;
    EXPECT_FALSE(CCDGScanner::GetCDGThumbprint(folder / "missing.cdg", buffer, size));
}

} // namespace
