/*
 * Decodes PICT files that consist of pixel records. DoDecode finds the version and the frame, then
 * walks the opcodes: SkipSetting passes over those that draw nothing, while ReadBits and ReadJpeg
 * turn the others into a Piece, which Canvas places in the bitmap. Nothing marks where the next
 * opcode starts, so each reader must consume exactly its record's data. An opcode that draws in
 * another way is refused.
 */
#include "Decoders.h"
#include "Pixels.h"

#include <climits>

using namespace codecs;

namespace
{

// The application's own 512 bytes, and a size that is too small to mean anything.
constexpr int kBytesBeforeFrame = 512 + 2;
// The version opcode 0x11 and the version number 1, read together as one word.
constexpr WORD kVersion1 = 0x1101;
constexpr WORD kVersionOpcode = 0x0011;
constexpr short kExtendedHeader = -2;
constexpr int kHeaderSize = 24;
constexpr DWORD kJpegCodec = 0x6A706567; // "jpeg"
constexpr int kFixedOne = 0x10000;

// Beside the length of a row.
constexpr WORD kIsPixmap = 0x8000;
// Clears the two highest bits, the upper of which is the pixmap flag.
constexpr WORD kRowBytesMask = 0x3FFF;
// The entries of such a colour table stand in order, whatever their numbers say.
constexpr WORD kDeviceTable = 0x8000;
// Shorter rows are stored plain even under the packing opcodes.
constexpr int kShortestPackedRow = 8;
// Packed rows longer than this have a byte count of two bytes before them, the others of one byte.
constexpr int kLongestRowWithByteCount = 250;

// ReadBits and HoldsBits compare these by range, so the values from 0x98 to 0x9B must keep their
// meaning and order.
enum Opcode : WORD
{
    kClip = 0x01,
    kBitsRect = 0x90,
    kBitsRegion = 0x91,
    kPackBitsRect = 0x98,
    kPackBitsRegion = 0x99,
    kDirectBitsRect = 0x9A,
    kDirectBitsRegion = 0x9B,
    kLongComment = 0xA1,
    kEndOfPicture = 0xFF,
    kHeader = 0x0C00,
    kCompressedQuickTime = 0x8200
};

// Opcodes that draw nothing (pen, text and colour settings, the short comment), with the sizes of their data.
constexpr std::pair<WORD, int> kSettings[] = {{0x00, 0}, {0x02, 8}, {0x03, 2}, {0x04, 1}, {0x05, 2}, {0x06, 4},
                                              {0x07, 4}, {0x08, 2}, {0x09, 8}, {0x0A, 8}, {0x0B, 4}, {0x0D, 2},
                                              {0x0E, 4}, {0x0F, 4}, {0x10, 8}, {0x15, 2}, {0x16, 2}, {0x1A, 6},
                                              {0x1B, 6}, {0x1C, 0}, {0x1D, 6}, {0x1E, 0}, {0x1F, 6}, {0xA0, 2}};

// The numbers are the ones that stand in the file. A number not listed here is handled like the
// default.
enum Packing
{
    kDefaultPacking,
    kUnpacked,
    kWithoutPadByte
};

// The edges stand in the file's order, which the positional initialisers rely on. Bottom and right
// lie just outside the area.
struct Area
{
    int top, left, bottom, right;

    int Width() const { return right - left; }
    int Height() const { return bottom - top; }
    bool operator==(const Area&) const = default;
};

Area ReadArea(CDataSource& source)
{
    const auto next = [&] { return short(source.U16BigEndian()); };
    // Braces evaluate their parts from left to right, so the four reads follow the file's order.
    return {next(), next(), next(), next()};
}

void SkipRegion(CDataSource& source)
{
    // The size counts its own two bytes: a size of 10 leaves 8 to skip.
    const WORD size = source.U16BigEndian();
    Require(size >= sizeof size, "A PICT region is damaged.");
    source.Skip(size - sizeof size);
}

// A record's pixels, the part of them that is shown, and its place in the picture.
struct Piece
{
    CBmp pixels;
    // The first is in rows and columns of the pixels, the second in the coordinates of the
    // picture's frame.
    Area from{}, to{};

