#include "GridTest.h"

#include <climits>

namespace
{

constexpr COLORREF kAlternate = RGB(200, 230, 255), kColumnColour = RGB(255, 210, 170);

// Tells when it is deleted.
struct CountedTrait : CGridColumnTraitText
{
    explicit CountedTrait(int& deleted) : deleted(deleted) {}
    ~CountedTrait() override { ++deleted; }
    int& deleted;
};

// A list that refuses the next column.
struct RefusingGrid : CGridListCtrlEx
{
    LRESULT OnInsertColumn(WPARAM w, LPARAM l) override { return refuse ? -1 : CGridListCtrlEx::OnInsertColumn(w, l); }
    bool refuse = false;
};

struct GridColumns : GridTest
{};

struct GridLayout : GridTest
{
    GridLayout() : GridTest(6, 3) {}
};

} // namespace

TEST_F(GridColumns, GiveEveryColumnATraitAndTheFailedOneBack)
{
    EXPECT_NE(dynamic_cast<CGridColumnTraitText*>(grid.GetColumnTrait(0)), nullptr);
    grid.InsertColumn(4, "E");
    EXPECT_EQ(grid.GetColumnTraitSize(), 5);
    EXPECT_NE(dynamic_cast<CGridColumnTraitText*>(grid.GetColumnTrait(4)), nullptr);
    int deleted = 0;
    EXPECT_EQ(grid.InsertColumnTrait(1, "X", LVCFMT_LEFT, 50, -1, new CountedTrait(deleted)), 1);
    EXPECT_TRUE(grid.DeleteColumn(1));
    EXPECT_EQ(deleted, 1);
    EXPECT_EQ(grid.GetColumnTraitSize(), grid.GetColumnCount());

    RefusingGrid refusing;
    ASSERT_TRUE(refusing.Create(kChild | LVS_REPORT, CRect(0, 0, 100, 100), &host, kId + 1));
    Fill(refusing, 2, 0);
    CGridColumnTrait* const kept = refusing.GetColumnTrait(1);
    refusing.refuse = true;
    EXPECT_EQ(refusing.InsertColumnTrait(1, "Y", LVCFMT_LEFT, 50, -1, new CountedTrait(deleted)), -1);
    EXPECT_EQ(refusing.InsertColumnTrait(1, "Z"), -1);
    EXPECT_EQ(deleted, 2);
    EXPECT_EQ(refusing.GetColumnTraitSize(), 2);
    EXPECT_EQ(refusing.GetColumnTrait(1), kept);
}

TEST_F(GridColumns, MoveTheFocusCellWithinTheVisibleColumns)
{
    EXPECT_EQ(grid.GetExtendedStyle() & (LVS_EX_FULLROWSELECT | LVS_EX_HEADERDRAGDROP | LVS_EX_SUBITEMIMAGES),
              DWORD(LVS_EX_FULLROWSELECT | LVS_EX_HEADERDRAGDROP | LVS_EX_SUBITEMIMAGES));
    grid.SetFocusRow(0);
    grid.ShowColumn(0, false);
    const struct
    {
        int from;
        bool right;
        int to;
    } moves[] = {{-1, true, 1}, {1, false, -1}, {-1, false, -1}, {3, true, 3}, {2, true, 3}, {2, false, 1}};
    for (const auto& [from, right, to] : moves)
    {
        grid.SetFocusCell(from);
        grid.MoveFocusCell(right);
        EXPECT_EQ(grid.GetFocusCell(), to) << from << (right ? " right" : " left");
    }
    grid.DeleteAllItems();
    grid.MoveFocusCell(true);
    EXPECT_EQ(grid.GetFocusCell(), -1);
}

TEST_F(GridColumns, GiveColumnZeroOnlyItsOwnWidth)
{
    grid.SetColumnWidth(0, 80);
    CRect cell;
    ASSERT_TRUE(grid.GetCellRect(1, 0, LVIR_BOUNDS, cell));
    EXPECT_EQ(cell.Width(), 80);
    ASSERT_TRUE(grid.GetCellRect(1, 2, LVIR_BOUNDS, cell));
    EXPECT_EQ(cell.Width(), 100);
    EXPECT_FALSE(grid.GetCellRect(1, 2, LVIR_ICON, cell));
}

