/*
 * Keeps PCM frames in a RIFF file and reaches them directly through the position of m_file, which
 * serves as the cursor. Open finds the chunks or lays out new ones; after that the code works from
 * the chunk offsets and the number of bytes behind the sound. The end of the sound is not stored
 * but worked out from the file length, so a file without trailing chunks grows by plain writing.
 * With such chunks, Write first has MakeRoom push them back. Close brings the sizes in the header
 * up to date.
 */
#include <quillex/audio/WaveFile.h>

#include <quillex/audio/FileBlocks.h>
#include <quillex/audio/Pcm.h>
#include <quillex/audio/PeakFile.h>

#include <algorithm>
#include <climits>
#include <cstddef>

namespace
{

constexpr int kIdBytes = 4;
constexpr int kChunkHeaderBytes = 8;

struct ChunkHeader
{
    char id[kIdBytes];
    DWORD size;
};

// How a new file begins.
struct NewHeader
{
    ChunkHeader riff{{'R', 'I', 'F', 'F'}, 0};
    char form[kIdBytes]{'W', 'A', 'V', 'E'};
    ChunkHeader format{{'f', 'm', 't', ' '}, sizeof(PCMWAVEFORMAT)};
    PCMWAVEFORMAT fields{};
    ChunkHeader data{{'d', 'a', 't', 'a'}, 0};
};
// The struct goes to disk as it lies in memory, so padding between its members would spoil the
// file. The sum is 8 + 4 + 8 + 16 + 8.
static_assert(sizeof(NewHeader) == 44);

bool IsId(const char (&id)[kIdBytes], const char* wanted)
{
    return _strnicmp(id, wanted, kIdBytes) == 0;
}

bool ReadExactly(CFile& file, void* buffer, UINT count)
{
    // A short read, as at the end of the file, counts as failure. This is what ends the chunk
    // search.
    return file.Read(buffer, count) == count;
}

void WriteAt(CFile& file, __int64 offset, const void* bytes, UINT count)
{
    file.Seek(offset, CFile::begin);
    file.Write(bytes, count);
}

void WriteChunkSize(CFile& file, __int64 chunk, __int64 size)
{
    const auto stored = static_cast<DWORD>(size);
    // The size field comes right after the four bytes of the id.
    WriteAt(file, chunk + kIdBytes, &stored, sizeof stored);
}

// A body of odd size should be followed by a zero, but not every writer adds it. No id begins with one.
void SkipChunk(CFile& file, __int64 body, DWORD size)
{
    // For a body at 44 with size 5 this goes to 49. If the byte there is zero the next chunk
    // starts at 50, otherwise at 49.
    file.Seek(body + size, CFile::begin);
    if (BYTE pad = 0; size % 2 != 0 && ReadExactly(file, &pad, 1) && pad != 0)
        file.Seek(-1, CFile::current);
}

bool HasReadOnlyAttribute(const char* path)
{
    const DWORD attributes = ::GetFileAttributesA(path);
    // INVALID_FILE_ATTRIBUTES has all bits set, so without the first test a failed query would
    // pass for read-only.
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_READONLY);
}

} // namespace

CWaveFile::CWaveFile() = default;

CWaveFile::~CWaveFile() = default;

bool CWaveFile::Open(const char* name, int mode)
{
    // Stays false if opening fails, which makes the frame methods return 0 and keeps Close from
    // writing a header.
    m_bHeaderValid = false;
    if (!m_file.Open(name, mode))
        return false;
    m_bReadOnly = !(mode & (CFile::modeWrite | CFile::modeReadWrite)) || HasReadOnlyAttribute(name);

    const bool create = mode & CFile::modeCreate;
    // The format must be set before CreateHeader, whose call of WriteHeader does nothing without
    // one.
    if (create)
        SetDefaultHeader();
    if (!(create ? CreateHeader() : ParseHeader()))
        return false;
    Seek(0, CFile::begin);
    return CSoundFile::Open(name, mode);
}

bool CWaveFile::Close()
{
    // The header needs the file still open and m_bHeaderValid still set. Clearing the flag
    // afterwards makes a second Close write nothing.
    const bool headerWritten = WriteHeader();
    m_bHeaderValid = false;
    const bool closed = AfxCallGuarded([&] { m_file.Close(); });
    m_bPeakFileUsable = false;
    if (m_pPeakFile)
        m_pPeakFile->Close();
    return headerWritten && closed;
}

bool CWaveFile::SeekToNextRIFFChunk(const char* id, DWORD& size)
{
    // Searches forward from the current position, so chunks must be asked for in the order in
    // which they lie in the file.
    for (ChunkHeader chunk; ReadExactly(m_file, &chunk, sizeof chunk);)
    {
        if (IsId(chunk.id, id))
        {
            size = chunk.size;
            return true;
        }
        SkipChunk(m_file, m_file.GetPosition(), chunk.size);
    }
    return false;
}

