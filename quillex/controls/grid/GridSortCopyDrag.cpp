// Sorting by a column, copying the selection as text, and moving rows by dragging them.
#include "GridInternals.h"
#include "GridListCtrlEx.h"

#include <algorithm>
#include <cstring>
#include <functional>
#include <memory>
#include <numeric>
#include <optional>

namespace
{

// Sorting reads at most this much of a cell.
constexpr int kSortTextLength = 256;
constexpr int kArrowSize = 16;
// How long a drag hovers at an edge before the list scrolls a row.
constexpr DWORD kDragScrollPauseMs = 100;

// Lives on the stack of SortColumn, which is enough because SortItemsEx returns only when the sort
// is done.
struct SortContext
{
    CGridListCtrlEx* grid;
    CGridColumnTrait* trait;
    int nCol;
    bool ascending;
};

// One cell read for comparison, with its text held in the object's own buffer. The item is handed
// that buffer's address, so a copy of this object would still point into the original.
struct RowForSort
{
    RowForSort(const CGridListCtrlEx& grid, int nRow, int nCol)
    {
        item.mask = LVIF_TEXT | LVIF_IMAGE | LVIF_PARAM;
        item.iItem = nRow;
        item.iSubItem = nCol;
        item.pszText = text;
        // The size includes the terminating zero, so at most 255 characters take part. Texts that
        // differ only after that look the same to the trait.
        item.cchTextMax = kSortTextLength;
        grid.GetItem(&item);
    }

    char text[kSortTextLength] = "";
    LVITEMA item{};
};

// SortItemsEx passes row indexes here, not item data, so each side can be read from the grid
// directly. The column's trait decides the order and also applies the direction, so the result is
// not negated here.
int CALLBACK CompareByColumn(LPARAM left, LPARAM right, LPARAM context)
{
    const auto& sort = *reinterpret_cast<const SortContext*>(context);
    return AfxCallGuarded(0, [&] {
        const RowForSort a(*sort.grid, static_cast<int>(left), sort.nCol);
        const RowForSort b(*sort.grid, static_cast<int>(right), sort.nCol);
        return sort.trait->CompareRows(a.item, b.item, sort.ascending);
    });
}

// The input of CompareForMove, all in row indexes from before the move. The target may equal the
// row count, which no row matches, and then the block goes after every unselected row.
struct MoveContext
{
    std::vector<bool> selected;
    int target;
    bool keepTargetFirst;
};

// Selected rows arrive as one block at the target, in their old order; the others keep theirs. The rows are known by
// their indexes before the move.
int CompareForMove(int a, int b, const MoveContext& move)
{
    const bool aSelected = move.selected[a], bSelected = move.selected[b];
    // Two rows of the same kind compare by old index, which keeps both the block and the remaining
    // rows in their old order.
    if (aSelected == bSelected)
        return a - b;
    const int unselected = aSelected ? b : a, selected = aSelected ? a : b;
    bool unselectedFirst;
    // Only the target row itself is ambiguous. Any other unselected row goes before the block if
    // it was above the target and after it if it was below.
    if (unselected != move.target)
        unselectedFirst = unselected < move.target;
    else if (move.keepTargetFirst)
        unselectedFirst = true;
    else
        unselectedFirst = selected < move.target;
    // Turns the answer about the unselected row into one about a. If a is the unselected row 3, b
    // the selected row 1 and the unselected one comes first, both sides are true and the result is
    // -1.
    return (unselectedFirst == (unselected == a)) ? -1 : 1;
}

// The old index of the row at each new place.
std::vector<int> MovedOrder(const MoveContext& move)
{
    // The result is read as order[new place] = old row, so 0, 2, 3, 1, 4 means that place 1
    // receives what row 2 held.
    std::vector<int> order(move.selected.size());
    std::iota(order.begin(), order.end(), 0);
    std::ranges::stable_sort(order, [&](int a, int b) { return CompareForMove(a, b, move) < 0; });
    return order;
}

// All that a row holds. Its state keeps only what belongs to the row, not to the list's focus and selection marks. A
// cell that a derived grid fills on request stays one, and a cell's own image goes with its row.
struct RowSnapshot
{
    // The same mask is used for reading and for writing, so a bit that is clear in the snapshot is
    // also cleared in the row written over. That is how the selected bit travels with a moved row
    // instead of staying at its old place.
    static constexpr UINT kStates =
        LVIS_SELECTED | LVIS_FOCUSED | LVIS_CUT | LVIS_DROPHILITED | LVIS_OVERLAYMASK | LVIS_STATEIMAGEMASK;

