#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <string>

int main(int count, char** arguments)
{
    const char* const target = std::getenv("QUILLEX_ARGUMENTS_FILE");
    if (!target)
        return 1;

    // Under another name first, so that whoever waits for the file finds it complete.
    const std::string partial = std::string(target) + ".partial";
    FILE* const file = std::fopen(partial.c_str(), "wb");
    if (!file)
        return 1;
    // The whole command line as it was given, for tests of how it was put together.
    if (std::getenv("QUILLEX_RECORD_COMMAND_LINE"))
        std::fprintf(file, "%s\n", ::GetCommandLineA());
    else
        for (int i = 1; i < count; ++i)
            std::fprintf(file, "%s\n", arguments[i]);
    std::fclose(file);
    return std::rename(partial.c_str(), target);
}
