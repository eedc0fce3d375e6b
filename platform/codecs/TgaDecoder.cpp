/*
 * Decodes Targa pictures, plain or run-length coded, by walking the source strictly forwards:
 * header, identification text, colour map, pixels. The header is checked first, since the later
 * steps rely on its depths being ones they can handle. Pictures with 8-bit pixels stay indexed,
 * and all others become 32-bit colours. Both ways share one pixel loop, which undoes the packets
 * and the stored orientation and hands over the raw bytes of each pixel.
 */
#include "Decoders.h"
#include "Pixels.h"

using namespace codecs;

namespace
{

#pragma pack(push, 1)
// Mirrors the 18 bytes at the start of the file. Without the packing, padding before mapStart
// would shift all later fields.
struct Header
{
    BYTE idLength, hasMap, imageType;
    WORD mapStart, mapLength;
    BYTE mapBits;
    WORD left, top, width, height;
    BYTE pixelBits, descriptor;
};
#pragma pack(pop)

enum Kind
{
    kMapped = 1,
    kTrueColour,
    kGrey
};

// In the image type.
constexpr BYTE kRunLength = 8;
// In the descriptor.
constexpr BYTE kAlphaBits = 0x0F;
constexpr BYTE kRightToLeft = 0x10;
constexpr BYTE kTopToBottom = 0x20;
// In a packet's first byte, beside its count less one.
constexpr BYTE kRepeated = 0x80;

int KindOf(const Header& header)
{
    // Type 10 is 8 + 2, so it gives kTrueColour, as the plain type 2 does.
    return header.imageType & ~kRunLength;
}

bool IsColourDepth(int bits)
{
    return bits == 15 || bits == 16 || bits == 24 || bits == 32;
}

bool IsSupported(const Header& header)
{
    if (KindOf(header) == kTrueColour)
        return IsColourDepth(header.pixelBits);
    // 8-bit map entries are grey levels, which ColourOf repeats in all three channels.
    const bool soundMap = header.hasMap && (IsColourDepth(header.mapBits) || header.mapBits == 8);
    return (KindOf(header) == kGrey || (KindOf(header) == kMapped && soundMap)) &&
           (header.pixelBits == 8 || header.pixelBits == 16);
}

// The top bit of a 16-bit colour is set too unreliably to be taken for alpha.
RGBQUAD ColourOf(qx::Bytes stored)
{
    // The size of the stored value alone selects the layout, so 15 and 16 bits are treated alike.
    switch (stored.size())
    {
    case 1:
        return Colour(stored[0], stored[0], stored[0]);
    case 2:
        return From555(MAKEWORD(stored[0], stored[1]));
    case 3:
        return Colour(stored[2], stored[1], stored[0]);
    default:
        return Colour(stored[2], stored[1], stored[0], stored[3]);
    }
}

// Has an entry for every index that a pixel can hold.
std::vector<RGBQUAD> ReadMap(CDataSource& source, const Header& header)
{
    const int entrySize = (header.mapBits + 7) / 8;
    // A map is taken from the source even when the pixels do not use it, because the pixels lie
    // behind it.
    qx::ByteReader stored(source.Take(header.hasMap ? header.mapLength * entrySize : 0));
    if (KindOf(header) != kMapped)
        return {};
    // 256 or 65536 entries, so no index needs a range check later. Those outside the stored part
    // stay black.
    std::vector<RGBQUAD> map(1 << header.pixelBits, kBlack);
    for (size_t index = header.mapStart; index < map.size() && !stored.AtEnd(); ++index)
        map[index] = ColourOf(stored.Take(entrySize));
    return map;
}

// Calls put(x, y, bytes) for each pixel. Packets may run on from one row into the next.
template <class Put>
void ReadPixels(CDataSource& source, const Header& header, Put put)
{
    int leftInPacket = 0;
    bool repeated = false;
    qx::Bytes pixel;
    for (int row = 0; row < header.height; ++row)
        for (int column = 0; column < header.width; ++column)
        {
            // Packet byte 0x83 sets the count to 3 and reads one pixel. The next three rounds
            // count down to 0 and reuse it, and the round after that finds 0 and starts a new
            // packet. Without run-length coding the count is not touched and each round reads a
            // pixel.
            const bool newPacket = (header.imageType & kRunLength) && leftInPacket-- == 0;
            if (newPacket)
            {
                const BYTE packet = source.U8();
                leftInPacket = packet & ~kRepeated;
                repeated = packet & kRepeated;
            }
            if (newPacket || !repeated)
                pixel = source.Take((header.pixelBits + 7) / 8);
            put(header.descriptor & kRightToLeft ? header.width - 1 - column : column,
                header.descriptor & kTopToBottom ? row : header.height - 1 - row, pixel);
        }
}

void ReadIndices(CDataSource& source, const Header& header, std::span<RGBQUAD> map, CBmp& bitmap)
{
    // Grey pictures come here with an empty map and leave the palette as Create made it.
    const bool hasAlpha = !map.empty() && header.mapBits == 32 && (header.descriptor & kAlphaBits);
    bitmap.Create(header.width, header.height, 8, hasAlpha);
    std::ranges::transform(map, bitmap.GetPalette().begin(), [hasAlpha](RGBQUAD entry) {
        return hasAlpha ? entry : Colour(entry.rgbRed, entry.rgbGreen, entry.rgbBlue);
    });
    ReadPixels(source, header, [&](int x, int y, qx::Bytes stored) { bitmap.GetLine(y)[x] = stored[0]; });
}

void ReadColours(CDataSource& source, const Header& header, std::span<RGBQUAD> map, CBmp& bitmap)
{
    const int kind = KindOf(header);
    // Here grey has 16 bits, a level followed by its alpha.
    const bool hasAlpha = kind == kGrey || (kind == kMapped ? header.mapBits : header.pixelBits) == 32;
    bitmap.Create(header.width, header.height, 32, hasAlpha);
    ReadPixels(source, header, [&](int x, int y, qx::Bytes stored) {
        bitmap.GetPixels(y)[x] = kind == kTrueColour ? ColourOf(stored)
                                 : kind == kMapped   ? map[MAKEWORD(stored[0], stored[1])]
                                                     : Colour(stored[0], stored[0], stored[0], stored[1]);
    });
    // The descriptor claims no alpha bits, yet some were stored, so the pixels decide once all of
    // them are in. If the descriptor does claim them, they are kept even when all are zero.
    if (hasAlpha && !(header.descriptor & kAlphaBits))
        GuessWhetherAlphaIsMeant(bitmap);
}

} // namespace

void CTGADecoder::DoDecode(CBmp& bitmap, CDataSource& source)
{
    // No true colour passes the check with 8 bits, so ReadIndices gets just mapped and grey
    // pixels.
    const auto header = source.Read<Header>();
    Require(IsSupported(header), "Unsupported kind of Targa picture.");
    source.Skip(header.idLength);
    std::vector<RGBQUAD> map = ReadMap(source, header);
    (header.pixelBits == 8 ? ReadIndices : ReadColours)(source, header, map, bitmap);
}
