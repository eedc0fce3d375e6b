/*
 * Opens CCDGInputFile on song files, on disc images, on a growing memory file and on nothing, and
 * checks the packs it delivers. NumberedPacks puts a pack's number in its bytes, so the contents
 * show where a read began. Reads and seeks share one position, which the tests follow across
 * calls.
 */
#include "Songs.h"

using namespace test;

namespace
{

// Every byte of pack n is n, with the two bits set that a reader must drop.
std::string NumberedPacks(int count)
{
    std::string song;
    for (int pack = 0; pack < count; ++pack)
        song.append(CDG::kPackBytes, static_cast<char>(0xC0 | pack));
    return song;
}

TEST(InputFile, TellsDiscImagesByTheEndOfTheName)
{
    const TempFolder folder;
    const std::string song = NumberedPacks(200);
    for (const auto& [name, isImage] : {std::pair{"a.cdg", false}, {"a.BIN", true}, {"cdgbin", true}})
    {
        WriteBytes(folder / name, isImage ? AsDiscImage(song) : song);
        CCDGInputFile file;
        ASSERT_TRUE(file.Open(folder / name, CFile::modeRead, nullptr));
        EXPECT_EQ(file.GetPackCount(), 200) << name;

        std::vector<BYTE> packs(200 * CDG::kPackBytes);
        ASSERT_TRUE(file.SeekToPack(5));
        ASSERT_EQ(file.Read(packs.data(), 200), 195) << name;
        // Byte 0 comes from pack 5, and the numbers wrap at 64 once the two top bits are dropped:
        // pack 69 reads as 5.
        for (int i = 0; i < 195 * CDG::kPackBytes; ++i)
            ASSERT_EQ(packs[i], (i / CDG::kPackBytes + 5) % 64) << name << i;
    }
}

TEST(InputFile, DeliversPacksOfAPartialRecordAndOfAGrowingFile)
{
    CMemFile memory;
    memory.Write(NumberedPacks(7).data(), 6 * CDG::kPackBytes + 5);
    CCDGInputFile file;
    file.Open(&memory, true);
    EXPECT_EQ(file.GetPackCount(), 4);

    CCDGEmulatorPack pack;
    // The count of 4 leaves out packs 4 and 5, yet this loop delivers them; the failed read of the
    // cut-off seventh pack leaves pack 5 in place.
    while (file.GetNextPack(pack))
        ;
    EXPECT_EQ(pack.m_parityP[3], 5);
    memory.SetLength(7 * CDG::kPackBytes);
    EXPECT_TRUE(file.GetNextPack(pack));

    // A refused seek leaves the position alone, while one beyond the end is accepted and only the
    // next read fails.
    EXPECT_FALSE(file.SeekToPack(-1));
    EXPECT_EQ(file.GetNextPackNumber(), 7);
    EXPECT_TRUE(file.SeekToPack(1000));
    EXPECT_FALSE(file.GetNextPack(pack));
}

TEST(InputFile, AnswersWithoutAFile)
{
    CCDGInputFile file;
    CFileException error;
    CCDGEmulatorPack pack;
    EXPECT_FALSE(file.Open("missing.cdg", CFile::modeRead, &error));
    EXPECT_EQ(error.m_cause, CFileException::fileNotFound);
    EXPECT_EQ(file.GetPackCount(), 0);
    EXPECT_FALSE(file.SeekToPack(0));
    EXPECT_FALSE(file.GetNextPack(pack));
    // 1.999 s is pack 599.7, which is cut to 599.
    EXPECT_EQ(CCDGInputFile::TimeToPack(1.999), 599);
    EXPECT_EQ(CCDGInputFile::TimeToPack(0.7), 210);
    EXPECT_EQ(CCDGInputFile::PackToTime(450), 1.5);
}

} // namespace