TEST(GridTemplate, HidesAColumnAtTheFrontAndShowsItWhereItWas)
{
    EXPECT_TRUE(AfxOleInit());
    test::HostWindow host;
    CDialog dialog;
    ASSERT_TRUE(dialog.Create(300, &host));
    CGridListCtrlEx grid;
    ASSERT_TRUE(grid.SubclassDlgItem(301, &dialog));
    GridTest::Fill(grid, 4, 3);
    EXPECT_TRUE(grid.GetExtendedStyle() & LVS_EX_FULLROWSELECT);

    const auto order = [&] {
        std::vector<int> columns(4);
        grid.GetColumnOrderArray(columns.data(), 4);
        return columns;
    };
    EXPECT_TRUE(grid.ShowColumn(2, false));
    EXPECT_EQ(order(), (std::vector{2, 0, 1, 3}));
    EXPECT_EQ(grid.GetColumnWidth(2), 0);
    EXPECT_EQ(grid.GetColumnTrait(2)->m_OrgPosition, 2);
    // Hiding again must not lose the width it had.
    EXPECT_TRUE(grid.ShowColumn(2, false));
    EXPECT_TRUE(grid.ShowColumn(2, true));
    EXPECT_EQ(order(), (std::vector{0, 1, 2, 3}));
    EXPECT_EQ(grid.GetColumnWidth(2), 100);
    EXPECT_TRUE(grid.ShowColumn(2, true));
    EXPECT_EQ(grid.GetColumnWidth(2), 100);
    dialog.DestroyWindow();
}

TEST_F(GridColumns, HideAndShowWhateverTheirLimits)
{
    const struct
    {
        bool resizable;
        int minimum;
    } limits[] = {{false, -1}, {true, 60}, {false, 60}};
    for (const auto& [resizable, minimum] : limits)
    {
        CGridColumnTrait& trait = *grid.GetColumnTrait(1);
        trait.m_Resizable = resizable;
        trait.m_MinWidth = minimum;
        EXPECT_TRUE(grid.ShowColumn(1, false));
        EXPECT_EQ(grid.GetColumnWidth(1), 0) << resizable << minimum;
        EXPECT_TRUE(grid.ShowColumn(1, true));
        EXPECT_EQ(grid.GetColumnWidth(1), 100) << resizable << minimum;
        EXPECT_EQ(grid.SetColumnWidth(1, 40), resizable) << resizable << minimum;
        trait.m_Resizable = true;
        grid.SetColumnWidth(1, 100);
    }
    grid.GetColumnTrait(0)->m_AlwaysVisible = true;
    EXPECT_FALSE(grid.ShowColumn(0, false));
    EXPECT_EQ(grid.InsertHiddenLabelColumn(), 0);
    EXPECT_FALSE(grid.ShowColumn(0, true));
    EXPECT_EQ(grid.GetColumnWidth(0), 0);
}

TEST_F(GridColumns, LimitTrackedWidthsAndKeepDroppedHeadersBehindTheHiddenOnes)
{
    const HWND header = *grid.GetHeaderCtrl();
    const auto notify = [&](UINT code, int nCol, HDITEMA& item) {
        NMHEADERA notification{{header, 0, code}, nCol, 0, &item};
        return grid.SendMessage(WM_NOTIFY, 0, LPARAM(&notification));
    };
    CGridColumnTrait& trait = *grid.GetColumnTrait(2);
    trait.m_MinWidth = 60;
    trait.m_MaxWidth = 150;
    for (const auto& [asked, given] : {std::pair{10, 60}, {100, 100}, {400, 150}})
    {
        HDITEMA item{.mask = HDI_WIDTH, .cxy = asked};
        notify(UINT(HDN_ITEMCHANGINGA), 2, item);
        EXPECT_EQ(item.cxy, given) << asked;
    }
    trait.m_Resizable = false;
    HDITEMA unused{};
    EXPECT_TRUE(notify(UINT(HDN_BEGINTRACKA), 2, unused));
    EXPECT_FALSE(notify(UINT(HDN_BEGINTRACKA), 1, unused));

    grid.ShowColumn(1, false);
    HDITEMA item{.mask = HDI_ORDER, .iOrder = 0};
    grid.SetFocusCell(2);
    notify(UINT(HDN_ENDDRAG), 3, item);
    EXPECT_EQ(item.iOrder, 1);
    EXPECT_EQ(grid.GetFocusCell(), -1);
}

