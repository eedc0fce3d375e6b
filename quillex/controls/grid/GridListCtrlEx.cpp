// The grid's data model: creation, columns and their traits, cell geometry, the focus cell, the display callbacks,
// custom drawing and destruction.
#include "GridListCtrlEx.h"

#include "GridInternals.h"

namespace
{

// Room for 255 characters and the terminating null; GetColumnHeading cuts longer headings.
constexpr int kHeadingLength = 256;

NMLVCUSTOMDRAW* CustomDrawOf(NMHDR* header)
{
    return reinterpret_cast<NMLVCUSTOMDRAW*>(header);
}

} // namespace

// The column messages are caught so that the trait array follows columns which the host inserts or
// deletes directly. Header and tooltip notifications are taken from any control id, in narrow and
// wide form where they have both. The reflected handlers marked EX let the parent see a
// notification too when they return FALSE.
BEGIN_MESSAGE_MAP(CGridListCtrlEx, CListCtrl)
    ON_NOTIFY_REFLECT_EX(LVN_BEGINLABELEDITA, &CGridListCtrlEx::OnBeginLabelEdit)
    ON_NOTIFY_REFLECT_EX(LVN_ENDLABELEDITA, &CGridListCtrlEx::OnEndLabelEdit)
    ON_NOTIFY_REFLECT_EX(LVN_GETDISPINFOA, &CGridListCtrlEx::OnGetDispInfo)
    ON_MESSAGE(LVM_DELETECOLUMN, &CGridListCtrlEx::OnDeleteColumn)
    ON_MESSAGE(LVM_INSERTCOLUMNA, &CGridListCtrlEx::OnInsertColumn)
    ON_MESSAGE(LVM_SETCOLUMNWIDTH, &CGridListCtrlEx::OnSetColumnWidth)
    ON_NOTIFY_REFLECT(NM_CUSTOMDRAW, &CGridListCtrlEx::OnCustomDraw)
    ON_NOTIFY_EX_RANGE(HDN_BEGINTRACKA, 0, 0xFFFF, &CGridListCtrlEx::OnHeaderBeginResize)
    ON_NOTIFY_EX_RANGE(HDN_BEGINTRACKW, 0, 0xFFFF, &CGridListCtrlEx::OnHeaderBeginResize)
    ON_NOTIFY_EX_RANGE(HDN_ENDTRACKA, 0, 0xFFFF, &CGridListCtrlEx::OnHeaderEndResize)
    ON_NOTIFY_EX_RANGE(HDN_ENDTRACKW, 0, 0xFFFF, &CGridListCtrlEx::OnHeaderEndResize)
    ON_NOTIFY_EX_RANGE(HDN_ITEMCHANGINGA, 0, 0xFFFF, &CGridListCtrlEx::OnHeaderItemChanging)
    ON_NOTIFY_EX_RANGE(HDN_ITEMCHANGINGW, 0, 0xFFFF, &CGridListCtrlEx::OnHeaderItemChanging)
    ON_NOTIFY_EX_RANGE(HDN_DIVIDERDBLCLICKA, 0, 0xFFFF, &CGridListCtrlEx::OnHeaderDividerDblClick)
    ON_NOTIFY_EX_RANGE(HDN_DIVIDERDBLCLICKW, 0, 0xFFFF, &CGridListCtrlEx::OnHeaderDividerDblClick)
    ON_NOTIFY_EX_RANGE(HDN_BEGINDRAG, 0, 0xFFFF, &CGridListCtrlEx::OnHeaderBeginDrag)
    ON_NOTIFY_EX_RANGE(HDN_ENDDRAG, 0, 0xFFFF, &CGridListCtrlEx::OnHeaderEndDrag)
    ON_NOTIFY_EX_RANGE(TTN_NEEDTEXTA, 0, 0xFFFF, &CGridListCtrlEx::OnToolNeedText)
    ON_NOTIFY_EX_RANGE(TTN_NEEDTEXTW, 0, 0xFFFF, &CGridListCtrlEx::OnToolNeedText)
    ON_NOTIFY_REFLECT_EX(LVN_COLUMNCLICK, &CGridListCtrlEx::OnHeaderClick)
    ON_NOTIFY_REFLECT_EX(NM_CLICK, &CGridListCtrlEx::OnItemClick)
    ON_NOTIFY_REFLECT_EX(NM_DBLCLK, &CGridListCtrlEx::OnItemDblClick)
    ON_NOTIFY_REFLECT_EX(LVN_ODFINDITEMA, &CGridListCtrlEx::OnOwnerDataFindItem)
    // Some list views ask a narrow parent in wide characters too.
    ON_NOTIFY_REFLECT_EX(LVN_ODFINDITEMW, &CGridListCtrlEx::OnOwnerDataFindItem)
    ON_NOTIFY_REFLECT_EX(LVN_BEGINDRAG, &CGridListCtrlEx::OnBeginDrag)
    ON_NOTIFY_REFLECT_EX(LVN_ITEMCHANGED, &CGridListCtrlEx::OnItemChanged)
    ON_WM_CONTEXTMENU()
    ON_WM_KEYDOWN()
    ON_WM_LBUTTONDOWN()
    ON_WM_RBUTTONDOWN()
    ON_WM_LBUTTONDBLCLK()
    ON_WM_HSCROLL()
    ON_WM_VSCROLL()
    ON_WM_CHAR()
    ON_WM_PAINT()
    ON_WM_CREATE()
    ON_WM_KILLFOCUS()
    ON_WM_DESTROY()
    ON_MESSAGE(WM_COPY, &CGridListCtrlEx::OnCopy)
    ON_MESSAGE(WM_SETFONT, &CGridListCtrlEx::OnSetFont)
