// The framework's entry point, its state for each thread, and the resource chain.
#include "State.h"

#include <afxmt.h>

#include <algorithm>

namespace
{

// Libraries that use the framework are initialised after it and ended before it, so plain statics will do.
const DWORD g_threadStateSlot = ::TlsAlloc();
CCriticalSection g_chainLock;
std::vector<CDynLinkLibrary*> g_libraries;
HINSTANCE g_resourceModule = nullptr;

void DeleteThreadState()
{
    if (auto* state = static_cast<ThreadState*>(::TlsGetValue(g_threadStateSlot)))
    {
        DeleteTemporaries();
        ::TlsSetValue(g_threadStateSlot, nullptr);
        delete state;
    }
}

} // namespace

extern "C" BOOL WINAPI DllMain(HINSTANCE, DWORD reason, void*)
{
    if (reason == DLL_THREAD_DETACH || reason == DLL_PROCESS_DETACH)
        DeleteThreadState();
    if (reason == DLL_PROCESS_DETACH)
        ::TlsFree(g_threadStateSlot);
    return TRUE;
}

ThreadState& CurrentThreadState()
{
    // TlsGetValue clears the last error, which the caller may be about to read.
    const DWORD error = ::GetLastError();
    auto* state = static_cast<ThreadState*>(::TlsGetValue(g_threadStateSlot));
    if (!state)
        ::TlsSetValue(g_threadStateSlot, state = new ThreadState);
    ::SetLastError(error);
    return *state;
}

void DeleteTemporaries()
{
    ThreadState& state = CurrentThreadState();
    // A handler further up the stack may still hold one.
    if (state.windowProcedureDepth == 0)
        std::exchange(state.temporaries, {});
}

IMPLEMENT_DYNAMIC(CDynLinkLibrary, CCmdTarget)

CDynLinkLibrary::CDynLinkLibrary(AFX_EXTENSION_MODULE& module, BOOL)
    : m_hModule(module.hModule), m_hResource(module.hResource)
{
    const qx::ScopedLock lock(g_chainLock);
    g_libraries.insert(g_libraries.begin(), this);
}

CDynLinkLibrary::~CDynLinkLibrary()
{
    const qx::ScopedLock lock(g_chainLock);
    std::erase(g_libraries, this);
}

BOOL AfxInitExtensionModule(AFX_EXTENSION_MODULE& module, HMODULE instance)
{
    if (!module.bInitialized)
        module = {instance != nullptr, instance, instance};
    return module.bInitialized;
}

void AfxTermExtensionModule(AFX_EXTENSION_MODULE& module, BOOL)
{
    const qx::ScopedLock lock(g_chainLock);
    for (CDynLinkLibrary* library : std::vector(g_libraries))
    {
        if (library->m_hModule == module.hModule)
            delete library;
    }
    module = {};
}

HINSTANCE AfxGetInstanceHandle()
{
    return AfxGetApp() ? AfxGetApp()->m_hInstance : ::GetModuleHandleA(nullptr);
}

HINSTANCE AfxGetResourceHandle()
{
    return g_resourceModule ? g_resourceModule : AfxGetInstanceHandle();
}

void AfxSetResourceHandle(HINSTANCE module)
{
    g_resourceModule = module;
}

std::vector<HINSTANCE> AfxGetResourceChain()
{
    std::vector<HINSTANCE> chain{AfxGetResourceHandle()};
    const qx::ScopedLock lock(g_chainLock);
    for (const CDynLinkLibrary* library : g_libraries)
        chain.push_back(library->m_hResource);
    return chain;
}

HINSTANCE AfxFindResourceHandle(const char* name, const char* type)
{
    const std::vector<HINSTANCE> chain = AfxGetResourceChain();
    const auto found =
        std::ranges::find_if(chain, [&](HINSTANCE module) { return ::FindResourceA(module, name, type); });
    return found == chain.end() ? chain.front() : *found;
}