TEST_F(GridLayout, LoadsSavesAndResetsTheColumnLayout)
{
    auto* const section = new MemoryProfiles;
    section->Current().values = {
        {"ColumnCount", 2}, {"ColumnData_0", 3}, {"ColumnData_1", 1}, {"ColumnWidth_0", 80}, {"ColumnWidth_1", 120}};
    grid.SetupColumnConfig(section, true);
    EXPECT_EQ(ColumnOrder(), (std::vector{0, 2, 4, 5, 3, 1}));
    EXPECT_EQ(grid.GetColumnWidth(3), 80);
    EXPECT_EQ(grid.GetColumnWidth(1), 120);
    EXPECT_FALSE(grid.IsColumnVisible(0));
    EXPECT_EQ(section->defaults.values.at("ColumnCount"), 6);

    // A width request is saved with the new width.
    grid.SetColumnWidth(3, 90);
    EXPECT_EQ(section->Current().values.at("ColumnWidth_0"), 90);

    // Loading again keeps what the hidden columns will be given back.
    grid.LoadState(*section);
    EXPECT_EQ(grid.GetColumnTrait(2)->m_OrgWidth, 100);

    grid.ResetColumnDefaultState();
    EXPECT_EQ(ColumnOrder(), (std::vector{0, 1, 2, 3, 4, 5}));
    for (int nCol = 0; nCol < 6; ++nCol)
        EXPECT_EQ(grid.GetColumnWidth(nCol), 100) << nCol;
    EXPECT_EQ(section->Current().values.at("ColumnCount"), 6);

    MemorySection unknown;
    unknown.values = {{"ColumnCount", 1}, {"ColumnData_0", 9}};
    grid.LoadState(unknown);
    EXPECT_EQ(ColumnOrder(), (std::vector{0, 1, 2, 3, 4, 5}));
}

TEST_F(GridLayout, SwitchesProfilesAndKeepsEachLayout)
{
    auto* const section = new MemoryProfiles({"One", "Two"});
    grid.SetupColumnConfig(section, true);
    CSimpleArray<CString> profiles;
    CString title;
    EXPECT_EQ(grid.HasColumnProfiles(profiles, title), "One");
    EXPECT_EQ(title, "Column Profiles");
    EXPECT_EQ(profiles.GetSize(), 2);

    grid.ShowColumn(4, false);
    section->profiles["Two"].values = {{"ColumnCount", 1}, {"ColumnData_0", 5}, {"ColumnWidth_0", 70}};
    grid.SwichColumnProfile("Two");
    EXPECT_EQ(section->profiles.at("One").values.at("ColumnCount"), 5);
    EXPECT_EQ(ColumnOrder(), (std::vector{0, 1, 2, 3, 4, 5}));
    EXPECT_EQ(grid.GetColumnWidth(5), 70);
    EXPECT_TRUE(grid.IsColumnVisible(5));
    EXPECT_FALSE(grid.IsColumnVisible(3));
    grid.SwichColumnProfile("One");
    EXPECT_EQ(section->profiles.at("Two").values.at("ColumnCount"), 1);
    EXPECT_EQ(ColumnOrder(), (std::vector{4, 0, 1, 2, 3, 5}));
    EXPECT_EQ(grid.GetColumnWidth(0), 100);
    EXPECT_FALSE(grid.IsColumnVisible(4));
}

TEST(GridTraits, CompareCellTextsAsNumbersWithoutOverflowOrAsText)
{
    CGridColumnTraitText text, numbers;
    numbers.m_SortFormatNumber = true;
    const struct
    {
        const char* left;
        const char* right;
        int numeric;
        int textual;
    } cases[] = {{"10", "9", 1, -1},
                 {"2000000000", "-2000000000", 1, 1},
                 {"-2000000000", "2000000000", -1, -1},
                 {"x", "y", 0, -1},
                 {"abc", "ABC", 0, 0}};
    for (const auto& [left, right, numeric, textual] : cases)
    {
        const auto sign = [](int value) { return (value > 0) - (value < 0); };
        EXPECT_EQ(sign(numbers.CompareCellText(left, right, true)), numeric) << left << " " << right;
        EXPECT_EQ(sign(numbers.CompareCellText(left, right, false)), -numeric) << left << " " << right;
        EXPECT_EQ(sign(text.CompareCellText(left, right, true)), textual) << left << " " << right;
    }
    EXPECT_EQ(numbers.CompareCellText("2000000000", "-2000000000", true), INT_MAX);
    EXPECT_EQ(CGridColumnTrait().CompareCellText("1", "2", true), 0);
}

