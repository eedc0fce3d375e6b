/*
 * Checks colour arithmetic, fills, lines, blending and icon stretching by drawing into a 64 by 64
 * bitmap and comparing pixels. The fixture derives from the drawing class, so a test calls its
 * functions directly, then reads dc or copies it with Picture(). GoogleTest builds a fixture per
 * test, and several checks rely on that page starting out white.
 */
#include "MarkupTest.h"

namespace
{

struct DrawManager : testing::Test, CPPDrawManager
{
    CDib Picture() { return test::CaptureDC(dc, area); }

    const CRect area{0, 0, 64, 64};
    CBitmapDC dc{64, 64};
};

} // namespace

TEST_F(DrawManager, ComputesColours)
{
    // Results are clamped at 255 and fractions cut off: lightening by 1 doubles 200 to 400, stored
    // as 255, and half of blue's 255 gives 127.
    constexpr COLORREF kOrange = RGB(200, 100, 0);
    const std::pair<COLORREF, COLORREF> cases[] = {
        {LightenColor(kOrange, 0.25), RGB(250, 125, 0)}, {LightenColor(kOrange, 1), RGB(255, 200, 0)},
        {DarkenColor(kOrange, 0.75), RGB(150, 75, 0)},   {DarkenColor(kOrange, -0.5), kOrange},
        {GrayColor(kOrange), RGB(118, 118, 118)},        {GrayMirrorColor(kOrange), RGB(81, 81, 81)},
        {InvertColor(kOrange), RGB(55, 155, 255)},       {PixelAlpha(kOrange, 0.5, kBlue, 0.5), RGB(100, 50, 127)}};
    for (const auto& [result, expected] : cases)
        EXPECT_EQ(result, expected);
}

TEST_F(DrawManager, FillsWithGradientsAndTextures)
{
    // From black over grey to white, without noise.
    const std::tuple<int, CPoint, int> cases[] = {
        {EFFECT_HGRADIENT, {32, 0}, 127},  {EFFECT_HGRADIENT, {63, 0}, 251},  {EFFECT_VGRADIENT, {0, 32}, 127},
        {EFFECT_HCGRADIENT, {32, 0}, 251}, {EFFECT_3VGRADIENT, {0, 32}, 102}, {99, {5, 5}, 0},
        {EFFECT_NOISE, {5, 5}, 100},       {EFFECT_HSHADE, {0, 63}, 255},     {EFFECT_HSHADE, {0, 0}, 4},
        {EFFECT_VSHADE, {32, 0}, 101},     {EFFECT_HBUMP, {0, 31}, 100},      {EFFECT_SOFTBUMP, {63, 63}, 255}};
    // The ramp divides by the full width, so its last column stays short of white: 255 * 63 / 64
    // gives 251. Effect 99 must still paint black over what the previous case left.
    for (const auto& [effect, point, level] : cases)
    {
        FillEffect(dc, effect, area, kBlack, RGB(100, 100, 100), kWhite);
        EXPECT_NEAR(GetRValue(dc.GetPixel(point)), level, effect >= EFFECT_NOISE ? 2 : 0) << effect;
    }
}

TEST_F(DrawManager, CopesWithTinyAndEmptyAreas)
{
    for (int effect = EFFECT_SOLID; effect <= EFFECT_METAL; ++effect)
        for (const CSize size : {CSize(0, 0), {-3, 4}, {1, 1}, {5, 9}, {9, 1}})
            FillEffect(dc, effect, CRect(CPoint(10, 10), size), kRed, kRed, kRed, 255);
    MultipleCopy(dc, 0, 0, 64, 64, dc, 10, 10, 0, 0);
    // The 5 by 9 and 9 by 1 areas share a corner, so their union has 45 + 4 pixels.
    EXPECT_EQ(test::CountPixels(Picture(), kRed, {10, 10, 64, 64}), 5 * 9 + 4);
}

TEST_F(DrawManager, DrawsDoubleFramesAndLines)
{
    DrawRectangle(dc, 0, 0, 20, 20, kRed, kBlue, PEN_DOUBLE);
    DrawLine(dc, 0, 30, 10, 30, kGreen, PEN_DOUBLE);
    DrawLine(dc, 0, 40, 10, 40, kGreen, PEN_NULL);
    for (const auto& [x, colour] : {std::pair(0, kRed), {1, kWhite}, {2, kRed}, {18, kBlue}, {19, kWhite}, {20, kBlue}})
        EXPECT_EQ(dc.GetPixel(x, 10), colour) << x;
    EXPECT_EQ(BoundsOf(Picture(), kGreen), CRect(0, 30, 10, 33));
}

TEST_F(DrawManager, BlendsByAlphaOrByPercent)
{
    const DWORD pixels[] = {0xFFFF0000, 0x33000000, 0x00000000};
    const qx::UniqueGdi<HBITMAP> bitmap(::CreateBitmap(3, 1, 1, 32, pixels));
    DrawBitmap(dc, 0, 0, 3, 1, bitmap.Get(), TRUE, kRed);
    EXPECT_EQ(dc.GetPixel(0, 0), kRed);
    EXPECT_EQ(dc.GetPixel(1, 0), RGB(204, 204, 204));
    EXPECT_EQ(dc.GetPixel(2, 0), kWhite);
    // The last argument is a percentage: 50 turns white under red into 127, whereas 50 of 255
    // would leave 205.
    AlphaBitBlt(dc, 9, 9, 1, 1, dc, 0, 0, 50);
    EXPECT_EQ(dc.GetPixel(9, 9), RGB(255, 127, 127));
}

TEST_F(DrawManager, StretchesIconsWithTheirMasks)
{
    // Black on the left; on the right clear above and white below.
    const WORD planes[] = {0x40, 0x00, 0x00, 0x40};
    // Without a colour bitmap the mask holds two 2 by 2 halves, AND bits first, then XOR bits. The
    // bit 0x40 is the second pixel of its row.
    const qx::UniqueGdi<HBITMAP> mask(::CreateBitmap(2, 4, 1, 1, planes));
    ICONINFO info{TRUE, 0, 0, mask.Get(), nullptr};
    const qx::UniqueIcon icon(::CreateIconIndirect(&info));
    const qx::UniqueIcon stretched(StretchIcon(icon.Get(), 20, 10));
    dc.FillSolidRect(area, kRed);
    ::DrawIconEx(dc, 0, 0, stretched.Get(), 0, 0, 0, nullptr, DI_NORMAL);
    EXPECT_EQ(BoundsOf(Picture(), kBlack), CRect(0, 0, 10, 10));
    EXPECT_EQ(BoundsOf(Picture(), kWhite), CRect(10, 5, 20, 10));
}

TEST_F(DrawManager, SmoothsAMaskWithWhiteAroundIt)
{
    const COLORREF mask[] = {0, 0, 255, 0, 0, 255};
    double factors[6];
    SmoothMaskImage(3, 2, mask, 3, 3, factors);
    // Cells outside the mask count as white. Around pixel 0 five of nine lie outside, giving 5/9;
    // in the last column two white mask cells join five outside, giving 7/9.
    for (int i = 0; i < 6; ++i)
        EXPECT_DOUBLE_EQ(factors[i], (i % 3 == 2 ? 7 : 5) / 9.0);
}
