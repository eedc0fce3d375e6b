// How a window and its object come together and part, and the window's plain operations.
#include "State.h"

#include <afxmt.h>

#include <algorithm>
#include <set>

namespace
{

HandleMap<CWnd>& Windows()
{
    return HandleMap<CWnd>::Instance();
}

// Clears the bits of `remove`, then sets those of `add`, so a bit in both ends up set: 0x5 with
// remove 0x1 and add 0x2 becomes 0x6. FALSE means the bits already stood so and nothing was done.
BOOL ModifyWindowLong(HWND window, int index, DWORD remove, DWORD add, UINT positionFlags)
{
    const DWORD before = ::GetWindowLongA(window, index);
    const DWORD after = (before & ~remove) | add;
    if (before == after)
        return FALSE;
    ::SetWindowLongA(window, index, static_cast<LONG>(after));
    // The system keeps using the old frame until SetWindowPos tells it of a change, so a caller
    // whose bits alter the frame passes SWP_FRAMECHANGED here.
    if (positionFlags)
        ::SetWindowPos(window, nullptr, 0, 0, 0, 0,
                       SWP_NOSIZE | SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE | positionFlags);
    return TRUE;
}

CRect WorkAreaNear(HWND window)
{
    MONITORINFO monitor{};
    monitor.cbSize = sizeof monitor;
    ::GetMonitorInfoA(::MonitorFromWindow(window, MONITOR_DEFAULTTOPRIMARY), &monitor);
    return monitor.rcWork;
}

// A window that ends the program when it goes is one that is still the main window then.
void ForgetAsMainWindow(const CWnd* window)
{
    CWinThread* const thread = AfxGetThread();
    if (!thread || thread->m_pMainWnd != window)
        return;
    thread->m_pMainWnd = nullptr;
    ::PostQuitMessage(0);
}

} // namespace

IMPLEMENT_DYNCREATE(CWnd, CCmdTarget)

const CWnd CWnd::wndTop(HWND_TOP);
const CWnd CWnd::wndBottom(HWND_BOTTOM);
const CWnd CWnd::wndTopMost(HWND_TOPMOST);
const CWnd CWnd::wndNoTopMost(HWND_NOTOPMOST);

// Destroys the window only when the permanent map gives this very object for it. wndBottom, for
// one, holds a special value instead of a window and must destroy nothing.
CWnd::~CWnd()
{
    if (FromHandlePermanent(m_hWnd) != this)
        return;
    const DWORD error = ::GetLastError();
    // By now virtual calls reach CWnd's own versions, so an override of PostNcDestroy that deletes
    // the object does not run from here.
    CWnd::DestroyWindow();
    // Only its own thread can destroy a window; one that lives on must not find this object.
    if (m_hWnd)
        UnsubclassWindow();
    ::SetLastError(error);
}

HWND CWnd::GetSafeHwnd() const
{
    return IsNull(this) ? nullptr : m_hWnd;
}

CWnd* CWnd::FromHandle(HWND window)
{
    return Windows().FromHandle(window, [](CWnd& object, HWND value) { object.m_hWnd = value; });
}

CWnd* CWnd::FromHandlePermanent(HWND window)
{
    return Windows().Find(window);
}

// A window has at most one permanent object: a handle that already has one is refused, even if it
// is this one.
BOOL CWnd::Attach(HWND window)
{
    if (!window || FromHandlePermanent(window))
        return FALSE;
    Detach();
    Windows().Set(m_hWnd = window, this);
    return TRUE;
}

// A subclassed window lives on and keeps Procedure, which then finds no object and hands the
// messages to DefWindowProc. UnsubclassWindow also puts the former procedure back.
HWND CWnd::Detach()
{
    Windows().Remove(m_hWnd, this);
    return std::exchange(m_hWnd, nullptr);
}

void CWnd::TakeOverProcedure()
{
    // m_hWnd is already set here while messages still go to the old procedure, so an override can
    // work with the window in its former state.
    PreSubclassWindow();
    const auto previous = reinterpret_cast<WNDPROC>(::SetWindowLongPtrA(m_hWnd, GWLP_WNDPROC, LONG_PTR(&Procedure)));
    // A window that already had Procedure would otherwise get it as its own predecessor, and
    // DefWindowProc would lead back into it without end.
    m_pfnSuper = previous == &Procedure ? nullptr : previous;
}

BOOL CWnd::SubclassWindow(HWND window)
{
    if (!Attach(window))
        return FALSE;
    TakeOverProcedure();
    return TRUE;
}

HWND CWnd::UnsubclassWindow()
{
    if (m_pfnSuper)
        ::SetWindowLongPtrA(m_hWnd, GWLP_WNDPROC, LONG_PTR(std::exchange(m_pfnSuper, nullptr)));
    return Detach();
}

void CWnd::PreSubclassWindow() {}

