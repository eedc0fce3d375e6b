// The grid under the real mouse and keyboard.
#include "GridTest.h"

#include <ctime>

namespace
{

// Opens an edit box over the cell, which tells the grid's parent how the edit ended, as an editor must.
class EditBox : public CEdit
{
public:
    EditBox(CGridListCtrlEx& grid, int nRow, int nCol) : m_grid(grid), m_row(nRow), m_col(nCol) {}

protected:
    LRESULT WindowProc(UINT message, WPARAM w, LPARAM l) override
    {
        if (message == WM_KEYDOWN && (w == VK_RETURN || w == VK_ESCAPE))
        {
            // Finish destroys the window, and PostNcDestroy then deletes this object, so no member
            // may be touched once it returns. The key itself stops here and never reaches the edit
            // control.
            Finish(w == VK_RETURN);
            return 0;
        }
        return CEdit::WindowProc(message, w, l);
    }
    // The object frees itself with its window, so it must be made with new and must not be deleted
    // by its creator.
    void PostNcDestroy() override { delete this; }

private:
    // Sends the end of the edit in the grid's name and then closes the box. A null text in the
    // notification means the edit was cancelled, so an accepted empty text still arrives as a
    // non-null pointer.
    void Finish(bool accepted)
    {
        CString text;
        GetWindowText(text);
        NMLVDISPINFOA end{};
        end.hdr = {m_grid.m_hWnd, UINT_PTR(m_grid.GetDlgCtrlID()), UINT(LVN_ENDLABELEDITA)};
        end.item.iItem = m_row;
        end.item.iSubItem = m_col;
        end.item.mask = LVIF_TEXT;
        end.item.pszText = accepted ? const_cast<char*>(static_cast<const char*>(text)) : nullptr;
        // The notification points into the local text. That holds because SendMessage returns only
        // after the parent has handled it.
        m_grid.GetParent()->SendMessage(WM_NOTIFY, end.hdr.idFrom, LPARAM(&end));
        DestroyWindow();
    }

    CGridListCtrlEx& m_grid;
    int m_row, m_col;
};

struct EditingTrait : CGridColumnTraitText
{
    int OnClickEditStart(CGridListCtrlEx&, int, int, CPoint, bool) override { return 1; }
    CWnd* OnEditBegin(CGridListCtrlEx& owner, int nRow, int nCol) override
    {
        auto* const editor = new EditBox(owner, nRow, nCol);
        // The style lacks WS_VISIBLE, so the box starts hidden and nothing in this function shows
        // it.
        editor->Create(WS_CHILD | WS_BORDER | ES_AUTOHSCROLL, GetCellEditRect(owner, nRow, nCol), &owner, 1);
        editor->SetWindowText(owner.GetItemText(nRow, nCol));
        // With the whole text selected, the first typed character replaces the old content.
        editor->SetSel(0, -1);
        // Handles are kept instead of pointers, because an editor deletes itself when it closes. A
        // stale handle can still be put to IsWindow, as the refused edit in the test below does.
        editors.push_back(*editor);
        return editor;
    }
    void OnEditEnd() override { ++ended; }