TEST_F(GridColumns, MoveSelectedRowsAsOneBlock)
{
    const struct
    {
        std::initializer_list<int> selected;
        int target;
        std::vector<int> order;
    } moves[] = {{{1, 2}, 4, {0, 3, 4, 1, 2}},
                 {{1, 2}, 0, {1, 2, 0, 3, 4}},
                 {{1, 3}, 2, {0, 2, 1, 3, 4}},
                 {{0}, -1, {1, 2, 3, 4, 0}}};
    for (const auto& [selected, target, order] : moves)
    {
        grid.DeleteAllItems();
        AddRows(grid, 4, 5);
        for (int nRow = 0; nRow < 5; ++nRow)
            grid.SetItemData(nRow, 100 + nRow);
        Select(selected);
        EXPECT_TRUE(grid.MoveSelectedRows(target)) << target;
        EXPECT_EQ(RowOrder(), order) << target;
        for (int nRow = 0; nRow < 5; ++nRow)
        {
            EXPECT_EQ(grid.GetItemData(nRow), DWORD_PTR(100 + order[nRow])) << target;
            EXPECT_EQ(grid.GetItemText(nRow, 3), Cell(order[nRow], 3)) << target;
            EXPECT_EQ(grid.IsRowSelected(nRow), std::ranges::count(selected, order[nRow]) == 1) << target;
        }
    }
    Select({2});
    EXPECT_FALSE(grid.MoveSelectedRows(2));
    Select({});
    EXPECT_FALSE(grid.MoveSelectedRows(1));
}

// The host refuses one change halfway through the move, so the rows written before it are put back.
TEST(GridMoves, FailWithoutHarmWhenTheHostRefusesAChange)
{
    struct RefusingHost : test::HostWindow
    {
        LRESULT WindowProc(UINT message, WPARAM w, LPARAM l) override
        {
            if (message == WM_NOTIFY && reinterpret_cast<const NMHDR*>(l)->code == LVN_ITEMCHANGING &&
                ++changes == refused)
                return TRUE;
            return HostWindow::WindowProc(message, w, l);
        }
        int changes = 0, refused = 0;
    } host;
    const auto makeGrid = [&host](CGridListCtrlEx& grid) {
        ASSERT_TRUE(grid.Create(kChild | LVS_REPORT, CRect(10, 10, 400, 300), &host, kId));
        GridTest::Fill(grid, 2, 5);
        for (int nRow = 0; nRow < 5; ++nRow)
            grid.SetItemData(nRow, 1000 + nRow);
        grid.SelectRow(0, true);
        host.changes = 0;
    };
    // Every row moves.
    CGridListCtrlEx counted, grid;
    makeGrid(counted);
    ASSERT_TRUE(counted.MoveSelectedRows(-1));
    const int changes = host.changes;
    makeGrid(grid);
    host.refused = changes / 2 + 1;
    EXPECT_FALSE(grid.MoveSelectedRows(-1));
    EXPECT_GT(host.changes, host.refused);
    for (int nRow = 0; nRow < 5; ++nRow)
    {
        EXPECT_EQ(grid.GetItemText(nRow, 1), GridTest::Cell(nRow, 1)) << changes;
        EXPECT_EQ(grid.GetItemData(nRow), DWORD_PTR(1000 + nRow)) << changes;
        EXPECT_EQ(grid.IsRowSelected(nRow), nRow == 0) << changes;
    }
}

TEST(GridMoves, CarryCallbackCellsAndCellImagesWithTheirRows)
{
    // A derived grid fills the second column on request, from the row's item data.
    struct NamingGrid : CGridListCtrlEx
    {
        bool OnDisplayCellText(int nRow, int nCol, CString& text) override
        {
            text.Format("live %d", static_cast<int>(GetItemData(nRow)));
            return nCol == 1;
        }
        bool OnDisplayCellImage(int nRow, int, int& image) override
        {
            image = 20 + static_cast<int>(GetItemData(nRow));
            return true;
        }
    };
    test::HostWindow host;
    NamingGrid grid;
    ASSERT_TRUE(grid.Create(kChild | LVS_REPORT, CRect(10, 10, 400, 300), &host, kId));
    grid.SetExtendedStyle(grid.GetExtendedStyle() | LVS_EX_SUBITEMIMAGES);
    GridTest::Fill(grid, 3, 4);
    for (int nRow = 0; nRow < 4; ++nRow)
    {
        grid.SetItemData(nRow, nRow);
        grid.SetItemText(nRow, 1, LPSTR_TEXTCALLBACKA);
        grid.SetCellImage(nRow, 2, 10 + nRow);
        grid.SetCellImage(nRow, 0, nRow == 0 ? I_IMAGECALLBACK : nRow);
    }
    grid.SelectRow(0, true);
    ASSERT_TRUE(grid.MoveSelectedRows(-1));
    const int order[] = {1, 2, 3, 0};
    for (int nRow = 0; nRow < 4; ++nRow)
    {
        EXPECT_EQ(grid.GetItemText(nRow, 0), GridTest::Cell(order[nRow], 0));
        EXPECT_EQ(grid.GetCellImage(nRow, 2), 10 + order[nRow]) << nRow;
        grid.SetItemData(nRow, 50 + nRow);
        EXPECT_EQ(grid.GetItemText(nRow, 1), CString("live ") + char('0' + 5) + char('0' + nRow)) << nRow;
        EXPECT_EQ(grid.GetCellImage(nRow, 0), order[nRow] == 0 ? 70 + nRow : order[nRow]) << nRow;
    }
}

