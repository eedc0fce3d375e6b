/*
 * Opens skins from short markup strings and checks what is drawn, which item reacts and what is
 * reported. Mouse and Click feed the dialog directly, while the first test also moves the real
 * pointer. Drawing is mostly checked by counting pixels of a known colour in m_dibBack, and the
 * clicks and values lists show which notifications came, in order.
 */
#include "Skins.h"

using test::CountPixels;

// Coordinates may be sums and products: this is 10,20,35,40. Both edges belong to the item, so it
// measures 26 by 21 pixels.
constexpr char kButton[] = "<item id='2'><rect>10,2*10,30+5,40</rect><tooltip>Play</tooltip></item>";

TEST(SkinItems, AButtonFollowsTheRealPointer)
{
    Skinned dialog;
    dialog.Open(kButton);
    // Reads the window itself and polls, as real pointer input arrives through the message queue.
    const auto shows = [&](COLORREF colour) {
        return test::WaitUntil([&] { return test::CaptureClient(dialog).GetPixel(20, 30) == colour; }, 5000);
    };
    test::MoveMouse(dialog, {20, 30});
    EXPECT_TRUE(shows(kHigh));
    EXPECT_EQ(CountPixels(dialog.m_dibBack, kHigh), 26 * 21);
    test::MouseButton(MOUSEEVENTF_LEFTDOWN);
    EXPECT_TRUE(shows(kSelected));
    // Pressing alone reports nothing; the click comes with the release.
    EXPECT_TRUE(dialog.clicks.empty());
    test::MouseButton(MOUSEEVENTF_LEFTUP);
    EXPECT_TRUE(shows(kHigh));
    // Only the timer learns of this.
    test::MoveMouse(dialog, {400, 30});
    EXPECT_TRUE(shows(kNormal));

    dialog.Mouse(WM_LBUTTONDOWN, 20, 30);
    // Released outside the button, so this is no click. Together with the click on the disabled
    // button below, it must add nothing to the list.
    dialog.Mouse(WM_LBUTTONUP, 200, 30);
    dialog.DisableItem(2, TRUE);
    dialog.Click(20, 30);
    EXPECT_TRUE(shows(kDisabled));
    // With false, a disabled item is still found.
    EXPECT_EQ(dialog.GetItemFromPoint({20, 30}, false), 2);
    EXPECT_EQ(dialog.clicks, std::vector{2});

    CString tip;
    dialog.m_pToolTip->GetText(tip, &dialog, 2);
    EXPECT_EQ(tip, "Play");
}

TEST(SkinItems, ANotificationMayDeleteTheDialog)
{
    struct Closing : Skinned
    {
        void ButtonClicked(int) override { delete this; }
    };
    // Made with new because the notification deletes it. After ButtonClicked returns, the dialog's
    // code must not touch the object.
    auto* const dialog = new Closing;
    dialog->Open(kButton);
    // Copied before the click, since the object cannot be asked afterwards.
    const HWND window = *dialog;
    dialog->Click(20, 30);
    EXPECT_FALSE(::IsWindow(window));
}

TEST(SkinItems, CheckBoxesToggleAndRadioButtonsExclude)
{
    Skinned dialog;
    dialog.Open("<item id='2' type='checkbox'><rect>10,10,19,19</rect></item>"
                "<item id='3' type='checkbox'><rect>30,10,39,19</rect></item>"
                "<item id='4' type='checkbox'><rect>50,10,59,19</rect></item>");
    // Each button's group names all its members, itself included.
    dialog.m_items[3].m_arrRadioGroup = dialog.m_items[4].m_arrRadioGroup = {3, 4};
    dialog.Click(15, 15);
    dialog.Mouse(WM_MOUSEMOVE, 16, 15);
    // Under the pointer the checked box shows the hover face; only when the mouse leaves does the
    // checked face appear.
    EXPECT_EQ(dialog.At(15, 15), kHigh);
    dialog.SendMessage(WM_MOUSELEAVE);
    EXPECT_EQ(dialog.At(15, 15), kSelected);
    dialog.Click(15, 15);
    EXPECT_FALSE(dialog.IsButtonChecked(2));

    // Setting a button from code checks it without a notification.
    dialog.SkinSetCheckButton(3, true);
    // Clicking the radio button that is already checked changes and reports nothing, so 3 is not
    // among the clicks.
    dialog.Click(35, 15);
    dialog.Click(55, 15);
    // Any member of the group can be asked; the answer is the checked one.
    EXPECT_EQ(dialog.SkinGetCheckedRadioButton(3), 4);
    EXPECT_EQ(dialog.At(35, 15), kNormal);
    EXPECT_EQ(dialog.clicks, (std::vector{2, 2, 4}));
}

