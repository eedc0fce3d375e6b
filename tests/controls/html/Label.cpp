/*
 * Drives the label control in a real window: the tests set text, pictures, links, styles or a
 * region, then compare captured pixels, the label's text or what the host and a recording browser
 * received. Setters for pictures write markup, which Text() reads back. Hovering, animation and
 * started programs take effect with a delay, so those checks wait for a condition.
 */
#include "MarkupTest.h"

#include <quillex/controls/html/PPHtmlStatic.h>
#include <support/Browser.h>

namespace
{

constexpr UINT kLinkMessage = WM_APP + 1;

// A green window that repaints its label before it reads a link's target.
struct LinkHost : test::HostWindow
{
    LRESULT WindowProc(UINT message, WPARAM w, LPARAM l) override
    {
        if (message == WM_ERASEBKGND)
        {
            CDC::FromHandle(HDC(w))->FillSolidRect(CClientRect(this), kGreen);
            return TRUE;
        }
        if (message == kLinkMessage)
        {
            // Replaces the markup that held the link before the pointer is read, so the target has
            // to outlive the label's old text.
            GetWindow(GW_CHILD)->SetWindowText("clicked");
            targets.push_back(reinterpret_cast<const char*>(w));
        }
        return HostWindow::WindowProc(message, w, l);
    }

    std::vector<CString> targets;
};

struct Label : testing::Test
{
    void Create(const char* text, DWORD style = 0)
    {
        // Without this style the host also paints beneath the label, so whatever the label leaves
        // open shows as green.
        host.ModifyStyle(WS_CLIPCHILDREN, 0);
        host.RedrawWindow();
        ASSERT_TRUE(label.Create(text, WS_VISIBLE | style, CRect(20, 20, 220, 120), &host));
        label.SetBkColor(kWhite);
        test::MoveMouse(host, {400, 300});
    }

    CDib Picture() { return test::CaptureClient(label); }

    CString Text()
    {
        CString text;
        label.GetWindowText(text);
        return text;
    }

    // Declared before the label and so destroyed after it, which lets the parent outlive its
    // child.
    LinkHost host;
    CPPHtmlStatic label;
};

} // namespace

TEST_F(Label, KeepsItsMarkupAsItsText)
{
    Create("<b>abcdef</b>");
    EXPECT_EQ(Text(), "<b>abcdef</b>");
    label.SetWindowText("a text that is longer than the caption");
    EXPECT_EQ(Text(), "a text that is longer than the caption");
    char buffer[] = "#######";
    EXPECT_EQ(label.SendMessage(WM_GETTEXT, 0, LPARAM(buffer)), 0);
    EXPECT_EQ(label.SendMessage(WM_GETTEXT, 4, LPARAM(buffer)), 3);
    EXPECT_STREQ(buffer, "a t");

    label.SetWindowText("a&lt;");
    const CDib escaped = Picture();
    label.SetWindowText("a<");
    EXPECT_TRUE(test::SamePixels(Picture(), escaped));
}

TEST_F(Label, TakesOverAStaticAndFollowsItsStyle)
{
    const HWND plain = ::CreateWindowA(WC_STATICA, "<ilst idres=4>", WS_CHILD | WS_VISIBLE | SS_CENTER | SS_CENTERIMAGE,
                                       0, 0, 101, 51, host, nullptr, nullptr, nullptr);
    ASSERT_TRUE(label.SubclassWindow(plain));
    // One 16 pixel cell is centred in 101 by 51: 85 / 2 gives 42 and 35 / 2 gives 17.
    EXPECT_EQ(BoundsOf(Picture(), kRed), CRect(42, 17, 58, 33));
    label.SetMargins(3, 5);
    label.SetAlign(CPPHtmlStatic::PLACE_LEFT | CPPHtmlStatic::PLACE_TOP);
    label.SetWindowText("<bmp idres=4><bmp idres=4>");
    // Two strips need 128 pixels and wrap, which puts the second red cell below the first.
    // Unwrapped, it starts at 3 + 64 = 67 and ends at 83.
    EXPECT_EQ(BoundsOf(Picture(), kRed), CRect(3, 5, 19, 37));
    label.SetWrapText(FALSE);
    EXPECT_EQ(BoundsOf(Picture(), kRed), CRect(3, 5, 83, 21));
}

