// Hidden and shown columns, width limits, the saved column layout with its profiles, and the context menus.
#include "GridListCtrlEx.h"

namespace
{

// Hides a column by giving it width 0 and moving it to the front of the display order, while its
// trait remembers width and position for the way back. Width changes pass through OnSetColumnWidth
// and LimitWidth, which refuse or clamp them unless m_bVisibilityWidth marks them as part of
// showing or hiding. SaveState writes the shown columns from left to right, and LoadState rebuilds
// the order from the right end, so that hidden columns fill the front. The save hooks work on
// m_pColumnConfig, which is null during a load, so they do nothing then. The header menu hands out
// ranges of command numbers and maps the chosen one back to a column, a profile or an action.
constexpr char kColumnCountKey[] = "ColumnCount";
// The number is the place among the saved columns, not the column's index in the list: the third
// shown column is stored under ColumnData_2 and ColumnWidth_2.
constexpr char kColumnDataKey[] = "ColumnData_%d";
constexpr char kColumnWidthKey[] = "ColumnWidth_%d";

// The header menu's commands; column commands follow from kFirstColumnCommand, profiles after them.
enum HeaderCommand : UINT
{
    // Numbering starts at 1 because TrackPopupMenu returns 0 when nothing is chosen.
    kColumnEditorCommand = 1,
    kColumnPickerCommand = 2,
    kResetColumnsCommand = 3,
    kFirstColumnCommand = 4
};

CString Key(const char* format, int n)
{
    CString key;
    key.Format(format, n);
    return key;
}

const NMHEADERA& HeaderNotification(const NMHDR* pNMHDR)
{
    return *reinterpret_cast<const NMHEADERA*>(pNMHDR);
}

// Element i is the index of the column displayed at place i, hidden columns included.
std::vector<int> CurrentOrder(const CGridListCtrlEx& grid, int count)
{
    std::vector<int> order(count);
    if (count > 0)
        grid.GetColumnOrderArray(order.data(), count);
    return order;
}

} // namespace

// Showing and hiding

BOOL CGridListCtrlEx::ShowColumn(int nCol, bool bShow)
{
    if (bShow ? IsColumnAlwaysHidden(nCol) : IsColumnAlwaysVisible(nCol))
        return FALSE;
    // Done again, it would give a hidden column's saved width away, or a shown column a stale one.
    if (IsColumnVisible(nCol) == bShow)
        return TRUE;

    // Order and width change in separate steps; with redraw off, the states in between are not
    // painted.
    SetRedraw(FALSE);
    const int count = GetColumnCount();
    std::vector<int> order = CurrentOrder(*this, count);
    if (bShow)
        ShowColumnInOrder(order, nCol);
    else
        HideColumnInOrder(order, nCol);
    SetColumnOrderArray(count, order.data());

    CGridColumnTrait& trait = *GetColumnTrait(nCol);
    if (bShow)
    {
        trait.m_Visible = true;
        SetVisibilityWidth(nCol, LOWORD(trait.m_OrgWidth));
    }
    else
    {
        // The width must be read before it is set to 0, or 0 would be remembered and the column
        // would come back with no width.
        const int width = GetColumnWidth(nCol);
        SetVisibilityWidth(nCol, 0);
        trait.m_Visible = false;
        trait.m_OrgWidth = width;
    }

    // Setting the width above can already have saved through OnSetColumnWidth, when a column being
    // hidden still counted as visible. This save, made after the trait is up to date, replaces
    // that state.
    OnSaveStateColumnPick();
    SetRedraw(TRUE);
    Invalidate(FALSE);
    return TRUE;
}

// With the flag set, OnSetColumnWidth skips its refusals and LimitWidth its limits. Without it, a
// column with a minimum width or a fixed size could not go to 0.
void CGridListCtrlEx::SetVisibilityWidth(int nCol, int width)
{
    const qx::ScopedValue bypass(m_bVisibilityWidth, true);
    SetColumnWidth(nCol, width);
}

