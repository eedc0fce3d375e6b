// Clicks and keys: starting and ending cell edits, moving between cells, and searching by typing.
#include "GridListCtrlEx.h"

#include <ctime>

namespace
{

// Typed keys belong to one search while they come closer together than this.
constexpr __time64_t kSearchPauseSeconds = 2;

// The meaning of OnClickEditStart's answer.
enum ClickEdit
{
    kNoEdit = 0,
    // The list handles the click first and may move the focus and the selection; the editor opens
    // afterwards.
    kEditAfterClick = 1,
    // The list does not get the click, so the focus cell, the focus row and the selection stay as
    // they were.
    kEditInsteadOfClick = 2
};

bool ModifierHeld()
{
    // GetKeyState sets the high bit, which makes the result negative, while a key is down; the low
    // bit is just the toggle state.
    return ::GetKeyState(VK_CONTROL) < 0 || ::GetKeyState(VK_SHIFT) < 0;
}

} // namespace

// Clicks with Ctrl or Shift are about selecting rows, so they open no editor. Otherwise the trait
// of the cell decides, and the answer is a ClickEdit value on which both left-button handlers act.
int CGridListCtrlEx::OnClickEditStart(int nRow, int nCol, CPoint pt, bool bDblClick)
{
    if (ModifierHeld())
        return kNoEdit;
    CGridColumnTrait* const trait = GetCellColumnTrait(nRow, nCol);
    if (!trait || trait->IsCellReadOnly(*this, nRow, nCol, pt))
        return kNoEdit;
    return trait->OnClickEditStart(*this, nRow, nCol, pt, bDblClick);
}

void CGridListCtrlEx::OnLButtonDown(UINT, CPoint point)
{
    int nRow = -1, nCol = -1;
    CellHitTest(point, nRow, nCol);
    if (nRow == -1)
    {
        Default();
        return;
    }
    if (GetFocus() != this)
        SetFocus();
    // Asked before the focus cell moves and before the list reacts, so the trait can still tell
    // whether the clicked cell already had the focus.
    int edit = OnClickEditStart(nRow, nCol, point, false);
    if (edit != kEditInsteadOfClick)
    {
        // No redraw yet: the focus row may still change below, and the call at the end paints the
        // final state.
        SetFocusCell(nCol, false);
        // The list's own handling may run a drag, which can end with this window gone.
        const HWND handle = m_hWnd;
        Default();
        // The test compares pointers and reads no member, because this object may have been
        // deleted together with its window.
        if (FromHandlePermanent(handle) != this)
            return;
        // Something that ran inside Default moved the focus cell. The clicked column gets it back,
        // but the pending edit is dropped.
        if (m_FocusCell != nCol)
        {
            m_FocusCell = nCol;
            edit = kNoEdit;
        }
        // Without full-row selection the list ignores clicks outside the label column, so the row
        // is focused here. Without a modifier it also becomes the sole selected row.
        if (!(GetExtendedStyle() & LVS_EX_FULLROWSELECT) && GetFocusRow() != nRow)
        {
            SetFocusRow(nRow);
            if (!ModifierHeld())
            {
                SetItemState(-1, 0, LVIS_SELECTED);
                SelectRow(nRow, true);
            }
        }
        SetFocusCell(nCol, true);
    }
    if (edit != kNoEdit)
        EditCell(nRow, nCol, point);
}

void CGridListCtrlEx::OnLButtonDblClk(UINT, CPoint point)
{
    int nRow = -1, nCol = -1;
    CellHitTest(point, nRow, nCol);
    if (nRow == -1)
    {
        Default();
        return;
    }
    if (GetFocus() != this)
        SetFocus();
    // The focus cell is not set here: the first click of the pair has already gone through
    // OnLButtonDown.
    const int edit = OnClickEditStart(nRow, nCol, point, true);
    if (edit != kEditInsteadOfClick)
    {
        const HWND handle = m_hWnd;
        Default();
        if (FromHandlePermanent(handle) != this)
            return;
    }
    if (edit != kNoEdit)
        EditCell(nRow, nCol, point);
}

