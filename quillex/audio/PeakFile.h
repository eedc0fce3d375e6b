#pragma once

#include <quillex/Export.h>

#include <afx.h>

#include <memory>

class CSoundFile;

// The extremes of one channel in one sector. Positions are frames from the sector's start.
#pragma pack(push, 1)
struct PEAKSSTRUCT16
{
    WORD wMaxPos;
    short nMax;
    WORD wMinPos;
    short nMin;
};

struct PEAKSSTRUCT8
{
    WORD wMaxPos;
    BYTE nMax;
    WORD wMinPos;
    BYTE nMin;
};
#pragma pack(pop)

struct PEAKSSTRUCT16ST
{
    PEAKSSTRUCT16 left;
    PEAKSSTRUCT16 right;
};

// Lets a waveform be drawn without reading every sample. The sound, which must be 8-bit or 16-bit mono or stereo, is
// cut into sectors of equal length, and the cache keeps one record for each: a PEAKSSTRUCT8 or PEAKSSTRUCT16 a channel.
// Header and records lie in this memory file in the layout of an ".fpr" file; nothing is written to disk.
// The sound must outlive the cache. Building and updating move its position, so one thread at a time uses the two.
class QUILLEX_API CPeakFile : public CMemFile
{
public:
    // The answers of Create and Initialize.
    static constexpr int kFailed = -1;
    static constexpr int kDone = 1;
    static constexpr int kExists = 5;
    // For samplesPerPeak: take c_nPFSectorSize.
    static constexpr int kDefaultSectorSize = -1;

    CPeakFile();
    ~CPeakFile() override;

    // Scans the whole sound. With showProgress this and later scans show a dialog in which they can be cancelled.
    // Without a sound it builds nothing.
    int Create(CString soundName, CSoundFile* sound, int samplesPerPeak, bool showProgress);
    // Takes the image that is in the file already into use.
    int Initialize(CString soundName);

    // As CSoundFile::GetData; kFailed when the cache is not ready. Of a sector that lies across the edge of a column,
    // an extreme counts only for the side on which it lies.
    int GetData(__int64 start, int columns, int density, void* minima, void* maxima, CString name);

    // To be called after the sound has been changed at frame `start`. OvrWrite gives the number of frames scanned
    // again or kFailed; the other two give 1 or 0.
    int OvrWrite(void* frames, int count, int start);
    int Cut(int start);
    int Insert(int start);

    static CString CreatePeakFilename(const CString& soundName);
    int GetSectorSize() const { return m_nSamplesPerPeak; }

    static int c_nPFSectorSize;
    // The most bytes that a scan or a search holds at once.
    static int c_nPFMaxInBufSize;

protected:
    struct Header
    {
        WORD wSize;
        WORD wVersion;
        BYTE nBitsPerSample;
        BYTE nChannels;
        WORD wSamplesPerPeak;
    };

    // The bits of BufferToBuffer's mode.
    static constexpr int kWithHead = 1;
    static constexpr int kWithTail = 2;

    // Of the steps below, those that can fail give 1 or 0.

    // The image
    void FillHeaderFields();
    int WriteHeader();
    int ReadHeader();
    int SetPos(__int64 frame);
    // The record at the current position, for the caller to delete as a BYTE array; null when there is none.
    void* ReadSector();
    int GetStructSize() const;
    int GetNrOfSectorsInPF() const;
    int NewFileNecessary();
    int OpenWaveFile(CString soundName);

    // Scanning
    int CalculateBytesInSector() const;
    int CalculateSectorsToRead() const;
    int AllocateBuffers();
    int FillBuffer(void* buffer, int& frames);
    // Reads the next frames of the sound: whole sectors, as many as the buffer holds, but no more than the processor's
    // cache holds, so that the search for extremes finds them there.
    int FillInputBuffer(int& frames);
    int FindSectorExtremes(int sector);
    int FillOutputBuffer(int frames);
    int WriteOutputBuffer(int frames);
    int BufferToBuffer(void*& data, int frames, int mode, void* head, int headFrames, void* tail, int tailFrames);
    int WritePeaks(bool fromCurrentPosition, bool showProgress);

    // Searching. `columns` counts down as columns are filled.
    int AllocateSearchBuffer(int columns, int density);
    int SearchPeaks(int& columns, __int64 start, int density, void* minima, void* maxima);
    int FillSearchBuffer(long& records);
    int SearchPeaksBuffer(long& records, __int64& position, int density, void*& minima, void*& maxima, int& columns);

    // The samples stay in the range 0 to 255.
    static PEAKSSTRUCT16 Peaks8To16(PEAKSSTRUCT8 peaks);
    static short Convert8To16(BYTE sample);
    // For mono both halves are the same.
    PEAKSSTRUCT16ST PtrToPeaks16St(void* record) const;

    CString m_szSoundName;
    CString m_szPeakName;
    int m_nSamplesPerPeak = 0;
    Header m_header{};
    CSoundFile* m_pSoundFile = nullptr;
    std::unique_ptr<CSoundFile> m_pOwnedSoundFile;
    BOOL m_bBuildError = FALSE;
    BOOL m_bHeaderValid = FALSE;
    BOOL m_bReady = FALSE;
    BOOL m_bShowProgress = FALSE;
    // Frames during a scan, and records during a search.
    std::unique_ptr<BYTE[]> m_pInBuffer;
    std::unique_ptr<BYTE[]> m_pRecordBuffer;
    // The bytes that the next scan covers.
    __int64 m_nSoundSize = 0;
    int m_nInBufSize = 0;
    int m_nRecordBufSize = 0;
    int m_nInValidBytes = 0;

private:
    int FrameBytes() const;
    int SectorsIn(int frames) const;
    int FramesPerRead() const;
    void MeasureSound();
    bool RescanFrom(int start);
    bool ScanOverwritten(void* frames, int total, void* head, int headFrames, void* tail, int tailFrames);
    __int64 FramesCovered() const;
    void MergeRecords(BYTE* records, int count);
    void CloseColumn(__int64& position, int density, void*& minima, void*& maxima, int& columns);

    // The input buffer's true size, which is m_nInBufSize made up to whole sectors.
    int m_nInBufCapacity = 0;
    // The extremes found so far in a search's current column, which may span several loads of records.
    PEAKSSTRUCT16ST m_column{};
};
