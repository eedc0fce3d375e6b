// A console program that does what its arguments say, one after the other.
#include <windows.h>

#include <cstdlib>
#include <string>

namespace
{

// Writes the bytes unchanged, where a text stream of the C library would turn each "\n" into
// "\r\n".
void Print(DWORD stream, const std::string& text)
{
    DWORD written = 0;
    ::WriteFile(::GetStdHandle(stream), text.data(), text.size(), &written, nullptr);
}

} // namespace

int main(int count, char** arguments)
{
    for (int i = 1; i < count; ++i)
    {
        const std::string word = arguments[i];
        char folder[MAX_PATH];
        if (word == "lines")
            Print(STD_OUTPUT_HANDLE, "a\r\nb\rc\n\nd");
        else if (word == "folder")
            Print(STD_OUTPUT_HANDLE, {folder, ::GetCurrentDirectoryA(MAX_PATH, folder)});
        else if (word == "hang")
            ::Sleep(INFINITE);
        else if (word == "flood")
        {
            // Each line has 98 + 2 bytes, so the two streams together carry 200,000.
            for (int line = 0; line < 2000; ++line)
                Print(line % 2 ? STD_ERROR_HANDLE : STD_OUTPUT_HANDLE, std::string(98, 'x') + "\r\n");
        }
        else
            return std::atoi(word.c_str());
    }
    return 0;
}
