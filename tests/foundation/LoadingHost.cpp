// Exits with 0 when the library can be loaded and unloaded over and over, and is in the resource chain just while it
// is loaded.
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

bool LoadAndUnload()
{
    qx::UniqueModule library(::LoadLibraryA("quillex.dll"));
    if (!Check(library && ModuleWithVersion() == library.Get(), "the library's resource is found"))
        return false;
    library.Reset();
    return Check(!::GetModuleHandleA("quillex.dll"), "the library is unloaded") &&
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