    std::vector<HWND> editors;
    int ended = 0;
};

// Answers the grid's announcement of an edit.
struct EditingHost : test::HostWindow
{
    BOOL OnNotify(WPARAM w, LPARAM l, LRESULT* result) override
    {
        // The base class sees the notification first. For the start of an edit its answer is then
        // overwritten: a nonzero result refuses the edit, zero lets it go on.
        const BOOL handled = HostWindow::OnNotify(w, l, result);
        if (reinterpret_cast<NMHDR*>(l)->code != UINT(LVN_BEGINLABELEDITA))
            return handled;
        *result = refuse;
        return TRUE;
    }
    bool refuse = false;
};

// Keeps the text that a drop carries and then lets the grid carry out the drop as usual.
struct DropRecordingGrid : CGridListCtrlEx
{
    BOOL OnDropSelf(COleDataObject* data, DROPEFFECT effect, CPoint point) override
    {
        // GetGlobalData hands the memory to the caller, which is why it is freed here once the
        // text has been copied out.
        if (const HGLOBAL text = data->GetGlobalData(CF_TEXT))
        {
            dropped = static_cast<const char*>(::GlobalLock(text));
            ::GlobalUnlock(text);
            ::GlobalFree(text);
        }
        return CGridListCtrlEx::OnDropSelf(data, effect, point);
    }
    CString dropped;
};

CString ClipboardText()
{
    CString text;
    // The marker text makes a clipboard that would not open show up in a failed comparison,
    // distinct from one without text, which gives an empty string.
    if (!::OpenClipboard(nullptr))
        return "(no clipboard)";
    // This handle stays the clipboard's property, so it is unlocked but not freed.
    if (const HANDLE data = ::GetClipboardData(CF_TEXT))
    {
        text = static_cast<const char*>(::GlobalLock(data));
        ::GlobalUnlock(data);
    }
    ::CloseClipboard();
    return text;
}

// The point is in the header control's client coordinates, not the grid's, so clicks with it must
// go to the header window.
CPoint HeaderCentre(CGridListCtrlEx& grid, int nCol)
{
    CRect item;
    grid.GetHeaderCtrl()->GetItemRect(nCol, &item);
    return item.CenterPoint();
}

struct GridInput : GridTest
{
    // Keys go to the focused window, so the grid takes the focus before a test body runs.
    GridInput() { grid.SetFocus(); }
};

} // namespace

