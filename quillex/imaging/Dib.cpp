// The memory form of a CDib: creating, copying, freeing and addressing it.
#include "Dib.h"

#include <algorithm>
#include <climits>
#include <cstring>

namespace
{

constexpr int kMostColours = 256;
constexpr DWORD kFullTableSize = kMostColours * sizeof(RGBQUAD);
constexpr DWORD kBitFieldsSize = 3 * sizeof(DWORD);
constexpr LONG kPixelsPerMetre = 2880;
constexpr WORD kPaletteVersion = 0x300;

void* AllocateLocked(SIZE_T size)
{
    // A movable block of no size cannot be locked.
    qx::UniqueGlobal block(::GlobalAlloc(GHND, std::max<SIZE_T>(size, 1)));
    void* const address = block ? ::GlobalLock(block.Get()) : nullptr;
    if (address)
        block.Release();
    return address;
}

void FreeLocked(void* address)
{
    if (!address)
        return;
    const qx::UniqueGlobal block(::GlobalHandle(address));
    ::GlobalUnlock(block.Get());
}

// The accessors reckon in ints.
bool SizesFit(const BITMAPINFOHEADER& header)
{
    const LONGLONG rowBits = LONGLONG{header.biWidth} * header.biBitCount + 31;
    return header.biWidth >= 0 && header.biHeight != LONG_MIN && rowBits <= INT_MAX &&
           rowBits / 32 * 4 * std::abs(header.biHeight) <= INT_MAX;
}

// Only the plain header keeps its bit fields outside itself.
DWORD ColorTableOffset(const BITMAPINFOHEADER& header)
{
    const bool fieldsFollow = header.biCompression == BI_BITFIELDS && header.biSize == sizeof header;
    return header.biSize + (fieldsFollow ? kBitFieldsSize : 0);
}

bool IsPaletteDepth(WORD bitCount)
{
    return bitCount == 1 || bitCount == 4 || bitCount == 8;
}

DWORD DeclaredColours(const BITMAPINFOHEADER& header)
{
    if (header.biClrUsed != 0)
        return LOWORD(header.biClrUsed);
    return IsPaletteDepth(header.biBitCount) ? 1u << header.biBitCount : 0;
}

bool IsSoundStoredHeader(const BITMAPINFOHEADER& header, size_t storedSize)
{
    const WORD depth = header.biBitCount;
    return header.biSize >= sizeof header && header.biSize <= storedSize &&
           (IsPaletteDepth(depth) || depth == 16 || depth == 24 || depth == 32) && SizesFit(header) &&
           header.biClrUsed <= kMostColours &&
           ColorTableOffset(header) + DeclaredColours(header) * sizeof(RGBQUAD) <= storedSize;
}

COLORREF ColourOf(const RGBQUAD& entry)
{
    return RGB(entry.rgbRed, entry.rgbGreen, entry.rgbBlue);
}

} // namespace

IMPLEMENT_DYNAMIC(CDib, CObject)

CDib::CDib() = default;

CDib::CDib(const CDib& other) : CObject()
{
    if (!other.m_pHeader || !AllocateHeader(qx::AsBytes(other.m_pHeader, other.HeaderAndTableSize())))
        return;
    // One entry beyond the declared ones travels too: that is where CreateFromHeader keeps its colour.
    if (const DWORD next = GetPaletteSize() / sizeof(RGBQUAD); next < kMostColours)
        GetColorTable()[next] = other.GetColorTable()[next];
    // Pixels can name any entry, whatever the header declares.
    if (IsPaletteDepth(GetBitCount()))
        std::copy_n(other.GetColorTable(), 1 << GetBitCount(), GetColorTable());
    if (other.m_pBits && AllocateRows())
        std::memcpy(m_pBits, other.m_pBits, RowsBlockSize());
}

CDib& CDib::operator=(const CDib& other)
{
    if (this != &other)
        CDib(other).Swap(*this);
    return *this;
}

CDib::~CDib()
{
    Free();
}

void CDib::Free()
{
    if (m_bOwnsMemory)
        FreeLocked(m_pBits);
    FreeLocked(m_pHeader);
    m_pBits = nullptr;
    m_pHeader = nullptr;
    m_bOwnsMemory = true;
    m_pPalette.reset();
}

