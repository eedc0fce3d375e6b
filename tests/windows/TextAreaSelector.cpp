/*
 * Drives a CTextAreaSelectorWnd by sent messages and by the real pointer, and checks its frame,
 * grips and drags. The selection is held in a reference space of 288 x 192, while the frame and
 * grips are in client pixels. Selector normally makes the window 576 x 384, so client values are
 * twice the reference ones. A drag goes from the grip under the pointer through to a changed
 * m_rcSelection and a WM_COMMAND at the host.
 */
#include <quillex/windows/TextAreaSelectorWnd.h>

#include <support/Support.h>

using test::CountPixels;

namespace
{

constexpr COLORREF kPicture = RGB(10, 20, 30), kFrame = RGB(0, 192, 255);
constexpr int kId = 1003;

// A selector of twice the reference size over a plain picture.
struct Selector
{
    explicit Selector(CRect selection, CSize size = {576, 384})
    {
        picture.Create(24, 8, 8);
        picture.Fill(kPicture);
        // Selection and picture are set before Create, so the first painting already shows both.
        window.m_rcSelection = selection;
        window.SetDib(&picture);
        EXPECT_TRUE(window.Create(nullptr, "", WS_CHILD | WS_VISIBLE, CRect(CPoint(10, 8), size), &host, kId));
        test::PumpMessages();
    }

    // With the real pointer, from a point to another.
    void Drag(CPoint from, CPoint to)
    {
        // A button event carries no position of its own, so the pointer must be at the start
        // before the press. The messages are pumped before the next move, so that the press is
        // handled at that place.
        test::MoveMouse(window, from);
        test::MouseButton(MOUSEEVENTF_LEFTDOWN);
        test::PumpMessages();
        test::MoveMouse(window, to);
        test::MouseButton(MOUSEEVENTF_LEFTUP);
        test::PumpMessages();
    }

    test::HostWindow host{CRect(50, 50, 650, 450)};
    CDib picture;
    CTextAreaSelectorWnd window;
};

} // namespace

TEST(TextAreaSelector, FramesTheSelectionScaledToTheWindow)
{
    Selector selector({0, 0, 288, 192});
    EXPECT_EQ(selector.window.m_rcSelectionClient, CRect(0, 0, 576, 384));
    const CDib shown = test::CaptureClient(selector.window);
    test::Snapshot("text-area-selector", shown);
    // The frame lies inside the client area: two rows of 576 and two columns of 382, without the
    // corners.
    EXPECT_EQ(CountPixels(shown, kFrame), 2 * 576 + 2 * 382);
    EXPECT_EQ(CountPixels(shown, kPicture), 574 * 382);

    // A window narrower than the reference space scales down, without a grip by zero.
    Selector narrow({100, 50, 200, 150}, {144, 96});
    // 144 / 288 is one half, so (100, 50, 200, 150) becomes (50, 25, 100, 75).
    EXPECT_EQ(narrow.window.m_rcSelectionClient, CRect(50, 25, 100, 75));
    narrow.window.m_bXorFrame = true;
    narrow.window.Invalidate(FALSE);
    const CDib inverted = test::CaptureClient(narrow.window);
    EXPECT_EQ(narrow.window.m_crSelection, RGB(255, 255, 255));
    // Inverting with white turns the picture's (10, 20, 30) into 255 minus each channel. The frame
    // of the 50 x 50 selection has 2 * 50 + 2 * 48 = 196 pixels.
    EXPECT_EQ(CountPixels(inverted, RGB(245, 235, 225)), 2 * 50 + 2 * 48);
}

