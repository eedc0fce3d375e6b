/*
 * Draws an owner-drawn button as a colour swatch with a drop-down arrow and runs the popup that
 * changes the colour. A click opens the popup, whose hover and ending messages come back here,
 * update the stored colour as needed and go on to the parent. Fill and text colour are stored
 * separately, and the selection mode decides which one the popup edits. The parent may destroy the
 * button while handling a message, so the handle is checked before another message follows.
 */
#include "ColourPicker.h"

#include "ControlHelpers.h"

#include <quillex/imaging/DCHelpers.h>

namespace
{

CSize EdgeSize()
{
    return {::GetSystemMetrics(SM_CXEDGE), ::GetSystemMetrics(SM_CYEDGE)};
}

} // namespace

IMPLEMENT_DYNCREATE(CColourPicker, CButton)

BEGIN_MESSAGE_MAP(CColourPicker, CButton)
    ON_WM_CREATE()
    ON_CONTROL_REFLECT_EX(BN_CLICKED, &CColourPicker::OnClicked)
    ON_MESSAGE(kColourChangedMessage, &CColourPicker::OnColourHovered)
    ON_MESSAGE(kColourChosenMessage, &CColourPicker::OnColourChosen)
    ON_MESSAGE(kColourCancelledMessage, &CColourPicker::OnColourCancelled)
END_MESSAGE_MAP()

CColourPicker::CColourPicker() : m_crBk(::GetSysColor(COLOR_BTNFACE)), m_crText(::GetSysColor(COLOR_BTNTEXT)) {}

CColourPicker::~CColourPicker() = default;

COLORREF CColourPicker::GetColour() const
{
    return m_nSelectionMode == kTextMode ? m_crText : m_crBk;
}

void CColourPicker::SetColour(COLORREF colour)
{
    if (m_nSelectionMode == kTextMode)
        SetTextColour(colour);
    else
        SetBkColour(colour);
}

void CColourPicker::SetBkColour(COLORREF colour)
{
    m_crBk = colour;
    RedrawWindow();
}

void CColourPicker::SetTextColour(COLORREF colour)
{
    m_crText = colour;
    RedrawWindow();
}

void CColourPicker::PreSubclassWindow()
{
    MakeOwnerDrawn(*this);
    CButton::PreSubclassWindow();
    // Repeated in OnCreate, which a control subclassed from a dialog never reaches.
    SetWindowSize();
}

int CColourPicker::OnCreate(CREATESTRUCTA* creation)
{
    if (CButton::OnCreate(creation) == -1)
        return -1;
    SetWindowSize();
    return 0;
}

void CColourPicker::SetWindowSize()
{
    constexpr int kEdgesPerArrow = 5;
    const CSize edge = EdgeSize();
    // With edges of 2 and thumbs of 17 the arrow is 17, since 5 * 2 is less. The button is then at
    // least 2 * (17 + 2) = 38 wide and exactly 17 + 2 * 2 = 21 high, whatever height it was given.
    const int arrow = std::max<int>({::GetSystemMetrics(SM_CXHTHUMB), ::GetSystemMetrics(SM_CYVTHUMB),
                                     kEdgesPerArrow * edge.cx, kEdgesPerArrow * edge.cy});
    const int width = std::max<int>(CWindowRect(this).Width(), 2 * (arrow + edge.cx));
    SetWindowPos(nullptr, 0, 0, width, arrow + 2 * edge.cy, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    m_rcArrow = CRect(CPoint(width - edge.cx - arrow, edge.cy), CSize(arrow, arrow));
}

bool CColourPicker::TellParent(UINT message, COLORREF colour) const
{
    // Copied because the object may be gone once the parent's handler returns.
    const HWND self = m_hWnd;
    ::SendMessageA(::GetParent(self), message, colour, GetDlgCtrlID());
    return ::IsWindow(self);
}

BOOL CColourPicker::OnClicked()
{
    const CWindowRect button(this);
    auto popup = std::make_unique<CColourPopup>();
    m_bPopupOpen = popup->Create(CPoint(button.left, button.bottom), GetColour(), this, nullptr, m_sCustomText);
    if (m_bPopupOpen)
    {
        // From here on it deletes itself with its window.
        popup.release();
        Invalidate();
        TellParent(kColourDropDownMessage, GetColour());
    }
    return TRUE;
}

LRESULT CColourPicker::OnColourHovered(WPARAM colour, LPARAM)
{
    if (m_bTrackSelection)
        SetColour(colour);
    TellParent(kColourChangedMessage, colour);
    return TRUE;
}

bool CColourPicker::CloseUp(UINT ending, COLORREF colour)
{
    // Cleared before SetColour, whose RedrawWindow paints at once, so the arrow shows released
    // before the parent hears of it.
    m_bPopupOpen = FALSE;
    SetColour(colour);
    return TellParent(kColourCloseUpMessage, colour) && TellParent(ending, colour);
}

LRESULT CColourPicker::OnColourChosen(WPARAM colour, LPARAM)
{
    // Compared before CloseUp overwrites the colour. With tracking on, a hovered cell is already
    // stored, so choosing it counts as no change; its change message went out during the hover.
    const bool changed = colour != GetColour();
    if (CloseUp(kColourChosenMessage, colour) && changed)
        TellParent(kColourChangedMessage, colour);
    return TRUE;
}

LRESULT CColourPicker::OnColourCancelled(WPARAM colour, LPARAM)
{
    // The popup sends the colour it was opened with, which undoes what tracking has shown.
    CloseUp(kColourCancelledMessage, colour);
    return TRUE;
}

void CColourPicker::DrawItem(DRAWITEMSTRUCT* item)
{
    CDC& dc = *CDC::FromHandle(item->hDC);
    const CSavedDC saved(&dc);
    const bool pressed = m_bPopupOpen || (item->itemState & ODS_SELECTED);
    const bool disabled = item->itemState & ODS_DISABLED;
    dc.DrawFrameControl(CRect(m_rcArrow), DFC_SCROLL,
                        DFCS_SCROLLDOWN | (pressed ? DFCS_PUSHED : 0) | (disabled ? DFCS_INACTIVE : 0));

    CRect swatch = item->rcItem;
    dc.DrawEdge(swatch, EDGE_SUNKEN, BF_RECT);
    swatch.DeflateRect(EdgeSize());
    // A 100 x 21 button with edges of 2 and an arrow of 17 leaves the swatch from 2 to 81, where
    // the arrow begins.
    swatch.right -= m_rcArrow.Width();
    dc.FillSolidRect(swatch, disabled || m_crBk == CLR_DEFAULT ? ::GetSysColor(COLOR_BTNFACE) : m_crBk);

    constexpr UINT kFormat = DT_CENTER | DT_VCENTER | DT_SINGLELINE;
    dc.SetBkMode(TRANSPARENT);
    dc.SetTextColor(m_crText == CLR_DEFAULT ? RGB(0, 0, 0) : m_crText);
    if (disabled)
        DrawEmbossedText(dc, WindowTextOf(*this), swatch, kFormat);
    else
        dc.DrawText(WindowTextOf(*this), swatch, kFormat);

    if (item->itemState & ODS_FOCUS)
    {
        swatch.DeflateRect(1, 1);
        dc.DrawFocusRect(swatch);
    }
}