END_MESSAGE_MAP()

CGridListCtrlEx::CGridListCtrlEx() : m_pDefaultRowTrait(new CGridRowTraitText) {}

// After OnDestroy the trait array is empty and the drop target is null, so these deletions matter
// for a grid whose window was never created. The row trait and an owned configuration outlive the
// window and are freed here.
CGridListCtrlEx::~CGridListCtrlEx()
{
    for (CGridColumnTrait* const trait : m_ColumnTraits)
        delete trait;
    m_ColumnTraits.RemoveAll();
    delete m_pDefaultRowTrait;
    if (m_bConfigOwner)
        delete m_pColumnConfig;
    delete m_pOleDropTarget;
}

// Creation and style

int CGridListCtrlEx::OnCreate(LPCREATESTRUCT lpCreateStruct)
{
    // The grid needs rows with columns, drawn by the list itself.
    if ((lpCreateStruct->style & LVS_TYPEMASK) != LVS_REPORT || (lpCreateStruct->style & LVS_OWNERDRAWFIXED))
        return -1;
    // The list must finish its own creation before OnCreateStyle can set extended styles and reach
    // its tooltips. Returning -1 makes the creation of the window fail.
    if (Default() == -1)
        return -1;
    OnCreateStyle();
    return 0;
}

void CGridListCtrlEx::PreSubclassWindow()
{
    CListCtrl::PreSubclassWindow();
    // For a control attached to an existing window, as in a dialog, this is the call that sets the
    // grid up, because WM_CREATE has already gone by.
    OnCreateStyle();
}

// Runs twice for a created grid: before the list exists, when only the window's own style can change, and from
// OnCreate. Every step may be repeated.
void CGridListCtrlEx::OnCreateStyle()
{
    const DWORD style = GetStyle();
    // OnCreate refuses such a list, but attaching to an existing window cannot be refused, so the
    // list is left as it is.
    if ((style & LVS_TYPEMASK) != LVS_REPORT || (style & LVS_OWNERDRAWFIXED))
        return;
    ModifyStyle(0, LVS_SHOWSELALWAYS);
    for (const DWORD extended : {DWORD(LVS_EX_FULLROWSELECT), DWORD(LVS_EX_HEADERDRAGDROP), DWORD(LVS_EX_GRIDLINES),
                                 DWORD(LVS_EX_SUBITEMIMAGES)})
        SetExtendedStyle(GetExtendedStyle() | extended);
    // The high byte is the major version and the low byte the minor one: 0x0501 asks for Windows
    // 5.1 or later.
    if (CheckOSVersion(0x0501))
        SetExtendedStyle(GetExtendedStyle() | LVS_EX_DOUBLEBUFFER);

    EnableVisualStyles(true);
    EnableToolTips(TRUE);
    // The list's own tips are switched off so that they do not appear beside the cell tips enabled
    // just above.
    if (CToolTipCtrl* const tips = GetToolTips())
        tips->Activate(FALSE);
    RegisterDropTarget();
}