TEST_F(GridColumns, ShowTheEmptyTextUntilTheFirstRow)
{
    grid.DeleteAllItems();
    const CRect middle(100, 150, 450, 220);
    const auto textPixels = [&] {
        return test::CountPixels(test::CaptureClient(grid), ::GetSysColor(COLOR_WINDOWTEXT), middle);
    };
    EXPECT_GT(textPixels(), 20);
    test::Snapshot("grid-empty", test::CaptureClient(grid));
    grid.SetEmptyMarkupText("");
    EXPECT_EQ(textPixels(), 0);
    grid.SetEmptyMarkupText("Nothing here");
    EXPECT_GT(textPixels(), 20);
    AddRows(grid, 4, 6);
    EXPECT_EQ(textPixels(), 0);
    test::Snapshot("grid-rows", test::CaptureClient(grid));
    ExpectRepaintsLeakNothing(grid);
}

TEST_F(GridColumns, PaintAlternateRowsAndOneColumnInTheirColours)
{
    AddRows(grid, 4, 2);
    static_cast<CGridRowTraitText*>(grid.GetRowTrait(0))->m_AltBackColor = kAlternate;
    static_cast<CGridColumnTraitText*>(grid.GetColumnTrait(1))->m_BackColor = kColumnColour;
    grid.SetItemState(-1, 0, LVIS_SELECTED | LVIS_FOCUSED);
    grid.Invalidate();
    const CDib picture = test::CaptureClient(grid);
    test::Snapshot("grid-colours", picture);
    for (int nRow = 0; nRow < 7; ++nRow)
    {
        const auto colourIn = [&](int nCol) {
            CRect cell;
            grid.GetCellRect(nRow, nCol, LVIR_BOUNDS, cell);
            return picture.GetPixel(cell.right - 5, cell.CenterPoint().y);
        };
        const COLORREF rowColour = nRow % 2 ? kAlternate : ::GetSysColor(COLOR_WINDOW);
        EXPECT_EQ(colourIn(0), rowColour) << nRow;
        EXPECT_EQ(colourIn(1), kColumnColour) << nRow;
        EXPECT_EQ(colourIn(2), rowColour) << nRow;
    }
}

// Whatever the list then does with them, these are the colours that the traits hand it for each cell.
TEST(GridTraits, ColourAlternateRowsAndOneColumnWithoutLeaking)
{
    struct : CGridListCtrlEx
    {
        using CGridListCtrlEx::OnCustomDraw;
        bool OnDisplayCellColor(int nRow, int nCol, COLORREF&, COLORREF& backColor) override
        {
            if (nRow != 4 || nCol != 1)
                return false;
            backColor = kRed;
            return true;
        }
    } grid;
    test::HostWindow host;
    ASSERT_TRUE(grid.Create(kChild | LVS_REPORT, CRect(10, 10, 300, 200), &host, kId));
    GridTest::Fill(grid, 3, 6);
    static_cast<CGridRowTraitText*>(grid.GetRowTrait(0))->m_AltBackColor = kAlternate;
    static_cast<CGridColumnTraitText*>(grid.GetColumnTrait(1))->m_BackColor = kColumnColour;

    CClientDC dc(&grid);
    NMLVCUSTOMDRAW draw{};
    draw.nmcd.hdr = {grid.m_hWnd, UINT_PTR(kId), UINT(NM_CUSTOMDRAW)};
    draw.nmcd.hdc = dc;
    const auto stage = [&](DWORD drawStage, int nRow, int nCol) {
        draw.nmcd.dwDrawStage = drawStage;
        draw.nmcd.dwItemSpec = nRow;
        draw.iSubItem = nCol;
        LRESULT result = 0;
        grid.OnCustomDraw(&draw.nmcd.hdr, &result);
        return result;
    };
    for (int nRow = 0; nRow < 6; ++nRow)
    {
        draw.clrText = draw.clrTextBk = CLR_DEFAULT;
        EXPECT_TRUE(stage(CDDS_ITEMPREPAINT, nRow, 0) & CDRF_NOTIFYSUBITEMDRAW);
        const COLORREF rowColour = nRow % 2 ? kAlternate : CLR_DEFAULT;
        for (int nCol = 0; nCol < 3; ++nCol)
        {
            stage(CDDS_SUBITEM | CDDS_ITEMPREPAINT, nRow, nCol);
            const COLORREF expected = nCol != 1 ? rowColour : nRow == 4 ? kRed : kColumnColour;
            EXPECT_EQ(draw.clrTextBk, expected) << nRow << "," << nCol;
            stage(CDDS_SUBITEM | CDDS_ITEMPOSTPAINT, nRow, nCol);
        }
        stage(CDDS_ITEMPOSTPAINT, nRow, 0);
    }
}