TEST(SkinItems, ASliderIsDrawnAtItsValueAndDragged)
{
    Skinned dialog;
    dialog.Open("<item id='2' type='slider'><rect>50,50,149,69</rect><thumb>thumb.png</thumb></item>");
    CSkinDialogItem& slider = dialog.m_items[2];
    slider.SetSliderValue(7);
    // The value is kept as given, but the thumb is drawn no further than the end of the track.
    EXPECT_EQ(slider.m_dValue, 7);
    EXPECT_EQ(CountPixels(dialog.m_dibBack, kThumb, {140, 55, 150, 65}), 100);
    slider.SetSliderValue(0.5);
    // The track is 100 wide and the thumb 10, which leaves 90 to travel: 50 + 0.5 * 90 = 95. The
    // selected face reaches to the thumb's middle, at 100.
    EXPECT_EQ(CountPixels(dialog.m_dibBack, kThumb, {95, 55, 105, 65}), 100);
    EXPECT_EQ(CountPixels(dialog.m_dibBack, kSelected, {50, 50, 100, 51}), 50);
    EXPECT_EQ(dialog.At(100, 50), kNormal);

    // The press lands on the thumb and sets no value. The drags beyond either end give 1 and 0,
    // and after the release a move does nothing.
    dialog.Mouse(WM_LBUTTONDOWN, 97, 60);
    dialog.Mouse(WM_MOUSEMOVE, 290, 60);
    dialog.Mouse(WM_MOUSEMOVE, -20, 60);
    dialog.Mouse(WM_LBUTTONUP, -20, 60);
    dialog.Mouse(WM_MOUSEMOVE, 100, 60);
    EXPECT_EQ(dialog.values, (std::vector{1.0, 0.0}));
}

TEST(SkinItems, APressOnTheTrackSetsTheValue)
{
    // A press centres the thumb on the pointer. At 30 on a track 110 wide that is (30 - 5) / 100 =
    // 0.25, which inverted gives 0.75. With the magnetic middle, 57 gives 0.52 and snaps to 0.5,
    // while 59 stays at 0.54. In the last row the thumb fills the track, so there is no travel to
    // divide by and no value is reported.
    const struct
    {
        const char *options, *rect;
        CPoint press;
        std::vector<double> values;
    } cases[] = {{"inverted='yes'", "0,0,109,19", {30, 1}, {0.75}},
                 {"vertical='yes'", "0,0,19,99", {1, 25}, {0.25}},
                 {"magneticmiddle='yes'", "0,0,109,19", {57, 1}, {0.5}},
                 {"magneticmiddle='yes'", "0,0,109,19", {59, 1}, {0.54}},
                 {"", "0,0,9,19", {5, 1}, {}}};
    for (const auto& [options, rect, press, values] : cases)
    {
        Skinned dialog;
        dialog.Open(CString("<item id='2' type='slider' ") + options + "><rect>" + rect +
                    "</rect><thumb>thumb.png</thumb></item>");
        dialog.Click(press.x, press.y);
        EXPECT_EQ(dialog.values, values) << options;
    }
}

