/*
 * An owner-drawn push button with an arrow on its right that opens the button's own menu or posts
 * a command to the parent. Mouse and key handlers change a few flags, mostly through SetLook,
 * which repaints, and DrawItem turns them into a picture: themed or classic face first, then
 * image, caption and arrow on top. Menu items or a command id must be set before SetSplit, which
 * otherwise leaves the button unsplit. Parent code run from a handler may destroy the button, so
 * handlers check the window handle afterwards or do their own work first.
 */
#include "CoolButton.h"

#include "ControlHelpers.h"

#include <quillex/imaging/DCHelpers.h>

#include <vsstyle.h>

namespace
{

constexpr int kStripWidth = 16;
constexpr int kClassicBorder = 4;
constexpr int kImageInset = 6;
constexpr int kImageGap = 2;
constexpr int kArrowRows = 3;
constexpr COLORREF kBlack = RGB(0, 0, 0);

void FrameInBlack(CDC& dc, const CRect& rect)
{
    dc.Draw3dRect(rect, kBlack, kBlack);
}

} // namespace

BEGIN_MESSAGE_MAP(CCoolButton, CButton)
    ON_WM_LBUTTONDOWN()
    ON_WM_LBUTTONUP()
    ON_WM_MOUSEMOVE()
    ON_MESSAGE(WM_MOUSEHOVER, &CCoolButton::OnMouseHover)
    ON_MESSAGE(WM_MOUSELEAVE, &CCoolButton::OnMouseLeave)
    ON_WM_SYSKEYDOWN()
    ON_WM_SETFOCUS()
    ON_WM_SYSCOLORCHANGE()
    ON_WM_GETDLGCODE()
    ON_MESSAGE(BM_SETSTYLE, &CCoolButton::OnSetStyle)
END_MESSAGE_MAP()

CCoolButton::CCoolButton()
{
    m_menu.CreatePopupMenu();
}

CCoolButton::~CCoolButton() = default;

void CCoolButton::PreSubclassWindow()
{
    // BS_OWNERDRAW takes the place of the default-button type, so that state lives on in
    // m_bDefaultByStyle.
    m_bDefaultByStyle = MakeOwnerDrawn(*this);
    CButton::PreSubclassWindow();
}

BOOL CCoolButton::AddMenuItem(UINT id, CString text, UINT flags)
{
    const BOOL added = m_menu.AppendMenu(flags, id, text);
    m_bHasMenu = m_bHasMenu || added;
    return added;
}

void CCoolButton::SetIDs(UINT firstId, UINT menuCommandId)
{
    m_nFirstId = firstId;
    m_nMenuCommandId = menuCommandId;
}

void CCoolButton::SetSplit(BOOL split)
{
    // Without a menu or command the request is dropped, not remembered for later.
    m_bSplit = split && (m_bHasMenu || m_nMenuCommandId);
}

void CCoolButton::SetAsDefaultBtn(BOOL isDefault)
{
    m_bDefaultByHost = isDefault;
}

BOOL CCoolButton::SetButtonImage(UINT bitmapId, COLORREF transparent)
{
    CBitmap bitmap;
    if (!bitmap.LoadBitmap(bitmapId))
        return FALSE;
    const CSize size = PictureSize(bitmap, nullptr);
    const char* const name = MAKEINTRESOURCEA(bitmapId);
    const HINSTANCE module = AfxFindResourceHandle(name, RT_BITMAP);
    // The bitmap's full width is the width of one image, so the list holds a single picture. The
    // old list is given up only after this succeeds.
    const HIMAGELIST images = ::ImageList_LoadImageA(module, name, size.cx, 0, transparent, IMAGE_BITMAP, 0);
    if (!images)
        return FALSE;

    m_imageList.DeleteImageList();
    m_imageList.Attach(images);
    m_imageSize = size;

    // DrawState embosses whatever is not white.
    COLORMAP toWhite{transparent, RGB(255, 255, 255)};
    const qx::UniqueGdi<HBITMAP> mapped(::CreateMappedBitmap(module, bitmapId, 0, &toWhite, 1));
    m_disabledImage.Reset(static_cast<HBITMAP>(::CopyImage(mapped.Get(), IMAGE_BITMAP, size.cx, size.cy, 0)));
    return TRUE;
}

void CCoolButton::SetLook(bool& flag, bool value)
{
    if (std::exchange(flag, value) != value)
        Invalidate();
}

void CCoolButton::ClearButtonPushed()
{
    SetLook(m_bPushed, false);
    SetLook(m_bMenuPushed, false);
}

BOOL CCoolButton::HitMenuBtn(CPoint point) const
{
    CRect strip = CWindowRect(this);
    ScreenToClient(strip);
    // In a button 100 wide the strip takes x from 84 to 99.
    strip.left = strip.right - kStripWidth;
    return (m_bHasMenu || m_nMenuCommandId) && strip.PtInRect(point);
}

