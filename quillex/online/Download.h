#pragma once

#include <quillex/Export.h>

#include <afxwin.h>

// Copies what an address gives to a file, under a progress dialog that disables the owner. Gives S_OK, E_ABORT when
// the user cancels, or E_FAIL; no error is shown. The flag has no effect. The file is written only when the whole reply
// has arrived: an error page, a redirect too many, a reply without a status line, of another length than it gives or
// with broken chunks leave it as it was.
QUILLEX_API HRESULT DownloadFile(CString url, CString file, bool flag, CWnd* owner);

// In milliseconds, how long a download may wait for its next bytes before it fails; 30 seconds at first. A slow
// download goes on for as long as bytes keep coming, but the headers of an http reply must all be there within four
// times this. Through urlmon, which tells nothing of header bytes, only bytes of the body count.
QUILLEX_API extern DWORD g_dwDownloadTimeout;