// The column moves to position 0, and those in front of it one place right.
void CGridListCtrlEx::HideColumnInOrder(std::vector<int>& order, int nCol)
{
    // Walks from the right, so each place takes its left neighbour's value before that is
    // overwritten. Hiding 1 in {2, 0, 1, 3} records position 2 and gives {1, 2, 0, 3}. If nCol is
    // not in the order, nothing changes.
    bool found = false;
    for (int position = static_cast<int>(order.size()) - 1; position >= 0; --position)
    {
        if (!found && order[position] == nCol)
        {
            found = true;
            GetColumnTrait(nCol)->m_OrgPosition = position;
        }
        if (found && position > 0)
            order[position] = order[position - 1];
    }
    if (found)
        order[0] = nCol;
}

// The column goes back to its saved position, counted among the columns that are shown.
void CGridListCtrlEx::ShowColumnInOrder(std::vector<int>& order, int nCol)
{
    CGridColumnTrait& trait = *GetColumnTrait(nCol);
    const int count = static_cast<int>(order.size());
    const bool recorded = trait.m_OrgPosition != -1;
    // Without a recorded position, as after LoadState, the column's own index is the target.
    int saved = recorded ? trait.m_OrgPosition : nCol;
    int extra = 0;
    int position = 0;
    for (; position < count && order[position] != nCol; ++position)
    {
        if (!recorded)
        {
            // Hidden columns stand in front whatever their index, so each one with a higher index
            // pushes the target one place right. With 3 and 1 hidden in {3, 1, 0, 2}, showing 1
            // raises the target from 1 to 2 and gives {3, 0, 1, 2}.
            if (order[position] > nCol)
                ++saved;
            continue;
        }
        CGridColumnTrait& other = *GetColumnTrait(order[position]);
        if (other.m_OrgPosition == -1)
            continue;
        // The column being shown leaves the front, so a hidden column recorded at or before its
        // target loses one place. If 3 is hidden first in {0, 1, 2, 3}, column 0 is then recorded
        // at 1; showing 3 corrects that to 0.
        if (other.m_OrgPosition <= saved)
            --other.m_OrgPosition;
        // A hidden column that belongs further right still takes a place in front, so the target
        // moves right by one. With 0 and then 2 hidden in {0, 1, 2, 3}, the order is {2, 0, 1, 3};
        // showing 0 turns target 0 into 1, and 0 stays just behind the hidden 2.
        if (other.m_OrgPosition >= saved)
            ++extra;
    }
    if (position == count)
        return;
    saved += extra;

    for (; position < count - 1; ++position)
    {
        const int right = order[position + 1];
        // Reaching the target is not enough: the column moves on past hidden neighbours, so that
        // it does not end up among them.
        if (position >= saved && IsColumnVisible(right))
            break;
        if (!recorded && !IsColumnVisible(right) && right > nCol)
            ++saved;
        std::swap(order[position], order[position + 1]);
    }
    trait.m_OrgPosition = saved;
}

BOOL CGridListCtrlEx::SetColumnWidthAuto(int nCol, bool bIncludeHeader)
{
    // The value -1 stands for every column. A column that refuses the change is passed over, and
    // the result is still TRUE.
    if (nCol == -1)
    {
        for (int column = 0; column < GetColumnCount(); ++column)
            SetColumnWidthAuto(column, bIncludeHeader);
        return TRUE;
    }
    return SetColumnWidth(nCol, bIncludeHeader ? LVSCW_AUTOSIZE_USEHEADER : LVSCW_AUTOSIZE);
}

LRESULT CGridListCtrlEx::OnSetColumnWidth(WPARAM wParam, LPARAM lParam)
{
    const int nCol = static_cast<int>(wParam);
    // The width is a signed 16-bit value, and the cast keeps the negative autosize constants:
    // 0xFFFE becomes -2, LVSCW_AUTOSIZE_USEHEADER.
    const int width = static_cast<short>(LOWORD(lParam));
    if (!m_bVisibilityWidth && nCol >= 0 && nCol < GetColumnTraitSize())
    {
        if (!IsColumnResizable(nCol))
            return FALSE;
        // Refuses autosizing too, since its constants are not 0; otherwise a hidden column would
        // reappear while its trait still called it hidden.
        if (!IsColumnVisible(nCol) && width != 0)
            return FALSE;
    }
    // The new width is what the state must keep.
    const LRESULT result = Default();
    OnSaveStateColumnResize();
    return result;
}

// Header tracking