TEST_F(GridInput, SortsByAHeaderClickAndTurnsTheArrow)
{
    grid.DeleteAllItems();
    for (const char* text : {"10", "9", "2"})
        grid.InsertItem(grid.GetItemCount(), text);
    const auto column = [&] {
        std::vector<CString> texts;
        for (int nRow = 0; nRow < grid.GetItemCount(); ++nRow)
            texts.push_back(grid.GetItemText(nRow, 0));
        return texts;
    };
    // Masks out all but the arrow bits, so a column without an arrow gives 0.
    const auto arrow = [&](int nCol) {
        HDITEMA item{.mask = HDI_FORMAT | HDI_BITMAP};
        grid.GetHeaderCtrl()->GetItem(nCol, &item);
        return item.fmt & (HDF_SORTUP | HDF_SORTDOWN | HDF_BITMAP_ON_RIGHT);
    };
    // Which arrow the grid draws depends on the common controls in use.
    const bool modern = CommonControlsMajorVersion(grid) >= 6;
    std::printf("The common controls are version %d: the sort arrow is the %s\n", CommonControlsMajorVersion(grid),
                modern ? "header's own" : "grid's bitmap");
    // The bitmap arrow sets the same flag in both directions, so up and down are equal here on
    // older controls. The direction is then read from the bitmap's pixels.
    const int up = modern ? HDF_SORTUP : HDF_BITMAP_ON_RIGHT;
    const int down = modern ? HDF_SORTDOWN : HDF_BITMAP_ON_RIGHT;
    // The two bitmap arrows differ in their lines: the upward one is lit at the top, the downward one shaded there.
    std::vector<HBITMAP> bitmaps;
    // Also records the handle of the bitmap it looks at, for the later checks that the arrow was
    // freed.
    const auto bitmapPointsUp = [&](int nCol) {
        HDITEMA item{.mask = HDI_BITMAP};
        grid.GetHeaderCtrl()->GetItem(nCol, &item);
        bitmaps.push_back(item.hbm);
        CDC dc;
        dc.CreateCompatibleDC(nullptr);
        // Declared after dc and so destroyed before it.
        const qx::ScopedSelect selected(dc, item.hbm);
        return dc.GetPixel(8, 4) == ::GetSysColor(COLOR_BTNHIGHLIGHT);
    };

    // Clicks far enough apart not to make a double click.
    int shift = 0;
    const auto clickHeader = [&](int nCol) {
        // Alternates between two spots. With a double-click width of 4, shift goes 12, 0, 12, so
        // the clicks land 2 to the right and 10 to the left of the centre, 12 pixels apart.
        shift = shift ? 0 : 3 * ::GetSystemMetrics(SM_CXDOUBLECLK);
        test::Click(*grid.GetHeaderCtrl(), HeaderCentre(grid, nCol) + CPoint(shift - 10, 0));
    };
    clickHeader(0);
    // As text, "10" comes before "2", and "2" before "9". The same rows order differently once the
    // numeric format is switched on.
    EXPECT_EQ(column(), (std::vector<CString>{"10", "2", "9"}));
    EXPECT_EQ(arrow(0), up);
    static_cast<CGridColumnTraitText*>(grid.GetColumnTrait(0))->m_SortFormatNumber = true;
    // The column is already sorted upward, so the next click turns it downward, 10, 9, 2, and the
    // one after that upward again, 2, 9, 10.
    for (const auto& [order, expected] :
         {std::pair{std::vector<CString>{"10", "9", "2"}, down}, {std::vector<CString>{"2", "9", "10"}, up}})
    {
        clickHeader(0);
        EXPECT_EQ(column(), order);
        EXPECT_EQ(arrow(0), expected);
        if (!modern)
        {
            EXPECT_EQ(bitmapPointsUp(0), order.front() == "2");
        }
    }
    // Each new arrow frees the one it replaces.
    if (!modern)
    {
        // GetObjectType gives 0 for a handle that is no longer a GDI object. The first recorded
        // bitmap is the downward arrow, which the upward one has since replaced.
        EXPECT_EQ(::GetObjectType(bitmaps.front()), 0u);
    }

    grid.GetColumnTrait(1)->m_Sortable = false;
    clickHeader(1);
    // A click on an unsortable column leaves both the rows and the arrow of the earlier sort as
    // they were.
    EXPECT_EQ(column(), (std::vector<CString>{"2", "9", "10"}));
    EXPECT_EQ(arrow(0), up);
    EXPECT_EQ(arrow(1), 0);

    // Nor does the last arrow outlive the grid.
    if (!modern)
    {
        // Called just to record the current bitmap's handle, which has to be taken before the
        // window goes.
        bitmapPointsUp(0);
        grid.DestroyWindow();
        EXPECT_EQ(::GetObjectType(bitmaps.back()), 0u);
    }
}

TEST_F(GridInput, LeavesTheSortOfOwnerDataToTheHost)
{
    struct : CGridListCtrlEx
    {
        bool OnDisplayCellText(int nRow, int nCol, CString& text) override
        {
            // The text is computed from the position on request, so the list stores no rows of its
            // own.
            text = Cell(nRow, nCol);
            return true;
        }
        int SortColumnNow() const { return m_SortCol; }
    } owned;
    // The fixture's grid has the same control id and place on the host, so its window makes way
    // first.
    grid.DestroyWindow();
    ASSERT_TRUE(owned.Create(kChild | LVS_REPORT | LVS_OWNERDATA, CRect(10, 10, 300, 200), &host, kId));
    // With zero rows Fill adds just the columns. The rows come from SetItemCount.
    Fill(owned, 2, 0);
    owned.SetItemCount(3);
    EXPECT_EQ(owned.GetItemText(2, 1), "2,1");
    test::Click(*owned.GetHeaderCtrl(), HeaderCentre(owned, 1));
    // The grid notes the clicked column but draws no arrow, since it has not ordered the rows
    // itself.
    EXPECT_EQ(owned.SortColumnNow(), 1);
    HDITEMA item{.mask = HDI_FORMAT};
    owned.GetHeaderCtrl()->GetItem(1, &item);
    EXPECT_EQ(item.fmt & (HDF_SORTUP | HDF_SORTDOWN | HDF_BITMAP_ON_RIGHT), 0);
}

