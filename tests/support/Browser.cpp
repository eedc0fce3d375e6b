/*
 * Registers a program as the handler of ".htm" files and collects the arguments it was started
 * with. The constructor names the output file in an environment variable, which a program started
 * from this process inherits, and WaitForArguments polls for that file.
 */
#include "Browser.h"

#include "Support.h"

namespace test
{

namespace
{

constexpr char kFileClass[] = "QuillexTestPage";
constexpr char kArgumentsFile[] = "arguments";

void SetDefault(const char* key, const CString& value)
{
    // A null value name means the key's default value, and the size includes the closing zero.
    EXPECT_EQ(::RegSetKeyValueA(HKEY_CLASSES_ROOT, key, nullptr, REG_SZ, value.GetString(), value.GetLength() + 1),
              ERROR_SUCCESS);
}

} // namespace

RecordingBrowser::RecordingBrowser(const char* arguments)
{
    ::SetEnvironmentVariableA("QUILLEX_ARGUMENTS_FILE", m_folder / kArgumentsFile);
    SetDefault(".htm", kFileClass);
    const CString command = CString(kFileClass) + "\\shell\\open\\command";
    SetDefault(command, Program() + arguments);
    // Only the value goes; the key stays, as a class without a command.
    if (!arguments)
        ::RegDeleteKeyValueA(HKEY_CLASSES_ROOT, command, nullptr);
}

RecordingBrowser::~RecordingBrowser()
{
    ::RegDeleteTreeA(HKEY_CLASSES_ROOT, kFileClass);
    SetDefault(".htm", "htmlfile");
}

CString RecordingBrowser::Program()
{
    return '"' + BesideProgram("record_arguments.exe") + '"';
}

std::optional<std::string> RecordingBrowser::WaitForArguments() const
{
    const CString file = m_folder / kArgumentsFile;
    // The program renames the file into place, and until the rename lets go of it, nobody else can open it.
    const auto readable = [&] {
        return !!qx::UniqueHandle(
            ::CreateFileA(file, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0, nullptr));
    };
    if (!WaitUntil(readable))
        return {};
    // The file is deleted after reading, so that the next call waits for a new run.
    const std::string arguments = ReadBytes(file);
    ::DeleteFileA(file);
    return arguments;
}

} // namespace test
