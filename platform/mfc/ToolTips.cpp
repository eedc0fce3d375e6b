// The tooltips of windows: one tooltip control per thread, fed with the tool under the pointer.
#include "State.h"

#include <afxcmn.h>

namespace
{

constexpr char kToolTipsProperty[] = "QxToolTipsEnabled";

// Deletes itself with its window, which goes with the top-level window that owns it.
class ThreadToolTip : public CToolTipCtrl
{
protected:
    void PostNcDestroy() override;
};

// Plain data, so that the thread's copy needs no clean-up of its own.
struct ToolState
{
    ThreadToolTip* tip = nullptr;
    INT_PTR lastHit = -1;
    TTTOOLINFOA lastTool{};
};

thread_local ToolState t_tools;

void ThreadToolTip::PostNcDestroy()
{
    if (t_tools.tip == this)
        t_tools = {};
    delete this;
}

bool HasToolTips(HWND window)
{
    return ::GetPropA(window, kToolTipsProperty) != nullptr;
}

HWND ToolWindow(const TTTOOLINFOA& tool)
{
    return (tool.uFlags & TTF_IDISHWND) ? reinterpret_cast<HWND>(tool.uId) : tool.hwnd;
}

// The tip for windows below `owner`; a tip of another top-level window is replaced.
ThreadToolTip* TipFor(HWND owner)
{
    if (t_tools.tip && ::GetWindow(*t_tools.tip, GW_OWNER) != owner)
        t_tools.tip->DestroyWindow();
    if (!t_tools.tip)
    {
        auto* tip = new ThreadToolTip;
        if (!tip->Create(CWnd::FromHandle(owner), TTS_ALWAYSTIP))
        {
            delete tip;
            return nullptr;
        }
        tip->Activate(FALSE);
        t_tools = {.tip = tip};
    }
    return t_tools.tip;
}

// The tip finds its tool by the window and point of the message, which must therefore be the tool's.
void Relay(CToolTipCtrl& tip, const MSG& message, const TTTOOLINFOA& tool)
{
    MSG relayed = message;
    if (const HWND window = ToolWindow(tool); window && window != message.hwnd)
    {
        CPoint point = message.pt;
        ::ScreenToClient(window, &point);
        relayed.hwnd = window;
        relayed.lParam = MAKELPARAM(point.x, point.y);
    }
    tip.RelayEvent(&relayed);
}

void ForgetLastTool()
{
    if (t_tools.lastTool.cbSize)
        t_tools.tip->SendMessage(TTM_DELTOOLA, 0, LPARAM(&t_tools.lastTool));
    t_tools.lastTool = {};
    t_tools.lastHit = -1;
}

bool IsPointerMessage(UINT message)
{
    return message == WM_MOUSEMOVE || message == WM_NCMOUSEMOVE || message == WM_LBUTTONUP || message == WM_RBUTTONUP ||
           message == WM_MBUTTONUP;
}

bool ButtonsUp()
{
    return ::GetKeyState(VK_LBUTTON) >= 0 && ::GetKeyState(VK_RBUTTON) >= 0 && ::GetKeyState(VK_MBUTTON) >= 0;
}

bool CancelsTips(UINT message)
{
    return (message >= WM_KEYFIRST && message <= WM_KEYLAST) || message == WM_LBUTTONDOWN ||
           message == WM_LBUTTONDBLCLK || message == WM_RBUTTONDOWN || message == WM_RBUTTONDBLCLK ||
           message == WM_MBUTTONDOWN || message == WM_MBUTTONDBLCLK || message == WM_NCLBUTTONDOWN ||
           message == WM_NCRBUTTONDOWN || message == WM_NCMBUTTONDOWN || message == WM_MOUSEWHEEL;
}

} // namespace

BOOL CWnd::EnableToolTips(BOOL enable)
{
    if (enable)
        return ::SetPropA(m_hWnd, kToolTipsProperty, reinterpret_cast<HANDLE>(1));
    ::RemovePropA(m_hWnd, kToolTipsProperty);
    CancelToolTips();
    return TRUE;
}

INT_PTR CWnd::OnToolHitTest(CPoint point, TOOLINFO* tool) const
{
    const HWND child = ::ChildWindowFromPointEx(m_hWnd, point, CWP_SKIPINVISIBLE);
    const int id = child && child != m_hWnd ? ::GetDlgCtrlID(child) : 0;
    if (id <= 0 || id == 0xFFFF)
        return -1;
    tool->hwnd = m_hWnd;
    tool->uFlags = TTF_IDISHWND;
    tool->uId = reinterpret_cast<UINT_PTR>(child);
    tool->lpszText = LPSTR_TEXTCALLBACKA;
    return id;
}

void CWnd::CancelToolTips(BOOL)
{
    if (!t_tools.tip)
        return;
    t_tools.tip->Pop();
    t_tools.tip->Activate(FALSE);
    ForgetLastTool();
}

void CWnd::FilterToolTipMessage(MSG* message)
{
    if (!m_hWnd || !HasToolTips(m_hWnd))
        return;
    // The nearest window with tooltips, from the message's window up, serves the message.
    HWND nearest = message->hwnd;
    while (nearest && !HasToolTips(nearest))
        nearest = ::GetParent(nearest);
    if (nearest != m_hWnd)
        return;

    if (!IsPointerMessage(message->message) || !ButtonsUp())
    {
        if (CancelsTips(message->message))
            CancelToolTips(message->message < WM_MOUSEFIRST);
        return;
    }

    ThreadToolTip* const tip = TipFor(::GetAncestor(m_hWnd, GA_ROOT));
    if (!tip)
        return;
    TTTOOLINFOA tool{};
    tool.cbSize = TTTOOLINFOA_V2_SIZE;
    CPoint point = message->pt;
    ScreenToClient(&point);
    const INT_PTR hit = OnToolHitTest(point, &tool);
    if (hit != -1 && !tool.hwnd)
        tool.hwnd = m_hWnd;
    tool.cbSize = TTTOOLINFOA_V2_SIZE;

    const bool sameTool =
        hit == t_tools.lastHit && tool.hwnd == t_tools.lastTool.hwnd && tool.uId == t_tools.lastTool.uId;
    if (sameTool)
    {
        if (hit != -1)
            Relay(*tip, *message, tool);
        return;
    }

    // The old tool goes only after the move has been relayed, so that the tip sees the pointer leave it.
    const TTTOOLINFOA oldTool = t_tools.lastTool;
    if (hit != -1)
    {
        tip->SendMessage(TTM_ADDTOOLA, 0, LPARAM(&tool));
        tip->Activate(TRUE);
        ::SetWindowPos(*tip, HWND_TOP, 0, 0, 0, 0, SWP_NOACTIVATE | SWP_NOSIZE | SWP_NOMOVE | SWP_NOOWNERZORDER);
        Relay(*tip, *message, tool);
    }
    else
        tip->Activate(FALSE);
    if (oldTool.cbSize && (oldTool.hwnd != tool.hwnd || oldTool.uId != tool.uId || hit == -1))
        tip->SendMessage(TTM_DELTOOLA, 0, LPARAM(&oldTool));
    t_tools.lastHit = hit;
    t_tools.lastTool = hit != -1 ? tool : TTTOOLINFOA{};
}
