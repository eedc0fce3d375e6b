/*
 * Checks table layout by measuring and drawing tables with coloured cells and comparing where the
 * colours land. Some tests also read the column widths, row heights and link areas that a render
 * leaves in the drawer. Expected positions add up cell padding, spacing and the pixel between
 * neighbouring cells.
 */
#include "MarkupTest.h"

TEST_F(Markup, SharesSpareWidthAmongFreeColumnsOrAlignsTheTable)
{
    const CString fixed40 = "width=36>", fixed60 = "width=56>", free40 = "><hr width=36 size=0>",
                  free60 = "><hr width=56 size=0>";
    const std::tuple<CString, CString, CRect, CRect> cases[] = {
        {fixed40, fixed60, {52, 2, 92, 22}, {95, 2, 155, 22}},
        {fixed40, free60, {2, 2, 42, 22}, {45, 2, 205, 22}},
        {free40, free60, {2, 2, 92, 22}, {95, 2, 205, 22}},
    };
    for (const auto& [first, second, red, blue] : cases)
    {
        const CString table = "<table cellspacing=2 align=center width=500><tr><td height=16 bgcolor=#ff0000 " + first +
                              "</td><td bgcolor=#0000ff " + second + "</td></tr></table>";
        EXPECT_EQ(Measure(table), CSize(108, 25));
        // At 207 the table has 100 pixels beyond the 107 it needs. With fixed columns centring
        // shifts it by 50; one free column takes all 100, and two take 50 each.
        const CDib picture = Redraw({207, 25});
        EXPECT_EQ(BoundsOf(picture, kRed), red);
        EXPECT_EQ(BoundsOf(picture, kBlue), blue);
    }
}

TEST_F(Markup, SharesWhatASpanLacksAndKeepsItsPositionsFree)
{
    const CDib picture = Render("<table cellpadding=0><tr><td colspan=2 rowspan=2 width=21 height=21 bgcolor=red></td>"
                                "<td width=10></td></tr><tr><td bgcolor=blue></td><td>dropped</td></tr></table>");
    // The span's 21 pixels split into 10 + 11 across and 11 + 10 down. The blue cell skips the two
    // positions the span holds, and the cell after it gets no column.
    EXPECT_EQ(m_arrTables.at(0).arrWidth, (std::vector{10, 11, 10}));
    EXPECT_EQ(m_arrTables.at(0).arrHeight, (std::vector{11, 10}));
    EXPECT_EQ(BoundsOf(picture, kRed), CRect(0, 0, 22, 22));
    EXPECT_EQ(BoundsOf(picture, kBlue), CRect(23, 12, 33, 22));

    // A span is limited to 1000, so the next cell makes 1001 columns; 0 and the value with all
    // bits set count as 1.
    for (const auto& [span, columns] : {std::pair("2000000000", 1001), {"0xFFFFFFFF", 2}, {"0", 2}})
        EXPECT_EQ(GetTableDimensions(CString("<table><tr><td colspan=") + span + ">&lt;</td><td>").cx, columns);
}

TEST_F(Markup, PlacesContentInsideFramesAndNestedTables)
{
    const std::pair<const char*, CRect> cases[] = {
        {"<table borderstyle=double cellspacing=2><tr><td>", {8, 8, 24, 24}},
        {"<table border=3><tr><td>", {6, 6, 22, 22}},
        {"<table cellpadding=0><tr><td height=60 valign=middle>", {0, 22, 16, 38}},
        {"<table cellpadding=0><tr><td height=60 width=50 valign=bottom align=right>", {34, 44, 50, 60}},
        {"<table><tr><td width=100><table><tr><td align=right>", {84, 4, 100, 20}},
    };
    // Centring 16 in 60 leaves 22 above. The nested table fills its cell from 2 to 102, and its
    // own padding of 2 ends the picture at 100.
    for (const auto& [opening, expected] : cases)
        EXPECT_EQ(BoundsOf(Render(CString(opening) + "<ilst idres=4>"), kRed), expected) << opening;
    EXPECT_EQ(Extent("<table></table>"), CSize(0, 0));

    const CDib tiled = Render("<table background=idres:4 cellpadding=0><tr><td width=70 height=20>");
    // The 64 pixel tile repeats, which adds 6 red columns in a cell 70 wide.
    EXPECT_EQ(test::CountPixels(tiled, kRed), (16 + 6) * 20);
}

TEST_F(Markup, WrapsACellAtItsOwnWidthInAWiderColumn)
{
    const CString table = "<table><tr><td width=40><a>one two three four five</a></td></tr>"
                          "<tr><td width=300 align=right><ilst idres=4></td></tr></table>";
    Render(table);
    EXPECT_EQ(Areas().size(), 1u);
    SetMaxWidth(400);
    const CRect picture = BoundsOf(Render(table), kRed);
    EXPECT_GE(Areas().size(), 3u);
    // The 5 is bottom padding 2, 1 between the rows and top padding 2. The column is 304 wide, so
    // 304 - 2 - 16 = 286.
    EXPECT_EQ(picture.TopLeft(), CPoint(286, Areas().back().bottom + 5));
}

TEST_F(Markup, WorksOutTheWidthThatATableAsksFor)
{
    const std::tuple<const char*, BOOL, int> cases[] = {{"", FALSE, 400},           {"width=50%", FALSE, 200},
                                                        {"width=150%", FALSE, 400}, {"width=150%", TRUE, 150},
                                                        {"width=25%", TRUE, 400},   {"a width=20", FALSE, 100}};
    // 400 is the room and 100 the least width: 150% is held at 400 and 20 raised to 100. With
    // scale set, 150% counts from the 100 instead.
    for (const auto& [attributes, scale, width] : cases)
        EXPECT_EQ(GetTableWidth(attributes, 400, 100, scale), width) << attributes;
}
