// The list view and header controls.
#include "State.h"

#include <afxcmn.h>

namespace
{

BOOL CreateCommonControl(CWnd& control, DWORD exStyle, const char* className, DWORD style, const RECT& rect,
                         CWnd* parent, UINT id)
{
    ::InitCommonControls();
    return control.CWnd::CreateEx(exStyle, className, nullptr, style | WS_CHILD, rect, parent, id);
}

// The object attached to a control, or a temporary one of the control's class.
template <class Control>
Control* ControlFromHandle(LRESULT handle)
{
    return HandleMap<CWnd>::Instance().FromHandle<Control>(reinterpret_cast<HWND>(handle),
                                                           [](CWnd& object, HWND value) { object.m_hWnd = value; });
}

POSITION PositionOf(int row)
{
    return reinterpret_cast<POSITION>(static_cast<INT_PTR>(row) + 1);
}

} // namespace

IMPLEMENT_DYNAMIC(CHeaderCtrl, CWnd)

BOOL CHeaderCtrl::Create(DWORD style, const RECT& rect, CWnd* parent, UINT id)
{
    return CreateCommonControl(*this, 0, WC_HEADERA, style, rect, parent, id);
}

CImageList* CHeaderCtrl::SetImageList(CImageList* list)
{
    return CImageList::FromHandle(
        reinterpret_cast<HIMAGELIST>(SendMessage(HDM_SETIMAGELIST, 0, LPARAM(list->GetSafeHandle()))));
}

IMPLEMENT_DYNAMIC(CListCtrl, CWnd)

BOOL CListCtrl::Create(DWORD style, const RECT& rect, CWnd* parent, UINT id)
{
    return CreateEx(0, style, rect, parent, id);
}

BOOL CListCtrl::CreateEx(DWORD exStyle, DWORD style, const RECT& rect, CWnd* parent, UINT id)
{
    return CreateCommonControl(*this, exStyle, WC_LISTVIEWA, style, rect, parent, id);
}

int CListCtrl::InsertColumn(int index, const char* heading, int format, int width, int subItem)
{
    LVCOLUMNA column{};
    column.mask = LVCF_TEXT | LVCF_FMT;
    column.fmt = format;
    column.pszText = const_cast<char*>(heading);
    if (width != -1)
    {
        column.mask |= LVCF_WIDTH;
        column.cx = width;
    }
    if (subItem != -1)
    {
        column.mask |= LVCF_SUBITEM;
        column.iSubItem = subItem;
    }
    return InsertColumn(index, &column);
}

BOOL CListCtrl::GetColumnOrderArray(int* order, int count) const
{
    if (count < 0)
        count = GetHeaderCtrl() ? GetHeaderCtrl()->GetItemCount() : 0;
    return SendMessage(LVM_GETCOLUMNORDERARRAY, count, LPARAM(order));
}

CHeaderCtrl* CListCtrl::GetHeaderCtrl() const
{
    return ControlFromHandle<CHeaderCtrl>(SendMessage(LVM_GETHEADER));
}

int CListCtrl::InsertItem(int index, const char* text)
{
    LVITEMA item{};
    item.mask = LVIF_TEXT;
    item.iItem = index;
    item.pszText = const_cast<char*>(text);
    return InsertItem(&item);
}

int CListCtrl::InsertItem(int index, const char* text, int image)
{
    LVITEMA item{};
    item.mask = LVIF_TEXT | LVIF_IMAGE;
    item.iItem = index;
    item.pszText = const_cast<char*>(text);
    item.iImage = image;
    return InsertItem(&item);
}

CString CListCtrl::GetItemText(int index, int subItem) const
{
    // The control does not tell the length, so the buffer grows until the text fits.
    CString text;
    for (int size = 256;; size *= 2)
    {
        const int length = GetItemText(index, subItem, text.GetBuffer(size), size);
        text.ReleaseBuffer(length);
        if (length < size - 1)
            return text;
    }
}

