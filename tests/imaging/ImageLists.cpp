/*
 * Checks image lists made from PNG resources by drawing their images over a known background and
 * counting pixels of exact colours. Drawn supplies the picture for the list tests, while the
 * ButtonImage fixture holds a live push button and asks it what it was given. The expected counts
 * follow from the 8 by 8 squares of the strip and the image size asked for.
 */
#include <quillex/imaging/ImageFiles.h>
#include <quillex/imaging/ImageLists.h>
#include <support/Support.h>

namespace
{

constexpr int kStrip = 1, kPalettePicture = 2, kMissing = 3;
constexpr COLORREF kBackground = RGB(10, 20, 30), kYellow = RGB(255, 255, 0);
constexpr COLORREF kSquares[] = {RGB(255, 0, 0), RGB(0, 255, 0), RGB(0, 0, 255)};
const CRect kSquare(0, 0, 8, 8);

// The background is filled before the image is drawn, so pixels the image leaves transparent keep
// kBackground and can be counted. Locals go in reverse order, so the selection ends before the
// bitmap and then the DC are released.
CDib Drawn(const CImageList& list, int index)
{
    int width = 0, height = 0;
    ::ImageList_GetIconSize(list, &width, &height);
    const CWindowDC screen(nullptr);
    const qx::UniqueMemoryDC dc(::CreateCompatibleDC(screen));
    const qx::UniqueGdi<HBITMAP> bitmap(::CreateCompatibleBitmap(screen, width, height));
    const qx::ScopedSelect selection(dc.Get(), bitmap.Get());
    const CRect area(0, 0, width, height);
    CDC::FromHandle(dc.Get())->FillSolidRect(area, kBackground);
    EXPECT_TRUE(::ImageList_Draw(list, index, dc.Get(), 0, 0, ILD_TRANSPARENT));
    return test::CaptureDC(dc.Get(), area);
}

class ButtonImage : public testing::Test
{
protected:
    void SetUp() override { m_button.Create("Play", WS_CHILD | WS_VISIBLE, CRect(10, 10, 130, 50), &m_host, 1); }

    void ExpectShown(const CImageList& list, int margin, UINT alignment, const char* caption)
    {
        BUTTON_IMAGELIST shown{};
        m_button.SendMessage(BCM_GETIMAGELIST, 0, reinterpret_cast<LPARAM>(&shown));
        // The button reports the handle of the very list it was given, so the list must live as
        // long as the button shows it.
        EXPECT_EQ(shown.himl, list.GetSafeHandle());
        EXPECT_EQ(CRect(shown.margin), CRect(margin, margin, margin, margin));
        EXPECT_EQ(shown.uAlign, alignment);
        EXPECT_EQ(test::TextOf(m_button), caption);
    }

    // Declared before the button, so the parent is destroyed after its child's object.
    test::HostWindow m_host;
    CButton m_button;
};

} // namespace

TEST(ImageList, CutsAStripAndKeepsItsTransparency)
{
    CImageList list;
    for (const int height : {16, 20})
    {
        // The same list is filled again for the second height, and must then hold 3 images rather
        // than 6.
        ASSERT_TRUE(Create32BitImageList(list, kStrip, "PNG", 16, height));
        ASSERT_EQ(list.GetImageCount(), 3);
        for (int index = 0; index < 3; ++index)
        {
            const CDib image = Drawn(list, index);
            EXPECT_EQ(test::CountPixels(image, kSquares[index], kSquare), 64);
            // Everything outside the square stays background: 16 * 16 - 64 = 192 pixels, then 16 *
            // 20 - 64 = 256.
            EXPECT_EQ(test::CountPixels(image, kBackground), 16 * height - 64);
        }
    }
    // Three images of 16 fill 48 pixels, so a width of 49 finds no whole image. That is success
    // with an empty list, unlike a zero size or a missing resource.
    EXPECT_TRUE(Create32BitImageList(list, kStrip, "PNG", 49, 16));
    EXPECT_EQ(list.GetImageCount(), 0);
    EXPECT_FALSE(Create32BitImageList(list, kStrip, "PNG", 0, 16));
    EXPECT_FALSE(Create32BitImageList(list, kStrip, "PNG", 16, 0));
    EXPECT_FALSE(Create32BitImageList(list, kMissing, "PNG", 16, 16));
}

TEST(ImageList, ShowsAPalettePictureOpaqueAndUpright)
{
    CImageList list;
    ASSERT_TRUE(Create32BitImageList(list, kPalettePicture, "PNG", 16, 18));
    const CDib image = Drawn(list, 0);
    // The bottom of a CRect is exclusive, so this covers rows 4 to 15.
    EXPECT_EQ(test::CountPixels(image, kYellow, CRect(0, 4, 16, 16)), 16 * 12);
    EXPECT_EQ(test::CountPixels(image, kBackground), 16 * 2);
}

TEST(ImageList, TakesPicturesUntilOneIsMissing)
{
    const struct
    {
        std::vector<int> ids;
        bool result;
        int count;
    } cases[] = {{{kPalettePicture, kPalettePicture, -1}, true, 2},
                 {{kPalettePicture, kMissing, kPalettePicture, -1}, false, 1},
                 {{-1}, false, 0}};
    for (const auto& [ids, result, count] : cases)
    {
        CImageList list;
        // Only a pointer is passed, so the -1 marks the end of the ids. A missing picture gives
        // false but keeps those added before it, and no pictures at all is also false.
        EXPECT_EQ(CreateImageListFromPNGs(list, ids.data()), result);
        EXPECT_EQ(list.GetImageCount(), count);
    }
}

TEST_F(ButtonImage, ComesFromAResource)
{
    CImageList list;
    EXPECT_FALSE(SetButtonBitmapFromPNG(list, kMissing, &m_button, false));
    ASSERT_TRUE(SetButtonBitmapFromPNG(list, kStrip, &m_button, true));
    ExpectShown(list, 2, BUTTON_IMAGELIST_ALIGN_LEFT, "Play");
    // Passing false clears the caption, so the case that keeps it has to come first.
    ASSERT_TRUE(SetButtonBitmapFromPNG(list, kStrip, &m_button, false));
    ExpectShown(list, 0, BUTTON_IMAGELIST_ALIGN_CENTER, "");

    const CDib shown = test::CaptureClient(m_button);
    test::Snapshot("button-image", shown);
    EXPECT_EQ(test::CountPixels(shown, kSquares[1]), 64);
}

TEST_F(ButtonImage, ComesFromAToolbarStrip)
{
    CDib colour, alpha;
    ASSERT_TRUE(LoadDibFromResource(&colour, &alpha, kStrip, "PNG", nullptr));
    const std::unique_ptr<CImageList> list(AddToolbarImageToButton(&colour, &alpha, 16, 2, &m_button, 5));
    ExpectShown(*list, 5, BUTTON_IMAGELIST_ALIGN_LEFT, "Play");
    // Index 2 picks the third square, which becomes image 0 of the new list.
    EXPECT_EQ(test::CountPixels(Drawn(*list, 0), kSquares[2], kSquare), 64);

    // Index 3 lies past the last image, yet a list still comes back and its image draws nothing. A
    // zero width gives null instead.
    const std::unique_ptr<CImageList> beyond(AddToolbarImageToButton(&colour, &alpha, 16, 3, &m_button, 0));
    EXPECT_EQ(test::CountPixels(Drawn(*beyond, 0), kBackground), 16 * 16);
    EXPECT_EQ(AddToolbarImageToButton(&colour, &alpha, 0, 0, &m_button, 0), nullptr);
}
