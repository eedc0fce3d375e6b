// A stand-in for the UnZip library, for what the real one does not do on demand: it prints one message whose buffer
// runs on past the length that it gives, as a buffer of output in the middle of an archive does.
#include <windows.h>

namespace
{

struct Version
{
    BYTE major, minor, patch, unused;
};

struct VersionRecord
{
    DWORD size;
    DWORD flags;
    const char* texts[3];
    Version unzip;
    Version others[3];
    Version oldestCompatibleInterface;
};

struct Callbacks
{
    int(WINAPI* print)(char* text, DWORD length);
};

} // namespace

extern "C" const VersionRecord* WINAPI StandInVersion()
{
    static const VersionRecord record{sizeof record, 0, {}, {6, 0, 0}, {}, {6, 0, 0}};
    return &record;
}

extern "C" int WINAPI StandInUnzip(int, char**, int, char**, void*, Callbacks* callbacks)
{
    char text[] = "  inflating: song.cdg\nstale bytes of an earlier message";
    callbacks->print(text, sizeof "  inflating: song.cdg\n" - 1);
    return 0;
}