LRESULT CWnd::CreationHook(int code, WPARAM w, LPARAM l)
{
    const LRESULT veto = ::CallNextHookEx(nullptr, code, w, l);
    const auto handle = reinterpret_cast<HWND>(w);
    // The system may slip in the thread's input-method window first.
    if (veto || code != HCBT_CREATEWND || (::GetClassLongA(handle, GCL_STYLE) & CS_IME))
        return veto;

    CWnd* const window = CurrentThreadState().windowToAttach;
    // Unhooked before the object takes the window, so that windows created by an override of
    // PreSubclassWindow are not taken for this one. This clears windowToAttach, which is therefore
    // read first.
    AfxUnhookWindowCreate();
    if (window && !AfxCallGuarded([&] { window->SubclassWindow(handle); }))
    {
        window->Detach();
        // A nonzero answer makes the system drop the window, and CreateWindowEx returns null.
        return TRUE;
    }
    return FALSE;
}

void AfxHookWindowCreate(CWnd* window)
{
    ThreadState& state = CurrentThreadState();
    state.creationHook.Reset(::SetWindowsHookExA(WH_CBT, &CWnd::CreationHook, nullptr, ::GetCurrentThreadId()));
    if (!state.creationHook)
        AfxThrowResourceException();
    state.windowToAttach = window;
}

// FALSE means an object was still waiting, so the hook never took a window for it. The hook makes
// this call too, which is why the later one in CreateEx then gives TRUE.
BOOL AfxUnhookWindowCreate()
{
    ThreadState& state = CurrentThreadState();
    state.creationHook.Reset();
    return std::exchange(state.windowToAttach, nullptr) == nullptr;
}

BOOL CWnd::Create(const char* className, const char* text, DWORD style, const RECT& rect, CWnd* parent, UINT id,
                  CCreateContext* context)
{
    return CreateEx(0, className, text, style | WS_CHILD, rect, parent, id, context);
}

BOOL CWnd::CreateEx(DWORD exStyle, const char* className, const char* text, DWORD style, const RECT& rect, CWnd* parent,
                    UINT id, void* parameter)
{
    // The system wants a size, not a far corner: {10, 20, 110, 70} becomes position 10, 20 and
    // size 100 by 50. For a child window the menu argument carries its id.
    return CreateEx(exStyle, className, text, style, rect.left, rect.top, rect.right - rect.left,
                    rect.bottom - rect.top, parent->GetSafeHwnd(), reinterpret_cast<HMENU>(id), parameter);
}

BOOL CWnd::CreateEx(DWORD exStyle, const char* className, const char* text, DWORD style, int x, int y, int width,
                    int height, HWND parent, HMENU menuOrId, void* parameter)
{
    CREATESTRUCTA cs{parameter, AfxGetInstanceHandle(),   menuOrId, parent,    height, width, y,
                     x,         static_cast<LONG>(style), text,     className, exStyle};
    if (!PreCreateWindow(cs))
    {
        // A refusal ends like a failed creation, so an object that deletes itself in PostNcDestroy
        // is gone when FALSE comes back.
        PostNcDestroy();
        return FALSE;
    }

    AfxHookWindowCreate(this);
    const HWND handle = ::CreateWindowExA(cs.dwExStyle, cs.lpszClass, cs.lpszName, cs.style, cs.x, cs.y, cs.cx, cs.cy,
                                          cs.hwndParent, cs.hMenu, cs.hInstance, cs.lpCreateParams);
    // A window that was attached and then failed has had its WM_NCDESTROY, and the object may be gone.
    if (!AfxUnhookWindowCreate())
        PostNcDestroy();
    return handle != nullptr;
}

BOOL CWnd::PreCreateWindow(CREATESTRUCTA& creation)
{
    if (!creation.lpszClass)
        creation.lpszClass =
            AfxRegisterWndClass(CS_DBLCLKS | CS_HREDRAW | CS_VREDRAW, ::LoadCursorA(nullptr, IDC_ARROW));
    return TRUE;
}

BOOL CWnd::DestroyWindow()
{
    const HWND handle = m_hWnd;
    if (!handle)
        return FALSE;
    const BOOL destroyed = ::DestroyWindow(handle);
    // This object may be gone by now. One that was only attached has seen no WM_NCDESTROY.
    if (CWnd* const attached = FromHandlePermanent(handle); attached && !::IsWindow(handle))
        attached->Detach();
    return destroyed;
}

void CWnd::OnNcDestroy()
{
    ForgetAsMainWindow(this);
    // The former procedure gets this last message while m_pfnSuper is still set, so that it can
    // free what it holds for the window.
    Default();
    // Whoever has subclassed the window since restores its procedure himself.
    if (::GetWindowLongPtrA(m_hWnd, GWLP_WNDPROC) != LONG_PTR(&Procedure))
        m_pfnSuper = nullptr;
    UnsubclassWindow();
    m_bContinueModal = false;
    // Must stay last, because an override may delete the object.
    PostNcDestroy();
}

void CWnd::PostNcDestroy() {}

