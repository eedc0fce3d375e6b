#include "XTaskDialogControls.h"

#include "Fill.h"

#include <string>

namespace
{

constexpr int kLinkMargin = 10;
constexpr int kLinkIconSize = 16;
constexpr int kLinkIconAdvance = 26;
constexpr int kTitleToNote = 15;
constexpr int kCornerSize = 6;

void FillClient(HWND window, HDC dc, COLORREF colour)
{
    RECT client;
    ::GetClientRect(window, &client);
    qx::FillSolid(dc, client, colour);
}

// A link's text is a title, and after the first line break a note.
struct LinkText
{
    explicit LinkText(const CString& text)
    {
        const int lineBreak = text.Find('\n');
        hasNote = lineBreak >= 0;
        title = hasNote ? text.Left(lineBreak) : text;
        if (hasNote && title.GetLength() > 0 && title[title.GetLength() - 1] == '\r')
            title = title.Left(title.GetLength() - 1);
        note = hasNote ? text.Mid(lineBreak + 1) : CString();
    }

    CString title, note;
    bool hasNote;
};

bool IsLinkControl(HWND window)
{
    char name[16] = "";
    ::GetClassNameA(window, name, sizeof name);
    return ::lstrcmpiA(name, "SysLink") == 0;
}

int TextHeight(HDC dc, HFONT font, const CString& text, int width, UINT flags)
{
    const qx::ScopedSelect select(dc, font);
    RECT rect{0, 0, width, 0};
    ::DrawTextA(dc, text, text.GetLength(), &rect, flags | DT_CALCRECT);
    return rect.bottom - rect.top;
}

} // namespace

void CXTaskDialogStatic::Init(DWORD textColour, DWORD backgroundColour, HBRUSH* brush)
{
    m_textColour = textColour;
    m_backgroundColour = backgroundColour;
    m_pBrush = brush;
}

LRESULT CXTaskDialogStatic::OnCtlColorStatic(UINT, WPARAM w, LPARAM, BOOL&)
{
    const HDC dc = reinterpret_cast<HDC>(w);
    ::SetBkColor(dc, m_backgroundColour);
    ::SetTextColor(dc, m_textColour);
    // Some link controls delete the brush that they are given, which would take the dialog's own from every other
    // control of that colour. The DC's brush cannot be deleted.
    if (IsLinkControl(m_hWnd))
    {
        ::SetDCBrushColor(dc, m_backgroundColour);
        return reinterpret_cast<LRESULT>(::GetStockObject(DC_BRUSH));
    }
    return reinterpret_cast<LRESULT>(m_pBrush ? *m_pBrush : nullptr);
}

LRESULT CXTaskDialogStatic::OnEraseBkgnd(UINT, WPARAM w, LPARAM, BOOL&)
{
    FillClient(m_hWnd, reinterpret_cast<HDC>(w), m_backgroundColour);
    return 1;
}

void CXTaskDialogButton::Init(DWORD eraseColour, HBRUSH* brush)
{
    m_eraseColour = eraseColour;
    m_pBrush = brush;
}

LRESULT CXTaskDialogButton::OnCtlColorStatic(UINT, WPARAM w, LPARAM, BOOL&)
{
    ::SetBkMode(reinterpret_cast<HDC>(w), TRANSPARENT);
    return reinterpret_cast<LRESULT>(m_pBrush ? *m_pBrush : nullptr);
}

LRESULT CXTaskDialogButton::OnEraseBkgnd(UINT, WPARAM w, LPARAM, BOOL&)
{
    FillClient(m_hWnd, reinterpret_cast<HDC>(w), m_eraseColour);
    return 1;
}

LRESULT CXTaskDialogIconStatic::OnPaint(UINT, WPARAM, LPARAM, BOOL&)
{
    PAINTSTRUCT paint;
    const HDC dc = ::BeginPaint(m_hWnd, &paint);
    const int size = m_bLarge ? 32 : 16;
    FillClient(m_hWnd, dc, m_background);
    if (m_pIcon && *m_pIcon)
        ::DrawIconEx(dc, 0, 0, *m_pIcon, size, size, 0, nullptr, DI_NORMAL);
    ::EndPaint(m_hWnd, &paint);
    return 0;
}