    struct Cell
    {
        CString text;
        bool callback = false;
        std::optional<int> image;
    };

    // The images come from storedImage, which keeps the callback's mark.
    RowSnapshot(const CGridListCtrlEx& grid, int nRow, int columns, const std::function<int(int, int)>& storedImage)
    {
        item.mask = LVIF_PARAM | LVIF_STATE | LVIF_INDENT;
        item.iItem = nRow;
        item.stateMask = kStates;
        grid.GetItem(&item);
        // The image is added to the mask only after GetItem, which would otherwise ask for a
        // callback image and return its current value. The stored value is written back instead.
        item.mask |= LVIF_IMAGE;
        item.iImage = storedImage(nRow, 0);
        const bool cellImages = grid.GetExtendedStyle() & LVS_EX_SUBITEMIMAGES;
        for (int nCol = 0; nCol < columns; ++nCol)
        {
            Cell& cell = cells.emplace_back();
            // The text of a callback cell is not read, since writing it back as plain text would
            // stop the cell from being filled on request.
            cell.callback = grid.IsCellCallback(nRow, nCol);
            if (!cell.callback)
                cell.text = grid.GetItemText(nRow, nCol);
            // The image of column 0 is already in the item. The other columns have one only when
            // the list shows subitem images, and otherwise the optional stays empty.
            if (nCol > 0 && cellImages)
                cell.image = storedImage(nRow, nCol);
        }
    }

    // False when the list, or its parent, refuses the change.
    bool WriteTo(CGridListCtrlEx& grid, int nRow) const
    {
        // Works on a copy of the item, so one snapshot can be written to its new row and, if the
        // move fails, again to its old one.
        LVITEMA row = item;
        row.mask |= LVIF_TEXT;
        row.iItem = nRow;
        row.pszText = cells.empty() ? const_cast<char*>("") : TextOf(cells[0]);
        if (!grid.SetItem(&row))
            return false;
        for (int nCol = 1; nCol < std::ssize(cells); ++nCol)
        {
            LVITEMA cell{};
            // Without a stored image the image flag is left out, so the destination cell's image
            // is not touched and the 0 set below is ignored.
            cell.mask = LVIF_TEXT | (cells[nCol].image ? LVIF_IMAGE : 0);
            cell.iItem = nRow;
            cell.iSubItem = nCol;
            cell.pszText = TextOf(cells[nCol]);
            cell.iImage = cells[nCol].image.value_or(0);
            if (!grid.SetItem(&cell))
                return false;
        }
        return true;
    }

    // The pointer refers to the snapshot's own string, so the snapshot must outlive the SetItem
    // call. The const_cast only satisfies the structure's type, as setting an item does not write
    // to the text.
    static char* TextOf(const Cell& cell)
    {
        return cell.callback ? LPSTR_TEXTCALLBACKA : const_cast<char*>(cell.text.GetString());
    }

