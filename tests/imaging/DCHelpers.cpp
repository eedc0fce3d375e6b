/*
 * Tests the helpers around device contexts: a memory canvas, a saved state and bitmap drawing.
 * Each draws red on a fresh canvas, and one function then checks that red fills the expected
 * rectangle and nothing else.
 */
#include <support/Support.h>

#include <quillex/quillex.h>

namespace
{

constexpr COLORREF kRed = RGB(255, 0, 0);
constexpr COLORREF kWhite = RGB(255, 255, 255);

// Red fills exactly this area of a 20 x 20 canvas.
void ExpectRedOnlyIn(CDC& canvas, const CRect& area)
{
    const CDib picture = test::CaptureDC(canvas, CRect(0, 0, 20, 20));
    EXPECT_EQ(test::CountPixels(picture, kRed, area), area.Width() * area.Height());
    // The same count over the whole canvas proves that no red lies outside the area.
    EXPECT_EQ(test::CountPixels(picture, kRed), area.Width() * area.Height());
}

TEST(MemDC, ReachesItsTargetOnlyWhenAsked)
{
    CBitmapDC canvas(20, 20, nullptr, kWhite);
    const CRect area(3, 4, 10, 9);
    const int objects = test::CountGdiObjects();
    {
        // Holds GDI objects while it lives, but must not touch the canvas when it is destroyed.
        const CMemDC unused(&canvas, area, TRUE, kRed);
        EXPECT_GT(test::CountGdiObjects(), objects);
    }
    ExpectRedOnlyIn(canvas, CRect());
    EXPECT_TRUE(CMemDC(&canvas, area, TRUE, kRed).BlitToTarget());
    ExpectRedOnlyIn(canvas, area);
    EXPECT_EQ(test::CountGdiObjects(), objects);
}

TEST(SavedDC, RestoresOnce)
{
    CBitmapDC canvas(1, 1);
    {
        // A null context must be accepted by the destructor as well.
        CSavedDC saved(&canvas), none(nullptr);
        canvas.SetTextColor(kRed);
        saved.Restore();
        EXPECT_EQ(canvas.GetTextColor(), 0u);
        // If the destructor restored a second time, it would undo this state and the white text
        // colour with it.
        canvas.SaveDC();
        canvas.SetTextColor(kWhite);
    }
    EXPECT_EQ(canvas.GetTextColor(), kWhite);
}

TEST(DrawBitmap, PlacesCentresAndStretches)
{
    CBitmapDC source(5, 3, nullptr, kRed);
    // Close hands the bitmap to the caller, so a second call has none to give.
    const std::unique_ptr<CBitmap> bitmap(source.Close());
    EXPECT_EQ(source.Close(), nullptr);

    CBitmapDC placed(20, 20), centred(20, 20), stretched(20, 20);
    DrawBitmap(bitmap.get(), &placed, CPoint(2, 1));
    ExpectRedOnlyIn(placed, CRect(2, 1, 7, 4));
    // The bitmap is wider than the rectangle and overhangs it: left is 10 + (2 - 5) / 2 = 9, top
    // is 10 + (9 - 3) / 2 = 13.
    DrawBitmap(bitmap.get(), &centred, CRect(10, 10, 12, 19), false);
    ExpectRedOnlyIn(centred, CRect(9, 13, 14, 16));
    DrawBitmap(bitmap.get(), &stretched, CRect(1, 2, 16, 14), true);
    ExpectRedOnlyIn(stretched, CRect(1, 2, 16, 14));
}

} // namespace
