#include "Frames.h"

#include <quillex/windows/DibButton.h>

#include <support/Support.h>

using test::CountPixels;

namespace
{

constexpr COLORREF kBack = RGB(90, 90, 90), kMagenta = RGB(255, 0, 255), kBlue = RGB(0, 0, 255),
                   kGreen = RGB(0, 255, 0), kRed = RGB(255, 0, 0), kYellow = RGB(255, 255, 0);
constexpr UINT kNone = DibButtonInfo::kNone;
constexpr int kId = 1001;

// A 20 x 20 button over a background whose columns from 30 on are magenta, placed at (20, 0) of it: the button's
// left half shows the background's grey and its right half magenta.
struct ButtonOnBackground
{
    explicit ButtonOnBackground(const DibButtonInfo& info, bool png = false)
    {
        background.Create(24, 60, 40);
        background.Fill(kBack);
        background.DrawFrame(30, 0, 60, 40, GetRValue(kMagenta), GetGValue(kMagenta), GetBValue(kMagenta), 30);
        button.m_pDibBackground = &background;
        button.m_rcBackground = CRect(20, 0, 40, 20);
        button.SetButtonInfo(info, png);
        EXPECT_TRUE(button.Create("Caption", WS_CHILD | WS_VISIBLE | BS_PUSHBUTTON, CRect(40, 40, 60, 60), &host, kId));
        test::PumpMessages();
    }

    CDib Shown() { return test::CaptureClient(button); }

    test::HostWindow host;
    CDib background;
    CDibButton button;
};

DibButtonInfo Info(UINT normal, UINT normalAlpha, UINT hot = kNone, UINT hotAlpha = kNone, UINT pressed = kNone,
                   UINT pressedAlpha = kNone)
{
    DibButtonInfo info;
    info.m_nNormalId = normal;
    info.m_nNormalAlphaId = normalAlpha;
    info.m_nHotId = hot;
    info.m_nHotAlphaId = hotAlpha;
    info.m_nPressedId = pressed;
    info.m_nPressedAlphaId = pressedAlpha;
    return info;
}

// The picture is blue on its left half and transparent on its right, centred at (5, 5).
void ExpectHalfBlue(const CDib& shown)
{
    EXPECT_EQ(CountPixels(shown, kBlue), 50);
    EXPECT_EQ(CountPixels(shown, kBlue, {5, 5, 10, 15}), 50);
    EXPECT_EQ(CountPixels(shown, kBack, {0, 0, 10, 20}), 200 - 50);
    EXPECT_EQ(CountPixels(shown, kMagenta, {10, 0, 20, 20}), 200);
}

} // namespace

TEST(DibButton, LaysItsPictureThroughItsAlphaOnTheOwnersBackground)
{
    ButtonOnBackground shown(Info(IDB_BLUE, IDB_LEFT_ALPHA));
    EXPECT_EQ(shown.button.GetButtonStyle(), UINT(BS_OWNERDRAW));
    ExpectHalfBlue(shown.Shown());
    test::Snapshot("dib-button", shown.Shown());

    // Without hot pictures, the hovered button looks the same.
    test::MoveMouse(shown.button, {10, 10});
    ASSERT_TRUE(test::WaitUntil([&] { return shown.button.m_bHover; }));
    ExpectHalfBlue(shown.Shown());
    test::MoveMouse(shown.host, {300, 300});
}

TEST(DibButton, ShowsTheHotPictureUntilTheMouseHasLeftAndThePressedOneWhilePressed)
{
    ButtonOnBackground shown(Info(IDB_BLUE, IDB_LEFT_ALPHA, IDB_GREEN, kNone, IDB_RED, kNone));
    test::MoveMouse(shown.button, {10, 10});
    ASSERT_TRUE(test::WaitUntil([&] { return shown.button.m_bHover; }));
    EXPECT_NE(shown.button.m_nHoverTimer, -1);
    // The hot picture has no alpha of its own and borrows the normal one.
    EXPECT_EQ(CountPixels(shown.Shown(), kGreen, {5, 5, 10, 15}), 50);

    test::MouseButton(MOUSEEVENTF_LEFTDOWN);
    test::PumpMessages();
    EXPECT_EQ(CountPixels(shown.Shown(), kRed), 50);
    test::MouseButton(MOUSEEVENTF_LEFTUP);
    test::PumpMessages();

    // One jump away, with no further move over the button: the timer notices.
    test::MoveMouse(shown.host, {300, 300});
    ASSERT_TRUE(test::WaitUntil([&] { return !shown.button.m_bHover; }));
    EXPECT_EQ(shown.button.m_nHoverTimer, -1);
    ExpectHalfBlue(shown.Shown());
}