    LVITEMA item{};
    std::vector<Cell> cells;
};

// Draws a triangle inside a 16 by 16 square, point up for ascending and point down for descending,
// with highlight and shadow edges. The pens are declared before the selection guard and so are
// destroyed after it.
void DrawArrow(CDC& dc, bool ascending)
{
    CPen highlight(PS_SOLID, 1, ::GetSysColor(COLOR_BTNHIGHLIGHT));
    CPen shadow(PS_SOLID, 1, ::GetSysColor(COLOR_BTNSHADOW));
    const qx::ScopedSelect pen(dc, highlight.GetSafeHandle());
    if (ascending)
    {
        dc.MoveTo(8, 4);
        dc.LineTo(12, 11);
        dc.LineTo(2, 11);
        dc.SelectObject(&shadow);
        dc.MoveTo(3, 11);
        dc.LineTo(8, 3);
    }
    else
    {
        dc.MoveTo(11, 4);
        dc.LineTo(7, 12);
        dc.SelectObject(&shadow);
        dc.MoveTo(6, 12);
        dc.LineTo(3, 4);
        dc.LineTo(11, 4);
    }
}

// Returns a bitmap that the caller owns, or null if the device context or the bitmap cannot be
// created. RemoveBitmapArrows later deletes the bitmap that SetSortArrow put into the header.
HBITMAP MakeArrowBitmap(bool ascending)
{
    CClientDC screen(nullptr);
    CDC dc;
    CBitmap bitmap;
    if (!dc.CreateCompatibleDC(&screen) || !bitmap.CreateCompatibleBitmap(&screen, kArrowSize, kArrowSize))
        return nullptr;
    {
        // The inner scope ends the selection before the bitmap is detached and handed out, since a
        // bitmap can be selected into only one device context at a time.
        const qx::ScopedSelect selected(dc, bitmap.GetSafeHandle());
        dc.FillSolidRect(0, 0, kArrowSize, kArrowSize, ::GetSysColor(COLOR_BTNFACE));
        DrawArrow(dc, ascending);
    }
    return static_cast<HBITMAP>(bitmap.Detach());
}

// Movable global memory with the text and its terminating zero; null when none can be had.
HGLOBAL GlobalText(const CString& text)
{
    // One byte more than the length makes room for the terminating zero, by which readers of
    // CF_TEXT find the end. If the lock fails, the guard still owns the block.
    qx::UniqueGlobal memory(::GlobalAlloc(GMEM_MOVEABLE, text.GetLength() + 1));
    void* const bytes = memory ? ::GlobalLock(memory.Get()) : nullptr;
    if (!bytes)
        return nullptr;
    std::memcpy(bytes, static_cast<const char*>(text), text.GetLength() + 1);
    ::GlobalUnlock(memory.Get());
    return memory.Release();
}

} // namespace

// Sorting

BOOL CGridListCtrlEx::OnHeaderClick(NMHDR* pNMHDR, LRESULT*)
{
    SetFocus();
    const int nCol = reinterpret_cast<NMLISTVIEW*>(pNMHDR)->iSubItem;
    // A click outside the known columns, or on one whose trait is not sortable, leaves the present
    // order and arrow alone.
    if (nCol < 0 || nCol >= GetColumnTraitSize() || !GetColumnTrait(nCol)->m_Sortable)
        return FALSE;
    // A second click on the same column reverses the direction and a click on another starts
    // ascending. Clicking column 2, 2 and then 5 sorts 2 ascending, 2 descending and 5 ascending.
    if (nCol == m_SortCol)
        m_Ascending = !m_Ascending;
    else
    {
        m_SortCol = nCol;
        m_Ascending = true;
    }
    // The arrow follows only a sort that was accepted. For an owner-data list SortColumn returns
    // false, but the column and direction stay recorded in the members.
    if (SortColumn(m_SortCol, m_Ascending))
        SetSortArrow(m_SortCol, m_Ascending);
    return FALSE;
}

bool CGridListCtrlEx::SortColumn(int nCol, bool bAscending)
{
    // The host sorts an owner-data list itself.
    if (GetStyle() & LVS_OWNERDATA)
        return false;
    // An empty list counts as sorted, so a header click still shows the arrow.
    if (GetItemCount() == 0)
        return true;
    const CWaitCursor wait;
    SortContext context{this, GetColumnTrait(nCol), nCol, bAscending};
    SortItemsEx(CompareByColumn, reinterpret_cast<DWORD_PTR>(&context));
    return true;
}