    Area Whole() const { return {0, 0, pixels.GetHeight(), pixels.GetWidth()}; }
};

// The defaults describe a plain bitmap, for which ReadLayout stops after the bounds.
struct Layout
{
    bool isPixmap = false;
    int rowBytes = 0;
    Area bounds{};
    int packing = kDefaultPacking;
    int bits = 1;
    int components = 1;
};

Layout ReadLayout(CDataSource& source)
{
    const WORD first = source.U16BigEndian();
    Layout layout{(first & kIsPixmap) != 0, first & kRowBytesMask, ReadArea(source)};
    if (!layout.isPixmap)
        return layout;
    source.Skip(2); // Version.
    layout.packing = source.U16BigEndian();
    source.Skip(14); // Packed size, resolutions, pixel type.
    layout.bits = source.U16BigEndian();
    layout.components = source.U16BigEndian();
    source.Skip(14); // Component size, and fields that only mean something in memory.
    return layout;
}

void ReadPalette(CDataSource& source, const Layout& layout, CBmp::Palette& palette)
{
    // In a plain bitmap 0 is white and 1 is black. For a pixmap, these are the colours of indices
    // that the table leaves out.
    palette.fill(kBlack);
    palette[0] = kWhite;
    if (!layout.isPixmap)
        return;
    source.Skip(4); // Seed.
    const bool inOrder = source.U16BigEndian() & kDeviceTable;
    // The file stores one less than the number of entries, so 255 means 256. The stored value
    // 65535 wraps to 0, an empty table.
    const WORD count = source.U16BigEndian() + 1;
    for (WORD i = 0; i < count; ++i)
    {
        const WORD number = source.U16BigEndian();
        // Levels are big-endian words, of which the high byte is kept: FF FF 80 00 00 00 gives red
        // 255, green 128, blue 0.
        const qx::Bytes levels = source.Take(3 * sizeof(WORD));
        palette[LOBYTE(inOrder ? i : number)] = Colour(levels[0], levels[2], levels[4]);
    }
}

// Runs and literals count in units of that many bytes.
std::vector<BYTE> ReadPackedRow(CDataSource& source, int rowBytes, int unit)
{
    constexpr int kNoOperation = -128;
    // Takes all the packed bytes of the row at once, so the source stands at the next row even if
    // the loop stops early, and a damaged run cannot read into that row.
    CMemSource packed(source.Take(rowBytes > kLongestRowWithByteCount ? source.U16BigEndian() : source.U8()));
    std::vector<BYTE> row;
    while (!packed.Rest().empty() && std::ssize(row) < rowBytes)
    {
        const int count = packed.Read<signed char>();
        if (count == kNoOperation)
            continue;
        // A count of 2 is followed by three literal units; a count of -2 by one unit that is
        // repeated three times.
        const qx::Bytes bytes = packed.Take(count < 0 ? unit : (count + 1) * unit);
        for (int copies = count < 0 ? 1 - count : 1; copies > 0; --copies)
            row.insert(row.end(), bytes.begin(), bytes.end());
    }
    return row;
}

std::vector<BYTE> ReadPlainRow(CDataSource& source, int size)
{
    const qx::Bytes bytes = source.Take(size);
    return {bytes.begin(), bytes.end()};
}

void ReadIndices(CDataSource& source, const Layout& layout, bool packed, CBmp& bitmap)
{
    for (int y = 0; y < bitmap.GetHeight(); ++y)
        UnpackIndices(packed ? ReadPackedRow(source, layout.rowBytes, 1) : ReadPlainRow(source, layout.rowBytes),
                      layout.bits, bitmap, y);
}

// Packed rows hold one component after the other, and plain ones one pixel after the other. Alpha comes first.
void StoreColours(qx::Bytes row, size_t components, bool planar, std::span<RGBQUAD> line)
{
    // A packed row can unpack to less than its full length, so the size is checked here, before
    // the unchecked indexing below.
    Require(row.size() >= components * line.size(), "A row is shorter than the picture is wide.");
    for (size_t x = 0; x < line.size(); ++x)
    {
        const auto at = [&](size_t component) {
            // In a planar row of 100 pixels, component 1 of pixel 5 is at 105; with three
            // interleaved components it is at 16.
            return row[planar ? component * line.size() + x : x * components + component];
        };
        // Skips the leading alpha: 1 for four components, 0 for three. The value is unused for
        // two.
        const size_t red = components - 3;
        // Two components are the bytes of one big-endian 555 word, high byte first. With three,
        // the alpha passed here is really red, and ReadColours puts that right with MakeOpaque.
        line[x] = components == 2 ? From555(MAKEWORD(at(1), at(0))) : Colour(at(red), at(red + 1), at(red + 2), at(0));
    }
}

void ReadColours(CDataSource& source, const Layout& layout, bool packed, CBmp& bitmap)
{
    // 16-bit rows are words, whether packed or plain. Packed 32-bit rows hold as many component
    // planes as the layout says, while rows without the pad byte have 3 bytes per pixel and no
    // runs. Other 32-bit rows have 4 bytes per pixel.
    const bool words = layout.bits == 16;
    const bool unpadded = !words && packed && layout.packing == kWithoutPadByte;
    const bool runs = packed && !unpadded && layout.packing != kUnpacked;
    const int components = words ? 2 : unpadded ? 3 : runs ? layout.components : 4;
    for (int y = 0; y < bitmap.GetHeight(); ++y)
        StoreColours(runs ? ReadPackedRow(source, layout.rowBytes, words ? 2 : 1)
                          : ReadPlainRow(source, unpadded ? 3 * bitmap.GetWidth() : layout.rowBytes),
                     components, runs && !words, bitmap.GetPixels(y));

    // A fourth byte is a candidate for alpha if the layout declares four components; with three it
    // is padding.
    if (components == 4 && layout.components == 4)
        GuessWhetherAlphaIsMeant(bitmap);
    else
        MakeOpaque(bitmap);
}

Piece ReadBits(CDataSource& source, WORD opcode)
{
    // The fields come in a fixed order: layout, colour table for indexed pixels, two areas,
    // transfer mode, region, then the rows. Reading one out of turn would shift all that follow.
    const bool direct = opcode >= kDirectBitsRect;
    if (direct)
        source.Skip(4); // Base address.
    const Layout layout = ReadLayout(source);
    const bool soundColours =
        (layout.bits == 16 || layout.bits == 32) && (layout.components == 3 || layout.components == 4);
    // A direct record without the pixmap flag fails here as well, since its layout keeps the
    // default of 1 bit.
    Require(direct ? soundColours : IsIndexDepth(layout.bits), "Unsupported depth of PICT pixels.");

    Piece piece;
    piece.pixels.Create(layout.bounds.Width(), layout.bounds.Height(), direct ? 32 : 8, false);
    if (!direct)
        ReadPalette(source, layout, piece.pixels.GetPalette());
    const Area from = ReadArea(source), &bounds = layout.bounds;
    // The file gives this area in the coordinates of the bounds, but pixels count from 0: with
    // bounds starting at 10, a left edge of 30 becomes column 20.
    piece.from = {from.top - bounds.top, from.left - bounds.left, from.bottom - bounds.top, from.right - bounds.left};
    piece.to = ReadArea(source);
    source.Skip(2); // Transfer mode.
    if (opcode == kBitsRegion || opcode == kPackBitsRegion || opcode == kDirectBitsRegion)
        SkipRegion(source);

    // The direct opcodes have higher numbers than kPackBitsRect, so they count as packed too.
    const bool packed = opcode >= kPackBitsRect && layout.rowBytes >= kShortestPackedRow;
    (direct ? ReadColours : ReadIndices)(source, layout, packed, piece.pixels);
    return piece;
}

Piece ReadJpeg(CDataSource& source, CJPEGDecoder& decoder)
{
    // The record gets a source of its own, so the main one stands after it however much the JPEG
    // decoder reads.
    CMemSource record(source.Take(source.U32BigEndian()));
    record.Skip(2); // Version.
    int matrix[3][3];
    for (auto& row : matrix)
        std::ranges::generate(row, [&] { return record.U32BigEndian(); });
    const DWORD matteSize = record.U32BigEndian();
    record.Skip(22);                    // Matte's area, transfer mode, source area, accuracy.
    record.Skip(record.U32BigEndian()); // Mask.
    const size_t description = record.Position();
    const DWORD descriptionSize = record.U32BigEndian();
    Require(matteSize == 0 && record.U32BigEndian() == kJpegCodec, "Unsupported compression in the PICT file.");
    // The size of the description counts from its own first byte, hence the saved position. The
    // JPEG data follows.
    record.Seek(std::uint64_t{description} + descriptionSize);

    Piece piece;
    decoder.MakeBmp(&record, &piece.pixels);
    piece.from = piece.Whole();
    const auto place = [&](int axis, int at) {
        // Applies scale and offset in 16.16 fixed point and ignores the other terms: position 100
        // with a scale of 0.5 and an offset of 20 gives 70. The clamp keeps the result in the
        // 16-bit range that the file's own areas have.
        return int(
            std::clamp<long long>((1LL * at * matrix[axis][axis] + matrix[2][axis]) / kFixedOne, SHRT_MIN, SHRT_MAX));
    };
    piece.to = {place(1, 0), place(0, 0), place(1, piece.from.bottom), place(0, piece.from.right)};
    return piece;
}

// Puts the pieces together on white. A piece that is the whole picture keeps its own depth and resolution.
class Canvas
{
public:
    Canvas(CBmp& bitmap, const Area& frame) : m_bitmap(bitmap), m_frame(frame) {}

