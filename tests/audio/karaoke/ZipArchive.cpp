#include <support/Support.h>

#include <quillex/audio/karaoke/ZipArchive.h>

namespace
{

struct Zip : testing::Test
{
    Zip() { test::WriteBytes(folder / "a.txt", content); }

    // The statements see the archive as z.
    void MakeWithPython(const std::string& statements)
    {
        test::WriteBytes(folder / "make.py",
                         "from zipfile import *\nwith ZipFile('test.zip', 'w') as z: " + statements);
        folder.Run("python3 make.py");
    }

    UniqueZipArchive Open(const char* password = nullptr) { return UniqueZipArchive(OpenZipArchive(path, password)); }

    ZipItemInfo Item(const UniqueZipArchive& archive, int index)
    {
        ZipItemInfo item;
        EXPECT_EQ(GetZipArchiveItem(archive.Get(), index, &item), kZipOk) << index;
        return item;
    }

    static LONGLONG UnixTime(const FILETIME& time)
    {
        return (LONGLONG{time.dwHighDateTime} << 32 | time.dwLowDateTime) / 10'000'000 - 11'644'473'600;
    }

    const test::TempFolder folder;
    const CString path = folder / "test.zip";
    const std::string content = std::string(40'000, 'x') + test::RandomBytes(20'000);
};

TEST_F(Zip, ReportsNamesThatCannotLeadOutOfAFolder)
{
    MakeWithPython(
        R"([z.writestr(n, '') for n in (r'C:\songs\..\x.cdg', '/abs/y.mp3', r'a\..\..\b.cdg', '../c', 'n' * 999)])");
    const UniqueZipArchive archive = Open();
    const CString expected[] = {"x.cdg", "abs/y.mp3", "b.cdg", "c", CString('n', 259)};
    EXPECT_EQ(Item(archive, -1).index, 5);
    for (const int index : {3, 0, 4, 4, 1, 2})
        EXPECT_EQ(Item(archive, index).name, expected[index]);

    ZipItemInfo item;
    ZipArchiveRecord forWriting{2};
    EXPECT_EQ(GetZipArchiveItem(archive.Get(), 5, &item), 0x10000u);
    EXPECT_EQ(GetZipArchiveItem(nullptr, 0, &item), 0x10000u);
    EXPECT_EQ(GetZipArchiveItem(&forWriting, 0, &item), 0x80000u);
}

TEST_F(Zip, ReportsAndRestoresAttributesAndTimes)
{
    folder.Run("mkdir sub && chmod 444 a.txt && touch -md @1000000001 a.txt && touch -ad @1100000001 a.txt &&"
               "zip -q test.zip a.txt sub && chmod 644 a.txt");
    ::SetCurrentDirectoryA(folder.Path());
    const UniqueZipArchive archive = Open();
    ::SetCurrentDirectoryA(test::BesideProgram(""));

    const ZipItemInfo item = Item(archive, 0);
    EXPECT_EQ(item.attributes, DWORD{FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_ARCHIVE});
    EXPECT_EQ(UnixTime(item.modificationTime), 1'000'000'001);
    EXPECT_EQ(UnixTime(item.accessTime), 1'100'000'001);
    EXPECT_EQ(UnixTime(item.creationTime) % 2, 0);
    EXPECT_EQ(std::pair(item.uncompressedSize, item.compressionMethod), std::pair(60'000, 8));

    EXPECT_EQ(UnzipArchiveItem(archive.Get(), 0, "deep/er\\copy.txt"), kZipOk);
    EXPECT_EQ(UnzipArchiveItem(archive.Get(), 1, folder / "made\\folder"), kZipOk);
    EXPECT_EQ(folder.Run("cmp a.txt deep/er/copy.txt && stat -c %Y deep/er/copy.txt && ls made"),
              "1000000001\nfolder\n");
    EXPECT_EQ(UnzipArchiveItem(archive.Get(), 0, folder / "made"), 0x200u);
}

TEST_F(Zip, ReadsNoTimeFromOutsideItsBlock)
{
    MakeWithPython(R"(i = ZipInfo('a', (2001, 1, 1, 0, 0, 0)); i.create_system = 0; i.external_attr = 0x26; )"
                   R"(i.extra = b'UT\x07\x00\x07\x05\x00\x00\x00\x01\x02'; z.writestr(i, ''))");
    const ZipItemInfo item = Item(Open(), 0);
    EXPECT_EQ(UnixTime(item.modificationTime), 5);
    EXPECT_NEAR(UnixTime(item.accessTime), 978'307'200, 24 * 3600);
    EXPECT_EQ(item.attributes, 0x26u);
}

TEST_F(Zip, TellsAWrongPassword)
{
    // One wrong password in 256 passes the check, and then fails as damage.
    folder.Run("zip -q -P secret test.zip a.txt");
    const CString copy = folder / "copy.txt";
    EXPECT_EQ(UnzipArchiveItem(Open().Get(), 0, copy), 0x1000u);
    std::set<DWORD> results;
    for (const char* wrong : {"one", "two", "three", "four"})
        results.insert(UnzipArchiveItem(Open(wrong).Get(), 0, copy));
    EXPECT_EQ(*results.begin(), 0x1000u);
    EXPECT_EQ(UnzipArchiveItem(Open("secret").Get(), 0, copy), kZipOk);
    EXPECT_TRUE(test::ReadBytes(copy) == content);
}

TEST_F(Zip, OpensHandlesAndMemoryAndNamesDamage)
{
    folder.Run("zip -qX test.zip a.txt");
    const CString copy = folder / "copy.txt";
    const auto unzipMemory = [&](const std::string& bytes) {
        return UnzipArchiveItem(UniqueZipArchive(OpenZipArchiveSource(bytes.data(), bytes.size(), 3, nullptr)).Get(), 0,
                                copy);
    };
    const std::string good = test::ReadBytes(path);
    for (const auto& [offset, result] : {std::pair{0, 0x700u}, {8, 0x700u}, {14, 0x700u}, {10'000, 0x5000000u}})
    {
        std::string damaged = good;
        damaged[offset] ^= 1;
        EXPECT_EQ(unzipMemory(damaged), result) << offset;
    }
    EXPECT_EQ(unzipMemory("a self-extractor's program" + good), kZipOk);
    EXPECT_EQ(OpenZipArchiveSource(good.data(), good.size() - 30, 3, nullptr), nullptr);
    EXPECT_EQ(OpenZipArchiveSource(good.data(), good.size(), 4, nullptr), nullptr);

    CFile file(path, CFile::modeRead);
    EXPECT_EQ(UnzipArchiveItem(UniqueZipArchive(OpenZipArchiveSource(file.m_hFile, 0, 1, nullptr)).Get(), 0, copy),
              kZipOk);
    EXPECT_TRUE(test::ReadBytes(copy) == content);
}

// Valid forms that a layout check could take for overlap or overrun, and two archives that do overrun.
TEST_F(Zip, ChecksTheLayoutOfEveryEntry)
{
    test::WriteBytes(folder / "make.py", R"(import io, struct, sys, zipfile
class Pipe(io.RawIOBase):
    def __init__(self): self.data = bytearray()
    def writable(self): return True
    def write(self, data): self.data += data; return len(data)
def archive(out):
    with zipfile.ZipFile(out, 'w', zipfile.ZIP_DEFLATED) as z:
        for name in ['a.cdg', 'b.mp3', 'c.txt']: z.writestr(name, name * 3000)
    return out
def records(data):
    end = data.rfind(b'PK\x05\x06')
    count, size, offset = struct.unpack('<HII', data[end + 10:end + 20])
    return end, count, size, offset
kind = sys.argv[1]
if kind == 'descriptors':
    data = bytes(archive(Pipe()).data)
else:
    data = archive(io.BytesIO()).getvalue()
if kind == 'prefix':
    data = b'a self-extractor' * 100 + data
elif kind == 'wide':
    # Every size and offset in a 64-bit field of the directory's extra field.
    end, count, size, offset = records(data)
    directory, at = b'', offset
    while data[at:at + 4] == b'PK\x01\x02':
        fixed = bytearray(data[at:at + 46])
        name, extra, comment = struct.unpack('<HHH', fixed[28:34])
        csize, usize = struct.unpack('<II', fixed[20:28])
        local = struct.unpack('<I', fixed[42:46])[0]
        block = struct.pack('<HHQQQ', 1, 24, usize, csize, local)
        fixed[20:28] = b'\xff' * 8
        fixed[42:46] = b'\xff' * 4
        fixed[30:32] = struct.pack('<H', extra + len(block))
        rest = data[at + 46:at + 46 + name + extra + comment]
        directory += bytes(fixed) + rest[:name] + block + rest[name:]
        at += 46 + name + extra + comment
    data = data[:offset] + directory + data[end:end + 12] + struct.pack('<II', len(directory), offset) + data[end + 20:]
elif kind == 'overrun':
    # The last entry's sizes say that it runs on into the directory.
    end, count, size, offset = records(data)
    last = data.rfind(b'PK\x03\x04', 0, offset)
    data = bytearray(data)
    for at in (last + 18, data.rfind(b'PK\x01\x02') + 20):
        data[at:at + 4] = struct.pack('<I', struct.unpack('<I', data[at:at + 4])[0] + 100)
open('test.zip', 'wb').write(data)
)");
    // Info-ZIP's zip gives every entry extra fields of Unix times and owners.
    const std::pair<const char*, ZipResult> cases[] = {{"python3 make.py plain", kZipOk},
                                                       {"python3 make.py descriptors", kZipOk},
                                                       {"python3 make.py prefix", kZipOk},
                                                       {"python3 make.py wide", kZipOk},
                                                       {"rm test.zip && zip -q test.zip a.txt make.py", kZipOk},
                                                       {"python3 make.py overrun", kZipCorrupt}};
    for (const auto& [command, result] : cases)
    {
        folder.Run(command);
        const UniqueZipArchive archive = Open();
        ASSERT_TRUE(archive) << command;
        EXPECT_EQ(CheckZipArchiveLayout(archive.Get()), result) << command;
    }
}

} // namespace