void CGridListCtrlEx::OnRButtonDown(UINT, CPoint point)
{
    if (GetFocus() != this)
        SetFocus();
    int nRow = -1, nCol = -1;
    CellHitTest(point, nRow, nCol);
    if (nRow != -1)
        SetFocusCell(nCol, false);
    Default();
}

CWnd* CGridListCtrlEx::OnEditBegin(int nRow, int nCol, CPoint pt)
{
    CGridColumnTrait* const trait = GetCellColumnTrait(nRow, nCol);
    // Checked here as well, because F2, the space bar and direct calls of EditCell do not pass
    // through OnClickEditStart.
    if (!trait || trait->IsCellReadOnly(*this, nRow, nCol, pt))
        return nullptr;
    return trait->OnEditBegin(*this, nRow, nCol, pt);
}

CWnd* CGridListCtrlEx::OnEditBegin(int nRow, int nCol)
{
    // The point (-1, -1) stands for an edit that no mouse position started.
    return OnEditBegin(nRow, nCol, CPoint(-1, -1));
}

CWnd* CGridListCtrlEx::EditCell(int nRow, int nCol)
{
    return EditCell(nRow, nCol, CPoint(-1, -1));
}

CWnd* CGridListCtrlEx::EditCell(int nRow, int nCol, CPoint pt)
{
    if (nRow == -1 || nCol == -1)
        return nullptr;
    // Must be set before the notification goes out: OnBeginLabelEdit answers TRUE, which refuses
    // the edit, when it finds no editor here.
    m_pEditor = OnEditBegin(nRow, nCol, pt);
    if (!m_pEditor)
        return nullptr;

    NMLVDISPINFOA begin{};
    begin.hdr.hwndFrom = m_hWnd;
    begin.hdr.idFrom = GetDlgCtrlID();
    begin.hdr.code = LVN_BEGINLABELEDITA;
    begin.item.mask = LVIF_PARAM;
    begin.item.iItem = nRow;
    begin.item.iSubItem = nCol;
    begin.item.lParam = static_cast<LPARAM>(GetItemData(nRow));
    const HWND parent = ::GetParent(m_hWnd);
    // A nonzero answer refuses the edit. The null display info below then makes OnEditComplete
    // tell the trait that the edit is over without accepting a value.
    if (::SendMessageA(parent, WM_NOTIFY, begin.hdr.idFrom, LPARAM(&begin)))
    {
        // The trait made the editor, so only the editor may destroy itself.
        OnEditComplete(nRow, nCol, nullptr, nullptr);
        m_pEditor->PostMessage(WM_CLOSE);
        m_pEditor = nullptr;
        return nullptr;
    }
    m_pEditor->ShowWindow(SW_SHOW);
    m_pEditor->SetFocus();
    return m_pEditor;
}

bool CGridListCtrlEx::IsCellEditorOpen() const
{
    return m_pEditor != nullptr;
}

BOOL CGridListCtrlEx::OnBeginLabelEdit(NMHDR*, LRESULT* pResult)
{
    // The list's own label editor never opens; the grid's editors announce themselves through this.
    if (m_pEditor)
    {
        *pResult = FALSE;
        // FALSE passes the notification on to the parent, which may still refuse the edit.
        return FALSE;
    }
    *pResult = TRUE;
    return TRUE;
}