// Recognises an arrow by its format, a bitmap placed on the right, and leaves items with other
// formats unchanged. The bitmap is deleted here, and the item is then written back with a null
// handle.
void grid::RemoveBitmapArrows(CHeaderCtrl& header)
{
    for (int column = 0; column < header.GetItemCount(); ++column)
    {
        HDITEMA item{};
        item.mask = HDI_FORMAT | HDI_BITMAP;
        header.GetItem(column, &item);
        if ((item.fmt & HDF_BITMAP) && (item.fmt & HDF_BITMAP_ON_RIGHT))
        {
            ::DeleteObject(std::exchange(item.hbm, nullptr));
            item.fmt &= ~(HDF_BITMAP | HDF_BITMAP_ON_RIGHT);
            header.SetItem(column, &item);
        }
    }
}

// Shows the arrow on one column and removes it from the others. A column outside the range, such
// as -1, just removes it everywhere.
void CGridListCtrlEx::SetSortArrow(int nCol, bool bAscending)
{
    CHeaderCtrl* const header = GetHeaderCtrl();
    if (!header)
        return;
    const int count = header->GetItemCount();
    if (grid::CommonControlsMajorVersion(m_hWnd) >= 6)
    {
        for (int column = 0; column < count; ++column)
        {
            HDITEMA item{};
            item.mask = HDI_FORMAT;
            header->GetItem(column, &item);
            // Both flags are cleared first, so a column that changes direction does not end up
            // with two.
            item.fmt &= ~(HDF_SORTUP | HDF_SORTDOWN);
            if (column == nCol)
                item.fmt |= bAscending ? HDF_SORTUP : HDF_SORTDOWN;
            header->SetItem(column, &item);
        }
        return;
    }

    // Older controls draw no arrow of their own: the arrow is a bitmap on the item's right.
    grid::RemoveBitmapArrows(*header);
    if (nCol < 0 || nCol >= count)
        return;
    HDITEMA item{};
    // The present format is read first so that the bitmap flags are added to it. Writing them
    // alone would lose the item's alignment and its text flag.
    item.mask = HDI_FORMAT;
    header->GetItem(nCol, &item);
    item.mask = HDI_FORMAT | HDI_BITMAP;
    item.fmt |= HDF_BITMAP | HDF_BITMAP_ON_RIGHT;
    item.hbm = MakeArrowBitmap(bAscending);
    header->SetItem(nCol, &item);
}

// Copying

bool CGridListCtrlEx::OnDisplayToClipboard(int nRow, int nCol, CString& strResult)
{
    // Row -1 stands for the header, which lets the row overload build the heading line in the same
    // way as a data line.
    strResult = nRow == -1 ? GetColumnHeading(nCol) : GetItemText(nRow, nCol);
    return true;
}

// Joins the cells in the order the columns are displayed, not by index. With three columns shown
// as 2, 0, 1 the text of column 2 comes first.
bool CGridListCtrlEx::OnDisplayToClipboard(int nRow, CString& strResult)
{
    CString line;
    bool first = true;
    const int count = GetColumnCount();
    std::vector<int> order(count);
    if (count > 0)
        GetColumnOrderArray(order.data(), count);
    for (const int nCol : order)
    {
        CString cell;
        // A hidden column or a cell that declines is left out together with its tab, so the line
        // gets no empty field for it.
        if (!IsColumnVisible(nCol) || !OnDisplayToClipboard(nRow, nCol, cell))
            continue;
        if (!std::exchange(first, false))
            line += '\t';
        line += cell;
    }
    strResult = line;
    return true;
}