TEST_F(GridColumns, MakeRowsTallerOnceForAMargin)
{
    CFont font;
    font.CreatePointFont(100, "Liberation Sans");
    grid.SetFont(&font);
    LOGFONTA original{};
    font.GetLogFont(&original);
    const auto rowHeight = [&] {
        CRect row;
        grid.GetItemRect(0, &row, LVIR_BOUNDS);
        return row.Height();
    };
    const auto cellHeight = [&] {
        LOGFONTA cell{};
        grid.GetCellFont()->GetLogFont(&cell);
        return cell.lfHeight;
    };
    const int plain = rowHeight();
    EXPECT_EQ(cellHeight(), original.lfHeight);

    grid.SetCellMargin(1.5);
    const int taller = rowHeight();
    EXPECT_GT(taller, plain);
    grid.SetCellMargin(1.5);
    EXPECT_EQ(rowHeight(), taller);
    EXPECT_EQ(cellHeight(), original.lfHeight);
    grid.SetFont(&font);
    EXPECT_EQ(rowHeight(), taller);
    EXPECT_EQ(cellHeight(), original.lfHeight);
    test::Snapshot("grid-margin", test::CaptureClient(grid));

    // An editor is never lower than a line of cell text between two edges, even in rows that are.
    grid.SetCellMargin(0.5);
    auto& trait = *static_cast<CGridColumnTraitText*>(grid.GetColumnTrait(1));
    const int line = trait.GetCellHeight(grid);
    EXPECT_GE(line, -original.lfHeight);
    const CRect editor = trait.GetCellEditRect(grid, 0, 1);
    EXPECT_LT(rowHeight(), line);
    EXPECT_EQ(editor.Height(), line + 2 * ::GetSystemMetrics(SM_CYEDGE));
}

TEST(GridScrolling, TellsADerivedGridOnlyOfItsOwnDirection)
{
    struct CountingGrid : CGridListCtrlEx
    {
        void OnHScroll(UINT code, UINT position, CScrollBar* bar) override
        {
            ++horizontal;
            CGridListCtrlEx::OnHScroll(code, position, bar);
        }
        int horizontal = 0;
    };
    test::HostWindow host;
    CountingGrid grid;
    ASSERT_TRUE(grid.Create(kChild | LVS_REPORT, CRect(10, 10, 200, 100), &host, kId));
    GridTest::Fill(grid, 4, 30);
    grid.SendMessage(WM_VSCROLL, SB_LINEDOWN);
    EXPECT_EQ(grid.horizontal, 0);
    EXPECT_EQ(grid.GetTopIndex(), 1);
    grid.SendMessage(WM_HSCROLL, SB_LINERIGHT);
    EXPECT_EQ(grid.horizontal, 1);
}

TEST_F(GridColumns, StayUnthemedBelowVersionSixOfTheCommonControls)
{
    ASSERT_LT(CommonControlsMajorVersion(grid), 6) << "The themed branch has to be checked instead";
    EXPECT_EQ(grid.EnableVisualStyles(true), S_FALSE);
    EXPECT_FALSE(grid.UsingVisualStyle());
    EXPECT_TRUE(grid.GetExtendedStyle() & LVS_EX_GRIDLINES);
    EXPECT_TRUE(CGridListCtrlEx::CheckOSVersion(0x0501));
}
