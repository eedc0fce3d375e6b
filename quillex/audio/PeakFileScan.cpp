// From the frames of a sound to the records of its peak cache, at first and after edits.
#include <quillex/audio/PeakFile.h>

#include <quillex/audio/Pcm.h>
#include <quillex/audio/SectorPeaks.h>
#include <quillex/audio/SoundFile.h>
#include <quillex/foundation/ProgressDialog.h>
#include <quillex/foundation/Text.h>
#include <quillex/resources/resource.h>

#include <algorithm>
#include <optional>

namespace
{

// Well inside a second-level cache.
constexpr int kScanPieceBytes = 512 * 1024;

// The dialog of a scan, or nothing when none is wanted.
class ScanProgress
{
public:
    explicit ScanProgress(bool show)
    {
        if (!show)
            return;
        CWinThread* const thread = AfxGetThread();
        if (!m_dialog.emplace().Create(thread ? thread->GetMainWnd() : nullptr))
        {
            m_dialog.reset();
            return;
        }
        m_dialog->SetStatus(CResString(IDS_SCANNING_FILE));
        m_dialog->ShowWindow(SW_SHOW);
    }

    // False when the user has cancelled.
    bool Report(__int64 done, __int64 total)
    {
        if (!m_dialog || total < 1)
            return true;
        m_dialog->SetPos(static_cast<int>(std::min(done, total) * 100 / total));
        return !m_dialog->CheckCancelButton();
    }

private:
    std::optional<CProgressDialog> m_dialog;
};

} // namespace

int CPeakFile::CalculateBytesInSector() const
{
    return FrameBytes() * m_nSamplesPerPeak;
}

// With 10,000,000 bytes and sectors of 400, a full buffer holds 25000 sectors. A sound of 1000
// bytes gives 1000 / 400 + 1 = 3, the last of them half full; without the added 1 its end would
// not fit.
int CPeakFile::CalculateSectorsToRead() const
{
    const int sectorBytes = CalculateBytesInSector();
    if (sectorBytes < 1)
        return 0;
    // A sound that fits the buffer may end with part of a sector.
    return std::max(m_nInBufSize / sectorBytes + (m_nInBufSize < c_nPFMaxInBufSize ? 1 : 0), 1);
}

int CPeakFile::FramesPerRead() const
{
    // Sectors of 400 bytes give 524288 / 400 = 1310 a read. A sector larger than the piece still
    // goes through whole, one a read, because a record must come from a single load.
    const int sectors =
        std::min(CalculateSectorsToRead(), std::max(kScanPieceBytes / std::max(CalculateBytesInSector(), 1), 1));
    return m_nSamplesPerPeak * sectors;
}

int CPeakFile::SectorsIn(int frames) const
{
    // Rounded up, so that a part sector at the end gets a record: 250 frames in sectors of 100
    // make 3.
    return (frames + m_nSamplesPerPeak - 1) / m_nSamplesPerPeak;
}

int CPeakFile::AllocateBuffers()
{
    if (!m_bHeaderValid)
        return FALSE;
    m_pInBuffer.reset();
    m_pRecordBuffer.reset();
    m_nInValidBytes = 0;
    // Set before CalculateSectorsToRead, which works from it. The old buffers are gone by now, so
    // a failed allocation leaves no old block behind.
    m_nInBufSize = static_cast<int>(std::min<__int64>(m_nSoundSize, c_nPFMaxInBufSize));

    const __int64 sectors = CalculateSectorsToRead();
    m_pInBuffer = pcm::TryAllocate(sectors * CalculateBytesInSector());
    m_pRecordBuffer = pcm::TryAllocate(sectors * GetStructSize());
    m_nInBufCapacity = m_pInBuffer ? static_cast<int>(sectors * CalculateBytesInSector()) : 0;
    m_nRecordBufSize = m_pRecordBuffer ? static_cast<int>(sectors * GetStructSize()) : 0;
    return m_pInBuffer && m_pRecordBuffer;
}

int CPeakFile::FillBuffer(void* buffer, int& frames)
{
    // The host may have given the sound another format since the cache was built.
    const bool readable = m_pSoundFile && m_pSoundFile->GetBlockAlign() == FrameBytes();
    // `frames` goes in as the number wanted and comes out as the number read; a negative one is a
    // failure.
    frames = readable ? m_pSoundFile->Read(buffer, frames) : -1;
    return frames >= 0;
}

