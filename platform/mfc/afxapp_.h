// Threads, the application with its profile, and the chain of modules that hold resources.
#pragma once

#include <afxcmd_.h>

#include <vector>

using AFX_THREADPROC = UINT (*)(void* parameter);

// A thread that runs either a worker function or InitInstance, a message loop and ExitInstance. At its end it calls
// Delete, which deletes the object unless m_bAutoDelete has been cleared.
class AFX_API CWinThread : public CCmdTarget
{
    DECLARE_DYNAMIC(CWinThread)
public:
    CWinThread() = default;
    CWinThread(AFX_THREADPROC worker, void* parameter) : m_pfnThreadProc(worker), m_pThreadParams(parameter) {}
    ~CWinThread() override;

    // On return the thread has its message queue.
    BOOL CreateThread(DWORD flags = 0, UINT stackSize = 0, SECURITY_ATTRIBUTES* security = nullptr);
    operator HANDLE() const { return m_hThread; }
    int GetThreadPriority() const { return ::GetThreadPriority(m_hThread); }
    BOOL SetThreadPriority(int priority) { return ::SetThreadPriority(m_hThread, priority); }
    DWORD SuspendThread() { return ::SuspendThread(m_hThread); }
    DWORD ResumeThread() { return ::ResumeThread(m_hThread); }
    BOOL PostThreadMessage(UINT message, WPARAM w, LPARAM l)
    {
        return ::PostThreadMessageA(m_nThreadID, message, w, l);
    }

    virtual BOOL InitInstance();
    virtual int Run();
    virtual BOOL PreTranslateMessage(MSG* message);
    // Handles one message, waiting for it; FALSE for WM_QUIT.
    virtual BOOL PumpMessage();
    virtual BOOL OnIdle(LONG count);
    virtual int ExitInstance();
    // Gets the exceptions that leave a message handler, and gives the message's result.
    virtual LRESULT ProcessWndProcException(CException* exception, const MSG* message);
    virtual CWnd* GetMainWnd();
    virtual void Delete();

    CWnd* m_pMainWnd = nullptr;
    BOOL m_bAutoDelete = TRUE;
    HANDLE m_hThread = nullptr;
    DWORD m_nThreadID = 0;
    AFX_THREADPROC m_pfnThreadProc = nullptr;
    void* m_pThreadParams = nullptr;

private:
    int m_nExitCode = 0;
};

// A process has one, made on its main thread. The profile is the file m_pszProfileName until SetRegistryKey moves it
// to HKEY_CURRENT_USER\Software\<registry key>\<profile name>. The names come from malloc, and a host may replace them.
class AFX_API CWinApp : public CWinThread
{
    DECLARE_DYNAMIC(CWinApp)
public:
    explicit CWinApp(const char* appName = nullptr);
    ~CWinApp() override;

    BOOL InitInstance() override;
    int Run() override;
    virtual int DoMessageBox(const char* prompt, UINT type, UINT helpId);
    // There are no embedded objects whose windows would have to follow.
    void EnableModeless(BOOL) {}

    HCURSOR LoadCursor(const char* name) const;
    HCURSOR LoadCursor(UINT id) const { return LoadCursor(MAKEINTRESOURCEA(id)); }
    HICON LoadIcon(const char* name) const;
    HICON LoadIcon(UINT id) const { return LoadIcon(MAKEINTRESOURCEA(id)); }

    void SetRegistryKey(const char* key);
    // These create the key; the caller closes it.
    HKEY GetAppRegistryKey();
    HKEY GetSectionKey(const char* section);

    virtual UINT GetProfileInt(const char* section, const char* entry, int fallback);
    virtual BOOL WriteProfileInt(const char* section, const char* entry, int value);
    virtual CString GetProfileString(const char* section, const char* entry, const char* fallback = nullptr);
    // A null value deletes the entry, and a null entry the section.
    virtual BOOL WriteProfileString(const char* section, const char* entry, const char* value);

    HINSTANCE m_hInstance;
    char* m_lpCmdLine = nullptr;
    int m_nCmdShow = SW_SHOWNORMAL;
    const char* m_pszAppName;
    const char* m_pszExeName;
    const char* m_pszProfileName;
    const char* m_pszRegistryKey = nullptr;
    // The help context of a prompt that is showing, for the help key.
    DWORD m_dwPromptContext = 0;
};

// Null in a host without an application object.
AFX_API CWinApp* AfxGetApp();
// Null on a thread that the framework did not start.
AFX_API CWinThread* AfxGetThread();
AFX_API CWnd* AfxGetMainWnd();
AFX_API const char* AfxGetAppName();
AFX_API HINSTANCE AfxGetInstanceHandle();
AFX_API BOOL AfxPumpMessage();
// Runs the application object from InitInstance to ExitInstance. A host without a main function gets this one.
AFX_API int AfxWinMain(HINSTANCE instance, HINSTANCE previous, char* commandLine, int show);

AFX_API CWinThread* AfxBeginThread(AFX_THREADPROC worker, void* parameter, int priority = THREAD_PRIORITY_NORMAL,
                                   UINT stackSize = 0, DWORD flags = 0, SECURITY_ATTRIBUTES* security = nullptr);
AFX_API CWinThread* AfxBeginThread(CRuntimeClass* threadClass, int priority = THREAD_PRIORITY_NORMAL,
                                   UINT stackSize = 0, DWORD flags = 0, SECURITY_ATTRIBUTES* security = nullptr);

AFX_API int AfxMessageBox(const char* text, UINT type = MB_OK, UINT helpId = 0);
AFX_API int AfxMessageBox(UINT textId, UINT type = MB_OK, UINT helpId = UINT(-1));

// Shows the hourglass for the length of a scope.
class CWaitCursor
{
public:
    CWaitCursor() : m_previous(::SetCursor(::LoadCursorA(nullptr, IDC_WAIT))) {}
    CWaitCursor(const CWaitCursor&) = delete;
    CWaitCursor& operator=(const CWaitCursor&) = delete;
    ~CWaitCursor() { ::SetCursor(m_previous); }

private:
    HCURSOR m_previous;
};

// The resource chain

struct AFX_EXTENSION_MODULE
{
    BOOL bInitialized;
    HMODULE hModule;
    HMODULE hResource;
};

// Puts an extension library into the chain until AfxTermExtensionModule deletes the object.
class AFX_API CDynLinkLibrary : public CCmdTarget
{
    DECLARE_DYNAMIC(CDynLinkLibrary)
public:
    explicit CDynLinkLibrary(AFX_EXTENSION_MODULE& module, BOOL system = FALSE);
    ~CDynLinkLibrary() override;

    HMODULE m_hModule;
    HMODULE m_hResource;
};

AFX_API BOOL AfxInitExtensionModule(AFX_EXTENSION_MODULE& module, HMODULE instance);
AFX_API void AfxTermExtensionModule(AFX_EXTENSION_MODULE& module, BOOL all = FALSE);

AFX_API HINSTANCE AfxGetResourceHandle();
AFX_API void AfxSetResourceHandle(HINSTANCE module);
// Not in MFC: the host's resource module, then the extension libraries, the one loaded last first.
AFX_API std::vector<HINSTANCE> AfxGetResourceChain();
// The first module of the chain that has the resource, or else the host's.
AFX_API HINSTANCE AfxFindResourceHandle(const char* name, const char* type);
