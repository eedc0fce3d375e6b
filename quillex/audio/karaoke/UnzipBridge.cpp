#include "UnzipBridge.h"

#include "ZipArchive.h"

#include <quillex/foundation/Paths.h>

#include <boost/filesystem/operations.hpp>

#include <algorithm>
#include <optional>
#include <set>
#include <cctype>
#include <span>
#include <tuple>

namespace
{

constexpr char kLibraryName[] = "UNZIP32.DLL";
constexpr int kBridgeFailed = -1;

// The library's interface, as of its version 6.0.

struct Version
{
    BYTE major, minor, patch, unused;
};

constexpr Version kKnownVersion{6, 0, 0};

struct VersionRecord
{
    DWORD size;
    DWORD flags;
    const char* texts[3];
    Version unzip;
    Version others[3];
    Version oldestCompatibleInterface;
};

struct Options
{
    DWORD structureVersion;
    int modes[6];
    // Lists the matching entries instead of extracting them.
    int listVerbosely;
    int moreModes[2];
    // 1 also drops the parts of a path that lead up.
    int recreateFolders;
    int overwrite;
    int lastModes[7];
    char* zipPath;
    char* folder;
};

constexpr DWORD kOptionsVersion = 0x600;

// The library's results: up to 1 the entries that it did not skip were unpacked; 11 when nothing matched.
constexpr int kWarning = 1;
constexpr int kBadArchive = 3;
constexpr int kNoArchive = 9;
constexpr int kNothingMatched = 11;

constexpr size_t kCopyPieceBytes = 1 << 20;

struct Callbacks
{
    int(WINAPI* print)(char* text, DWORD length);
    void(WINAPI* sound)();
    int(WINAPI* replace)(char* name, UINT size);
    int(WINAPI* password)(char* buffer, int size, const char* prompt, const char* entry);
    void(WINAPI* message)(ULONGLONG size, ULONGLONG packedSize, UINT ratio, UINT month, UINT day, UINT year, UINT hour,
                          UINT minute, char flag, const char* name, const char* method, DWORD crc, char encrypted);
    DWORD rest[11];
};

static_assert(sizeof(VersionRecord) == 40 && sizeof(Options) == 84 && sizeof(Callbacks) == 64);

using VersionFunction = const VersionRecord*(WINAPI*)();
using UnzipFunction = int(WINAPI*)(int count, char** patterns, int excludedCount, char** excluded, Options*,
                                   Callbacks*);

int WINAPI Print(char* text, DWORD length)
{
    std::fwrite(text, 1, length, stdout);
    return static_cast<int>(length);
}

int WINAPI AgreeToReplace(char*, UINT)
{
    return 1;
}

int WINAPI HaveNoPassword(char*, int, const char*, const char*)
{
    return 1;
}

void WINAPI PrintListingLine(ULONGLONG size, ULONGLONG packedSize, UINT ratio, UINT month, UINT day, UINT year,
                             UINT hour, UINT minute, char flag, const char* name, const char*, DWORD, char)
{
    char percent[16];
    if (ratio == 100)
        std::snprintf(percent, sizeof percent, "100%%");
    else
        std::snprintf(percent, sizeof percent, "%c%d%%", packedSize > size ? '-' : ' ', static_cast<int>(ratio));
    std::printf("%7llu %7llu %4s %02u-%02u-%02u %02u:%02u %c%s\n", size, packedSize, percent, month, day, year, hour,
                minute, flag, name);
}

int WINAPI PrintNothing(char*, DWORD length)
{
    return static_cast<int>(length);
}

// The callbacks have no argument of the caller's own, and the bridge runs one call at a time.
thread_local std::vector<CString>* t_listedNames = nullptr;

void WINAPI CollectName(ULONGLONG, ULONGLONG, UINT, UINT, UINT, UINT, UINT, UINT, char, const char* name, const char*,
                        DWORD, char)
{
    if (t_listedNames && name)
        t_listedNames->push_back(name);
}

template <class... Arguments>
void Complain(const char* format, Arguments... arguments)
{
    CString line;
    line.Format(format, arguments...);
    std::puts(line);
}

bool HasKnownVersionResource(const char* path)
{
    std::vector<BYTE> resource(::GetFileVersionInfoSizeA(path, nullptr));
    if (resource.empty())
        return false;
    if (!::GetFileVersionInfoA(path, 0, resource.size(), resource.data()))
        return false;

    const auto says = [&](const char* key, const char* expected) {
        void* text = nullptr;
        UINT length = 0;
        return ::VerQueryValueA(resource.data(), key, &text, &length) && length > 0 &&
               CString(static_cast<char*>(text), length).CompareNoCase(expected) == 0;
    };
    return says("\\StringFileInfo\\040904E4\\FileVersion", "6.0") &&
           says("\\StringFileInfo\\040904E4\\CompanyName", "Info-ZIP");
}

bool IsCompatible(const VersionRecord& record)
{
    if (const Version& own = record.unzip; own.major < kKnownVersion.major)
    {
        Complain("The version %u.%u%u of the loaded UnZip DLL is too old!", own.major, own.minor, own.patch);
        return false;
    }
    if (record.size < sizeof record)
        return true;
    const Version& needed = record.oldestCompatibleInterface;
    if (std::tie(needed.major, needed.minor, needed.patch) <=
        std::tie(kKnownVersion.major, kKnownVersion.minor, kKnownVersion.patch))
        return true;
    Complain("Found incompatible WinDLL API version %u.%u%u, aborting!", needed.major, needed.minor, needed.patch);
    return false;
}

// The places that the message for a missing library names. The current folder is not among them: a file dialog may
// have made a downloaded song's folder current, and a library planted there would run with the host's rights.
CString SearchFolders()
{
    char system[MAX_PATH] = "", windows[MAX_PATH] = "";
    ::GetSystemDirectoryA(system, MAX_PATH);
    ::GetWindowsDirectoryA(windows, MAX_PATH);
    CString folders;
    folders.Format("%s;%s;%s", GetModuleFolderPath().GetString(), system, windows);
    if (const DWORD length = ::GetEnvironmentVariableA("PATH", nullptr, 0); length > 1)
    {
        CString path;
        ::GetEnvironmentVariableA("PATH", path.GetBuffer(length), length);
        path.ReleaseBuffer();
        folders += ";" + path;
    }
    return folders;
}

// Null, after saying why, when there is no usable library.
UnzipFunction LoadUnzip(qx::UniqueModule& library)
{
    char path[MAX_PATH];
    if (const DWORD length = ::SearchPathA(SearchFolders(), kLibraryName, nullptr, MAX_PATH, path, nullptr);
        length == 0 || length >= MAX_PATH)
    {
        Complain("Cannot find %s. The Dll must be in the application directory, the path, the Windows directory or the "
                 "Windows System directory.",
                 kLibraryName);
        return nullptr;
    }
    if (!HasKnownVersionResource(path))
    {
        Complain("%s has the wrong version number. Insure that you have the correct dll's installed, and that an older "
                 "dll is not in your path or Windows System directory.",
                 kLibraryName);
        return nullptr;
    }

    library.Reset(::LoadLibraryA(path));
    const auto version = qx::FindFunction<VersionFunction>(library.Get(), "UzpVersion");
    const auto unzip = qx::FindFunction<UnzipFunction>(library.Get(), "Wiz_SingleEntryUnzip");
    if (!version || !unzip)
    {
        Complain("Could not load %s", kLibraryName);
        return nullptr;
    }
    return IsCompatible(*version()) ? unzip : nullptr;
}

// Whatever the library could take for a wildcard, or spell in another code page, becomes "any one character".
CString PatternFor(CString name)
{
    for (char& character : std::span(name.GetBuffer(), name.GetLength()))
    {
        const bool letterOrDigit = isascii(character) && std::isalnum(character);
        if (!letterOrDigit && character != ' ' && character != '_' && character != '.')
            character = '?';
    }
    return name;
}

// Where the library writes an entry of that name, below the folder. It takes '\\' for a separator where the archive
// comes from MS-DOS or Windows and replaces it elsewhere, replaces the characters that Windows forbids, and drops what
// leads to the root or up.
CString NameAsWritten(CString name, bool backslashSeparates)
{
    for (const char forbidden : {':', '<', '>', '|', '"', '?', '*'})
        name.Replace(forbidden, '_');
    if (!backslashSeparates)
        name.Replace('\\', '_');
    std::vector<CString> parts;
    SplitPathComponents(name.TrimLeft("/\\"), parts, TRUE);
    CString written;
    for (const CString& part : parts)
    {
        if (part != "." && part != "..")
            written += (written.IsEmpty() ? "" : "\\") + part;
    }
    return written;
}

bool WritesInsideItsFolder(const CString& name)
{
    return StaysInItsFolder(NameAsWritten(name, true)) && StaysInItsFolder(NameAsWritten(name, false));
}

// A pattern that matches the listed name, and perhaps a few more. The library escapes with '\\' and opens a set
// with '[', and its listing writes a control character as '^' and a letter.
CString ExclusionFor(CString listedName)
{
    CString pattern;
    for (int at = 0; at < listedName.GetLength(); ++at)
    {
        const char character = listedName[at];
        if (character == '^' && at + 1 < listedName.GetLength())
        {
            pattern += '*';
            ++at;
        }
        else
            pattern += character == '\\' || character == '[' ? '?' : character;
    }
    return pattern;
}

struct Call
{
    UnzipFunction unzip;
    CString archive, pattern, folder;
};

// The library may write into its arguments, so each run gets copies.
int Run(const Call& call, bool list, const std::vector<CString>& excluded, Callbacks callbacks)
{
    CString archive = call.archive, pattern = call.pattern, folder = call.folder;
    char* patterns[] = {pattern.GetBuffer(), nullptr};
    std::vector<CString> exclusions = excluded;
    std::vector<char*> exclusionTexts;
    for (CString& exclusion : exclusions)
        exclusionTexts.push_back(exclusion.GetBuffer());
    exclusionTexts.push_back(nullptr);
    Options options{.structureVersion = kOptionsVersion,
                    .listVerbosely = list ? 1 : 0,
                    .recreateFolders = 1,
                    .overwrite = 1,
                    .zipPath = archive.GetBuffer(),
                    .folder = folder.IsEmpty() ? nullptr : folder.GetBuffer()};
    return call.unzip(1, patterns, static_cast<int>(exclusions.size()),
                      exclusions.empty() ? nullptr : exclusionTexts.data(), &options, &callbacks);
}

// The names of the entries that the pattern matches, as the library has read them. A failure other than finding
// nothing gives the library's code.
int ListMatches(const Call& call, std::vector<CString>& names)
{
    t_listedNames = &names;
    const qx::ScopeExit done([] { t_listedNames = nullptr; });
    const int result = Run(call, true, {}, {.print = PrintNothing, .replace = AgreeToReplace, .message = CollectName});
    return result == kNothingMatched ? 0 : result;
}

// The library has a guard of its own against device names, which asks the file system whether the name is a
// device; Wine, for one, does not say so, and the bytes go to the serial port. And it drops an exact ".." but
// not ".. ", which Windows may take for the parent. So the bridge decides which names the library may write.
std::vector<CString> UnsafeEntries(const std::vector<CString>& names)
{
    std::vector<CString> excluded;
    for (const CString& name : names)
    {
        if (WritesInsideItsFolder(name))
            continue;
        std::printf("skipping: %s  (names a device or leads out of the folder)\n", name.GetString());
        excluded.push_back(ExclusionFor(name));
    }
    return excluded;
}

// A name of letters as long as the entry's own, that no entry of the archive has in any case, and no device has.
// A folder's name keeps its closing separator.
std::string PlainName(const std::vector<std::string>& names, const std::string& name)
{
    std::set<CString> taken = {"AUX", "CON", "NUL", "PRN"};
    for (const std::string& other : names)
        taken.insert(CString(other.data(), static_cast<int>(other.size())).MakeUpper());
    const bool isFolder = name.ends_with('/') || name.ends_with('\\');
    const size_t letters = name.size() - (isFolder ? 1 : 0);
    for (ULONGLONG number = 0; letters > 0; ++number)
    {
        std::string plain(letters, 'Q');
        ULONGLONG rest = number;
        for (size_t at = letters; rest > 0 && at > 0; rest /= 26)
            plain[--at] = static_cast<char>('A' + rest % 26);
        // Every name of that length is taken.
        if (rest > 0)
            break;
        if (isFolder)
            plain += name.back();
        if (!taken.contains(plain.c_str()))
            return plain;
    }
    return {};
}

// A copy of the archive in which the entry, the last of that stored name, is named by PlainName in both of its
// headers. UnZip spells a name in the system's code page, with escapes where that lacks a character, and leaves
// out names that lead up or name a device; a name of letters it writes as it stands. Its Unicode path field carries
// the checksum of the name that it belongs to, so UnZip no longer takes it.
std::optional<CString> CopyUnderAPlainName(const CString& zipPath, const CString& entryName, const CString& copyPath)
{
    std::vector<std::string> names;
    ZipNamePlaces places{};
    {
        const UniqueZipArchive archive(OpenZipArchive(zipPath, nullptr));
        if (!archive || ListZipArchiveNames(archive.Get(), names) != kZipOk)
            return std::nullopt;
        const std::string wanted(entryName.GetString(), entryName.GetLength());
        const auto found = std::ranges::find(names.rbegin(), names.rend(), wanted);
        if (found == names.rend() || wanted.empty() ||
            FindZipArchiveNamePlaces(archive.Get(), static_cast<int>(names.rend() - found - 1), places) != kZipOk)
            return std::nullopt;
    }
    const std::string plain = PlainName(names, std::string(entryName.GetString(), entryName.GetLength()));
    if (plain.empty())
        return std::nullopt;
    const bool renamed = AfxCallGuarded(false, [&] {
        CFile source(zipPath, CFile::modeRead | CFile::shareDenyWrite);
        CFile copy(copyPath, CFile::modeCreate | CFile::modeReadWrite | CFile::shareExclusive);
        std::vector<BYTE> piece(kCopyPieceBytes);
        while (const UINT read = source.Read(piece.data(), static_cast<UINT>(piece.size())))
            copy.Write(piece.data(), read);
        for (const ULONGLONG at : {places.inDirectory, places.inLocalHeader})
        {
            copy.Seek(at, CFile::begin);
            copy.Write(plain.data(), static_cast<UINT>(plain.size()));
        }
        return true;
    });
    return renamed ? std::optional(CString(plain.c_str())) : std::nullopt;
}

// UnZip reads an archive that the song's own reader would refuse: it reads on for ever where an entry claims more
// bytes than the file holds, and it takes records that the end record does not count. So no byte of such an
// archive reaches it, on any road. Gives UnZip's own codes for an archive without a directory and for a damaged one.
int CheckArchive(const char* zipPath)
{
    const UniqueZipArchive archive(OpenZipArchive(zipPath, nullptr));
    if (!archive)
    {
        std::printf("cannot find or open %s, or it has no zipfile directory.\n", zipPath);
        return kNoArchive;
    }
    if (CheckZipArchiveLayout(archive.Get()) != kZipOk)
    {
        std::printf("error: %s: entries overlap or lie outside the file, or its headers disagree; nothing unzipped.\n",
                    zipPath);
        return kBadArchive;
    }
    return 0;
}

} // namespace