    bool IsEmpty() const { return m_pieces == 0; }

    void Add(Piece piece)
    {
        ++m_pieces;
        // Such a piece covers all that was drawn before, so it replaces the bitmap. Its size in
        // pixels may differ from the frame's.
        if (piece.from == piece.Whole() && piece.to == m_frame)
        {
            m_bitmap = std::move(piece.pixels);
            return;
        }
        // Later pieces draw on what is there, which may be an earlier whole piece instead of this
        // white canvas.
        if (m_pieces == 1)
        {
            m_bitmap.Create(m_frame.Width(), m_frame.Height(), 32, false);
            std::ranges::fill(m_bitmap.GetPixels(), kWhite);
        }
        // Draw copies RGBQUADs, so both sides must have 32 bits.
        for (CBmp* bitmap : {&m_bitmap, &piece.pixels})
            if (bitmap->GetBitsPerPixel() == 8)
                bitmap->CreateCopy(*bitmap, 32);
        // An empty frame would make Map divide by zero.
        if (m_frame.Width() > 0 && m_frame.Height() > 0)
            Draw(piece);
    }

private:
    // Where a position between two edges lies in a span of pixels.
    static int Map(int at, int low, int high, int first, int count)
    {
        // Multiplies in 64 bits before dividing, to keep precision without overflow. With edges 0
        // and 8 and a span of 4 pixels from 0, position 5 falls on pixel 2.
        return first + int(1LL * (at - low) * count / (high - low));
    }

