// How a message finds its handler. Any handler may destroy the window and delete the object, so nothing here touches
// the object after one without looking it up again.
#include "State.h"

namespace
{

// Sent while a caret blinks: a window that has one should not stay hidden behind a queue that never empties.
constexpr UINT WM_SYSTIMER = 0x0118;

// The system sends a different colour message for each kind of control; the whole range shares the
// one map entry under WM_CTLCOLOR.
UINT MapKeyOf(UINT message)
{
    return message >= WM_CTLCOLORMSGBOX && message <= WM_CTLCOLORSTATIC ? WM_CTLCOLOR : message;
}

// While this holds, OnCommand and OnNotify report a control's messages as handled without running
// any handler.
bool IsExchanging(HWND window)
{
    return CurrentThreadState().exchangingWindow == window;
}

} // namespace

BEGIN_MESSAGE_MAP(CWnd, CCmdTarget)
    ON_WM_CTLCOLOR()
    ON_WM_DRAWITEM()
    ON_WM_HSCROLL()
    ON_WM_MEASUREITEM()
    ON_WM_NCDESTROY()
    ON_WM_VSCROLL()
END_MESSAGE_MAP()

LRESULT AfxHandleSentMessage(const MSG& message, LRESULT (*handler)(const MSG& message))
{
    ThreadState& state = CurrentThreadState();
    // A handler can send messages that come through here again. The value is scoped so that
    // Default in the outer handler still finds its own message afterwards.
    const qx::ScopedValue current(state.currentMessage, message);
    const qx::ScopedValue depth(state.windowProcedureDepth, state.windowProcedureDepth + 1);
    try
    {
        return handler(message);
    }
    catch (...)
    {
        return ReportEscapedException(message);
    }
}

const MSG& AfxGetLastSentMessage()
{
    return CurrentThreadState().currentMessage;
}

LRESULT CWnd::Procedure(HWND handle, UINT message, WPARAM w, LPARAM l)
{
    return AfxHandleSentMessage({handle, message, w, l}, [](const MSG& sent) {
        CWnd* const window = FromHandlePermanent(sent.hwnd);
        return window ? window->WindowProc(sent.message, sent.wParam, sent.lParam)
                      : ::DefWindowProcA(sent.hwnd, sent.message, sent.wParam, sent.lParam);
    });
}

WNDPROC AfxGetAfxWndProc()
{
    return &CWnd::Procedure;
}

// A sent message brings only its window, number and two parameters, so time and place are filled
// in on request. The pointer leads to the thread's own record, which changes with the next
// message.
const MSG* CWnd::GetCurrentMessage()
{
    MSG& message = CurrentThreadState().currentMessage;
    message.time = ::GetMessageTime();
    message.pt = CPoint(static_cast<LPARAM>(::GetMessagePos()));
    return &message;
}

// Uses the parameters as they arrived, so a handler that has changed its own copies must call
// DefWindowProc to have the changes seen.
LRESULT CWnd::Default()
{
    const MSG& current = CurrentThreadState().currentMessage;
    return DefWindowProc(current.message, current.wParam, current.lParam);
}

LRESULT CWnd::DefWindowProc(UINT message, WPARAM w, LPARAM l)
{
    // A handler may have destroyed the window before it asks for the default handling.
    if (!m_hWnd)
        return 0;
    return m_pfnSuper ? ::CallWindowProcA(m_pfnSuper, m_hWnd, message, w, l) : ::DefWindowProcA(m_hWnd, message, w, l);
}

LRESULT CWnd::WindowProc(UINT message, WPARAM w, LPARAM l)
{
    // Copied because the object may be gone after OnWndMsg; only the handle can then tell whether
    // this object still has its window.
    const HWND handle = m_hWnd;
    LRESULT result = 0;
    if (OnWndMsg(message, w, l, &result) || FromHandlePermanent(handle) != this)
        return result;
    return DefWindowProc(message, w, l);
}

BOOL CWnd::OnWndMsg(UINT message, WPARAM w, LPARAM l, LRESULT* result)
{
    AFX_CALL call{.message = message, .wParam = w, .lParam = l};
    bool handled = false;
    // A handled command answers 1, as OnCommand has no result of its own to give.
    if (message == WM_COMMAND)
        call.result = handled = OnCommand(w, l);
    else if (message == WM_NOTIFY)
        handled = l && reinterpret_cast<NMHDR*>(l)->hwndFrom && OnNotify(w, l, &call.result);
    else if (const AFX_MSGMAP_ENTRY* entry = message == WM_NULL ? nullptr : FindMessageEntry(MapKeyOf(message)))
        handled = entry->invoke(*this, call);

    if (handled && result)
        *result = call.result;
    return handled;
}

BOOL CWnd::OnCommand(WPARAM w, LPARAM l)
{
    const HWND handle = m_hWnd;
    const auto control = reinterpret_cast<HWND>(l);
    // The control itself is asked first. TRUE is also the answer when this object has lost its
    // window meanwhile, since that keeps WindowProc from going on with it.
    if (control && (IsExchanging(handle) || ReflectLastMsg(control) || FromHandlePermanent(handle) != this))
        return TRUE;
    // From a menu or an accelerator the code tells only which of the two it was.
    return LOWORD(w) != 0 && OnCmdMsg(LOWORD(w), control ? HIWORD(w) : CN_COMMAND, nullptr, nullptr);
}