void CDib::Swap(CDib& other) noexcept
{
    std::swap(m_pBits, other.m_pBits);
    std::swap(m_pHeader, other.m_pHeader);
    std::swap(m_bOwnsMemory, other.m_bOwnsMemory);
    std::swap(m_pPalette, other.m_pPalette);
}

bool CDib::AllocateHeader(qx::Bytes headerAndTable)
{
    m_pHeader = static_cast<BITMAPINFOHEADER*>(AllocateLocked(headerAndTable.size() + kBitFieldsSize + kFullTableSize));
    if (m_pHeader)
        std::memcpy(m_pHeader, headerAndTable.data(), headerAndTable.size());
    return m_pHeader != nullptr;
}

bool CDib::AllocateRows()
{
    m_pBits = static_cast<BYTE*>(AllocateLocked(RowsBlockSize()));
    if (!m_pBits)
        Free();
    return m_pBits != nullptr;
}

bool CDib::AdoptPlainHeader(BITMAPINFOHEADER header)
{
    Free();
    // Only these 40 bytes are kept, whatever the caller's header goes on with.
    header.biSize = sizeof header;
    header.biClrUsed = std::min<DWORD>(header.biClrUsed, kMostColours);
    return SizesFit(header) && AllocateHeader(qx::AsBytes(&header, sizeof header));
}

bool CDib::AdoptStoredHeader(qx::Bytes stored)
{
    Free();
    const auto header = qx::ByteReader(stored).Read<BITMAPINFOHEADER>();
    return IsSoundStoredHeader(header, stored.size()) &&
           AllocateHeader(stored.first(ColorTableOffset(header) + DeclaredColours(header) * sizeof(RGBQUAD)));
}

RGBQUAD* CDib::GetColorTable() const
{
    return m_pHeader ? reinterpret_cast<RGBQUAD*>(reinterpret_cast<BYTE*>(m_pHeader) + ColorTableOffset(*m_pHeader))
                     : nullptr;
}

DWORD CDib::GetPaletteSize() const
{
    return m_pHeader ? DeclaredColours(*m_pHeader) * sizeof(RGBQUAD) : 0;
}

DWORD CDib::StoredRowsSize() const
{
    const bool runLength = m_pHeader->biCompression == BI_RLE8 || m_pHeader->biCompression == BI_RLE4;
    return runLength ? m_pHeader->biSizeImage : RowsSize();
}

DWORD CDib::HeaderAndTableSize() const
{
    return ColorTableOffset(*m_pHeader) + std::min(GetPaletteSize(), kFullTableSize);
}

BOOL CDib::Create(WORD bitCount, int width, int height)
{
    const BITMAPINFO info{{.biWidth = width,
                           .biHeight = height,
                           .biPlanes = 1,
                           .biBitCount = bitCount,
                           .biCompression = BI_RGB,
                           .biXPelsPerMeter = kPixelsPerMetre,
                           .biYPelsPerMeter = kPixelsPerMetre}};
    return CreateFromHeader(&info) != nullptr;
}

void CDib::CreateFromBits(const BITMAPINFOHEADER* header, void* bits, bool attach)
{
    // The header and the rows may be this picture's own.
    CDib created;
    if (header && created.AdoptPlainHeader(*header))
    {
        created.m_pHeader->biClrUsed = 0;
        if (bits && attach)
        {
            created.m_pBits = static_cast<BYTE*>(bits);
            created.m_bOwnsMemory = false;
        }
        else if (bits && created.AllocateRows())
            std::memcpy(created.m_pBits, bits, created.RowsSize());
    }
    Swap(created);
}

void* CDib::CreateFromHeader(const BITMAPINFO* info)
{
    const RGBQUAD firstColour = info->bmiColors[0];
    if (!AdoptPlainHeader(info->bmiHeader) || !AllocateRows())
        return nullptr;
    reinterpret_cast<BITMAPINFO*>(m_pHeader)->bmiColors[0] = firstColour;
    m_pHeader->biSizeImage = RowsSize();
    return m_pBits;
}

