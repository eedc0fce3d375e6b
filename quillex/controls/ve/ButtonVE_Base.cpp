#include "ButtonVE_Base.h"

#include "Canvas.h"

#include <quillex/controls/ControlHelpers.h>
#include <quillex/controls/VisualStylesXP.h>
#include <quillex/imaging/DCHelpers.h>

#include <vsstyle.h>

namespace
{

constexpr UINT_PTR kEffectsTimer = 200;
constexpr UINT kEffectsInterval = 50;
constexpr int kFullEffectAlpha = 250;
constexpr int kPulsePeak = 20;
constexpr int kPulseTicks = 2 * kPulsePeak + 1;
constexpr int kClassicBorder = 4;
constexpr DWORD kFirstVersionWithEffects = 6;

const CVisualStylesXP g_styles;

HTHEME OpenButtonTheme(HWND window)
{
    return g_styles.IsAppThemed() && g_styles.IsThemeActive() ? g_styles.OpenThemeData(window, L"Button") : nullptr;
}

void CloseTheme(HTHEME theme)
{
    g_styles.CloseThemeData(theme);
}

int ThemeState(bool enabled, bool pressed, bool hot, bool isDefault)
{
    if (!enabled)
        return PBS_DISABLED;
    if (pressed)
        return PBS_PRESSED;
    if (hot)
        return PBS_HOT;
    return isDefault ? PBS_DEFAULTED : PBS_NORMAL;
}

UINT FrameState(bool enabled, bool pressed, bool latched)
{
    const UINT look = !enabled ? DFCS_INACTIVE : pressed || latched ? DFCS_PUSHED : 0;
    return DFCS_BUTTONPUSH | look | (latched && !pressed ? DFCS_CHECKED : 0);
}

int FadeSteps(int from, int to)
{
    constexpr int kQuick = 2, kMedium = 4, kSlow = 20;
    switch (to)
    {
    case PBS_NORMAL:
        return from == PBS_HOT ? kSlow : kMedium;
    case PBS_HOT:
        return from == PBS_PRESSED ? kMedium : kQuick;
    case PBS_DEFAULTED:
        return from == PBS_HOT ? kSlow : kQuick;
    case PBS_PRESSED:
        return kQuick;
    default:
        return kMedium;
    }
}

int GlowAlpha(int pulse)
{
    const int rise = pulse * kFullEffectAlpha / kPulsePeak;
    return pulse < kPulsePeak ? rise : 2 * kFullEffectAlpha - rise;
}

int TextFormat(DWORD style)
{
    const DWORD horizontal = style & BS_CENTER, vertical = style & BS_VCENTER;
    return (horizontal == BS_LEFT    ? DT_LEFT
            : horizontal == BS_RIGHT ? DT_RIGHT
                                     : DT_CENTER) |
           (vertical == BS_TOP      ? DT_TOP
            : vertical == BS_BOTTOM ? DT_BOTTOM
                                    : DT_VCENTER) |
           (style & BS_MULTILINE ? 0 : DT_SINGLELINE);
}

CRect Shrunk(CRect rect, int by)
{
    rect.DeflateRect(by, by);
    return rect;
}

} // namespace

BEGIN_TEMPLATE_MESSAGE_MAP(CButtonVE_Base, Window, Window)
    ON_WM_CREATE()
    ON_WM_DESTROY()
    ON_WM_NCDESTROY()
    ON_WM_ERASEBKGND()
    ON_WM_GETDLGCODE()
    ON_WM_SYSCOLORCHANGE()
    ON_WM_TIMER()
    ON_MESSAGE(BM_SETSTYLE, &ThisClass::OnSetStyle)
    ON_MESSAGE(BM_SETCHECK, &ThisClass::OnSetCheck)
    ON_MESSAGE(BM_GETCHECK, &ThisClass::OnGetCheck)
    ON_MESSAGE(WM_UPDATEUISTATE, &ThisClass::OnUpdateUIState)
END_MESSAGE_MAP()

template <class Window>
CButtonVE_Base<Window>::CButtonVE_Base() : m_crBackground(::GetSysColor(COLOR_BTNFACE))
{}

template <class Window>
CButtonVE_Base<Window>::~CButtonVE_Base() = default;

template <class Window>
void CButtonVE_Base<Window>::SetOwner(HWND owner)
{
    m_hOwner = owner;
}

template <class Window>
void CButtonVE_Base<Window>::SetOwner(CWnd* owner)
{
    m_hOwner = owner->GetSafeHwnd();
}

template <class Window>
void CButtonVE_Base<Window>::SetContentMargin(CSize margin)
{
    m_contentMargin = margin;
}

template <class Window>
void CButtonVE_Base<Window>::SetBackgroundColor(COLORREF colour)
{
    m_bOwnBackground = colour != CLR_NONE;
    m_crBackground = m_bOwnBackground ? colour : ::GetSysColor(COLOR_BTNFACE);
}