    void Draw(const Piece& piece)
    {
        // Scales from the frame to the bitmap, as a whole piece may have left a bitmap of another
        // size: in a frame 100 wide and a bitmap 300 wide, 10 becomes 30.
        const auto column = [&](int x) { return Map(x, m_frame.left, m_frame.right, 0, m_bitmap.GetWidth()); };
        const auto row = [&](int y) { return Map(y, m_frame.top, m_frame.bottom, 0, m_bitmap.GetHeight()); };
        const Area to{row(piece.to.top), column(piece.to.left), row(piece.to.bottom), column(piece.to.right)};
        // Clips to the bitmap. The loops run only where the target has a positive width and
        // height, so Map has no zero divisor here.
        for (int y = std::max(to.top, 0); y < std::min(to.bottom, m_bitmap.GetHeight()); ++y)
            for (int x = std::max(to.left, 0); x < std::min(to.right, m_bitmap.GetWidth()); ++x)
            {
                const int fromX = Map(x, to.left, to.right, piece.from.left, piece.from.Width());
                const int fromY = Map(y, to.top, to.bottom, piece.from.top, piece.from.Height());
                // The shown part may reach beyond the pixels that the record holds; there the
                // canvas keeps its colour.
                if (fromX >= 0 && fromX < piece.pixels.GetWidth() && fromY >= 0 && fromY < piece.pixels.GetHeight())
                    m_bitmap.GetPixels(y)[x] = piece.pixels.GetPixels(fromY)[fromX];
            }
        // The copied pixels bring their alpha along, so the flag stays set once any drawn piece
        // has had it.
        m_bitmap.SetHasAlpha(m_bitmap.HasAlpha() || piece.pixels.HasAlpha());
    }

