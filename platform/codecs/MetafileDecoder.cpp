#include "Decoders.h"
#include "Pixels.h"

#include <algorithm>
#include <optional>
#include <vector>

using namespace codecs;

namespace
{

using UniqueMetafile = qx::Unique<HMETAFILE, ::DeleteMetaFile>;
using UniqueEnhancedMetafile = qx::Unique<HENHMETAFILE, ::DeleteEnhMetaFile>;

// What may stand before a Windows metafile, to say how large it is.
#pragma pack(push, 2)
struct PlaceableHeader
{
    DWORD key;
    WORD handle;
    short left, top, right, bottom;
    WORD unitsPerInch;
    DWORD reserved;
    WORD checksum;
};

struct RecordHeader
{
    DWORD words;
    WORD function;
};
#pragma pack(pop)

constexpr DWORD kPlaceableKey = 0x9AC6CDD7;
constexpr WORD kLastRecord = 0;
constexpr int kPixelsPerInch = 96;
constexpr int kFrameUnitsPerMillimetre = 100;
constexpr char kDamaged[] = "The metafile is damaged.";

// GDI plays these records by looking up their first arguments in the object table, and neither reading nor deleting
// checks the index against the table's size.
struct ObjectRecord
{
    WORD function;
    int objects;
};
constexpr ObjectRecord kObjectRecords[] = {{META_SELECTOBJECT, 1},     {META_DELETEOBJECT, 1}, {META_SELECTPALETTE, 1},
                                           {META_SELECTCLIPREGION, 1}, {META_INVERTREGION, 1}, {META_PAINTREGION, 1},
                                           {META_FILLREGION, 2},       {META_FRAMEREGION, 2}};

// A curve drawn in a box, with the window and viewport extents that the records had set when it was drawn.
struct Curve
{
    SIZE box;
    std::optional<SIZE> windowExtent, viewportExtent;
};

// The part of a metafile's coordinate space that the picture shows, and the curves drawn in it.
struct Window
{
    POINT origin{};
    SIZE extent{};
    std::vector<Curve> curves;
};

// GDI makes the points of a curve for its whole box at once, which takes for ever where a damaged extent has made the
// box millions of pixels high.
constexpr double kLargestCurve = 1 << 18;
// Their boxes are their last four arguments.
constexpr WORD kBoxedRecords[] = {META_ELLIPSE, META_RECTANGLE, META_ROUNDRECT, META_ARC, META_CHORD, META_PIE};

template <class Play>
void Render(CBmp& bitmap, int width, int height, Play play)
{
    bitmap.Create(width, height, 32, false);
    const BITMAPINFO info{{sizeof(BITMAPINFOHEADER), width, -height, 1, 32}};
    RGBQUAD* pixels = nullptr;
    const qx::UniqueGdi<HBITMAP> canvas(
        ::CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, reinterpret_cast<void**>(&pixels), nullptr, 0));
    const qx::UniqueMemoryDC dc(::CreateCompatibleDC(nullptr));
    if (!canvas || !dc)
        CPicDecoder::raiseError(CTextException::kOutOfMemory, "Out of memory for playing the metafile.");

    const qx::ScopedSelect selection(dc.Get(), canvas.Get());
    std::fill_n(pixels, bitmap.GetPixels().size(), kWhite);
    Require(play(dc.Get()), kDamaged);
    ::GdiFlush();
    std::copy_n(pixels, bitmap.GetPixels().size(), bitmap.GetPixels().begin());
    MakeOpaque(bitmap);
}

