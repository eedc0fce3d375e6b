// Damaged record files, database archives, version resources and downloads.
#include "Damage.h"
#include "Server.h"

#include <winver.h>

using namespace test;

namespace
{

constexpr size_t kRecordFileCopies = 250;
constexpr size_t kArchiveCopies = 300;
constexpr size_t kVersionCopies = 1200;
constexpr size_t kDownloadCopies = 30;

const std::string kRecordLines = "DTITLE=Ar\r\nDTITLE=tist / Al\r\nDYEAR=1999\r\nTTITLE0=One\r\nTTITLE1=Two\r\n"
                                 "EXTT1=y\r\nPLAYORDER=1,0\r\n";

// Both lookups of a local database, on a folder whose record file a case has just written. True when the exact lookup
// found the record.
bool LookUp(Witness& witness, CCDDB& client, const CString& db, int oneFilePerDisc)
{
    CCDDBRecord record;
    CString category;
    const BOOL read = client.Read(db, kDiscId, oneFilePerDisc, record, category);
    if (read && (!FaultOf(record).empty() || category != "rock"))
        witness.Fail("an unsound record read");
    CCDDB::Records results;
    const CArray<int, int> offsets = DiscRecord("").m_arrFrameOffsets;
    if (oneFilePerDisc && client.QueryLocal(db, kDiscId, offsets, results) &&
        (results.IsEmpty() || results[0].m_arrFrameOffsets.GetSize() != offsets.GetSize() ||
         !FaultOf(results[0]).empty()))
        witness.Fail("an unsound record found");
    return read;
}

TEST(DamagedFiles, RecordFilesOfBothKindsAreReadOrPassedOver)
{
    const TempFolder folder;
    folder.Run("mkdir -p single/rock range/rock");
    CCDDB client;
    const std::string separator = "#FILENAME=14034B03\n";
    const std::vector<std::string> seeds = {DiscText(kRecordLines)};
    const std::vector<std::string> rangeSeeds = {"#FILENAME=00000001\n" + DiscText("DTITLE=a\n") + separator +
                                                 DiscText(kRecordLines) + "#FILENAME=15000001\n"};

    Damage damage(61, {"#FILENAME=", "#FILENAME=14034b03", "\n#FILENAME=14034B03\n", "TTITLE", "DISCID=", "\x1a"});
    Witness single("record files", 20);
    for (const std::string& input : DamagedCopies(seeds, kRecordFileCopies, damage))
    {
        single.Begin(input);
        WriteBytes(folder / "single\\rock\\14034B03", input);
        if (!single.End(LookUp(single, client, folder / "single", TRUE)))
            break;
    }

    Witness range("range files", 20);
    for (const std::string& input : DamagedCopies(rangeSeeds, kRecordFileCopies, damage))
    {
        range.Begin(input);
        WriteBytes(folder / "range\\rock\\00to3f", input);
        if (!range.End(LookUp(range, client, folder / "range", FALSE)))
            break;
    }
}

// Damage that the archive's checksums would catch at once goes deeper when they are made to fit again.
std::string DamagedArchive(const std::string& archive, Damage& damage)
{
    constexpr size_t kStartHeader = 32;
    const std::string header = Header(archive);
    std::string damaged = archive;
    switch (damage.Below(4))
    {
    case 0:
        return damage(archive);
    case 1:
        return WithHeader(archive, damage(header));
    case 2:
        damaged.replace(kStartHeader, archive.size() - header.size() - kStartHeader,
                        damage.Overwrite(archive.substr(kStartHeader, archive.size() - header.size() - kStartHeader)));
        return damaged;
    default:
        damaged.replace(0, kStartHeader, damage.Overwrite(archive.substr(0, kStartHeader)));
        return WithStartHeaderFixed(damaged);
    }
}

TEST(DamagedFiles, DatabaseArchivesUnpackOrFailWithinTheirFolder)
{
    const TempFolder folder;
    // Headers without compression let the damage reach the lists of names and sizes.
    folder.Run("mkdir -p rock empty && printf '# xmcd\\n' > rock/14034B03 && seq 300 > rock/0A0B0C0D && "
               "7z a -mhc=off -m0=Copy copy.7z rock empty >&2 && 7z a -mhc=off packed.7z rock empty >&2 && "
               "7z a usual.7z rock >&2 && rm -r rock empty");
    std::vector<std::string> archives;
    for (const char* name : {"copy.7z", "packed.7z", "usual.7z"})
        archives.push_back(ReadBytes(folder / name));

    Damage damage(71, {std::string_view("\0.\0.\0/\0", 8), std::string_view(".\0.\0\\\0", 6),
                       std::string_view(":\0", 2), "\xff\xff\xff\xff\xff\xff\xff\x7f", "\x01\x04\x06\x00"});
    Witness witness("database archives", 10);
    const CString archive = folder / "damaged.7z", target = folder / "a\\b\\target";
    std::vector<std::string> inputs;
    for (size_t length = 0; length < archives[0].size(); length += 3)
        inputs.push_back(archives[0].substr(0, length));
    for (size_t i = 0; i < kArchiveCopies; ++i)
        inputs.push_back(DamagedArchive(archives[i % archives.size()], damage));

    for (const std::string& input : inputs)
    {
        witness.Begin(input);
        WriteBytes(archive, input);
        if (!witness.End(CCDDB::UnpackLocalDB(archive, target)))
            break;
    }
    EXPECT_EQ(folder.Run("ls -A a a/b | tr '\\n' ' '"), "a: b  a/b: target ");
    EXPECT_EQ(folder.Run("ls -A | tr '\\n' ' '"), "a copy.7z damaged.7z packed.7z usual.7z ");
    ::RegDeleteKeyValueA(HKEY_CURRENT_USER, "Software\\Tallowin\\FreeDB", "LocalDBPath");
}

TEST(DamagedFiles, VersionResourcesAreReadOrRefused)
{
    const TempFolder folder;
    // A small module that ships with the library. Under the name of a loaded module the system would read that instead.
    const CString copy = folder / "damaged.dll";
    const std::string library = ReadBytes(BesideProgram("libwinpthread-1.dll"));
    WriteBytes(copy, library);
    const VersionPlace place = FindVersion(copy);
    ASSERT_GT(place.length, 0u);
    const std::string block = library.substr(place.block, place.length), size = library.substr(place.sizeField, 4);
    ASSERT_EQ(*reinterpret_cast<const DWORD*>(size.data()), place.length);

    // The resource's own lengths are words at the start of each of its nodes.
    Damage damage(81, {"\xff\xff", std::string_view("\0\0", 2), "\x01\x00", "\xfe\xff\xff\x7f"});
    Witness witness("version resources", 50);
    std::vector<std::pair<std::string, DWORD>> inputs;
    for (DWORD cut = 0; cut < place.length; ++cut)
        inputs.emplace_back(block, cut);
    for (DWORD wrong : {0x7FFFFFFFu, 0xFFFFFFFFu, 0x10000u, 0x40000000u})
        inputs.emplace_back(block, wrong);
    for (size_t i = 0; i < kVersionCopies; ++i)
        inputs.emplace_back(damage.Overwrite(block), damage.Below(5) ? DWORD(place.length) : damage.Below(0x20000));

    CFileVersionInfo info;
    for (const auto& [bytes, length] : inputs)
    {
        witness.Begin(bytes + "\nwith the length " + std::to_string(length));
        Patch(copy, place.block, bytes);
        Patch(copy, place.sizeField, std::string_view(reinterpret_cast<const char*>(&length), sizeof length));
        const BOOL created = info.Create(copy);
        if (created)
        {
            const UINT room = ::GetFileVersionInfoSizeA(copy, nullptr);
            if (!info.m_bValid || info.m_FileInfo.dwSignature != VS_FFI_SIGNATURE ||
                info.m_nTranslations * sizeof *info.m_pTranslations > room)
                witness.Fail("an unsound version resource accepted");
            UINT languages = 0;
            for (UINT i = 0; i < info.m_nTranslations; ++i)
                languages += info.m_pTranslations[i].language;
        }
        else if (info.m_bValid || info.m_nTranslations || info.m_FileInfo.dwSignature)
            witness.Fail("a refused version resource left behind");
        if (!witness.End(created))
            break;
    }
}

TEST(DamagedFiles, DownloadsOfDamagedRepliesFailOrArrive)
{
    const TempFolder folder;
    const std::string body = RandomBytes(3000, 5);
    const std::vector<std::string> seeds = {
        "HTTP/1.0 200 OK\r\nContent-Length: 3000\r\nCache-Control: no-store\r\n\r\n" + body,
        "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\nCache-Control: no-store\r\n\r\nbb8\r\n" + body +
            "\r\n0\r\n\r\n"};
    Damage damage(91, {"Content-Length: 4294967295\r\n", "Content-Length: -1\r\n", "Transfer-Encoding: chunked\r\n",
                       "\r\nffffffff\r\n"});
    Witness witness("downloads", 5);
    // Some replies stall at their end, and fail after this long; others go on slowly for a while.
    const qx::ScopedValue timeout(g_dwDownloadTimeout, 500);
    for (size_t i = 0; i < kDownloadCopies; ++i)
    {
        const std::string reply = damage(seeds[i % seeds.size()]);
        const std::string ending = std::array{Server::kStaySilent, Server::Drip(2000), std::string()}[i % 3];
        witness.Begin(reply + "<then>" + ending);
        Server server({{reply, ending}});
        const CString file = folder / ("file" + std::to_string(i)).c_str();
        const HRESULT result = DownloadFile("http://" + server.Host() + "/file", file, true, nullptr);
        if (result != S_OK && result != E_FAIL)
            witness.Fail("the result " + std::to_string(result));
        if (result == S_OK && !FileExists(file))
            witness.Fail("a download that arrived nowhere");
        if (!witness.End(result == S_OK))
            break;
    }
}

} // namespace