bool CWaveFile::ParseHeader()
{
    DWORD size = 0;
    const auto findChunk = [&](const char* id, __int64& offset) {
        const bool found = SeekToNextRIFFChunk(id, size);
        // The search stops just behind the chunk's header, and the offset wanted is that of its
        // id. After a failed search the offset means nothing, but then the header is not valid
        // either.
        offset = m_file.GetPosition() - kChunkHeaderBytes;
        return found;
    };

    m_bHeaderValid = AfxCallGuarded(false, [&] {
        m_file.SeekToBegin();
        char form[kIdBytes];
        // The RIFF chunk is entered, not skipped: after the form id the next search begins at the
        // first chunk inside it.
        if (!findChunk("RIFF", m_nRiffChunk) || !ReadExactly(m_file, form, sizeof form) || !IsId(form, "WAVE"))
            return false;

        // Zeroed because the oldest chunk form fills just 14 bytes. Its sample width is then
        // worked out below: a block of 4 bytes with 2 channels gives 4 / 2 * 8 = 16 bits.
        WAVEFORMATEX format{};
        if (!findChunk("fmt ", m_nFormatChunk) || size < sizeof(WAVEFORMAT) ||
            !ReadExactly(m_file, &format, std::min<UINT>(size, sizeof(PCMWAVEFORMAT))))
            return false;
        // The oldest form of the chunk ends before the bits per sample.
        if (size < sizeof(PCMWAVEFORMAT) && format.nChannels > 0)
            format.wBitsPerSample = static_cast<WORD>(format.nBlockAlign / format.nChannels * CHAR_BIT);
        SetFormat(format);
        // Goes by the chunk's own start and size, since a chunk longer than PCMWAVEFORMAT has not
        // been read to its end.
        SkipChunk(m_file, m_nFormatChunk + kChunkHeaderBytes, size);

        // What lies behind the declared sound is counted next. With a length of 1100, a body at 44
        // and a size of 1000, 56 bytes trail; a declared size of 2000 would give a negative
        // number, hence 0.
        if (!findChunk("data", m_nDataChunk))
            return false;
        // A file that was cut off, or written to a pipe, declares more sound than it has.
        m_nTrailingBytes = std::max<__int64>(m_file.GetLength() - DataStart() - size, 0);
        return true;
    });
    AfxCallGuarded([&] { m_file.SeekToBegin(); });
    return m_bHeaderValid;
}

bool CWaveFile::CreateHeader()
{
    m_nRiffChunk = offsetof(NewHeader, riff);
    m_nFormatChunk = offsetof(NewHeader, format);
    m_nDataChunk = offsetof(NewHeader, data);
    m_nTrailingBytes = 0;
    m_bHeaderValid = AfxCallGuarded([&] {
        const NewHeader header;
        m_file.SetLength(0);
        WriteAt(m_file, 0, &header, sizeof header);
    });
    return m_bHeaderValid && WriteHeader();
}

bool CWaveFile::WriteHeader()
{
    // Having nothing to write is no failure, so Close can still report success for a file opened
    // for reading.
    if (m_bReadOnly || !m_bHeaderValid || !m_bFormatSet)
        return true;
    return AfxCallGuarded([&] {
        const __int64 position = m_file.GetPosition();
        WriteChunkSize(m_file, m_nRiffChunk, m_file.GetLength() - kChunkHeaderBytes);
        // Only the first 16 bytes of the chunk are replaced; further bytes of a longer one stay.
        WriteAt(m_file, m_nFormatChunk + kChunkHeaderBytes, &m_format, sizeof(PCMWAVEFORMAT));
        WriteChunkSize(m_file, m_nDataChunk, DataEnd() - DataStart());
        // The sizes are written elsewhere in the file, so the cursor has to be put back.
        m_file.Seek(position, CFile::begin);
    });
}

void CWaveFile::SetDefaultHeader()
{
    CSoundFile::SetFormat(pcm::kCompactDisc);
}

bool CWaveFile::HasFrames() const
{
    // The frame methods ask this first, because they divide by the block size.
    return m_bFormatSet && m_bHeaderValid && GetBlockAlign() > 0;
}

__int64 CWaveFile::DataStart() const
{
    return m_nDataChunk + kChunkHeaderBytes;
}

__int64 CWaveFile::DataEnd() const
{
    return m_file.GetLength() - m_nTrailingBytes;
}

bool CWaveFile::CanRead()
{
    return true;
}

int CWaveFile::Read(void* buffer, int frames)
{
    if (!HasFrames())
        return 0;
    return AfxCallGuarded(0, [&] {
        __int64 bytes = LONGLONG{frames} * GetBlockAlign();
        // Keeps the chunks behind the sound from being read as frames. Without such chunks the end
        // of the file sets the limit. A cursor beyond the end gives a count below 1 and so no
        // frames.
        if (m_nTrailingBytes > 0)
            bytes = std::min<__int64>(bytes, DataEnd() - m_file.GetPosition());
        return bytes > 0 ? static_cast<int>(m_file.Read(buffer, static_cast<UINT>(bytes)) / GetBlockAlign()) : 0;
    });
}