TEST_F(GridInput, FindsOwnerDataRowsByTheirFirstColumn)
{
    static const char* const words[] = {"apple", "banana", "berry", "bread", "cherry"};
    struct : CGridListCtrlEx
    {
        bool OnDisplayCellText(int nRow, int nCol, CString& text) override
        {
            text = nCol == 0 ? CString(words[nRow]) : Cell(nRow, nCol);
            return true;
        }
    } owned;
    grid.DestroyWindow();
    ASSERT_TRUE(owned.Create(kChild | LVS_REPORT | LVS_OWNERDATA, CRect(10, 10, 300, 200), &host, kId));
    Fill(owned, 2, 0);
    owned.SetItemCount(5);
    // A partial match compares beginnings: "bre" passes over "berry" in row 2 and finds "bread" in
    // row 3.
    LVFINDINFOA find{.flags = LVFI_STRING | LVFI_PARTIAL, .psz = "bre"};
    const auto findFrom = [&](int start) { return owned.SendMessage(LVM_FINDITEMA, start, LPARAM(&find)); };
    // A start of -1 searches from the first row. Any other start begins after the row given.
    EXPECT_EQ(findFrom(-1), 3);
    find.psz = "ch";
    EXPECT_EQ(findFrom(0), 4);
    owned.SetFocus();
    owned.SetFocusCell(0);
    owned.SetFocusRow(0);
    // The typed letter has to find its row through the same owner-data search, from row 0 to
    // "cherry" in row 4.
    test::PressKey('C');
    EXPECT_EQ(owned.GetFocusRow(), 4);
}

TEST_F(GridInput, CopiesTheSelectionOrTheFocusCell)
{
    // Column C is hidden, so its texts must be missing from the copied rows below.
    grid.ShowColumn(2, false);
    test::Click(grid, CellCentre(1, 1));
    const auto copy = [&] {
        // Ctrl stays down around the key press and is released before the clipboard is read.
        test::Key(VK_CONTROL, true);
        test::PressKey('C');
        test::Key(VK_CONTROL, false);
        return ClipboardText();
    };
    EXPECT_EQ(grid.GetFocusCell(), 1);
    EXPECT_EQ(copy(), "1,1");
    // The one selected row decides, wherever the selection started.
    grid.SelectRow(1, false);
    // Row 3 is now the sole selected row while the focus cell is still in column 1, so the copy is
    // "3,1".
    grid.SelectRow(3, true);
    EXPECT_EQ(copy(), "3,1");

    grid.SelectRow(0, true);
    // Two selected rows are copied whole: a header line, tabs between the visible columns, and
    // line breaks between lines but none after the last.
    EXPECT_EQ(copy(), "A\tB\tD\r\n0,0\t0,1\t0,3\r\n3,0\t3,1\t3,3");

    grid.SendMessage(WM_COPY);
    EXPECT_EQ(ClipboardText(), "A\tB\tD\r\n0,0\t0,1\t0,3\r\n3,0\t3,1\t3,3");
    test::Key(VK_CONTROL, true);
    test::PressKey('A');
    test::Key(VK_CONTROL, false);
    EXPECT_EQ(grid.GetSelectedCount(), 5u);
}

