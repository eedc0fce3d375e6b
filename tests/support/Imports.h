// Lets a test stand in for a function of Windows that the library calls.
#pragma once

#include <platform/base/Scoped.h>

#include <algorithm>
#include <span>

namespace test
{

// The place in quillex.dll from which it calls a function of Windows; a qx::ScopedValue over it replaces the function
// for a scope.
template <class Function>
Function*& ImportOf(Function*, const char* module, const char* name)
{
    auto* const base = reinterpret_cast<BYTE*>(::GetModuleHandleA("quillex.dll"));
    const auto* headers =
        reinterpret_cast<IMAGE_NT_HEADERS*>(base + reinterpret_cast<IMAGE_DOS_HEADER*>(base)->e_lfanew);
    const IMAGE_DATA_DIRECTORY& table = headers->OptionalHeader.DataDirectory[IMAGE_DIRECTORY_ENTRY_IAT];
    const std::span slots(reinterpret_cast<Function**>(base + table.VirtualAddress), table.Size / sizeof(void*));
    DWORD previous = 0;
    ::VirtualProtect(slots.data(), table.Size, PAGE_READWRITE, &previous);
    return *std::ranges::find(slots, qx::FindFunction<Function*>(::GetModuleHandleA(module), name));
}

} // namespace test
