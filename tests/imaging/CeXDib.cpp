/*
 * Tests the palette-based picture class: drawing, blending, copying, writing BMP files and
 * refusing input out of range. Most tests start from one small sample picture. Results are checked
 * as pixels on a canvas, as file bytes and through ImageMagick's convert.
 */
#include "DibBytes.h"

using namespace test;

namespace
{

// 3 x 2, red but for a blue top-right pixel.
CCeXDib Sample()
{
    CCeXDib picture;
    picture.Create(3, 2, 8);
    picture.SetGrayPalette();
    picture.SetPaletteIndex(5, 200, 0, 0);
    picture.SetPaletteIndex(6, 0, 0, 100);
    picture.Clear(5);
    picture.SetPixelIndex(2, 0, 6);
    // Row 2 lies below the picture, so this call must change nothing.
    picture.SetPixelIndex(0, 2, 6);
    return picture;
}

TEST(CeXDib, DrawsItsBlendedPaletteAndCopiesAreIndependent)
{
    CBitmapDC canvas(8, 4);
    // Counted after the canvas is made and before the pictures, so any difference later is an
    // object that they left behind.
    const int objects = CountGdiObjects();
    {
        CCeXDib picture = Sample();
        picture.Draw(canvas, 1, 1);
        picture.Clone(&picture);
        CCeXDib blended = picture;
        blended.BlendPalette(RGB(0, 100, 0), 25);
        blended.Copy(canvas, 0, 0);
        blended.Draw(canvas, 4, 1);
    }
    EXPECT_EQ(CountGdiObjects(), objects);
    // The sample has six pixels, and one of them is blue.
    EXPECT_EQ(CountPixels(CaptureDC(canvas, CRect(0, 0, 8, 4)), RGB(200, 0, 0)), 5);
    EXPECT_EQ(canvas.GetPixel(3, 1), RGB(0, 0, 100));
    // A blend of 25 percent gives 200 * 0.75 = 150 red and 100 * 0.25 = 25 green.
    EXPECT_EQ(canvas.GetPixel(4, 2), RGB(150, 25, 0));
}

TEST(CeXDib, WritesAStandardFileAndReportsFailure)
{
    const TempFolder folder;
    const CCeXDib picture = Sample();
    ASSERT_TRUE(picture.WriteBMP(folder / "a.bmp"));
    // 14 + 40 bytes of headers, 256 palette entries of 4 bytes and two rows padded to 4 bytes: 54
    // + 1024 + 8.
    EXPECT_EQ(ReadBytes(folder / "a.bmp").size(), 1086u);
    EXPECT_EQ(folder.Run("convert a.bmp -format '%[hex:p{2,0}] %[hex:p{2,1}]' info:"), "000064 C80000");
    EXPECT_FALSE(picture.WriteBMP(folder / "missing\\a.bmp"));
    EXPECT_FALSE(CCeXDib().WriteBMP(folder / "b.bmp"));

    // This device opens, and then has no room.
    const char* const full = "\\\\?\\unix\\dev\\full";
    ASSERT_TRUE(qx::UniqueHandle(::CreateFileA(full, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr)));
    EXPECT_FALSE(picture.WriteBMP(full));
}

TEST(CeXDib, RefusesWhatWouldOverrunIt)
{
    CCeXDib picture;
    ASSERT_TRUE(picture.Create(32, 1, 1));
    picture.Clear(0);
    picture.SetPixelIndex(0, 0, 1);
    // At one bit per pixel the row has only four bytes, so writing a whole byte at index 31 would
    // run past it. Palette entry 2 does not exist either.
    picture.SetPixelIndex(31, 0, 1);
    picture.SetPaletteIndex(2, 9, 9, 9);
    EXPECT_EQ(picture.GetBits()[0], 0);

    // 65536 * 65536 is 2^32, which wraps to 0 in 32 bits.
    EXPECT_EQ(picture.Create(0x10000, 0x10000, 8), nullptr);
    EXPECT_EQ(picture.Create(DWORD(-1), 1, 1), nullptr);
    // A failed Create must also drop the picture that was there before.
    EXPECT_EQ(picture.GetBits(), nullptr);
    EXPECT_EQ(picture.GetWidth(), 0u);
}

} // namespace