CXTaskDialogCommandLink::CXTaskDialogCommandLink(const CXTaskDialogCommandLink& other)
    : CWindowImpl<CXTaskDialogCommandLink, CWindow, CWinTraits<0x56000000>>(other)
{
    *this = other;
}

CXTaskDialogCommandLink& CXTaskDialogCommandLink::operator=(const CXTaskDialogCommandLink& other)
{
    if (this == &other)
        return *this;
    m_hShield = other.m_hShield;
    m_hArrow = other.m_hArrow;
    m_hHotArrow = other.m_hHotArrow;
    m_bHot = other.m_bHot;
    m_bTracking = other.m_bTracking;
    m_hTitleFont = other.m_hTitleFont;
    m_hNoteFont = other.m_hNoteFont;
    m_bShield = other.m_bShield;
    // Sharing the other's pens would free them twice.
    if (other.m_normalPen)
        CreatePens();
    else
    {
        m_focusPen.Reset();
        m_hotPen.Reset();
        m_normalPen.Reset();
    }
    return *this;
}

BOOL CXTaskDialogCommandLink::CreatePens()
{
    m_focusPen.Reset(::CreatePen(PS_SOLID, 1, kFocusColour));
    m_hotPen.Reset(::CreatePen(PS_SOLID, 1, kHotColour));
    m_normalPen.Reset(::CreatePen(PS_SOLID, 1, kNormalColour));
    return m_focusPen && m_hotPen && m_normalPen;
}

BOOL CXTaskDialogCommandLink::Init(HFONT titleFont, HFONT noteFont, HICON shield, HICON arrow, HICON hotArrow)
{
    m_hTitleFont = titleFont;
    m_hNoteFont = noteFont;
    m_hShield = shield;
    m_hArrow = arrow;
    m_hHotArrow = hotArrow;
    return CreatePens();
}

void CXTaskDialogCommandLink::SetShieldIcon(BOOL shield)
{
    m_bShield = shield;
    Invalidate();
}

HICON CXTaskDialogCommandLink::ButtonImage() const
{
    return m_hWnd ? reinterpret_cast<HICON>(::SendMessageA(m_hWnd, BM_GETIMAGE, IMAGE_ICON, 0)) : nullptr;
}

void CXTaskDialogCommandLink::UpdateIcon(BOOL hot)
{
    const HICON image = ButtonImage();
    if (!image)
        return;
    if (hot && image == m_hArrow)
        SendMessage(BM_SETIMAGE, IMAGE_ICON, reinterpret_cast<LPARAM>(m_hHotArrow));
    else if (!hot && image == m_hHotArrow)
        SendMessage(BM_SETIMAGE, IMAGE_ICON, reinterpret_cast<LPARAM>(m_hArrow));
}

int CXTaskDialogCommandLink::MeasureCommandLink(HDC dc, HFONT titleFont, HFONT noteFont, const CString& text, int width)
{
    const LinkText parts(text);
    const int title = TextHeight(dc, titleFont, parts.title, width, DT_SINGLELINE);
    if (!parts.hasNote)
        return title + 20;
    return title + 25 + TextHeight(dc, noteFont, parts.note, width, DT_WORDBREAK | DT_NOPREFIX);
}

LRESULT CXTaskDialogCommandLink::OnMouseMove(UINT, WPARAM, LPARAM, BOOL& handled)
{
    if (!m_bHot)
    {
        m_bHot = TRUE;
        UpdateIcon(TRUE);
        Invalidate();
    }
    if (!m_bTracking)
    {
        TRACKMOUSEEVENT track{sizeof track, TME_LEAVE, m_hWnd, 0};
        m_bTracking = ::TrackMouseEvent(&track);
    }
    handled = FALSE;
    return 0;
}

LRESULT CXTaskDialogCommandLink::OnMouseLeave(UINT, WPARAM, LPARAM, BOOL&)
{
    m_bHot = FALSE;
    m_bTracking = FALSE;
    UpdateIcon(FALSE);
    Invalidate();
    return 0;
}

