// Message boxes, message pumping, timers and shell folders. Not exported.
#pragma once

#include <afxwin.h>

// The system's text for an error code; empty when it has none.
CString SystemMessage(DWORD error);

// A style of -1 is MB_ICONERROR.
int ShowErrorBox(const char* text, int style = -1);
void ShowMessageBoxId(UINT stringId, UINT style = UINT(-1));
// Shows the file's name and the system's text for its error.
void ShowFileExceptionBox(CFileException* exception);

// Handles at most maxCount + 1 of the thread's waiting messages.
void PumpPendingMessages(int maxCount);
// Starts a timer on the first id from 1 on that SetTimer accepts; 0 when there is none.
UINT_PTR SetTimerFreeId(CWnd* window, UINT elapse);

BOOL IsWinNT();

// The hand of the system's help program, which the caller destroys. Null on systems without that program.
HCURSOR CopyHelpProgramHandCursor();

// The folder is created when it is missing. Empty on failure.
CString GetShellFolderPath(int csidl);
CString GetAppDataPath();
// Below the host's own folder when there is no application-data folder. `create` makes one level only.
CString GetAppDataSubfolderPath(const char* subfolder, bool create);