TEST_F(GridInput, MovesDraggedRowsWithTheirTextOnTheDrag)
{
    DropRecordingGrid dragged;
    grid.DestroyWindow();
    ASSERT_TRUE(dragged.Create(kChild | LVS_REPORT, CRect(10, 10, 560, 370), &host, kId));
    Fill(dragged, 2, 5);
    dragged.SetFocus();
    dragged.SelectRow(1, true);
    dragged.SelectRow(2, true);
    CRect row;
    dragged.GetItemRect(1, &row, LVIR_BOUNDS);
    const CPoint from(40, row.CenterPoint().y);
    dragged.GetItemRect(4, &row, LVIR_BOUNDS);
    const CPoint to(40, row.CenterPoint().y);
    // The input thread works with the plain handle, because MFC's window objects belong to the
    // thread that made them.
    const HWND window = dragged;
    const DWORD thread = ::GetCurrentThreadId();

    bool highlighted = false, dragging = false;
    // Declared after the two flags and the grid, so the thread is joined before the things it uses
    // go away.
    const InputThread input([&] {
        InputThread::MoveTo(window, from);
        InputThread::Mouse(MOUSEEVENTF_LEFTDOWN);
        // The list starts a drag, and then the drag's own loop lets it begin, each once the pointer has left a
        // small square around where it stood.
        int moved = 0;
        InputThread::Poll([&] {
            InputThread::MoveTo(window, from + CPoint(0, ++moved));
            return InputThread::CaptureOf(thread) == window || moved > 40;
        });
        // Capture held by a window other than the list shows that the drag's own loop is running.
        // The pointer stops 60 pixels below its start, even if moved counts further.
        dragging = InputThread::Poll([&] {
            InputThread::MoveTo(window, from + CPoint(0, std::min(++moved, 60)));
            const HWND capture = InputThread::CaptureOf(thread);
            return capture && capture != window;
        });
        // Covers the rest of the way in four steps. With moved at 20 and the target 60 below the
        // start, the offsets are 30, 40, 50 and 60.
        for (int step = 1; step <= 4; ++step)
            InputThread::MoveTo(window, from + CPoint(0, moved + (to.y - from.y - moved) * step / 4));
        // The move is repeated until row 4 shows the drop highlight, so the button is not released
        // before the drag has noticed the target.
        highlighted = InputThread::Poll([&] {
            InputThread::MoveTo(window, to);
            return ::SendMessageA(window, LVM_GETITEMSTATE, 4, LVIS_DROPHILITED) != 0;
        });
        InputThread::Mouse(MOUSEEVENTF_LEFTUP);
        // Without capture the drag loop has ended, and the script may finish.
        InputThread::Poll([&] { return !InputThread::CaptureOf(thread); });
    });
    // The whole drag runs inside this wait, since its modal loop starts from a message pumped
    // here.
    ASSERT_TRUE(test::WaitUntil([&] { return input.Done(); }));
    EXPECT_TRUE(dragging);
    EXPECT_TRUE(highlighted);
    std::vector<int> order;
    for (int nRow = 0; nRow < dragged.GetItemCount(); ++nRow)
        order.push_back(dragged.GetItemText(nRow, 0)[0] - '0');
    // Rows 1 and 2 dropped on row 4 land below it and keep their order. The last of them ends in
    // row 4, which also has the focus.
    EXPECT_EQ(order, (std::vector{0, 3, 4, 1, 2}));
    EXPECT_EQ(dragged.dropped, "1,0\t1,1\r\n2,0\t2,1");
    EXPECT_FALSE(dragged.GetItemState(4, LVIS_DROPHILITED));
    EXPECT_EQ(dragged.GetFocusRow(), 4);
}

