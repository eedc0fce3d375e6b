// Reference counting and aggregation.
#pragma once

#include <platform/dshow/DirectShow.h>

#include <atomic>

// The base of a COM object that can be part of another. Its interfaces forward their IUnknown methods to the owner
// (DECLARE_IUNKNOWN), which is the outer object or, without one, the NonDelegating methods here. A new object has no
// reference, and deletes itself when the last one is released.
class CUnknown
{
public:
    CUnknown(const char* name, IUnknown* outer);
    CUnknown(const CUnknown&) = delete;
    CUnknown& operator=(const CUnknown&) = delete;
    virtual ~CUnknown();

    IUnknown* GetOwner() const { return m_pOwner; }

    STDMETHOD(NonDelegatingQueryInterface)(REFIID iid, void** object);
    STDMETHOD_(ULONG, NonDelegatingAddRef)();
    STDMETHOD_(ULONG, NonDelegatingRelease)();

    // The objects alive in this module.
    static long ObjectsActive();

private:
    struct Inner final : IUnknown
    {
        explicit Inner(CUnknown& owner) : self(owner) {}
        STDMETHODIMP QueryInterface(REFIID iid, void** object) override
        {
            return self.NonDelegatingQueryInterface(iid, object);
        }
        STDMETHODIMP_(ULONG) AddRef() override { return self.NonDelegatingAddRef(); }
        STDMETHODIMP_(ULONG) Release() override { return self.NonDelegatingRelease(); }

        CUnknown& self;
    };

    Inner m_inner{*this};
    IUnknown* m_pOwner;
    std::atomic<ULONG> m_references = 0;
};

#define DECLARE_IUNKNOWN                                                                                               \
    STDMETHODIMP QueryInterface(REFIID iid, void** object) override                                                    \
    {                                                                                                                  \
        return GetOwner()->QueryInterface(iid, object);                                                                \
    }                                                                                                                  \
    STDMETHODIMP_(ULONG) AddRef() override                                                                             \
    {                                                                                                                  \
        return GetOwner()->AddRef();                                                                                   \
    }                                                                                                                  \
    STDMETHODIMP_(ULONG) Release() override                                                                            \
    {                                                                                                                  \
        return GetOwner()->Release();                                                                                  \
    }

// Hands out an interface with a new reference.
inline HRESULT GetInterface(IUnknown* found, void** object)
{
    if (!object)
        return E_POINTER;
    found->AddRef();
    *object = found;
    return S_OK;
}
