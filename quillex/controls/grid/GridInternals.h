// What the grid's files share. Not for hosts.
#pragma once

#include <platform/base/Win32.h>

namespace grid
{

// The major version that the common controls in use report; 0 when they do not tell.
int CommonControlsMajorVersion();

} // namespace grid