void CGridListCtrlEx::LimitWidth(int nCol, HDITEMA* item)
{
    if (m_bVisibilityWidth || !item || !(item->mask & HDI_WIDTH) || nCol < 0 || nCol >= GetColumnTraitSize())
        return;
    const CGridColumnTrait& trait = *GetColumnTrait(nCol);
    // Clamps in the notification's own item, so the header sees the result. With limits 50 and
    // 200, a width of 30 becomes 50 and 250 becomes 200; a limit of -1 is skipped.
    if (trait.m_MinWidth >= 0 && item->cxy < trait.m_MinWidth)
        item->cxy = trait.m_MinWidth;
    else if (trait.m_MaxWidth >= 0 && item->cxy > trait.m_MaxWidth)
        item->cxy = trait.m_MaxWidth;
}

BOOL CGridListCtrlEx::OnHeaderBeginResize(UINT, NMHDR* pNMHDR, LRESULT* pResult)
{
    if (GetFocus() != this)
        SetFocus();
    const int nCol = HeaderNotification(pNMHDR).iItem;
    // A TRUE result tells the header not to start tracking. This also keeps the user from dragging
    // a hidden column open by its divider at the left edge.
    if (nCol >= 0 && nCol < GetColumnTraitSize() && (!IsColumnVisible(nCol) || !IsColumnResizable(nCol)))
    {
        *pResult = TRUE;
        return TRUE;
    }
    return FALSE;
}

BOOL CGridListCtrlEx::OnHeaderItemChanging(UINT, NMHDR* pNMHDR, LRESULT*)
{
    const NMHEADERA& header = HeaderNotification(pNMHDR);
    LimitWidth(header.iItem, header.pitem);
    return FALSE;
}

BOOL CGridListCtrlEx::OnHeaderEndResize(UINT, NMHDR* pNMHDR, LRESULT*)
{
    const NMHEADERA& header = HeaderNotification(pNMHDR);
    LimitWidth(header.iItem, header.pitem);
    OnSaveStateColumnResize();
    return FALSE;
}

BOOL CGridListCtrlEx::OnHeaderDividerDblClick(UINT, NMHDR* pNMHDR, LRESULT*)
{
    SetFocus();
    // Fits the width to the cell texts alone, and returns TRUE so that the list's own handling of
    // the double click does not follow.
    SetColumnWidthAuto(HeaderNotification(pNMHDR).iItem, false);
    return TRUE;
}

BOOL CGridListCtrlEx::OnHeaderBeginDrag(UINT, NMHDR*, LRESULT*)
{
    SetFocus();
    return FALSE;
}

BOOL CGridListCtrlEx::OnHeaderEndDrag(UINT, NMHDR* pNMHDR, LRESULT*)
{
    HDITEMA* const item = HeaderNotification(pNMHDR).pitem;
    if (!item || !(item->mask & HDI_ORDER))
        return FALSE;
    m_FocusCell = -1;
    m_SortCol = -1;
    m_Ascending = false;
    // Hidden columns keep the front to themselves.
    if (const int first = GetFirstVisibleColumn(); first >= 0)
        item->iOrder = std::max(item->iOrder, GetColumnOrder(first));
    return FALSE;
}

// The saved layout

void CGridListCtrlEx::SaveColumnState(int nConfigCol, int nCol, CViewConfigSection& config)
{
    config.WriteIntValue(Key(kColumnWidthKey, nConfigCol), GetColumnWidth(nCol));
}

void CGridListCtrlEx::LoadColumnState(int nConfigCol, int nCol, CViewConfigSection& config)
{
    // A column of fixed size keeps its present width, whatever was stored.
    if (IsColumnResizable(nCol))
        SetColumnWidth(nCol, LOWORD(config.ReadIntValue(Key(kColumnWidthKey, nConfigCol), 0)));
}

void CGridListCtrlEx::SaveState(CViewConfigSection& config)
{
    config.BeginWrite();
    int saved = 0;
    // Goes by display order, so the numbering of the entries also stores the order. With column 1
    // hidden in {1, 2, 0, 3}, entries 0 to 2 describe columns 2, 0 and 3, and the count is 3.
    for (const int nCol : CurrentOrder(*this, GetColumnCount()))
    {
        if (!IsColumnVisible(nCol))
            continue;
        // LoadState finds a column by this value and not by its index, so a layout still fits
        // after columns were inserted or moved to other indices.
        config.WriteIntValue(Key(kColumnDataKey, saved), GetColumnData(nCol));
        SaveColumnState(saved, nCol, config);
        ++saved;
    }
    config.WriteIntValue(kColumnCountKey, saved);
}

