/*
 * Counts each object's references and the objects alive in the module. IUnknown is answered with
 * the inner unknown, which does not forward to the owner, so an outer object can hold and release
 * the inner one without touching its own count.
 */
#include "Unknown.h"

namespace
{

std::atomic<long> g_objects = 0;

} // namespace

CUnknown::CUnknown(const char*, IUnknown* outer) : m_pOwner(outer ? outer : &m_inner)
{
    ++g_objects;
}

CUnknown::~CUnknown()
{
    --g_objects;
}

long CUnknown::ObjectsActive()
{
    return g_objects;
}

STDMETHODIMP CUnknown::NonDelegatingQueryInterface(REFIID iid, void** object)
{
    if (!object)
        return E_POINTER;
    *object = nullptr;
    return iid == IID_IUnknown ? GetInterface(&m_inner, object) : E_NOINTERFACE;
}

STDMETHODIMP_(ULONG) CUnknown::NonDelegatingAddRef()
{
    return ++m_references;
}

STDMETHODIMP_(ULONG) CUnknown::NonDelegatingRelease()
{
    if (const ULONG left = --m_references)
        return left;
    // The destructor may take and release references of its own.
    m_references = 1;
    delete this;
    return 0;
}
