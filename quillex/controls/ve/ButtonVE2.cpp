#include "ButtonVE2.h"

IMPLEMENT_DYNAMIC(CButtonVE2, CWnd)

BEGIN_MESSAGE_MAP(CButtonVE2, CButtonVE_Base<CWnd>)
    ON_WM_PAINT()
    ON_WM_TIMER()
    ON_WM_GETDLGCODE()
    ON_WM_LBUTTONDOWN()
    ON_WM_LBUTTONDBLCLK()
    ON_WM_LBUTTONUP()
    ON_WM_MOUSEMOVE()
    ON_WM_KEYDOWN()
    ON_WM_KEYUP()
    ON_WM_SETFOCUS()
    ON_WM_KILLFOCUS()
    ON_WM_ENABLE()
    ON_WM_ACTIVATE()
    ON_MESSAGE(WM_SETFONT, &CButtonVE2::OnSetFont)
END_MESSAGE_MAP()

CButtonVE2::CButtonVE2() : m_hFont(static_cast<HFONT>(::GetStockObject(ANSI_VAR_FONT))) {}

CButtonVE2::~CButtonVE2() = default;

BOOL CButtonVE2::Create(const char* text, DWORD style, const RECT& rect, CWnd* parent, UINT id)
{
    return CWnd::Create(nullptr, text, style, rect, parent, id);
}

HFONT CButtonVE2::GetTextFont() const
{
    return m_hFont;
}

LRESULT CButtonVE2::OnSetFont(WPARAM font, LPARAM)
{
    m_hFont = reinterpret_cast<HFONT>(font);
    return 0;
}

void CButtonVE2::SetClickKind(int kind)
{
    m_nClickKind = m_nPressed = kind;
    RedrawNow();
}

void CButtonVE2::OnClick(int kind)
{
    // The parent hears of the focus, and may destroy the button in answer.
    const HWND self = m_hWnd;
    SetFocus();
    if (::IsWindow(self))
        SetClickKind(kind);
}

void CButtonVE2::OnUnClick(BOOL notify)
{
    const HWND self = m_hWnd;
    if (notify)
        Notify(GetReceiver(), m_nClickKind == kDoubleClick && (GetStyle() & BS_NOTIFY) ? BN_DOUBLECLICKED : BN_CLICKED);
    if (::IsWindow(self))
        SetClickKind(kNoClick);
}

bool CButtonVE2::IsKeyPressHeld() const
{
    return ::GetKeyState(VK_SPACE) < 0;
}

void CButtonVE2::OnPaint()
{
    const CPaintDC dc(this);
    if (!IsWindowEnabled())
        m_nClickKind = m_nPressed = kNoClick;
    Paint(dc, m_nPressed, m_bFocused, m_bDefault || m_bFocused);
}

void CButtonVE2::OnTimer(UINT_PTR id)
{
    CButtonVE_Base::OnTimer(id);
    // The key's release went to another window.
    if (m_nClickKind >= kKeyClick && !IsKeyPressHeld())
        SetClickKind(kNoClick);
}

UINT CButtonVE2::OnGetDlgCode()
{
    const auto* asked = reinterpret_cast<const MSG*>(GetCurrentMessage()->lParam);
    const bool enter =
        asked && asked->message >= WM_KEYFIRST && asked->message <= WM_KEYLAST && asked->wParam == VK_RETURN;
    return CButtonVE_Base::OnGetDlgCode() | (enter && IsWindowEnabled() ? DLGC_WANTALLKEYS : 0);
}

void CButtonVE2::OnLButtonDown(UINT, CPoint)
{
    const HWND self = m_hWnd;
    SetCapture();
    OnClick(kMouseClick);
    if (::IsWindow(self))
        Default();
}

void CButtonVE2::OnLButtonDblClk(UINT, CPoint)
{
    const HWND self = m_hWnd;
    SetCapture();
    OnClick(kDoubleClick);
    if (::IsWindow(self))
        Default();
}

void CButtonVE2::OnMouseMove(UINT, CPoint)
{
    if (m_nClickKind != kNoClick)
    {
        const int over = HitTest();
        if (std::exchange(m_nPressed, over) != over)
            RedrawNow();
    }
    Default();
}

void CButtonVE2::OnLButtonUp(UINT, CPoint)
{
    const HWND self = m_hWnd;
    ::ReleaseCapture();
    if (m_nPressed)
        UpdateCheckAfterClick();
    OnUnClick(m_nPressed != 0);
    if (::IsWindow(self))
        Default();
}

void CButtonVE2::OnKeyDown(UINT key, UINT, UINT flags)
{
    if (key == VK_SPACE && !(flags & KF_REPEAT) && m_nClickKind == kNoClick)
        return OnClick(kKeyClick);

    const HWND self = m_hWnd;
    if (key == VK_RETURN)
        OnUnClick(TRUE);
    if (::IsWindow(self))
        Default();
}

void CButtonVE2::OnKeyUp(UINT key, UINT, UINT)
{
    if (key == VK_SPACE && m_nClickKind >= kKeyClick)
        OnUnClick(TRUE);
    else
        Default();
}

void CButtonVE2::NotifyFocus(WORD code)
{
    const HWND self = m_hWnd;
    if (GetStyle() & BS_NOTIFY)
        Notify(::GetParent(self), code);
    if (::IsWindow(self))
        Default();
}

void CButtonVE2::OnSetFocus(CWnd*)
{
    m_bFocused = TRUE;
    RedrawNow();
    NotifyFocus(BN_SETFOCUS);
}

void CButtonVE2::OnKillFocus(CWnd*)
{
    m_bFocused = FALSE;
    SetClickKind(kNoClick);
    NotifyFocus(BN_KILLFOCUS);
}

void CButtonVE2::OnEnable(BOOL)
{
    Default();
    RedrawNow();
}

void CButtonVE2::OnActivate(UINT state, CWnd*, BOOL)
{
    Default();
    if (state == WA_INACTIVE)
    {
        m_bFocused = FALSE;
        SetClickKind(kNoClick);
    }
}