// Chooses between a single cell and whole rows. One selected row with a focus cell yields that
// cell alone, without a heading even when one was asked for. Otherwise each selected row gives a
// line, and no selection gives false.
bool CGridListCtrlEx::OnDisplayToClipboard(CString& strResult, bool bIncludeHeader)
{
    const UINT selected = GetSelectedCount();
    // The one selected row, not the selection's anchor, which moves apart from it.
    if (selected == 1 && m_FocusCell != -1)
        return OnDisplayToClipboard(GetNextItem(-1, LVNI_SELECTED), m_FocusCell, strResult);
    if (selected == 0)
        return false;

    CString text;
    if (bIncludeHeader)
        OnDisplayToClipboard(-1, text);
    // When a heading was written, the first row also needs a line break before it. A heading and
    // two rows give three lines with two breaks and none at the end.
    bool first = !bIncludeHeader;
    for (POSITION position = GetFirstSelectedItemPosition(); position;)
    {
        CString line;
        OnDisplayToClipboard(GetNextSelectedItem(position), line);
        if (!std::exchange(first, false))
            text += "\r\n";
        text += line;
    }
    strResult = text;
    return true;
}

// The text and its memory are prepared before the clipboard is opened and emptied, so a failure up
// to that point leaves the previous contents in place.
void CGridListCtrlEx::OnCopyToClipboard()
{
    CString text;
    if (!OnDisplayToClipboard(text, true))
        return;
    qx::UniqueGlobal memory(GlobalText(text));
    if (!memory || !OpenClipboard())
        return;
    ::EmptyClipboard();
    // After a successful call the system owns the memory, so the guard must let go of it. On
    // failure the guard keeps it.
    if (::SetClipboardData(CF_TEXT, memory.Get()))
        memory.Release();
    ::CloseClipboard();
}

LRESULT CGridListCtrlEx::OnCopy(WPARAM, LPARAM)
{
    OnCopyToClipboard();
    return Default();
}

// Dragging rows

BOOL CGridListCtrlEx::RegisterDropTarget()
{
    if (m_pOleDropTarget)
        return TRUE;
    // Without OLE on this thread the grid works on, only without dropping; a later call may succeed.
    auto target = std::make_unique<COleDropTargetWnd<CGridListCtrlEx>>();
    // On failure the unique_ptr deletes the target and the member stays null, which is what lets a
    // later call try again.
    if (!target->Register(this))
        return FALSE;
    m_pOleDropTarget = target.release();
    return TRUE;
}

BOOL CGridListCtrlEx::OnBeginDrag(NMHDR*, LRESULT* pResult)
{
    *pResult = 0;
    SetFocusCell(m_FocusCell, true);
    // Remembered before the drag, because the highlight drawn by OnDisplayDragOverRow can clear
    // the focus on every row.
    const int focusRow = GetFocusRow();
    // With a focus cell, dragging one selected row would carry only that cell's text, as
    // OnDisplayToClipboard does for copying. Clearing it makes the drag carry the whole row.
    m_FocusCell = -1;
    DROPEFFECT effect = DROPEFFECT_NONE;
    {
        COleDataSourceWnd<CGridListCtrlEx> source(m_pOleDropTarget);
        COleDropSourceWnd<CGridListCtrlEx> dropSource(this);
        effect = DoDragDrop(source, &dropSource, DROPEFFECT_COPY | DROPEFFECT_MOVE | DROPEFFECT_LINK, nullptr);
    }
    // Clearing the drag highlight clears the focus too: the row that a drop gave it keeps it.
    const int droppedRow = GetFocusRow();
    OnDisplayDragOverRow(-1);
    // A drag that ended without effect returns the focus to the row that had it at the start.
    if (effect == DROPEFFECT_NONE && focusRow != -1)
        SetFocusRow(focusRow);
    else if (effect != DROPEFFECT_NONE && droppedRow != -1)
        SetFocusRow(droppedRow);
    return FALSE;
}

