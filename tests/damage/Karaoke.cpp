// Readers of karaoke containers: ZIP, KMA, MCG and encrypted sets.
#include "Damage.h"

#include <quillex/audio/karaoke/ZipArchive.h>
#include <quillex/quillex.h>

using namespace std::string_literals;

TEST(Damage, ZipArchives)
{
    const test::TempFolder folder, out;
    test::WriteBytes(folder / "make.py",
                     "from zipfile import *\n"
                     "with ZipFile('a.zip', 'w') as z:\n"
                     " z.writestr('song.cdg', bytes(range(256)) * 8, ZIP_DEFLATED)\n"
                     " z.writestr('sub/song.mp3', b'ID3' + b'x' * 300)\n"
                     " z.writestr('empty/', b'')\n"
                     "with ZipFile('b.zip', 'w', ZIP_DEFLATED) as z:\n"
                     " z.comment = b'note'\n"
                     " z.writestr(ZipInfo('C:\\\\..\\\\x.cdg', (2020, 1, 2, 3, 4, 6)), b'y' * 700)\n");
    folder.Run("python3 make.py");
    const std::vector<std::string> seeds = {test::ReadBytes(folder / "a.zip"), test::ReadBytes(folder / "b.zip")};
    const int cases = damage::Feed("ZIP archives", seeds, {.mutations = 1500}, [&](const std::string& bytes) {
        const damage::Guarded block(bytes);
        const UniqueZipArchive archive(
            OpenZipArchiveSource(block.data(), block.size(), kZipFromMemory, bytes.size() % 2 ? "pass" : nullptr));
        ZipItemInfo item{};
        if (!archive || GetZipArchiveItem(archive.Get(), -1, &item) != kZipOk)
            return false;
        for (int index = 0; index < std::min(item.index, 4); ++index)
        {
            ZipItemInfo each{};
            if (GetZipArchiveItem(archive.Get(), index, &each) == kZipOk)
                UnzipArchiveItem(archive.Get(), index, out / "item");
        }
        return item.index > 0;
    });
    std::printf("%d cases\n", cases);

    // What a host unpacks by name.
    const CString path = folder / "song.zip";
    const int unpacked = damage::Feed("ZIP files", {seeds[0]}, {.mutations = 300}, [&](const std::string& bytes) {
        test::WriteBytes(path, bytes);
        CCDGUnzipper unzipper;
        CString cdgPath, mp3Path;
        const bool valid = unzipper.IsValidZIP(path);
        const bool whole = unzipper.UnzipZIP(path, cdgPath, mp3Path);
        unzip32unzip_smart(path, "song.cdg", out / "smart.cdg");
        return valid && whole;
    });
    std::printf("%d cases\n", unpacked);
}

namespace
{

std::string KmaHeader(int variant, const std::string& audioSize, const std::string& graphicsSize, int version = 3)
{
    std::string header(256, '\0');
    header[167] = static_cast<char>(version);
    header[169] = static_cast<char>(variant);
    return header.replace(240, audioSize.size(), audioSize).replace(248, graphicsSize.size(), graphicsSize);
}

} // namespace

TEST(Damage, KmaContainers)
{
    const test::TempFolder folder;
    const std::string audio = "ID3FEEDFACE" + test::RandomBytes(2989, 1), graphics = test::RandomBytes(2400, 2);
    const std::string bigAudio = test::RandomBytes(33'000, 3), bigGraphics = test::RandomBytes(32'000, 4);
    const std::vector<std::string> seeds = {
        KmaHeader(1, "00033000", "00032000") + bigGraphics.substr(0, 31'824) + bigAudio.substr(0, 31'824) +
            bigGraphics.substr(31'824) + bigAudio.substr(31'824),
        KmaHeader(3, "3000", "2408", 1) + audio + "FEEDFACE" + graphics,
        KmaHeader(5, "", "") + audio + "FEEDFACE" + graphics, KmaHeader(6, "", "") + "PK\3\4" + audio};
    const CString song = folder / "song.kma";
    const int cases = damage::Feed("KMA containers", seeds, {.mutations = 500}, [&](const std::string& bytes) {
        test::WriteBytes(song, bytes);
        CString audioPath = folder / "sound.tmp", cdgPath = folder / "song.cdg";
        const bool unpacked = UnpackKMAFile(song, audioPath, cdgPath) == 1;
        audioPath = folder / "sound.tmp";
        UnpackKMAFile2(song, audioPath, cdgPath);
        GetKMAPlayingTime(song);
        return IsKMAZIP(song, folder / "song.zip") || unpacked;
    });
    std::printf("%d cases\n", cases);
}

