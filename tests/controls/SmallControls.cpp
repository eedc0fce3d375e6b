/*
 * Drives the smaller controls with mouse and keyboard and checks them from outside, by the
 * messages their host receives, the pixels they draw and the rectangles they end up with. The
 * colour picker tests share a fixture that opens the popup before the test body runs, so its
 * messages already include those of the opening. Where a control enters a modal loop, a helper is
 * put in place first and acts from inside that loop.
 */
#include "ControlTest.h"

#include <quillex/resources/resource.h>
#include <support/Browser.h>

namespace
{

struct Picker : testing::Test
{
    // The messages' numbers above WM_USER, with their colours.
    using Heard = std::vector<std::pair<UINT, COLORREF>>;

    Picker()
    {
        picker.Create("", kChild, CRect(10, 10, 90, 40), &host, kId);
        picker.SetColour(0);
        test::Click(picker, {5, 5});
        // The open popup holds the mouse capture, which is how the test gets its handle.
        popup = ::GetCapture();
    }

    Heard TakeMessages()
    {
        Heard heard;
        // Takes the list and leaves an empty one, so a call returns only what came since the last.
        // Messages whose lParam is not the picker's id are dropped.
        for (const MSG& message : std::exchange(host.messages, {}))
            if (message.message > WM_USER && message.lParam == kId)
                heard.emplace_back(message.message - WM_USER, message.wParam);
        return heard;
    }

    test::HostWindow host;
    CColourPicker picker;
    HWND popup;
};

} // namespace

TEST(CoolButton, OpensItsMenuFromTheStripAndClicksElsewhere)
{
    test::HostWindow host;
    CCoolButton button;
    button.Create("Text", kChild, CRect(10, 10, 110, 40), &host, kId);
    button.AddMenuItem(501, "Item", MF_STRING);
    EXPECT_FALSE(button.SetButtonImage(1, kWhite));
    EXPECT_TRUE(button.SetButtonImage(IDB_PROGRESS_HIGHLIGHT, kWhite));

    // The button is 100 wide. At x 83 it is an ordinary click, while at x 92 the same press opens
    // the menu.
    test::Click(button, {83, 10});
    EXPECT_EQ(TakeCodes(host), std::vector{BN_CLICKED});
    for (const bool withMouse : {true, false})
    {
        // Has to be in place before the menu opens, because the menu's loop holds this thread
        // until an item is chosen.
        const MenuChooser chooser;
        // The key is posted, not sent, so the call returns at once and the menu opens inside the
        // wait that follows.
        withMouse ? test::Click(button, {92, 10}) : void(button.PostMessage(WM_SYSKEYDOWN, VK_DOWN));
        ASSERT_TRUE(test::WaitUntil([&] { return !host.messages.empty(); }));
        EXPECT_EQ(std::exchange(host.messages, {}).back().wParam, 501u);
    }
}

TEST(ProSlider, PaintsItsBandAndWraps)
{
    test::HostWindow host;
    struct : CProSliderCtrl
    {
        using CProSliderCtrl::DrawSliderChannel;
    } slider;
    slider.Create(kChild, CRect(10, 10, 230, 50), &host, kId);
    slider._SetChColor(kRed);
    // The large scale takes the range to 2,000,000,000, near the limit of an int, and must give
    // the same pixels as 0 to 100. The small scale comes last and is what the wrap check below
    // uses.
    for (const int scale : {20'000'000, 1})
    {
        slider._SetRange32(0, 100 * scale);
        slider._SetStart(20 * scale);
        slider._SetPos(50 * scale);
        CBitmapDC dc(220, 40);
        NMCUSTOMDRAW draw{.hdc = dc, .rc = {8, 18, 211, 22}};
        slider.DrawSliderChannel(&draw);
        // The channel runs from 8 to 211, 203 wide. Start at 20% falls at 48.6 and the position at
        // 50% falls at 109.5, so the pixels checked lie on both sides of the two ends.
        for (const auto& [x, inBand] : {std::pair{48, false}, {49, true}, {108, true}, {109, false}})
            EXPECT_EQ(dc.GetPixel(x, 20) == kRed, inBand) << x;
    }
    test::Snapshot("slider", test::CaptureClient(slider));
    ExpectRepaintsLeakNothing(slider);

    slider._SetPos(95);
    EXPECT_EQ(slider._StepIt(), 95);
    // Both calls return the position they leave. The step from 95 went past the end at 100 and
    // came round to 5.
    EXPECT_EQ(slider._SetPos(0), 5);
}

