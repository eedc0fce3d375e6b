#include "ButtonVE.h"

#include <quillex/controls/ControlHelpers.h>

IMPLEMENT_DYNAMIC(CButtonVE, CButton)

BEGIN_MESSAGE_MAP(CButtonVE, CButtonVE_Base<CButton>)
    ON_WM_LBUTTONDBLCLK()
    ON_WM_LBUTTONUP()
    ON_WM_KILLFOCUS()
END_MESSAGE_MAP()

CButtonVE::CButtonVE() = default;
CButtonVE::~CButtonVE() = default;

void CButtonVE::PreSubclassWindow()
{
    m_bDefault = MakeOwnerDrawn(*this);
    CButton::PreSubclassWindow();
}

void CButtonVE::DrawItem(DRAWITEMSTRUCT* item)
{
    if (item->CtlType == ODT_BUTTON)
        Paint(item->hDC, GetState() & BST_PUSHED, ::GetFocus() == m_hWnd, m_bDefault);
}

HFONT CButtonVE::GetTextFont() const
{
    return reinterpret_cast<HFONT>(SendMessage(WM_GETFONT));
}

void CButtonVE::OnLButtonDblClk(UINT flags, CPoint point)
{
    // An owner-drawn button is not pressed by the second of two quick clicks.
    const HWND self = m_hWnd;
    SendMessage(WM_LBUTTONDOWN, flags, MAKELPARAM(point.x, point.y));
    // The press may give the button the focus, and a parent that hears of it may destroy the button.
    if (::IsWindow(self))
        Default();
}

void CButtonVE::OnLButtonUp(UINT, CPoint)
{
    const HWND self = m_hWnd;
    if (GetState() & BST_PUSHED)
    {
        UpdateCheckAfterClick();
        if (m_hOwner != ::GetParent(self))
            Notify(m_hOwner, GetStyle() & BS_NOTIFY ? BN_DOUBLECLICKED : BN_CLICKED);
    }
    // The handler may have destroyed the window, and this object with it.
    if (::IsWindow(self))
        Default();
}

void CButtonVE::OnKillFocus(CWnd*)
{
    Invalidate();
    Default();
}
