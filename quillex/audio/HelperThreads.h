// The threads that the players start for themselves. Not exported.
#pragma once

#include <afxmt.h>
#include <afxwin.h>

#include <ole2.h>

#include <functional>
#include <memory>
#include <vector>

inline bool IsSet(HANDLE event, DWORD milliseconds = 0)
{
    return ::WaitForSingleObject(event, milliseconds) == WAIT_OBJECT_0;
}

// COM for a thread that drives a graph and has no message loop.
class CHelperThreadCom
{
public:
    CHelperThreadCom() : m_bInitialised(SUCCEEDED(::CoInitializeEx(nullptr, COINIT_MULTITHREADED))) {}
    CHelperThreadCom(const CHelperThreadCom&) = delete;
    ~CHelperThreadCom()
    {
        if (m_bInitialised)
            ::CoUninitialize();
    }

private:
    bool m_bInitialised;
};

// The threads that do one kind of job. At most one is at work; the others have been told to stop and are on their way
// out. None is ever torn down from outside: each watches its stop event.
class CHelperThreads
{
public:
    // Ends the thread at work and starts another, below normal priority.
    void Start(std::function<void()> job);
    // Tells the threads to stop and waits for them. One of these threads cannot wait, and only tells.
    void End();
    // The calling thread's stop event. For a thread from elsewhere, one that is never set.
    HANDLE StopEvent();
    // Runs the job on the calling helper thread unless it has been told to stop, and gives whether it ran. Telling the
    // threads to stop waits for a job in hand, so that none begins afterwards.
    template <class Job>
    bool RunUnlessStopped(Job job)
    {
        const qx::ScopedLock lock(m_gate);
        if (IsSet(StopEvent()))
            return false;
        job();
        return true;
    }

private:
    struct Helper
    {
        std::function<void()> job;
        CEvent stop{FALSE, TRUE};
        std::unique_ptr<CWinThread> thread;
    };
    using Helpers = std::vector<std::shared_ptr<Helper>>;

    static UINT Run(void* helper);
    Helpers TellToStop();
    Helper* FindCallingThread();

    CCriticalSection m_section;
    // Taken before m_section, never after it.
    CCriticalSection m_gate;
    Helpers m_helpers;
    CEvent m_neverSet;
};