// The caller's section stays usable although m_pColumnConfig is null in here, because config is a
// reference bound before that.
void CGridListCtrlEx::LoadState(CViewConfigSection& config)
{
    // The width changes below must not save a half-loaded layout.
    const qx::ScopedValue noSaving(m_pColumnConfig, nullptr);
    SetRedraw(FALSE);

    const int columns = GetColumnCount();
    std::vector<int> order(columns);
    std::vector<bool> placed(columns, false);
    // Places are filled from the right. With four columns and two saved ones, those take places 3
    // and 2, and the rest go to 1 and 0.
    int next = columns - 1;
    const auto place = [&](int nCol) {
        placed[nCol] = true;
        order[next--] = nCol;
    };
    const auto show = [&](int nCol) {
        CGridColumnTrait& trait = *GetColumnTrait(nCol);
        if (trait.m_Visible)
            return;
        trait.m_Visible = true;
        SetVisibilityWidth(nCol, LOWORD(trait.m_OrgWidth));
    };

    // Reads the last entry first, to match the filling from the right. The test of next ends the
    // loop when every column has its place, even if more entries are stored.
    for (int n = config.ReadIntValue(kColumnCountKey, 0) - 1; n >= 0 && next >= 0; --n)
    {
        const int data = config.ReadIntValue(Key(kColumnDataKey, n), 0);
        for (int nCol = 0; nCol < columns; ++nCol)
        {
            // Skipping placed columns lets two columns with equal data each take an entry of their
            // own. An entry that matches no column is dropped and leaves no gap, as next does not
            // move.
            if (placed[nCol] || IsColumnAlwaysHidden(nCol) || GetColumnData(nCol) != data)
                continue;
            show(nCol);
            LoadColumnState(n, nCol, config);
            place(nCol);
            break;
        }
    }
    // Columns that may not be hidden but are absent from the layout go to the left of the saved
    // ones, in index order.
    for (int nCol = columns - 1; nCol >= 0; --nCol)
    {
        if (!placed[nCol] && IsColumnAlwaysVisible(nCol))
        {
            show(nCol);
            place(nCol);
        }
    }
    // If nothing was placed, the present layout stays; going on would hide every column.
    if (next < columns - 1)
    {
        for (int nCol = columns - 1; nCol >= 0; --nCol)
        {
            if (placed[nCol])
                continue;
            CGridColumnTrait& trait = *GetColumnTrait(nCol);
            // A position recorded under the former layout means nothing in this one, so
            // ShowColumnInOrder must start from the index.
            trait.m_OrgPosition = -1;
            // A column hidden already keeps the width it had before.
            if (trait.m_Visible)
                trait.m_OrgWidth = GetColumnWidth(nCol);
            SetVisibilityWidth(nCol, 0);
            trait.m_Visible = false;
            place(nCol);
        }
        SetColumnOrderArray(columns, order.data());
    }

    SetRedraw(TRUE);
    Invalidate();
    UpdateWindow();
}

void CGridListCtrlEx::OnSaveStateColumnPick()
{
    if (m_pColumnConfig)
        SaveState(*m_pColumnConfig);
}

void CGridListCtrlEx::OnSaveStateColumnResize()
{
    if (m_pColumnConfig)
        SaveState(*m_pColumnConfig);
}

// OnHeaderEndDrag does not save, as the header applies the new order only after that notification.
// Losing the focus is one of the later moments at which a dragged order gets stored.
void CGridListCtrlEx::OnSaveStateKillFocus()
{
    if (m_pColumnConfig)
        SaveState(*m_pColumnConfig);
}

void CGridListCtrlEx::OnKillFocus(CWnd*)
{
    // The list must still learn that it lost the focus, or it would go on drawing as focused.
    Default();
    OnSaveStateKillFocus();
}