LRESULT CXTaskDialogCommandLink::OnUpdateUIState(UINT, WPARAM, LPARAM, BOOL& handled)
{
    Invalidate();
    handled = FALSE;
    return 0;
}

LRESULT CXTaskDialogCommandLink::OnDrawItem(UINT, WPARAM, LPARAM l, BOOL&)
{
    const auto& item = *reinterpret_cast<const DRAWITEMSTRUCT*>(l);
    const HDC dc = item.hDC;
    const RECT r = item.rcItem;
    const int savedState = ::SaveDC(dc);

    qx::FillSolid(dc, r, kNormalColour);
    const bool focused = item.itemState & ODS_FOCUS, pressed = item.itemState & ODS_SELECTED;
    ::SelectObject(dc, ::GetStockObject(NULL_BRUSH));
    ::SelectObject(dc, m_bHot ? m_hotPen.Get() : focused ? m_focusPen.Get() : m_normalPen.Get());
    ::RoundRect(dc, r.left, r.top, r.right, r.bottom, kCornerSize, kCornerSize);
    if (pressed)
        qx::FillSolid(dc, {r.left + 1, r.top + 1, r.right - 1, r.bottom - 1}, kPressedColour);

    const LRESULT uiState = SendMessage(WM_QUERYUISTATE);
    if (focused && !(uiState & UISF_HIDEFOCUS))
    {
        const int dx = 2 * ::GetSystemMetrics(SM_CXBORDER), dy = 3 * ::GetSystemMetrics(SM_CYBORDER);
        const RECT focus{r.left + dx, r.top + dy, r.right - dx, r.bottom - dy};
        ::DrawFocusRect(dc, &focus);
    }

    int x = r.left + kLinkMargin;
    const int height = r.bottom - r.top;
    if (const HICON image = ButtonImage())
    {
        ::DrawIconEx(dc, x, r.top + (height - kLinkIconSize) / 2, image, kLinkIconSize, kLinkIconSize, 0, nullptr,
                     DI_NORMAL);
        x += kLinkIconAdvance;
    }

    ::SetTextColor(dc, m_bHot && !pressed ? kHotTextColour : kTextColour);
    ::SetBkMode(dc, TRANSPARENT);
    const UINT prefix = (uiState & UISF_HIDEACCEL) ? DT_HIDEPREFIX : 0;

    CString text;
    const int length = ::GetWindowTextLengthA(m_hWnd);
    std::string buffer(length + 1, '\0');
    ::GetWindowTextA(m_hWnd, buffer.data(), length + 1);
    text = buffer.c_str();
    const LinkText parts(text);
    const int right = r.right - kLinkMargin;
    ::SelectObject(dc, m_hTitleFont);
    RECT title{x, 0, right, 0};
    ::DrawTextA(dc, parts.title, parts.title.GetLength(), &title, DT_SINGLELINE | DT_CALCRECT | prefix);
    const int titleHeight = title.bottom - title.top;
    if (parts.hasNote)
    {
        title = {x, r.top + kLinkMargin, right, r.top + kLinkMargin + titleHeight};
        ::DrawTextA(dc, parts.title, parts.title.GetLength(), &title, DT_SINGLELINE | prefix);
        ::SelectObject(dc, m_hNoteFont);
        RECT note{x, 0, right, 0};
        ::DrawTextA(dc, parts.note, parts.note.GetLength(), &note, DT_WORDBREAK | DT_NOPREFIX | DT_CALCRECT);
        const int top = r.top + titleHeight + kTitleToNote;
        note = {x, top, right, top + note.bottom - note.top};
        ::DrawTextA(dc, parts.note, parts.note.GetLength(), &note, DT_WORDBREAK | DT_NOPREFIX);
    }
    else
    {
        const int top = r.top + (height - titleHeight) / 2;
        title = {x, top, right, top + titleHeight};
        ::DrawTextA(dc, parts.title, parts.title.GetLength(), &title, DT_SINGLELINE | prefix);
    }
    ::RestoreDC(dc, savedState);
    return TRUE;
}
