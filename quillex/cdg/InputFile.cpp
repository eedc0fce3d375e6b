/*
 * Turns pack numbers into file offsets and serves the packs from one block that is read ahead.
 * GetNextPack goes to the file only when the block does not hold the whole pack, and Read is a
 * loop around it. Opening sets the stride on which the offsets depend, and closing empties the
 * block. The place in the song is m_nNextPack, not the position of the file.
 */
#include "InputFile.h"

#include <algorithm>
#include <climits>
#include <cmath>

using namespace CDG;

namespace
{

constexpr UINT kReadAhead = 64 * 1024;

template <class Action>
bool WithoutFileError(Action action)
{
    try
    {
        action();
        return true;
    }
    catch (CFileException* exception)
    {
        exception->Delete();
        return false;
    }
}

} // namespace

CCDGInputFile::CCDGInputFile() = default;
CCDGInputFile::~CCDGInputFile() = default;

BOOL CCDGInputFile::Open(const char* name, UINT openFlags, CFileException* error)
{
    Close();
    auto file = std::make_unique<CFile>();
    if (!file->Open(name, openFlags, error))
        return FALSE;
    // This call runs Close, which resets m_pOwnedFile, so the file may be handed over only
    // afterwards.
    Open(file.get(), CString(name).Right(3).TrimRight().CompareNoCase("bin") != 0);
    m_pOwnedFile = std::move(file);
    return TRUE;
}

BOOL CCDGInputFile::Open(CFile* file, bool isCdg)
{
    Close();
    m_pFile = file;
    m_nStride = isCdg ? kSubcodeBytesPerSector : kImageBytesPerSector;
    m_nNextPack = 0;
    SeekToPack(0);
    return TRUE;
}

void CCDGInputFile::Close()
{
    m_pFile = nullptr;
    m_pOwnedFile.reset();
    // Without this, FindInBlock would serve packs of the previous file.
    m_blockSize = 0;
}

ULONGLONG CCDGInputFile::GetLength() const
{
    return m_pFile ? m_pFile->GetLength() : 0;
}

int CCDGInputFile::GetPackCount() const
{
    return static_cast<int>(GetLength()) / m_nStride * kPacksPerSector;
}

// The packs lie at the end of each sector. In a .cdg file the sector holds nothing else, so pack 5
// is at 5 x 24 = 120.
LONGLONG CCDGInputFile::OffsetOf(int pack) const
{
    return LONGLONG{pack / kPacksPerSector + 1} * m_nStride - kSubcodeBytesPerSector +
           pack % kPacksPerSector * kPackBytes;
}

// A pack that is only partly in the block counts as absent. The pointer holds until the next
// ReadBlock.
const BYTE* CCDGInputFile::FindInBlock(LONGLONG offset) const
{
    const LONGLONG inBlock = offset - m_blockOffset;
    return inBlock >= 0 && inBlock + kPackBytes <= m_blockSize ? m_block.data() + inBlock : nullptr;
}

bool CCDGInputFile::ReadBlock(LONGLONG offset, UINT size)
{
    m_block.resize(kReadAhead);
    m_blockOffset = offset;
    // Emptied first, so that a failed read leaves no bytes that seem valid.
    m_blockSize = 0;
    return WithoutFileError([&] {
        m_pFile->Seek(offset, CFile::begin);
        m_blockSize = m_pFile->Read(m_block.data(), size);
    });
}

bool CCDGInputFile::GetNextPack(CCDGEmulatorPack& pack)
{
    if (!m_pFile || m_nNextPack == INT_MAX)
        return false;
    const LONGLONG offset = OffsetOf(m_nNextPack);
    const BYTE* bytes = FindInBlock(offset);
    // A damaged place further on must not cost the packs before it.
    if (!bytes && (ReadBlock(offset, kReadAhead) || ReadBlock(offset, kPackBytes)))
        bytes = FindInBlock(offset);
    if (!bytes)
        return false;
    pack.GetFromMem(bytes);
    ++m_nNextPack;
    return true;
}

int CCDGInputFile::Read(BYTE* buffer, int count)
{
    CCDGEmulatorPack pack;
    int read = 0;
    for (; read < count && GetNextPack(pack); ++read)
        pack.GetMem(buffer + read * kPackBytes);
    return read;
}

bool CCDGInputFile::SeekToPack(int pack)
{
    if (!m_pFile || pack < 0)
        return false;
    // The seek only tests the place, as ReadBlock seeks for itself. On failure the next pack stays
    // the same.
    const LONGLONG offset = OffsetOf(pack);
    if (!FindInBlock(offset) && !WithoutFileError([&] { m_pFile->Seek(offset, CFile::begin); }))
        return false;
    m_nNextPack = pack;
    return true;
}

double CCDGInputFile::PackToTime(int pack)
{
    return pack / double{kPacksPerSecond};
}

int CCDGInputFile::TimeToPack(double seconds)
{
    // Converting NaN or a number beyond int is undefined, hence the test and the clamp. Fractions
    // are cut off: 1.999 seconds give pack 599.
    return std::isnan(seconds) ? 0 : static_cast<int>(std::clamp<double>(seconds * kPacksPerSecond, INT_MIN, INT_MAX));
}