DROPEFFECT CGridListCtrlEx::DoDragDrop(COleDataSource& oleDataSource, COleDropSource* pDropSource, DWORD dwDropEffect,
                                       LPCRECT lpRectStartDrag)
{
    CString text;
    if (GetSelectedCount() == 0 || !OnDisplayToDragDrop(text))
        return DROPEFFECT_NONE;
    const HGLOBAL memory = GlobalText(text);
    if (!memory)
        return DROPEFFECT_NONE;
    // The data source takes over the memory here, so it must not be freed in this function.
    oleDataSource.CacheGlobalData(CF_TEXT, memory);
    return oleDataSource.DoDragDrop(dwDropEffect, lpRectStartDrag, pDropSource);
}

bool CGridListCtrlEx::OnDisplayToDragDrop(CString& strResult)
{
    return OnDisplayToClipboard(strResult, false);
}

DROPEFFECT CGridListCtrlEx::OnDragEnter(COleDataObject*, DWORD, CPoint)
{
    return DROPEFFECT_MOVE;
}

SCODE CGridListCtrlEx::OnDragGiveFeedback(DROPEFFECT)
{
    return DRAGDROP_S_USEDEFAULTCURSORS;
}

void CGridListCtrlEx::OnDragLeave() {}

DROPEFFECT CGridListCtrlEx::OnDragOver(COleDataObject*, DWORD, CPoint)
{
    // The position comes from the current message in screen coordinates, not from the parameter,
    // and is converted before the hit test and the edge checks.
    CPoint point = GetCurrentMessage()->pt;
    ScreenToClient(&point);
    int nRow = -1, nCol = -1;
    CellHitTest(point, nRow, nCol);

    if (GetItemCount() > 0)
    {
        CRect first;
        GetItemRect(0, &first, LVIR_BOUNDS);
        const int height = first.Height();
        CRect client;
        GetClientRect(&client);
        CRect header;
        if (CHeaderCtrl* const control = GetHeaderCtrl())
            control->GetWindowRect(&header);
        SCROLLINFO scroll{};
        GetScrollInfo(SB_VERT, &scroll, SIF_RANGE | SIF_POS);
        // The upper scroll zone covers the header and one row below it. With a header of 20 and
        // rows of 18 pixels it is y below 38. At the top of the range the test fails, and the row
        // is highlighted as usual.
        if (point.y < client.top + header.Height() + height && scroll.nPos > scroll.nMin)
        {
            ::Sleep(kDragScrollPauseMs);
            Scroll(CSize(0, -height));
            UpdateWindow();
            return DROPEFFECT_SCROLL;
        }
        // The lower zone is the last row height of the client area, so with a height of 200 and
        // rows of 18 it starts above y 182.
        if (point.y > client.bottom - height)
        {
            ::Sleep(kDragScrollPauseMs);
            const int before = GetScrollPos(SB_VERT);
            Scroll(CSize(0, height));
            // Comparing the position before and after shows whether the list really moved. At the
            // end it did not, and the code goes on to highlight the row under the pointer.
            if (GetScrollPos(SB_VERT) != before)
            {
                UpdateWindow();
                return DROPEFFECT_SCROLL;
            }
        }
    }
    OnDisplayDragOverRow(nRow);
    return DROPEFFECT_MOVE;
}

// Marks the row that a drop would hit, and -1 removes the mark. With visual styles the hot item is
// enough; otherwise the focus and drop marks of all rows are cleared first, so that at most one
// row carries them.
void CGridListCtrlEx::OnDisplayDragOverRow(int nRow)
{
    if (UsingVisualStyle())
    {
        SetHotItem(nRow);
        return;
    }
    for (int row = 0; row < GetItemCount(); ++row)
        SetItemState(row, 0, LVIS_FOCUSED | LVIS_DROPHILITED);
    SetHotItem(-1);
    constexpr DWORD kTracking = LVS_EX_TRACKSELECT | LVS_EX_TWOCLICKACTIVATE;
    const DWORD extended = GetExtendedStyle();
    if (nRow == -1)
    {
        // The tracking styles are switched on while a row is marked and taken away again when the
        // mark is removed.
        SetExtendedStyle(extended & ~kTracking);
        return;
    }
    if (!(extended & kTracking))
        SetExtendedStyle(extended | kTracking);
    SetItemState(nRow, LVIS_FOCUSED | LVIS_DROPHILITED, LVIS_FOCUSED | LVIS_DROPHILITED);
    SetHotItem(nRow);
}

