#include "StaticVE.h"

#include <quillex/controls/ControlHelpers.h>
#include <quillex/imaging/DCHelpers.h>

namespace
{

// Shows through an icon, which is unlikely to use it.
constexpr COLORREF kIconBackdrop = RGB(1, 1, 1);

// Also lets the parent set the DC's colours.
HBRUSH AskParentForBrush(const CWnd& control, HDC dc)
{
    const CWnd* parent = control.GetParent();
    return parent ? HBRUSH(parent->SendMessage(WM_CTLCOLORSTATIC, WPARAM(dc), LPARAM(control.m_hWnd))) : nullptr;
}

int WrappedHeight(CDC& dc, const CString& text, int width)
{
    constexpr int kAmpleHeight = 9999;
    CRect rect(0, 0, width, kAmpleHeight);
    dc.DrawText(text, rect, DT_CALCRECT | DT_WORDBREAK);
    return text.IsEmpty() ? 0 : rect.Height();
}

} // namespace

BEGIN_MESSAGE_MAP(CStaticTextVE, CStatic)
    ON_WM_PAINT()
    ON_WM_SYSCOLORCHANGE()
END_MESSAGE_MAP()

CStaticTextVE::CStaticTextVE() : m_crText(::GetSysColor(COLOR_BTNTEXT)), m_crBackground(::GetSysColor(COLOR_BTNFACE)) {}

CStaticTextVE::~CStaticTextVE() = default;

void CStaticTextVE::SetFontColor(COLORREF colour)
{
    m_bOwnTextColour = colour != CLR_NONE;
    m_crText = m_bOwnTextColour ? colour : ::GetSysColor(COLOR_BTNTEXT);
}

void CStaticTextVE::SetBackgroundColor(COLORREF colour)
{
    m_bOwnBackground = colour != CLR_NONE;
    m_crBackground = m_bOwnBackground ? colour : ::GetSysColor(COLOR_BTNFACE);
}

void CStaticTextVE::SetFontScale(double scale)
{
    const LOGFONTA font = ScaledMessageFont(scale);
    m_font.CreateFontIndirect(&font);
    Invalidate();
}

HGDIOBJ CStaticTextVE::EnsureFont()
{
    if (!m_font.m_hObject)
        SetFontScale(1.0);
    return m_font.m_hObject;
}

int CStaticTextVE::AdjustClientRect(CDC* dc, CRect* windowRect)
{
    const qx::ScopedSelect font(*dc, EnsureFont());
    const CClientRect client(this);
    const int growth = WrappedHeight(*dc, WindowTextOf(*this), client.Width()) - client.Height();
    if (growth <= 0)
        return 0;

    const CWindowRect window(this);
    if (windowRect)
        *windowRect = window;
    SetWindowPos(nullptr, 0, 0, window.Width(), window.Height() + growth, SWP_NOMOVE | SWP_NOZORDER);
    Invalidate();
    return growth;
}

void CStaticTextVE::OnPaint()
{
    EnsureFont();
    CPaintDC dc(this);
    CRect rect = CClientRect(this);
    const HBRUSH brush = AskParentForBrush(*this, dc);
    FillWithBrushOrColour(dc, rect, m_bOwnBackground ? nullptr : brush, m_crBackground);

    const qx::ScopedSelect font(dc, m_font.m_hObject);
    rect.top -= HalfLeading(dc);
    if (m_bOwnTextColour)
        dc.SetTextColor(m_crText);
    if (m_bOwnBackground)
        dc.SetBkColor(m_crBackground);

    const CString text = WindowTextOf(*this);
    rect.top += std::max(rect.Height() - WrappedHeight(dc, text, rect.Width()), 0) / 2;
    dc.DrawText(text, rect, DT_WORDBREAK);
}

void CStaticTextVE::OnSysColorChange()
{
    CStatic::OnSysColorChange();
    if (!m_bOwnBackground)
        SetBackgroundColor(CLR_NONE);
}

BEGIN_MESSAGE_MAP(CStaticImageVE, CStatic)
    ON_WM_PAINT()
    ON_WM_SYSCOLORCHANGE()
    ON_MESSAGE(STM_SETIMAGE, &CStaticImageVE::OnSetPicture)
    ON_MESSAGE(STM_SETICON, &CStaticImageVE::OnSetPicture)
END_MESSAGE_MAP()

CStaticImageVE::CStaticImageVE() : m_crBackground(::GetSysColor(COLOR_BTNFACE)) {}

CStaticImageVE::~CStaticImageVE() = default;

void CStaticImageVE::SetTransparentColor(COLORREF colour)
{
    m_crTransparent = colour;
}

void CStaticImageVE::SetBackgroundColor(COLORREF colour)
{
    m_bOwnBackground = colour != CLR_NONE;
    m_crBackground = m_bOwnBackground ? colour : ::GetSysColor(COLOR_BTNFACE);
}

void CStaticImageVE::SetImageShadow(BOOL shadow)
{
    m_bShadow = shadow;
    Invalidate();
}

CSize CStaticImageVE::GetImageSize() const
{
    return PictureSize(GetBitmap(), GetIcon());
}

void CStaticImageVE::OnPaint()
{
    CPaintDC dc(this);
    const Picture picture{GetBitmap(), GetIcon()};
    const CRect imageRect(CPoint(), GetImageSize());
    CRect withShadow = imageRect + CPoint(1, 1);
    withShadow.InflateRect(2, 2);

    const HBRUSH brush = AskParentForBrush(*this, dc);
    FillWithBrushOrColour(dc, picture ? withShadow : CClientRect(this), m_bOwnBackground ? nullptr : brush,
                          m_crBackground);
    DrawPicture(dc, picture, imageRect, m_crTransparent, kIconBackdrop, IsWindowEnabled(), m_bShadow);
}

// The plain static draws a new picture at once, where its own style places it, and this control's painting would leave
// that copy beside its own.
LRESULT CStaticImageVE::OnSetPicture(WPARAM, LPARAM)
{
    const bool visible = IsWindowVisible();
    if (visible)
        SetRedraw(FALSE);
    const LRESULT previous = Default();
    if (visible)
        SetRedraw(TRUE);
    Invalidate();
    return previous;
}

void CStaticImageVE::OnSysColorChange()
{
    CStatic::OnSysColorChange();
    if (!m_bOwnBackground)
        SetBackgroundColor(CLR_NONE);
}