BOOL CCoolButton::OnMenuBtn()
{
    if (!m_bHasMenu && !m_nMenuCommandId)
        return FALSE;

    const HWND self = m_hWnd;
    SetLook(m_bMenuPushed, true);
    // The command is posted, so its handler runs after this one has returned. The pushed look
    // stays until the next press or release, or until ClearButtonPushed runs; with a menu it ends
    // with the menu.
    if (!m_bHasMenu)
    {
        ::PostMessageA(::GetParent(self), WM_COMMAND, m_nMenuCommandId, 0);
        return TRUE;
    }
    const CWindowRect button(this);
    // Runs its own loop until the menu closes, during which the button can be destroyed.
    m_menu.TrackPopupMenu(TPM_LEFTALIGN, button.left, button.bottom, GetParent());
    if (::IsWindow(self))
        SetLook(m_bMenuPushed, false);
    return TRUE;
}

void CCoolButton::OnLButtonDown(UINT, CPoint point)
{
    SetFocus();
    if (m_bMenuPushed)
        SetLook(m_bMenuPushed, false);
    else if (m_bSplit && !HitMenuBtn(point))
    {
        // Left of the strip a split button behaves as an ordinary one; Default lets the system
        // handle the press and later the click.
        SetLook(m_bPushed, true);
        Default();
    }
    else
        OnMenuBtn();
}

void CCoolButton::OnLButtonUp(UINT, CPoint)
{
    // Done before Default, which can notify the parent of the click; nothing may follow that, as
    // the button may be gone.
    ClearButtonPushed();
    Default();
}

void CCoolButton::OnMouseMove(UINT, CPoint point)
{
    ClientToScreen(&point);
    // While the button has the capture, moves arrive from outside too, so the window under the
    // pointer is looked up.
    if (m_bPushed && ::WindowFromPoint(point) != m_hWnd)
        SetLook(m_bPushed, false);
    if (!m_bTracking)
    {
        // A request is used up when the pointer leaves, so OnMouseLeave clears m_bTracking and the
        // next move asks again. The hover time is 1 ms.
        TRACKMOUSEEVENT request{sizeof request, TME_HOVER | TME_LEAVE, m_hWnd, 1};
        m_bTracking = ::TrackMouseEvent(&request);
    }
    Default();
}

LRESULT CCoolButton::OnMouseHover(WPARAM, LPARAM)
{
    SetLook(m_bHover, true);
    return 0;
}

LRESULT CCoolButton::OnMouseLeave(WPARAM, LPARAM)
{
    m_bHover = m_bTracking = false;
    Invalidate(FALSE);
    return 0;
}

void CCoolButton::OnSysKeyDown(UINT key, UINT, UINT)
{
    const HWND self = m_hWnd;
    // Alt+Down opens the menu, as in a combo box.
    if (key == VK_DOWN)
        OnMenuBtn();
    if (::IsWindow(self))
        Default();
}

void CCoolButton::OnSetFocus(CWnd* previous)
{
    CButton::OnSetFocus(previous);
    Invalidate();
}

void CCoolButton::OnSysColorChange()
{
    CButton::OnSysColorChange();
    Invalidate();
}

UINT CCoolButton::OnGetDlgCode()
{
    // An owner-drawn button does not say whether it is the default one, so the answer is added for
    // the dialog's handling of Enter.
    return Default() | (m_bDefaultByStyle ? DLGC_DEFPUSHBUTTON : DLGC_UNDEFPUSHBUTTON);
}

LRESULT CCoolButton::OnSetStyle(WPARAM style, LPARAM redraw)
{
    constexpr WPARAM kTypeBits = 0x1F;
    m_bDefaultByStyle = style & BS_DEFPUSHBUTTON;
    // The dialog sends this when the default button changes. Passing the type on would end the
    // owner drawing, so only the flag is kept: BS_DEFPUSHBUTTON goes on as BS_OWNERDRAW.
    return DefWindowProc(BM_SETSTYLE, (style & ~kTypeBits) | BS_OWNERDRAW, redraw);
}

void CCoolButton::DrawItem(DRAWITEMSTRUCT* item)
{
    if (item->CtlType != ODT_BUTTON)
        return;
    CDC& dc = *CDC::FromHandle(item->hDC);
    const CSavedDC saved(&dc);

    CRect content;
    if (const HTHEME theme = m_styles.OpenThemeData(m_hWnd, L"Button"))
    {
        const qx::ScopeExit close([&] { m_styles.CloseThemeData(theme); });
        if (!DrawThemedFace(dc, theme, *item, content))
            return;
    }
    else
        content = DrawClassicFace(dc, *item);

    const bool enabled = !(item->itemState & ODS_DISABLED);
    DrawImage(dc, enabled);
    DrawCaption(dc, content, enabled);
    DrawDropDownPart(dc, item->rcItem, enabled);
}

// A classic button of 100 x 24 comes in with the content (4, 4, 96, 20). Pushed, it moves to (5,
// 5, 97, 21), and if it is also split the right side ends at 81.
CRect CCoolButton::MainPart(CRect content) const
{
    if (m_bPushed && !m_bMenuPushed)
        content.OffsetRect(1, 1);
    if (m_bSplit)
        content.right -= kStripWidth;
    return content;
}