BOOL CGridListCtrlEx::OnDrop(COleDataObject* pDataObject, DROPEFFECT dropEffect, CPoint point)
{
    // A drag that began in this grid moves its rows, while one from elsewhere goes to
    // OnDropExternal, which turns it down here.
    if (m_pOleDropTarget && m_pOleDropTarget->m_DragSource)
        return OnDropSelf(pDataObject, dropEffect, point);
    return OnDropExternal(pDataObject, dropEffect, point);
}

BOOL CGridListCtrlEx::OnDropSelf(COleDataObject*, DROPEFFECT, CPoint point)
{
    int nRow = -1, nCol = -1;
    CellHitTest(point, nRow, nCol);
    // A drop below the last row has no row index: the rows go to the end, and neither the scroll
    // position nor the focus is changed here.
    if (MoveSelectedRows(nRow) && nRow != -1)
    {
        EnsureVisible(nRow, FALSE);
        SetFocusRow(nRow);
    }
    return TRUE;
}

BOOL CGridListCtrlEx::OnDropExternal(COleDataObject*, DROPEFFECT, CPoint)
{
    return FALSE;
}

// Moves the selected rows to the drop row as one block and returns false if nothing was moved or a
// write was refused. Row snapshots are taken first, then MovedOrder says which of them belongs at
// each place.
bool CGridListCtrlEx::MoveSelectedRows(int nDropRow)
{
    if (GetStyle() & LVS_OWNERDATA)
        return false;
    const UINT selected = GetSelectedCount();
    // A single row dropped on itself would change nothing, so it is not rewritten.
    if (selected == 0 || (selected == 1 && nDropRow >= 0 && IsRowSelected(nDropRow)))
        return false;
    const int target = nDropRow == -1 ? GetItemCount() : nDropRow;
    bool keepTargetFirst = false;
    // With selected rows both above and below the target, the direction of the move gives no
    // single answer, so the target goes before the block. Rows 1 and 5 of 0 to 5 dropped on row 3
    // give 0, 2, 3, 1, 5, 4.
    if (selected >= 2 && GetNextItem(-1, LVNI_SELECTED) < target)
        keepTargetFirst = GetNextItem(target, LVNI_SELECTED) != -1;

    const CWaitCursor wait;
    // The rows are rewritten from a copy taken before the move, each with its own item data: the host may read or
    // refuse every change, so nothing the move depends on may live in the list meanwhile.
    const int count = GetItemCount(), columns = GetColumnCount();
    MoveContext context{std::vector<bool>(count), target, keepTargetFirst};
    std::vector<RowSnapshot> rows;
    for (int nRow = 0; nRow < count; ++nRow)
    {
        context.selected[nRow] = IsRowSelected(nRow);
        rows.emplace_back(*this, nRow, columns, [this](int row, int col) { return StoredCellImage(row, col); });
    }
    const std::vector<int> order = MovedOrder(context);
    for (int nRow = 0; nRow < count; ++nRow)
    {
        // A row that keeps its place is not written at all, so the host sees no change for it.
        if (order[nRow] == nRow || rows[order[nRow]].WriteTo(*this, nRow))
            continue;
        // Put back what was written, as far as the list lets us.
        for (int written = 0; written <= nRow; ++written)
            if (order[written] != written)
                rows[written].WriteTo(*this, written);
        // The rollback above includes the row that was refused, since some of its cells may have
        // been written before the refusal. Each changed row gets its own old snapshot back.
        return false;
    }
    return true;
}
