// A library of resources that tells when its code runs.
#include <windows.h>

extern "C" __declspec(dllexport) BOOL WINAPI DllMain(HINSTANCE, DWORD reason, void*)
{
    if (reason == DLL_PROCESS_ATTACH)
        ::SetEnvironmentVariableA("QUILLEX_LIBRARY_RAN", "1");
    return TRUE;
}
