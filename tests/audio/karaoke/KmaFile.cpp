/*
 * Builds small KMA containers in memory and checks how the library splits them into sound and
 * graphics, tells their playing time and hands out an embedded archive. Header supplies the 256
 * bytes that announce the layout, the tests append the contents, and Saved puts the result into
 * one file that the next call overwrites. The variant, the version and two more bytes decide
 * together how the contents are arranged.
 */
#include <support/Support.h>

#include <quillex/quillex.h>

namespace
{

// The sizes are decimal text in two fields 8 bytes apart. A shorter number is followed by zeros,
// and as each replacement is as long as what it replaces, the header stays at 256 bytes.
std::string Header(int variant, const std::string& audioSize, const std::string& graphicsSize, int version = 3)
{
    std::string header(256, '\0');
    header[167] = static_cast<char>(version);
    header[169] = static_cast<char>(variant);
    return header.replace(240, audioSize.size(), audioSize).replace(248, graphicsSize.size(), graphicsSize);
}

struct Kma : testing::Test
{
    CString Saved(const std::string& bytes)
    {
        test::WriteBytes(folder / "song.kma", bytes);
        return folder / "song.kma";
    }

    const test::TempFolder folder;
    // Not const, because unpacking changes the extension of audioPath to suit the sound.
    CString audioPath = folder / "sound.tmp", cdgPath = folder / "song.cdg";
    // The sound has a separator of its own.
    const std::string audio = "ID3FEEDFACE" + test::RandomBytes(69'989, 1), graphics = test::RandomBytes(36'000, 2);
};

TEST_F(Kma, UnpacksEveryLayout)
{
    // Blocks of 31,824 bytes alternate, graphics first. The second block of graphics has only the
    // 4176 bytes left, and the rest of the sound follows in one piece.
    const std::string interleaved =
        graphics.substr(0, 31'824) + audio.substr(0, 31'824) + graphics.substr(31'824) + audio.substr(31'824);
    std::string ofFamily = Header(4, "70000", "36000", 2);
    // These two bytes are all that separates this header from that of "no variants", yet they turn
    // interleaved contents into sequential ones.
    ofFamily.replace(165, 2, "\x40\x03");
    const std::pair<const char*, std::string> cases[] = {
        {"variant 1", Header(1, "00070000", "00036000") + interleaved},
        {"no variants", Header(4, "70000", "36000", 2) + interleaved},
        {"sequential with a separator", Header(3, "70000", "36008", 1) + audio + "FEEDFACE" + graphics},
        {"sequential", ofFamily + audio + graphics},
        {"split", Header(5, "", "") + audio + "FEEDFACE" + graphics}};
    // The sound contains the separator's text near its start, so stopping at the first match would
    // cut it there. Where the separator comes with sizes, its 8 bytes are counted with the
    // graphics: 36,008.
    for (const auto& [layout, container] : cases)
    {
        EXPECT_EQ(UnpackKMAFile(Saved(container), audioPath, cdgPath), 1) << layout;
        EXPECT_TRUE(test::ReadBytes(audioPath) == audio) << layout;
        EXPECT_TRUE(test::ReadBytes(cdgPath) == graphics) << layout;
        // CD+G takes 300 packs of 24 bytes a second, so 36,000 / 7200 = 5 s. The 8 extra bytes of
        // one layout add about 0.0011 s, which the tolerance covers.
        EXPECT_NEAR(GetKMAPlayingTime(folder / "song.kma"), 5.0, 0.002) << layout;
    }
    EXPECT_EQ(audioPath, folder / "sound.mp3");
}

TEST_F(Kma, NeverReportsSuccessForTooLittle)
{
    const std::pair<const char*, std::string> cases[] = {{"short header", Header(1, "0", "0").substr(0, 255)},
                                                         {"negative size", Header(1, "-5", "5") + audio},
                                                         {"unknown variant", Header(9, "5", "5") + audio},
                                                         {"a ZIP", Header(6, "5", "5") + audio},
                                                         {"no separator", Header(5, "", "") + graphics},
                                                         {"no sound", Header(5, "", "") + "FEEDFACE" + graphics},
                                                         {"interleaved, cut", Header(1, "99999999", "10") + audio},
                                                         {"sequential, cut", Header(4, "69990", "11") + audio}};
    for (const auto& [fault, container] : cases)
        EXPECT_EQ(UnpackKMAFile(Saved(container), audioPath, cdgPath), -1) << fault;
    // The last case took 69,990 bytes as sound and wanted 11 of graphics, but only 10 were left.
    // They are written, although the result is -1.
    EXPECT_EQ(test::ReadBytes(cdgPath), audio.substr(69'990));
    EXPECT_EQ(UnpackKMAFile2(folder / "missing", audioPath, cdgPath), -1);

    // If the source were opened as the target too, it would be emptied, so its 256 + 2 bytes must
    // still be there.
    CString itself = Saved(Header(1, "1", "1") + "ab");
    EXPECT_EQ(UnpackKMAFile(itself, itself, cdgPath), -1);
    EXPECT_EQ(test::ReadBytes(itself).size(), 258u);
}

TEST_F(Kma, KnowsPlayingTimesUpToAThousandSeconds)
{
    // The time comes from the size in the header alone, since the contents are just two bytes.
    // 7,200,000 / 7200 is exactly 1000 and still accepted; one second more, or a negative size,
    // gives 0.
    const std::pair<const char*, double> cases[] = {
        {"720000", 100.0}, {"7200000", 1000.0}, {"7207200", 0}, {"-7200", 0}};
    for (const auto& [size, seconds] : cases)
        EXPECT_EQ(GetKMAPlayingTime(Saved(Header(5, "1", size) + "99")), seconds) << size;
}

TEST_F(Kma, HandsOutAnArchiveUnlessItIsTooLarge)
{
    const CString zipPath = folder / "song.zip";
    EXPECT_FALSE(IsKMAZIP(Saved(Header(5, "", "") + audio), zipPath));
    EXPECT_FALSE(IsKMAZIP(Saved(Header(6, "", "").substr(0, 200)), zipPath));

    // The temporary CFile closes at the end of the statement. The answer stays true for this size
    // although no archive is written, so true tells the kind of file and not that zipPath exists.
    CFile(Saved(Header(6, "", "")), CFile::modeWrite).SetLength(50'000'000);
    EXPECT_TRUE(IsKMAZIP(folder / "song.kma", zipPath));
    EXPECT_FALSE(test::FileExists(zipPath));

    EXPECT_TRUE(IsKMAZIP(Saved(Header(6, "", "") + audio), zipPath));
    EXPECT_TRUE(test::ReadBytes(zipPath) == audio);
}

} // namespace