BOOL CGridListCtrlEx::OnEndLabelEdit(NMHDR* pNMHDR, LRESULT* pResult)
{
    auto* const info = reinterpret_cast<NMLVDISPINFOA*>(pNMHDR);
    const LVITEMA& item = info->item;
    *pResult = FALSE;
    if (item.iItem != -1 && item.iSubItem != -1 && OnEditComplete(item.iItem, item.iSubItem, m_pEditor, info))
    {
        *pResult = TRUE;
        // A callback cell keeps no text of its own. Storing one would stop the list from asking
        // for it, so the host has to take the new text from the notification.
        if ((item.mask & LVIF_TEXT) && item.pszText && !IsCellCallback(item.iItem, item.iSubItem))
            SetItemText(item.iItem, item.iSubItem, item.pszText);
        if ((item.mask & LVIF_IMAGE) && item.iImage != -1 && !(GetStyle() & LVS_OWNERDATA))
        {
            LVITEMA current{};
            current.mask = LVIF_IMAGE | LVIF_NORECOMPUTE;
            current.iItem = item.iItem;
            current.iSubItem = item.iSubItem;
            GetItem(&current);
            if (current.iImage != I_IMAGECALLBACK)
                SetCellImage(item.iItem, item.iSubItem, item.iImage);
        }
    }
    // The focus returns to the grid only if the editor still has it; if the user has clicked into
    // another window, it stays there.
    if (m_pEditor && ::GetFocus() == m_pEditor->GetSafeHwnd())
        SetFocus();
    m_pEditor = nullptr;
    return FALSE;
}

// The trait hears of the end of the edit whether it was accepted, cancelled or refused. The result
// is true only when there is a value to store; a cancelled edit arrives with a null text.
bool CGridListCtrlEx::OnEditComplete(int nRow, int nCol, CWnd*, LV_DISPINFO* pLVDI)
{
    if (CGridColumnTrait* const trait = GetCellColumnTrait(nRow, nCol))
        trait->OnEditEnd();
    if (!pLVDI)
        return false;
    const LVITEMA& item = pLVDI->item;
    return ((item.mask & LVIF_TEXT) && item.pszText) || ((item.mask & LVIF_IMAGE) && item.iImage != -1);
}

// Keys

void CGridListCtrlEx::OnKeyDown(UINT nChar, UINT, UINT)
{
    const bool control = ::GetKeyState(VK_CONTROL) < 0;
    const DWORD extended = GetExtendedStyle();
    switch (nChar)
    {
    case VK_LEFT:
        // Returning without Default keeps the list from also scrolling sideways on the arrow keys.
        MoveFocusCell(false);
        return;
    case VK_RIGHT:
        MoveFocusCell(true);
        return;
    case VK_SPACE:
    {
        const int nRow = GetFocusRow();
        if (control || nRow == -1)
            break;
        if ((extended & LVS_EX_CHECKBOXES) && (GetStyle() & LVS_OWNERDATA))
            OnOwnerDataToggleCheckBox(nRow, !OnOwnerDataDisplayCheckbox(nRow));
        else if (!(extended & LVS_EX_CHECKBOXES) && m_FocusCell != -1)
        {
            CRect image;
            // GetCellRect fails for a cell without an image, so the space bar opens an editor only
            // where there is an icon. Its corner is passed on, as if the icon had been clicked.
            if (GetCellRect(nRow, m_FocusCell, LVIR_ICON, image))
                EditCell(nRow, m_FocusCell, image.TopLeft());
        }
        break;
    }
    case 'A':
        if (control && !(GetStyle() & LVS_SINGLESEL))
            SetItemState(-1, LVIS_SELECTED, LVIS_SELECTED);
        break;
    case 'C':
        if (control)
            OnCopyToClipboard();
        break;
    case VK_ADD:
        if (control)
        {
            SetColumnWidthAuto(-1, false);
            return;
        }
        break;
    case VK_F2:
        // Without a focus row or focus cell one argument is -1, and EditCell does nothing.
        EditCell(GetFocusRow(), m_FocusCell);
        break;
    default:
        break;
    }
    Default();
}

// Searching by typing