int unzip32unzip(const char* zipPath, const char* entrySpec, const char* folder)
{
    qx::UniqueModule library;
    const UnzipFunction unzip = LoadUnzip(library);
    if (!unzip)
        return kBridgeFailed;

    const Call call{unzip, zipPath, entrySpec, folder};
    std::vector<CString> names;
    int result = CheckArchive(zipPath);
    if (result == 0)
        result = ListMatches(call, names);
    if (result <= kWarning)
    {
        const std::vector<CString> excluded = UnsafeEntries(names);
        result =
            Run(call, false, excluded,
                {.print = Print, .replace = AgreeToReplace, .password = HaveNoPassword, .message = PrintListingLine});
        if (result == 0 && !excluded.empty())
            result = kWarning;
    }
    if (result != 0)
        std::printf("Error unzipping (error/warning code %d)...\n", result);
    return result;
}

bool unzip32unzip_smart(CString zipPath, CString entryName, CString destinationPath)
{
    const CString folder = MakeTempFileName();
    if (!::DeleteFileA(folder) || !CreateFolderPath(folder))
        return false;
    // The copy, other matches of the pattern and half-written files go with it.
    const qx::ScopeExit cleanUp([&] {
        boost::system::error_code ignored;
        boost::filesystem::remove_all(folder.GetString(), ignored);
    });
    // So the entry is written under a safe name of the bridge's own, as the song's own reader writes it.
    const CString copyPath = JoinPaths(folder, "archive.zip"), unpacked = JoinPaths(folder, "unpacked");
    const std::optional<CString> plain = CopyUnderAPlainName(zipPath, entryName, copyPath);
    if (!plain || !CreateFolderPath(unpacked))
        return false;
    // The library warns where the archive has bytes before it, and the entry is whole.
    if (const int result = unzip32unzip(copyPath, PatternFor(*plain), unpacked); result < 0 || result > kWarning)
        return false;
    const CString extracted = JoinPaths(unpacked, *plain);
    const DWORD attributes = ::GetFileAttributesA(extracted);
    return attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY) &&
           ::MoveFileA(extracted, destinationPath);
}