int CPeakFile::FillInputBuffer(int& frames)
{
    m_nInValidBytes = 0;
    frames = FramesPerRead();
    if (!m_pInBuffer || frames * FrameBytes() > m_nInBufCapacity || !FillBuffer(m_pInBuffer.get(), frames))
        return FALSE;
    m_nInValidBytes = frames * FrameBytes();
    return TRUE;
}

int CPeakFile::FindSectorExtremes(int sector)
{
    const int size = GetStructSize();
    if (!m_bHeaderValid || !m_pInBuffer || sector < 0 || (sector + 1) * size > m_nRecordBufSize)
        return FALSE;
    const int offset = sector * CalculateBytesInSector();
    // The last sector may be part full: with 1000 valid bytes, 4 a frame, sector 2 of 100 frames
    // starts at byte 800 and has 50 frames. The clamp keeps out what an earlier load left behind
    // them.
    const int frames = std::clamp((m_nInValidBytes - offset) / FrameBytes(), 0, m_nSamplesPerPeak);
    const void* const samples = m_pInBuffer.get() + offset;
    void* const record = m_pRecordBuffer.get() + sector * size;
    if (m_header.nBitsPerSample == 8)
        FindSectorPeaks(static_cast<const BYTE*>(samples), frames, m_header.nChannels,
                        static_cast<PEAKSSTRUCT8*>(record));
    else
        FindSectorPeaks(static_cast<const short*>(samples), frames, m_header.nChannels,
                        static_cast<PEAKSSTRUCT16*>(record));
    return TRUE;
}

int CPeakFile::FillOutputBuffer(int frames)
{
    if (!m_pInBuffer || !m_pRecordBuffer)
        return FALSE;
    for (int sector = 0, sectors = SectorsIn(frames); sector < sectors; ++sector)
        if (!FindSectorExtremes(sector))
            return FALSE;
    return TRUE;
}

int CPeakFile::WriteOutputBuffer(int frames)
{
    if (!m_pInBuffer || !m_pRecordBuffer)
        return FALSE;
    const int bytes = SectorsIn(frames) * GetStructSize();
    return bytes <= m_nRecordBufSize && AfxCallGuarded([&] { Write(m_pRecordBuffer.get(), bytes); });
}

int CPeakFile::WritePeaks(bool fromCurrentPosition, bool showProgress)
{
    if (!m_bHeaderValid || !m_pSoundFile || (!fromCurrentPosition && m_pSoundFile->Seek(0, begin) < 0))
        return FALSE;

    const int framesPerRead = FramesPerRead();
    const __int64 total = m_nSoundSize / FrameBytes();
    ScanProgress progress(showProgress);
    __int64 done = 0;
    int read = 0;
    do
    {
        // A full read is whole sectors and a short one ends the loop, so no record has to span two
        // loads. A read of 0 frames writes nothing and still succeeds.
        if (!FillInputBuffer(read) || !FillOutputBuffer(read) || !WriteOutputBuffer(read))
            return FALSE;
        done += read;
        if (!progress.Report(done, total))
            return FALSE;
    } while (read == framesPerRead && done < total);
    return TRUE;
}

// Builds one chunk in the input buffer as if it had been read from the sound. `frames` counts
// head, data and tail together, and `data` moves on past what was taken, so that the next call
// goes on from there.
int CPeakFile::BufferToBuffer(void*& data, int frames, int mode, void* head, int headFrames, void* tail, int tailFrames)
{
    const int headBytes = mode & kWithHead ? headFrames * FrameBytes() : 0;
    const int tailBytes = mode & kWithTail ? tailFrames * FrameBytes() : 0;
    const int dataBytes = frames * FrameBytes() - headBytes - tailBytes;
    m_nInValidBytes = 0;
    if (!data || dataBytes < 0 || frames * FrameBytes() > m_nInBufCapacity)
        return FALSE;

    const auto append = [this](const void* bytes, int count) {
        std::copy_n(static_cast<const BYTE*>(bytes), count, m_pInBuffer.get() + m_nInValidBytes);
        m_nInValidBytes += count;
    };
    append(head, headBytes);
    append(data, dataBytes);
    append(tail, tailBytes);
    data = static_cast<BYTE*>(data) + dataBytes;
    return TRUE;
}