TEST_F(Label, PlacesASimpleStaticsPictureLeft)
{
    // SS_SIMPLE is 11 and contains the bits of SS_CENTER (1) and SS_RIGHT (2), so the type must be
    // compared as a whole.
    Create("", SS_SIMPLE);
    label.SetIcon(kHalfRedIcon);
    EXPECT_EQ(BoundsOf(Picture(), kRed).left, 0);
}

TEST_F(Label, KeepsItsAlignmentWhenItStopsWrapping)
{
    for (const DWORD style : {SS_CENTER, SS_RIGHT})
    {
        Create("", style);
        label.SetIcon(kHalfRedIcon);
        const CRect wrapped = BoundsOf(Picture(), kRed);
        EXPECT_GT(wrapped.left, 50) << style;
        // SS_LEFTNOWORDWRAP shares the type bits with SS_CENTER and SS_RIGHT, so switching
        // wrapping off must not lose the alignment.
        label.SetWrapText(FALSE);
        EXPECT_EQ(BoundsOf(Picture(), kRed), wrapped) << style;
        // The choice outlasts the window, so it is reset for the next round.
        label.SetWrapText(TRUE);
        label.DestroyWindow();
    }
}

TEST_F(Label, KeepsTheWrappingChosenBeforeItsWindow)
{
    label.SetWrapText(FALSE);
    Create("<bmp idres=4>");
    EXPECT_EQ(label.GetStyle() & SS_LEFTNOWORDWRAP, DWORD(SS_LEFTNOWORDWRAP));
}

TEST_F(Label, ZoomsAndPlacesPictures)
{
    Create("");
    const CSize size(32, 32), cell(8, 16);
    label.SetIcon(kHalfRedIcon, &size);
    label.SetImageZoom(50);
    EXPECT_EQ(Text(), "<icon idres=5 width=16 height=16>");
    EXPECT_EQ(BoundsOf(Picture(), kRed), CRect(0, 0, 16, 8));
    label.SetAlign(10);
    // A spare pixel follows the 16 pixel picture: 200 - 17 = 183 and 100 - 17 = 83. The red upper
    // half ends 8 lower.
    EXPECT_EQ(BoundsOf(Picture(), kRed), CRect(183, 83, 199, 91));

    label.SetImageList(kStrip, 4, &cell, kRed);
    EXPECT_EQ(Text(), "<ilst index=4 idres=4 mask=0x0000FF cx=8, cy=16 width=50% height=50%>");
    label.SetImageZoom(0);
    // With cells 8 wide, index 4 starts at 32, in the blue part. Zoom 0 stretches it over the
    // label without keeping its proportions.
    EXPECT_EQ(BoundsOf(Picture(), kBlue), CRect(0, 0, 199, 100));
}

TEST_F(Label, UnderlinesAHoveredLinkAndReportsAClick)
{
    Create("");
    label.SetHyperlink("go", "cmd1", TRUE);
    label.SetCallbackHyperlink(kLinkMessage);
    const CDib resting = Picture();
    test::MoveMouse(label, {4, 6});
    EXPECT_TRUE(
        test::WaitUntil([&] { return test::CountPixels(Picture(), kBlue) > test::CountPixels(resting, kBlue); }));
    EXPECT_EQ(::GetCursor(), label.GetHtmlDrawer()->GetHyperlinkCursor());
    test::MoveMouse(host, {400, 300});
    EXPECT_TRUE(test::WaitUntil([&] { return test::SamePixels(Picture(), resting); }));

    label.EnableWindow(FALSE);
    EXPECT_EQ(test::CountPixels(Picture(), kBlue), 0);
    // Windows gives a disabled window no mouse input, so the message is sent directly to see that
    // the label itself ignores it.
    label.SendMessage(WM_LBUTTONDOWN, 0, MAKELPARAM(4, 6));
    EXPECT_TRUE(host.targets.empty());
    label.EnableWindow();
    test::Click(label, {4, 6});
    ASSERT_TRUE(test::WaitUntil([&] { return !host.targets.empty(); }));
    EXPECT_EQ(host.targets, std::vector<CString>{"cmd1"});
}

