/*
 * Encodes records the way the MCG decoder expects them and compares the decoded CD+G file pack by
 * pack. Add scrambles one record and appends it to bytes, which begins with a 16-byte header;
 * Decoded then saves the bytes and runs the decoder. A record's scrambling depends on its place,
 * so records have to be added in their final order.
 */
#include <support/Support.h>

#include <quillex/quillex.h>

namespace
{

using namespace std::string_literals;

struct Mcg : testing::Test
{
    // The decoder's unscrambling, backwards.
    void Add(int position, char type, std::string parameters)
    {
        // With the type in front and the position behind, 13 bytes of parameters make a record of
        // exactly 16.
        parameters.resize(13);
        std::string record = type + parameters;
        record[1] ^= 0x5A;
        record[7] ^= 0xC3;
        // The order of the swaps matters: the type moves from byte 0 to 2, byte 2 to 4 and byte 4
        // to 0.
        std::swap(record[2], record[4]);
        std::swap(record[0], record[2]);
        // The key grows by one with each record. For position 300 in the first record, 0x012C ^
        // 0x1D2B = 0x1C07, stored with the low byte first.
        const int word = position ^ (0x1D2B + (bytes.size() - 16) / 16);
        bytes += record + static_cast<char>(word) + static_cast<char>(word >> 8);
    }

    std::string Decoded()
    {
        test::WriteBytes(folder / "song.mcg", bytes);
        EXPECT_EQ(DecodeMCGFile(folder / "song.mcg", cdgPath), 1);
        return test::ReadBytes(cdgPath);
    }

    static std::string Pack(char instruction, const std::string& data)
    {
        // The suffix keeps the zero bytes, at which an ordinary literal would end.
        std::string pack = "\x09"s + instruction + "\0\0"s + data;
        pack.resize(24);
        return pack;
    }

    const test::TempFolder folder;
    CString cdgPath = folder / "song.cdg";
    std::string bytes = std::string(16, '\0');
    const std::string endRecord = " CAVSUSA999999  ";
};

TEST_F(Mcg, BuildsAPackOfEveryTypeInRecordOrder)
{
    // Every three bytes hold four 6-bit symbols, highest bits first: 04 20 C4 becomes 1, 2, 3, 4,
    // and FF FF FF becomes four times 63, which is '?'.
    const std::string packed = "\x04\x20\xC4\x14\x61\xC8\x24\xA2\xCC\xFF\xFF\xFF";
    const std::string symbols = "\1\2\3\4\5\6\7\10\11\12\13\14????";
    const std::tuple<char, std::string, std::string> cases[] = {
        {1, "\7\7", Pack(2, "\7")},
        {2, packed, Pack(30, symbols)},
        {3, packed, Pack(31, symbols)},
        {4, "\x21\3\4" + packed, Pack(6, "\1\2\3\4" + symbols.substr(0, 12))},
        {5, "\x21\3\4" + packed, Pack(38, "\1\2\3\4" + symbols.substr(0, 12))},
        {6, "\1\2\3\4\5\6\7", Pack(20, "\1\2\3\0\5\6"s)},
        {7, "\1\2\3\4\5\6\7", Pack(24, "\1\2\3\0\5\6"s)},
        {9, packed, Pack(0, "")}};
    // All records ask for sector 300, so zeros fill the sectors before it. The packs then follow
    // one another, four to a sector, and the eight of them take up two sectors.
    std::string expected(300 * 96, '\0');
    for (const auto& [type, parameters, pack] : cases)
    {
        Add(300, type, parameters);
        expected += pack;
    }
    EXPECT_TRUE(Decoded() == expected);
}

TEST_F(Mcg, RendersUpToItsLastTile)
{
    Add(0, 0, "\x05");
    Add(0, 0, "\x15");
    Add(1, 2, "\x00\x0F\x00"s);
    Add(75, 4, "\x11\2\2");
    bytes += endRecord;
    Add(900, 1, "\1");

    const std::string song = Decoded();
    ASSERT_EQ(song.size(), 76u * 96);
    // The first two records fill packs 0 to 15, the last being a preset of colour 5 with repeat
    // 15, octal 17. The colours asked for sector 1, which is pack 4, but have to wait until pack
    // 16.
    EXPECT_EQ(song.substr(15 * 24, 24), Pack(1, "\5\17"));
    EXPECT_EQ(song[16 * 24 + 1], 30);
    CCDGRenderer renderer;
    ASSERT_TRUE(renderer.Open(cdgPath, nullptr, true));
    // The tile in row 2 and column 2 starts at pixel 2 * 6 = 12, 2 * 12 = 24. Its colour 1 has a
    // red of 15, shown as 15 * 16 = 240. Sector 75 is due after one second, so the frame at 2.0
    // includes it.
    EXPECT_EQ(renderer.GetFrame(2.0)->GetPixel(12, 24), RGB(240, 0, 0));
}

TEST_F(Mcg, FollowsItsHeaderAndSurvivesAnyRecords)
{
    Add(2, 1, "\1");
    Add(8, 1, "\1");
    // The header declares the size of the records in bytes: 16 admits only the first, which ends
    // in sector 2, and 100 is limited to the two that exist. Less than one record yields 60,000
    // sectors.
    for (const auto& [declared, sectors] : {std::pair{16, 3u}, {100, 9u}, {15, 60'000u}})
    {
        bytes[12] = static_cast<char>(declared);
        EXPECT_EQ(Decoded().size(), sectors * 96) << declared;
    }

    bytes = std::string(16, '\0') + test::RandomBytes(50'000);
    // 0xFFFF is the highest position that a record can name, and these records still push the
    // output beyond that sector.
    for (int i = 0; i < 150; ++i)
        Add(0xFFFF, 0, "\1");
    EXPECT_EQ(Decoded().size(), (65'535u + 29) * 96);

    // Fifteen bytes are one too few for the header, which is refused like a file that does not
    // exist.
    test::WriteBytes(folder / "short.mcg", "0123456789ABCDE");
    EXPECT_EQ(DecodeMCGFile(folder / "short.mcg", cdgPath), 0);
    EXPECT_EQ(DecodeMCGFile(folder / "missing.mcg", cdgPath), 0);
}

} // namespace
