#include "Shell.h"

#include "Paths.h"

#include <shlobj.h>

namespace
{

constexpr UINT_PTR kLastTimerId = 9999;
constexpr int kShellPathSize = 2048;

} // namespace

CString SystemMessage(DWORD error)
{
    qx::Unique<char*, ::LocalFree> text;
    ::FormatMessageA(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
                     nullptr, error, MAKELANGID(LANG_NEUTRAL, SUBLANG_DEFAULT), reinterpret_cast<char*>(text.Put()), 0,
                     nullptr);
    return text.Get();
}

int ShowErrorBox(const char* text, int style)
{
    return AfxMessageBox(text, style == -1 ? MB_ICONERROR : style, 0);
}

void ShowMessageBoxId(UINT stringId, UINT style)
{
    ShowErrorBox(CString(MAKEINTRESOURCEA(stringId)), static_cast<int>(style));
}

void ShowFileExceptionBox(CFileException* exception)
{
    ::MessageBoxA(nullptr, exception->m_strFileName + "\n" + SystemMessage(exception->m_lOsError), nullptr,
                  MB_ICONINFORMATION);
}

void PumpPendingMessages(int maxCount)
{
    MSG message;
    for (int handled = 0; ::PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE);)
    {
        // The request to quit is meant for the host's own loop.
        if (message.message == WM_QUIT)
            return ::PostQuitMessage(static_cast<int>(message.wParam));
        if (message.message == WM_PAINT)
            ::UpdateWindow(message.hwnd);
        else
        {
            ::TranslateMessage(&message);
            ::DispatchMessageA(&message);
        }
        if (handled++ >= maxCount)
            return;
    }
}

UINT_PTR SetTimerFreeId(CWnd* window, UINT elapse)
{
    for (UINT_PTR id = 1; id <= kLastTimerId; ++id)
    {
        if (const UINT_PTR timer = window->SetTimer(id, elapse, nullptr))
            return timer;
    }
    return 0;
}

BOOL IsWinNT()
{
    OSVERSIONINFOA version{sizeof version};
    return ::GetVersionExA(&version) && version.dwPlatformId == VER_PLATFORM_WIN32_NT;
}

CString GetShellFolderPath(int csidl)
{
    const qx::UniqueModule shell(::LoadLibraryA("shell32.dll"));
    const auto getFolderPath = qx::FindFunction<decltype(&::SHGetFolderPathA)>(shell.Get(), "SHGetFolderPathA");
    char path[kShellPathSize] = "";
    if (!getFolderPath || FAILED(getFolderPath(nullptr, csidl | CSIDL_FLAG_CREATE, nullptr, SHGFP_TYPE_CURRENT, path)))
        return {};
    return path;
}

CString GetAppDataPath()
{
    return GetShellFolderPath(CSIDL_APPDATA);
}

CString GetAppDataSubfolderPath(const char* subfolder, bool create)
{
    const CString appData = GetAppDataPath();
    const CString path = JoinPaths(appData.IsEmpty() ? GetModuleFolderPath() : appData, subfolder);
    if (create && !PathExists(path))
        ::CreateDirectoryA(path, nullptr);
    return path;
}

HCURSOR CopyHelpProgramHandCursor()
{
    constexpr WORD kHandCursorId = 106;
    char folder[MAX_PATH] = "";
    ::GetWindowsDirectoryA(folder, MAX_PATH);
    const qx::UniqueModule help(::LoadLibraryExA(JoinPaths(folder, "winhlp32.exe"), nullptr, LOAD_LIBRARY_AS_DATAFILE));
    const HCURSOR hand = help ? ::LoadCursorA(help.Get(), MAKEINTRESOURCEA(kHandCursorId)) : nullptr;
    return hand ? ::CopyIcon(hand) : nullptr;
}