template <class Window>
void CButtonVE_Base<Window>::SetContentHorz(DWORD alignment)
{
    this->ModifyStyle(BS_CENTER, alignment & BS_CENTER);
    this->Invalidate();
}

template <class Window>
void CButtonVE_Base<Window>::SetContentVert(DWORD alignment)
{
    this->ModifyStyle(BS_VCENTER, alignment & BS_VCENTER);
    this->Invalidate();
}

template <class Window>
BOOL CButtonVE_Base<Window>::UseVistaEffects()
{
    if (m_nEffects < 0)
    {
        OSVERSIONINFOA version{sizeof version};
        m_nEffects = ::GetVersionExA(&version) && version.dwPlatformId == VER_PLATFORM_WIN32_NT &&
                     version.dwMajorVersion >= kFirstVersionWithEffects;
    }
    return m_nEffects;
}

template <class Window>
BOOL CButtonVE_Base<Window>::HitTest() const
{
    const HWND self = this->m_hWnd, capture = ::GetCapture();
    CPoint cursor;
    if (!self || (capture && capture != self) || !::GetCursorPos(&cursor) || !CWindowRect(this).PtInRect(cursor))
        return FALSE;

    const HWND under = ::WindowFromPoint(cursor);
    if (!::IsWindowEnabled(under))
        return FALSE;
    ::ScreenToClient(under, &cursor);
    return under == self || ::ChildWindowFromPointEx(under, cursor, CWP_ALL) == self;
}

template <class Window>
HWND CButtonVE_Base<Window>::GetReceiver() const
{
    return m_hOwner ? m_hOwner : ::GetParent(this->m_hWnd);
}

template <class Window>
void CButtonVE_Base<Window>::Notify(HWND receiver, WORD code) const
{
    if (receiver)
        ::SendMessageA(receiver, WM_COMMAND, MAKEWPARAM(this->GetDlgCtrlID(), code), LPARAM(this->m_hWnd));
}

template <class Window>
void CButtonVE_Base<Window>::UpdateCheckAfterClick()
{
    m_nCheck = (this->GetStyle() & BS_PUSHLIKE) && !m_nCheck;
}

template <class Window>
void CButtonVE_Base<Window>::RedrawNow()
{
    this->Invalidate();
    this->UpdateWindow();
}

template <class Window>
void CButtonVE_Base<Window>::Paint(HDC paint, bool pressed, bool focused, bool looksDefault)
{
    const HWND self = this->m_hWnd, parent = ::GetParent(self);
    if (!std::exchange(m_bTimerRunning, true))
        this->SetTimer(kEffectsTimer, kEffectsInterval, nullptr);

    CRect client = CClientRect(this), content = client;
    CDCBitmap dc(paint, client);
    m_hParentBrush = parent ? HBRUSH(::SendMessageA(parent, WM_CTLCOLORBTN, WPARAM(paint), LPARAM(self))) : nullptr;
    const int uiState = std::max<int>(this->SendMessage(WM_QUERYUISTATE), 0);
    const bool enabled = this->IsWindowEnabled();
    const bool latched = (this->GetStyle() & BS_PUSHLIKE) && m_nCheck;
    pressed = pressed && enabled;
    m_bHot = enabled && HitTest();
    // A disabled button is drawn as not the default, but stays the default for when it is enabled again.
    looksDefault = looksDefault && enabled;

    CRect textRect;
    const qx::Unique<HTHEME, CloseTheme> theme(OpenButtonTheme(self));
    if (theme)
    {
        ChangeState(paint, theme.Get(), ThemeState(enabled, pressed || latched, m_bHot, looksDefault), client);
        DrawThemedButtonBackground(paint, dc, theme.Get(), m_nState, client, content);
        DrawThemedVistaEffects(paint, dc, theme.Get(), m_nState, client, content);
        textRect = content;
    }
    else
    {
        DrawNonThemedButtonBackground(paint, dc, focused, FrameState(enabled, pressed, latched), client, content);
        textRect = pressed ? content + CPoint(1, 1) : content;
        --textRect.top;
    }

    textRect.DeflateRect(m_contentMargin);
    DrawContent(dc, theme.Get(), uiState, client, content, textRect, TextFormat(this->GetStyle()), enabled);

    if (focused && !(uiState & UISF_HIDEFOCUS))
    {
        dc.SetBkColor(m_crBackground);
        dc.DrawFocusRect(theme ? content : Shrunk(client, kClassicBorder));
    }
}

