/*
 * Turns packed rows and raw alpha bytes into the pixels of a CBmp, with no state kept between
 * calls.
 */
#include "Pixels.h"

#include "PicDecoder.h"

namespace codecs
{

RGBQUAD From555(unsigned word)
{
    constexpr unsigned kMost = 31;
    const auto channel = [word](int shift) { return ScaleToByte(word >> shift & kMost, kMost); };
    return Colour(channel(10), channel(5), channel(0));
}

void UnpackIndices(qx::Bytes row, int bits, CBmp& bitmap, int y)
{
    // Ten pixels of 1 bit need (10 + 7) / 8 = 2 bytes. The width is widened first, so the product
    // is not taken in int.
    Require(row.size() >= (size_t(bitmap.GetWidth()) * bits + 7) / 8, "A row is shorter than the picture is wide.");
    BYTE* const line = bitmap.GetLine(y);
    for (int x = 0; x < bitmap.GetWidth(); ++x)
        line[x] = IndexAt(row, bits, x);
}

void MakeOpaque(CBmp& bitmap)
{
    for (RGBQUAD& pixel : bitmap.GetPixels())
        pixel.rgbReserved = CBmp::kOpaque;
    bitmap.SetHasAlpha(false);
}

void GuessWhetherAlphaIsMeant(CBmp& bitmap)
{
    if (std::ranges::any_of(bitmap.GetPixels(), &RGBQUAD::rgbReserved))
        bitmap.SetHasAlpha(true);
    else
        MakeOpaque(bitmap);
}

} // namespace codecs
