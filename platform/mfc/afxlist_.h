// The list view and header controls. Included through afxcmn.h.
#pragma once

#include <afxwin.h>

// Turns operations on the list view and header controls into window messages. The inline functions
// pack their arguments into the two message parameters and return the control's own answer, so the
// window must exist before they are of use. Rows, columns and their data live in the control, and
// the classes declare no fields for them. Structures and arrays go by address and need to last
// only for the call, because SendMessage waits for the answer. The selected rows are walked with a
// position that the caller holds.
class CImageList;

// A place in a walk over a control's items; null when the walk is over.
using POSITION = struct __POSITION*;

class AFX_API CHeaderCtrl : public CWnd
{
    DECLARE_DYNAMIC(CHeaderCtrl)
public:
    BOOL Create(DWORD style, const RECT& rect, CWnd* parent, UINT id);

    int GetItemCount() const { return SendMessage(HDM_GETITEMCOUNT); }
    // The caller sets the mask to choose the fields to be filled, and supplies a buffer and its
    // size when asking for the text.
    BOOL GetItem(int index, HDITEMA* item) const { return SendMessage(HDM_GETITEMA, index, LPARAM(item)); }
    BOOL SetItem(int index, HDITEMA* item) { return SendMessage(HDM_SETITEMA, index, LPARAM(item)); }
    int InsertItem(int index, HDITEMA* item) { return SendMessage(HDM_INSERTITEMA, index, LPARAM(item)); }
    BOOL DeleteItem(int index) { return SendMessage(HDM_DELETEITEM, index); }
    BOOL GetItemRect(int index, RECT* rect) const { return SendMessage(HDM_GETITEMRECT, index, LPARAM(rect)); }
    // An entry's place is the position on screen and its value is the index of the item. With {2,
    // 0, 1}, item 2 stands leftmost, and OrderToIndex(0) gives 2. The array needs room for count
    // entries.
    BOOL GetOrderArray(int* order, int count) const { return SendMessage(HDM_GETORDERARRAY, count, LPARAM(order)); }
    BOOL SetOrderArray(int count, const int* order) { return SendMessage(HDM_SETORDERARRAY, count, LPARAM(order)); }
    int OrderToIndex(int order) const { return SendMessage(HDM_ORDERTOINDEX, order); }
    int HitTest(HDHITTESTINFO* info) const { return SendMessage(HDM_HITTEST, 0, LPARAM(info)); }
    CImageList* SetImageList(CImageList* list);
};

// Positions from GetFirstSelectedItemPosition are the row plus one, so that null ends the walk.
class AFX_API CListCtrl : public CWnd
{
    DECLARE_DYNAMIC(CListCtrl)
public:
    BOOL Create(DWORD style, const RECT& rect, CWnd* parent, UINT id);
    // The first parameter takes window styles (WS_EX_). The list view's own LVS_EX_ styles go
    // through SetExtendedStyle.
    BOOL CreateEx(DWORD exStyle, DWORD style, const RECT& rect, CWnd* parent, UINT id);

    // Columns

    int InsertColumn(int index, const LVCOLUMNA* column)
    {
        return SendMessage(LVM_INSERTCOLUMNA, index, LPARAM(column));
    }
    int InsertColumn(int index, const char* heading, int format = LVCFMT_LEFT, int width = -1, int subItem = -1);
    BOOL DeleteColumn(int index) { return SendMessage(LVM_DELETECOLUMN, index); }
    BOOL GetColumn(int index, LVCOLUMNA* column) const { return SendMessage(LVM_GETCOLUMNA, index, LPARAM(column)); }
    BOOL SetColumn(int index, const LVCOLUMNA* column) { return SendMessage(LVM_SETCOLUMNA, index, LPARAM(column)); }
    int GetColumnWidth(int index) const { return SendMessage(LVM_GETCOLUMNWIDTH, index); }
    // Only the low 16 bits of the width are sent, so LVSCW_AUTOSIZE, which is -1, travels as
    // 0xFFFF.
    BOOL SetColumnWidth(int index, int width) { return SendMessage(LVM_SETCOLUMNWIDTH, index, MAKELPARAM(width, 0)); }
    BOOL GetColumnOrderArray(int* order, int count = -1) const;
    BOOL SetColumnOrderArray(int count, const int* order)
    {
        return SendMessage(LVM_SETCOLUMNORDERARRAY, count, LPARAM(order));
    }
    CHeaderCtrl* GetHeaderCtrl() const;

    // Items

