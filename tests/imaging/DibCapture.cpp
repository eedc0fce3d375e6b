/*
 * Paints a small picture into a window through a memory buffer, captures the same area of the
 * window and compares the two.
 */
#include "DibBytes.h"

using namespace test;

namespace
{

TEST(DibCapture, GivesBackWhatWasPaintedOnAWindow)
{
    HostWindow window;
    PumpMessages();
    const CDib picture = FromLevels(24, 3, {10, 20, 30, 40, 50, 60});
    const CRect area = picture.GetRect() + CPoint(20, 30);
    CClientDC dc(&window);
    CMemDC buffer(&dc, area);
    picture.Paint(&buffer, 0, 0);
    buffer.BlitToTarget();

    CDib captured;
    ASSERT_TRUE(captured.CaptureWindow(&window, area));
    EXPECT_TRUE(SamePixels(captured, picture));
    EXPECT_FALSE(captured.CaptureWindow(nullptr, area));
    // The refused call also empties the target, which still held the captured picture.
    EXPECT_EQ(captured.GetHeader(), nullptr);
    EXPECT_FALSE(captured.CaptureWindow(&window, CRect()));
}

} // namespace
