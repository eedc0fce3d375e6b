#include "Paths.h"

#include <afxwin.h>

#include <boost/filesystem/operations.hpp>

#include <algorithm>
#include <cctype>

namespace
{

constexpr char kNetworkPrefix[] = "\\\\";

bool IsSeparator(char character)
{
    return character == '\\' || character == '/';
}

// In a double-byte code page the second byte of a character can look like a backslash.
bool EndsWithSeparator(const CString& path)
{
    return IsSeparator(*::CharPrevA(path, path.GetString() + path.GetLength()));
}

CString Between(const char* first, const char* end)
{
    return CString(first, static_cast<int>(end - first));
}

bool IsFolder(const char* path)
{
    const DWORD attributes = ::GetFileAttributesA(path);
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
}

bool IsDriveOrServer(const CString& component)
{
    return component.View().ends_with(':') || component.View().starts_with(kNetworkPrefix);
}

std::vector<CString> PartsOf(const char* path)
{
    std::vector<CString> parts;
    SplitPathParts(path, parts);
    return parts;
}

CString CreateTempFile(const char* folder)
{
    char name[MAX_PATH];
    return ::GetTempFileNameA(folder, "tmp", 0, name) ? name : "";
}

} // namespace

// As _splitpath, which would overrun its buffers on a long path.
void SplitPathParts(const char* path, std::vector<CString>& parts)
{
    const CString whole = path;
    const char* const start = whole;
    const char* const end = start + whole.GetLength();
    const char* const folder = whole.GetLength() >= 2 && whole[1] == ':' ? start + 2 : start;
    const char* name = folder;
    const char* extension = end;
    for (const char* at = folder; *at; at = ::CharNextA(at))
    {
        if (IsSeparator(*at))
        {
            name = at + 1;
            extension = end;
        }
        else if (*at == '.')
            extension = at;
    }
    parts = {Between(start, folder), Between(folder, name), Between(name, extension), Between(extension, end)};
}

int SplitPathComponents(const char* path, std::vector<CString>& components, BOOL convertSlashes)
{
    const CString given = path;
    const CString whole = convertSlashes ? MakeBackslashPath(given) : given;
    components.clear();
    const char* piece = whole;
    for (const char* at = piece;; at = ::CharNextA(at))
    {
        if (*at && *at != '\\')
            continue;
        if (at > piece)
            components.push_back(Between(piece, at));
        if (!*at)
            break;
        piece = at + 1;
    }
    if (!components.empty() && given.View().starts_with(kNetworkPrefix))
        components.front().Insert(0, kNetworkPrefix);
    return static_cast<int>(components.size());
}

CString MakeBackslashPath(const char* path)
{
    CString result = path;
    result.Replace('/', '\\');
    return result;
}

CString GetFileTitleExt(const char* path)
{
    const auto parts = PartsOf(path);
    return parts[kPathName] + parts[kPathExtension];
}

CString GetFileExtension(const char* path, bool lowerCase)
{
    CString extension = PartsOf(path)[kPathExtension].Mid(1);
    return lowerCase ? extension.MakeLower() : extension;
}

CString ExtractFolderPath(const char* path, bool trailingSeparator)
{
    const auto parts = PartsOf(path);
    const CString folder = parts[kPathDrive] + parts[kPathFolder];
    if (EndsWithSeparator(folder) == trailingSeparator)
        return folder;
    return trailingSeparator ? folder + '\\' : folder.Left(folder.GetLength() - 1);
}

CString JoinPaths(CString first, CString second)
{
    if (!first.IsEmpty() && !second.IsEmpty() && !EndsWithSeparator(first) && !IsSeparator(second[0]))
        first += '\\';
    return first + second;
}

CString BuildPathString(const char* drive, const char* folder, const char* name, const char* extension)
{
    CString path = JoinPaths(drive, folder);
    if (name)
    {
        if (!path.IsEmpty() && !EndsWithSeparator(path))
            path += '\\';
        path += name;
    }
    if (extension && *extension)
    {
        if (*extension != '.' && !path.View().ends_with('.'))
            path += '.';
        path += extension;
    }
    return path;
}

CString ReplaceFileExtension(const char* path, const char* extension)
{
    const auto parts = PartsOf(path);
    CString replacement = extension;
    if (!replacement.IsEmpty() && replacement[0] != '.' && !parts[kPathExtension].IsEmpty())
        replacement.Insert(0, '.');
    return BuildPathString(parts[kPathDrive], parts[kPathFolder], parts[kPathName], replacement);
}