TEST(SkinItems, ALabelIsAlignedCutAndRenderedAnew)
{
    const auto label = [](const char* size) {
        return CString("<item id='2' type='label'><rect>50,50,149,99</rect><align>right,bottom</align><font>Arial,") +
               size + ",1</font></item>";
    };
    Skinned dialog;
    dialog.Open(label("20"));
    CSkinDialogItem& item = dialog.m_items[2];
    // Counts the pixels that differ from the normal face, which means those of the text.
    const auto ink = [&](CRect area) {
        return area.Width() * area.Height() - CountPixels(dialog.m_dibBack, kNormal, area);
    };
    const CRect all(0, 0, 300, 150);
    item.SetText("HI");
    const int small = ink(all);
    EXPECT_GT(small, 0);
    // The text is aligned right and bottom, so all of its ink lies in that corner of the label.
    EXPECT_EQ(ink({120, 80, 150, 100}), small);
    item.SetText("HI", RGB(255, 0, 0));
    EXPECT_GT(CountPixels(dialog.m_dibBack, RGB(254, 2, 2)), 0);

    dialog.Load(label("70"));
    dialog.CreateBackground(true);
    item.SetText("HI THERE");
    EXPECT_GT(ink(all), 5 * small);
    // The large text does not fit, and nothing may be drawn outside the label's rectangle.
    EXPECT_EQ(ink(all), ink({50, 50, 150, 100}));
    item.SetText("");
    EXPECT_EQ(ink(all), 0);
}

TEST(SkinItems, ButtonsAndAlternateFacesComeAndGoAtRunTime)
{
    Skinned dialog;
    dialog.Open(kButton + CString("<alternate_background><normal>disabled.png</normal></alternate_background>"));
    dialog.SetAlternateBackground(2, true);
    // The alternate face covers the whole button.
    EXPECT_EQ(CountPixels(dialog.m_dibBack, kDisabled), 26 * 21);
    dialog.SetAlternateBackground(2, false);
    EXPECT_EQ(CountPixels(dialog.m_dibBack, kDisabled), 0);

    CDib grey = Plain(4, 4, 33, 8);
    grey.SetGrayPalette();
    // The first picture is the face at rest; the grey ones serve the other states.
    const std::vector pictures{Plain(8, 8, kThumb), grey, grey, grey, grey};
    // The rectangle gives only a corner, and the size comes from the 8 by 8 picture.
    EXPECT_EQ(dialog.AddButton(9, pictures, {200, 100, 0, 0}), -1);
    // The id is already in use, so this adds nothing and the button stays at 200,100.
    EXPECT_EQ(dialog.AddButton(9, pictures, {}), 0);
    dialog.CreateBackground(true);
    EXPECT_EQ(CountPixels(dialog.m_dibBack, kThumb, {200, 100, 208, 108}), 64);
    dialog.Click(204, 104);
    // The pointer rests on the button after the click, so a grey picture shows. Its 8-bit value 33
    // goes through the palette to RGB(33, 33, 33).
    EXPECT_EQ(CountPixels(dialog.m_dibBack, RGB(33, 33, 33)), 64);
    dialog.RemoveButton(9);
    // The removed button no longer answers, so the list keeps its single click.
    dialog.Click(204, 104);
    EXPECT_EQ(dialog.clicks, std::vector{9});
}

TEST(SkinItems, TheStandardLookIgnoresTheSkin)
{
    Skinned dialog;
    // Set before Open, so that the window is created without the skin.
    dialog.m_bStandardLook = true;
    dialog.Open(kButton);
    dialog.Click(20, 30);
    EXPECT_TRUE(dialog.clicks.empty());
    EXPECT_EQ(dialog.m_nTimerId, 0u);
    // The window keeps its ordinary frame, which makes the client area narrower than the window.
    EXPECT_LT(CClientRect(&dialog).Width(), CWindowRect(&dialog).Width());
    EXPECT_EQ(test::CaptureClient(dialog).GetPixel(20, 30), ::GetSysColor(COLOR_BTNFACE));
}
