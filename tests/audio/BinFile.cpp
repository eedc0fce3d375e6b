/*
 * Checks reading, writing and seeking in raw disc images, and the conversions that split such an
 * image or put graphics into it. In an image each sector is 2352 bytes of audio followed by 96 of
 * subcode, 2448 in all. Positions and counts of CBinFile are in frames of four bytes, 588 to a
 * sector, and leave the subcode out. The expected images are built by a helper from separate audio
 * and subcode strings.
 */
#include <quillex/audio/BinFile.h>
#include <quillex/audio/karaoke/BinConversion.h>
#include <support/Sound.h>
#include <support/Support.h>

using namespace test;

namespace
{

// Interleaves whole sectors only. The audio sets their number, so surplus subcode at the end is
// ignored.
std::string Image(const std::string& audio, const std::string& subcode)
{
    std::string image;
    for (size_t sector = 0; sector < audio.size() / 2352; ++sector)
        image.append(audio, sector * 2352, 2352).append(subcode, sector * 96, 96);
    return image;
}

} // namespace

TEST(BinFile, WritesSectorsWithEmptySubcode)
{
    const TempFolder folder;
    std::string audio = RandomBytes(3 * 2352);
    CBinFile bin;
    ASSERT_TRUE(bin.Open(folder / "a.bin", CFile::modeCreate | CFile::modeWrite));
    // 587 frames are 2348 bytes, one frame short of a sector, so no subcode may have been written
    // yet.
    EXPECT_EQ(bin.Write(audio.data(), 587), 587);
    EXPECT_EQ(bin.GetFile()->GetLength(), 2348u);
    // The 1177 frames are the one still lacking and two whole sectors of 588, so this one call has
    // to add the subcode three times.
    EXPECT_EQ(bin.Write(audio.data() + 2348, 1177), 1177);
    EXPECT_EQ(bin.GetLength(), 1764);
    ASSERT_TRUE(bin.Close());
    EXPECT_EQ(ReadBytes(folder / "a.bin"), Image(audio, std::string(3 * 96, '\0')));

    ASSERT_TRUE(bin.Open(folder / "a.bin", CFile::modeRead));
    EXPECT_NE(CauseThrownBy<CFileException>([&] { bin.Write(audio.data(), 1); }), kNothingThrown);
}

TEST(BinFile, ReadsAndSeeksAroundTheSubcode)
{
    const std::string audio = RandomBytes(3 * 2352);
    std::string image = Image(audio, RandomBytes(3 * 96, 2)), read(audio.size() + 400, '\0');
    const struct
    {
        int bytes, frames;
    } cuts[] = {{3 * 2448, 1764}, {2 * 2448 + 2400, 1764}, {2 * 2448 + 102, 1201}};
    // The second image ends within the last subcode, which costs no audio. The third has 102 bytes
    // of its last sector, or 25 whole frames and a half: 2 * 588 + 25 = 1201.
    for (const auto& [bytes, frames] : cuts)
    {
        CMemFile file(reinterpret_cast<BYTE*>(image.data()), bytes);
        CBinFile bin;
        ASSERT_TRUE(bin.Open(&file));
        EXPECT_EQ(bin.GetLength(), frames);
        EXPECT_EQ(bin.Read(read.data(), 600), 600);
        // 600 frames are one sector and 12 frames, so the file stands 48 bytes into the second
        // sector.
        EXPECT_EQ(file.GetPosition(), 2448u + 48);
        // Asks for at least 100 frames more than there are. The spare 400 bytes of the buffer are
        // room for them.
        EXPECT_EQ(bin.Read(read.data() + 2400, 1264), frames - 600);
        EXPECT_EQ(read.substr(0, frames * 4), audio.substr(0, frames * 4));

        EXPECT_EQ(bin.Seek(-1, CFile::end), frames - 1);
        // A seek to before the start stops at 0 and does not fail.
        EXPECT_EQ(bin.Seek(-5000, CFile::current), 0);
        EXPECT_EQ(bin.Seek(588, CFile::current), 588);
        EXPECT_EQ(file.GetPosition(), 2448u);

        // Byte 2400 lies within the first sector's subcode. The position there counts as the start
        // of the next sector, and the read has to skip the rest of the subcode first.
        file.Seek(2400, CFile::begin);
        EXPECT_EQ(bin.GetPosition(), 588);
        EXPECT_EQ(bin.Read(read.data(), 1), 1);
        EXPECT_EQ(read.substr(0, 4), audio.substr(2352, 4));
    }
}

TEST(BinFile, OpeningByNameLetsGoOfTheCallersFile)
{
    const TempFolder folder;
    WriteBytes(folder / "a.bin", RandomBytes(2448));
    CMemFile other;
    CBinFile bin;
    ASSERT_TRUE(bin.Open(&other));
    ASSERT_TRUE(bin.Open(folder / "a.bin", CFile::modeRead));
    EXPECT_EQ(bin.GetLength(), 588);
    EXPECT_EQ(bin.GetName(), folder / "a.bin");
    EXPECT_FALSE(bin.Open(folder / "missing.bin", CFile::modeRead));
}

TEST(BinConversion, SplitsImagesOfAnySize)
{
    const TempFolder folder;
    for (const int sectors : {3, 4100})
    {
        const std::string audio = folder.Run("head -c " + std::to_string(sectors * 2352) + " /dev/urandom");
        const std::string subcode = RandomBytes(sectors * 96);
        // The 100 bytes at the end are less than a sector and must turn up in neither output.
        WriteBytes(folder / "a.bin", Image(audio, subcode) + std::string(100, 'x'));
        EXPECT_EQ(SplitBIN(folder / "a.bin", folder / "a.cdg", folder / "a.wav"), 0);
        // A plain comparison keeps a failure from printing megabytes of random bytes.
        EXPECT_TRUE(ReadBytes(folder / "a.cdg") == subcode);
        EXPECT_TRUE(ReadBytes(folder / "a.wav") == WavBytes(audio));
    }
}

TEST(BinConversion, PutsGraphicsIntoTheSubcodeOnly)
{
    const TempFolder folder;
    const std::string audio = RandomBytes(5 * 2352), old(5 * 96, 'x'), graphics = RandomBytes(300, 2);
    WriteBytes(folder / "a.bin", Image(audio, old));
    WriteBytes(folder / "a.cdg", graphics);
    EXPECT_EQ(WriteCDGToBIN(folder / "a.cdg", folder / "a.bin"), 0);
    // The 300 bytes of graphics fill three subcode blocks and 12 bytes of the fourth. The
    // remaining 180 of the 480 keep their old content.
    EXPECT_EQ(ReadBytes(folder / "a.bin"), Image(audio, graphics + old));
}

TEST(BinConversion, FailsWithoutHarmingFiles)
{
    const TempFolder folder;
    const CString kept = folder / "kept", missing = folder / "missing";
    WriteBytes(kept, "content");
    // With no image to read, neither output may be touched: the existing one keeps its content and
    // the other is not made.
    EXPECT_EQ(SplitBIN(missing, kept, folder / "a.wav"), -1);
    EXPECT_FALSE(FileExists(folder / "a.wav"));
    // The folder of the sound file does not exist, so this output cannot be created.
    EXPECT_EQ(SplitBIN(kept, folder / "a.cdg", missing + "\\a.wav"), -1);
    EXPECT_EQ(WriteCDGToBIN(missing, kept), -1);
    EXPECT_EQ(WriteCDGToBIN(kept, missing), -1);
    EXPECT_FALSE(FileExists(missing));
    EXPECT_EQ(ReadBytes(kept), "content");
}
