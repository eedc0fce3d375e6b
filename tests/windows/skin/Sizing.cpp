/*
 * Checks how a skinned window gets its size and shape, and how its items and child controls
 * follow. A skin without resize bands pins the window to the picture; with bands, the columns and
 * rows inside them stretch and whatever lies beyond them moves. Expected places are worked out
 * from the 300 x 200 faces and the stripe that SkinFolder draws. Scale and control offset are set
 * before Open, because loading and creating the window use them.
 */
#include "Skins.h"

namespace
{

// The window rectangle comes in screen coordinates and is converted to the dialog's client area,
// so results do not depend on where the dialog stands.
CRect PlaceOf(const CWnd& dialog, int id)
{
    CRect rect = CWindowRect(dialog.GetDlgItem(id));
    dialog.ScreenToClient(rect);
    return rect;
}

int FontHeightOf(const CWnd& dialog, int id)
{
    LOGFONTA font{};
    dialog.GetDlgItem(id)->GetFont()->GetLogFont(&font);
    return font.lfHeight;
}

} // namespace

TEST(SkinSizing, WithoutBandsTheWindowHasThePicturesSizeAndShape)
{
    Skinned dialog;
    dialog.Open("<item id='2' type='caption'><rect>0,0,299,9</rect></item>"
                "<item id='3' type='sizebar'><rect>290,190,299,199</rect></item>");
    dialog.Resize(400, 100);
    EXPECT_EQ(CWindowRect(&dialog).Size(), CSize(300, 200));
    EXPECT_EQ(CClientRect(&dialog).Size(), CSize(300, 200));

    CRgn region;
    region.CreateRectRgn(0, 0, 0, 0);
    // Pixel (0, 0) has an alpha value of 127 and is cut out, which makes the region more than a
    // plain rectangle.
    ASSERT_EQ(dialog.GetWindowRgn(region), COMPLEXREGION);
    EXPECT_FALSE(region.PtInRegion({0, 0}));
    EXPECT_TRUE(region.PtInRegion({1, 0}) && region.PtInRegion({0, 1}) && region.PtInRegion({299, 199}));

    const auto hit = [&](CPoint point) {
        dialog.ClientToScreen(&point);
        return dialog.SendMessage(WM_NCHITTEST, 0, MAKELPARAM(point.x, point.y));
    };
    EXPECT_EQ(hit({5, 5}), HTCAPTION);
    EXPECT_EQ(hit({295, 195}), HTBOTTOMRIGHT);
    EXPECT_EQ(hit({50, 50}), HTCLIENT);
    dialog.m_bNoSizeGrip = dialog.m_bDragAnywhere = true;
    EXPECT_EQ(hit({295, 195}), HTCLIENT);
    EXPECT_EQ(hit({50, 50}), HTCAPTION);
}

TEST(SkinSizing, BandsStretchTheFaceAndMoveItemsAndControls)
{
    SkinnedWithControls dialog;
    // The bands cover columns 100 to 120 and rows 50 to 60. At 400 x 230 they take up the extra
    // 100 columns and 30 rows, so the control at (200, 120) moves to (300, 150) and keeps its size
    // of 60 x 20. Item 3 ends inside the column band, at 110, and that edge moves by the full 100
    // to 210.
    dialog.Open("<resize><horz>100,0,120,100</horz><horz>100,100,120,200</horz>"
                "<vert>0,50,150,60</vert><vert>150,50,300,60</vert></resize>"
                "<item id='2' type='control'><rect>200,120,259,139</rect></item>"
                "<item id='3' type='user'><rect>90,10,109,19</rect></item>");
    dialog.m_items[2].m_pControl = dialog.GetDlgItem(IDC_ENTRY);
    dialog.Resize(400, 230);
    EXPECT_EQ(PlaceOf(dialog, IDC_ENTRY), CRect(300, 150, 360, 170));
    dialog.m_items[2].m_pControl = nullptr;
    EXPECT_EQ(dialog.m_items[3].m_rect, CRect(90, 10, 210, 20));
    // The stripe fills the stretched columns, so it grows from 20 to 120 wide and stays 10 high:
    // 1200 pixels.
    EXPECT_EQ(test::CountPixels(dialog.m_dibBack, kStripe, {100, 220, 220, 230}), 1200);
    EXPECT_EQ(test::CountPixels(dialog.m_dibBack, kNormal), 400 * 230 - 1200);
    test::Snapshot("skin-stretched", test::CaptureClient(dialog));

    // While the user drags, the timer rebuilds the faces, and the limits wait for the end.
    dialog.SendMessage(WM_ENTERSIZEMOVE);
    dialog.Resize(250, 150);
    EXPECT_EQ(dialog.m_dibBack.GetWidth(), 400);
    EXPECT_TRUE(test::WaitUntil([&] { return dialog.m_dibBack.GetWidth() == 250; }));
    dialog.SendMessage(WM_EXITSIZEMOVE);
    // The bands can shrink to nothing but no further, which leaves 300 - 20 = 280 by 200 - 10 =
    // 190 as the smallest size.
    EXPECT_EQ(dialog.m_dibBack.GetRect(), CRect(0, 0, 280, 190));
}

TEST(SkinWithControls, ShiftsShrinksAndColoursItsControls)
{
    SkinnedWithControls whole, half;
    whole.m_dScale = 1.2;
    whole.Open("");
    // A scale above 1 does not enlarge the window: it keeps the size of the faces.
    EXPECT_EQ(CClientRect(&whole).Size(), CSize(300, 200));
    const CRect place = PlaceOf(whole, IDC_CAPTION);
    const int fontHeight = FontHeightOf(whole, IDC_CAPTION);
    EXPECT_EQ(test::CaptureClient(whole).GetPixel(place.right - 1, place.bottom - 1), kNormal);
    EXPECT_TRUE(whole.m_mapBrushes.contains(IDC_CAPTION));
    EXPECT_FALSE(whole.m_mapBrushes.contains(IDC_ENTRY));

    half.m_dScale = 0.5;
    half.m_ptControlOffset = {20, 40};
    half.Open("<item id='2'><rect>20,40,119,59</rect></item>");
    EXPECT_EQ(CClientRect(&half).Size(), CSize(150, 100));
    EXPECT_EQ(half.m_items[2].m_rect, CRect(10, 20, 60, 30));
    // At half size the stripe covers columns 50 to 60 and rows 95 to 100.
    EXPECT_EQ(half.At(55, 97), kStripe);
    EXPECT_EQ(FontHeightOf(half, IDC_CAPTION), fontHeight / 2);

    CSkinWithControlsDialog::ResizeDialogControls(&whole, 0.5);
    const CRect halved(place.left / 2, place.top / 2, place.right / 2, place.bottom / 2);
    EXPECT_EQ(PlaceOf(whole, IDC_CAPTION), halved);
    // The offset is scaled too: {20, 40} moves the halved control by (10, 20).
    EXPECT_EQ(PlaceOf(half, IDC_CAPTION), halved + CPoint(10, 20));
}