// Columns

int CGridListCtrlEx::GetColumnTraitSize() const
{
    return static_cast<int>(m_ColumnTraits.GetSize());
}

CGridColumnTrait* CGridListCtrlEx::GetColumnTrait(int nCol)
{
    // nCol must be the index of an existing trait. The position in this array is the column's
    // index, not its place on the screen.
    return m_ColumnTraits[nCol];
}

// By default all cells of a column share one trait. An override may pick another for a single
// cell, but the grid deletes only the traits in its array.
CGridColumnTrait* CGridListCtrlEx::GetCellColumnTrait(int, int nCol)
{
    return GetColumnTrait(nCol);
}

void CGridListCtrlEx::InsertColumnTrait(int nCol, CGridColumnTrait* pTrait)
{
    // A position at or past the end appends. The trait belongs to the grid from here on.
    if (nCol >= GetColumnTraitSize())
        m_ColumnTraits.Add(pTrait);
    else
        m_ColumnTraits.InsertAt(nCol, pTrait);
}

int CGridListCtrlEx::InsertColumnTrait(int nCol, const CString& strColumnHeading, int nFormat, int nWidth, int nSubItem,
                                       CGridColumnTrait* pTrait)
{
    // A column without a trait of its own gets the text trait, as one that the host inserts directly does.
    if (!pTrait)
        pTrait = new CGridColumnTraitText;
    if (pTrait->m_AlwaysHidden)
    {
        nWidth = 0;
        pTrait->m_Visible = false;
    }
    // The trait array and the list must agree on the position, so it is brought into range before
    // either uses it. With 3 columns, 9 becomes 3 and -1 becomes 0.
    nCol = std::clamp(nCol, 0, GetColumnCount());
    // The trait goes in before the column. InsertColumn sends LVM_INSERTCOLUMN, and OnInsertColumn
    // adds a text trait whenever there are fewer traits than columns. From 3 of each, this makes 4
    // traits, then 4 columns, and nothing is added. The other way round the column would get two
    // traits.
    InsertColumnTrait(nCol, pTrait);
    const int index = InsertColumn(nCol, strColumnHeading, nFormat, nWidth, nSubItem);
    if (index == -1)
    {
        // Only the trait that this call inserted goes.
        for (INT_PTR at = 0; at < m_ColumnTraits.GetSize(); ++at)
        {
            if (m_ColumnTraits[at] == pTrait)
            {
                m_ColumnTraits.RemoveAt(at);
                break;
            }
        }
        delete pTrait;
        return -1;
    }
    // Called last, so that the trait finds its column already in the list.
    GetColumnTrait(index)->OnColumnInserted(*this, index);
    return index;
}

LRESULT CGridListCtrlEx::OnInsertColumn(WPARAM, LPARAM)
{
    const LRESULT index = Default();
    // True only for a column that came without a trait: with 3 traits the list now has 4 columns.
    // The index is the one the list reports, which may differ from the one requested.
    if (index != -1 && GetColumnTraitSize() < GetColumnCount())
        InsertColumnTrait(static_cast<int>(index), new CGridColumnTraitText);
    return index;
}

LRESULT CGridListCtrlEx::OnDeleteColumn(WPARAM wParam, LPARAM)
{
    const LRESULT deleted = Default();
    const int nCol = static_cast<int>(wParam);
    // The trait goes only after the list has really deleted the column; after a refusal both stay.
    if (deleted && nCol >= 0 && nCol < GetColumnTraitSize())
        DeleteColumnTrait(nCol);
    return deleted;
}

void CGridListCtrlEx::DeleteColumnTrait(int nCol)
{
    delete m_ColumnTraits[nCol];
    m_ColumnTraits.RemoveAt(nCol);
}

// Puts a column without width in front, so that the label column, which the list treats specially,
// holds no visible cells. InsertColumnTrait sees m_AlwaysHidden and replaces the width of -1 by 0.
int CGridListCtrlEx::InsertHiddenLabelColumn()
{
    auto* const trait = new CGridColumnTrait;
    trait->m_AlwaysHidden = true;
    return InsertColumnTrait(0, "", LVCFMT_LEFT, -1, -1, trait);
}

