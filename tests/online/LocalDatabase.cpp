#include "Server.h"

using namespace test;

namespace
{

struct LocalDatabase : testing::Test
{
    void Write(const char* category, CCDDBRecord record) { ASSERT_TRUE(client.WriteLocal(root, category, record)); }

    const TempFolder folder;
    const CString root = folder / "new\\database";
    CCDDB client;
};

TEST_F(LocalDatabase, ScoresNearDiscsAndFavoursKaraoke)
{
    const CString title = "C:\\new\nline\t" + CString('\\', 300);
    Write("rock", DiscRecord("score 40", 0x05034B03, {152, 23446, 42760}));
    Write("Karaoke", DiscRecord(title, 0xF5034B03, {153, 23446, 42760}));
    Write("jazz", DiscRecord("another id", 0x15034B03, {150, 23440, 92760}));
    Write("misc", DiscRecord("too far off", 0x16034B03));
    Write("misc", DiscRecord("too many tracks", 0x05034B03, {150, 23440, 42760, 50000}));

    CCDDB::Records results;
    const CArray<int, int> offsets = DiscRecord("").m_arrFrameOffsets;
    ASSERT_TRUE(client.QueryLocal(root, 0x05034B03, offsets, results));
    ASSERT_EQ(results.GetSize(), 2);
    EXPECT_EQ(results[1].m_strTitle, "score 40");
    EXPECT_EQ(client.m_strCDTitle, title);
    EXPECT_EQ(Listed(client.m_vecTrackTitles), std::vector{title});
    EXPECT_TRUE(FileExists(root + "\\Karaoke\\F5034B03"));

    EXPECT_FALSE(client.QueryLocal(root, 0x05034B04, offsets, results));
    EXPECT_EQ(results.GetSize(), 2);
}

TEST_F(LocalDatabase, FindsADiscInItsRangeFile)
{
    folder.Run("mkdir -p db/jazz db/rock");
    const auto record = [](const char* id, const std::string& title) {
        return "#FILENAME=" + (id + ("\n" + DiscText("DTITLE=" + title + "\n")));
    };
    WriteBytes(folder / "db\\jazz\\00to3f", record("52034b03", "in the wrong file"));
    WriteBytes(folder / "db\\rock\\40to7f",
               record("41000001", "before") + record("52034b03", "Right") + record("53000001", "after"));

    CCDDBRecord found;
    CString category;
    ASSERT_TRUE(client.Read(folder / "db", 0x52034B03, FALSE, found, category));
    EXPECT_EQ(category + found.m_strArtist + found.m_strTitle, "rockRightRight");
    EXPECT_FALSE(client.Read(folder / "db", 0x52034B04, FALSE, found, category));
    EXPECT_FALSE(client.Read(folder / "db", 0x52034B03, TRUE, found, category));

    // No record comes near this length; a record that runs on so far is the rest of a damaged file.
    std::string endless = record("52034b03", "Endless");
    while (endless.size() <= 4 * 1024 * 1024)
        endless += "EXTD=" + std::string(1000, 'x') + "\n";
    WriteBytes(folder / "db\\rock\\40to7f", endless);
    EXPECT_FALSE(client.Read(folder / "db", 0x52034B03, FALSE, found, category));
}

TEST_F(LocalDatabase, ACategoryCannotLeadElsewhere)
{
    CCDDBRecord record = DiscRecord("Album");
    // Nor into the root, where no lookup looks, nor to a device.
    for (const char* category : {".", "..", ".. ", "a/b", "..\\b", "C:x", "", " ", ". .", "NUL", "nul.txt", "Nul .db",
                                 "Con", "prn.x", "AUX", "COM1", "com0.db", "LPT9"})
        EXPECT_FALSE(client.WriteLocal(root, category, record)) << category;
    EXPECT_EQ(folder.Run("ls"), "");
}

TEST_F(LocalDatabase, ServesTheWholeLookupWithTheExactRecord)
{
    Write("rock", DiscRecord("Lower", 0x13034B03, {50, 23340, 42660}));
    Write("rock", DiscRecord("Exact"));
    Write("rock", DiscRecord("Exact, but later", 0x15034B03));
    const int offsets[] = {0, 23290, 42610, 63225};
    EXPECT_EQ(client.ReadFreeDBInfo("host", kDiscId, offsets, 3, root), "local");
    EXPECT_EQ(client.ReadFreeDBInfo("host", kDiscId, offsets, 0, root), "host");
    EXPECT_EQ(client.m_strCDTitle, "Exact");
}

} // namespace