// At the resolution of the device on which it was recorded.
void PlayEnhanced(const UniqueEnhancedMetafile& metafile, CBmp& bitmap)
{
    ENHMETAHEADER header{};
    Require(metafile && ::GetEnhMetaFileHeader(metafile.Get(), sizeof header, &header), kDamaged);
    const auto pixels = [](LONG from, LONG to, LONG devicePixels, LONG deviceMillimetres) {
        const double exact = (double(to) - from) * devicePixels / deviceMillimetres / kFrameUnitsPerMillimetre;
        Require(exact > 0 && exact <= CBmp::kMostPixels, kDamaged);
        return LONG(exact + 0.5);
    };
    const RECTL& frame = header.rclFrame;
    const RECT area{0, 0, pixels(frame.left, frame.right, header.szlDevice.cx, header.szlMillimeters.cx),
                    pixels(frame.top, frame.bottom, header.szlDevice.cy, header.szlMillimeters.cy)};
    Render(bitmap, area.right, area.bottom, [&](HDC dc) { return ::PlayEnhMetaFile(dc, metafile.Get(), &area); });
}

bool IsEnhanced(qx::Bytes bytes)
{
    qx::ByteReader reader(bytes);
    return reader.U32() == EMR_HEADER && reader.Seek(offsetof(ENHMETAHEADER, dSignature)) &&
           reader.U32() == ENHMETA_SIGNATURE;
}

// Whether an enhanced record that puts an object in the table, or takes one from it, names a place in the table. A
// stock object, which has the high bit set and needs no place, may only be selected.
bool NamesKnownObject(DWORD type, qx::Bytes body, DWORD handles)
{
    constexpr DWORD kStockObject = 0x80000000;
    constexpr DWORD kTaking[] = {EMR_SELECTOBJECT, EMR_DELETEOBJECT, EMR_SELECTPALETTE, EMR_SETCOLORSPACE,
                                 EMR_DELETECOLORSPACE};
    constexpr DWORD kPutting[] = {EMR_CREATEPEN,         EMR_CREATEBRUSHINDIRECT,     EMR_CREATEPALETTE,
                                  EMR_SETPALETTEENTRIES, EMR_RESIZEPALETTE,           EMR_EXTCREATEFONTINDIRECTW,
                                  EMR_CREATEMONOBRUSH,   EMR_CREATEDIBPATTERNBRUSHPT, EMR_EXTCREATEPEN,
                                  EMR_CREATECOLORSPACE,  EMR_CREATECOLORSPACEW};
    const bool selecting = type == EMR_SELECTOBJECT || type == EMR_SELECTPALETTE;
    if (std::ranges::find(kTaking, type) == std::end(kTaking) &&
        std::ranges::find(kPutting, type) == std::end(kPutting))
        return true;
    qx::ByteReader reader(body);
    const DWORD index = reader.U32();
    return reader.Ok() && (index < handles || (selecting && index & kStockObject));
}

// Whether a record that draws a curve in a box has a box that GDI can draw. GDI makes the points of such a curve for
// the whole box at once, and fails badly where that is more than it can hold.
bool HasDrawableBox(DWORD type, qx::Bytes body)
{
    constexpr LONG kLargestCoordinate = 1 << 20;
    constexpr DWORD kBoxed[] = {EMR_ELLIPSE, EMR_RECTANGLE, EMR_ROUNDRECT, EMR_ARC, EMR_ARCTO, EMR_CHORD, EMR_PIE};
    if (std::ranges::find(kBoxed, type) == std::end(kBoxed))
        return true;
    const auto box = qx::ByteReader(body).Read<RECTL>();
    return std::ranges::all_of(std::initializer_list<LONG>{box.left, box.top, box.right, box.bottom},
                               [](LONG coordinate) { return std::abs(coordinate) <= kLargestCoordinate; });
}

// Where records that carry pictures keep the offsets and sizes of their BITMAPINFO and bits, from the record's start.
struct PictureFields
{
    DWORD type;
    std::initializer_list<size_t> at;
};
const PictureFields kPictureRecords[] = {{EMR_BITBLT, {84}},
                                         {EMR_STRETCHBLT, {84}},
                                         {EMR_MASKBLT, {84, 112}},
                                         {EMR_PLGBLT, {96, 124}},
                                         {EMR_SETDIBITSTODEVICE, {48}},
                                         {EMR_STRETCHDIBITS, {48}},
                                         {EMR_ALPHABLEND, {84}},
                                         {EMR_TRANSPARENTBLT, {84}},
                                         {EMR_CREATEMONOBRUSH, {16}},
                                         {EMR_CREATEDIBPATTERNBRUSHPT, {16}}};