TEST_F(GridInput, OpensTheHeaderMenuAndHidesTheChosenColumn)
{
    grid.InsertColumnTrait(4, "E", LVCFMT_LEFT, 60);
    grid.InsertColumnTrait(5, "F", LVCFMT_LEFT, 60);
    auto* const section = new MemoryProfiles({"One", "Two"});
    grid.SetupColumnConfig(section, true);

    std::vector<UINT> commands, profileCommands;
    CString last;
    const HWND header = *grid.GetHeaderCtrl();
    const CPoint point = HeaderCentre(grid, 1);
    const InputThread input([&] {
        InputThread::MoveTo(header, point);
        InputThread::Mouse(MOUSEEVENTF_RIGHTDOWN);
        InputThread::Mouse(MOUSEEVENTF_RIGHTUP);
        HWND popup = nullptr;
        // The condition stores the window it finds in popup. If no menu appears, the script ends
        // early and the expectations on the empty lists fail.
        if (!InputThread::Poll([&] { return ::IsWindowVisible(popup = ::FindWindowA("#32768", nullptr)); }))
            return;
        // MN_GETHMENU asks the menu window for its menu handle, through which the items can be
        // read from this thread.
        const auto menu = HMENU(::SendMessageA(popup, MN_GETHMENU, 0, 0));
        for (int position = 0; position < ::GetMenuItemCount(menu); ++position)
        {
            commands.push_back(::GetMenuItemID(menu, position));
            if (const HMENU profiles = ::GetSubMenu(menu, position))
                for (int index = 0; index < ::GetMenuItemCount(profiles); ++index)
                    profileCommands.push_back(::GetMenuItemID(profiles, index));
        }
        char text[64] = "";
        ::GetMenuStringA(menu, ::GetMenuItemCount(menu) - 1, text, sizeof text, MF_BYPOSITION);
        last = text;
        // Each key once the menu has followed the last, to the third column's item. A key that comes while the
        // menu is still getting ready may be lost, and is sent again.
        for (int position = 0; position < 3; ++position)
        {
            const auto highlighted = [&] { return (::GetMenuState(menu, position, MF_BYPOSITION) & MF_HILITE) != 0; };
            // Up to five presses for an item, and none once it is highlighted, so a key that did
            // arrive is not doubled.
            for (int attempt = 0; attempt < 5 && !highlighted(); ++attempt)
            {
                InputThread::Key(VK_DOWN);
                InputThread::Poll(highlighted, 2000);
            }
        }
        InputThread::Key(VK_RETURN);
        InputThread::Poll([&] { return !::IsWindowVisible(popup); });
    });
    ASSERT_TRUE(test::WaitUntil([&] { return input.Done(); }));
    // The six columns have the commands 4 to 9. GetMenuItemID gives 0 for the separator and -1 for
    // the item that opens the profile submenu.
    EXPECT_EQ(commands, (std::vector<UINT>{4, 5, 6, 7, 8, 9, 0, UINT(-1), 3}));
    EXPECT_EQ(profileCommands, (std::vector<UINT>{11, 12}));
    EXPECT_EQ(last, "Reset columns");
    EXPECT_FALSE(grid.IsColumnVisible(2));
    // Six columns less the hidden one leave five, written to the current profile when the column
    // was hidden.
    EXPECT_EQ(section->Current().values.at("ColumnCount"), 5);
}

