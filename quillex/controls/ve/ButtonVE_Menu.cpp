#include "ButtonVE_Menu.h"

#include <quillex/controls/ControlHelpers.h>
#include <quillex/imaging/DCHelpers.h>

namespace
{

constexpr UINT kSubMenuId = UINT(-1);
constexpr UINT kFirstSystemCommand = 0xF000;
constexpr int kLongestItemText = 256;
constexpr int kArrowWidth = 8;
constexpr int kArrowHeight = 4;
constexpr int kArrowGap = 8;

bool IsPressKey(UINT key)
{
    return key == VK_SPACE || key == VK_RETURN;
}

bool IsLeftButtonDown()
{
    return ::GetAsyncKeyState(VK_LBUTTON) < 0;
}

void UpdateMenuItem(CCmdUI& item, CWnd* target)
{
    item.m_nID = item.m_pMenu->GetMenuItemID(item.m_nIndex);
    item.m_pSubMenu = item.m_nID == kSubMenuId ? item.m_pMenu->GetSubMenu(item.m_nIndex) : nullptr;
    // A submenu's first item stands for it.
    if (item.m_pSubMenu)
        item.m_nID = item.m_pSubMenu->GetMenuItemID(0);
    if (item.m_nID != 0 && item.m_nID != kSubMenuId)
        item.DoUpdate(target, !item.m_pSubMenu && item.m_nID < kFirstSystemCommand);
}

// An update handler may add or remove items.
void FollowChangedCount(CCmdUI& item)
{
    const UINT count = std::max(item.m_pMenu->GetMenuItemCount(), 0);
    if (count < item.m_nIndexMax)
    {
        item.m_nIndex -= std::min(item.m_nIndexMax - count, item.m_nIndex + 1);
        while (item.m_nIndex + 1 < count && item.m_pMenu->GetMenuItemID(item.m_nIndex + 1) == item.m_nID)
            ++item.m_nIndex;
    }
    item.m_nIndexMax = count;
}

} // namespace

template <class Button>
CButtonVE_MenuBase<Button>::CButtonVE_MenuBase() = default;

template <class Button>
CButtonVE_MenuBase<Button>::~CButtonVE_MenuBase() = default;

template <class Button>
BOOL CButtonVE_MenuBase<Button>::SetMenu(CMenu* menu)
{
    const int count = menu ? menu->GetMenuItemCount() : 0;
    for (int position = 0; position < count; ++position)
    {
        char text[kLongestItemText] = "";
        MENUITEMINFOA item{.cbSize = sizeof item, .fMask = MIIM_ID | MIIM_TYPE, .dwTypeData = text, .cch = sizeof text};
        if (menu->GetMenuItemInfo(position, &item, TRUE) && item.fType == MFT_STRING)
            AddMenuItem(text, item.wID);
    }
    return count > 0;
}

template <class Button>
BOOL CButtonVE_MenuBase<Button>::SetMenu(UINT resourceId)
{
    CMenu menu;
    return menu.LoadMenu(resourceId) && SetMenu(menu.GetSubMenu(0));
}

template <class Button>
void CButtonVE_MenuBase<Button>::SetMenuResource(UINT resourceId)
{
    m_nMenuResource = resourceId;
}

template <class Button>
void CButtonVE_MenuBase<Button>::AddMenuItem(CString text, UINT id)
{
    m_itemTexts.Add(text);
    m_itemIds.Add(LOWORD(id));
}

template <class Button>
void CButtonVE_MenuBase<Button>::RemoveMenuItem(UINT id)
{
    for (int index = std::min(m_itemTexts.GetSize(), m_itemIds.GetSize()) - 1; index >= 0; --index)
        if (m_itemIds[index] == id)
        {
            m_itemTexts.RemoveAt(index);
            m_itemIds.RemoveAt(index);
        }
}

template <class Button>
void CButtonVE_MenuBase<Button>::RemoveAllMenuItem()
{
    m_itemTexts.RemoveAll();
    m_itemIds.RemoveAll();
}

template <class Button>
bool CButtonVE_MenuBase<Button>::TrackMenu()
{
    const HWND self = this->m_hWnd;
    const CWindowRect button(this);

    CMenu resource, empty;
    CMenu* popup = nullptr;
    if (m_nMenuResource != kNoMenuResource && resource.LoadMenu(m_nMenuResource))
        popup = resource.GetSubMenu(0);
    if (!popup)
    {
        empty.CreatePopupMenu();
        popup = &empty;
    }
    for (int index = 0; index < std::min(m_itemTexts.GetSize(), m_itemIds.GetSize()); ++index)
        popup->AppendMenu(MF_STRING, m_itemIds[index], m_itemTexts[index]);

    NotifyMenuPopup(popup, 0, FALSE);
    if (!::IsWindow(self))
        return false;
    popup->TrackPopupMenu(TPM_CENTERALIGN, button.left + button.Width() / 2, button.bottom,
                          CWnd::FromHandle(this->GetReceiver()));
    return ::IsWindow(self);
}

template <class Button>
void CButtonVE_MenuBase<Button>::NotifyMenuPopup(CMenu* popup, UINT, BOOL)
{
    CWnd* const target = CWnd::FromHandle(this->GetReceiver());
    if (!target)
        return;

    CCmdUI item;
    item.m_pMenu = popup;
    item.m_nIndexMax = std::max(popup->GetMenuItemCount(), 0);
    for (item.m_nIndex = 0; item.m_nIndex < item.m_nIndexMax; ++item.m_nIndex)
    {
        UpdateMenuItem(item, target);
        FollowChangedCount(item);
    }
}