// Whether the pictures of a record lie inside it, with all the rows that their headers promise. GDI takes the
// offsets as they stand.
bool HoldsItsPictures(DWORD type, qx::Bytes record)
{
    const auto fields = std::ranges::find(kPictureRecords, type, &PictureFields::type);
    if (fields == std::end(kPictureRecords))
        return true;
    for (const size_t at : fields->at)
    {
        qx::ByteReader reader(record);
        reader.Seek(at);
        const std::uint64_t infoOffset = reader.U32(), infoSize = reader.U32(), bitsOffset = reader.U32(),
                            bitsSize = reader.U32();
        if (!reader.Ok())
            return false;
        if (infoOffset == 0 && infoSize == 0)
            continue;
        if (infoSize < sizeof(BITMAPINFOHEADER) || infoOffset + infoSize > record.size() ||
            bitsOffset + bitsSize > record.size())
            return false;
        const auto header = qx::ByteReader(record.subspan(infoOffset)).Read<BITMAPINFOHEADER>();
        const std::uint64_t stride = (std::uint64_t(std::abs(header.biWidth)) * header.biBitCount + 31) / 32 * 4;
        if (header.biCompression == BI_RGB && stride * std::abs(header.biHeight) > bitsSize)
            return false;
    }
    return true;
}

// GDI trusts the sizes of the records, the places in the object table that they name, the sizes of their curves and
// the places of their pictures, and the length of the whole, so they are checked first.
void DecodeEnhanced(CDataSource& source, CBmp& bitmap)
{
    const qx::Bytes bytes = source.Rest();
    const auto header = qx::ByteReader(bytes).Read<ENHMETAHEADER>();
    for (EMR record{}; record.iType != EMR_EOF;)
    {
        const qx::Bytes whole = source.Rest();
        record = source.Read<EMR>();
        Require(record.nSize >= sizeof record && record.nSize % sizeof(DWORD) == 0, kDamaged);
        const qx::Bytes body = source.Take(record.nSize - sizeof record);
        Require(NamesKnownObject(record.iType, body, header.nHandles) && HasDrawableBox(record.iType, body) &&
                    HoldsItsPictures(record.iType, whole.first(record.nSize)),
                kDamaged);
    }
    // GDI plays on up to the length in the header, past the last record if need be.
    Require(header.nBytes <= bytes.size() - source.Rest().size(), kDamaged);
    PlayEnhanced(UniqueEnhancedMetafile(::SetEnhMetaFileBits(bytes.size(), bytes.data())), bitmap);
}