bool CWaveFile::CanWrite()
{
    return true;
}

// Moves the chunks behind the sound out of the way of a write, and leaves the file where that write begins. The pad
// byte that follows a sound of odd size belongs to the sound, so the chunks behind it stay on even offsets.
bool CWaveFile::MakeRoom(__int64 position, __int64 bytes)
{
    const __int64 end = DataEnd();
    const __int64 newEnd = position + bytes;
    // The write stays within the existing sound, and nothing has to move.
    if (newEnd <= end)
        return true;
    const __int64 chunks = end + PadAfter(end);
    // With the sound from 44 to 1044 and 56 bytes behind it, writing 400 bytes at 1044 moves the
    // chunks to 1444. Writing 401 ends the sound at 1445, and the chunks go to 1446 to leave space
    // for the pad.
    const __int64 newChunks = newEnd + (newEnd - DataStart()) % 2;
    const __int64 chunkBytes = m_file.GetLength() - chunks;
    const bool moved = InsertFileSpace(chunks, newChunks - chunks, m_file);
    if (moved)
    {
        // What the chunks leave behind in the frames that were sought over would be heard as noise. Beyond the old
        // end of the file the new space holds zeros already.
        const __int64 stale = std::clamp<__int64>(position - end, 0, m_nTrailingBytes);
        // At least one byte long, because the pad below is taken from it as well.
        const std::vector<BYTE> zeros(static_cast<size_t>(std::max<__int64>(stale, 1)));
        WriteAt(m_file, end, zeros.data(), static_cast<UINT>(stale));
        if (newChunks > newEnd)
            WriteAt(m_file, newEnd, zeros.data(), 1);
        // The new pad counts as trailing. DataEnd thus gives the new end already, before the
        // frames have been written.
        m_nTrailingBytes = chunkBytes + (newChunks - newEnd);
    }
    m_file.Seek(position, CFile::begin);
    return moved;
}

// 1 when the sound ends on an odd offset and a pad byte follows it.
int CWaveFile::PadAfter(__int64 end)
{
    BYTE pad = 1;
    if ((end - DataStart()) % 2 == 0 || m_nTrailingBytes == 0)
        return 0;
    m_file.Seek(end, CFile::begin);
    // A byte other than zero is the first letter of a chunk id, written without a pad. The cursor
    // has moved here, and MakeRoom sets it back.
    return m_file.Read(&pad, 1) == 1 && pad == 0 ? 1 : 0;
}

int CWaveFile::Write(void* buffer, int frames)
{
    if (!HasFrames() || frames <= 0)
        return 0;
    return AfxCallGuarded(0, [&] {
        const __int64 bytes = LONGLONG{frames} * GetBlockAlign();
        const __int64 position = m_file.GetPosition();
        if (m_nTrailingBytes > 0 && !MakeRoom(position, bytes))
            return 0;
        // After an error the position tells how much has reached the file.
        AfxCallGuarded([&] { m_file.Write(buffer, static_cast<UINT>(bytes)); });
        return static_cast<int>((m_file.GetPosition() - position) / GetBlockAlign());
    });
}

bool CWaveFile::CanSeek()
{
    return true;
}

__int64 CWaveFile::Seek(__int64 frames, int origin)
{
    if (!HasFrames())
        return 0;
    return AfxCallGuarded(LONGLONG{0}, [&] {
        const __int64 from = origin == CFile::current ? static_cast<__int64>(m_file.GetPosition())
                             : origin == CFile::end   ? DataEnd()
                                                      : DataStart();
        // Goes no further back than the first frame, but may pass the end; a later Write then
        // leaves a gap.
        const __int64 reached = m_file.Seek(std::max(from + frames * GetBlockAlign(), DataStart()), CFile::begin);
        return (reached - DataStart()) / GetBlockAlign();
    });
}

__int64 CWaveFile::GetPosition()
{
    if (!HasFrames())
        return 0;
    // The cast to a signed type keeps the subtraction right for a cursor that stands before the
    // sound.
    return AfxCallGuarded(LONGLONG{0},
                          [&] { return (static_cast<__int64>(m_file.GetPosition()) - DataStart()) / GetBlockAlign(); });
}

__int64 CWaveFile::GetLength()
{
    if (!HasFrames())
        return 0;
    return AfxCallGuarded(LONGLONG{0}, [&] { return (DataEnd() - DataStart()) / GetBlockAlign(); });
}

CString CWaveFile::GetName()
{
    return m_file.GetFilePath();
}

CFile* CWaveFile::GetFile()
{
    // The caller shares the cursor: moving this file's position moves where the next Read or Write
    // begins.
    return &m_file;
}
