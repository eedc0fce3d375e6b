// Exits with 0 when the library can be loaded and unloaded over and over, and is in the resource chain and has its
// global window classes just while it is loaded.
#include <afxwin.h>

namespace
{

bool Check(bool holds, const char* what)
{
    if (!holds)
        std::printf("Failed: %s\n", what);
    return holds;
}

HINSTANCE ModuleWithVersion()
{
    return AfxFindResourceHandle(MAKEINTRESOURCEA(VS_VERSION_INFO), RT_VERSION);
}

// Dialog templates name the buttons by these classes, so they must exist from loading on; left behind, they would
// point at the unloaded code.
int ButtonClassesRegistered()
{
    int count = 0;
    for (const char* name : {"CButtonVE2", "CButtonVE2_Image", "CButtonVE2_Menu", "CButtonVE2_Task"})
    {
        WNDCLASSA windowClass;
        count += ::GetClassInfoA(::GetModuleHandleA(nullptr), name, &windowClass) ? 1 : 0;
    }
    return count;
}

bool LoadAndUnload()
{
    qx::UniqueModule library(::LoadLibraryA("quillex.dll"));
    if (!Check(library && ModuleWithVersion() == library.Get(), "the library's resource is found") ||
        !Check(ButtonClassesRegistered() == 4, "the button classes are registered"))
        return false;
    library.Reset();
    return Check(!::GetModuleHandleA("quillex.dll"), "the library is unloaded") &&
           Check(ButtonClassesRegistered() == 0, "the button classes are gone") &&
           Check(AfxGetResourceChain().size() == 1 && ModuleWithVersion() == AfxGetInstanceHandle(),
                 "only the host is left in the chain") &&
           Check(::HeapValidate(::GetProcessHeap(), 0, nullptr), "the heap is sound");
}

} // namespace

int main()
{
    for (int round = 0; round < 5; ++round)
    {
        if (!LoadAndUnload())
            return 1;
    }
    return 0;
}