TEST_F(Label, GivesTheBrowserALinkAsOneArgument)
{
    const test::RecordingBrowser browser;
    Create("<a href='qxunknown://a\" --evil'>go</a>");
    label.SendMessage(WM_LBUTTONDOWN, 0, MAKELPARAM(4, 6));
    // A raw quote would end the quoted argument and the blank would start another; as %22 and %20
    // they stay inside it.
    EXPECT_EQ(browser.WaitForArguments(), "qxunknown://a%22%20--evil\n");
}

TEST_F(Label, StartsTheRegisteredCommandWithTheLinkAfterItsOwnBlank)
{
    const test::RecordingBrowser browser;
    ::SetEnvironmentVariableA("QUILLEX_RECORD_COMMAND_LINE", "1");
    Create("<a href='qxunknown://x'>go</a>");
    label.SendMessage(WM_LBUTTONDOWN, 0, MAKELPARAM(4, 6));
    // The started program inherits the variable, so it is set before the click and removed once
    // the answer has come.
    const auto commandLine = browser.WaitForArguments();
    ::SetEnvironmentVariableA("QUILLEX_RECORD_COMMAND_LINE", nullptr);
    EXPECT_EQ(commandLine, std::string(test::RecordingBrowser::Program()) + "  \"qxunknown://x\"\n");
}

TEST_F(Label, AnimatesUntilAnotherPictureIsSet)
{
    Create("");
    label.SetFrameRate(100);
    label.SetAnimation(kStrip);
    // Yellow is the strip's last cell and red its first, so this order shows the animation
    // starting over.
    for (const COLORREF colour : {kYellow, kRed})
        EXPECT_TRUE(test::WaitUntil([&] { return Picture().GetPixel(8, 8) == colour; }));
    label.SetBitmap(kStrip);
    // KillTimer fails if no such timer exists, so FALSE shows that the new picture ended it.
    EXPECT_FALSE(label.KillTimer(260));
}

TEST_F(Label, PaintsItsBackgroundInsideItsRegion)
{
    Create("<h1>Label</h1>\nwith <a href=x>a link</a> and <icon idres=5 width=16 height=16>",
           SS_CENTER | SS_CENTERIMAGE);
    label.SetBkColor(kYellow, kWhite);
    label.SetBkEffect(CPPDrawManager::EFFECT_VGRADIENT);
    label.SetBorder(kBlue, 2, 2);
    label.SetRoundRectRgn(40, 40);
    label.MoveWindow(20, 20, 240, 100);
    const CDib rounded = Picture();
    test::Snapshot("markup-label", rounded);
    // The region has to follow the new size. The corner has radius 20 around (220, 20): (237, 1)
    // is about 25 away and cut off, while (215, 1) lies on the straight border.
    EXPECT_EQ(rounded.GetPixel(237, 1), kGreen);
    EXPECT_EQ(rounded.GetPixel(215, 1), kBlue);
    EXPECT_EQ(rounded.GetPixel(120, 2), RGB(255, 255, 3));

    label.SetRgn(nullptr);
    label.SetBorder(kBlue, 0, 0);
    label.SetBkMode(TRANSPARENT);
    label.SetWindowText("");
    EXPECT_EQ(test::CountPixels(Picture(), kGreen), 240 * 100);
}