int CGridListCtrlEx::GetColumnCount() const
{
    const CHeaderCtrl* const header = GetHeaderCtrl();
    // Without a header there are no columns, so callers can use the count as a bound without
    // testing for the header.
    return header ? header->GetItemCount() : 0;
}

int CGridListCtrlEx::GetColumnData(int nCol) const
{
    LVCOLUMNA column{};
    column.mask = LVCF_SUBITEM;
    GetColumn(nCol, &column);
    return column.iSubItem;
}

// The place on the screen, counted from the left. A failed read gives 0, the same as the leftmost
// column; ColumnOrderIndex gives -1 for an unknown column instead.
int CGridListCtrlEx::GetColumnOrder(int nCol) const
{
    LVCOLUMNA column{};
    column.mask = LVCF_ORDER;
    GetColumn(nCol, &column);
    return column.iOrder;
}

CString CGridListCtrlEx::GetColumnHeading(int nCol) const
{
    char heading[kHeadingLength] = "";
    LVCOLUMNA column{};
    column.mask = LVCF_TEXT;
    column.pszText = heading;
    column.cchTextMax = kHeadingLength;
    GetColumn(nCol, &column);
    return heading;
}

bool CGridListCtrlEx::IsColumnVisible(int nCol)
{
    // Visibility is the trait's flag and not the width: a column whose width is 0 still counts as
    // visible while the flag is set.
    return GetColumnTrait(nCol)->m_Visible;
}

bool CGridListCtrlEx::IsColumnResizable(int nCol)
{
    return GetColumnTrait(nCol)->m_Resizable;
}

bool CGridListCtrlEx::IsColumnAlwaysVisible(int nCol)
{
    return GetColumnTrait(nCol)->m_AlwaysVisible;
}

bool CGridListCtrlEx::IsColumnAlwaysHidden(int nCol)
{
    return GetColumnTrait(nCol)->m_AlwaysHidden;
}

// Goes through the columns in screen order, so after the user has dragged headers the answer need
// not be the lowest index. Returns -1 when there is no column or all are hidden.
int CGridListCtrlEx::GetFirstVisibleColumn()
{
    const int count = GetColumnCount();
    if (count <= 0)
        return -1;
    std::vector<int> order(count);
    GetColumnOrderArray(order.data(), count);
    for (const int nCol : order)
        if (nCol >= 0 && nCol < GetColumnTraitSize() && IsColumnVisible(nCol))
            return nCol;
    return -1;
}

// Rows and cells

int CGridListCtrlEx::GetFocusRow() const
{
    return GetNextItem(-1, LVNI_FOCUSED);
}

void CGridListCtrlEx::SetFocusRow(int nRow)
{
    SetItemState(nRow, LVIS_FOCUSED, LVIS_FOCUSED);
}

BOOL CGridListCtrlEx::SelectRow(int nRow, bool bSelect)
{
    // A row of -1 means all rows to the list, so it selects or clears every one.
    return SetItemState(nRow, bSelect ? LVIS_SELECTED : 0, LVIS_SELECTED);
}

bool CGridListCtrlEx::IsRowSelected(int nRow) const
{
    return (GetItemState(nRow, LVIS_SELECTED) & LVIS_SELECTED) != 0;
}

int CGridListCtrlEx::GetCellImage(int nRow, int nCol) const
{
    LVITEMA item{};
    item.mask = LVIF_IMAGE;
    item.iItem = nRow;
    item.iSubItem = nCol;
    // Stays -1, meaning no image, if the read fails. Where the list keeps no image it asks for one
    // during GetItem, and the answer comes from OnGetDispInfo.
    item.iImage = -1;
    GetItem(&item);
    return item.iImage;
}

BOOL CGridListCtrlEx::SetCellImage(int nRow, int nCol, int nImageId)
{
    LVITEMA item{};
    item.mask = LVIF_IMAGE;
    item.iItem = nRow;
    item.iSubItem = nCol;
    // The value -1 is I_IMAGECALLBACK: with it the list stores no image and asks for one whenever
    // it needs it.
    item.iImage = nImageId;
    return SetItem(&item);
}

int CGridListCtrlEx::StoredCellImage(int nRow, int nCol) const
{
    bool requested = false;
    // GetCellImage alone cannot tell a stored image from one supplied on request. The list asks
    // while GetItem runs, and OnGetDispInfo then sets the local flag through this pointer. It must
    // be cleared before returning, since the flag lives on this stack frame.
    m_pImageRequested = &requested;
    const int image = GetCellImage(nRow, nCol);
    m_pImageRequested = nullptr;
    return requested ? I_IMAGECALLBACK : image;
}

