#pragma once

#include <afx.h>

#include <string>
#include <string_view>

namespace test
{

// A new folder that is deleted, with all that is in it, at the end of the scope.
class TempFolder
{
public:
    TempFolder();
    TempFolder(const TempFolder&) = delete;
    ~TempFolder();

    const CString& Path() const { return m_path; }
    CString operator/(const char* name) const { return m_path + '\\' + name; }

    // Runs a shell command of the build machine (ffmpeg, convert, zip ...) in this folder, and gives its standard
    // output. The test fails when the command does.
    std::string Run(const std::string& command) const;

private:
    CString m_path;
};

// Whole files, as bytes in a string. A failure fails the test.
std::string ReadBytes(const char* path);
void WriteBytes(const char* path, std::string_view bytes);
bool FileExists(const char* path);

// A file in the folder of the test programs, such as another program.
CString BesideProgram(const char* name);

// The same bytes for the same seed.
std::string RandomBytes(size_t count, unsigned seed = 1);

} // namespace test