BOOL CWnd::OnNotify(WPARAM, LPARAM l, LRESULT* result)
{
    const HWND handle = m_hWnd;
    AFX_NOTIFY notify{result, reinterpret_cast<NMHDR*>(l)};
    const HWND control = notify.pNMHDR->hwndFrom;
    if (IsExchanging(handle) || ReflectLastMsg(control, result) || FromHandlePermanent(handle) != this)
        return TRUE;
    // The upper word keeps notifications apart from command codes: NM_CLICK, which is -2, becomes
    // 0x004EFFFE.
    return OnCmdMsg(LOWORD(::GetDlgCtrlID(control)), MAKELONG(notify.pNMHDR->code, WM_NOTIFY), &notify, nullptr);
}

BOOL CWnd::ReflectLastMsg(HWND child, LRESULT* result)
{
    CWnd* const window = FromHandlePermanent(child);
    return window && window->SendChildNotifyLastMsg(result);
}

BOOL CWnd::SendChildNotifyLastMsg(LRESULT* result)
{
    const MSG current = CurrentThreadState().currentMessage;
    LRESULT unused = 0;
    return OnChildNotify(current.message, current.wParam, current.lParam, result ? result : &unused);
}

BOOL CWnd::OnChildNotify(UINT message, WPARAM w, LPARAM l, LRESULT* result)
{
    return ReflectChildNotify(message, w, l, result);
}

BOOL CWnd::ReflectChildNotify(UINT message, WPARAM w, LPARAM l, LRESULT* result)
{
    // The qualified call passes over overrides of OnCmdMsg that would route a command on to other
    // objects; a reflected message concerns this control alone.
    if (message == WM_COMMAND)
        return CCmdTarget::OnCmdMsg(0, MAKELONG(HIWORD(w), WM_REFLECT_BASE + WM_COMMAND), nullptr, nullptr);
    if (message == WM_NOTIFY)
    {
        AFX_NOTIFY notify{result, reinterpret_cast<NMHDR*>(l)};
        return CCmdTarget::OnCmdMsg(0, MAKELONG(notify.pNMHDR->code, WM_REFLECT_BASE + WM_NOTIFY), &notify, nullptr);
    }

    const AFX_MSGMAP_ENTRY* entry = FindMessageEntry(WM_REFLECT_BASE + MapKeyOf(message));
    AFX_CALL call{.message = message, .wParam = w, .lParam = l};
    if (!entry || !entry->invoke(*this, call))
        return FALSE;
    if (result)
        *result = call.result;
    return TRUE;
}

HBRUSH CWnd::OnCtlColor(CDC*, CWnd* control, UINT)
{
    LRESULT brush = 0;
    if (!ReflectLastMsg(control->GetSafeHwnd(), &brush))
        brush = Default();
    return reinterpret_cast<HBRUSH>(brush);
}

void CWnd::OnDrawItem(int, DRAWITEMSTRUCT* item)
{
    // For a menu item hwndItem holds a menu, not a window, so there is no control to ask.
    if (item->CtlType == ODT_MENU || !ReflectLastMsg(item->hwndItem))
        Default();
}

void CWnd::OnMeasureItem(int, MEASUREITEMSTRUCT* item)
{
    // This structure names no window, so the control is looked up by its id.
    if (item->CtlType == ODT_MENU || !ReflectLastMsg(::GetDlgItem(m_hWnd, item->CtlID)))
        Default();
}

void CWnd::OnHScroll(UINT, UINT, CScrollBar* bar)
{
    // The window's own scroll bar comes with a null `bar`, which leaves nobody to reflect to.
    if (!ReflectLastMsg(bar->GetSafeHwnd()))
        Default();
}

BOOL CWnd::PreTranslateMessage(MSG* message)
{
    FilterToolTipMessage(message);
    return FALSE;
}

BOOL CWnd::PreTranslateInput(MSG* message)
{
    const bool key = message->message >= WM_KEYFIRST && message->message <= WM_KEYLAST;
    const bool mouse = message->message >= WM_MOUSEFIRST && message->message <= WM_MOUSELAST;
    return (key || mouse) && IsDialogMessage(message);
}

int CWnd::RunModalLoop(DWORD flags)
{
    bool hidden = (flags & MLF_SHOWONIDLE) && !(GetStyle() & WS_VISIBLE);
    m_bContinueModal = true;
    while (ContinueModal())
    {
        MSG next;
        // A hidden window is shown once the queue runs empty or a caret timer is next. The message
        // is only looked at and stays for AfxPumpMessage.
        if (hidden && (!::PeekMessageA(&next, nullptr, 0, 0, PM_NOREMOVE) || next.message == WM_SYSTIMER))
        {
            hidden = false;
            // Looking at the queue also delivers messages sent from other threads, and a handler
            // may have ended the loop meanwhile.
            if (ContinueModal())
                ShowWindow(SW_SHOWNORMAL);
            UpdateWindow();
        }
        else if (!AfxPumpMessage())
        {
            // The loop further out must end as well.
            ::PostQuitMessage(0);
            m_bContinueModal = false;
            return -1;
        }
    }
    return m_nModalResult;
}

BOOL CWnd::ContinueModal()
{
    return m_bContinueModal;
}

// The result is stored before the loop is told to stop. A call with no loop running only changes
// the result and posts nothing.
void CWnd::EndModalLoop(int result)
{
    m_nModalResult = result;
    // The loop may be waiting for a message.
    if (std::exchange(m_bContinueModal, false))
        PostMessage(WM_NULL);
}
