// Keeping a window's screen rectangle in the application's profile. The window is put back only where the rectangle
// still lies wholly in the primary monitor's work area.
#pragma once

#include <quillex/Export.h>

#include <afxwin.h>

// As four integers, name + "_left", "_top", "_right" and "_bottom", in the section.
QUILLEX_API void StoreWindowPos(CString section, CString name, CWnd* window);
// Moves and sizes the window with SetWindowPos and the flags, to which SWP_NOZORDER is added. Nothing happens when a
// value is missing, the rectangle has no width or height, or it is not wholly inside the work area.
QUILLEX_API void RestoreWindowPos(CString section, CString name, CWnd* window, DWORD flags);
