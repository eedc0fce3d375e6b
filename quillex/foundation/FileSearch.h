// Collecting the files of a folder tree.
#pragma once

#include <quillex/Export.h>

#include <afx.h>

#include <list>
#include <set>
#include <string>

class CProgressDialog;

namespace QV
{

// A fraction of -1.0 says that only the text is new. True stops the work.
using ProgressCallback = bool (*)(void* user, double fraction, const char* text);

// Appends the paths of the files whose extension, with its dot, is in the set. Only the recursive search lower-cases
// a file's extension first. Folders that cannot be read are passed over, and nothing is thrown.
QUILLEX_API void GetFilesRecursive(std::list<std::string>& files, CString folder, std::set<std::string> extensions,
                                   bool recursive, ProgressCallback callback = nullptr, void* user = nullptr);
// The same, until the dialog's Cancel button is pressed.
QUILLEX_API void GetFilesRecursiveWithProgress(std::list<std::string>& files, CString folder,
                                               std::set<std::string> extensions, bool recursive,
                                               CProgressDialog& dialog);

// Keeps the first two and the last two parts of a long path.
QUILLEX_API CString CompactFileName(CString path);

} // namespace QV