TEST_F(GridInput, EditsACellThroughItsTraitsEditor)
{
    EditingHost editingHost;
    // The parent receives the edit notifications, so the grid is created again under the host that
    // can refuse them.
    grid.DestroyWindow();
    ASSERT_TRUE(grid.Create(kChild | LVS_REPORT, CRect(10, 10, 560, 370), &editingHost, kId));
    Fill(grid, 3, 4);
    auto* const trait = new EditingTrait;
    // Inserted at position 1, so the columns that Fill made after the first move one to the right.
    // The test keeps its pointer to the trait to read the recorded editors.
    grid.InsertColumnTrait(1, "Edit", LVCFMT_LEFT, 100, -1, trait);
    for (int nRow = 0; nRow < 4; ++nRow)
        grid.SetItemText(nRow, 1, "");
    grid.SetFocus();

    grid.SetFocusRow(2);
    grid.SetFocusCell(1);
    test::PressKey(VK_F2);
    ASSERT_EQ(trait->editors.size(), 1u);
    EXPECT_TRUE(grid.IsCellEditorOpen());
    EXPECT_EQ(::GetFocus(), trait->editors[0]);
    test::PressKey('X');
    test::PressKey(VK_RETURN);
    // The X key without Shift types a small letter, and Return sends it to the grid through the
    // host.
    EXPECT_EQ(grid.GetItemText(2, 1), "x");
    EXPECT_FALSE(grid.IsCellEditorOpen());
    EXPECT_EQ(::GetFocus(), grid.m_hWnd);

    test::Click(grid, CellCentre(1, 1));
    EXPECT_EQ(trait->editors.size(), 2u);
    // Only a click without Ctrl or Shift edits. Under Wine the pointer's events bring the display's own modifier keys,
    // which SendInput does not press, so the keys are held in the thread's state instead.
    BYTE keys[256];
    ::GetKeyboardState(keys);
    for (const BYTE key : {VK_CONTROL, VK_SHIFT})
    {
        BYTE held[256];
        // Starts from the saved state for each key, so Ctrl and Shift are tried one at a time. The
        // bit 0x80 marks a key as down.
        std::copy(std::begin(keys), std::end(keys), held);
        held[key] = 0x80;
        ::SetKeyboardState(held);
        EXPECT_EQ(grid.OnClickEditStart(0, 1, CellCentre(0, 1), false), 0) << int(key);
    }
    ::SetKeyboardState(keys);
    // With the saved state back, the trait's own answer of 1 comes through, which shows that the
    // zeros above came from the held keys.
    EXPECT_EQ(grid.OnClickEditStart(0, 1, CellCentre(0, 1), false), 1);
    test::PressKey(VK_ESCAPE);
    EXPECT_EQ(grid.GetItemText(1, 1), "");
    EXPECT_FALSE(grid.IsCellEditorOpen());

    // The trait has already made its editor when the host refuses, so the grid must close that
    // box, call OnEditEnd once and leave the cell's text alone.
    editingHost.refuse = true;
    const int ended = trait->ended;
    EXPECT_EQ(grid.EditCell(3, 1), nullptr);
    EXPECT_FALSE(grid.IsCellEditorOpen());
    EXPECT_EQ(trait->ended, ended + 1);
    // The window may go away by a later message, so the test pumps until it has.
    EXPECT_TRUE(test::WaitUntil([&] { return !::IsWindow(trait->editors.back()); }));
    EXPECT_EQ(grid.GetItemText(3, 1), "");
}

TEST_F(GridInput, SearchesTheFocusColumnAsTheUserTypes)
{
    const char* const words[] = {"apple", "banana", "berry", "bread", "cherry"};
    for (int nRow = 0; nRow < 5; ++nRow)
        grid.SetItemText(nRow, 2, words[nRow]);
    grid.SetFocusCell(2);
    const auto type = [&](std::initializer_list<WORD> keys) {
        for (const WORD key : keys)
            test::PressKey(key);
        return grid.GetFocusRow();
    };
    grid.SetFocusRow(0);
    EXPECT_EQ(type({'B'}), 1);
    // The same letter again moves on to the next match, from "banana" to "berry".
    EXPECT_EQ(type({'B'}), 2);
    grid.SetFocusRow(0);
    // Two different letters in quick succession form one prefix: "br" skips "banana" and "berry"
    // and stops at "bread".
    EXPECT_EQ(type({'B', 'R'}), 3);
    EXPECT_EQ(grid.GetSelectedCount(), 1u);
    // The clock counts whole seconds, so a difference of 2 guarantees that more than one full
    // second has passed. After the pause "C" starts a new search, where "brc" would match nothing.
    const __time64_t typed = _time64(nullptr);
    ASSERT_TRUE(test::WaitUntil([&] { return _time64(nullptr) - typed >= 2; }, 5000));
    EXPECT_EQ(type({'C'}), 4);
}

