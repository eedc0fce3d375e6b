#pragma once

#include <quillex/Export.h>

#include <afx.h>

#include <mmsystem.h>

#include <memory>

class CCritSec;
class CPeakFile;

// The base of everything that reads or writes sound. Counts and positions are in frames, a frame being one sample of
// every channel; open modes and seek origins are CFile's. One thread at a time may use an object.
class QUILLEX_API CSoundFile : public CObject
{
public:
    // What ScanForLastSound gives for a sound that cannot be read.
    static constexpr int kUnreadable = 0x7FFFFFFF;

    // The format starts as that of an audio CD.
    CSoundFile();
    ~CSoundFile() override;

    // A derived class ends its own Open with this one, which keeps the name and builds the peak cache if wanted.
    virtual bool Open(const char* name, int mode);
    virtual bool Close();
    virtual bool CanRead();
    virtual int Read(void* buffer, int frames);
    virtual bool CanWrite();
    virtual int Write(void* buffer, int frames);
    virtual bool CanSeek();
    // Gives the new position.
    virtual __int64 Seek(__int64 frames, int origin);
    virtual __int64 GetPosition();
    virtual __int64 GetLength();
    virtual CString GetName();
    virtual void SetFormat(const WAVEFORMATEX& format);
    virtual CFile* GetFile();

    // Its cbSize is the size of the structure, although no extra bytes follow.
    WAVEFORMATEX GetFormat() const { return m_format; }
    bool FormatInitialized() const { return m_bFormatSet; }
    int GetChannels() const { return m_format.nChannels; }
    int GetSamplesPerSec() const { return static_cast<int>(m_format.nSamplesPerSec); }
    int GetBlockAlign() const { return m_format.nBlockAlign; }
    __int64 TimeToSample(double seconds) const;
    double SampleToTime(__int64 frame) const;

    // Writes one frame to each of maxima and minima; nothing unless the samples have 8 or 16 bits.
    void GetMaxMinSample(void* samples, int frames, void* maxima, void* minima);
    // The envelope for drawing: the lowest and the highest frame of each column of `density` frames. With density 1
    // the frames themselves go to minima alone. Gives the number of columns filled, and may move the position.
    int GetData(__int64 start, void* minima, void* maxima, int columns, int density);
    // Builds the peak cache anew, which speeds up GetData for wide columns.
    void OpenPeakFile();

    // The first or last frame that reaches a level, 1.0 being full scale. 0 when there is none, or when the sound is
    // not 16-bit mono or stereo.
    int ScanForFirstSound(double level);
    int ScanForLastSound(double level);

    // Writes 16-bit stereo from values in the range of its samples. 0 when a frame does not have four bytes.
    int WriteDoubles(double* left, double* right, int frames);
    int WriteDoubles(float* left, float* right, int frames);

    // The scans append trace lines to c_szLogFileName, under c_pLogCritSec, which stays the host's.
    static bool c_bEnableLog;
    // Objects constructed from now on build a peak cache when they open.
    static bool c_bCreatePeakFiles;
    static CCritSec* c_pLogCritSec;
    static CString c_szLogFileName;

protected:
    WAVEFORMATEX m_format;
    bool m_bFormatSet = false;
    CString m_szName;
    std::unique_ptr<CPeakFile> m_pPeakFile;
    bool m_bPeakFileUsable = false;
    bool m_bCreatePeakFiles;
};
