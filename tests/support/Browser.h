#pragma once

#include "Files.h"

#include <optional>

namespace test
{

// While it lives, ".htm" files are opened by a program that records its arguments. The registration is the whole
// machine's, so tests that use it must use the desktop.
class RecordingBrowser
{
public:
    // What follows the program in the registered command; null registers no command at all.
    explicit RecordingBrowser(const char* arguments = " \"%1\" --dropped");
    RecordingBrowser(const RecordingBrowser&) = delete;
    ~RecordingBrowser();

    // The program's path, in quotes.
    static CString Program();
    // Waits for the program's next run, and gives its arguments, each followed by a line feed.
    std::optional<std::string> WaitForArguments() const;

private:
    TempFolder m_folder;
};

} // namespace test
