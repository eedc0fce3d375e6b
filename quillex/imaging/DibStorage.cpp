// The stored forms of a CDib: a bitmap resource, and the BMP file image in an archive.
#include "Dib.h"

#include <algorithm>

namespace
{

constexpr WORD kBitmapSignature = 0x4D42; // "BM"
// From this size on, a block is allocated only when the file really has the bytes for it.
constexpr DWORD kLargeBlock = 1024 * 1024;
// Each pair of bytes of run-length rows stands for at most 255 pixels, so rows that would be far larger than that are
// a damaged header.
constexpr DWORD kMostRunLengthGain = 256;

qx::Bytes BitmapResource(HINSTANCE instance, const char* name)
{
    const HRSRC resource = ::FindResourceA(instance, name, RT_BITMAP);
    const void* const data = resource ? ::LockResource(::LoadResource(instance, resource)) : nullptr;
    return data ? qx::AsBytes(data, ::SizeofResource(instance, resource)) : qx::Bytes{};
}

bool MayHold(CArchive& ar, DWORD size)
{
    if (size < kLargeBlock)
        return true;
    ar.Flush();
    return ar.GetFile()->GetPosition() + size <= ar.GetFile()->GetLength();
}

void Unread(CArchive& ar, UINT count)
{
    ar.Flush();
    ar.GetFile()->Seek(-LONGLONG{count}, CFile::current);
}

} // namespace

BOOL CDib::LoadBitmap(const char* name, HINSTANCE instance)
{
    const qx::Bytes resource = BitmapResource(instance ? instance : AfxFindResourceHandle(name, RT_BITMAP), name);
    if (!AdoptStoredHeader(resource))
        return FALSE;

    qx::ByteReader reader(resource);
    reader.Skip(HeaderAndTableSize());
    const qx::Bytes rows = reader.Take(StoredRowsSize());
    if (!reader.Ok() || !AllocateRows())
    {
        Free();
        return FALSE;
    }
    std::ranges::copy(rows, m_pBits);
    return TRUE;
}

BOOL CDib::LoadBitmap(UINT id)
{
    return LoadBitmap(MAKEINTRESOURCEA(id), nullptr);
}

void CDib::Serialize(CArchive& ar)
{
    if (ar.IsStoring())
        WriteToArchive(ar);
    else if (ReadFromArchive(ar) == 0 && m_bThrowOnLoadFailure)
        AfxThrowArchiveException(CArchiveException::none);
}

DWORD CDib::WriteToArchive(CArchive& ar)
{
    if (!m_pHeader || !m_pBits)
        return 0;
    if (m_pHeader->biCompression != BI_RLE8 && m_pHeader->biCompression != BI_RLE4)
        m_pHeader->biSizeImage = RowsSize();

    const DWORD rowsOffset = sizeof(BITMAPFILEHEADER) + HeaderAndTableSize();
    const DWORD rowsSize = StoredRowsSize();
    const BITMAPFILEHEADER file{.bfType = kBitmapSignature, .bfSize = rowsOffset + rowsSize, .bfOffBits = rowsOffset};
    ar.Write(&file, sizeof file);
    ar.Write(m_pHeader, HeaderAndTableSize());
    ar.Write(m_pBits, rowsSize);
    return file.bfSize;
}

DWORD CDib::ReadFromArchive(CArchive& ar)
{
    Free();
    BITMAPFILEHEADER file{};
    const UINT read = ar.Read(&file, sizeof file);
    if (read < sizeof file || file.bfType != kBitmapSignature)
    {
        Unread(ar, read);
        return read == sizeof file && m_bAcceptNonBitmap;
    }
    if (file.bfOffBits < sizeof file || !MayHold(ar, file.bfOffBits - sizeof file))
        return 0;

    // Nothing becomes this picture's until all of it has been read, since reading can also throw.
    std::vector<BYTE> stored(file.bfOffBits - sizeof file);
    CDib loaded;
    if (ar.Read(stored.data(), stored.size()) != stored.size() || !loaded.AdoptStoredHeader(stored))
        return 0;
    const DWORD rowsSize = loaded.StoredRowsSize();
    const DWORD blockSize = loaded.RowsBlockSize();
    if (blockSize >= kLargeBlock && blockSize / kMostRunLengthGain > rowsSize)
        return 0;
    if (!MayHold(ar, rowsSize) || !loaded.AllocateRows() || ar.Read(loaded.m_pBits, rowsSize) != rowsSize)
        return 0;

    Swap(loaded);
    CreatePalette();
    return file.bfOffBits + rowsSize;
}
