// What the grid's files share. Not for hosts.
#pragma once

#include <platform/base/Win32.h>

namespace grid
{

// The major version that the common controls of the window report; 0 when they do not tell. Several versions may be
// loaded side by side; the one that registered the window's class is the one that draws it.
int CommonControlsMajorVersion(HWND window);

} // namespace grid
