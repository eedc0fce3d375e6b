// The screen as a blob of 65,952 bytes.
#include "EmulatorBase.h"

#include "Screen.h"

#include <cstring>

using namespace CDG;

namespace
{

constexpr int kPictureColours = 256;
constexpr size_t kIndexBytes = kScreenWidth * kScreenHeight;

// The blob is a PictureHeader, the indexes with the bottom row first, a count of colours, the colours, and Registers.
struct PictureHeader
{
    BITMAPINFOHEADER header;
    // Not used for drawing.
    RGBQUAD colours[kPictureColours];
    RGBQUAD spare;
};

struct Registers
{
    int border;
    int offsetV;
    int offsetH;
    int background;
};

// 1,068 bytes of header, 64,800 indexes, 4 for the count, 64 of colours and 16 of registers make
// 65,952. Blobs are written and read by these layouts, so a changed field must not slip through
// unnoticed.
constexpr size_t kBlobBytes =
    sizeof(PictureHeader) + kIndexBytes + sizeof(int) + kColours * sizeof(COLORREF) + sizeof(Registers);
static_assert(kBlobBytes == 65'952);

bool IsBelow(int value, int limit)
{
    return value >= 0 && value < limit;
}

// The height must be positive, which in a DIB means that the bottom row comes first, as the
// indexes are stored.
bool IsScreenHeader(const BITMAPINFOHEADER& header)
{
    return header.biWidth == kScreenWidth && header.biHeight == kScreenHeight && header.biBitCount == 8;
}

bool AreInRange(const Registers& registers)
{
    return IsBelow(registers.border, kColours) && IsBelow(registers.background, kColours) &&
           IsBelow(registers.offsetV, kTileHeight) && IsBelow(registers.offsetH, kTileWidth);
}

// Four at a time: this runs at every jump in a song.
bool AreIndexes(qx::Bytes bytes)
{
    // A bit outside the mask in a single index stays in the OR to the end, so one test after the
    // loop covers them all. The length must be a multiple of 4, which 64,800 is.
    DWORD all = 0;
    for (size_t i = 0; i < bytes.size(); i += sizeof all)
    {
        DWORD four;
        std::memcpy(&four, &bytes[i], sizeof four);
        all |= four;
    }
    return (all & ~(kColourMask * 0x01010101u)) == 0;
}

void Require(bool holds, int cause)
{
    if (!holds)
        AfxThrowArchiveException(cause);
}

} // namespace

// The block comes from malloc and belongs to the caller.
BYTE* CCDGEmulatorBase::StoreState(int& size) const
{
    return StoreState(size, nullptr);
}

// A reused block must have room for kBlobBytes, as nothing here can check its size. Ownership
// comes in with the argument and leaves with the result; if something throws in between, the smart
// pointer still holds the block.
BYTE* CCDGEmulatorBase::StoreState(int& size, qx::UniqueMalloc<BYTE> reused) const
{
    PictureHeader picture{*m_dibScreen.GetHeader()};
    std::copy_n(m_dibScreen.GetColorTable(), kPictureColours, picture.colours);
    const Registers registers{m_nBorderColor, m_nScrollOffsetV, m_nScrollOffsetH, m_nPresetColor};

    qx::UniqueMalloc<BYTE> blob = std::move(reused);
    if (!blob)
        blob.reset(static_cast<BYTE*>(std::malloc(kBlobBytes)));
    if (!blob)
        AfxThrowMemoryException();
    // An attached CMemFile neither grows nor frees the block, so the writes below must add up to
    // exactly kBlobBytes.
    CMemFile file(blob.get(), kBlobBytes);
    file.Write(&picture, sizeof picture);
    file.Write(m_dibScreen.GetBits(), kIndexBytes);
    file.Write(&kColours, sizeof kColours);
    file.Write(m_crColorTable, sizeof m_crColorTable);
    file.Write(&registers, sizeof registers);
    size = kBlobBytes;
    return blob.release();
}

void CCDGEmulatorBase::RestoreState(const BYTE* blob, int size)
{
    // A null blob or a negative size counts as zero bytes.
    qx::ByteReader reader(qx::AsBytes(blob, blob ? std::max(size, 0) : 0));
    const auto picture = reader.Read<PictureHeader>();
    const qx::Bytes indexes = reader.Take(kIndexBytes);
    const DWORD colourCount = reader.U32();
    // This bounds the copy into m_crColorTable further down. The count is unsigned, so a negative
    // one fails as well. With fewer colours than kColours, the rest of the table keeps its values.
    Require(colourCount <= kColours, CArchiveException::badIndex);
    const qx::Bytes colours = reader.Take(colourCount * sizeof(COLORREF));
    const auto registers = reader.Read<Registers>();
    // All checks come before the first change to the emulator, so a refused blob leaves its screen
    // as it was. This one goes ahead of the others because they look at what was read.
    Require(reader.Ok(), CArchiveException::endOfFile);
    Require(IsScreenHeader(picture.header), CArchiveException::badSchema);
    Require(AreInRange(registers) && AreIndexes(indexes), CArchiveException::badIndex);

    DestroySurface();
    std::ranges::copy(picture.colours, m_dibScreen.GetColorTable());
    std::ranges::copy(indexes, m_dibScreen.GetBits());
    std::ranges::copy(colours, reinterpret_cast<BYTE*>(m_crColorTable));
    m_nBorderColor = registers.border;
    m_nScrollOffsetV = registers.offsetV;
    m_nScrollOffsetH = registers.offsetH;
    m_nPresetColor = registers.background;
    // Any pixel may differ from the screen before, so the whole of it counts as modified.
    m_rcModified = ScreenRect();
    CreateSurface(false);
    SetDirty();
}