    CBmp& m_bitmap;
    Area m_frame;
    int m_pieces = 0;
};

// The opcodes of version 2 are words on even positions.
WORD ReadOpcode(CDataSource& source, bool version1)
{
    if (version1)
        return source.U8();
    // Skips the pad byte after data of odd length.
    source.Skip(source.Position() % 2);
    return source.U16BigEndian();
}

// An extended header gives the frame anew, at the resolution that the records use.
void ReadVersion2Header(CDataSource& source, Area& frame)
{
    source.Skip(2); // Version.
    // Only peeks, so that another opcode is left for the main loop.
    if (qx::ByteReader(source.Rest()).U16BigEndian() != kHeader)
        return;
    source.Skip(sizeof kHeader);
    // Takes the whole header whatever its kind, so the source ends up at the next opcode.
    CMemSource header(source.Take(kHeaderSize));
    if (short(header.U16BigEndian()) != kExtendedHeader)
        return;
    header.Skip(10); // Resolutions.
    frame = ReadArea(header);
}

// False for an opcode that draws, or is unknown.
bool SkipSetting(CDataSource& source, WORD opcode)
{
    // Looks up the fixed sizes first; the clip region and the long comment carry their own.
    const auto* setting = std::ranges::find(kSettings, opcode, &std::pair<WORD, int>::first);
    if (setting != std::end(kSettings))
        source.Skip(setting->second);
    else if (opcode == kClip)
        SkipRegion(source);
    else if (opcode == kLongComment)
        source.Skip(LOWORD(source.U32BigEndian())); // Its kind, then its size.
    else
        return false;
    return true;
}

bool HoldsBits(WORD opcode)
{
    return opcode == kBitsRect || opcode == kBitsRegion || (opcode >= kPackBitsRect && opcode <= kDirectBitsRegion);
}

} // namespace

void CPictDecoder::DoDecode(CBmp& bitmap, CDataSource& source)
{
    source.Skip(kBytesBeforeFrame);
    Area frame = ReadArea(source);
    const WORD first = source.U16BigEndian();
    // Version 1 may begin with an opcode that does nothing.
    const bool padded = first == kVersionOpcode && qx::ByteReader(source.Rest()).U8() == LOBYTE(kVersion1);
    // The bytes 00 11 01 are an idle opcode and then version 1, while version 2 has another byte
    // after 00 11. In the padded case the 01 is still unread and is skipped below.
    const bool version1 = first == kVersion1 || padded;
    Require(version1 || first == kVersionOpcode, "Unknown version of PICT.");
    if (padded)
        source.Skip(1);
    if (!version1)
        ReadVersion2Header(source, frame);

    Canvas canvas(bitmap, frame);
    bool hadJpeg = false;
    for (WORD opcode; (opcode = ReadOpcode(source, version1)) != kEndOfPicture;)
    {
        // Settings do not end a series of JPEG records, since they are passed over before that
        // check.
        if (SkipSetting(source, opcode))
            continue;
        // What is drawn after JPEG data is a notice for programs that cannot decode it.
        if (hadJpeg && opcode != kCompressedQuickTime)
            break;
        hadJpeg = opcode == kCompressedQuickTime;
        // Reported as a refused format, unlike the damage that Require reports.
        if (!hadJpeg && !HoldsBits(opcode))
            raiseError(CTextException::kFormatRefused, "The PICT file draws shapes or text.");
        // Several JPEG records in a row are all added, as parts of one picture may be.
        canvas.Add(hadJpeg ? ReadJpeg(source, m_jpeg) : ReadBits(source, opcode));
    }
    // A file of nothing but settings would otherwise leave the bitmap unset.
    Require(!canvas.IsEmpty(), "The PICT file holds no pixels.");
}
