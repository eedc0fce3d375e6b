#include "State.h"

#include <afxmt.h>

#include <process.h>

namespace
{

struct StartUp
{
    CWinThread* thread;
    CEvent hasQueue;
    // Set once the creator has suspended the thread, if it was to, and no longer touches the object.
    CEvent mayRun;
};

UINT RunThread(CWinThread& thread)
{
    if (thread.m_pfnThreadProc)
        return thread.m_pfnThreadProc(thread.m_pThreadParams);
    return thread.InitInstance() ? thread.Run() : thread.ExitInstance();
}

// Released before the thread's body runs, which may leave the thread without returning here.
CWinThread* TakeStartUp(std::shared_ptr<StartUp> startUp)
{
    CWinThread* const thread = startUp->thread;
    CurrentThreadState().thread = thread;

    MSG message;
    ::PeekMessageA(&message, nullptr, WM_USER, WM_USER, PM_NOREMOVE);
    // In one step, so that the thread holds no lock when it is suspended.
    ::SignalObjectAndWait(startUp->hasQueue, startUp->mayRun, INFINITE, FALSE);
    return thread;
}

unsigned __stdcall ThreadEntry(void* parameter)
{
    CWinThread* const thread = TakeStartUp(*static_cast<std::shared_ptr<StartUp>*>(parameter));
    const UINT result = AfxCallGuarded(UINT(-1), [thread] { return RunThread(*thread); });
    // ExitInstance may have deleted the object.
    if (std::exchange(CurrentThreadState().thread, nullptr))
        AfxCallGuarded([thread] { thread->Delete(); });
    return result;
}

CWinThread* Start(std::unique_ptr<CWinThread> thread, int priority, UINT stackSize, DWORD flags,
                  SECURITY_ATTRIBUTES* security)
{
    if (!thread->CreateThread(flags | CREATE_SUSPENDED, stackSize, security))
        return nullptr;
    CWinThread* const started = thread.release();
    started->SetThreadPriority(priority);
    if (!(flags & CREATE_SUSPENDED))
        started->ResumeThread();
    return started;
}

// Offers the message to its window and then to each parent or owner, up to the main window.
BOOL PreTranslateForWindows(MSG* message, CWnd* mainWindow)
{
    const HWND main = mainWindow->GetSafeHwnd();
    for (HWND handle = message->hwnd; handle; handle = ::GetParent(handle))
    {
        if (::GetWindowThreadProcessId(handle, nullptr) != ::GetCurrentThreadId())
            break;
        CWnd* const window = CWnd::FromHandlePermanent(handle);
        if (window && window->PreTranslateMessage(message))
            return TRUE;
        if (handle == main)
            break;
    }
    return FALSE;
}

BOOL PumpOneMessage(CWinThread* thread, int& exitCode)
{
    MSG message{};
    if (::GetMessageA(&message, nullptr, 0, 0) <= 0)
    {
        exitCode = static_cast<int>(message.wParam);
        return FALSE;
    }
    try
    {
        if (thread ? thread->PreTranslateMessage(&message) : PreTranslateForWindows(&message, nullptr))
            return TRUE;
    }
    catch (...)
    {
        ReportEscapedException(message);
        return TRUE;
    }
    ::TranslateMessage(&message);
    ::DispatchMessageA(&message);
    return TRUE;
}

LRESULT ShowEscapedException(CException& exception, const MSG& message)
{
    if (message.message == WM_CREATE)
        return -1;
    // Otherwise the same paint would fail again behind the message box.
    if (message.message == WM_PAINT)
        ::ValidateRect(message.hwnd, nullptr);
    else if (!exception.IsKindOf(RUNTIME_CLASS(CUserException)))
        exception.ReportError(MB_ICONSTOP);
    return message.message == WM_COMMAND;
}

// The exception in flight in the framework's form.
CException* CurrentException()
{
    try
    {
        throw;
    }
    catch (CException* exception)
    {
        return exception;
    }
    catch (const std::bad_alloc&)
    {
        return new CMemoryException;
    }
    catch (...)
    {
        return new CException;
    }
}

} // namespace

