// The application object, its profile and its message box.
#include "State.h"

#include <cstring>

namespace
{

// Set by the constructor of CWinApp and null when there is no application object, which the
// functions below have to allow for.
CWinApp* g_app = nullptr;

CString ExecutableTitle()
{
    // The array starts zeroed and the call is given one character less than its size, so even a
    // path that is cut off stays terminated.
    char path[MAX_PATH] = "";
    char title[_MAX_FNAME] = "";
    ::GetModuleFileNameA(nullptr, path, MAX_PATH - 1);
    _splitpath(path, nullptr, nullptr, title, nullptr);
    return title;
}

void ReplaceName(const char*& name, const char* text)
{
    // The copy is made before the old text is freed, so text may point into the old name. A null
    // text just frees the name and leaves it null.
    std::free(const_cast<char*>(std::exchange(name, text ? _strdup(text) : nullptr)));
}

CString ProfilePath(const CWinApp& app, const char* section)
{
    // Registry key "Vendor", profile name "Tool" and section "View" give
    // Software\Vendor\Tool\View; a null section gives the key above it. The caller must have made
    // sure that a registry key is set.
    const CString path = CString("Software\\") + app.m_pszRegistryKey + '\\' + app.m_pszProfileName;
    return section ? path + '\\' + section : path;
}

HKEY CreateProfileKey(const CWinApp& app, const char* section)
{
    HKEY key = nullptr;
    if (app.m_pszRegistryKey)
        ::RegCreateKeyExA(HKEY_CURRENT_USER, ProfilePath(app, section), 0, nullptr, REG_OPTION_NON_VOLATILE,
                          KEY_READ | KEY_WRITE, nullptr, &key, nullptr);
    return key;
}

BOOL WriteProfileValue(CWinApp& app, const char* section, const char* entry, DWORD type, const void* data, DWORD size)
{
    const qx::UniqueKey key(app.GetSectionKey(section));
    return key && ::RegSetValueExA(key.Get(), entry, 0, type, static_cast<const BYTE*>(data), size) == ERROR_SUCCESS;
}

CString ReadIniString(const char* file, const char* section, const char* entry, const char* fallback)
{
    CString text;
    for (int size = 4096;; size *= 2)
    {
        const int length = ::GetPrivateProfileStringA(section, entry, fallback, text.GetBuffer(size), size, file);
        text.ReleaseBuffer(length);
        // A cut-off result has length size - 1, or size - 2 when a null section or entry asks for
        // a list. So up to 4093 characters are surely complete in the first round, and anything
        // longer is read again with twice the room.
        if (length < size - 2)
            return text;
    }
}

int ShowMessageBox(const char* prompt, UINT type)
{
    // An icon is added only if the caller chose none. MB_OK is zero, so a type of 0 gets the
    // exclamation mark, while button sets not named here stay without an icon.
    if (!(type & MB_ICONMASK))
    {
        const UINT buttons = type & MB_TYPEMASK;
        if (buttons == MB_OK || buttons == MB_OKCANCEL)
            type |= MB_ICONEXCLAMATION;
        else if (buttons == MB_YESNO || buttons == MB_YESNOCANCEL)
            type |= MB_ICONQUESTION;
    }
    return ::MessageBoxA(CWnd::GetSafeOwner()->GetSafeHwnd(), prompt, AfxGetAppName(), type);
}

} // namespace

IMPLEMENT_DYNAMIC(CWinApp, CWinThread)

CWinApp::CWinApp(const char* appName)
    : m_hInstance(::GetModuleHandleA(nullptr)), m_pszAppName(_strdup(appName ? CString(appName) : ExecutableTitle())),
      m_pszExeName(_strdup(ExecutableTitle())), m_pszProfileName(_strdup(ExecutableTitle() + ".INI"))
{
    m_bAutoDelete = FALSE;
    m_nThreadID = ::GetCurrentThreadId();
    // GetCurrentThread would give a pseudo handle that means whichever thread uses it. This one
    // keeps denoting the main thread when another thread uses it.
    m_hThread = ::OpenThread(THREAD_ALL_ACCESS, FALSE, m_nThreadID);
    CurrentThreadState().thread = g_app = this;
}

CWinApp::~CWinApp()
{
    // The names are freed here with free, so code that assigns one of these members must allocate
    // it with _strdup or malloc.
    for (const char** name : {&m_pszAppName, &m_pszExeName, &m_pszProfileName, &m_pszRegistryKey})
        ReplaceName(*name, nullptr);
    // If a later application object has taken over, its registration stays.
    if (g_app == this)
        g_app = nullptr;
}

BOOL CWinApp::InitInstance()
{
    return TRUE;
}

int CWinApp::Run()
{
    // Without a main window nothing would ever end the loop.
    if (!m_pMainWnd)
        ::PostQuitMessage(0);
    return CWinThread::Run();
}

int CWinApp::DoMessageBox(const char* prompt, UINT type, UINT)
{
    return ShowMessageBox(prompt, type);
}

HCURSOR CWinApp::LoadCursor(const char* name) const
{
    return ::LoadCursorA(AfxFindResourceHandle(name, RT_GROUP_CURSOR), name);
}