void CGridListCtrlEx::OnChar(UINT nChar, UINT, UINT)
{
    // The list's own search reads the label column, which serves column 0 and a focus on the whole
    // row. The code below searches the other columns.
    if (m_FocusCell <= 0)
    {
        Default();
        return;
    }
    if (::GetKeyState(VK_CONTROL) < 0)
    {
        m_LastSearchString.Empty();
        m_RepeatSearchCount = 0;
        return;
    }

    const __time64_t now = _time64(nullptr);
    const int focusRow = GetFocusRow();
    // The clock counts whole seconds: keys read at 10 and 11 continue one search, keys at 10 and
    // 12 do not. Moving to another cell or row also starts afresh.
    if (now - m_LastSearchTime >= kSearchPauseSeconds || m_FocusCell != m_LastSearchCell || focusRow != m_LastSearchRow)
        m_LastSearchString.Empty();
    if (m_LastSearchString.IsEmpty())
        m_RepeatSearchCount = 0;
    m_LastSearchCell = m_FocusCell;
    m_LastSearchTime = now;

    const char typed = static_cast<char>(nChar);
    // The same letter again cycles through the rows that start with it.
    if (m_LastSearchString.GetLength() == 1 && m_LastSearchString[0] == typed)
        ++m_RepeatSearchCount;
    else
    {
        // Repeats were only counted so far; a different letter turns them back into text. Typing
        // a, a, b gives "a" with a count of 1, then "aab" with a count of 0.
        const char first = m_LastSearchString.IsEmpty() ? typed : m_LastSearchString[0];
        for (; m_RepeatSearchCount > 0; --m_RepeatSearchCount)
            m_LastSearchString += first;
        m_LastSearchString += typed;
    }

    int start = focusRow == -1 ? 0 : focusRow;
    // One letter moves on from the focused row: from row 5 the search starts at 6. A longer text
    // starts at row 5 itself, which may still match.
    if (m_LastSearchString.GetLength() == 1)
        ++start;
    const int found = OnKeyboardSearch(m_FocusCell, start, m_LastSearchString);
    m_LastSearchRow = found;
    if (found == -1)
        return;
    SetItemState(-1, 0, LVIS_SELECTED);
    SetItemState(found, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
    EnsureVisible(found, FALSE);
}

// Returns the first row whose text begins with the prefix, ignoring case, and wraps round at the
// end. With 10 rows and start 7 it tries 7 to 9, then 0 to 6.
int CGridListCtrlEx::OnKeyboardSearch(int nCol, int nStartRow, const CString& strPrefix)
{
    const int count = GetItemCount();
    const int start = std::clamp(nStartRow, 0, count);
    const auto matches = [&](int nRow) {
        const CString text = GetItemText(nRow, nCol);
        return text.GetLength() >= strPrefix.GetLength() &&
               text.Left(strPrefix.GetLength()).CompareNoCase(strPrefix) == 0;
    };
    for (int nRow = start; nRow < count; ++nRow)
        if (matches(nRow))
            return nRow;
    for (int nRow = 0; nRow < start; ++nRow)
        if (matches(nRow))
            return nRow;
    return -1;
}

BOOL CGridListCtrlEx::OnOwnerDataFindItem(NMHDR* pNMHDR, LRESULT* pResult)
{
    // The two forms differ only in the text.
    static_assert(offsetof(NMLVFINDITEMA, lvfi.psz) == offsetof(NMLVFINDITEMW, lvfi.psz));
    const auto* const find = reinterpret_cast<NMLVFINDITEMA*>(pNMHDR);
    *pResult = -1;
    // A partial search is a search by text too: the list's own search as the user types asks for one.
    if (!(find->lvfi.flags & (LVFI_STRING | LVFI_PARTIAL)) || !find->lvfi.psz)
        return FALSE;
    // The notification code tells whether the text is narrow or wide; a wide one is converted
    // here.
    const CString text = pNMHDR->code == LVN_ODFINDITEMW
                             ? CString(reinterpret_cast<const NMLVFINDITEMW*>(pNMHDR)->lvfi.psz)
                             : CString(find->lvfi.psz);
    *pResult = OnKeyboardSearch(0, find->iStart - 1, text);
    return TRUE;
}
