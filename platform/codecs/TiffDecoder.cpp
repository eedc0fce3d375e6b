/*
 * Decodes TIFF pictures with libtiff, which reads from memory through a set of callbacks. Libtiff
 * converts every picture to 32-bit colours, so some tags are altered in the opened file beforehand
 * to keep what that conversion would lose: straight alpha and palette indices. Pictures with one
 * sample per pixel are read as colours into a temporary bitmap and then reduced to 8 bits.
 * Everything else is read directly and put into the channel order and straight alpha of the
 * bitmap.
 */
#include "Decoders.h"
#include "Pixels.h"

#include <tiffio.h>

using namespace codecs;

namespace
{

using UniqueTiff = qx::Unique<TIFF*, TIFFClose>;

// A damaged size field can ask for a huge block. The limit is what the largest picture takes at
// four bytes a pixel.
constexpr tmsize_t kLargestAllocation = CBmp::kMostPixels * sizeof(RGBQUAD);
// Takes an 8-bit level to 16 bits.
constexpr int kWiden = 0x101;

// The bytes as the file that libtiff expects, in which one may also seek past the end.
struct MemoryFile
{
    qx::Bytes bytes;
    toff_t position = 0;

    static MemoryFile& Of(thandle_t handle) { return *static_cast<MemoryFile*>(handle); }
    static toff_t Size(thandle_t handle) { return Of(handle).bytes.size(); }
    static tmsize_t Write(thandle_t, void*, tmsize_t) { return 0; }
    // Nothing to free, since the structure only refers to the bytes.
    static int Close(thandle_t) { return 0; }

    static tmsize_t Read(thandle_t handle, void* target, tmsize_t count)
    {
        qx::ByteReader reader(Of(handle).bytes);
        reader.Seek(Of(handle).position);
        // libtiff may ask for more than is left and judges by the returned count.
        const qx::Bytes taken = reader.Take(std::min<size_t>(count, reader.Remaining()));
        std::ranges::copy(taken, static_cast<BYTE*>(target));
        Of(handle).position += taken.size();
        return taken.size();
    }