bool CCoolButton::DrawThemedFace(CDC& dc, HTHEME theme, const DRAWITEMSTRUCT& item, CRect& content) const
{
    int state = item.itemState & ODS_SELECTED ? PBS_PRESSED : PBS_NORMAL;
    if (m_bHover)
        state = PBS_HOT;
    else if (m_bDefaultByHost || m_bDefaultByStyle)
        state = PBS_DEFAULTED;

    if (FAILED(m_styles.DrawThemeBackground(theme, dc, BP_PUSHBUTTON, state, &item.rcItem, nullptr)) ||
        FAILED(m_styles.GetThemeBackgroundContentRect(theme, dc, BP_PUSHBUTTON, state, &item.rcItem, content)))
        return false;
    // Drawn before MainPart narrows the content, so the dots go round the strip as well.
    if (((item.itemState & ODS_FOCUS) || m_bPushed) && !m_bMenuPushed)
        dc.DrawFocusRect(content);
    content = MainPart(content);
    return true;
}

CRect CCoolButton::DrawClassicFace(CDC& dc, const DRAWITEMSTRUCT& item) const
{
    const CRect rect = item.rcItem;
    CRect face = rect, content = rect;
    if (m_bDefaultByHost)
        face.DeflateRect(1, 1);
    content.DeflateRect(kClassicBorder, kClassicBorder);
    content = MainPart(content);

    const bool sunken = m_bPushed && !m_bMenuPushed;
    dc.FillSolidRect(rect, ::GetSysColor(COLOR_BTNFACE));
    if (!sunken)
        dc.DrawFrameControl(face, DFC_BUTTON, DFCS_BUTTONPUSH);
    if ((m_bDefaultByHost || m_bPushed) && !(item.itemState & ODS_DISABLED))
    {
        FrameInBlack(dc, rect);
        if (sunken)
            FrameInBlack(dc, face);
    }
    if ((item.itemState & ODS_FOCUS) || m_bPushed)
    {
        FrameInBlack(dc, rect);
        // The frames leave black as the background colour, on which the dots would not show.
        dc.SetBkColor(::GetSysColor(COLOR_BTNFACE));
        if (!m_bMenuPushed)
            dc.DrawFocusRect(content);
    }
    return content;
}

void CCoolButton::DrawImage(CDC& dc, bool enabled)
{
    if (!m_imageList.m_hImageList)
        return;
    const int at = kImageInset + m_bPushed;
    if (enabled)
        m_imageList.Draw(&dc, 0, {at, at}, ILD_TRANSPARENT);
    else
        ::DrawStateA(dc, nullptr, nullptr, LPARAM(m_disabledImage.Get()), 0, at, at, m_imageSize.cx, m_imageSize.cy,
                     DST_BITMAP | DSS_DISABLED);
}

void CCoolButton::DrawCaption(CDC& dc, CRect content, bool enabled) const
{
    constexpr UINT kFormat = DT_CENTER | DT_VCENTER | DT_SINGLELINE;
    // An image 16 wide moves the left side by 18. MainPart has already cut the strip off a split
    // button; for the others it is kept free here.
    content.DeflateRect(m_imageSize.cx + kImageGap, 0, m_bSplit ? 0 : kStripWidth, 0);
    dc.SetBkMode(TRANSPARENT);
    if (!enabled)
        return DrawEmbossedText(dc, WindowTextOf(*this), content, kFormat, COLOR_WINDOW, COLOR_GRAYTEXT);
    dc.SetTextColor(::GetSysColor(COLOR_WINDOWTEXT));
    dc.DrawText(WindowTextOf(*this), content, kFormat);
}

void CCoolButton::DrawDropDownPart(CDC& dc, CRect strip, bool enabled) const
{
    strip.DeflateRect(2, 2);
    strip.left = strip.right - kStripWidth;
    if (m_bSplit)
    {
        dc.FillSolidRect(strip.left, strip.top, 1, strip.Height(), ::GetSysColor(COLOR_3DSHADOW));
        dc.FillSolidRect(strip.left + 1, strip.top, 1, strip.Height(), ::GetSysColor(COLOR_3DHILIGHT));
    }

    const CPoint tip = strip.CenterPoint() + CPoint(m_bPushed, kArrowRows + m_bPushed);
    dc.SetPixel(tip, kBlack);
    // In a 100 x 24 button that is not pushed, the strip runs from 82 to 98 and the tip is at (90,
    // 15); the rows above it are 3, 5 and 7 wide, at y = 14, 13 and 12.
    for (int row = 1; row <= kArrowRows; ++row)
        dc.FillSolidRect(tip.x - row, tip.y - row, 2 * row + 1, 1,
                         ::GetSysColor(enabled ? COLOR_WINDOWTEXT : COLOR_GRAYTEXT));

    if (m_bMenuPushed && enabled)
    {
        strip.InflateRect(1, 1);
        dc.DrawEdge(strip, BDR_SUNKENOUTER, BF_RECT);
    }
}
