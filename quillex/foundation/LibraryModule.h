// The library's own module. Not exported.
#pragma once

#include <windows.h>

// The handle that the entry point was given: right whatever the library's file is called. Null before it ran.
HINSTANCE LibraryInstance();
