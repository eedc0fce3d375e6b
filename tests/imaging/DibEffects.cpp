/*
 * Runs the gradient, frame, mask, outline and shadow operations of CDib on pictures of a few
 * pixels and compares the bytes they leave with levels worked out beforehand. The pictures start
 * with equal bytes in each pixel, so a look at a single byte shows which channels an operation
 * wrote: byte 0 is blue, 2 is red and 3 is the alpha of a 32-bit picture.
 */
#include "DibBytes.h"

using namespace test;

namespace
{

CDib Dot(int size, int x, int y)
{
    CDib mask = Uniform(8, size, size, 0);
    *mask.GetPixelAddress(x, y) = 255;
    return mask;
}

TEST(Gradient, StopsShortOfItsEndAndKeepsOtherBytes)
{
    CDib across = Uniform(32, 4, 1, 7), down = Uniform(24, 1, 4, 7), mask = Uniform(8, 4, 1, 7);
    across.FillGradient(RGB(0, 0, 200), RGB(255, 0, 0), true);
    down.FillGradient(RGB(0, 0, 200), RGB(255, 0, 0), false);
    mask.FillGradient(0, RGB(255, 255, 255), true);
    for (const CDib* picture : {&across, &down})
    {
        // Pixel i of 4 gets start + (end - start) * i / 4 without the fraction: the last red is
        // 255 * 3 / 4 = 191, so the end colour itself is not reached.
        EXPECT_EQ(LevelsOf(*picture, 0), (Levels{200, 150, 100, 50}));
        EXPECT_EQ(LevelsOf(*picture, 2), (Levels{0, 63, 127, 191}));
    }
    EXPECT_EQ(LevelsOf(across, 3), Levels(4, 7));
    EXPECT_EQ(LevelsOf(mask), Levels(4, 7));
}

TEST(Frame, HasItsCornersAndIsClipped)
{
    CDib picture = Uniform(8, 3, 3, 0);
    const BYTE light = 1, dark = 2;
    picture.DrawFrame3D(0, 0, 3, 3, &light, &dark, 1);
    EXPECT_EQ(LevelsOf(picture), (Levels{1, 1, 2, 1, 0, 2, 1, 2, 2}));

    picture = Uniform(24, 3, 3, 0);
    // The third and fourth numbers are the right and bottom edges, not a size. Of the top band,
    // rows -1 and 0, one row is visible; of the sides, only the right one in columns 1 and 2.
    picture.DrawFrame(-50, -1, 3, 900, 9, 8, 7, 2);
    EXPECT_EQ(LevelsOf(picture, 2), (Levels{9, 9, 9, 0, 9, 9, 0, 9, 9}));

    // A frame wider than its rectangle: the sides fill only the rows between the top and bottom bands.
    picture = Uniform(8, 4, 5, 0);
    picture.DrawFrame(1, 0, 2, 5, 0, 0, 9, 2);
    EXPECT_EQ(LevelsOf(picture), (Levels{0, 9, 0, 0, 0, 9, 0, 0, 9, 9, 9, 0, 0, 9, 0, 0, 0, 9, 0, 0}));
}

TEST(Masks, AddCompositeBlurAndCrop)
{
    CDib sum = FromLevels(32, 2, {10, 200});
    const CDib other = FromLevels(8, 2, {5, 100});
    sum.AddMasks(&sum, &other);
    EXPECT_EQ(LevelsOf(sum, 3), (Levels{15, 255}));
    EXPECT_EQ(LevelsOf(sum, 0), (Levels{10, 200}));

    const CDib above = Uniform(24, 3, 1, 200), aboveAlpha = FromLevels(8, 3, {0, 255, 128});
    CDib below = Uniform(24, 3, 1, 100), belowAlpha = FromLevels(8, 3, {0, 0, 128});
    // Two half covers leave 128 + 128 - 128 * 128 / 255 = 191, and the upper colour has 128 /
    // 191.75 of the weight: 100 + 100 * 0.667 = 166. Where both covers are 0, the colour becomes 0
    // too.
    below.CompositeOver(&above, &aboveAlpha, &belowAlpha);
    EXPECT_EQ(LevelsOf(below), (Levels{0, 200, 166}));
    EXPECT_EQ(LevelsOf(belowAlpha), (Levels{0, 255, 191}));

    CDib blurred = Uniform(8, 3, 3, 255);
    blurred.Blur3x3(1.0);
    EXPECT_EQ(LevelsOf(blurred), (Levels{0, 0, 0, 0, 254, 0, 0, 0, 0}));

    CDib cropped = Dot(9, 2, 6);
    cropped.GetColorTable()[255].rgbRed = 77;
    // The crop spans both the rectangle and the dot at (2, 6), thus columns 2 to 5 and rows 3 to
    // 6, which moves the dot to (0, 3).
    EXPECT_EQ(cropped.CropToContent(CRect(4, 3, 6, 5), false), CPoint(2, 0));
    EXPECT_EQ(cropped.GetRect(), CRect(0, 0, 4, 4));
    EXPECT_EQ(cropped.GetPixel(0, 3), RGB(77, 0, 0));
}

TEST(Outline, IsADiamondThatReachesTheEdgeOnlyWhenClipped)
{
    const struct
    {
        void (CDib::*make)(CDib*) const;
        int inMiddle, inCorner;
    } cases[] = {{&CDib::MakeOutline1, 4, 0},
                 {&CDib::MakeOutline2, 12, 0},
                 {&CDib::MakeOutline1Clipped, 4, 2},
                 {&CDib::MakeOutline2Clipped, 12, 5}};
    // A diamond of radius r has 2 * r * (r + 1) pixels around its centre, so 4 or 12. Around a
    // corner, 2 or 5 of them lie inside the picture.
    for (const auto& [make, inMiddle, inCorner] : cases)
    {
        CDib ring;
        (Dot(9, 4, 4).*make)(&ring);
        EXPECT_EQ(CountLevel(ring, 255), inMiddle);
        (Dot(9, 0, 0).*make)(&ring);
        EXPECT_EQ(CountLevel(ring, 255), inCorner);
    }
}

TEST(Outline, GrowsThePictureByAnyWidth)
{
    for (int width = 1; width <= 5; ++width)
    {
        CDib picture = Uniform(24, 1, 1, 50), mask = Dot(1, 0, 0);
        EXPECT_EQ(picture.AddOutline(width, RGB(255, 0, 100), &mask), CPoint());
        EXPECT_EQ(picture.GetRect(), CRect(0, 0, 2 * width + 1, 2 * width + 1));
        EXPECT_EQ(picture.GetPixel(width, width), RGB(50, 50, 50));
        EXPECT_EQ(CountPixels(picture, RGB(254, 0, 99)), 2 * width * (width + 1));
        EXPECT_EQ(CountLevel(mask, 255), 2 * width * (width + 1) + 1);
    }
}

TEST(Outline, MixesWithAPartlyCoveredPixelIntoOneTarget)
{
    const CDib picture = FromLevels(32, 4, {0, 0, 0, 0, 200, 100, 0, 0, 0, 0, 0, 0});
    CDib target = Uniform(32, 4, 3, 1);
    picture.ApplyOutline(1, RGB(0, 0, 64), &picture, &target, &target);
    // The pixel at (2, 1) has no cover of its own and takes 100 from its left neighbour, hence 64
    // * 100 / 255 = 25 in blue.
    EXPECT_EQ(LevelsOf(target, 0), (Levels{0, 0, 0, 0, 200, 64, 25, 0, 0, 0, 0, 0}));
    EXPECT_EQ(LevelsOf(target, 3), (Levels{0, 0, 0, 0, 200, 200, 100, 0, 0, 0, 0, 0}));
}

TEST(Shadow, DropsBelowAndRightAtHalfStrength)
{
    CDib picture = Uniform(24, 20, 10, 200), mask = Uniform(8, 20, 10, 255);
    EXPECT_EQ(picture.AddDropShadow(RGB(0, 0, 128), &mask, 3), CPoint());
    EXPECT_EQ(picture.GetRect(), CRect(0, 0, 22, 12));
    EXPECT_EQ(mask.GetRect(), picture.GetRect());
    EXPECT_EQ(CountPixels(picture, RGB(200, 200, 200)), 200);
    EXPECT_EQ(picture.GetPixel(21, 11), RGB(0, 0, 128));
    EXPECT_EQ(*mask.GetPixelAddress(21, 11), 127);
    EXPECT_EQ(*mask.GetPixelAddress(21, 0), 0);
}

TEST(Shadow, IsSoftAndTheSameInPlaceAsInTargets)
{
    CDib picture = Uniform(24, 10, 10, 200), mask = Dot(10, 5, 5), colour, alpha;
    *mask.GetPixelAddress(6, 5) = 100;
    // The call with targets has to come first, because the one without them overwrites the picture
    // and the mask that both start from.
    picture.ApplySoftShadow(1, 64, RGB(0, 0, 40), &mask, &colour, &alpha);
    EXPECT_EQ(CountLevel(mask, 0), 98);
    picture.ApplySoftShadow(1, 64, RGB(0, 0, 40), &mask);
    EXPECT_EQ(LevelsOf(alpha), LevelsOf(mask));

    const struct
    {
        int x, y, alpha;
        COLORREF colour;
    } cases[] = {{5, 5, 255, RGB(200, 200, 200)},
                 {6, 6, 70, RGB(0, 0, 40)},
                 {5, 6, 15, RGB(0, 0, 40)},
                 {6, 5, 109, RGB(183, 183, 186)}};
    // At (6, 5) the shadow adds 9 under a cover of 100. Red is then 200 * 100 / 109 = 183, and
    // blue (200 * 100 + 40 * 9) / 109 = 186.
    for (const auto& expected : cases)
    {
        EXPECT_EQ(*mask.GetPixelAddress(expected.x, expected.y), expected.alpha);
        EXPECT_EQ(picture.GetPixel(expected.x, expected.y), expected.colour);
        EXPECT_EQ(colour.GetPixel(expected.x, expected.y), expected.colour);
    }
}

} // namespace