TEST(ProSlider, BlinksAndIgnoresClicksOnlyWhileFrozen)
{
    test::HostWindow host;
    CProSliderCtrl slider;
    slider.Create(kChild, CRect(10, 10, 230, 50), &host, kId);
    slider._SetBkColor(kRed);
    const auto border = [&] { return test::CaptureClient(slider).GetPixel(100, 0); };
    test::Click(slider, {150, 12});
    const int position = slider.GetPos();
    EXPECT_GT(position, 0);
    slider.SendMessage(WM_TIMER, 1);
    EXPECT_EQ(border(), kRed);

    slider.SetPos(position);
    // Freeze switches the state and returns the former one: this call freezes, and the one at the
    // end thaws and brings back the background colour.
    EXPECT_FALSE(slider.Freeze());
    test::Click(slider, {190, 12});
    // Waits for the two blink colours in turn, so the border must really change while frozen.
    for (const COLORREF colour : {0xCCCCCC, 0xCC6666})
        EXPECT_TRUE(test::WaitUntil([&] { return border() == colour; }));
    EXPECT_EQ(slider.GetPos(), position);
    EXPECT_TRUE(slider.Freeze());
    EXPECT_EQ(border(), kRed);
}

TEST(Splitter, StopsAtItsRangeAndTellsItsOwner)
{
    struct Owner : test::HostWindow
    {
        // The owner is a window apart from the parent, which shows that the notifications follow
        // SetOwner.
        Owner() : HostWindow(CRect(0, 0, 50, 50)) {}
        BOOL OnNotify(WPARAM, LPARAM l, LRESULT*) override
        {
            deltas.push_back(reinterpret_cast<SplitterMoveNotify*>(l)->delta);
            return TRUE;
        }
        std::vector<int> deltas;
    } owner;
    struct : CSplitterControl
    {
        // Sends the tracking line to a bitmap in place of the screen, so its pixels can be read
        // back.
        void DrawLine(CDC*, int x, int y) override { CSplitterControl::DrawLine(&screen, x, y); }
        CBitmapDC screen{300, 130};
    } bar;
    test::HostWindow host;
    bar.Create(kChild, CRect(98, 0, 110, 20), &host, kId);
    bar.SetOwner(&owner);
    bar.SetRange(50, 80, -1);

    test::MoveMouse(bar, {2, 10});
    test::MouseButton(MOUSEEVENTF_LEFTDOWN);
    test::MoveMouse(host, {400, 10});
    EXPECT_NE(bar.screen.GetPixel(279, 110), kWhite);
    test::MouseButton(MOUSEEVENTF_LEFTUP);
    // After the release the bitmap is all white again, so the tracking line must have been
    // removed.
    EXPECT_EQ(test::CountPixels(test::CaptureDC(bar.screen, {0, 0, 300, 130}), kWhite), 300 * 130);
    // The host starts at 100, 100 and the bar at 98, which is 198 on the screen. The drag to 400
    // is held back so that the bar moves by 80, to 278.
    EXPECT_EQ(CRect(CWindowRect(&bar)), CRect(278, 100, 283, 120));
    EXPECT_EQ(owner.deltas, std::vector{80});
    EXPECT_EQ(owner.notifications.at(0).code, 1025u);

    CSplitterControl::ChangePos(&bar, 8, 5);
    CSplitterControl::ChangeWidth(&bar, 10, 2);
    CSplitterControl::ChangeHeight(&bar, 7, 3);
    // The position change takes the bar 8 left and 5 down, to 270 to 275 across. The width grows
    // by 10 with the right edge kept, giving 260, and the height by 7 with the top kept, giving
    // 105 to 132.
    EXPECT_EQ(CRect(CWindowRect(&bar)), CRect(260, 105, 275, 132));
}

TEST(HyperLink, FitsItsTextAndFollowsEachKindOfTarget)
{
    const test::RecordingBrowser browser;
    test::HostWindow host;
    CHyperLink2 link;
    link.Create("click:", kChild | SS_RIGHT, CRect(10, 10, 300, 60), &host, kId);
    // The box ended at 300 in the host, which is 400 on the screen. A right-aligned link keeps
    // that edge and shrinks from the left.
    EXPECT_EQ(CWindowRect(&link).right, 400);
    EXPECT_LT(CWindowRect(&link).Width(), 100);
    test::Click(link, {5, 5});
    EXPECT_EQ(host.messages.back().wParam, WPARAM(kId));
    EXPECT_EQ(host.messages.back().lParam, 0);
    // The pointer leaves the link before its visited colour is looked for.
    test::MoveMouse(host, {5, 200});
    EXPECT_GT(test::CountPixels(test::CaptureClient(link), link.GetVisitedColour()), 0);

    const auto follow = [&](const CString& url) {
        link.SetURL(url);
        // A static control's click has the notification code 0, so wParam is just the id.
        host.SendMessage(WM_COMMAND, kId, LPARAM(link.m_hWnd));
        return link.GetVisited();
    };
    EXPECT_TRUE(follow("RUN:" + browser.Program() + " one"));
    EXPECT_EQ(browser.WaitForArguments(), "one\n");
    EXPECT_TRUE(follow("qxunknown://a \" b"));
    // The blanks and the quote arrive escaped, so the whole address reaches the browser as a
    // single argument.
    EXPECT_EQ(browser.WaitForArguments(), "qxunknown://a%20%22%20b\n");

    const test::MessageBoxes boxes;
    EXPECT_FALSE(follow("run:no-such-program.exe"));
    EXPECT_EQ(boxes.texts, std::vector<CString>{"Unable to open hyperlink:\n\nThe specified file was not found."});
}

