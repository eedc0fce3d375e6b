// The module that the windowing templates run in: the one that this static layer is linked into.
#pragma once

#include <platform/base/Win32.h>

extern "C" IMAGE_DOS_HEADER __ImageBase;

// Code in a library finds its own resources here, never through the host's module.
class CAtlBaseModule
{
public:
    HINSTANCE GetModuleInstance() const { return reinterpret_cast<HINSTANCE>(&__ImageBase); }
    HINSTANCE GetResourceInstance() const { return GetModuleInstance(); }
};

inline CAtlBaseModule _AtlBaseModule;
