#include "Waveform.h"

#include <quillex/resources/resource.h>

using namespace waveform;
using test::CountPixels;

namespace
{

constexpr LONGLONG kLength = 441'000;
constexpr UINT kStripMessage = WM_USER + 400;
using Frame = std::pair<LONGLONG, LONGLONG>;

// A strip by itself, which reports to the host window; no chart corrects its values.
struct Strip
{
    explicit Strip(CSize size = {20, 220})
    {
        EXPECT_TRUE(strip.Create(nullptr, nullptr, WS_CHILD | WS_VISIBLE, CRect(CPoint(10, 10), size), &host, 1));
        strip.SetFileLength(kLength);
        test::PumpMessages();
    }

    std::pair<LONGLONG, LONGLONG> Frame() const
    {
        LONGLONG first = 0, last = 0;
        strip.GetFrame(first, last);
        return {first, last};
    }
    void Send(UINT message, int x, int y) { strip.SendMessage(message, MK_LBUTTON, MAKELPARAM(x, y)); }
    void Drag(CPoint from, CPoint to)
    {
        Send(WM_LBUTTONDOWN, from.x, from.y);
        Send(WM_MOUSEMOVE, to.x, to.y);
        Send(WM_LBUTTONUP, to.x, to.y);
    }
    void Arrow(int id)
    {
        strip.SendMessage(WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), LPARAM(strip.GetDlgItem(id)->m_hWnd));
    }
    size_t Reports()
    {
        const auto count = std::count_if(host.messages.begin(), host.messages.end(),
                                         [](const MSG& message) { return message.message == kStripMessage; });
        host.messages.clear();
        return count;
    }

    test::HostWindow host;
    CWaveFileOverviewWnd strip;
};

// Rows of the body in a strip 220 high, which has 190 of them from y = 15.
int RowOf(LONGLONG pos)
{
    return 15 + static_cast<int>(190.0 * pos / kLength);
}

} // namespace