// Checks the sizes of the records likewise, and gives the window that they set first.
Window ScanRecords(CDataSource& source)
{
    const size_t size = source.Rest().size();
    const auto header = source.Read<METAHEADER>();
    Require(header.mtHeaderSize * sizeof(WORD) == sizeof header && header.mtSize <= size / sizeof(WORD), kDamaged);

    std::optional<POINT> origin;
    std::optional<SIZE> extent, windowExtent, viewportExtent;
    std::vector<Curve> curves;
    for (;;)
    {
        const auto record = source.Read<RecordHeader>();
        if (record.function == kLastRecord)
            return {origin.value_or(POINT{}), extent.value_or(SIZE{}), std::move(curves)};
        Require(record.words >= sizeof record / sizeof(WORD), kDamaged);
        const qx::Bytes argumentBytes = source.Take(std::uint64_t{record.words} * sizeof(WORD) - sizeof record);
        for (const auto& [function, objects] : kObjectRecords)
            if (record.function == function)
            {
                qx::ByteReader indices(argumentBytes);
                for (int i = 0; i < objects; ++i)
                    Require(indices.U16() < header.mtNoObjects && indices.Ok(), kDamaged);
            }
        qx::ByteReader arguments(argumentBytes);
        const short y = arguments.U16(), x = arguments.U16();
        if (record.function == META_SETWINDOWORG && !origin)
            origin = {x, y};
        if (record.function == META_SETWINDOWEXT && !extent)
            extent = {x, y};
        if (record.function == META_SETWINDOWEXT)
            windowExtent = SIZE{x, y};
        if (record.function == META_SETVIEWPORTEXT)
            viewportExtent = SIZE{x, y};
        if (std::ranges::find(kBoxedRecords, record.function) != std::end(kBoxedRecords))
        {
            qx::ByteReader box(argumentBytes.last(std::min<size_t>(argumentBytes.size(), 4 * sizeof(WORD))));
            const short bottom = box.U16(), right = box.U16(), top = box.U16(), left = box.U16();
            curves.push_back({{right - left, bottom - top}, windowExtent, viewportExtent});
        }
    }
}

// Whether GDI can draw each curve when the picture's window is mapped to its size.
bool CurvesAreDrawable(const Window& window, SIZE picture)
{
    const auto pixels = [](LONG units, LONG windowUnits, LONG viewportUnits) {
        return std::abs(double(units)) * std::abs(double(viewportUnits)) / std::max(1.0, std::abs(double(windowUnits)));
    };
    return std::ranges::all_of(window.curves, [&](const Curve& curve) {
        const SIZE from = curve.windowExtent.value_or(window.extent), to = curve.viewportExtent.value_or(picture);
        return pixels(curve.box.cx, from.cx, to.cx) <= kLargestCurve &&
               pixels(curve.box.cy, from.cy, to.cy) <= kLargestCurve;
    });
}

void DecodeClassic(CDataSource& source, CBmp& bitmap)
{
    const bool isPlaceable = qx::ByteReader(source.Rest()).U32() == kPlaceableKey;
    const auto place = isPlaceable ? source.Read<PlaceableHeader>() : PlaceableHeader{};
    const qx::Bytes bytes = source.Rest();
    Window window = ScanRecords(source);
    if (isPlaceable)
    {
        window.origin = {place.left, place.top};
        window.extent = {place.right - place.left, place.bottom - place.top};
    }
    // Only GDI can tell how far the drawing of such a file reaches.
    if (window.extent.cx == 0 || window.extent.cy == 0)
        return PlayEnhanced(UniqueEnhancedMetafile(::SetWinMetaFileBits(bytes.size(), bytes.data(), nullptr, nullptr)),
                            bitmap);

    const int unitsPerInch = place.unitsPerInch ? place.unitsPerInch : kPixelsPerInch;
    const int width = ::MulDiv(std::abs(window.extent.cx), kPixelsPerInch, unitsPerInch);
    const int height = ::MulDiv(std::abs(window.extent.cy), kPixelsPerInch, unitsPerInch);
    Require(CurvesAreDrawable(window, {width, height}), kDamaged);
    const UniqueMetafile metafile(::SetMetaFileBitsEx(bytes.size() / sizeof(WORD) * sizeof(WORD), bytes.data()));
    Render(bitmap, width, height, [&](HDC dc) {
        ::SetMapMode(dc, MM_ANISOTROPIC);
        ::SetWindowOrgEx(dc, window.origin.x, window.origin.y, nullptr);
        ::SetWindowExtEx(dc, window.extent.cx, window.extent.cy, nullptr);
        ::SetViewportExtEx(dc, width, height, nullptr);
        return metafile && ::PlayMetaFile(dc, metafile.Get());
    });
}

} // namespace

void CWEMFDecoder::DoDecode(CBmp& bitmap, CDataSource& source)
{
    (IsEnhanced(source.Rest()) ? DecodeEnhanced : DecodeClassic)(source, bitmap);
}
