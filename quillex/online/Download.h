#pragma once

#include <quillex/Export.h>

#include <afxwin.h>

// Copies what an address gives to a file, under a progress dialog that disables the owner. Gives S_OK, E_ABORT when
// the user cancels, or E_FAIL; no error is shown. The flag has no effect.
QUILLEX_API HRESULT DownloadFile(CString url, CString file, bool flag, CWnd* owner);

// In milliseconds, how long a download may wait for its next bytes before it fails; 30 seconds at first. A slow
// download goes on for as long as bytes keep coming.
QUILLEX_API extern DWORD g_dwDownloadTimeout;
