/*
 * Gives tests temporary folders, whole-file access and commands of the build machine. Run reaches
 * the Unix shell through functions that Wine exports, with the folder's path translated first, and
 * catches the output in a second folder.
 */
#include "Support.h"

#include <filesystem>
#include <random>

namespace test
{

namespace
{

// Wine's own doors to the build machine.
using UnixNameFunction = char*(__cdecl*)(const wchar_t* path);
using SpawnFunction = LONG(WINAPI*)(const char* const arguments[], int wait);

std::string UnixPathOf(const CString& path)
{
    const auto convert =
        qx::FindFunction<UnixNameFunction>(::GetModuleHandleA("kernel32.dll"), "wine_get_unix_file_name");
    char* const name = convert ? convert(path.Wide().c_str()) : nullptr;
    // Wine allocates the name on the process heap and leaves freeing it to the caller.
    const qx::ScopeExit free([name] { ::HeapFree(::GetProcessHeap(), 0, name); });
    return name ? name : "";
}

} // namespace

TempFolder::TempFolder()
{
    static LONG count = 0;
    char temp[MAX_PATH];
    ::GetTempPathA(MAX_PATH, temp);
    // The process id and a shared counter form the name, such as "qx1234-1". Only a name already
    // taken leads to another try.
    do
        m_path.Format("%sqx%lu-%ld", temp, ::GetCurrentProcessId(), ::InterlockedIncrement(&count));
    while (!::CreateDirectoryA(m_path, nullptr) && ::GetLastError() == ERROR_ALREADY_EXISTS);
}

TempFolder::~TempFolder()
{
    // With an error code, remove_all reports failures there and does not throw out of the
    // destructor.
    std::error_code ignored;
    std::filesystem::remove_all(m_path.Wide(), ignored);
}

std::string TempFolder::Run(const std::string& command) const
{
    const TempFolder scratch;
    // The paths arrive as $1 and $2, so spaces or quotes in them do no harm; the argument "sh"
    // fills $0. The line break ends the command before the brace.
    const std::string script = "cd \"$1\" && { " + command + "\n} </dev/null >\"$2/output\" 2>\"$2/errors\"";
    const std::string here = UnixPathOf(m_path), there = UnixPathOf(scratch.m_path);
    const char* const arguments[] = {"/bin/sh", "-c", script.c_str(), "sh", here.c_str(), there.c_str(), nullptr};
    const auto spawn = qx::FindFunction<SpawnFunction>(::GetModuleHandleA("ntdll.dll"), "__wine_unix_spawnvp");
    // Without Wine's function the result is -1, which fails the test too.
    EXPECT_EQ(spawn ? spawn(arguments, TRUE) : -1, 0) << command << '\n' << ReadBytes(scratch / "errors");
    return ReadBytes(scratch / "output");
}

std::string ReadBytes(const char* path)
{
    CFile file;
    if (!file.Open(path, CFile::modeRead | CFile::shareDenyNone))
    {
        ADD_FAILURE() << "Cannot read " << path;
        return {};
    }
    std::string bytes(file.GetLength(), '\0');
    bytes.resize(file.Read(bytes.data(), bytes.size()));
    return bytes;
}

void WriteBytes(const char* path, std::string_view bytes)
{
    CFile file;
    // A failed assertion leaves only this function; the caller goes on.
    ASSERT_TRUE(file.Open(path, CFile::modeCreate | CFile::modeWrite)) << "Cannot write " << path;
    file.Write(bytes.data(), bytes.size());
}

bool FileExists(const char* path)
{
    return ::GetFileAttributesA(path) != INVALID_FILE_ATTRIBUTES;
}

CString BesideProgram(const char* name)
{
    char program[MAX_PATH];
    ::GetModuleFileNameA(nullptr, program, MAX_PATH);
    const CString path = program;
    // Keeps the last backslash: "C:\t\a.exe" gives "C:\t\" and the name.
    return path.Left(path.ReverseFind('\\') + 1) + name;
}

std::string RandomBytes(size_t count, unsigned seed)
{
    std::mt19937 random(seed);
    std::string bytes(count, '\0');
    for (char& byte : bytes)
        byte = static_cast<char>(random());
    return bytes;
}

} // namespace test
