/*
 * Serves the classes listed in g_Templates through COM. A request for a class object finds the
 * entry by its class id and wraps it in a factory, whose CreateInstance calls the entry's own
 * creation function. The module may be unloaded once no lock is held and no CUnknown object is
 * alive; the factories derive from CUnknown, so they count too. DllEntryPoint has to run on
 * process attach, as it stores the module handle and runs the entries' initialisers.
 */
#include "Server.h"

#include <new>

HINSTANCE g_hInst = nullptr;

namespace
{

std::atomic<long> g_serverLocks = 0;

class ClassFactory final : public CUnknown, public IClassFactory
{
public:
    explicit ClassFactory(const CFactoryTemplate& entry) : CUnknown(nullptr, nullptr), m_entry(entry) {}

    DECLARE_IUNKNOWN

    STDMETHODIMP NonDelegatingQueryInterface(REFIID iid, void** object) override
    {
        if (iid == IID_IClassFactory)
            return GetInterface(static_cast<IClassFactory*>(this), object);
        return CUnknown::NonDelegatingQueryInterface(iid, object);
    }

    STDMETHODIMP CreateInstance(IUnknown* outer, REFIID iid, void** object) override
    {
        if (!object)
            return E_POINTER;
        *object = nullptr;
        // An outer object can reach the inner one only through its own unknown.
        if (outer && iid != IID_IUnknown)
            return E_NOINTERFACE;

        HRESULT result = S_OK;
        CUnknown* const created = m_entry.m_lpfnNew(outer, &result);
        if (!created)
            return FAILED(result) ? result : E_OUTOFMEMORY;
        // This reference deletes the object unless the caller gets one.
        created->NonDelegatingAddRef();
        // The query goes to the new object itself, not through its owner. An aggregated object
        // thus hands out its inner unknown, and the count that decides on its deletion is its own.
        if (SUCCEEDED(result))
            result = created->NonDelegatingQueryInterface(iid, object);
        created->NonDelegatingRelease();
        return result;
    }

    STDMETHODIMP LockServer(BOOL lock) override
    {
        g_serverLocks += lock ? 1 : -1;
        return S_OK;
    }

private:
    const CFactoryTemplate& m_entry;
};

} // namespace

BOOL DllEntryPoint(HINSTANCE instance, DWORD reason, void*)
{
    if (reason != DLL_PROCESS_ATTACH)
        return TRUE;
    ::DisableThreadLibraryCalls(instance);
    g_hInst = instance;
    for (const CFactoryTemplate& entry : g_Templates)
    {
        if (entry.m_lpfnInit)
            entry.m_lpfnInit(TRUE, entry.m_ClsID);
    }
    return TRUE;
}

HRESULT AMovieDllGetClassObject(REFCLSID classId, REFIID iid, void** object)
{
    if (!object)
        return E_POINTER;
    *object = nullptr;
    for (const CFactoryTemplate& entry : g_Templates)
    {
        if (*entry.m_ClsID != classId)
            continue;
        // The smart pointer takes the first reference, so a factory that lacks the requested
        // interface is deleted on return.
        const CComPtr<IClassFactory> factory(new (std::nothrow) ClassFactory(entry));
        return factory ? factory->QueryInterface(iid, object) : E_OUTOFMEMORY;
    }
    return CLASS_E_CLASSNOTAVAILABLE;
}

HRESULT AMovieDllCanUnloadNow()
{
    return g_serverLocks > 0 || CUnknown::ObjectsActive() > 0 ? S_FALSE : S_OK;
}
