// Fetching, unpacking and finding the local database.
#include "Download.h"
#include "Protocol.h"

#include <quillex/foundation/Paths.h>
#include <quillex/foundation/ProgressDialog.h>
#include <quillex/foundation/Registry.h>
#include <quillex/foundation/Shell.h>
#include <quillex/resources/resource.h>

#include <lzmasdk/7z.h>
#include <lzmasdk/7zAlloc.h>
#include <lzmasdk/7zCrc.h>
#include <lzmasdk/7zFile.h>

#include <shlobj.h>

namespace
{

constexpr char kSettingsKey[] = "Software\\Tallowin\\FreeDB";
constexpr char kPathValue[] = "LocalDBPath";
constexpr char kDefaultFolder[] = "LocalCDDatabase";
constexpr UInt32 kItemsPerReport = 100;
constexpr size_t kLookAheadBytes = 256 * 1024;
// The bits above these hold a Unix mode in archives made there.
constexpr DWORD kWindowsAttributes = 0x7FFF;

CWnd* MainWindow()
{
    return AfxGetThread() ? AfxGetThread()->m_pMainWnd : nullptr;
}

class SevenZipArchive
{
public:
    SevenZipArchive()
    {
        File_Construct(&m_file.file);
        SzArEx_Init(&m_database);
    }

    SevenZipArchive(const SevenZipArchive&) = delete;

    ~SevenZipArchive()
    {
        ISzAlloc_Free(&kAllocator, m_block);
        SzArEx_Free(&m_database, &kAllocator);
        File_Close(&m_file.file);
    }

    bool Open(const char* path)
    {
        if (InFile_Open(&m_file.file, path) != 0)
            return false;
        FileInStream_CreateVTable(&m_file);
        LookToRead2_CreateVTable(&m_stream, False);
        m_stream.realStream = &m_file.vt;
        m_stream.buf = m_lookAhead.data();
        m_stream.bufSize = m_lookAhead.size();
        CrcGenerateTable();
        return SzArEx_Open(&m_database, &m_stream.vt, &kAllocator, &kAllocator) == SZ_OK;
    }

    UInt32 Count() const { return m_database.NumFiles; }

    SRes Unpack(UInt32 item, const CString& folder)
    {
        const CString name = NameOf(item), path = JoinPaths(folder, name);
        if (!StaysInItsFolder(name))
            return SZ_ERROR_FAIL;
        if (SzArEx_IsDir(&m_database, item))
            return CreateFolderPath(path) ? SZ_OK : SZ_ERROR_FAIL;

        size_t offset = 0, size = 0;
        if (const SRes result = SzArEx_Extract(&m_database, &m_stream.vt, item, &m_blockIndex, &m_block, &m_blockSize,
                                               &offset, &size, &kAllocator, &kAllocator))
            return result;
        if (!WriteFile(path, m_block + offset, size))
            return SZ_ERROR_FAIL;
        if (SzBitWithVals_Check(&m_database.Attribs, item))
            ::SetFileAttributesA(path, m_database.Attribs.Vals[item] & kWindowsAttributes);
        return SZ_OK;
    }

private:
    static constexpr ISzAlloc kAllocator{SzAlloc, SzFree};

    CString NameOf(UInt32 item) const
    {
        if (!m_database.FileNameOffsets)
            return {};
        std::wstring name(SzArEx_GetFileNameUtf16(&m_database, item, nullptr), L'\0');
        SzArEx_GetFileNameUtf16(&m_database, item, reinterpret_cast<UInt16*>(name.data()));
        return MakeBackslashPath(CString(name.c_str()));
    }

    // A database has millions of files in a dozen folders, so a folder is made only when a file cannot be.
    static bool WriteFile(const CString& path, const BYTE* bytes, size_t size)
    {
        constexpr UINT kCreate = CFile::modeCreate | CFile::modeWrite;
        CFile file;
        if (!file.Open(path, kCreate) &&
            !(CreateFolderPath(ExtractFolderPath(path, false)) && file.Open(path, kCreate)))
            return false;
        return AfxCallGuarded([&] {
            file.Write(bytes, size);
            file.Close();
        });
    }

    CFileInStream m_file{};
    CLookToRead2 m_stream{};
    std::vector<BYTE> m_lookAhead = std::vector<BYTE>(kLookAheadBytes);
    CSzArEx m_database;
    // The solid block that was unpacked last.
    UInt32 m_blockIndex = UINT32_MAX;
    BYTE* m_block = nullptr;
    size_t m_blockSize = 0;
};

SRes UnpackAll(SevenZipArchive& archive, const CString& folder, CProgressDialog& progress)
{
    for (UInt32 item = 0; item < archive.Count(); ++item)
    {
        if (item % kItemsPerReport == 0)
        {
            progress.SetPos(static_cast<int>(100ULL * item / archive.Count()));
            if (progress.CheckCancelButton())
                return SZ_ERROR_PROGRESS;
        }
        if (const SRes result = AfxCallGuarded(SRes{SZ_ERROR_MEM}, [&] { return archive.Unpack(item, folder); }))
            return result;
    }
    return SZ_OK;
}

} // namespace

CString CCDDB::GetLocalDBPath()
{
    CRegistryValue value;
    CString path;
    if (CRegistry(HKEY_CURRENT_USER).Read(kSettingsKey, kPathValue, value))
        value.GetString(path);
    return path;
}

bool CCDDB::CheckForLocalDB()
{
    const CString path = GetLocalDBPath();
    CFileFind find;
    for (BOOL more = !path.IsEmpty() && find.FindFile(JoinPaths(path, "*.*")); more;)
    {
        more = find.FindNextFile();
        if (!find.IsDots())
            return true;
    }
    return false;
}

CString CCDDB::DownloadLocalDB()
{
    const CString target = MakeTempFileName();
    const HRESULT result =
        c_strLocalDBAddress.IsEmpty() ? E_FAIL : DownloadFile(c_strLocalDBAddress, target, true, MainWindow());
    if (SUCCEEDED(result))
        return target;
    ::DeleteFileA(target);
    if (result != E_ABORT)
        ShowMessageBoxId(IDS_DATABASE_DOWNLOAD_FAILED, MB_ICONERROR);
    return {};
}

bool CCDDB::UnpackLocalDB(CString archivePath, const char* targetFolder)
{
    CProgressDialog progress(MainWindow(), IDS_DATABASE_INSTALLING);
    const CString folder =
        targetFolder ? CString(targetFolder) : JoinPaths(GetShellFolderPath(CSIDL_PERSONAL), kDefaultFolder);
    SevenZipArchive archive;
    if (!archive.Open(archivePath) || UnpackAll(archive, folder, progress) != SZ_OK)
        return false;

    CRegistryValue value;
    value.SetString(folder, FALSE);
    return CRegistry(HKEY_CURRENT_USER).Write(kSettingsKey, kPathValue, value);
}