namespace
{

// A record as the decoder unscrambles it, backwards.
void AddMcgRecord(std::string& bytes, int position, char type, std::string parameters)
{
    parameters.resize(13);
    std::string record = type + parameters;
    record[1] ^= 0x5A;
    record[7] ^= 0xC3;
    std::swap(record[2], record[4]);
    std::swap(record[0], record[2]);
    const int word = position ^ (0x1D2B + (bytes.size() - 16) / 16);
    bytes += record + static_cast<char>(word) + static_cast<char>(word >> 8);
}

} // namespace

TEST(Damage, McgFiles)
{
    const test::TempFolder folder;
    const std::string packed = "\x04\x20\xC4\x14\x61\xC8\x24\xA2\xCC\xFF\xFF\xFF";
    std::string song(16, '\0');
    song[12] = 16;
    const std::pair<char, std::string> records[] = {
        {0, "\x05"},     {1, "\7\7"},           {2, packed},           {3, packed}, {4, "\x21\3\4" + packed},
        {5, "\x11\2\2"}, {6, "\1\2\3\4\5\6\7"}, {7, "\1\2\3\4\5\6\7"}, {9, packed}};
    int position = 0;
    for (const auto& [type, parameters] : records)
        AddMcgRecord(song, position += 3, type, parameters);
    const std::string ended = song + " CAVSUSA999999  ";
    const CString path = folder / "song.mcg";
    const int cases = damage::Feed("MCG files", {song, ended}, {.mutations = 300}, [&](const std::string& bytes) {
        test::WriteBytes(path, bytes);
        CString cdgPath = folder / "song.cdg";
        return DecodeMCGFile(path, cdgPath) == 1;
    });
    std::printf("%d cases\n", cases);
}

TEST(Damage, EncryptedSets)
{
    const test::TempFolder folder;
    const std::vector<CString> members{folder / "a.cdg", folder / "a.mp3", folder / "a.txt"};
    const std::string contents[3] = {test::RandomBytes(700, 1), test::RandomBytes(100, 2), ""};
    for (size_t i = 0; i < members.size(); ++i)
        test::WriteBytes(members[i], contents[i]);
    const std::string userData = test::RandomBytes(40, 3);
    const CString path = folder / "set";
    ASSERT_EQ(CBlowFish::EncryptFileSet("pass", members, path, reinterpret_cast<const BYTE*>(userData.data()),
                                        userData.size()),
              3);
    int length = 0;
    unsigned char* stream =
        CBlowFish::EncryptMemory("pass", reinterpret_cast<const BYTE*>(userData.data()), userData.size(), length);
    ASSERT_TRUE(stream);
    const std::string sealed(reinterpret_cast<const char*>(stream), length);
    delete[] stream;

    const int cases = damage::Feed(
        "encrypted sets", {test::ReadBytes(path), sealed}, {.mutations = 1000}, [&](const std::string& bytes) {
            const damage::Guarded block(bytes);
            int opened = 0;
            const std::unique_ptr<BYTE[]> plain(CBlowFish::DecryptMemory("pass", block.data(), block.size(), opened));

            test::WriteBytes(path, bytes);
            try
            {
                CBlowFish::CEncryptedFileInfo set(path);
                int members = 0;
                for (int index = 0; index < std::min<int>(set.m_vecNames.size(), 4); ++index)
                {
                    unsigned char* data = nullptr;
                    int size = 0;
                    if (CBlowFish::DecryptFileFromSetToMem("pass", &set, index, &data, size))
                        ++members;
                    delete[] data;
                }
                set.FindFileByExt("cdg");
                CBlowFish::DecryptFileFromSet("pass", &set, 0, folder / "out");
                return plain || members == 3;
            }
            catch (CException* error)
            {
                // How a missing, foreign or damaged set is reported.
                EXPECT_TRUE(error->IsKindOf(RUNTIME_CLASS(CFileException)) ||
                            error->IsKindOf(RUNTIME_CLASS(CArchiveException)));
                error->Delete();
                return plain != nullptr;
            }
        });
    std::printf("%d cases\n", cases);
}
