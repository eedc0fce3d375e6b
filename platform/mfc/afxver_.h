// Linkage and the small macros that all of the framework's headers use.
#pragma once

#include <platform/base/Win32.h>

#include <cassert>

#ifdef QXMFC_BUILD
#define AFX_API __declspec(dllexport)
#else
#define AFX_API __declspec(dllimport)
#endif

#define AFXAPI __stdcall
#define AFX_CDECL __cdecl
#define afx_msg

#define ASSERT(condition) assert(condition)
#ifdef NDEBUG
#define VERIFY(condition) ((void)(condition))
#else
#define VERIFY(condition) assert(condition)
#endif