bool CGridListCtrlEx::IsCellCallback(int nRow, int nCol) const
{
    // An owner-data list stores no texts, so all its cells are callbacks.
    if (GetStyle() & LVS_OWNERDATA)
        return true;
    char unused[2] = "";
    LVITEMA item{};
    // LVIF_NORECOMPUTE makes the list hand back the callback marker in pszText instead of asking
    // for the text. The contents do not matter, so a tiny buffer is enough.
    item.mask = LVIF_TEXT | LVIF_NORECOMPUTE;
    item.iItem = nRow;
    item.iSubItem = nCol;
    item.pszText = unused;
    item.cchTextMax = sizeof unused;
    GetItem(&item);
    return item.pszText == LPSTR_TEXTCALLBACKA;
}

UINT CGridListCtrlEx::CellHitTest(const CPoint& pt, int& nRow, int& nCol) const
{
    LVHITTESTINFO hit{};
    hit.pt = pt;
    const_cast<CGridListCtrlEx*>(this)->SubItemHitTest(&hit);
    nRow = hit.iItem;
    nCol = hit.iSubItem;
    // Only the icon, the label and the state image count as the cell. Elsewhere the row becomes -1
    // while the column may still hold a value, so callers must test the row.
    if (!(hit.flags & (LVHT_ONITEMICON | LVHT_ONITEMLABEL | LVHT_ONITEMSTATEICON)))
        nRow = -1;
    return hit.flags;
}

BOOL CGridListCtrlEx::GetCellRect(int nRow, int nCol, int nCode, CRect& rect)
{
    if (!GetSubItemRect(nRow, nCol, nCode, rect))
        return FALSE;
    const DWORD extended = GetExtendedStyle();
    switch (nCode)
    {
    case LVIR_BOUNDS:
    {
        CRect header;
        GetHeaderCtrl()->GetItemRect(nCol, &header);
        if (nCol == 0)
        {
            // The list gives column 0 the whole row.
            CRect label;
            GetSubItemRect(nRow, 0, LVIR_LABEL, label);
            // The right edge of the label is the right edge of the column, and the header gives
            // the width. A label ending at 120 under a header 100 wide gives a cell from 20 to
            // 120.
            rect.left = label.right - header.Width();
            rect.right = label.right;
        }
        else
            rect.right = rect.left + header.Width();
        break;
    }
    case LVIR_ICON:
        if (nCol > 0 && !(extended & LVS_EX_SUBITEMIMAGES))
            return FALSE;
        // The rectangle is filled in either way; the result tells whether the cell has an image to
        // put there.
        return GetCellImage(nRow, nCol) != -1;
    case LVIR_LABEL:
        if (nCol > 0)
        {
            // The list's label rectangle of a sub-item includes its image, so the text starts one
            // icon width further right.
            if ((extended & LVS_EX_SUBITEMIMAGES) && GetImageList(LVSIL_SMALL) && GetCellImage(nRow, nCol) != -1)
            {
                CRect icon;
                GetSubItemRect(nRow, nCol, LVIR_ICON, icon);
                rect.left += icon.Width();
            }
        }
        else if (!(extended & LVS_EX_CHECKBOXES) && !GetImageList(LVSIL_SMALL))
            GetCellRect(nRow, 0, LVIR_BOUNDS, rect);
        break;
    default:
        break;
    }
    return TRUE;
}

BOOL CGridListCtrlEx::EnsureColumnVisible(int nCol, bool bPartialOK)
{
    if (nCol < 0 || nCol >= GetColumnCount())
        return FALSE;
    CRect header;
    if (!GetHeaderCtrl()->GetItemRect(nCol, &header))
        return FALSE;
    CRect client;
    GetClientRect(&client);
    const int scrolled = GetScrollPos(SB_HORZ);
    // The header measures from the start of the first column, whatever the scroll position. A
    // column at 300 to 400 with the view scrolled by 150 appears at 150 to 250.
    header.OffsetRect(-scrolled, 0);

    if (bPartialOK && header.right > 0 && header.left < client.Width())
        return TRUE;
    int offset = 0;
    // A column wider than the window is aligned by its left edge, so its beginning shows.
    // Otherwise the shortest way is taken: a right edge at 250 in a window 200 wide scrolls by 50.
    if (header.Width() > client.Width() || header.left < 0)
        offset = header.left;
    else if (header.right > client.Width())
        offset = header.right - client.Width();
    if (offset == 0)
        return TRUE;
    return Scroll(CSize(offset, 0));
}

