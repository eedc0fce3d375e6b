/*
 * Hooks a CFramePainter to real popup windows and checks the space it reserves and the border it
 * paints. Framed creates the window, hooks the painter and then has the frame worked out again,
 * after which the tests measure the client area and capture the whole window. Expected colours are
 * interpolated from the current system colours by Between, and Near absorbs small rounding
 * differences. The last test covers the cases in which nothing is reserved.
 */
#include <quillex/imaging/DCHelpers.h>
#include <quillex/windows/FramePainter.h>

#include <platform/base/Scoped.h>
#include <support/Support.h>

#include <algorithm>

namespace
{

constexpr COLORREF kClient = RGB(255, 255, 255);

// A plain white window that counts the colour changes that reach it.
struct Framed : CWnd
{
    explicit Framed(CSize size, UINT bitmapId = 0)
    {
        const char* const className = AfxRegisterWndClass(0, nullptr, ::CreateSolidBrush(kClient));
        // A popup without border styles has no frame of its own, so any difference between window
        // and client size comes from the painter.
        EXPECT_TRUE(CreateEx(WS_EX_TOOLWINDOW, className, "", WS_POPUP | WS_VISIBLE, 150, 150, size.cx, size.cy,
                             nullptr, nullptr));
        if (bitmapId)
            painter.m_nBitmapId = bitmapId;
        EXPECT_TRUE(painter.HookWindow(this));
        // Creation had already settled the client area before the painter was hooked.
        // SWP_FRAMECHANGED makes Windows ask for it again, now with the painter answering; without
        // it the client would still cover the whole window.
        SetWindowPos(nullptr, 0, 0, 0, 0, SWP_FRAMECHANGED | SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER);
        test::PumpMessages();
    }
    // Destroying the window here, while the painter and this class's WindowProc still exist, lets
    // the closing messages reach live objects. Members go only after this body has run.
    ~Framed() override { DestroyWindow(); }

    LRESULT WindowProc(UINT message, WPARAM w, LPARAM l) override
    {
        // Counts only what gets past the painter, which sees the messages first.
        colourChanges += message == WM_SYSCOLORCHANGE;
        return CWnd::WindowProc(message, w, l);
    }

    CFramePainter painter;
    int colourChanges = 0;
};

// The grey level's place between two of the 3D colours, worked out here rather than by the library.
COLORREF Between(COLORREF from, COLORREF to, int level, int fromLevel, int toLevel)
{
    // Linear in integers, cut towards zero. For a face of 240 and a highlight of 255, level 220
    // between 192 and 255 gives 240 + 15 * 28 / 63 = 246.
    const auto channel = [&](int a, int b) { return a + (b - a) * (level - fromLevel) / (toLevel - fromLevel); };
    return RGB(channel(GetRValue(from), GetRValue(to)), channel(GetGValue(from), GetGValue(to)),
               channel(GetBValue(from), GetBValue(to)));
}

bool Near(COLORREF a, COLORREF b)
{
    // Two steps per channel allow for a different rounding in the painter.
    const auto close = [](int x, int y) { return std::abs(x - y) <= 2; };
    return close(GetRValue(a), GetRValue(b)) && close(GetGValue(a), GetGValue(b)) && close(GetBValue(a), GetBValue(b));
}

// The frame bitmap's outermost top row is light grey (220), the row below it darker (158).
COLORREF OuterTop()
{
    return Between(::GetSysColor(COLOR_BTNFACE), ::GetSysColor(COLOR_BTNHIGHLIGHT), 220, 192, 255);
}
COLORREF InnerTop()
{
    return Between(::GetSysColor(COLOR_BTNSHADOW), ::GetSysColor(COLOR_BTNFACE), 158, 128, 192);
}

} // namespace

TEST(FramePainter, ReservesAndPaintsATwoPixelBorder)
{
    Framed window({100, 50});
    // Two pixels go on each side: 100 - 4 = 96 and 50 - 4 = 46.
    EXPECT_EQ(CClientRect(&window).Size(), CSize(96, 46));
    CRect client;
    window.GetClientRect(&client);
    window.ClientToScreen(&client);
    EXPECT_EQ(client.TopLeft() - CWindowRect(&window).TopLeft(), CSize(2, 2));

    const CDib picture = test::CaptureWindow(window);
    test::Snapshot("frame-painter", picture);
    // The corners are two pixels wide, so 2 and 97 are the first and last columns of the top edge
    // between them.
    for (const int x : {2, 50, 97})
    {
        EXPECT_TRUE(Near(picture.GetPixel(x, 0), OuterTop())) << x;
        EXPECT_TRUE(Near(picture.GetPixel(x, 1), InnerTop())) << x;
    }
    EXPECT_TRUE(Near(picture.GetPixel(0, 25), OuterTop()));
    EXPECT_EQ(test::CountPixels(picture, kClient, {2, 2, 98, 48}), 96 * 46);
    // The right and bottom sides are a little darker than the face.
    EXPECT_TRUE(Near(picture.GetPixel(99, 25),
                     Between(::GetSysColor(COLOR_BTNSHADOW), ::GetSysColor(COLOR_BTNFACE), 178, 128, 192)));
    EXPECT_EQ(picture.GetPixel(50, 48), picture.GetPixel(60, 48));
    EXPECT_NE(picture.GetPixel(50, 49), kClient);
}

