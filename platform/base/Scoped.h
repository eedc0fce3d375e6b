// The project's one set of scoped owners for Windows handles, selections and locks.
#pragma once

#include <platform/base/Win32.h>

#include <cstdlib>
#include <memory>
#include <utility>

namespace qx
{

// Owns a handle and gives it to Close at the end. Null and INVALID_HANDLE_VALUE both mean "none".
template <class Handle, auto Close>
class Unique
{
public:
    Unique() = default;
    explicit Unique(Handle handle) : m_handle(handle) {}
    Unique(Unique&& other) noexcept : m_handle(other.Release()) {}
    ~Unique() { Reset(); }

    Unique& operator=(Unique&& other) noexcept
    {
        Reset(other.Release());
        return *this;
    }

    explicit operator bool() const { return m_handle && (HANDLE)m_handle != INVALID_HANDLE_VALUE; }
    Handle Get() const { return m_handle; }
    Handle Release() { return std::exchange(m_handle, Handle{}); }

    // Keeps the thread's last error, which often tells a caller why the owner gave up.
    void Reset(Handle handle = {})
    {
        if (*this)
        {
            const DWORD error = ::GetLastError();
            Close(m_handle);
            ::SetLastError(error);
        }
        m_handle = handle;
    }

    // For functions that give their handle through an out-parameter.
    Handle* Put()
    {
        Reset();
        return &m_handle;
    }

private:
    Handle m_handle{};
};

using UniqueHandle = Unique<HANDLE, ::CloseHandle>;
using UniqueFind = Unique<HANDLE, ::FindClose>;
using UniqueHeap = Unique<HANDLE, ::HeapDestroy>;
using UniqueKey = Unique<HKEY, ::RegCloseKey>;
using UniqueModule = Unique<HMODULE, ::FreeLibrary>;
using UniqueGlobal = Unique<HGLOBAL, ::GlobalFree>;
using UniqueHook = Unique<HHOOK, ::UnhookWindowsHookEx>;
using UniqueIcon = Unique<HICON, ::DestroyIcon>;
using UniqueMemoryDC = Unique<HDC, ::DeleteDC>;
template <class Handle>
using UniqueGdi = Unique<Handle, ::DeleteObject>;

struct FreeDeleter
{
    void operator()(void* block) const { std::free(block); }
};

// A block from malloc.
template <class T>
using UniqueMalloc = std::unique_ptr<T, FreeDeleter>;

// Runs an action when the scope ends, for clean-up that no other type here covers.
template <class Action>
class [[nodiscard]] ScopeExit
{
public:
    explicit ScopeExit(Action action) : m_action(std::move(action)) {}
    ScopeExit(const ScopeExit&) = delete;
    ScopeExit& operator=(const ScopeExit&) = delete;
    ~ScopeExit()
    {
        if (m_armed)
            m_action();
    }

    void Dismiss() { m_armed = false; }

private:
    Action m_action;
    bool m_armed = true;
};

// Gives a variable a value for the length of a scope.
template <class T>
class [[nodiscard]] ScopedValue
{
public:
    ScopedValue(T& variable, std::type_identity_t<T> value)
        : m_variable(variable), m_previous(std::exchange(variable, std::move(value)))
    {}
    ScopedValue(const ScopedValue&) = delete;
    ScopedValue& operator=(const ScopedValue&) = delete;
    ~ScopedValue() { m_variable = std::move(m_previous); }

private:
    T& m_variable;
    T m_previous;
};

// Selects a pen, brush, font or bitmap into a DC for the length of a scope. A null object selects nothing.
class [[nodiscard]] ScopedSelect
{
public:
    ScopedSelect(HDC dc, HGDIOBJ object) : m_dc(dc), m_previous(object ? ::SelectObject(dc, object) : nullptr) {}
    ScopedSelect(const ScopedSelect&) = delete;
    ScopedSelect& operator=(const ScopedSelect&) = delete;
    ~ScopedSelect()
    {
        if (m_previous)
            ::SelectObject(m_dc, m_previous);
    }

private:
    HDC m_dc;
    HGDIOBJ m_previous;
};

// Holds anything with Lock() and Unlock() for the length of a scope.
template <class Lockable>
class [[nodiscard]] ScopedLock
{
public:
    explicit ScopedLock(Lockable& lockable) : m_lockable(lockable) { m_lockable.Lock(); }
    ScopedLock(const ScopedLock&) = delete;
    ScopedLock& operator=(const ScopedLock&) = delete;
    ~ScopedLock() { m_lockable.Unlock(); }

private:
    Lockable& m_lockable;
};

// GetProcAddress with the type of the function; null for a null module.
template <class FunctionPointer>
FunctionPointer FindFunction(HMODULE module, const char* name)
{
    return module ? reinterpret_cast<FunctionPointer>(reinterpret_cast<void*>(::GetProcAddress(module, name)))
                  : nullptr;
}

} // namespace qx
