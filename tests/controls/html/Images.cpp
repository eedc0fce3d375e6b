/*
 * Renders markup with bitmaps, icons and image lists, then checks the measured size and the
 * colours on the page. Measure() prepares the markup and Redraw() paints what was prepared, so the
 * animation test measures once and redraws after each tick. Settings such as the maximum width or
 * the shadow hold for the renders that follow.
 */
#include "MarkupTest.h"

TEST_F(Markup, SizesPicturesFromEverySource)
{
    const qx::UniqueIcon icon(GetIconFromResources(kHalfRedIcon, 24, 24));
    const qx::UniqueGdi<HBITMAP> bitmap(GetBitmapFromResources(kStrip));
    CString handles;
    handles.Format("<icon handle=0x%X width=8><bmp handle=0x%X>", icon.Get(), bitmap.Get());
    SetImageList(bitmap.Get(), 16, 16, 4, kGreen);

    const std::tuple<CString, CSize, COLORREF, int> cases[] = {
        {"<bmp idres=4 height=200%>", {64, 32}, kGreen, 16 * 32},
        {"<bmp idres=4 mask=#ff0000>", {64, 16}, kRed, 0},
        {"<bmp idres=4 style=g>", {64, 16}, RGB(76, 76, 76), 256},
        {"<icon idres=5>", {32, 32}, kRed, 32 * 16},
        {handles, {88, 24}, kGreen, 256},
        {"<ilst index=2 width=32>", {32, 16}, kBlue, 512},
        {"<ilst index=1>", {16, 16}, kWhite, 25 * 25},
        {"<ilst idres=4 index=15 cx=8>", {8, 8}, kYellow, 64},
        {"<ilst index=4><ilst idres=4 index=4><bmp idres=99><icon file=none><bmp><icon idres=5 width=0>", {}, kRed, 0},
    };
    // The list masks green, so its cell 1 leaves the picture white: 16, a spare pixel and 8 of
    // margin make 25 by 25. With cx=8 the strip becomes two rows of eight cells, and index 15 is
    // the last one.
    for (const auto& [markup, size, colour, pixels] : cases)
    {
        EXPECT_EQ(Extent(markup), size) << markup.GetString();
        EXPECT_EQ(test::CountPixels(Render(markup), colour), pixels) << markup.GetString();
    }
    SetMaxWidth(100);
    EXPECT_EQ(BoundsOf(Render("<bmp idres=4><bmp idres=4>"), kRed), CRect(0, 0, 16, 32));
}

TEST_F(Markup, GivesAShadowRoomAndALinkArea)
{
    const test::TempFolder folder;
    folder.Run("convert -size 32x16 xc:red -type TrueColor BMP3:red.bmp");
    const CString markup = "<a href=x><bmp file='" + folder / "red.bmp" + "' width=50% style=s hotstyle=d></a>";
    const CDib fading = Render(markup);
    EXPECT_EQ(BoundsOf(fading, kRed), CRect(0, 0, 16, 16));
    EXPECT_EQ(Areas(), std::vector{CRect(0, 0, 20, 20)});
    EXPECT_LT(GetRValue(fading.GetPixel(16, 12)), GetRValue(fading.GetPixel(18, 12)));
    EXPECT_LT(GetRValue(fading.GetPixel(12, 18)), 255);

    SetImageShadow(4, 4, 75, FALSE);
    EXPECT_EQ(BoundsOf(Render(markup), RGB(64, 64, 64)), CRect(4, 4, 20, 20));
    const CPoint inside(5, 5);
    // The link areas come from the render before, so the pointer is placed after it. The hot
    // picture then appears darkened where its shadow lay.
    OnSetCursor(&inside);
    EXPECT_EQ(BoundsOf(Render(markup), RGB(191, 0, 0)), CRect(4, 4, 20, 20));
}

TEST_F(Markup, DrawsDisabledPicturesAsSilhouettes)
{
    constexpr COLORREF kBrown = RGB(120, 60, 10);
    EnableOutput(FALSE);
    SetDisabledColor(kBrown);
    // The masked red cell stays out of the silhouette, so brown starts at 16.
    EXPECT_EQ(BoundsOf(Render("<bmp idres=4 mask=red>"), kBrown), CRect(16, 0, 64, 16));
    EXPECT_EQ(BoundsOf(Render("<icon idres=5>"), kBrown), CRect(0, 0, 32, 16));
}

TEST_F(Markup, StepsAnimationsAtTheirOwnSpeeds)
{
    const COLORREF cells[] = {kRed, kGreen, kBlue, kYellow};
    const CSize size = Measure("<ilst idres=4 speed=2><ilst idres=4 index=1 speed=1>");
    int ticks = 0;
    for (const int cell : {0, 1, 1, 2, 2, 3, 3, 0})
    {
        // Speed 2 advances on every second tick, speed 1 on each: after tick 3 the lists show cell
        // 1 and cell (1 + 3) % 4 = 0.
        EXPECT_TRUE(OnTimer());
        const CDib picture = Redraw(size);
        EXPECT_EQ(picture.GetPixel(8, 8), cells[cell]);
        EXPECT_EQ(picture.GetPixel(24, 8), cells[(1 + ++ticks) % 4]);
    }
    Measure("");
    EXPECT_FALSE(OnTimer());
}
