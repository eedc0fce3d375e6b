// Not exported.
#pragma once

#include <afxwin.h>

namespace qx
{

// Tells whether a window and its object have outlived a call into the host, without touching the object.
class WindowWatch
{
public:
    explicit WindowWatch(const CWnd* window) : m_window(window), m_handle(window->m_hWnd) {}

    bool IsAlive() const { return m_handle && CWnd::FromHandlePermanent(m_handle) == m_window; }

private:
    const CWnd* m_window;
    HWND m_handle;
};

} // namespace qx
