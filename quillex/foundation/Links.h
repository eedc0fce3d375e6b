// Opening a link in the user's browser. Not exported.
#pragma once

#include <afx.h>

// Reads a key's default value into a buffer of MAX_PATH bytes, and gives the registry's error code. The buffer is
// left alone when the key cannot be opened, and emptied when the value cannot be read.
LONG ReadRegDefault(HKEY root, const char* subKey, char* value);

// The url as exactly one argument of a command line.
CString QuoteUrlArgument(const char* url);

// For a url that the shell would not open: starts the program that is registered for ".htm" files with it, and gives
// WinExec's result. Gives shellResult when there is no such program or the url could pass for a switch.
UINT OpenUrlWithHtmlHandler(const char* url, int show, UINT shellResult);

// The shell first, then that program. A result above 32 is success.
UINT OpenUrlInBrowser(const char* url, int show);
