/*
 * Creates real CDibWnd children in a host window and checks the pixels they draw, the cursor they
 * hold and the link a click opens. Shown fills in the look fields, hands over the picture, creates
 * the child and pumps messages, in that order. Client then captures the client area, and the tests
 * compare counts of exact colours with areas worked out by hand. Later changes go straight to the
 * window's fields and methods, followed by a fresh capture.
 */
#include <quillex/windows/DibWnd.h>

#include <support/Browser.h>
#include <support/Support.h>

using test::CountPixels;

namespace
{

constexpr COLORREF kRed = RGB(255, 0, 0), kBlue = RGB(0, 0, 255), kBack = RGB(10, 120, 10), kGreen = RGB(0, 255, 0);
constexpr int kId = 1002;

CDib Plain(int width, int height, COLORREF colour, WORD bitCount = 24)
{
    CDib picture;
    picture.Create(bitCount, width, height);
    picture.Fill(colour);
    return picture;
}

// A 100 x 50 picture window in a host.
struct Shown
{
    explicit Shown(CDib* picture, const std::function<void(CDibWnd&)>& setUp = {})
    {
        // The fields are filled before SetDib and Create, so the first painting already uses them.
        // Set after creation they could come too late, as a changed frame shows only with a new
        // picture or size.
        if (setUp)
            setUp(window);
        window.SetDib(picture);
        // The child has neither border nor caption, so the rectangle from (20, 20) to (120, 70) is
        // also a client area of 100 x 50.
        EXPECT_TRUE(window.Create(nullptr, "", WS_CHILD | WS_VISIBLE, CRect(20, 20, 120, 70), &host, kId));
        test::PumpMessages();
    }

    CDib Client() { return test::CaptureClient(window); }

    // Declared before the child, so the host is built first and destroyed last.
    test::HostWindow host;
    CDibWnd window;
};

} // namespace

TEST(DibWnd, StretchesItsPictureOrShowsBlackWithoutOne)
{
    // Left red, right blue.
    CDib picture = Plain(2, 1, kRed);
    picture.DrawFrame(1, 0, 2, 1, 0, 0, 255, 1);
    Shown stretched(&picture);
    // Two source pixels over 100 columns give 50 each, with no blended column allowed at the seam.
    EXPECT_EQ(CountPixels(stretched.Client(), kRed, {0, 0, 50, 50}), 50 * 50);
    EXPECT_EQ(CountPixels(stretched.Client(), kBlue, {50, 0, 100, 50}), 50 * 50);
    test::Snapshot("dib-window", stretched.Client());

    stretched.window.SetDib(nullptr);
    EXPECT_EQ(CountPixels(stretched.Client(), RGB(0, 0, 0)), 100 * 50);

    // A picture of 8 bits shows in its colours too.
    CDib grey = Plain(4, 4, 0, 8);
    grey.SetGrayPalette();
    // The red part, 200, ends up as grey level 200 in every pixel, which the palette shows as
    // RGB(200, 200, 200).
    grey.Fill(RGB(200, 0, 0));
    stretched.window.SetDib(&grey);
    EXPECT_EQ(CountPixels(stretched.Client(), RGB(200, 200, 200)), 100 * 50);
}