// The focus cell

void CGridListCtrlEx::SetFocusCell(int nCol, bool bRedraw)
{
    m_FocusCell = nCol;
    // Callers that still have to change the focus row, or that pass the click on to the list,
    // leave the painting for later.
    if (!bRedraw)
        return;
    const int nRow = GetFocusRow();
    if (nRow == -1)
        return;
    CRect row;
    if (GetItemRect(nRow, &row, LVIR_BOUNDS))
    {
        // The whole row is repainted, because the cell that lost the focus and the one that got it
        // both lie in it.
        InvalidateRect(&row);
        UpdateWindow();
    }
}

void CGridListCtrlEx::MoveFocusCell(bool bMoveRight)
{
    if (GetItemCount() <= 0)
    {
        m_FocusCell = -1;
        return;
    }

    int focus = m_FocusCell;
    if (focus == -1)
    {
        // The focus is already on the whole row, and there is nothing further left.
        if (!bMoveRight)
            return;
        focus = GetFirstVisibleColumn();
    }
    else
    {
        const int count = GetColumnCount();
        std::vector<int> order(count);
        GetColumnOrderArray(order.data(), count);
        const int position = ColumnOrderIndex(focus);
        const int neighbour = position + (bMoveRight ? 1 : -1);
        // The move goes by screen order and does not skip hidden columns. With order 0, 2, 1 and
        // column 0 hidden, left from column 1 reaches 2, and left again gives -1, the whole row.
        // Right from column 1 has no neighbour and stays.
        if (position >= 0 && neighbour >= 0 && neighbour < count && IsColumnVisible(order[neighbour]))
            focus = order[neighbour];
        else if (!bMoveRight)
            focus = -1;
    }
    // Scroll first, so that the redraw below paints the cell where it ends up.
    if (focus >= 0)
        EnsureColumnVisible(focus, false);
    SetFocusCell(focus, true);
}

int CGridListCtrlEx::ColumnOrderIndex(int nCol) const
{
    const int count = GetColumnCount();
    std::vector<int> order(count);
    GetColumnOrderArray(order.data(), count);
    const auto found = std::ranges::find(order, nCol);
    // A column the list does not know gives -1, which MoveFocusCell takes as having no neighbour.
    return found == order.end() ? -1 : static_cast<int>(found - order.begin());
}

// The row trait

CGridRowTrait* CGridListCtrlEx::GetRowTrait(int)
{
    // One trait serves all rows. An override may choose by row, or return null to leave a row to
    // the list.
    return m_pDefaultRowTrait;
}

void CGridListCtrlEx::SetDefaultRowTrait(CGridRowTrait* pTrait)
{
    // Setting the same trait again must do nothing: the deletion below would free the very object
    // that is being kept.
    if (pTrait == m_pDefaultRowTrait)
        return;
    delete m_pDefaultRowTrait;
    m_pDefaultRowTrait = pTrait;
}

// Display callbacks

BOOL CGridListCtrlEx::OnGetDispInfo(NMHDR* pNMHDR, LRESULT* pResult)
{
    *pResult = 0;
    auto* const info = reinterpret_cast<NMLVDISPINFOA*>(pNMHDR);
    LVITEMA& item = info->item;
    // Noted before any early return, so StoredCellImage learns of the request even if it is not
    // answered.
    if (m_pImageRequested && (item.mask & LVIF_IMAGE))
        *m_pImageRequested = true;
    const int nRow = item.iItem;
    if (nRow < 0 || nRow >= GetItemCount() || item.iSubItem < 0 || item.iSubItem >= GetColumnCount())
        return FALSE;
    if (item.iSubItem == 0 && (GetStyle() & LVS_OWNERDATA) && (GetExtendedStyle() & LVS_EX_CHECKBOXES) &&
        (item.mask & LVIF_IMAGE))
    {
        // An owner-data list keeps no check marks, so the state image is supplied along with the
        // request for the label's image. Image 1 is the empty box and 2 the ticked one; the macro
        // shifts the number into bits 12 to 15, so 2 becomes 0x2000.
        item.mask |= LVIF_STATE;
        item.stateMask |= LVIS_STATEIMAGEMASK;
        item.state |= INDEXTOSTATEIMAGEMASK(OnOwnerDataDisplayCheckbox(nRow) ? 2 : 1);
    }
    OnDisplayCellItem(item);
    // FALSE lets the parent see the request as well, so the host can still fill in or replace the
    // answer.
    return FALSE;
}

