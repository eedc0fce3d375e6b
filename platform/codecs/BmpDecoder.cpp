#include "Decoders.h"
#include "Pixels.h"

#include <bit>

using namespace codecs;

namespace
{

constexpr DWORD kAlphaBitFields = 6;
// The second kind of OS/2 header may end after the depth.
constexpr DWORD kShortestInfoHeader = 16;

// What may follow a count of zero in run-length data. Larger values count literal pixels.
enum Escape
{
    kEndOfLine,
    kEndOfBitmap,
    kDelta
};

struct Masks
{
    DWORD red, green, blue, alpha;
};

constexpr Masks k555{0x7C00, 0x03E0, 0x001F, 0};
constexpr Masks k888{0xFF0000, 0x00FF00, 0x0000FF, 0};

// As the longer headers begin.
struct Header : BITMAPINFOHEADER
{
    Masks masks;

    bool IsCore() const { return biSize == sizeof(BITMAPCOREHEADER); }
    bool HasBitFields() const { return biCompression == BI_BITFIELDS || biCompression == kAlphaBitFields; }
    bool IsRunLength() const { return biCompression == BI_RLE8 || biCompression == BI_RLE4; }
    int LineOf(int storedRow) const { return biHeight < 0 ? storedRow : biHeight - 1 - storedRow; }
};

// Leaves the source at the palette.
Header ReadHeader(CDataSource& source)
{
    Header header{};
    header.biSize = qx::ByteReader(source.Rest()).U32();
    if (header.IsCore())
    {
        const auto core = source.Read<BITMAPCOREHEADER>();
        header.biWidth = core.bcWidth;
        header.biHeight = core.bcHeight;
        header.biBitCount = core.bcBitCount;
        return header;
    }

    Require(header.biSize >= kShortestInfoHeader, "Unknown kind of bitmap header.");
    const qx::Bytes stored = source.Take(header.biSize);
    std::memcpy(&header, stored.data(), std::min(stored.size(), sizeof header));
    if (header.HasBitFields() && header.biSize == sizeof(BITMAPINFOHEADER))
    {
        header.masks = {source.Read<DWORD>(), source.Read<DWORD>(), source.Read<DWORD>()};
        if (header.biCompression == kAlphaBitFields)
            header.masks.alpha = source.Read<DWORD>();
    }
    return header;
}

bool IsSupported(const Header& header)
{
    const int bits = header.biBitCount;
    if (header.HasBitFields())
        return bits == 16 || bits == 32;
    if (header.IsRunLength())
        return bits == (header.biCompression == BI_RLE8 ? 8 : 4);
    return header.biCompression == BI_RGB && (IsIndexDepth(bits) || bits == 16 || bits == 24 || bits == 32);
}

void ReadPalette(CDataSource& source, const Header& header, DWORD pixelOffset, CBmp::Palette& palette)
{
    const DWORD entrySize = header.IsCore() ? sizeof(RGBTRIPLE) : sizeof(RGBQUAD);
    const DWORD most = 1 << header.biBitCount;
    DWORD count = header.biClrUsed ? std::min(header.biClrUsed, most) : most;
    if (pixelOffset >= source.Position())
        count = std::min<DWORD>(count, (pixelOffset - source.Position()) / entrySize);

    palette.fill(kBlack);
    for (DWORD index = 0; index < count; ++index)
    {
        const qx::Bytes entry = source.Take(entrySize);
        palette[index] = Colour(entry[2], entry[1], entry[0]);
    }
}

// Gives the bits under a mask as a level of 0 to 255.
class Field
{
public:
    Field(DWORD mask, BYTE whenAbsent)
        : m_shift(mask ? std::max<int>(std::countr_zero(mask), int(std::bit_width(mask)) - 8) : 0),
          m_most(mask >> m_shift)
    {
        for (DWORD level = 0; level <= m_most; ++level)
            m_levels[level] = mask ? ScaleToByte(level, m_most) : whenAbsent;
    }

    BYTE operator()(DWORD pixel) const { return m_levels[pixel >> m_shift & m_most]; }

private:
    int m_shift;
    DWORD m_most;
    BYTE m_levels[256];
};

qx::Bytes TakeRow(CDataSource& source, const Header& header)
{
    return source.Take((std::uint64_t(header.biWidth) * header.biBitCount + 31) / 32 * 4);
}

void ReadColours(CDataSource& source, const Header& header, CBmp& bitmap)
{
    const int pixelSize = header.biBitCount / 8;
    Masks masks = header.HasBitFields() ? header.masks : pixelSize == 2 ? k555 : k888;
    if (!header.HasBitFields() && pixelSize == 4)
        masks.alpha = 0xFF000000;

    const Field red(masks.red, 0), green(masks.green, 0), blue(masks.blue, 0), alpha(masks.alpha, CBmp::kOpaque);
    for (int row = 0; row < bitmap.GetHeight(); ++row)
    {
        const BYTE* stored = TakeRow(source, header).data();
        for (RGBQUAD& pixel : bitmap.GetPixels(header.LineOf(row)))
        {
            DWORD value = 0;
            for (int byte = 0; byte < pixelSize; ++byte)
                value |= DWORD{*stored++} << 8 * byte;
            pixel = Colour(red(value), green(value), blue(value), alpha(value));
        }
    }

    if (header.HasBitFields())
        bitmap.SetHasAlpha(masks.alpha != 0);
    else if (masks.alpha)
        GuessWhetherAlphaIsMeant(bitmap);
}

void ReadRuns(CDataSource& source, const Header& header, CBmp& bitmap)
{
    const int bits = header.biBitCount, width = bitmap.GetWidth();
    int x = 0, row = 0;
    // Some writers encode the padding of a row too.
    const auto put = [&](BYTE index) {
        if (x < width)
            bitmap.GetLine(header.LineOf(row))[x++] = index;
    };

    while (row < bitmap.GetHeight())
    {
        const BYTE count = source.U8(), value = source.U8();
        if (count > 0)
        {
            for (int i = 0; i < count; ++i)
                put(IndexAt({&value, 1}, bits, i % (8 / bits)));
        }
        else if (value == kEndOfBitmap)
            return;
        else if (value == kEndOfLine)
        {
            x = 0;
            ++row;
        }
        else if (value == kDelta)
        {
            x = std::min(x + source.U8(), width);
            row += source.U8();
        }
        else
        {
            const qx::Bytes literal = source.Take((value * bits + 15) / 16 * 2);
            for (int i = 0; i < value; ++i)
                put(IndexAt(literal, bits, i));
        }
    }
}

} // namespace

void CBmpDecoder::DoDecode(CBmp& bitmap, CDataSource& source)
{
    const DWORD pixelOffset = source.Read<BITMAPFILEHEADER>().bfOffBits;
    const Header header = ReadHeader(source);
    Require(IsSupported(header), "Unsupported bitmap depth or compression.");

    const bool indexed = IsIndexDepth(header.biBitCount);
    bitmap.Create(header.biWidth, std::llabs(header.biHeight), indexed ? 8 : 32, false);
    if (indexed)
        ReadPalette(source, header, pixelOffset, bitmap.GetPalette());
    source.Seek(std::max<size_t>(pixelOffset, source.Position()));

    if (header.IsRunLength())
        ReadRuns(source, header, bitmap);
    else if (!indexed)
        ReadColours(source, header, bitmap);
    else
        for (int row = 0; row < bitmap.GetHeight(); ++row)
            UnpackIndices(TakeRow(source, header), header.biBitCount, bitmap, header.LineOf(row));
}