TEST(TextAreaSelector, GripsEdgesAndCornersWithinThreePixels)
{
    // In client pixels the selection is (200, 100, 400, 300).
    Selector selector({100, 50, 200, 150});
    // The reach is three pixels to either side: 197 grips the left edge at 200, and 196 does not.
    // A corner needs both coordinates in reach, so (197, 96) misses as 96 is 4 above the top.
    const struct
    {
        CPoint point;
        int grip;
    } cases[] = {{{197, 200}, CTextAreaSelectorWnd::kLeft},        {{196, 200}, CTextAreaSelectorWnd::kNone},
                 {{403, 200}, CTextAreaSelectorWnd::kRight},       {{300, 97}, CTextAreaSelectorWnd::kTop},
                 {{300, 303}, CTextAreaSelectorWnd::kBottom},      {{201, 101}, CTextAreaSelectorWnd::kTopLeft},
                 {{400, 300}, CTextAreaSelectorWnd::kBottomRight}, {{198, 302}, CTextAreaSelectorWnd::kBottomLeft},
                 {{402, 99}, CTextAreaSelectorWnd::kTopRight},     {{300, 200}, CTextAreaSelectorWnd::kMove},
                 {{197, 96}, CTextAreaSelectorWnd::kNone},         {{500, 200}, CTextAreaSelectorWnd::kNone}};
    for (const auto& [point, grip] : cases)
    {
        // Sending the message tests the grip alone and leaves the pointer where it is. The cursor
        // checks below need the real pointer.
        selector.window.SendMessage(WM_MOUSEMOVE, 0, MAKELPARAM(point.x, point.y));
        EXPECT_EQ(selector.window.m_nHoverMode, grip) << point.x << ", " << point.y;
    }
    test::MoveMouse(selector.window, {300, 200});
    EXPECT_EQ(::GetCursor(), ::LoadCursorA(nullptr, IDC_SIZEALL));
    test::MoveMouse(selector.window, {300, 301});
    EXPECT_EQ(::GetCursor(), ::LoadCursorA(nullptr, IDC_SIZENS));
}

TEST(TextAreaSelector, DragsAnEdgeAndTellsTheParent)
{
    Selector selector({0, 0, 288, 192});
    selector.Drag({574, 100}, {300, 100});
    // The edge goes to the pointer: 300 / 2 = 150. Shifting it by the distance dragged, 274, would
    // give (576 - 274) / 2 = 151.
    EXPECT_EQ(selector.window.m_rcSelection, CRect(0, 0, 150, 192));
    ASSERT_FALSE(selector.host.messages.empty());
    const MSG& told = selector.host.messages.back();
    EXPECT_EQ(told.message, UINT(WM_COMMAND));
    // The whole wParam equals the control's id, so the notification code in its high word is 0.
    EXPECT_EQ(told.wParam, WPARAM(kId));
    EXPECT_EQ(told.lParam, LPARAM(selector.window.m_hWnd));
    EXPECT_EQ(selector.window.m_nDragMode, CTextAreaSelectorWnd::kNone);
    EXPECT_EQ(CWnd::GetCapture(), nullptr);

    // Past the opposite edge, and past the window, the values are kept as they come.
    selector.Drag({300, 190}, {0, 100});
    EXPECT_EQ(selector.window.m_rcSelection, CRect(0, 0, 0, 192));
    selector.Drag({0, 383}, {-50, 0});
    // The bottom edge follows the pointer up to 0, while the left and right sides stay at 0.
    EXPECT_EQ(selector.window.m_rcSelection, CRect(0, 0, 0, 0));
}

TEST(TextAreaSelector, MovingAgainstABorderShrinksTheSelection)
{
    Selector selector({100, 50, 200, 150});
    const size_t before = selector.host.messages.size();
    selector.Drag({300, 200}, {575, 210});
    // The move is (275, 10), taking the client rectangle to (475, 110, 675, 310). The right side
    // stops at 576 while the left keeps going, so the width shrinks; halved and rounded down this
    // is (237, 55, 288, 155).
    EXPECT_EQ(selector.window.m_rcSelection, CRect(237, 55, 288, 155));
    EXPECT_GT(selector.host.messages.size(), before);
    // A press on no grip drags nothing.
    selector.Drag({20, 20}, {100, 100});
    EXPECT_EQ(selector.window.m_rcSelection, CRect(237, 55, 288, 155));
    // The real pointer outlives the test, so it is left outside the selector.
    test::MoveMouse(selector.host, {590, 390});
}
