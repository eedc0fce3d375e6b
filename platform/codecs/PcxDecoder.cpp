/*
 * Decodes a PCX picture into 8-bit indices or 32-bit colours. DoDecode checks the header, then
 * pulls the rows from a single RunReader and hands them to StoreColours or StoreIndices. The
 * palette is set after the pixels: from the end of the file at 8 bits per pixel, else from the
 * header. Finding the end palette skips what is left in the source, so it has to come after the
 * rows.
 */
#include "Decoders.h"
#include "Pixels.h"

using namespace codecs;

namespace
{

struct StoredColour
{
    BYTE red, green, blue;
};

// Read from the file byte for byte, so the fields need this order and no padding. The edges are
// inclusive: left 0 and right 639 make 640 columns.
struct Header
{
    BYTE maker, version, encoding, bits;
    WORD left, top, right, bottom;
    WORD resolution[2];
    StoredColour palette[16];
    BYTE reserved, planes;
    WORD bytesPerPlane, paletteKind;
    BYTE filler[58];
};
static_assert(sizeof(Header) == 128);

// A byte with both high bits set starts a run, and its low six bits are the length: 0xC5 0x07
// stands for five bytes of 7.
constexpr BYTE kRunMark = 0xC0;
constexpr BYTE kVersionWithoutPalette = 3;
constexpr WORD kGreyPaletteKind = 2;
// The palette of 256 colours ends the file, after this byte.
constexpr BYTE kPaletteMark = 0x0C;
constexpr size_t kEndPaletteSize = 1 + 256 * sizeof(StoredColour);

constexpr StoredColour kEgaPalette[16] = {{0, 0, 0},     {0, 0, 170},    {0, 170, 0},    {0, 170, 170},
                                          {170, 0, 0},   {170, 0, 170},  {170, 85, 0},   {170, 170, 170},
                                          {85, 85, 85},  {85, 85, 255},  {85, 255, 85},  {85, 255, 255},
                                          {255, 85, 85}, {255, 85, 255}, {255, 255, 85}, {255, 255, 255}};

RGBQUAD ColourOf(StoredColour stored)
{
    return Colour(stored.red, stored.green, stored.blue);
}

// A run may go on from one row into the next.
class RunReader
{
public:
    explicit RunReader(CDataSource& source) : m_source(source) {}

    BYTE Next()
    {
        // A loop, because a run of length 0 (the byte 0xC0) takes its value byte and yields
        // nothing.
        while (m_left == 0)
        {
            const BYTE first = m_source.U8();
            const bool isRun = first >= kRunMark;
            m_left = isRun ? first - kRunMark : 1;
            m_value = isRun ? m_source.U8() : first;
        }
        --m_left;
        return m_value;
    }

private:
    CDataSource& m_source;
    int m_left = 0;
    BYTE m_value = 0;
};

void StoreColours(const Header& header, qx::Bytes row, std::span<RGBQUAD> line)
{
    // The planes of a row lie one after another: with 100 bytes per plane, the green of pixel 5 is
    // at 105.
    const size_t plane = header.bytesPerPlane;
    for (size_t x = 0; x < line.size(); ++x)
        line[x] =
            Colour(row[x], row[plane + x], row[2 * plane + x], header.planes == 4 ? row[3 * plane + x] : CBmp::kOpaque);
}

// The first plane holds the lowest bits of an index.
void StoreIndices(const Header& header, qx::Bytes row, std::span<BYTE> line)
{
    // With four planes of 1 bit, the bits 1, 0, 1, 1 give the index 1 + 4 + 8 = 13. The OR needs a
    // line that starts as zeros.
    for (int plane = 0; plane < header.planes; ++plane)
        for (size_t x = 0; x < line.size(); ++x)
            line[x] |= IndexAt(row.subspan(plane * header.bytesPerPlane), header.bits, x) << plane * header.bits;
}

void ReadEndPalette(CDataSource& source, const Header& header, CBmp::Palette& palette)
{
    const qx::Bytes rest = source.Rest();
    // Without the mark, a grey picture passes and keeps the palette it has; other kinds fail.
    if (rest.size() < kEndPaletteSize || rest.last(kEndPaletteSize)[0] != kPaletteMark)
        return Require(header.paletteKind == kGreyPaletteKind, "The PCX palette is missing.");
    // Stops just past the mark: of 1000 bytes left, 232 are skipped and 768 stay for the colours.
    source.Skip(rest.size() - kEndPaletteSize + 1);
    for (RGBQUAD& entry : palette)
        entry = ColourOf(source.Read<StoredColour>());
}

void TakeHeaderPalette(const Header& header, CBmp::Palette& palette)
{
    // A header palette of 48 zero bytes counts as missing too.
    const bool absent = header.version == kVersionWithoutPalette ||
                        std::ranges::all_of(qx::AsBytes(header.palette, sizeof header.palette), std::logical_not());
    std::ranges::transform(absent ? kEgaPalette : header.palette, palette.begin(), ColourOf);
    // Entry 1 of the EGA colours is a dark blue, which would stand where a two-colour picture
    // needs white.
    if (absent && header.bits * header.planes == 1)
        palette[1] = kWhite;
}

} // namespace

void CPCXDecoder::DoDecode(CBmp& bitmap, CDataSource& source)
{
    const auto header = source.Read<Header>();
    const int width = header.right - header.left + 1, depth = header.bits * header.planes;
    const bool colours = header.bits == 8 && (header.planes == 3 || header.planes == 4);
    const bool indexed = IsIndexDepth(header.bits) && header.planes > 0 && (depth <= 4 || depth == 8);
    Require(colours || indexed, "Unsupported kind of PCX picture.");
    // Keeps the reads from each plane inside the row: 100 pixels of 1 bit need 13 bytes.
    Require(header.bytesPerPlane * 8 >= width * header.bits, "A row is shorter than the picture is wide.");
    bitmap.Create(width, header.bottom - header.top + 1, colours ? 32 : 8, depth == 32);

    RunReader runs(source);
    std::vector<BYTE> row(header.bytesPerPlane * header.planes);
    for (int y = 0; y < bitmap.GetHeight(); ++y)
    {
        std::ranges::generate(row, [&] { return runs.Next(); });
        if (colours)
            StoreColours(header, row, bitmap.GetPixels(y));
        else
            StoreIndices(header, row, {bitmap.GetLine(y), size_t(width)});
    }

    // Colour pictures have a depth of 24 or 32 here, so 8 means an indexed one.
    if (depth == 8)
        ReadEndPalette(source, header, bitmap.GetPalette());
    else if (indexed)
        TakeHeaderPalette(header, bitmap.GetPalette());
}