TEST(HyperLink, FitsItsTextByItsAlignmentType)
{
    test::HostWindow host;
    const CRect box(10, 10, 300, 60);
    const struct
    {
        DWORD type;
        // A -1 marks the edge that is not checked, since it depends on the width of the text.
        int left, right;
    } cases[] = {{SS_LEFT, 10, -1}, {SS_SIMPLE, 10, -1}, {SS_LEFTNOWORDWRAP, 10, -1}, {SS_RIGHT, -1, 300}};
    for (const auto& [type, left, right] : cases)
    {
        CHyperLink2 link;
        link.Create("fit me", kChild | type, box, &host, kId);
        CRect placed = CWindowRect(&link);
        host.ScreenToClient(&placed);
        EXPECT_LT(placed.Width(), 100) << type;
        EXPECT_EQ(left < 0 ? placed.right : placed.left, left < 0 ? right : left) << type;
    }
    CHyperLink2 centred;
    centred.Create("fit me", kChild | SS_CENTER, box, &host, kId);
    CRect placed = CWindowRect(&centred);
    host.ScreenToClient(&placed);
    EXPECT_LT(placed.Width(), 100);
    // One pixel of leeway, as an odd difference in width cannot be split evenly.
    EXPECT_NEAR(placed.CenterPoint().x, box.CenterPoint().x, 1);
}

TEST(ColourPopup, ShowsTheColoursThatTheHostSets)
{
    // The colour table is static and shared by all popups, so the entry is put back at the end for
    // the tests that follow.
    const CColourPopup::ColourEntry kept = CColourPopup::m_crColours[0];
    CColourPopup::m_crColours[0] = {RGB(0, 0, 255), "Host blue"};
    test::HostWindow host;
    CColourPicker picker;
    picker.Create("", kChild, CRect(10, 10, 90, 40), &host, kId);
    picker.SetColour(kRed);
    test::Click(picker, {5, 5});
    const HWND popup = ::GetCapture();
    EXPECT_GT(test::CountPixels(test::CaptureClient(popup), RGB(0, 0, 255)), 50);
    test::PressKey(VK_ESCAPE);
    CColourPopup::m_crColours[0] = kept;
}

TEST_F(Picker, ReportsAClickedColour)
{
    test::Snapshot("colour-popup", test::CaptureClient(popup));
    ExpectRepaintsLeakNothing(*CWnd::FromHandle(popup));
    test::Click(popup, {10, 46});
    // The first entry dates from the opening click in the fixture. The clicked colour is reported
    // once before the popup closes and again after it.
    EXPECT_EQ(TakeMessages(), (Heard{{1002, 0}, {1001, kRed}, {1003, kRed}, {1004, kRed}, {1001, kRed}}));
    EXPECT_FALSE(::IsWindow(popup));
    EXPECT_GT(test::CountPixels(test::CaptureClient(picker), kRed), 500);
}

TEST_F(Picker, TracksTheKeysAndRestoresOnEscape)
{
    picker.SetTrackSelection(TRUE);
    for (const WORD key : {VK_DOWN, VK_LEFT, VK_UP})
        test::PressKey(key);
    EXPECT_EQ(picker.GetColour(), kWhite);
    test::PressKey(VK_ESCAPE);
    // While tracking, each of the three keys reports a colour. Escape then closes with the colour
    // from before, 0, and the picker returns to it.
    EXPECT_EQ(TakeMessages(), (Heard{{1002, 0}, {1001, 0}, {1001, 0}, {1001, kWhite}, {1003, 0}, {1005, 0}}));
    EXPECT_EQ(picker.GetColour(), 0u);
}

TEST_F(Picker, CancelsOnceWhenTheColourDialogIsCancelled)
{
    test::MoveMouse(popup, {70, 110});
    // Throws away the messages of the opening and the move, so that just those of the cancel are
    // compared.
    TakeMessages();
    // Set up before the key press, because the dialog's modal loop keeps PressKey from returning.
    // The popup is told that the application lost activation while the dialog is open, and must
    // still report a single cancel.
    const test::ModalDriver driver([&](HWND dialog) {
        ::SendMessageA(popup, WM_ACTIVATEAPP, FALSE, 0);
        test::PressButton(dialog, IDCANCEL);
    });
    test::PressKey(VK_RETURN);
    EXPECT_EQ(TakeMessages(), (Heard{{1003, 0}, {1005, 0}}));
}
