/*
 * Decodes PNG data through libpng's row interface and encodes it through the simplified one. In
 * decoding, libpng pulls its bytes from a reader by callback, the picture's header decides the
 * depth of the bitmap and the conversions, and the rows then go straight into the bitmap's own
 * lines. The reading calls are made inside the Run of an ErrorTrap, which the error callback
 * springs.
 */
#include "Decoders.h"
#include "ErrorTrap.h"
#include "PicEncoder.h"
#include "Pixels.h"

#include <png.h>

using namespace codecs;

namespace
{

void OnError(png_structp png, const char* message)
{
    // libpng does not allow an error handler to return to it. The pointer is the trap given when
    // the read structure was made.
    static_cast<ErrorTrap*>(png_get_error_ptr(png))->Spring(message);
}

void IgnoreWarning(png_structp, const char*) {}

void OnRead(png_structp png, png_bytep target, size_t count)
{
    auto& reader = *static_cast<qx::ByteReader*>(png_get_io_ptr(png));
    std::ranges::copy(reader.Take(count), target);
    // png_error does not come back, so libpng does not go on with a target that was only partly
    // filled.
    if (!reader.Ok())
        png_error(png, "The PNG data is cut off.");
}

void TakePalette(png_structp png, png_infop info, CBmp::Palette& palette)
{
    png_colorp colours = nullptr;
    png_bytep alphas = nullptr;
    int colourCount = 0, alphaCount = 0;
    png_get_PLTE(png, info, &colours, &colourCount);
    png_get_tRNS(png, info, &alphas, &alphaCount, nullptr);

    // Pixels may hold indices behind a short palette. With 3 colours and 1 alpha, entry 0 takes
    // the stored alpha, entries 1 and 2 are opaque, and the rest stay black.
    palette.fill(kBlack);
    for (int i = 0; i < colourCount; ++i)
        palette[i] =
            Colour(colours[i].red, colours[i].green, colours[i].blue, i < alphaCount ? alphas[i] : CBmp::kOpaque);
}

// Makes the bitmap, and asks libpng for rows that fit it. Levels stay as stored: no gamma is applied.
void PrepareBitmap(png_structp png, png_infop info, CBmp& bitmap)
{
    const int type = png_get_color_type(png, info);
    const bool hasAlpha = (type & PNG_COLOR_MASK_ALPHA) || png_get_valid(png, info, PNG_INFO_tRNS);
    // A palette carries alpha in its entries and can stay indexed, but grey with a transparent
    // level needs alpha in each pixel and so becomes 32 bits.
    const bool indexed = type == PNG_COLOR_TYPE_PALETTE || (type == PNG_COLOR_TYPE_GRAY && !hasAlpha);
    bitmap.Create(png_get_image_width(png, info), png_get_image_height(png, info), indexed ? 8 : 32, hasAlpha);

    if (type == PNG_COLOR_TYPE_PALETTE)
    {
        TakePalette(png, info, bitmap.GetPalette());
        // Indices of fewer than 8 bits get a byte each, with their values unchanged.
        png_set_packing(png);
    }
    else
    {
        // Small greys are scaled up to 8 bits, and a tRNS colour becomes an alpha channel.
        png_set_expand(png);
        png_set_scale_16(png);
    }
    if (!indexed)
    {
        png_set_gray_to_rgb(png);
        png_set_bgr(png);
        png_set_filler(png, CBmp::kOpaque, PNG_FILLER_AFTER);
    }
    png_set_interlace_handling(png);
    png_read_update_info(png, info);
    // The row size reflects the conversions only after the update. A mismatch would let libpng
    // write past the bitmap's lines.
    Require(png_get_rowbytes(png, info) == bitmap.GetBytesPerLine(), "Unsupported kind of PNG picture.");
}

std::vector<BYTE> WithoutAlpha(const CBmp& bitmap)
{
    std::vector<BYTE> bytes(bitmap.GetPixels().size() * sizeof(RGBTRIPLE));
    std::ranges::transform(bitmap.GetPixels(), reinterpret_cast<RGBTRIPLE*>(bytes.data()), [](RGBQUAD pixel) {
        return RGBTRIPLE{pixel.rgbBlue, pixel.rgbGreen, pixel.rgbRed};
    });
    return bytes;
}

} // namespace

void CPNGDecoder::DoDecode(CBmp& bitmap, CDataSource& source)
{
    ErrorTrap trap;
    qx::ByteReader reader(source.Rest());
    png_structp png = nullptr;
    png_infop info = nullptr;
    // Runs while the trap and the reader, to which libpng holds pointers, still exist. Pointers
    // that are still null do no harm.
    const qx::ScopeExit destroy([&] { png_destroy_read_struct(&png, &info, nullptr); });

    trap.Run([&] {
        png = png_create_read_struct(PNG_LIBPNG_VER_STRING, &trap, OnError, IgnoreWarning);
        // Given a null png this returns null too, so one test covers both.
        info = png_create_info_struct(png);
        if (!info)
            raiseError(CTextException::kOutOfMemory, "Out of memory for libpng.");
        png_set_read_fn(png, &reader, OnRead);
        png_read_info(png, info);
        PrepareBitmap(png, info, bitmap);
        png_read_image(png, bitmap.GetLineArray());
        // Reads on to the closing chunk, so a file cut off behind its pixels fails as well.
        png_read_end(png, nullptr);
    });
}

std::vector<BYTE> CPNGEncoder::DoEncode(const CBmp& bitmap)
{
    png_image image{.version = PNG_IMAGE_VERSION,
                    .width = png_uint_32(bitmap.GetWidth()),
                    .height = png_uint_32(bitmap.GetHeight()),
                    .format = bitmap.HasAlpha() ? PNG_FORMAT_BGRA : PNG_FORMAT_BGR};
    const std::vector<BYTE> opaque = bitmap.HasAlpha() ? std::vector<BYTE>() : WithoutAlpha(bitmap);
    const BYTE* const pixels = bitmap.HasAlpha() ? bitmap.GetBits() : opaque.data();

    // An upper bound for the buffer. The write replaces it with the length used.
    png_alloc_size_t size = PNG_IMAGE_PNG_SIZE_MAX(image);
    std::vector<BYTE> bytes(size);
    Require(png_image_write_to_memory(&image, bytes.data(), &size, false, pixels, 0, nullptr), image.message);
    bytes.resize(size);
    return bytes;
}