TEST(FramePainter, CutsAgainForANewSize)
{
    Framed window({100, 50});
    window.SetWindowPos(nullptr, 0, 0, 260, 90, SWP_NOMOVE | SWP_NOZORDER);
    test::PumpMessages();
    EXPECT_EQ(CClientRect(&window).Size(), CSize(256, 86));
    // Edge pieces are as long as the client side they run along: 260 - 4 = 256 and 90 - 4 = 86.
    EXPECT_EQ(window.painter.m_dibPieces[CFramePainter::kTopEdge].GetWidth(), 256);
    EXPECT_EQ(window.painter.m_dibPieces[CFramePainter::kLeftEdge].GetHeight(), 86);
    const CDib picture = test::CaptureWindow(window);
    // Column 250 and row 80 lie beyond the old 100 x 50 window, so pieces of the old length would
    // leave them bare.
    EXPECT_TRUE(Near(picture.GetPixel(250, 0), OuterTop()));
    EXPECT_TRUE(Near(picture.GetPixel(0, 80), OuterTop()));
    EXPECT_EQ(picture.GetPixel(257, 40), picture.GetPixel(257, 80));
}

TEST(FramePainter, FollowsTheColourSchemeWhileTheWindowNeverSeesItChange)
{
    Framed window({100, 50});
    const int elements[] = {COLOR_BTNHIGHLIGHT};
    const COLORREF saved[] = {::GetSysColor(COLOR_BTNHIGHLIGHT)}, red[] = {RGB(255, 0, 0)};
    ASSERT_TRUE(::SetSysColors(1, elements, red));
    // The colour belongs to the whole desktop, so it must be put back however the test ends. The
    // guard comes after the assertion and exists only if the change succeeded.
    const qx::ScopeExit restore([&] { ::SetSysColors(1, elements, saved); });
    // Whether or not the system tells the windows, the frame is told.
    window.SendMessage(WM_SYSCOLORCHANGE);
    // RDW_FRAME is needed for the border to be repainted; invalidating the client area alone would
    // not reach it.
    window.RedrawWindow(nullptr, nullptr, RDW_FRAME | RDW_INVALIDATE | RDW_UPDATENOW);
    test::PumpMessages();

    EXPECT_EQ(window.colourChanges, 0);
    const COLORREF top = test::CaptureWindow(window).GetPixel(50, 0);
    EXPECT_TRUE(Near(top, OuterTop())) << std::hex << top;
    // Guards against an unchanged grey, whose channels are nearly equal. With a face of 240, red
    // comes to 246 and green falls to 134.
    EXPECT_GT(GetRValue(top), GetGValue(top) + 40);
}

TEST(FramePainter, WithoutItsBitmapOrRoomLeavesTheWholeWindowToTheClient)
{
    constexpr UINT kMissing = 1;
    Framed unframed({100, 50}, kMissing);
    EXPECT_EQ(CClientRect(&unframed).Size(), CSize(100, 50));
    // Hooking still succeeds without the bitmap, as Framed expects it to; only m_bLoaded tells
    // that there is nothing to paint with.
    EXPECT_FALSE(unframed.painter.m_bLoaded);
    EXPECT_EQ(test::CountPixels(test::CaptureWindow(unframed), kClient), 100 * 50);

    // Below the corners' size the edges have no length, so no side is reserved.
    Framed tiny({3, 3});
    EXPECT_TRUE(tiny.painter.m_bLoaded);
    EXPECT_EQ(CClientRect(&tiny).Size(), CSize(3, 3));
    // Two corners need 4 pixels and the window has 3, so the length stops at 0 instead of going
    // negative.
    EXPECT_EQ(tiny.painter.m_dibPieces[CFramePainter::kTopEdge].GetWidth(), 0);
}