BOOL CDib::CreateFromBitmap(HBITMAP bitmap)
{
    Free();
    BITMAP source{};
    if (::GetObjectType(bitmap) != OBJ_BITMAP || !::GetObjectA(bitmap, sizeof source, &source))
        return FALSE;
    const BITMAPINFO info{{.biWidth = source.bmWidth,
                           .biHeight = source.bmHeight,
                           .biPlanes = source.bmPlanes,
                           .biBitCount = source.bmBitsPixel}};
    if (!CreateFromHeader(&info))
        return FALSE;

    // GetBitmapBits gives the top row first, and pads rows to two bytes.
    const int sourceStride = (GetBitCount() * GetWidth() + 15) / 16 * 2;
    const LONG sourceSize = sourceStride * GetHeight();
    if (::GetBitmapBits(bitmap, sourceSize, m_pBits) != sourceSize)
    {
        Free();
        return FALSE;
    }
    for (int row = GetHeight() - 1; row >= 0; --row)
    {
        BYTE* const target = m_pBits + row * GetBytesPerLine();
        std::memmove(target, m_pBits + row * sourceStride, sourceStride);
        std::fill(target + sourceStride, target + GetBytesPerLine(), 0);
    }
    FlipVertical();
    return TRUE;
}

BOOL CDib::CopyToBitmap(CBitmap* bitmap) const
{
    bitmap->DeleteObject();
    if (!m_pBits)
        return FALSE;
    const CWindowDC screen(nullptr);
    return bitmap->Attach(::CreateDIBitmap(screen, m_pHeader, CBM_INIT, m_pBits,
                                           reinterpret_cast<BITMAPINFO*>(m_pHeader), DIB_RGB_COLORS));
}

BOOL CDib::CreatePalette()
{
    if (!m_pHeader)
        return FALSE;
    const WORD count = std::min<DWORD>(DeclaredColours(*m_pHeader), kMostColours);
    if (count == 0)
        return TRUE;

    struct
    {
        WORD version, count;
        PALETTEENTRY entries[kMostColours];
    } palette{kPaletteVersion, count};
    std::transform(GetColorTable(), GetColorTable() + count, palette.entries, [](const RGBQUAD& colour) {
        return PALETTEENTRY{colour.rgbRed, colour.rgbGreen, colour.rgbBlue, 0};
    });
    m_pPalette = std::make_unique<CPalette>();
    return m_pPalette->CreatePalette(reinterpret_cast<const LOGPALETTE*>(&palette));
}

void CDib::SetGrayPalette()
{
    if (GetBitCount() != 8)
        return;
    m_pHeader->biClrUsed = m_pHeader->biClrImportant = kMostColours;
    RGBQUAD* const table = GetColorTable();
    for (int level = 0; level < kMostColours; ++level)
        table[level].rgbRed = table[level].rgbGreen = table[level].rgbBlue = static_cast<BYTE>(level);
}

void CDib::FlipVertical()
{
    for (int y = 0; m_pBits && y < GetHeight() / 2; ++y)
    {
        BYTE* const upper = GetPixelAddress(0, y);
        std::swap_ranges(upper, upper + GetBytesPerLine(), GetPixelAddress(0, GetHeight() - 1 - y));
    }
}

bool CDib::SetAlphaChannel(BYTE value)
{
    const int step = GetBytesPerPixel();
    if (!m_pBits || (GetBitCount() != 8 && GetBitCount() != 32))
        return false;
    for (int y = 0, width = GetWidth(); y < GetHeight(); ++y)
    {
        BYTE* const alpha = GetPixelAddress(0, y) + step - 1;
        for (int x = 0; x < width; ++x)
            alpha[x * step] = value;
    }
    return GetBitCount() == 8;
}

COLORREF CDib::GetPixel(int x, int y) const
{
    if (!m_pBits || x < 0 || y < 0 || x >= GetWidth() || y >= GetHeight())
        return 0;
    // Below 8 bits this is the start of the row.
    const BYTE* const pixel = GetPixelAddress(x, y);
    switch (GetBitCount())
    {
    case 1:
        return ColourOf(GetColorTable()[pixel[x / 8] >> (7 - x % 8) & 1]);
    case 4:
        return ColourOf(GetColorTable()[pixel[x / 2] >> (x % 2 ? 0 : 4) & 0x0F]);
    case 8:
        return ColourOf(GetColorTable()[*pixel]);
    case 16:
    {
        const WORD fields = MAKEWORD(pixel[0], pixel[1]);
        return RGB(fields >> 10 & 0x1F, fields >> 5 & 0x1F, fields & 0x1F);
    }
    case 24:
    case 32:
        return RGB(pixel[2], pixel[1], pixel[0]);
    default:
        return 0;
    }
}