// Chunks are whole sectors, so the head lies in the first of them and the tail in the last.
bool CPeakFile::ScanOverwritten(void* frames, int total, void* head, int headFrames, void* tail, int tailFrames)
{
    const int largestChunk = m_nSamplesPerPeak * CalculateSectorsToRead();
    for (int done = 0; done < total;)
    {
        const int chunk = std::min(largestChunk, total - done);
        const int mode = (done == 0 ? kWithHead : 0) | (done + chunk == total ? kWithTail : 0);
        if (!BufferToBuffer(frames, chunk, mode, head, headFrames, tail, tailFrames) || !FillOutputBuffer(chunk) ||
            !WriteOutputBuffer(chunk))
            return false;
        done += chunk;
    }
    return true;
}

int CPeakFile::OvrWrite(void* frames, int count, int start)
{
    // SetPos comes last and puts the cache at the record of the first sector touched. The records
    // are written from there, so nothing in between may move the position.
    if (!m_bHeaderValid || !m_pSoundFile || count < 0 || start < 0 || count > INT_MAX - start || !SetPos(start))
        return kFailed;

    // The old frames that share a sector with the new ones.
    const int end = start + count;
    // With 100 frames a sector, 120 new frames at 250 need 50 old ones from 200 and 30 from 370,
    // which makes 200 frames or two whole sectors.
    const int wantedHead = start % m_nSamplesPerPeak;
    int headFrames = wantedHead;
    // Past the size last measured there are no old frames to fetch.
    int tailFrames = LONGLONG{end} * FrameBytes() > m_nSoundSize ? 0 : m_nSamplesPerPeak - end % m_nSamplesPerPeak;
    std::vector<BYTE> head(headFrames * FrameBytes()), tail(tailFrames * FrameBytes());
    const auto readAt = [this](int frame, std::vector<BYTE>& buffer, int& length) {
        return length == 0 || (m_pSoundFile->Seek(frame, begin) >= 0 && FillBuffer(buffer.data(), length));
    };

    const int result = AfxCallGuarded(kFailed, [&] {
        // The head must be complete, or the frames behind it would shift within the sector; the
        // tail may come short where the sound ends.
        if (!readAt(start - wantedHead, head, headFrames) || headFrames != wantedHead || !readAt(end, tail, tailFrames))
            return kFailed;
        const int total = headFrames + count + tailFrames;
        // During the scan the size is that of the touched sectors, by which AllocateBuffers sizes
        // the buffers. MeasureSound puts the sound's own size back afterwards, on failure too.
        m_nSoundSize = LONGLONG{total} * FrameBytes();
        const bool scanned =
            AllocateBuffers() && ScanOverwritten(frames, total, head.data(), headFrames, tail.data(), tailFrames);
        return scanned ? total : kFailed;
    });
    MeasureSound();
    return result;
}

// Leaves the cache at the end of the last record written.
bool CPeakFile::RescanFrom(int start)
{
    if (!m_bHeaderValid || !m_pSoundFile || m_nSamplesPerPeak < 1)
        return false;
    const bool scanned = AfxCallGuarded(false, [&] {
        MeasureSound();
        const auto first = static_cast<int>(std::min<__int64>(start, m_nSoundSize / FrameBytes()));
        // Frame 250 with 100 frames a sector goes back to 200, as SetPos does for the record, so
        // sound and cache begin at the same sector. The size then covers just what is left to
        // scan.
        const __int64 sectorStart = first - first % m_nSamplesPerPeak;
        m_nSoundSize -= sectorStart * FrameBytes();
        return SetPos(first) && m_pSoundFile->Seek(sectorStart, begin) >= 0 && AllocateBuffers() &&
               WritePeaks(true, m_bShowProgress);
    });
    MeasureSound();
    return scanned;
}

int CPeakFile::Cut(int start)
{
    if (!RescanFrom(start))
        return FALSE;
    // A shorter sound leaves old records behind the last one written, and GetNrOfSectorsInPF,
    // which goes by the length of the image, would count them.
    AfxCallGuarded([&] { SetLength(GetPosition()); });
    return TRUE;
}

int CPeakFile::Insert(int start)
{
    // No trimming is needed: a longer sound has at least as many records, so the old ones are
    // overwritten.
    return RescanFrom(start);
}
