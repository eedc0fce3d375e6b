/*
 * Checks CMonitors and CMonitor against values asked directly from Windows. Screen and WorkArea
 * supply the expected rectangles, and the tests compare them with what the primary monitor
 * reports, where it places rectangles and windows, and what its device context says. They expect a
 * desktop with exactly one monitor at 96 dots per inch; on another set-up several of the expected
 * values no longer hold.
 */
#include <quillex/imaging/DCHelpers.h>
#include <quillex/windows/Monitors.h>

#include <support/Support.h>

namespace
{

CRect Screen()
{
    // The primary monitor's top-left corner is the origin of desktop coordinates, so its size is
    // enough to give the rectangle.
    return {0, 0, ::GetSystemMetrics(SM_CXSCREEN), ::GetSystemMetrics(SM_CYSCREEN)};
}

bool ThrowsInvalidArgument(const std::function<void()>& action)
{
    try
    {
        action();
        return false;
    }
    catch (CInvalidArgException* exception)
    {
        // MFC throws exceptions by pointer, and some are static objects. Delete frees only those
        // that may be freed, which a plain delete would not respect. Any other type of exception
        // passes through and fails the test.
        exception->Delete();
        return true;
    }
}

CRect WorkArea()
{
    // SPI_GETWORKAREA reports the primary monitor without the taskbar, so it can be smaller than
    // Screen and need not start at (0, 0).
    CRect work;
    ::SystemParametersInfoA(SPI_GETWORKAREA, 0, &work, 0);
    return work;
}

} // namespace

TEST(Monitors, FindTheOneScreenOfTheDesktop)
{
    const CMonitor primary = CMonitors::GetPrimaryMonitor();
    CRect rect, work, desktop;
    primary.GetMonitorRect(&rect);
    primary.GetWorkAreaRect(&work);
    EXPECT_EQ(rect, Screen());
    EXPECT_EQ(work, WorkArea());
    EXPECT_TRUE(primary.IsPrimaryMonitor());
    EXPECT_TRUE(primary.IsMonitor());
    CString name;
    primary.GetName(name);
    EXPECT_FALSE(name.IsEmpty());
    CMonitors::GetVirtualDesktopRect(&desktop);
    // With a single monitor the virtual desktop is that monitor's rectangle.
    EXPECT_EQ(desktop, Screen());
    EXPECT_TRUE(CMonitors::AllMonitorsShareDisplayFormat());

    const CMonitors monitors;
    ASSERT_EQ(monitors.GetCount(), CMonitors::GetMonitorCount());
    // Stops the test on a desktop with more monitors, where index 1 would be valid and the check
    // for an exception below would be wrong.
    ASSERT_EQ(monitors.GetCount(), 1);
    EXPECT_TRUE(monitors.GetMonitor(0) == primary);
    EXPECT_TRUE(ThrowsInvalidArgument([&] { monitors.GetMonitor(1); }));
    EXPECT_TRUE(ThrowsInvalidArgument([&] { monitors.GetMonitor(-1); }));

    EXPECT_FALSE(CMonitors::IsMonitor(nullptr));
    EXPECT_FALSE(CMonitors::IsMonitor(reinterpret_cast<HMONITOR>(0x1234)));
    CMonitor copy = primary;
    // The copy holds the same handle as the original. Detach returns it and empties the copy
    // alone, so the two then differ and the copy no longer stands for a monitor.
    EXPECT_EQ(copy.Detach(), HMONITOR(primary));
    EXPECT_TRUE(copy != primary);
    EXPECT_FALSE(copy.IsMonitor());
}

TEST(Monitors, TellWhatLiesOnScreen)
{
    const CMonitor primary = CMonitors::GetPrimaryMonitor();
    const CPoint inside(10, 10), outside(-5000, -5000);
    // The first rectangle straddles the top-left corner, and a partial overlap is enough to count
    // as on screen. The second lies wholly outside.
    const CRect across(-50, -50, 50, 50), away(-500, -500, -400, -400);
    EXPECT_TRUE(CMonitors::IsOnScreen(inside) && primary.IsOnMonitor(inside));
    EXPECT_FALSE(CMonitors::IsOnScreen(outside) || primary.IsOnMonitor(outside));
    EXPECT_TRUE(CMonitors::IsOnScreen(&across) && primary.IsOnMonitor(&across));
    EXPECT_FALSE(CMonitors::IsOnScreen(&away) || primary.IsOnMonitor(&away));
    // The nearest monitor is found even for a place that is on none.
    EXPECT_TRUE(CMonitors::GetNearestMonitor(outside) == primary);
    EXPECT_TRUE(CMonitors::GetNearestMonitor(&away) == primary);

    test::HostWindow window(CRect(100, 100, 300, 200));
    EXPECT_TRUE(CMonitors::IsOnScreen(&window) && primary.IsOnMonitor(&window));
    // The cast picks the overload for windows, as a bare nullptr would fit the rectangle one too.
    // No window counts as not on screen.
    EXPECT_FALSE(CMonitors::IsOnScreen(static_cast<const CWnd*>(nullptr)));
    EXPECT_TRUE(CMonitors::GetNearestMonitor(&window) == primary);
}

