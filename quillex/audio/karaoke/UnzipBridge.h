// Extraction through Info-ZIP's UNZIP32.DLL 6.0, which is loaded for each call if the machine has it. That library's
// messages and the reasons for a failure go to standard output. One call at a time.
#pragma once

#include <quillex/Export.h>

#include <afx.h>

// Extracts the entries that match the pattern into the folder, except those whose names would lead out of it or name
// a device, and gives at least 1 when it skipped one. Gives 0, the library's own code, or -1 when the library cannot
// be used.
QUILLEX_API int unzip32unzip(const char* zipPath, const char* entrySpec, const char* folder);

// Extracts one entry, named as the archive stores it, to a file that does not exist yet. Parts of the name that lead
// to the root or up are dropped, as the library drops them.
QUILLEX_API bool unzip32unzip_smart(CString zipPath, CString entryName, CString destinationPath);