HICON CWinApp::LoadIcon(const char* name) const
{
    return ::LoadIconA(AfxFindResourceHandle(name, RT_GROUP_ICON), name);
}

void CWinApp::SetRegistryKey(const char* key)
{
    ReplaceName(m_pszRegistryKey, key);
    // The profile name now becomes part of a registry path, so the plain application name replaces
    // the one ending in ".INI". From here on the profile functions use the registry instead of the
    // file.
    ReplaceName(m_pszProfileName, m_pszAppName);
}

HKEY CWinApp::GetAppRegistryKey()
{
    return CreateProfileKey(*this, nullptr);
}

HKEY CWinApp::GetSectionKey(const char* section)
{
    // The section is created if it does not exist. The caller has to close the key, and gets null
    // while no registry key is set.
    return CreateProfileKey(*this, section);
}

UINT CWinApp::GetProfileInt(const char* section, const char* entry, int fallback)
{
    if (!m_pszRegistryKey)
        return ::GetPrivateProfileIntA(section, entry, fallback, m_pszProfileName);

    DWORD value = 0;
    DWORD size = sizeof value;
    const LSTATUS status =
        ::RegGetValueA(HKEY_CURRENT_USER, ProfilePath(*this, section), entry, RRF_RT_REG_DWORD, nullptr, &value, &size);
    // A missing entry and one of a type other than REG_DWORD both end in the fallback.
    return status == ERROR_SUCCESS ? value : fallback;
}

BOOL CWinApp::WriteProfileInt(const char* section, const char* entry, int value)
{
    if (!m_pszRegistryKey)
        return ::WritePrivateProfileStringA(section, entry, std::to_string(value).c_str(), m_pszProfileName);
    return WriteProfileValue(*this, section, entry, REG_DWORD, &value, sizeof value);
}

CString CWinApp::GetProfileString(const char* section, const char* entry, const char* fallback)
{
    if (!m_pszRegistryKey)
        return ReadIniString(m_pszProfileName, section, entry, fallback);

    // Both string types are accepted, and a stored %NAME% comes back unexpanded.
    constexpr DWORD kTexts = RRF_RT_REG_SZ | RRF_RT_REG_EXPAND_SZ | RRF_NOEXPAND;
    const CString path = ProfilePath(*this, section);
    DWORD size = 0;
    CString text;
    // The first call asks for the size in bytes, terminator included, and the second fetches the
    // text. If the value grows in between, the second call fails and the fallback is returned.
    if (::RegGetValueA(HKEY_CURRENT_USER, path, entry, kTexts, nullptr, nullptr, &size) != ERROR_SUCCESS ||
        ::RegGetValueA(HKEY_CURRENT_USER, path, entry, kTexts, nullptr, text.GetBuffer(size), &size) != ERROR_SUCCESS)
        return fallback;
    text.ReleaseBuffer();
    return text;
}

BOOL CWinApp::WriteProfileString(const char* section, const char* entry, const char* value)
{
    if (!m_pszRegistryKey)
        return ::WritePrivateProfileStringA(section, entry, value, m_pszProfileName);
    // A null entry deletes the section with all below it, as it does for an INI file. Without a
    // section name the path would be the application's own key, and every setting would go, so
    // that is refused.
    if (!entry)
        return section && *section && ::RegDeleteTreeA(HKEY_CURRENT_USER, ProfilePath(*this, section)) == ERROR_SUCCESS;
    if (!value)
        return ::RegDeleteKeyValueA(HKEY_CURRENT_USER, ProfilePath(*this, section), entry) == ERROR_SUCCESS;
    // The size of a REG_SZ value includes the terminating zero.
    return WriteProfileValue(*this, section, entry, REG_SZ, value, std::strlen(value) + 1);
}

CWinApp* AfxGetApp()
{
    return g_app;
}

const char* AfxGetAppName()
{
    // Static, because the returned pointer must stay valid after the call.
    static const CString executable = ExecutableTitle();
    return g_app ? g_app->m_pszAppName : executable.GetString();
}

int AfxWinMain(HINSTANCE instance, HINSTANCE, char* commandLine, int show)
{
    if (!g_app)
        return -1;
    // These are set before InitInstance so that it can already use them.
    g_app->m_hInstance = instance;
    g_app->m_lpCmdLine = commandLine;
    g_app->m_nCmdShow = show;
    if (g_app->InitInstance())
        return g_app->Run();
    // When InitInstance fails, the message loop is never entered, so a main window it may have
    // created is destroyed here before ExitInstance supplies the exit code.
    if (g_app->m_pMainWnd)
        g_app->m_pMainWnd->DestroyWindow();
    return g_app->ExitInstance();
}

int AfxMessageBox(const char* text, UINT type, UINT helpId)
{
    // Messages can be shown even before an application object exists, but then they bypass
    // DoMessageBox.
    return g_app ? g_app->DoMessageBox(text, type, helpId) : ShowMessageBox(text, type);
}

int AfxMessageBox(UINT textId, UINT type, UINT helpId)
{
    // CString loads the text from the string resource with this id. Without a help id of its own,
    // the message uses the text's id.
    return AfxMessageBox(CString(MAKEINTRESOURCEA(textId)), type, helpId == UINT(-1) ? textId : helpId);
}
