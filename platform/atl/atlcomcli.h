// The scoped owner of COM interfaces.
#pragma once

#include <platform/base/Win32.h>

#include <ole2.h>

#include <utility>

// Holds one reference. As in ATL, taking its address gives the place for an out-parameter; whatever was held before
// is released first.
template <class T>
class CComPtr
{
public:
    CComPtr() = default;
    CComPtr(T* pointer) : p(pointer)
    {
        if (p)
            p->AddRef();
    }
    CComPtr(const CComPtr& other) : CComPtr(other.p) {}
    CComPtr(CComPtr&& other) noexcept : p(other.Detach()) {}
    ~CComPtr() { Release(); }

    CComPtr& operator=(CComPtr other) noexcept
    {
        std::swap(p, other.p);
        return *this;
    }

    operator T*() const { return p; }
    T* operator->() const { return p; }
    T** operator&()
    {
        Release();
        return &p;
    }

    void Attach(T* pointer)
    {
        if (T* previous = std::exchange(p, pointer))
            previous->Release();
    }
    T* Detach() { return std::exchange(p, nullptr); }
    void Release() { Attach(nullptr); }

    HRESULT CopyTo(T** target) const
    {
        if (!target)
            return E_POINTER;
        *target = CComPtr(p).Detach();
        return S_OK;
    }

    HRESULT CoCreateInstance(REFCLSID clsid, IUnknown* outer = nullptr, DWORD context = CLSCTX_ALL)
    {
        return ::CoCreateInstance(clsid, outer, context, __uuidof(T), reinterpret_cast<void**>(&*this));
    }

    template <class Other>
    HRESULT QueryInterface(Other** target) const
    {
        return p ? p->QueryInterface(__uuidof(Other), reinterpret_cast<void**>(target)) : E_POINTER;
    }

    T* p = nullptr;
};

// A CComPtr made by asking another interface for T; null when it has none.
template <class T, const IID* iid = nullptr>
class CComQIPtr : public CComPtr<T>
{
public:
    CComQIPtr() = default;
    CComQIPtr(IUnknown* source)
    {
        if (!source)
            return;
        if constexpr (iid != nullptr)
            source->QueryInterface(*iid, reinterpret_cast<void**>(&this->p));
        else
            source->QueryInterface(__uuidof(T), reinterpret_cast<void**>(&this->p));
    }
};
