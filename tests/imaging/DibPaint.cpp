/*
 * Checks how CDib copies, scales, blends, converts and paints pixels. Small sources go through an
 * operation into a target filled with a marker level, and the whole result is compared with a
 * written list, so pixels that had to stay untouched are checked as well. The cases run over
 * several bit depths, over rectangles that reach outside the pictures and over pictures with a
 * palette, whose pixels count as colours only after a look into the table.
 */
#include "DibBytes.h"

#include <climits>

using namespace test;

namespace
{

// The levels of each colour all differ, so exchanged channels would show.
constexpr COLORREF kOrange = RGB(250, 120, 10);
constexpr COLORREF kTeal = RGB(5, 130, 140);

// An orange pixel and a teal one.
CDib PalettePicture()
{
    CDib picture = FromLevels(8, 2, {7, 200});
    // Table entries list blue first, so these are the levels of kOrange in reverse.
    picture.GetColorTable()[7] = {10, 120, 250};
    picture.GetColorTable()[200] = {140, 130, 5};
    return picture;
}

TEST(StretchCopy, AveragesAndRepeatsWholePixels)
{
    // Shrinking averages whole source pixels and rounds: from 3 to 2, the second pixel takes
    // columns 1 and 2, (20 + 31) / 2 = 25.5, so 26. Enlarging repeats them: from 2 to 3, target
    // column x takes x * 2 / 3, thus 0, 0 and 1.
    const struct
    {
        int width;
        Levels source;
        CSize size;
        Levels expected;
    } cases[] = {{3, {10, 20, 31}, {2, 1}, {10, 26}},
                 {2, {10, 20}, {3, 1}, {10, 10, 20}},
                 {1, {10, 20, 31}, {1, 2}, {10, 26}},
                 {2, {1, 2, 3, 4}, {1, 1}, {3}},
                 {2, {1, 2}, {4, 2}, {1, 1, 2, 2, 1, 1, 2, 2}}};
    for (const auto& [from, to] : {std::pair{8, 8}, {24, 24}, {24, 32}, {32, 24}, {32, 32}})
    {
        for (const auto& [width, levels, size, expected] : cases)
        {
            const CDib source = FromLevels(from, width, levels);
            CDib target = Uniform(to, size.cx, size.cy, 99);
            EXPECT_TRUE(target.StretchCopy(&source, source.GetRect(), target.GetRect()));
            EXPECT_EQ(LevelsOf(target, to == 8 ? 0 : 2), expected) << from << " to " << to;
            if (to == 32)
            {
                // The fourth byte of the target is not part of the copy and keeps its marker.
                EXPECT_EQ(LevelsOf(target, 3), Levels(expected.size(), 99));
            }
        }
    }
    const CDib indexed = PalettePicture();
    // Palette pictures are copied in their own size, as a later test does, but not scaled.
    EXPECT_FALSE(Uniform(24, 4, 1, 0).StretchCopy(&indexed, indexed.GetRect(), CRect(0, 0, 4, 1)));
}

TEST(StretchCopy, BlendsAtEveryScaleAndDepth)
{
    // An alpha of 128 puts 200 over 100 as 150. At half width the last two pixels, with alpha 0
    // and 255, also come to 150.
    const std::pair<int, Levels> cases[] = {
        {4, {150, 150, 100, 200}}, {2, {150, 150}}, {8, {150, 150, 150, 150, 100, 100, 200, 200}}};
    for (const auto& [depth, alphaDepth] : {std::pair{8, 8}, {24, 8}, {32, 32}})
    {
        const CDib source = Uniform(depth, 4, 1, 200);
        CDib alpha = FromLevels(alphaDepth, 4, {128, 128, 0, 255});
        // Clears the colour bytes and leaves the fourth, so the blend succeeds only if it takes
        // the alpha from there.
        if (alphaDepth == 32)
            alpha.Fill(0);
        for (const auto& [width, expected] : cases)
        {
            CDib target = Uniform(depth, width, 1, 100);
            target.StretchCopy(&source, source.GetRect(), target.GetRect(), &alpha);
            EXPECT_EQ(LevelsOf(target), expected) << depth;
            if (depth == 32)
            {
                EXPECT_EQ(LevelsOf(target, 3), Levels(width, 100));
            }
        }
    }
}

TEST(StretchCopy, SkipsWhatLiesOutsideAndKeepsTheMapping)
{
    const CDib source = FromLevels(24, 4, {10, 20, 30, 40}), shortAlpha = Uniform(8, 2, 1, 255), noAlpha;
    // Clipping must not change the scale. In the third case 4 pixels fill 8 columns from -3 on, so
    // column 0 takes pixel 3 * 4 / 8 = 1, which is 20. In the fourth, column 1 averages pixels -1
    // and 0, and only the existing one counts: 10. An alpha picture that is too short leaves the
    // rest unpainted, while an empty one counts as none. The extreme rectangle is wider than an
    // int can hold.
    const struct
    {
        CRect from, to;
        const CDib* alpha;
        Levels expected;
    } cases[] = {{{0, 0, 4, 1}, {-2, 0, 2, 1}, nullptr, {30, 40, 1, 1}},
                 {{-1, -3, 9, 4}, {0, -3, 10, 4}, nullptr, {1, 10, 20, 30}},
                 {{0, 0, 4, 1}, {-3, -1, 5, 1}, nullptr, {20, 30, 30, 40}},
                 {{-3, 0, 5, 1}, {0, 0, 4, 1}, nullptr, {1, 10, 25, 40}},
                 {{0, 0, 4, 1}, {0, 0, 4, 1}, &shortAlpha, {10, 20, 1, 1}},
                 {{1, 0, 3, 1}, {0, 0, 4, 1}, &shortAlpha, {20, 20, 1, 1}},
                 {{0, 0, 4, 1}, {0, 0, 4, 1}, &noAlpha, {10, 20, 30, 40}},
                 {{0, 0, 4, 1}, {INT_MIN, INT_MIN, INT_MAX, INT_MAX}, nullptr, {30, 30, 30, 30}},
                 {{2, 0, 2, 1}, {0, 0, 4, 1}, nullptr, {1, 1, 1, 1}},
                 {{4, 1, 0, 0}, {4, 1, 0, 0}, nullptr, {1, 1, 1, 1}}};
    for (const auto& [from, to, alpha, expected] : cases)
    {
        CDib target = Uniform(24, 4, 1, 1);
        EXPECT_TRUE(target.StretchCopy(&source, from, to, alpha));
        EXPECT_EQ(LevelsOf(target), expected) << testing::PrintToString(from) << testing::PrintToString(to);
    }

    CDib target = Uniform(24, 6, 1, 1);
    // Source pixels 4 and 5 do not exist, but the scale of two columns per pixel stays: 30 falls
    // on columns -1 and 0, and 40 on 1 and 2.
    EXPECT_TRUE(target.StretchCopyClipped(&source, CRect(2, 0, 6, 1), CRect(-1, 0, 7, 1)));
    EXPECT_EQ(LevelsOf(target), (Levels{30, 40, 40, 1, 1, 1}));
    EXPECT_TRUE(target.StretchCopyClipped(&source, CRect(0, 0, 4, 1), CRect(2, 0, 10, 1)));
    // The first two levels are left over from the call before.
    EXPECT_EQ(LevelsOf(target), (Levels{30, 40, 10, 10, 20, 20}));
}

TEST(DibConversion, ReadsPalettePicturesThroughTheirTable)
{
    const CDib indexed = PalettePicture(), opaque = Uniform(8, 2, 1, 255);
    CDib copied = Uniform(32, 2, 1, 0), blended = Uniform(24, 2, 1, 0), joined, self = indexed, resized = indexed,
         expanded = indexed;
    copied.StretchCopy(&indexed, indexed.GetRect(), indexed.GetRect());
    blended.StretchCopy(&indexed, indexed.GetRect(), indexed.GetRect(), &opaque);
    joined.CreateRGBA(indexed, nullptr);
    // Source and target are the same picture here, so the indices must be read before they are
    // replaced.
    self.ConvertTo24Bit(self, false);
    resized.Resize(2, 3);
    expanded.ExpandCanvas(5, 5, 0, 0);
    for (const CDib* picture : {&copied, &blended, &joined, &self, &resized, &expanded})
    {
        EXPECT_EQ(picture->GetPixel(0, 0), kOrange);
        EXPECT_EQ(picture->GetPixel(1, 0), kTeal);
    }
    EXPECT_EQ(LevelsOf(joined, 3), (Levels{255, 255}));
    // With true the index itself becomes a grey level and the table is ignored.
    self.ConvertTo24Bit(indexed, true);
    EXPECT_EQ(self.GetPixel(1, 0), RGB(200, 200, 200));
}

TEST(DibConversion, MovesPackedPixelsToo)
{
    CDib picture;
    picture.Create(4, 2, 1);
    *picture.GetBits() = 0x3C;
    picture.ExpandCanvas(4, 1, 1, 0);
    // The left pixel of a byte is its upper half, so 3 and C move one place to the right in a row
    // of four: 0, 3, C, 0.
    EXPECT_EQ(MAKEWORD(picture.GetBits()[1], picture.GetBits()[0]), 0x03C0);
}

TEST(DibConversion, JoinsFillsAndSplitsAroundTheAlpha)
{
    const CDib alpha = FromLevels(8, 1, {40, 80});
    CDib joined, colour, alphaAgain;
    joined.CreateRGBA(Uniform(24, 1, 2, 9), &alpha);
    EXPECT_TRUE(joined.Fill(kOrange));
    joined.SplitRGBA(colour, &alphaAgain);
    EXPECT_EQ(colour.GetBitCount(), 24);
    EXPECT_EQ(CountPixels(colour, kOrange), 2);
    EXPECT_EQ(LevelsOf(alphaAgain), (Levels{40, 80}));
    EXPECT_FALSE(CDib().Fill(kOrange));
}

TEST(SystemColours, ReplaceGreysOnly)
{
    // Three of these greys stand for system colours. Black stays as it is, and so does the last
    // pixel, which gets a different red below.
    CDib picture = FromLevels(24, 5, {0, 128, 192, 255, 100});
    picture.GetPixelAddress(4, 0)[2] = 120;
    picture.ApplySystemColors();
    const COLORREF expected[] = {0, ::GetSysColor(COLOR_BTNSHADOW), ::GetSysColor(COLOR_BTNFACE),
                                 ::GetSysColor(COLOR_BTNHIGHLIGHT), RGB(120, 100, 100)};
    for (int x = 0; x < 5; ++x)
        EXPECT_EQ(picture.GetPixel(x, 0), expected[x]) << x;

    EXPECT_FALSE(picture.LoadBitmapEx(999, nullptr, FALSE));
    // The failed load has kept the old picture.
    EXPECT_EQ(picture.GetWidth(), 5);
    ASSERT_TRUE(picture.LoadBitmapEx(1, nullptr, FALSE));
    EXPECT_EQ(picture.GetPixel(0, 0), RGB(0, 0, 255));
    ASSERT_TRUE(picture.LoadBitmapEx(1, nullptr, TRUE));
    EXPECT_EQ(picture.GetBitCount(), 24);
}

TEST(DibPaint, TakesTheSourceRectangleFromTheTopInEitherRowOrder)
{
    const CDib upright = FromLevels(24, 2, {10, 20, 30, 40, 50, 60});
    CDib topDown;
    // A negative height stores the rows from the top down.
    topDown.Create(24, 2, -3);
    topDown.StretchCopy(&upright, upright.GetRect(), upright.GetRect());
    for (const CDib* picture : {&upright, &std::as_const(topDown)})
    {
        CBitmapDC canvas(3, 2);
        EXPECT_NE(picture->Paint(&canvas, CRect(0, 0, 1, 2), CRect(1, 0, 2, 2)), 0);
        // The single pixel at (0, 2), level 50, fills a square of 2 x 2. Counted from the bottom
        // it would be the 10 of the first row.
        EXPECT_NE(picture->Paint(&canvas, CRect(1, 0, 3, 2), CRect(0, 2, 1, 3)), 0);
        EXPECT_EQ(LevelsOf(CaptureDC(canvas, CRect(0, 0, 3, 2))), (Levels{20, 50, 50, 40, 50, 50}));
        EXPECT_EQ(CDib().Paint(&canvas, 0, 0), 0);
    }
}

} // namespace