BOOL CWnd::ModifyStyle(DWORD remove, DWORD add, UINT positionFlags)
{
    return ModifyWindowLong(m_hWnd, GWL_STYLE, remove, add, positionFlags);
}

BOOL CWnd::ModifyStyleEx(DWORD remove, DWORD add, UINT positionFlags)
{
    return ModifyWindowLong(m_hWnd, GWL_EXSTYLE, remove, add, positionFlags);
}

void CWnd::GetWindowText(CString& text) const
{
    const int length = GetWindowTextLength();
    // The length asked for can be larger than the text really is, so the string is cut to the
    // count that was copied. One more than the length is passed because the count includes the
    // closing null.
    text.ReleaseBuffer(GetWindowText(text.GetBuffer(length), length + 1));
}

int CWnd::GetDlgItemText(int id, CString& text) const
{
    text.Empty();
    if (const CWnd* control = GetDlgItem(id))
        control->GetWindowText(text);
    return text.GetLength();
}

BOOL CWnd::GetWindowPlacement(WINDOWPLACEMENT* placement) const
{
    placement->length = sizeof *placement;
    return ::GetWindowPlacement(m_hWnd, placement);
}

BOOL CWnd::GetScrollInfo(int bar, SCROLLINFO* info, UINT mask) const
{
    info->cbSize = sizeof *info;
    info->fMask = mask;
    return ::GetScrollInfo(m_hWnd, bar, info);
}

BOOL CWnd::SetScrollInfo(int bar, SCROLLINFO* info, BOOL redraw)
{
    info->cbSize = sizeof *info;
    ::SetScrollInfo(m_hWnd, bar, info, redraw);
    // The system's result is the thumb position, not success, so it is not passed on.
    return TRUE;
}

void CWnd::CenterWindow(CWnd* over)
{
    const bool child = GetStyle() & WS_CHILD;
    if (!over)
        over = child ? GetParent() : GetWindow(GW_OWNER);

    CRect area = WorkAreaNear(over ? *over : *this);
    CRect middle = area;
    if (child)
    {
        // A child is positioned in its parent's client coordinates, so both rectangles are brought
        // into them. Of the window's own rectangle only the size is used.
        GetParent()->GetClientRect(&area);
        over->GetClientRect(&middle);
        over->MapWindowPoints(GetParent(), &middle);
    }
    else if (over && over->IsWindowVisible() && !over->IsIconic())
        over->GetWindowRect(&middle);

    CRect own;
    GetWindowRect(&own);
    // Keeps the far edge inside: width 300 around a middle of 950 in an area from 0 to 1000 gives
    // min(800, 700) = 700. The maximum taken below comes last, so a window wider than the area
    // keeps its left edge visible.
    const LONG x = std::min(middle.CenterPoint().x - own.Width() / 2, area.right - own.Width());
    const LONG y = std::min(middle.CenterPoint().y - own.Height() / 2, area.bottom - own.Height());
    SetWindowPos(nullptr, std::max(x, area.left), std::max(y, area.top), 0, 0,
                 SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

CWnd* CWnd::GetSafeOwner(CWnd* parent, HWND* top)
{
    if (top)
        *top = nullptr;
    const HWND start = (parent ? parent : AfxGetMainWnd())->GetSafeHwnd();
    if (!start)
        return nullptr;

    const HWND root = ::GetAncestor(start, GA_ROOT);
    const HWND owner = parent ? root : ::GetLastActivePopup(root);
    const HWND outermost = ::GetAncestor(root, GA_ROOTOWNER);
    // A non-null `*top` tells the caller that this window was disabled here and must be enabled
    // again; null means there is nothing to undo.
    if (top && outermost != owner && ::IsWindowEnabled(outermost))
        ::EnableWindow(*top = outermost, FALSE);
    return FromHandle(owner);
}

int CWnd::MessageBox(const char* text, const char* caption, UINT type)
{
    return ::MessageBoxA(GetSafeHwnd(), text, caption ? caption : AfxGetAppName(), type);
}

BOOL AfxRegisterClass(const WNDCLASSA* windowClass)
{
    WNDCLASSA existing;
    return ::GetClassInfoA(windowClass->hInstance, windowClass->lpszClassName, &existing) ||
           ::RegisterClassA(windowClass);
}

const char* AfxRegisterWndClass(UINT style, HCURSOR cursor, HBRUSH background, HICON icon)
{
    static CCriticalSection namesLock;
    // Holds the names for the life of the module, because callers get a pointer into them. A set
    // never moves its elements, and a repeated name yields the one already there.
    static std::set<CString> names;

    CString name;
    name.Format("Afx:%x:%p:%p:%p", style, cursor, background, icon);
    const qx::ScopedLock lock(namesLock);
    const WNDCLASSA windowClass{style, ::DefWindowProcA, 0,          0,       AfxGetInstanceHandle(),
                                icon,  cursor,           background, nullptr, *names.insert(name).first};
    if (!AfxRegisterClass(&windowClass))
        AfxThrowResourceException();
    return windowClass.lpszClassName;
}