void CGridListCtrlEx::SetupColumnConfig(CViewConfigSectionProfiles* pConfig, bool bConfigOwner)
{
    // Passing the same object again must not delete it; only the ownership flag changes then.
    if (m_bConfigOwner && m_pColumnConfig != pConfig)
        delete m_pColumnConfig;
    m_pColumnConfig = pConfig;
    m_bConfigOwner = bConfigOwner;
    if (!pConfig)
        return;
    // The default is taken from the columns as the host set them up, before LoadState changes
    // them, so that a reset has a state to return to.
    if (!pConfig->HasDefaultState())
        SaveState(pConfig->DefaultSection());
    LoadState(*pConfig);
}

bool CGridListCtrlEx::HasColumnDefaultState(CString& strTitle)
{
    if (!m_pColumnConfig)
        return false;
    strTitle = "Reset columns";
    return m_pColumnConfig->HasDefaultState();
}

void CGridListCtrlEx::ResetColumnDefaultState()
{
    if (!m_pColumnConfig)
        return;
    m_pColumnConfig->ResetToDefaultState();
    LoadState(*m_pColumnConfig);
}

CString CGridListCtrlEx::HasColumnProfiles(CSimpleArray<CString>& profiles, CString& strTitle)
{
    if (!m_pColumnConfig)
        return "";
    strTitle = "Column Profiles";
    m_pColumnConfig->ListProfiles(profiles);
    return m_pColumnConfig->CurrentProfile();
}

void CGridListCtrlEx::SwichColumnProfile(const CString& strProfile)
{
    if (!m_pColumnConfig)
        return;
    // The layout must be saved before SelectProfile, while the profile it belongs to is still the
    // current one.
    SaveState(*m_pColumnConfig);
    m_pColumnConfig->SelectProfile(strProfile);
    LoadState(*m_pColumnConfig);
}

bool CGridListCtrlEx::HasColumnEditor(int, CString&)
{
    return false;
}

void CGridListCtrlEx::OpenColumnEditor(int) {}

// While this answers false, the header menu lists the columns itself; an override that returns
// true replaces that list with a single command.
bool CGridListCtrlEx::HasColumnPicker(CString&)
{
    return false;
}

void CGridListCtrlEx::OpenColumnPicker() {}

// Context menus

void CGridListCtrlEx::OnContextMenu(CWnd* pWnd, CPoint point)
{
    if (GetFocus() != this)
        SetFocus();
    // Windows sends (-1, -1) when the menu was asked for from the keyboard, so there is no mouse
    // position to test.
    if (point == CPoint(-1, -1))
    {
        OnContextMenuKeyboard(pWnd, point);
        return;
    }
    SetFocusCell(m_FocusCell, true);

    CPoint client = point;
    ScreenToClient(&client);
    CHeaderCtrl* const header = GetHeaderCtrl();
    if (pWnd && header && pWnd->m_hWnd == header->m_hWnd)
    {
        HDHITTESTINFO hit{};
        // The header scrolls sideways with the list, so its coordinates include the scrolled
        // distance: x = 40 in a list scrolled by 100 is 140 in the header.
        hit.pt = CPoint(client.x + GetScrollPos(SB_HORZ), client.y);
        OnContextMenuHeader(pWnd, point, header->HitTest(&hit));
        return;
    }
    int nRow = -1, nCol = -1;
    if (CellHitTest(client, nRow, nCol) != LVHT_NOWHERE && nRow != -1)
        OnContextMenuCell(pWnd, point, nRow, nCol);
    else
        OnContextMenuGrid(pWnd, point);
}

void CGridListCtrlEx::OnContextMenuKeyboard(CWnd* pWnd, CPoint)
{
    const int nRow = GetFocusRow();
    if (nRow == -1)
    {
        CPoint corner(0, 0);
        ClientToScreen(&corner);
        OnContextMenuGrid(pWnd, corner);
        return;
    }
    CRect rect;
    if (m_FocusCell >= 0)
        GetCellRect(nRow, m_FocusCell, LVIR_BOUNDS, rect);
    else
        GetItemRect(nRow, &rect, LVIR_BOUNDS);
    ClientToScreen(&rect);
    // Half the height in from the left, or half the width in a narrow cell, keeps the menu's
    // corner inside the cell: a cell 100 by 20 gives an offset of 10, 10, and one 8 wide gives 4,
    // 10.
    const CPoint point(rect.left + std::min(rect.Width() / 2, rect.Height() / 2), rect.top + rect.Height() / 2);
    OnContextMenuCell(pWnd, point, nRow, m_FocusCell);
}