void CGridListCtrlEx::OnDisplayCellItem(LVITEM& lvItem)
{
    if (lvItem.mask & LVIF_TEXT)
    {
        CString text;
        // Without an answer from OnDisplayCellText the buffer is left alone. The copy takes at
        // most cchTextMax - 1 characters and always ends with a null.
        if (OnDisplayCellText(lvItem.iItem, lvItem.iSubItem, text) && lvItem.pszText && lvItem.cchTextMax > 0)
            ::lstrcpynA(lvItem.pszText, text, lvItem.cchTextMax);
    }
    if (lvItem.mask & LVIF_IMAGE)
    {
        int image = -1;
        // An image is always answered: -1, no image, unless the derived class supplies one.
        lvItem.iImage = OnDisplayCellImage(lvItem.iItem, lvItem.iSubItem, image) ? image : -1;
    }
}

bool CGridListCtrlEx::OnDisplayCellText(int, int, CString&)
{
    // False means that the grid has no text of its own for the cell. The display functions below
    // use false in the same way.
    return false;
}

bool CGridListCtrlEx::OnDisplayCellImage(int, int, int&)
{
    return false;
}

bool CGridListCtrlEx::OnDisplayCellColor(int, int, COLORREF&, COLORREF&)
{
    return false;
}

bool CGridListCtrlEx::OnDisplayCellColor(NMLVCUSTOMDRAW* pLVCD)
{
    // The colour fields of the draw structure are passed by reference, so an override that takes
    // row and column writes straight into what the list draws with.
    return OnDisplayCellColor(static_cast<int>(pLVCD->nmcd.dwItemSpec), pLVCD->iSubItem, pLVCD->clrText,
                              pLVCD->clrTextBk);
}

bool CGridListCtrlEx::OnDisplayCellFont(int, int, LOGFONT&)
{
    return false;
}

bool CGridListCtrlEx::OnDisplayCellFont(NMLVCUSTOMDRAW* pLVCD, LOGFONT& font)
{
    return OnDisplayCellFont(static_cast<int>(pLVCD->nmcd.dwItemSpec), pLVCD->iSubItem, font);
}

bool CGridListCtrlEx::OnDisplayRowColor(int, COLORREF&, COLORREF&)
{
    return false;
}

bool CGridListCtrlEx::OnDisplayRowFont(int, LOGFONT&)
{
    return false;
}

bool CGridListCtrlEx::OnOwnerDataDisplayCheckbox(int)
{
    return false;
}

void CGridListCtrlEx::OnOwnerDataToggleCheckBox(int, bool)
{
    // The check marks live with the derived class. An override stores the new value and calls this
    // to have the boxes fetched again and painted at once.
    Invalidate();
    UpdateWindow();
}

BOOL CGridListCtrlEx::OnItemChanged(NMHDR* pNMHDR, LRESULT* pResult)
{
    *pResult = 0;
    const auto* const change = reinterpret_cast<NMLISTVIEW*>(pNMHDR);
    if (!(GetStyle() & LVS_OWNERDATA) || !(GetExtendedStyle() & LVS_EX_CHECKBOXES) || change->iSubItem != 0 ||
        !(change->uChanged & LVIF_STATE))
        return FALSE;
    // The reverse of INDEXTOSTATEIMAGEMASK: 0x1000 gives 1, unchecked, and 0x2000 gives 2,
    // checked. A change without a state image gives 0 and is ignored.
    const UINT image = (change->uNewState & LVIS_STATEIMAGEMASK) >> 12;
    if (image == 1)
        OnOwnerDataToggleCheckBox(change->iItem, false);
    else if (image == 2)
        OnOwnerDataToggleCheckBox(change->iItem, true);
    return FALSE;
}