TEST(DibButton, CentresAndClipsLargePicturesAndIgnoresASmallerAlpha)
{
    // The 4 x 4 alpha cannot cover the 30 x 30 picture, which is then copied whole.
    for (const UINT alpha : {kNone, UINT(IDB_SMALL_ALPHA)})
    {
        ButtonOnBackground shown(Info(IDB_BIG, alpha));
        EXPECT_EQ(CountPixels(shown.Shown(), kYellow), 400) << alpha;
    }
}

TEST(DibButton, TakesTheAlphaOfItsPngsAndNoAlphaIds)
{
    // Each alpha id names a picture that would spoil a slot if it were loaded.
    ButtonOnBackground shown(Info(IDR_BLUE_PNG, IDR_GREEN_PNG, kNone, IDR_RED_PNG, IDR_RED_PNG, IDR_GREEN_PNG), true);
    ExpectHalfBlue(shown.Shown());
    const CDib* slots = shown.button.m_dibs;
    EXPECT_EQ(slots[CDibButton::kHot].GetWidth(), 0);
    EXPECT_EQ(*slots[CDibButton::kNormalAlpha].GetPixelAddress(7, 3), 0);
    EXPECT_EQ(*slots[CDibButton::kNormalAlpha].GetPixelAddress(3, 3), 255);
    EXPECT_EQ(slots[CDibButton::kPressed].GetPixel(3, 3), kRed);
    EXPECT_EQ(*slots[CDibButton::kPressedAlpha].GetPixelAddress(7, 3), 255);
}

TEST(DibButton, LoadsOnceUnlessForcedOrGivenNewPictures)
{
    ButtonOnBackground shown(Info(IDB_BLUE, IDB_LEFT_ALPHA));
    CDibButton& button = shown.button;
    button.m_dibs[CDibButton::kNormal].Free();
    EXPECT_TRUE(button.LoadBitmaps(false));
    EXPECT_EQ(button.m_dibs[CDibButton::kNormal].GetWidth(), 0);
    EXPECT_TRUE(button.LoadBitmaps(true));
    EXPECT_EQ(button.m_dibs[CDibButton::kNormal].GetWidth(), 10);

    DibButtonInfo grey = Info(IDB_GREY, kNone);
    grey.m_bApplySystemColors = true;
    button.SetButtonInfo(grey, false);
    button.Invalidate(FALSE);
    EXPECT_EQ(CountPixels(shown.Shown(), ::GetSysColor(COLOR_BTNSHADOW), {5, 5, 15, 15}), 100);
}

TEST(ButtonBitmapImageList, GivesStandardButtonsAPngPicture)
{
    test::HostWindow host;
    CButton button;
    ASSERT_TRUE(button.Create("Caption", WS_CHILD | WS_VISIBLE | BS_PUSHBUTTON, CRect(10, 10, 90, 40), &host, kId));
    CButtonBitmapImageList lists;
    EXPECT_FALSE(lists.SetButtonBitmap(999, &button, true));
    ASSERT_TRUE(lists.SetButtonBitmap(IDR_GREEN_PNG, &button, false));
    BUTTON_IMAGELIST shown{};
    button.SendMessage(BCM_GETIMAGELIST, 0, LPARAM(&shown));
    EXPECT_EQ(ImageList_GetImageCount(shown.himl), 1);
    EXPECT_EQ(test::TextOf(button), "");
}
