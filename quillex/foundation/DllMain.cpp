// Joins the library to the host's resource chain, and starts the base classes of its filter.
#include "LibraryModule.h"

#include <afxwin.h>
#include <platform/dshow/Server.h>

namespace
{

AFX_EXTENSION_MODULE g_module;

BOOL Attach(HINSTANCE instance, void* reserved)
{
    if (!AfxInitExtensionModule(g_module, instance))
        return FALSE;
    // The framework owns the object. Without memory for it the library still works, but for its resources.
    AfxCallGuarded([] { new CDynLinkLibrary(g_module, FALSE); });
    DllEntryPoint(instance, DLL_PROCESS_ATTACH, reserved);
    return TRUE;
}

} // namespace

HINSTANCE LibraryInstance()
{
    return g_module.hModule;
}

extern "C" BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, void* reserved)
{
    if (reason == DLL_PROCESS_ATTACH)
        return Attach(instance, reserved);
    if (reason == DLL_PROCESS_DETACH)
        AfxTermExtensionModule(g_module, FALSE);
    return TRUE;
}