TEST(Monitors, CentreAndClipRectanglesKeepingTheirSize)
{
    const CMonitor primary = CMonitors::GetPrimaryMonitor();
    const CRect work = WorkArea(), screen = Screen();
    // Rows with clip set go through ClipRectToMonitor, the others through CenterRectToMonitor.
    // Both only move the rectangle. An odd remainder is halved downwards: 101 wide in a work area
    // of 1920 starts 909 from its left. Clipping pushes a rectangle back by its overhang, so one
    // that ends 90 past the right side moves 90 left, and one already inside stays put.
    const struct
    {
        CRect rect;
        bool clip;
        BOOL useWorkArea;
        CRect expected;
    } cases[] = {
        {{0, 0, 101, 51},
         false,
         TRUE,
         CRect(CPoint(work.left + (work.Width() - 101) / 2, work.top + (work.Height() - 51) / 2), CSize(101, 51))},
        {{5, 5, 105, 55},
         false,
         FALSE,
         CRect(CPoint((screen.right - 100) / 2, (screen.bottom - 50) / 2), CSize(100, 50))},
        {{-30, -20, 70, 30}, true, TRUE, CRect(work.TopLeft(), CSize(100, 50))},
        {{screen.right - 10, screen.bottom - 5, screen.right + 90, screen.bottom + 45},
         true,
         FALSE,
         CRect(screen.right - 100, screen.bottom - 50, screen.right, screen.bottom)},
        // Wider than the area: it starts at the left edge.
        {{300, 40, 300 + work.Width() + 80, 90}, true, TRUE, CRect(work.left, 40, work.right + 80, 90)},
        {{200, 200, 300, 260}, true, TRUE, CRect(200, 200, 300, 260)},
    };
    for (const auto& [rect, clip, useWorkArea, expected] : cases)
    {
        // The methods change the rectangle in place, so they work on a copy of the row's value.
        CRect moved = rect;
        if (clip)
            primary.ClipRectToMonitor(&moved, useWorkArea);
        else
            primary.CenterRectToMonitor(&moved, useWorkArea);
        EXPECT_EQ(moved, expected) << rect.left << ", " << rect.top;
    }

    test::HostWindow window(CRect(10, 10, 210, 110));
    primary.CenterWindowToMonitor(&window, TRUE);
    EXPECT_EQ(CWindowRect(&window).TopLeft(),
              CPoint(work.left + (work.Width() - 200) / 2, work.top + (work.Height() - 100) / 2));
}

TEST(Monitors, GiveADCOfTheMonitor)
{
    const CMonitor primary = CMonitors::GetPrimaryMonitor();
    // The device context of the whole screen serves as the reference. It is borrowed from Windows
    // and has to be released once its values are read.
    const CDC* screen = CDC::FromHandle(::GetDC(nullptr));
    const int bits = screen->GetDeviceCaps(BITSPIXEL) * screen->GetDeviceCaps(PLANES);
    ::ReleaseDC(nullptr, *screen);
    EXPECT_EQ(primary.GetBitsPerPixel(), bits);

    const CMonitorDC dc(&primary);
    ASSERT_TRUE(dc.GetSafeHdc());
    EXPECT_EQ(dc.GetDeviceCaps(HORZRES), Screen().Width());
    // Starts at (1, 1) so that a call which fails and writes nothing is not mistaken for an origin
    // of (0, 0).
    POINT origin{1, 1};
    ::GetViewportOrgEx(dc, &origin);
    EXPECT_EQ(CPoint(origin), CPoint(0, 0));
}

TEST(Monitors, ReadTheRectangleWithoutRescalingAndKeepTheAwareness)
{
    const CMonitor primary = CMonitors::GetPrimaryMonitor();
    const int awareness = CMonitor::GetProcessDPIAwareness();
    // Windows numbers the awareness levels 0 to 2; -1 is accepted as well.
    EXPECT_GE(awareness, -1);
    EXPECT_LE(awareness, 2);
    CRect rect;
    primary.GetMonitorRectNoDPIRescaling(&rect);
    EXPECT_EQ(rect, Screen());
    // Reading the unscaled rectangle must leave the process's awareness as it was.
    EXPECT_EQ(CMonitor::GetProcessDPIAwareness(), awareness);
    // At 96 dots per inch the logical rectangle is the physical one.
    primary.GetMonitorDPIRescaledRect(&rect);
    EXPECT_EQ(rect, Screen());
}