TEST(WaveformOverview, ClickPlacesThePointerAndTheFrameZoomsTheChart)
{
    View view;
    CWaveFileOverviewWnd& strip = view.overview();
    view.HostMessages();
    test::Click(strip, {10, 110});
    EXPECT_EQ(strip.GetPointerPos(), 220'500);
    EXPECT_EQ(view.chart().GetPointerPos(), 220'500);
    EXPECT_EQ(view.HostMessages(), std::vector<WPARAM>{0});

    // The frame's bottom edge, from start 0 at density 100, dragged down to y = 110.
    view.chart().SetStartPos(0);
    ASSERT_EQ(RowOf(20'000), 23);
    test::MoveMouse(strip, {10, 23});
    test::MouseButton(MOUSEEVENTF_LEFTDOWN);
    test::MoveMouse(strip, {10, 110});
    test::MouseButton(MOUSEEVENTF_LEFTUP);
    EXPECT_EQ(view.chart().GetDensity(), 1102);
    EXPECT_EQ(view.chart().GetStartPos(), 0);
    const std::vector<WPARAM> codes = view.HostMessages();
    EXPECT_FALSE(codes.empty());
    EXPECT_EQ(std::count(codes.begin(), codes.end(), 1), codes.size());
    test::Snapshot("waveform-zoomed", test::CaptureClient(view.view));

    // The down arrow moves the view by half a screen.
    view.chart().SetDensity(100, false);
    view.chart().SetStartPos(0);
    test::Click(strip.GetDlgItem(IDC_WAVE_DOWN_ARROW)->m_hWnd, {10, 7});
    EXPECT_EQ(view.chart().GetStartPos(), 10'000);
    EXPECT_EQ(view.chart().GetDensity(), 100);
}

TEST(WaveformOverview, GrabsEdgesAndSidesOfTheFrame)
{
    Strip strip;
    strip.strip.SetFrame(100'000, 200'000);
    const int top = RowOf(100'000);

    // The pointer shows what a press would grab, for every strip.
    const HCURSOR own = ::LoadCursorA(AfxFindResourceHandle(MAKEINTRESOURCEA(IDC_WAVE_POINTER), RT_GROUP_CURSOR),
                                      MAKEINTRESOURCEA(IDC_WAVE_POINTER));
    ASSERT_TRUE(own);
    const struct
    {
        CPoint point;
        HCURSOR cursor;
    } cursors[] = {{{10, top + 1}, ::LoadCursorA(nullptr, IDC_SIZENS)},
                   {{1, RowOf(150'000)}, ::LoadCursorA(nullptr, IDC_SIZEALL)},
                   {{10, RowOf(150'000)}, own}};
    for (const auto& [point, cursor] : cursors)
    {
        strip.strip.SendMessage(WM_MOUSEMOVE, 0, MAKELPARAM(point.x, point.y));
        EXPECT_EQ(::GetClassLongPtrA(strip.strip, GCLP_HCURSOR), LONG_PTR(cursor)) << point.x << ", " << point.y;
    }

    // Two pixels above the first row still grabs the start edge, which then follows the mouse.
    strip.Drag({10, top - 2}, {10, RowOf(150'000)});
    auto [first, last] = strip.Frame();
    EXPECT_NEAR(double(first), 150'000, kLength / 190.0);
    EXPECT_EQ(last, 200'000);
    EXPECT_EQ(strip.Reports(), 2u);

    // Dragged past the end edge, the start edge becomes the end edge; the frame is never empty.
    strip.strip.SetFrame(100'000, 200'000);
    strip.Drag({10, top}, {10, RowOf(300'000)});
    std::tie(first, last) = strip.Frame();
    EXPECT_EQ(first, 200'000);
    EXPECT_NEAR(double(last), 300'000, kLength / 190.0);
    // The start edge dragged onto the end edge leaves one frame.
    strip.strip.SetFrame(90'000, 99'805);
    strip.Drag({10, RowOf(90'000)}, {10, top});
    EXPECT_EQ(strip.Frame(), Frame(99'805, 99'806));

    // Near a side the frame moves, and stops at both ends of the file; away from the sides a click sets the pointer.
    const struct
    {
        int x, toY;
        LONGLONG first, last;
    } moves[] = {{1, 300, kLength - 100'000, kLength}, {18, -100, 0, 100'000}};
    for (const auto& move : moves)
    {
        strip.strip.SetFrame(100'000, 200'000);
        strip.Drag({move.x, RowOf(150'000)}, {move.x, move.toY});
        EXPECT_EQ(strip.Frame(), std::pair(move.first, move.last)) << move.x;
    }
    strip.strip.SetFrame(100'000, 200'000);
    strip.Send(WM_LBUTTONDOWN, 10, RowOf(150'000));
    strip.Send(WM_LBUTTONUP, 10, RowOf(150'000));
    EXPECT_EQ(strip.Frame(), Frame(100'000, 200'000));
    EXPECT_NEAR(double(strip.strip.GetPointerPos()), 150'000, kLength / 190.0);
}

TEST(WaveformOverview, ArrowsShiftTheFrameByHalfWithinTheFile)
{
    Strip strip;
    const struct
    {
        int arrow;
        LONGLONG first, last, newFirst, newLast;
    } cases[] = {
        {IDC_WAVE_UP_ARROW, 100'000, 200'000, 50'000, 150'000},
        // Half an odd span: the start truncates as a whole.
        {IDC_WAVE_UP_ARROW, 100'001, 200'002, 50'000, 150'001},
        {IDC_WAVE_DOWN_ARROW, 100'000, 200'001, 150'000, 250'001},
        {IDC_WAVE_UP_ARROW, 0, 100'000, 0, 100'000},
        {IDC_WAVE_DOWN_ARROW, 100'000, 200'000, 150'000, 250'000},
        {IDC_WAVE_DOWN_ARROW, 400'000, 440'000, kLength - 1 - 40'000, kLength - 1},
        // A frame over the whole file stays inside it.
        {IDC_WAVE_DOWN_ARROW, 0, kLength, 0, kLength - 1},
    };
    for (const auto& c : cases)
    {
        strip.strip.SetFrame(c.first, c.last);
        strip.Arrow(c.arrow);
        EXPECT_EQ(strip.Frame(), std::pair(c.newFirst, c.newLast)) << c.arrow << " " << c.first;
    }
    EXPECT_EQ(strip.Reports(), std::size(cases));

    // Without a length nothing is reported.
    strip.strip.SetFileLength(0);
    strip.Arrow(IDC_WAVE_UP_ARROW);
    EXPECT_EQ(strip.Reports(), 0u);
}

TEST(WaveformOverview, PaintsOnlyInsideItsPictureAtAnySize)
{
    // A frame dragged past the body is not clamped without a chart, yet lightens only the body.
    Strip tall({40, 200});
    tall.strip.SetPointerPos(kLength / 2);
    tall.strip.SetFrame(0, kLength / 4);
    const CDib before = test::CaptureClient(tall.strip);
    tall.Drag({20, 15 + 170 / 4}, {20, 400});
    EXPECT_GT(tall.Frame().second, kLength);
    const CDib after = test::CaptureClient(tall.strip);
    for (const int y : {2, 190, 199})
        EXPECT_EQ(after.GetPixel(20, y), before.GetPixel(20, y)) << y;
    EXPECT_NE(after.GetPixel(20, 150), before.GetPixel(20, 150));

    // The cursor spans the whole width of a wide strip.
    const int cursorRow = 15 + 170 / 2;
    for (const int x : {0, 20, 39})
    {
        const COLORREF pixel = before.GetPixel(x, cursorRow);
        EXPECT_TRUE(GetRValue(pixel) > 200 && GetBValue(pixel) < 200) << x;
    }
    test::Snapshot("waveform-strip", before);

    // Too short for a body: the caps are cut off, and nothing is painted outside the strip.
    for (const int height : {30, 25, 8})
    {
        Strip shortStrip({20, height});
        shortStrip.strip.SetPointerPos(kLength / 2);
        shortStrip.strip.SetFrame(0, kLength);
        const CDib shown = test::CaptureClient(shortStrip.strip);
        EXPECT_EQ(shown.GetHeight(), height);
        shortStrip.Drag({10, 1}, {10, 50});
    }
}