TEST(GridMenus, OpenOverTheFocusCellOrTheCellClicked)
{
    // The overrides record where a menu would open and show none, so no menu loop holds up the
    // test.
    struct : CGridListCtrlEx
    {
        void OnContextMenuCell(CWnd*, CPoint point, int nRow, int nCol) override
        {
            ScreenToClient(&point);
            // The second point is not a position: it holds the row as x and the column as y.
            cells.push_back({point, CPoint(nRow, nCol)});
        }
        void OnContextMenuGrid(CWnd*, CPoint point) override
        {
            ScreenToClient(&point);
            grids.push_back(point);
        }
        std::vector<std::pair<CPoint, CPoint>> cells;
        std::vector<CPoint> grids;
    } grid;
    test::HostWindow host;
    ASSERT_TRUE(grid.Create(kChild | LVS_REPORT, CRect(10, 10, 510, 310), &host, kId));
    GridTest::Fill(grid, 3, 3);
    grid.SetFocus();

    // Windows gives the position -1, -1 when the menu is asked for by the keyboard. With no cell
    // focused yet, the grid's menu opens at its client origin.
    grid.SendMessage(WM_CONTEXTMENU, WPARAM(grid.m_hWnd), MAKELPARAM(-1, -1));
    EXPECT_EQ(grid.grids, std::vector{CPoint(0, 0)});
    grid.SetFocusRow(1);
    grid.SetFocusCell(2);
    grid.SendMessage(WM_CONTEXTMENU, WPARAM(grid.m_hWnd), MAKELPARAM(-1, -1));
    CRect cell;
    grid.GetCellRect(1, 2, LVIR_BOUNDS, cell);
    ASSERT_EQ(grid.cells.size(), 1u);
    // The menu opens half a cell's height in from the left and from the top: for a cell 20 high,
    // 10 pixels each way.
    EXPECT_EQ(grid.cells[0].first, CPoint(cell.left + cell.Height() / 2, cell.top + cell.Height() / 2));
    EXPECT_EQ(grid.cells[0].second, CPoint(1, 2));

    grid.GetCellRect(2, 1, LVIR_BOUNDS, cell);
    test::MoveMouse(grid, cell.CenterPoint());
    // Together, because the list waits for the release in a loop of its own.
    InputThread::Mouse(MOUSEEVENTF_RIGHTDOWN);
    test::MouseButton(MOUSEEVENTF_RIGHTUP);
    ASSERT_TRUE(test::WaitUntil([&] { return grid.cells.size() == 2; }));
    EXPECT_EQ(grid.cells[1].second, CPoint(2, 1));
    // The right click has also moved the focus from column 2 to the clicked column 1.
    EXPECT_EQ(grid.GetFocusCell(), 1);
}

TEST_F(GridInput, ShowsACellsTextAsItsTip)
{
    const CString longText(std::string(100, 'w').c_str());
    grid.SetItemText(3, 2, longText);
    // Parks the pointer on the host beyond the grid's edge at 560, 370, so the next move enters
    // the cell afresh.
    test::MoveMouse(host, {590, 390});
    test::MoveMouse(grid, CellCentre(3, 2));
    HWND tip = nullptr;
    // Other tooltip windows may exist on the desktop, so the search goes on until it meets a
    // visible one owned by the host.
    ASSERT_TRUE(test::WaitUntil([&] {
        tip = ::FindWindowA(TOOLTIPS_CLASSA, nullptr);
        for (; tip; tip = ::FindWindowExA(nullptr, tip, TOOLTIPS_CLASSA, nullptr))
            if (::IsWindowVisible(tip) && ::GetWindow(tip, GW_OWNER) == host.m_hWnd)
                return true;
        return false;
    }));
    // The 100 characters are cut to 79, which with the terminator fill a buffer of 80.
    EXPECT_EQ(test::TextOf(tip), longText.Left(79));
    // The size without the structure's last field is accepted by older common controls too, where
    // the full size can be rejected.
    TTTOOLINFOA tool{.cbSize = TTTOOLINFOA_V2_SIZE};
    ASSERT_TRUE(::SendMessageA(tip, TTM_GETCURRENTTOOLA, 0, LPARAM(&tool)));
    // The tool's id tells the cell: row 3, column 2 gives 3002.
    EXPECT_EQ(tool.uId, 3002u);
    EXPECT_EQ(::SendMessageA(tip, TTM_GETMAXTIPWIDTH, 0, 0), 32767);
    test::Snapshot("grid-tooltip", test::CaptureWindow(host));
}