CString AddFileNameSuffix(const char* path, const char* suffix)
{
    const auto parts = PartsOf(path);
    return BuildPathString(parts[kPathDrive], parts[kPathFolder], parts[kPathName] + suffix, parts[kPathExtension]);
}

CString GetTempFolderPath()
{
    char folder[MAX_PATH];
    const DWORD length = ::GetTempPathA(MAX_PATH, folder);
    return length > 0 && length < MAX_PATH ? folder : "";
}

CString GetModuleFolderPath()
{
    char path[MAX_PATH + 1] = "";
    ::GetModuleFileNameA(AfxGetInstanceHandle(), path, MAX_PATH);
    return ExtractFolderPath(path, true);
}

namespace
{
// The number of a port: a digit, or a superscript one, two or three, which name the same ports.
bool IsPortNumber(const CString& number)
{
    if (number.GetLength() == 1 && std::isdigit(static_cast<BYTE>(number[0])))
        return true;
    wchar_t wide[2] = {};
    const int length =
        ::MultiByteToWideChar(CP_ACP, MB_ERR_INVALID_CHARS, number, number.GetLength(), wide, std::size(wide));
    return length == 1 && (wide[0] == L'\u00B9' || wide[0] == L'\u00B2' || wide[0] == L'\u00B3');
}

// Windows opens a device for such a name, whatever its extension and the blanks before that, so it leads out of
// every folder.
bool IsDeviceName(CString part)
{
    if (const int dot = part.Find('.'); dot >= 0)
        part = part.Left(dot);
    part.TrimRight(' ');
    const bool numbered =
        (part.Left(3).CompareNoCase("COM") == 0 || part.Left(3).CompareNoCase("LPT") == 0) && IsPortNumber(part.Mid(3));
    return numbered ||
           std::ranges::any_of(std::initializer_list<const char*>{"CON", "PRN", "AUX", "NUL", "CONIN$", "CONOUT$"},
                               [&part](const char* device) { return part.CompareNoCase(device) == 0; });
}
} // namespace

bool StaysInItsFolder(const CString& name)
{
    std::vector<CString> parts;
    SplitPathComponents(name, parts, TRUE);
    // Windows drops the dots and blanks at the end of a part, and a colon names a drive or a stream.
    const auto leadsUp = [](CString part) { return part.Find("..") == 0 && part.TrimRight(". ").IsEmpty(); };
    return !parts.empty() && name[0] != '\\' && name[0] != '/' && name.Find(':') < 0 &&
           std::ranges::none_of(parts, leadsUp) && std::ranges::none_of(parts, IsDeviceName);
}

BOOL PathExists(const char* path)
{
    return AfxCallGuarded(false, [path] {
        boost::system::error_code ignored;
        return path && boost::filesystem::exists(boost::filesystem::status(path, ignored));
    });
}

BOOL FolderHasAnyFile(const char* folder)
{
    return CFileFind().FindFile(JoinPaths(folder, "*.*"));
}

BOOL CreateFolderPath(const char* path)
{
    const CString whole = MakeBackslashPath(path);
    std::vector<CString> components;
    SplitPathComponents(whole, components, TRUE);

    const bool fromRoot = whole.View().starts_with('\\') && !whole.View().starts_with(kNetworkPrefix);
    CString current = fromRoot ? "\\" : "";
    for (const CString& component : components)
    {
        current = JoinPaths(current, component);
        // Somebody else may make the folder at the same moment, so what counts is whether it is there afterwards.
        if (!IsDriveOrServer(component) && !IsFolder(current) && !::CreateDirectoryA(current, nullptr) &&
            !IsFolder(current))
            return FALSE;
    }
    return IsFolder(whole);
}

CString MakeTempFileName(const char* extension, const char* folder)
{
    const CString created = CreateTempFile(folder ? CString(folder) : GetTempFolderPath());
    if (!extension || created.IsEmpty())
        return created;

    const auto parts = PartsOf(created);
    CString name = JoinPaths(JoinPaths(parts[kPathDrive], parts[kPathFolder]), parts[kPathName]) + extension;
    // The system vouches only for its own extension. While its file exists, the next try gets another number.
    if (name.CompareNoCase(created) != 0 && PathExists(name))
        name = MakeTempFileName(extension, folder);
    ::DeleteFileA(created);
    return name;
}
