// Exits with 0 when the message loop runs until the main window is closed.
#include <afxwin.h>

namespace
{

class Application : public CWinApp
{
    BOOL InitInstance() override
    {
        m_pMainWnd = &m_window;
        return m_window.CreateEx(0, nullptr, "", WS_POPUP, CRect(), nullptr, 0) && m_window.PostMessage(WM_CLOSE);
    }

    int ExitInstance() override { return m_pMainWnd || m_window.m_hWnd; }

    CWnd m_window;
} g_application;

} // namespace