TEST(DibWnd, PlacesANaturalSizePictureByItsAlignment)
{
    // The expected corner of a 10 x 10 picture in 100 x 50: right is 100 - 10 = 90, bottom is 50 -
    // 10 = 40 and centred is (45, 20). The last row passes bare numbers, 7 and 3, and expects
    // centring too.
    const struct
    {
        int horizontal, vertical;
        CPoint at;
    } cases[] = {{CDibWnd::kAlignRight, CDibWnd::kAlignTop, {90, 0}},
                 {CDibWnd::kAlignLeft, CDibWnd::kAlignBottom, {0, 40}},
                 {CDibWnd::kAlignCentre, CDibWnd::kAlignCentre, {45, 20}},
                 {7, 3, {45, 20}}};
    CDib small = Plain(10, 10, kRed);
    for (const auto& [horizontal, vertical, at] : cases)
    {
        Shown shown(&small, [&](CDibWnd& window) {
            window.m_bNaturalSize = true;
            window.m_crBackground = kBack;
            window.m_nHorzAlign = horizontal;
            window.m_nVertAlign = vertical;
        });
        const CDib client = shown.Client();
        EXPECT_EQ(CountPixels(client, kRed, CRect(at, CSize(10, 10))), 100) << horizontal << ", " << vertical;
        EXPECT_EQ(CountPixels(client, kBack), 100 * 50 - 100);
    }

    // Too large: its top-left part, whatever the alignment.
    CDib large = Plain(300, 200, kBlue);
    *reinterpret_cast<RGBTRIPLE*>(large.GetPixelAddress(0, 0)) = {0, 0, 255};
    Shown cut(&large, [](CDibWnd& window) {
        window.m_bNaturalSize = true;
        window.m_nHorzAlign = CDibWnd::kAlignRight;
    });
    // RGBTRIPLE stores blue first, so {0, 0, 255} made the picture's top-left pixel red. Finding
    // it at the client's corner shows that right alignment does not shift an oversized picture.
    EXPECT_EQ(cut.Client().GetPixel(0, 0), kRed);
    EXPECT_EQ(CountPixels(cut.Client(), kBlue), 100 * 50 - 1);
}

TEST(DibWnd, FramesItselfAndChangesItsLookOnlyWithANewPictureOrSize)
{
    CDib picture = Plain(10, 10, kRed);
    Shown framed(&picture, [](CDibWnd& window) {
        window.m_bFrame = true;
        window.m_crFrame = kGreen;
    });
    // Two full rows of 100 and two columns of 48, as the corners belong to the rows: 296 pixels.
    EXPECT_EQ(CountPixels(framed.Client(), kGreen), 2 * 100 + 2 * 48);
    EXPECT_EQ(CountPixels(framed.Client(), kRed, {1, 1, 99, 49}), 98 * 48);

    framed.window.m_bFrame = false;
    // A repaint alone still shows the old frame. The resize below makes the window take up the
    // cleared m_bFrame, so the picture fills all 60 x 30 pixels.
    framed.window.Invalidate(FALSE);
    EXPECT_EQ(CountPixels(framed.Client(), kGreen), 2 * 100 + 2 * 48);
    framed.window.SetWindowPos(nullptr, 0, 0, 60, 30, SWP_NOMOVE | SWP_NOZORDER);
    EXPECT_EQ(CountPixels(framed.Client(), kRed), 60 * 30);
}

TEST(DibWnd, ShowsTheHandAndOpensItsLink)
{
    const test::RecordingBrowser browser;
    const HCURSOR hand = ::LoadCursorA(nullptr, IDC_HAND), cross = ::LoadCursorA(nullptr, IDC_CROSS);
    Shown link(nullptr, [](CDibWnd& window) { window.m_strLink = "qxunknown://song?id=7"; });
    EXPECT_EQ(link.window.m_hCursor, hand);
    test::MoveMouse(link.window, {50, 25});
    EXPECT_EQ(::GetCursor(), hand);
    test::Click(link.window, {50, 25});
    EXPECT_EQ(browser.WaitForArguments(), "qxunknown://song?id=7\n");

    Shown own(nullptr, [&](CDibWnd& window) { window.m_hCursor = cross; });
    // A cursor chosen before creation is kept. After that, SetLinkCursor(nullptr) gives the hand
    // only while there is a link, and otherwise leaves no cursor.
    EXPECT_EQ(own.window.m_hCursor, cross);
    own.window.SetLinkCursor(nullptr);
    EXPECT_EQ(own.window.m_hCursor, nullptr);
    own.window.m_strLink = "qxunknown://a";
    own.window.SetLinkCursor(nullptr);
    EXPECT_EQ(own.window.m_hCursor, hand);
    test::MoveMouse(own.host, {300, 300});
}
