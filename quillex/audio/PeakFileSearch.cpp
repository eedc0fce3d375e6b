// From the records of a peak cache to the columns of a waveform.
#include <quillex/audio/PeakFile.h>

#include <quillex/audio/Pcm.h>

#include <algorithm>
#include <cstring>

namespace
{

constexpr PEAKSSTRUCT16 kNoPeaks{0, SHRT_MIN, 0, SHRT_MAX};

// One more than the columns span, since they need not begin with a sector.
__int64 RecordsFor(int columns, int density, int samplesPerPeak)
{
    return (LONGLONG{columns} * density + samplesPerPeak - 1) / samplesPerPeak + 1;
}

void Merge(PEAKSSTRUCT16& column, const PEAKSSTRUCT16& peaks)
{
    if (peaks.nMax > column.nMax)
        column.nMax = peaks.nMax;
    if (peaks.nMin < column.nMin)
        column.nMin = peaks.nMin;
}

// Merges the extremes that lie from `first` up to `end`, counted from the start of their sector.
void MergeBetween(PEAKSSTRUCT16& column, PEAKSSTRUCT16 peaks, __int64 first, __int64 end)
{
    if (peaks.wMaxPos < first || peaks.wMaxPos >= end)
        peaks.nMax = kNoPeaks.nMax;
    if (peaks.wMinPos < first || peaks.wMinPos >= end)
        peaks.nMin = kNoPeaks.nMin;
    Merge(column, peaks);
}

// An 8-bit sample is the low byte, which comes first.
void AppendSample(void*& output, short sample, int bytes)
{
    std::memcpy(output, &sample, bytes);
    output = static_cast<BYTE*>(output) + bytes;
}

} // namespace

PEAKSSTRUCT16 CPeakFile::Peaks8To16(PEAKSSTRUCT8 peaks)
{
    return {peaks.wMaxPos, peaks.nMax, peaks.wMinPos, peaks.nMin};
}

PEAKSSTRUCT16ST CPeakFile::PtrToPeaks16St(void* record) const
{
    if (!record)
        return {};
    const int right = m_header.nChannels > 1 ? 1 : 0;
    if (m_header.nBitsPerSample == 8)
    {
        const auto* const peaks = static_cast<const PEAKSSTRUCT8*>(record);
        return {Peaks8To16(peaks[0]), Peaks8To16(peaks[right])};
    }
    const auto* const peaks = static_cast<const PEAKSSTRUCT16*>(record);
    return {peaks[0], peaks[right]};
}

int CPeakFile::GetData(__int64 start, int columns, int density, void* minima, void* maxima, CString)
{
    if (!m_bReady)
        return kFailed;
    if (columns < 1 || density < 1)
        return 0;
    int unfilled = columns;
    if (!AllocateSearchBuffer(columns, density) || !SetPos(start) ||
        !SearchPeaks(unfilled, start, density, minima, maxima))
        return kFailed;
    return columns - unfilled;
}

int CPeakFile::AllocateSearchBuffer(int columns, int density)
{
    if (!m_bHeaderValid)
        return FALSE;
    const int most = std::max((c_nPFMaxInBufSize - 1) / GetStructSize(), 1);
    const __int64 records = std::clamp<__int64>(RecordsFor(columns, density, m_nSamplesPerPeak), 1, most);
    m_nInBufSize = static_cast<int>(records) * GetStructSize();
    m_nInValidBytes = 0;
    // A view repaints often, and a fresh block would cost more than the search in it.
    if (!m_pInBuffer || m_nInBufCapacity != m_nInBufSize)
    {
        m_pInBuffer.reset();
        m_pInBuffer = pcm::TryAllocate(m_nInBufSize);
    }
    m_nInBufCapacity = m_pInBuffer ? m_nInBufSize : 0;
    return m_pInBuffer != nullptr;
}