template <class Window>
void CButtonVE_Base<Window>::ChangeState(HDC paint, HTHEME theme, int state, CRect client)
{
    const int previous = std::exchange(m_nState, state);
    if (previous < 0 || previous == state || !UseVistaEffects())
        return;

    // The old look includes what is left of a fade that is still running.
    Canvas oldLook(paint, client.Size(), 32);
    CRect content = client;
    DrawThemedButtonBackground(paint, oldLook.dc, theme, previous, client, content);
    DrawThemedVistaEffects(paint, oldLook.dc, theme, previous, client, content);
    m_fadeBitmap = std::move(oldLook.bitmap);
    m_nFadeSteps = FadeSteps(previous, state);
    m_nFadeAlphaStep = kFullEffectAlpha / m_nFadeSteps;
}

template <class Window>
void CButtonVE_Base<Window>::FillBackground(CDC& dc, const CRect& rect) const
{
    FillWithBrushOrColour(dc, rect, m_bOwnBackground ? nullptr : m_hParentBrush, m_crBackground);
}

template <class Window>
void CButtonVE_Base<Window>::DrawThemedButtonBackground(HDC, CDC& dc, HTHEME theme, int state, CRect& rect,
                                                        CRect& content)
{
    if (g_styles.IsThemeBackgroundPartiallyTransparent(theme, BP_PUSHBUTTON, state))
    {
        // A parent without a background of its own would leave the corners black.
        FillBackground(dc, rect);
        g_styles.DrawThemeParentBackground(this->m_hWnd, dc, rect);
    }
    g_styles.DrawThemeBackground(theme, dc, BP_PUSHBUTTON, state, rect, nullptr);
    g_styles.GetThemeBackgroundContentRect(theme, dc, BP_PUSHBUTTON, state, rect, content);
}

template <class Window>
void CButtonVE_Base<Window>::DrawThemedVistaEffects(HDC paint, CDC& dc, HTHEME theme, int state, CRect& rect,
                                                    CRect& content)
{
    if (!UseVistaEffects())
        return;

    if (m_nFadeSteps > 0)
    {
        if (m_fadeBitmap)
            AlphaBlt(dc, rect, CDCBitmap(paint, m_fadeBitmap.Get()), rect, m_nFadeAlphaStep * m_nFadeSteps);
        m_nPulse = 0;
    }
    else if (state == PBS_DEFAULTED)
        DrawGlow(paint, dc, theme, rect, content);
}

template <class Window>
void CButtonVE_Base<Window>::DrawGlow(HDC paint, CDC& dc, HTHEME theme, CRect rect, const CRect& content)
{
    const int alpha = GlowAlpha(m_nPulse);
    Canvas copy(paint, rect.Size());
    AlphaBlt(copy.dc, rect, dc, rect, MAXBYTE);
    AlphaBlt(dc, content, copy.dc, Shrunk(content, -1), alpha / 2);

    CRect hotContent = content;
    DrawThemedButtonBackground(paint, copy.dc, theme, PBS_HOT, rect, hotContent);
    AlphaBlt(dc, Shrunk(content, 1), copy.dc, Shrunk(content, 1), alpha);
}

template <class Window>
void CButtonVE_Base<Window>::DrawNonThemedButtonBackground(HDC, CDC& dc, BOOL focus, UINT frameState, CRect rect,
                                                           CRect& content)
{
    FillBackground(dc, content);
    CRect frame = Shrunk(rect, focus && !(frameState & DFCS_PUSHED) ? 1 : 0);
    dc.DrawFrameControl(frame, DFC_BUTTON, frameState);
    if (focus)
        dc.Draw3dRect(rect, ::GetSysColor(COLOR_BTNTEXT), ::GetSysColor(COLOR_BTNTEXT));
    content = Shrunk(content, kClassicBorder);
}

template <class Window>
void CButtonVE_Base<Window>::DrawContent(CDC& dc, HTHEME theme, int uiState, CRect client, CRect content,
                                         CRect textRect, int format, BOOL enabled)
{
    const qx::ScopedSelect font(dc, GetTextFont());
    DrawTextContent(dc, theme, uiState, client, content, textRect, format, enabled, WindowTextOf(*this));
}

template <class Window>
void CButtonVE_Base<Window>::DrawTextContent(CDC& dc, HTHEME theme, int uiState, CRect, CRect, CRect textRect,
                                             int format, BOOL enabled, CString text)
{
    if (text.IsEmpty())
        return;
    const qx::ScopeExit restoreMode([&dc, mode = dc.SetBkMode(TRANSPARENT)] { dc.SetBkMode(mode); });

    // DrawText aligns only single lines vertically.
    CRect measured = textRect;
    dc.DrawText(text, measured, DT_CALCRECT | (format & DT_SINGLELINE));
    if (format & DT_VCENTER)
        textRect.top += (textRect.Height() - measured.Height()) / 2;
    else if (format & DT_BOTTOM)
        textRect.top = textRect.bottom - measured.Height();
    format &= ~(DT_VCENTER | DT_BOTTOM);

    if (format & DT_SINGLELINE)
        text.Replace('\n', ' ');
    if (uiState & UISF_HIDEACCEL)
        format |= DT_HIDEPREFIX;

    if (theme)
    {
        const std::wstring wide = text.Wide();
        g_styles.DrawThemeText(theme, dc, BP_PUSHBUTTON, m_nState, wide.c_str(), wide.size(), format, 0, textRect);
        return;
    }
    dc.SetBkColor(m_crBackground);
    if (!enabled)
        return DrawEmbossedText(dc, text, textRect, format);
    dc.SetTextColor(::GetSysColor(COLOR_BTNTEXT));
    dc.DrawText(text, textRect, format);
}

