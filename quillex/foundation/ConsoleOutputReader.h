#pragma once

#include <quillex/foundation/Locks.h>

#include <afxwin.h>

#include <optional>
#include <vector>

// Collects, on a thread of its own, the lines that arrive at a pipe. CR, LF and CR LF each end a line, and so does the
// end of the listening.
class QUILLEX_API CConsoleOutputReader
{
public:
    using Callback = int (*)(CConsoleOutputReader* reader, void* user);

    // The handle stays the caller's.
    explicit CConsoleOutputReader(HANDLE readHandle);
    ~CConsoleOutputReader();

    void StartListening();
    // Returns once the thread has ended, or 100 ms after the call while its callback has run for that long: the thread
    // is then left to end by itself when the callback returns, and the callback may use its reader only while the
    // host keeps it.
    void Stop();
    // May be called at any time, also from the callbacks.
    std::vector<CString> GetLines();

    static UINT ThreadHelper(void* reader);
    UINT ReaderLoop();

    // Runs a console program hidden, and gives what it printed on both streams, each line ending in CR LF. The result
    // is its exit code, STILL_ACTIVE when it had to be ended because of the time-out or the cancel flag, or E_FAIL.
    // The caller closes the two handles that he asks for. The poll callback runs every 25 ms on the caller's thread.
    // A reader callback that is given up on may go on using its reader until it returns; the reader then has no lines.
    static int ExecCommandAndWait(CString commandLine, int timeout, CString& output, HANDLE* process = nullptr,
                                  HANDLE* readerThread = nullptr, int* cancel = nullptr, int delayAfterEnd = 0,
                                  Callback readerCallback = nullptr, void* readerUser = nullptr,
                                  Callback pollCallback = nullptr, void* pollUser = nullptr,
                                  CString workingFolder = "");

    // Called on the reader's thread after each piece of output; a result of 1 ends the listening.
    Callback m_pfnCallback = nullptr;
    void* m_pCallbackUser = nullptr;

private:
    struct CallbackWatch;

    // False when the owner has given up on the thread, which then must not touch this object again.
    bool ReadPieces(CallbackWatch& watch);
    bool CallBack(CallbackWatch& watch, bool& endListening);
    void TakePiece(std::string_view piece);
    // Lets the thread read what the pipe holds now, and waits for its end.
    void Finish();
    void JoinThread();
    std::optional<DWORD> WaitOrAbandon(DWORD start);

    std::vector<CString> m_lines;
    // Cleared to ask the thread to end.
    HANDLE m_hRead;
    bool m_bFinishing = false;
    CCriticalSection m_critSec;
    CSingleLockEx m_lock{&m_critSec};
    // Null when no reader runs; the object lasts until it has been joined.
    HANDLE m_hThread = nullptr;
    std::unique_ptr<CWinThread> m_pThread;
    CEvent m_wakeUp;
    // Shared with the thread, so that it outlives an owner that gave up on it.
    std::shared_ptr<CallbackWatch> m_watch;

    // The reader thread's own.
    CString m_pending;
    bool m_bAfterReturn = false;
};