template <class Button>
void CButtonVE_MenuBase<Button>::DrawContent(CDC& dc, HTHEME theme, int uiState, CRect client, CRect content,
                                             CRect textRect, int format, BOOL enabled)
{
    const int right = content.right - (client.right - textRect.right) - kArrowGap;
    const int middle = textRect.top + textRect.Height() / 2;
    const CRect arrow(right - kArrowWidth, middle - kArrowHeight / 2, right, middle + kArrowHeight / 2);
    textRect.right = arrow.left - (format & DT_RIGHT ? kArrowGap : 0);
    Button::DrawContent(dc, theme, uiState, client, content, textRect, format, enabled);

    if (!enabled)
        DrawArrow(dc, arrow + CPoint(1, 1), ::GetSysColor(COLOR_3DHILIGHT));
    DrawArrow(dc, arrow, ::GetSysColor(enabled ? COLOR_BTNTEXT : COLOR_3DSHADOW));
}

template <class Button>
void CButtonVE_MenuBase<Button>::DrawArrow(CDC& dc, CRect rect, COLORREF colour)
{
    for (; rect.left < rect.right; rect.DeflateRect(1, 1))
        dc.FillSolidRect(rect.left, rect.top, rect.Width(), 1, colour);
}

template class CButtonVE_MenuBase<CButtonVE>;
template class CButtonVE_MenuBase<CButtonVE2>;

IMPLEMENT_DYNAMIC(CButtonVE_Menu, CButtonVE)

BEGIN_MESSAGE_MAP(CButtonVE_Menu, CButtonVE)
    ON_WM_LBUTTONDOWN()
    ON_WM_LBUTTONDBLCLK()
    ON_WM_LBUTTONUP()
    ON_WM_KEYUP()
END_MESSAGE_MAP()

CButtonVE_Menu::CButtonVE_Menu() = default;
CButtonVE_Menu::~CButtonVE_Menu() = default;

void CButtonVE_Menu::Press()
{
    if (std::exchange(m_bSwallowPress, FALSE))
        return;

    // With BS_NOTIFY the parent hears of the focus, and may destroy the button in answer.
    const HWND self = m_hWnd;
    SetFocus();
    if (!::IsWindow(self))
        return;
    SetState(TRUE);
    if (!TrackMenu())
        return;
    CPoint cursor;
    ::GetCursorPos(&cursor);
    m_bSwallowPress = IsLeftButtonDown() && ::WindowFromPoint(cursor) == m_hWnd;
    SetState(FALSE);
}

void CButtonVE_Menu::OnLButtonDown(UINT, CPoint)
{
    Press();
}

void CButtonVE_Menu::OnLButtonDblClk(UINT, CPoint)
{
    Press();
}

void CButtonVE_Menu::OnLButtonUp(UINT, CPoint)
{
    m_bSwallowPress = FALSE;
}

void CButtonVE_Menu::OnKeyUp(UINT key, UINT, UINT)
{
    if (!IsPressKey(key))
    {
        Default();
        return;
    }
    // The system button took the mouse when Space went down, and does not see it come up.
    if (::GetCapture() == m_hWnd)
    {
        SetState(FALSE);
        ::ReleaseCapture();
    }
    Press();
}

IMPLEMENT_DYNAMIC(CButtonVE2_Menu, CButtonVE2)

BEGIN_MESSAGE_MAP(CButtonVE2_Menu, CButtonVE2)
    ON_WM_LBUTTONDOWN()
    ON_WM_LBUTTONDBLCLK()
    ON_WM_KEYDOWN()
    ON_WM_KEYUP()
END_MESSAGE_MAP()

CButtonVE2_Menu::CButtonVE2_Menu() = default;
CButtonVE2_Menu::~CButtonVE2_Menu() = default;

void CButtonVE2_Menu::OnClick(int kind)
{
    const bool opens = kind != kNoClick && m_nClickKind == kNoClick;
    const HWND self = m_hWnd;
    CButtonVE2::OnClick(kind);
    if (!::IsWindow(self))
        return;
    if (opens)
    {
        m_bMenuOpen = TRUE;
        if (!TrackMenu())
            return;
        m_bMenuOpen = FALSE;
    }

    // A press on the button closed the popup. It counts as a click in progress, and so does not open it again.
    if (IsLeftButtonDown() && HitTest())
        SetCapture();
    else
        OnUnClick();
}

void CButtonVE2_Menu::OnUnClick()
{
    SetClickKind(kNoClick);
}

bool CButtonVE2_Menu::IsKeyPressHeld() const
{
    return m_bMenuOpen || CButtonVE2::IsKeyPressHeld() || ::GetKeyState(VK_RETURN) < 0;
}

void CButtonVE2_Menu::PressWithMouse(int kind)
{
    const HWND self = m_hWnd;
    OnClick(kind);
    if (::IsWindow(self))
        Default();
}

void CButtonVE2_Menu::OnLButtonDown(UINT, CPoint)
{
    PressWithMouse(kMouseClick);
}

void CButtonVE2_Menu::OnLButtonDblClk(UINT, CPoint)
{
    PressWithMouse(kDoubleClick);
}

void CButtonVE2_Menu::OnKeyDown(UINT key, UINT, UINT)
{
    if (IsPressKey(key) && m_nClickKind == kNoClick)
        SetClickKind(kKeyClick);
    else
        Default();
}

void CButtonVE2_Menu::OnKeyUp(UINT key, UINT, UINT)
{
    if (!IsPressKey(key))
    {
        Default();
        return;
    }
    m_nClickKind = kNoClick;
    OnClick(kKeyClick);
}