    int GetItemCount() const { return SendMessage(LVM_GETITEMCOUNT); }
    // Adds no rows to an ordinary list, where it only reserves memory. With LVS_OWNERDATA it sets
    // the number of rows.
    BOOL SetItemCount(int count) { return SendMessage(LVM_SETITEMCOUNT, count); }
    // Use the index returned: in a sorted list it can differ from the one asked for. -1 means
    // failure.
    int InsertItem(const LVITEMA* item) { return SendMessage(LVM_INSERTITEMA, 0, LPARAM(item)); }
    int InsertItem(int index, const char* text);
    int InsertItem(int index, const char* text, int image);
    // Later rows move up by one. To delete rows 2 and 5, take 5 first; after deleting 2, the old
    // row 5 is row 4.
    BOOL DeleteItem(int index) { return SendMessage(LVM_DELETEITEM, index); }
    BOOL DeleteAllItems() { return SendMessage(LVM_DELETEALLITEMS); }
    // Read the text through pszText after the call, as the control may point it at its own memory
    // instead of filling the buffer.
    BOOL GetItem(LVITEMA* item) const { return SendMessage(LVM_GETITEMA, 0, LPARAM(item)); }
    BOOL SetItem(const LVITEMA* item) { return SendMessage(LVM_SETITEMA, 0, LPARAM(item)); }
    CString GetItemText(int index, int subItem) const;
    int GetItemText(int index, int subItem, char* buffer, int size) const;
    BOOL SetItemText(int index, int subItem, const char* text);
    DWORD_PTR GetItemData(int index) const;
    BOOL SetItemData(int index, DWORD_PTR data);
    UINT GetItemState(int index, UINT mask) const { return SendMessage(LVM_GETITEMSTATE, index, mask); }
    BOOL SetItemState(int index, UINT state, UINT mask);
    BOOL GetItemRect(int index, RECT* rect, UINT code) const;
    BOOL GetSubItemRect(int index, int subItem, int code, CRect& rect) const;
    // The search starts after the given row, so -1 begins with the first. With rows 1 and 4
    // selected, LVNI_SELECTED gives 1, then 4, then -1.
    int GetNextItem(int start, int flags) const { return SendMessage(LVM_GETNEXTITEM, start, flags); }
    UINT GetSelectedCount() const { return SendMessage(LVM_GETSELECTEDCOUNT); }
    int GetSelectionMark() const { return SendMessage(LVM_GETSELECTIONMARK); }
    int SetSelectionMark(int index) { return SendMessage(LVM_SETSELECTIONMARK, 0, index); }
    POSITION GetFirstSelectedItemPosition() const;
    // Returns the row at the position and moves the position on. With rows 0 and 3 selected the
    // position goes 1, 4, null. Since it is made from a row number, inserting or deleting rows
    // during the walk makes it point at a different row.
    int GetNextSelectedItem(POSITION& position) const;
    int GetTopIndex() const { return SendMessage(LVM_GETTOPINDEX); }
    int GetCountPerPage() const { return SendMessage(LVM_GETCOUNTPERPAGE); }
    BOOL EnsureVisible(int index, BOOL partialOK) { return SendMessage(LVM_ENSUREVISIBLE, index, partialOK); }
    BOOL Scroll(CSize size) { return SendMessage(LVM_SCROLL, size.cx, size.cy); }
    BOOL RedrawItems(int first, int last) { return SendMessage(LVM_REDRAWITEMS, first, last); }
    BOOL Update(int index) { return SendMessage(LVM_UPDATE, index); }
    int HitTest(LVHITTESTINFO* info) const { return SendMessage(LVM_HITTEST, 0, LPARAM(info)); }
    int HitTest(CPoint point, UINT* flags = nullptr) const;
    int SubItemHitTest(LVHITTESTINFO* info) { return SendMessage(LVM_SUBITEMHITTEST, 0, LPARAM(info)); }
    int GetHotItem() const { return SendMessage(LVM_GETHOTITEM); }
    int SetHotItem(int index) { return SendMessage(LVM_SETHOTITEM, index); }
    // The function is given the item data of the two rows, not their indices, so the data must be
    // enough to compare by. SortItemsEx passes the current indices instead.
    BOOL SortItems(PFNLVCOMPARE compare, DWORD_PTR data) { return SendMessage(LVM_SORTITEMS, data, LPARAM(compare)); }
    BOOL SortItemsEx(PFNLVCOMPARE compare, DWORD_PTR data)
    {
        return SendMessage(LVM_SORTITEMSEX, data, LPARAM(compare));
    }
    BOOL GetCheck(int index) const;
    BOOL SetCheck(int index, BOOL check = TRUE);

    // Looks

    DWORD GetExtendedStyle() const { return SendMessage(LVM_GETEXTENDEDLISTVIEWSTYLE); }
    // The mask sent is 0, so the whole set of extended styles is replaced. To add one, combine it
    // with GetExtendedStyle first.
    DWORD SetExtendedStyle(DWORD style) { return SendMessage(LVM_SETEXTENDEDLISTVIEWSTYLE, 0, style); }
    COLORREF GetBkColor() const { return SendMessage(LVM_GETBKCOLOR); }
    BOOL SetBkColor(COLORREF colour) { return SendMessage(LVM_SETBKCOLOR, 0, colour); }
    COLORREF GetTextColor() const { return SendMessage(LVM_GETTEXTCOLOR); }
    BOOL SetTextColor(COLORREF colour) { return SendMessage(LVM_SETTEXTCOLOR, 0, colour); }
    COLORREF GetTextBkColor() const { return SendMessage(LVM_GETTEXTBKCOLOR); }
    BOOL SetTextBkColor(COLORREF colour) { return SendMessage(LVM_SETTEXTBKCOLOR, 0, colour); }
    CImageList* GetImageList(int which) const;
    // Unless the control has LVS_SHAREIMAGELISTS, it destroys its image lists when it is destroyed
    // itself.
    CImageList* SetImageList(CImageList* list, int which);
    CToolTipCtrl* GetToolTips() const;
    // The edit control exists only while a label is being edited, so the pointer should not be
    // kept.
    CEdit* GetEditControl() const;
};
