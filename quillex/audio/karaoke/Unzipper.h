#pragma once

#include <quillex/Export.h>

#include <afx.h>

// Songs that come as a ZIP archive with a .cdg and an .mp3 entry. Entries that are neither stored nor deflated need
// UNZIP32.DLL (see UnzipBridge.h).
class QUILLEX_API CCDGUnzipper
{
public:
    bool IsValidZIP(CString zipPath);
    // Gives two new names in the temporary folder, and extracts to them the entries that are not skipped; the caller
    // deletes the files. False, with no file left behind, when an entry is missing or cannot be extracted.
    bool UnzipZIP(CString zipPath, CString& cdgPath, CString& mp3Path, bool skipCdg = false, bool skipMp3 = false);
};
