// Another process, without the library, that finds the published colour table.
#include <windows.h>

int main()
{
    const HANDLE mapping = ::OpenFileMappingA(FILE_MAP_READ, FALSE, "TallowinTable1FileMappingObject");
    const auto* table = static_cast<const DWORD*>(::MapViewOfFile(mapping, FILE_MAP_READ, 0, 0, 0));
    return table && table[0] == 0x008080 && table[0xFF0000] == 0x4C55FF && table[0xFFFFFF] == 0 ? 0 : 1;
}