LRESULT ReportEscapedException(const MSG& message) noexcept
{
    return AfxCallGuarded(LRESULT{0}, [&] {
        CException* const exception = CurrentException();
        const qx::ScopeExit deleter([exception] { exception->Delete(); });
        CWinThread* const thread = AfxGetThread();
        return thread ? thread->ProcessWndProcException(exception, &message)
                      : ShowEscapedException(*exception, message);
    });
}

IMPLEMENT_DYNAMIC(CWinThread, CCmdTarget)

CWinThread::~CWinThread()
{
    const qx::UniqueHandle closed(m_hThread);
    if (AfxGetThread() == this)
        CurrentThreadState().thread = nullptr;
}

BOOL CWinThread::CreateThread(DWORD flags, UINT stackSize, SECURITY_ATTRIBUTES* security)
{
    auto startUp = std::make_shared<StartUp>();
    startUp->thread = this;
    unsigned id = 0;
    m_hThread = reinterpret_cast<HANDLE>(
        _beginthreadex(security, stackSize, ThreadEntry, &startUp, flags & ~CREATE_SUSPENDED, &id));
    if (!m_hThread)
        return FALSE;
    m_nThreadID = id;

    startUp->hasQueue.Lock();
    if (flags & CREATE_SUSPENDED)
        SuspendThread();
    startUp->mayRun.SetEvent();
    return TRUE;
}

BOOL CWinThread::InitInstance()
{
    return FALSE;
}

int CWinThread::Run()
{
    do
    {
        MSG message;
        for (LONG count = 0; !::PeekMessageA(&message, nullptr, 0, 0, PM_NOREMOVE) && OnIdle(count);)
            ++count;
    } while (PumpMessage());
    return ExitInstance();
}

BOOL CWinThread::PreTranslateMessage(MSG* message)
{
    if (message->hwnd)
        return PreTranslateForWindows(message, m_pMainWnd);

    const AFX_MSGMAP_ENTRY* entry = FindMessageEntry(message->message);
    AFX_CALL call{.message = message->message, .wParam = message->wParam, .lParam = message->lParam};
    return entry && entry->invoke(*this, call);
}

BOOL CWinThread::PumpMessage()
{
    return PumpOneMessage(this, m_nExitCode);
}

BOOL CWinThread::OnIdle(LONG)
{
    DeleteTemporaries();
    return FALSE;
}

int CWinThread::ExitInstance()
{
    return m_nExitCode;
}

LRESULT CWinThread::ProcessWndProcException(CException* exception, const MSG* message)
{
    return ShowEscapedException(*exception, *message);
}

CWnd* CWinThread::GetMainWnd()
{
    return m_pMainWnd ? m_pMainWnd : CWnd::GetActiveWindow();
}

void CWinThread::Delete()
{
    if (m_bAutoDelete)
        delete this;
}

CWinThread* AfxGetThread()
{
    return CurrentThreadState().thread;
}

CWnd* AfxGetMainWnd()
{
    return AfxGetThread() ? AfxGetThread()->GetMainWnd() : nullptr;
}

BOOL AfxPumpMessage()
{
    int exitCode = 0;
    return AfxGetThread() ? AfxGetThread()->PumpMessage() : PumpOneMessage(nullptr, exitCode);
}

CWinThread* AfxBeginThread(AFX_THREADPROC worker, void* parameter, int priority, UINT stackSize, DWORD flags,
                           SECURITY_ATTRIBUTES* security)
{
    return Start(std::make_unique<CWinThread>(worker, parameter), priority, stackSize, flags, security);
}

CWinThread* AfxBeginThread(CRuntimeClass* threadClass, int priority, UINT stackSize, DWORD flags,
                           SECURITY_ATTRIBUTES* security)
{
    if (!threadClass->IsDerivedFrom(RUNTIME_CLASS(CWinThread)) || !threadClass->m_pfnCreateObject)
        AfxThrowInvalidArgException();
    return Start(std::unique_ptr<CWinThread>(static_cast<CWinThread*>(threadClass->CreateObject())), priority,
                 stackSize, flags, security);
}