BOOL CGridListCtrlEx::OnItemClick(NMHDR* pNMHDR, LRESULT*)
{
    int nRow = -1, nCol = -1;
    CellHitTest(reinterpret_cast<NMITEMACTIVATE*>(pNMHDR)->ptAction, nRow, nCol);
    return FALSE;
}

BOOL CGridListCtrlEx::OnItemDblClick(NMHDR* pNMHDR, LRESULT*)
{
    int nRow = -1, nCol = -1;
    CellHitTest(reinterpret_cast<NMITEMACTIVATE*>(pNMHDR)->ptAction, nRow, nCol);
    return FALSE;
}

// Custom drawing

void CGridListCtrlEx::OnCustomDraw(NMHDR* pNMHDR, LRESULT* pResult)
{
    NMLVCUSTOMDRAW* const draw = CustomDrawOf(pNMHDR);
    const int nRow = static_cast<int>(draw->nmcd.dwItemSpec);
    *pResult = CDRF_DODEFAULT;
    // Sub-item stages are the item stages with this flag added, so they are caught before the
    // switch, which compares whole values.
    if (draw->nmcd.dwDrawStage & CDDS_SUBITEM)
    {
        // The row trait comes first and the cell's trait second, so the cell can override the row.
        // If the row trait has drawn everything itself, the cell is left out.
        OnCustomDrawRow(nRow, draw, pResult);
        if (!(*pResult & CDRF_SKIPDEFAULT))
            OnCustomDrawCell(nRow, draw->iSubItem, draw, pResult);
        return;
    }
    switch (draw->nmcd.dwDrawStage)
    {
    // The list reports the finer stages only when asked: here for each row, and in the row's own
    // stage for its cells and for the end of its painting.
    case CDDS_PREPAINT:
        *pResult |= CDRF_NOTIFYITEMDRAW;
        break;
    case CDDS_ITEMPREPAINT:
        *pResult |= CDRF_NOTIFYSUBITEMDRAW | CDRF_NOTIFYPOSTPAINT;
        OnCustomDrawRow(nRow, draw, pResult);
        break;
    case CDDS_ITEMPOSTPAINT:
        OnCustomDrawRow(nRow, draw, pResult);
        break;
    default:
        break;
    }
}

void CGridListCtrlEx::OnCustomDrawRow(int nRow, NMLVCUSTOMDRAW* pLVCD, LRESULT* pResult)
{
    // The row trait is called for the row before and after painting and again for its cells, so it
    // must look at the draw stage itself.
    if (CGridRowTrait* const trait = GetRowTrait(nRow))
        trait->OnCustomDraw(*this, pLVCD, pResult);
}

void CGridListCtrlEx::OnCustomDrawCell(int nRow, int nCol, NMLVCUSTOMDRAW* pLVCD, LRESULT* pResult)
{
    // A column that the host inserts directly has no trait until OnInsertColumn adds one, and
    // after OnDestroy no column has one.
    if (nCol < 0 || nCol >= GetColumnTraitSize())
        return;
    CGridColumnTrait* const trait = GetCellColumnTrait(nRow, nCol);
    if (!trait)
        return;
    // A hidden column is still in the list, which would otherwise draw its cells.
    if (!trait->m_Visible)
    {
        *pResult |= CDRF_SKIPDEFAULT;
        return;
    }
    trait->OnCustomDraw(*this, pLVCD, pResult);
}

// Destruction

void CGridListCtrlEx::OnDestroy()
{
    // These members return to their initial values, as the object may outlive its window.
    m_FocusCell = -1;
    m_SortCol = -1;
    m_Ascending = false;
    m_UsingVisualStyle = false;
    m_EmptyMarkupShown = true;
    // The header does not free the bitmaps on its items, and goes after this window.
    if (CHeaderCtrl* header = GetHeaderCtrl())
        grid::RemoveBitmapArrows(*header);
    // The pointer is cleared as well, so the destructor does not delete the drop target a second
    // time.
    delete std::exchange(m_pOleDropTarget, nullptr);
    for (INT_PTR nCol = m_ColumnTraits.GetSize() - 1; nCol >= 0; --nCol)
        delete m_ColumnTraits[nCol];
    // Empties the array for the same reason: the destructor deletes whatever traits it still finds
    // there.
    m_ColumnTraits.RemoveAll();
    m_CellFont.DeleteObject();
    m_GridFont.DeleteObject();
    Default();
}