template <class Window>
CSize CButtonVE_Base<Window>::GetTextSize(CDC& dc, CString text, CRect rect, int format)
{
    text = WithoutPrefixes(text);
    if (text.IsEmpty())
        return {};
    if ((format & DT_SINGLELINE) || text.Find('\n') < 0)
        return dc.GetTextExtent(text);

    LONG width = 0;
    CString line;
    for (int index = 0; AfxExtractSubString(line, text, index); ++index)
        width = std::max(width, dc.GetTextExtent(line).cx);
    dc.DrawText(text, rect, DT_CALCRECT);
    return {width, rect.Height()};
}

template <class Window>
void CButtonVE_Base<Window>::AdvanceEffects()
{
    if (m_nFadeSteps > 0)
    {
        --m_nFadeSteps;
        this->Invalidate();
    }
    else if (m_nState == PBS_DEFAULTED)
    {
        m_nPulse = (m_nPulse + 1) % kPulseTicks;
        if (m_nPulse % 2 == 0)
            this->Invalidate();
    }
}

template <class Window>
void CButtonVE_Base<Window>::OnTimer(UINT_PTR id)
{
    // A disabled button is never painted hot, and would be repainted at every tick.
    const BOOL hot = this->IsWindowEnabled() && HitTest();
    if (std::exchange(m_bHot, hot) != hot)
        this->Invalidate();
    if (UseVistaEffects())
        AdvanceEffects();
    Window::OnTimer(id);
}

template <class Window>
int CButtonVE_Base<Window>::OnCreate(CREATESTRUCTA* creation)
{
    if (Window::OnCreate(creation) == -1)
        return -1;
    m_bSelfDeleting = true;
    return 0;
}

template <class Window>
void CButtonVE_Base<Window>::OnDestroy()
{
    if (std::exchange(m_bTimerRunning, false))
        this->KillTimer(kEffectsTimer);
    m_fadeBitmap.Reset();
    Window::OnDestroy();
}

template <class Window>
void CButtonVE_Base<Window>::OnNcDestroy()
{
    const bool selfDeleting = m_bSelfDeleting;
    Window::OnNcDestroy();
    if (selfDeleting)
        delete this;
}

template <class Window>
BOOL CButtonVE_Base<Window>::OnEraseBkgnd(CDC*)
{
    return TRUE;
}

template <class Window>
UINT CButtonVE_Base<Window>::OnGetDlgCode()
{
    if (!this->IsWindowEnabled())
        return DLGC_BUTTON;
    return DLGC_BUTTON | (m_bDefault ? DLGC_DEFPUSHBUTTON : DLGC_UNDEFPUSHBUTTON);
}

template <class Window>
void CButtonVE_Base<Window>::OnSysColorChange()
{
    Window::OnSysColorChange();
    m_fadeBitmap.Reset();
    if (!m_bOwnBackground)
        SetBackgroundColor(CLR_NONE);
    RedrawNow();
}

template <class Window>
LRESULT CButtonVE_Base<Window>::OnSetStyle(WPARAM style, LPARAM redraw)
{
    const BOOL isDefault = (style & BS_TYPEMASK) == BS_DEFPUSHBUTTON;
    if (std::exchange(m_bDefault, isDefault) != isDefault)
        this->Invalidate();
    return this->DefWindowProc(BM_SETSTYLE, (style & ~BS_TYPEMASK) | BS_OWNERDRAW, redraw);
}

template <class Window>
LRESULT CButtonVE_Base<Window>::OnSetCheck(WPARAM check, LPARAM)
{
    m_nCheck = check;
    this->Invalidate();
    return 0;
}

template <class Window>
LRESULT CButtonVE_Base<Window>::OnGetCheck(WPARAM, LPARAM)
{
    return m_nCheck;
}

template <class Window>
LRESULT CButtonVE_Base<Window>::OnUpdateUIState(WPARAM w, LPARAM l)
{
    this->Invalidate();
    return this->DefWindowProc(WM_UPDATEUISTATE, w, l);
}

template class CButtonVE_Base<CButton>;
template class CButtonVE_Base<CWnd>;