int CPeakFile::FillSearchBuffer(long& records)
{
    if (!m_bHeaderValid || !m_pInBuffer)
        return FALSE;
    const int size = GetStructSize();
    const long wanted = std::clamp<long>(records, 0, m_nInBufCapacity / size);
    return AfxCallGuarded([&] { records = Read(m_pInBuffer.get(), wanted * size) / size; });
}

int CPeakFile::SearchPeaks(int& columns, __int64 start, int density, void* minima, void* maxima)
{
    m_column = {kNoPeaks, kNoPeaks};
    __int64 position = start;
    for (__int64 planned = RecordsFor(columns, density, m_nSamplesPerPeak); columns > 0 && planned > 0;)
    {
        auto records = static_cast<long>(std::min<__int64>(planned, LONG_MAX));
        if (!FillSearchBuffer(records))
            return FALSE;
        if (records == 0)
            break;
        planned -= records;
        if (!SearchPeaksBuffer(records, position, density, minima, maxima, columns))
            return FALSE;
    }
    if (columns > 0 && position < FramesCovered())
        CloseColumn(position, density, minima, maxima, columns);
    return TRUE;
}

// The records are those just before the current position, and `position` is the first frame of the open column.
int CPeakFile::SearchPeaksBuffer(long& records, __int64& position, int density, void*& minima, void*& maxima,
                                 int& columns)
{
    if (!m_bHeaderValid || !m_pInBuffer)
        return FALSE;
    const int size = GetStructSize();
    const int sectorFrames = m_nSamplesPerPeak;
    const __int64 firstSector = (static_cast<__int64>(GetPosition()) - LONGLONG{sizeof(Header)}) / size - records;
    const __int64 covered = FramesCovered();

    for (long index = 0; index < records && columns > 0 && position < covered;)
    {
        // The open column's edges, counted from the start of this record's sector.
        const __int64 sectorStart = (firstSector + index) * sectorFrames;
        const __int64 first = position - sectorStart;
        const __int64 end = first + density;

        if (first <= 0 && end >= sectorFrames)
        {
            const auto inside = static_cast<long>(std::min<__int64>(end / sectorFrames, records - index));
            MergeRecords(&m_pInBuffer[index * size], inside);
            index += inside;
            continue;
        }

        const PEAKSSTRUCT16ST peaks = PtrToPeaks16St(&m_pInBuffer[index * size]);
        MergeBetween(m_column.left, peaks.left, first, end);
        MergeBetween(m_column.right, peaks.right, first, end);
        // A record that reaches beyond the column is looked at again for the next one.
        if (end < sectorFrames)
            CloseColumn(position, density, minima, maxima, columns);
        else
            ++index;
    }
    return TRUE;
}

__int64 CPeakFile::FramesCovered() const
{
    // The image does not say how full its last sector is, and a decoder's length may be only an estimate.
    const __int64 whole = LONGLONG{GetNrOfSectorsInPF()} * m_nSamplesPerPeak;
    const __int64 sound = m_nSoundSize / FrameBytes();
    return sound > whole - m_nSamplesPerPeak ? std::min(whole, sound) : whole;
}

void CPeakFile::MergeRecords(BYTE* records, int count)
{
    const int size = GetStructSize();
    PEAKSSTRUCT16ST column = m_column;
    for (; count > 0; --count, records += size)
    {
        const PEAKSSTRUCT16ST peaks = PtrToPeaks16St(records);
        Merge(column.left, peaks.left);
        Merge(column.right, peaks.right);
    }
    m_column = column;
}

void CPeakFile::CloseColumn(__int64& position, int density, void*& minima, void*& maxima, int& columns)
{
    for (int channel = 0; channel < m_header.nChannels; ++channel)
    {
        const PEAKSSTRUCT16& peaks = channel == 0 ? m_column.left : m_column.right;
        AppendSample(minima, peaks.nMin, m_header.nBitsPerSample / 8);
        AppendSample(maxima, peaks.nMax, m_header.nBitsPerSample / 8);
    }
    m_column = {kNoPeaks, kNoPeaks};
    position += density;
    --columns;
}