int CListCtrl::GetItemText(int index, int subItem, char* buffer, int size) const
{
    LVITEMA item{};
    item.iSubItem = subItem;
    item.pszText = buffer;
    item.cchTextMax = size;
    if (size > 0)
        buffer[0] = '\0';
    return SendMessage(LVM_GETITEMTEXTA, index, LPARAM(&item));
}

BOOL CListCtrl::SetItemText(int index, int subItem, const char* text)
{
    LVITEMA item{};
    item.iSubItem = subItem;
    item.pszText = const_cast<char*>(text);
    return SendMessage(LVM_SETITEMTEXTA, index, LPARAM(&item));
}

DWORD_PTR CListCtrl::GetItemData(int index) const
{
    LVITEMA item{};
    item.mask = LVIF_PARAM;
    item.iItem = index;
    return GetItem(&item) ? item.lParam : 0;
}

BOOL CListCtrl::SetItemData(int index, DWORD_PTR data)
{
    LVITEMA item{};
    item.mask = LVIF_PARAM;
    item.iItem = index;
    item.lParam = static_cast<LPARAM>(data);
    return SetItem(&item);
}

BOOL CListCtrl::SetItemState(int index, UINT state, UINT mask)
{
    LVITEMA item{};
    item.stateMask = mask;
    item.state = state;
    return SendMessage(LVM_SETITEMSTATE, index, LPARAM(&item));
}

BOOL CListCtrl::GetItemRect(int index, RECT* rect, UINT code) const
{
    rect->left = static_cast<LONG>(code);
    return SendMessage(LVM_GETITEMRECT, index, LPARAM(rect));
}

BOOL CListCtrl::GetSubItemRect(int index, int subItem, int code, CRect& rect) const
{
    rect.top = subItem;
    rect.left = code;
    return SendMessage(LVM_GETSUBITEMRECT, index, LPARAM(static_cast<RECT*>(&rect)));
}

POSITION CListCtrl::GetFirstSelectedItemPosition() const
{
    const int first = GetNextItem(-1, LVNI_SELECTED);
    return first < 0 ? nullptr : PositionOf(first);
}

int CListCtrl::GetNextSelectedItem(POSITION& position) const
{
    const int row = static_cast<int>(reinterpret_cast<INT_PTR>(position)) - 1;
    const int next = GetNextItem(row, LVNI_SELECTED);
    position = next < 0 ? nullptr : PositionOf(next);
    return row;
}

int CListCtrl::HitTest(CPoint point, UINT* flags) const
{
    LVHITTESTINFO info{};
    info.pt = point;
    const int row = HitTest(&info);
    if (flags)
        *flags = info.flags;
    return row;
}

BOOL CListCtrl::GetCheck(int index) const
{
    return ((GetItemState(index, LVIS_STATEIMAGEMASK) >> 12) - 1) != 0;
}

BOOL CListCtrl::SetCheck(int index, BOOL check)
{
    return SetItemState(index, INDEXTOSTATEIMAGEMASK(check ? 2 : 1), LVIS_STATEIMAGEMASK);
}

CImageList* CListCtrl::GetImageList(int which) const
{
    return CImageList::FromHandle(reinterpret_cast<HIMAGELIST>(SendMessage(LVM_GETIMAGELIST, which)));
}

CImageList* CListCtrl::SetImageList(CImageList* list, int which)
{
    return CImageList::FromHandle(
        reinterpret_cast<HIMAGELIST>(SendMessage(LVM_SETIMAGELIST, which, LPARAM(list->GetSafeHandle()))));
}

CToolTipCtrl* CListCtrl::GetToolTips() const
{
    return ControlFromHandle<CToolTipCtrl>(SendMessage(LVM_GETTOOLTIPS));
}

CEdit* CListCtrl::GetEditControl() const
{
    return ControlFromHandle<CEdit>(SendMessage(LVM_GETEDITCONTROL));
}