    static toff_t Seek(thandle_t handle, toff_t offset, int origin)
    {
        toff_t& position = Of(handle).position;
        // A step backwards arrives as a huge unsigned offset and wraps to the right place: with
        // 100 bytes, -4 from the end gives 96.
        return position = offset + (origin == SEEK_CUR ? position : origin == SEEK_END ? Size(handle) : 0);
    }
};

// Failures show in the results of the calls; libtiff's own handlers would print them.
int KeepQuiet(TIFF*, void*, const char*, const char*, va_list)
{
    // A nonzero result tells libtiff that the message is dealt with, so it does not call its
    // global handlers.
    return 1;
}

UniqueTiff Open(MemoryFile& file)
{
    const qx::Unique<TIFFOpenOptions*, TIFFOpenOptionsFree> options(TIFFOpenOptionsAlloc());
    if (!options)
        return {};
    TIFFOpenOptionsSetMaxSingleMemAlloc(options.Get(), kLargestAllocation);
    TIFFOpenOptionsSetErrorHandlerExtR(options.Get(), KeepQuiet, nullptr);
    TIFFOpenOptionsSetWarningHandlerExtR(options.Get(), KeepQuiet, nullptr);
    // With no mapping callbacks, libtiff gets its data through Read and Seek.
    return UniqueTiff(TIFFClientOpenExt("", "r", &file, MemoryFile::Read, MemoryFile::Write, MemoryFile::Seek,
                                        MemoryFile::Close, MemoryFile::Size, nullptr, nullptr, options.Get()));
}

template <class T>
T FieldOf(TIFF* tiff, ttag_t tag)
{
    // T must be exactly the type that libtiff stores for the tag, as it writes through an untyped
    // pointer. The value stays zero if the tag is missing and has no default.
    T value{};
    TIFFGetFieldDefaulted(tiff, tag, &value);
    return value;
}

enum class Alpha
{
    kNone,
    kStraight,
    kPremultiplied
};

// libtiff would multiply straight alpha into the colours, which loses them. It is told that this is done already.
Alpha ClaimAlpha(TIFF* tiff)
{
    std::uint16_t count = 0, *stored = nullptr;
    // Only the first extra sample is looked at. Any kind but associated alpha counts as straight,
    // the unspecified one included.
    if (!TIFFGetField(tiff, TIFFTAG_EXTRASAMPLES, &count, &stored) || count == 0)
        return Alpha::kNone;
    if (stored[0] == EXTRASAMPLE_ASSOCALPHA)
        return Alpha::kPremultiplied;
    // The stored array belongs to libtiff, so a copy is changed and set.
    std::vector<std::uint16_t> kinds(stored, stored + count);
    kinds[0] = EXTRASAMPLE_ASSOCALPHA;
    TIFFSetField(tiff, TIFFTAG_EXTRASAMPLES, count, kinds.data());
    return Alpha::kStraight;
}

// Puts a grey ramp in the colour map's place, so that libtiff, which only gives colours, gives the indices.
void ClaimPalette(TIFF* tiff, CBmp::Palette& palette)
{
    const int bits = FieldOf<std::uint16_t>(tiff, TIFFTAG_BITSPERSAMPLE);
    std::uint16_t *red = nullptr, *green = nullptr, *blue = nullptr;
    // The depth is tested first, which limits the count below to 256.
    Require(IsIndexDepth(bits) && TIFFGetField(tiff, TIFFTAG_COLORMAP, &red, &green, &blue), "Unusable TIFF palette.");

    // Some old writers store 8-bit levels.
    const int count = 1 << bits;
    const auto isWide = [count](const std::uint16_t* levels) {
        return *std::max_element(levels, levels + count) > 255;
    };
    // 16-bit levels keep their high byte, so 0xFFFF gives 255. One wide level in any channel makes
    // the whole map wide.
    const int shift = isWide(red) || isWide(green) || isWide(blue) ? 8 : 0;
    std::vector<std::uint16_t> ramp(count);
    for (int i = 0; i < count; ++i)
    {
        palette[i] = Colour(red[i] >> shift, green[i] >> shift, blue[i] >> shift);
        // Index 3 becomes 0x0303, which libtiff reduces to the level 3 again.
        ramp[i] = i * kWiden;
    }
    // Must follow the loop, because red, green and blue point into the map that is replaced here.
    TIFFSetField(tiff, TIFFTAG_COLORMAP, ramp.data(), ramp.data(), ramp.data());
}

void ReadColours(TIFF* tiff, CBmp& bitmap)
{
    // Has to come before the read, which acts on the changed tag.
    const Alpha alpha = ClaimAlpha(tiff);
    bitmap.Create(FieldOf<std::uint32_t>(tiff, TIFFTAG_IMAGEWIDTH), FieldOf<std::uint32_t>(tiff, TIFFTAG_IMAGELENGTH),
                  32, alpha != Alpha::kNone);
    Require(TIFFReadRGBAImageOriented(tiff, bitmap.GetWidth(), bitmap.GetHeight(),
                                      reinterpret_cast<std::uint32_t*>(bitmap.GetBits()), ORIENTATION_TOPLEFT, true),
            "The TIFF picture is damaged or of an unsupported kind.");

    for (RGBQUAD& pixel : bitmap.GetPixels())
    {
        // libtiff puts red in the first byte, where RGBQUAD keeps blue. The names follow the
        // contents, and Colour restores the order.
        const auto [red, green, blue, cover] = pixel;
        const auto straight = [&, most = cover](BYTE level) {
            // Level 64 under cover 128 gives (64 * 255 + 64) / 128 = 128. The minimum keeps a
            // level above its cover from passing 255, and a cover of 0 is not divided by.
            return alpha == Alpha::kPremultiplied && most > 0 ? ScaleToByte(std::min(level, most), most) : level;
        };
        pixel = Colour(straight(red), straight(green), straight(blue), cover);
    }
}

void ReadIndices(TIFF* tiff, bool hasPalette, CBmp& bitmap)
{
    CBmp::Palette palette{};
    if (hasPalette)
        ClaimPalette(tiff, palette);
    CBmp greys;
    ReadColours(tiff, greys);
    bitmap.Create(greys.GetWidth(), greys.GetHeight(), 8, false);
    // With the ramp in place, all three channels equal the index, so any of them would do.
    std::ranges::transform(greys.GetPixels(), bitmap.GetBits(), &RGBQUAD::rgbRed);
    if (hasPalette)
        bitmap.GetPalette() = palette;
}

} // namespace

void CTIFFDecoder::DoDecode(CBmp& bitmap, CDataSource& source)
{
    // Declared before the handle, so it outlives the TIFFClose that still uses it.
    MemoryFile file{source.Rest()};
    const UniqueTiff tiff = Open(file);
    Require(bool(tiff), "The TIFF directory is damaged.");

    if (FieldOf<std::uint16_t>(tiff.Get(), TIFFTAG_SAMPLESPERPIXEL) == 1)
        ReadIndices(tiff.Get(), FieldOf<std::uint16_t>(tiff.Get(), TIFFTAG_PHOTOMETRIC) == PHOTOMETRIC_PALETTE, bitmap);
    else
        ReadColours(tiff.Get(), bitmap);
}