void CGridListCtrlEx::OnContextMenuGrid(CWnd*, CPoint) {}

void CGridListCtrlEx::OnContextMenuCell(CWnd*, CPoint, int, int) {}

void CGridListCtrlEx::OnContextMenuHeader(CWnd*, CPoint point, int nCol)
{
    CMenu menu;
    if (!menu.CreatePopupMenu())
        return;
    CString title;
    if (HasColumnEditor(nCol, title))
        menu.AppendMenu(MF_STRING, kColumnEditorCommand, title);
    if (HasColumnPicker(title))
        menu.AppendMenu(MF_STRING, kColumnPickerCommand, title);
    else
    {
        if (menu.GetMenuItemCount() > 0)
            menu.AppendMenu(MF_SEPARATOR);
        InternalColumnPicker(menu, kFirstColumnCommand);
    }
    const int columns = GetColumnCount();
    // Must lie beyond the last column command, or a choice would be ambiguous. With 5 columns,
    // their commands are 4 to 8 and the profiles start at 10.
    const UINT firstProfile = columns + kFirstColumnCommand + 1;
    CSimpleArray<CString> profiles;
    InternalColumnProfileSwitcher(menu, firstProfile, profiles);
    if (HasColumnDefaultState(title))
    {
        // With profiles present, the switcher has already added a separator.
        if (profiles.GetSize() == 0)
            menu.AppendMenu(MF_SEPARATOR);
        menu.AppendMenu(MF_STRING, kResetColumnsCommand, title);
    }

    // TPM_RETURNCMD makes the call return the chosen command instead of posting it; 0, for a
    // dismissed menu, matches no branch below.
    const auto command = static_cast<UINT>(menu.TrackPopupMenu(TPM_LEFTALIGN | TPM_RETURNCMD, point.x, point.y, this));
    if (command == kColumnEditorCommand)
        OpenColumnEditor(nCol);
    else if (command == kColumnPickerCommand)
        OpenColumnPicker();
    else if (command == kResetColumnsCommand)
        ResetColumnDefaultState();
    else if (command >= kFirstColumnCommand && command < kFirstColumnCommand + columns)
        ShowColumn(command - kFirstColumnCommand, !IsColumnVisible(command - kFirstColumnCommand));
    else if (command >= firstProfile && static_cast<int>(command - firstProfile) < profiles.GetSize())
        SwichColumnProfile(profiles[command - firstProfile]);
}

int CGridListCtrlEx::InternalColumnPicker(CMenu& menu, UINT offset)
{
    for (int nCol = 0; nCol < GetColumnCount(); ++nCol)
    {
        if (IsColumnAlwaysHidden(nCol))
            continue;
        UINT flags = MF_STRING;
        if (IsColumnVisible(nCol))
            flags |= MF_CHECKED;
        if (IsColumnAlwaysVisible(nCol))
            flags |= MF_GRAYED | MF_DISABLED;
        // The command carries the column index, so columns left out of the menu do not shift the
        // others' numbers.
        menu.AppendMenu(flags, offset + nCol, GetColumnHeading(nCol));
    }
    return GetColumnTraitSize();
}

int CGridListCtrlEx::InternalColumnProfileSwitcher(CMenu& menu, UINT offset, CSimpleArray<CString>& profiles)
{
    CString title;
    const CString current = HasColumnProfiles(profiles, title);
    if (profiles.GetSize() > 0)
    {
        CMenu choices;
        choices.CreatePopupMenu();
        for (int index = 0; index < profiles.GetSize(); ++index)
            choices.AppendMenu(MF_STRING | (profiles[index] == current ? MF_CHECKED : 0), offset + index,
                               profiles[index]);
        menu.AppendMenu(MF_SEPARATOR);
        // Detach hands the submenu to the parent menu, which destroys it along with itself.
        // Otherwise the destructor of choices would destroy it before the menu is shown.
        menu.AppendMenu(MF_POPUP, reinterpret_cast<UINT_PTR>(choices.Detach()), title);
    }
    return profiles.GetSize();
}
