// Exits with 0 when the library can be loaded and unloaded over and over, and is in the resource chain and has its
// global window classes just while it is loaded, also when a thread of it outlives the host's hold on it.
#include <afxmt.h>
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

// A console reader that was given up on while it ran the host's callback goes on in the library when the callback
// returns, even when the host has unloaded the library meanwhile.
bool OutlivedByAReaderGivenUpOn()
{
    using Callback = int (*)(void* reader, void* user);
    using Run = int (*)(CString, int, CString&, HANDLE*, HANDLE*, int*, int, Callback, void*, Callback, void*, CString);
    qx::UniqueModule library(::LoadLibraryA("quillex.dll"));
    const auto run = reinterpret_cast<Run>(reinterpret_cast<void*>(::GetProcAddress(
        library.Get(), "_ZN20CConsoleOutputReader18ExecCommandAndWaitE7CStringiRS0_PPvS3_PiiPFiPS_S2_ES2_S7_S2_S0_")));
    if (!Check(run != nullptr, "the command runner is exported"))
        return false;

    char program[MAX_PATH] = {};
    ::GetModuleFileNameA(nullptr, program, MAX_PATH);
    CString child = program;
    child = '"' + child.Left(child.ReverseFind('\\') + 1) + "console_child.exe\" lines 3";
    CEvent released(FALSE, TRUE);
    const Callback blocking = [](void*, void* event) {
        ::WaitForSingleObject(*static_cast<CEvent*>(event), INFINITE);
        return 0;
    };
    constexpr DWORD kDeadline = 20'000;
    CString output;
    HANDLE thread = nullptr;
    run(child, kDeadline, output, nullptr, &thread, nullptr, 0, blocking, &released, nullptr, nullptr, "");
    const qx::UniqueHandle reader(thread);
    library.Reset();
    released.SetEvent();
    DWORD code = 1;
    return Check(::WaitForSingleObject(reader.Get(), kDeadline) == WAIT_OBJECT_0 &&
                     ::GetExitCodeThread(reader.Get(), &code) && code == 0,
                 "the reader given up on ends") &&
           Check(!::GetModuleHandleA("quillex.dll"), "the library is unloaded after it");
}

} // namespace

int main()
{
    for (int round = 0; round < 5; ++round)
    {
        if (!LoadAndUnload())
            return 1;
    }
    return OutlivedByAReaderGivenUpOn() && LoadAndUnload() ? 0 : 1;
}
