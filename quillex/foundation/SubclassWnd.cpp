#include "SubclassWnd.h"

#include <map>

namespace
{

// From each hooked window to the first hook of its chain.
using CSubclassWndMap = std::map<HWND, CSubclassWnd*>;

CSubclassWndMap& GetSubclassWndMapInstance()
{
    static CSubclassWndMap map;
    return map;
}

CSubclassWnd* FirstHookOf(HWND window)
{
    const CSubclassWndMap& map = GetSubclassWndMapInstance();
    const auto found = map.find(window);
    return found == map.end() ? nullptr : found->second;
}

WNDPROC ExchangeProcedure(HWND window, WNDPROC procedure)
{
    return reinterpret_cast<WNDPROC>(::SetWindowLongPtrA(window, GWLP_WNDPROC, LONG_PTR(procedure)));
}

} // namespace

IMPLEMENT_DYNAMIC(CSubclassWnd, CObject)

CSubclassWnd::CSubclassWnd()
{
    // Made before a static hook, the map also outlives it.
    GetSubclassWndMapInstance();
}

CSubclassWnd::~CSubclassWnd()
{
    UnhookSubclassWnd();
}

BOOL CSubclassWnd::HookWindow(HWND window)
{
    if (window && !::IsWindow(window))
        return FALSE;
    UnhookSubclassWnd();
    if (window)
        AddSubclassWndToChain(window);
    return TRUE;
}

void CSubclassWnd::AddSubclassWndToChain(HWND window)
{
    m_pNext = std::exchange(GetSubclassWndMapInstance()[window], this);
    m_hWnd = window;
    m_pOldWndProc = m_pNext ? m_pNext->m_pOldWndProc : ExchangeProcedure(window, SubclassHookWndProc);
}

void CSubclassWnd::UnhookSubclassWnd()
{
    if (!m_hWnd)
        return;
    CSubclassWndMap& map = GetSubclassWndMapInstance();
    CSubclassWnd** link = &map[m_hWnd];
    while (*link && *link != this)
        link = &(*link)->m_pNext;
    if (*link)
        *link = m_pNext;

    if (!map[m_hWnd])
    {
        map.erase(m_hWnd);
        ExchangeProcedure(m_hWnd, m_pOldWndProc);
    }
    m_hWnd = nullptr;
    m_pOldWndProc = nullptr;
    m_pNext = nullptr;
}

LRESULT CSubclassWnd::WindowProc(UINT message, WPARAM w, LPARAM l)
{
    if (m_pNext)
        return m_pNext->WindowProc(message, w, l);
    // The derived class may have destroyed the window before it came here.
    return m_pOldWndProc ? ::CallWindowProcA(m_pOldWndProc, m_hWnd, message, w, l) : 0;
}

LRESULT CSubclassWnd::Default()
{
    const MSG& current = AfxGetLastSentMessage();
    return CSubclassWnd::WindowProc(current.message, current.wParam, current.lParam);
}

LRESULT CSubclassWnd::SubclassHookWndProc(HWND window, UINT message, WPARAM w, LPARAM l)
{
    return AfxHandleSentMessage({window, message, w, l}, [](const MSG& sent) {
        CSubclassWnd* const first = FirstHookOf(sent.hwnd);
        if (!first)
            return ::DefWindowProcA(sent.hwnd, sent.message, sent.wParam, sent.lParam);
        if (sent.message != WM_NCDESTROY)
            return first->WindowProc(sent.message, sent.wParam, sent.lParam);

        const WNDPROC own = first->m_pOldWndProc;
        while (CSubclassWnd* const hook = FirstHookOf(sent.hwnd))
            hook->UnhookSubclassWnd();
        return ::CallWindowProcA(own, sent.hwnd, sent.message, sent.wParam, sent.lParam);
    });
}
