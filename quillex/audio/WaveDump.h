#pragma once

#include <quillex/Export.h>

#include <afx.h>
#include <platform/dshow/Pin.h>
#include <platform/dshow/Server.h>

#include <climits>
#include <vector>

class CPosPassThru;
class CSoundFile;
class CWaveDump;

inline constexpr CLSID CLSID_WaveDump{0x83F2E975, 0x5A93, 0x45A2, {0xBF, 0xF7, 0x38, 0xC4, 0xBF, 0xF1, 0xF1, 0x3C}};

// The filter part of a CWaveDump.
class QUILLEX_API CWaveDumpFilter : public CBaseFilter
{
public:
    CWaveDumpFilter(CWaveDump* dump, IUnknown* outer, CCritSec* lock, HRESULT* result);
    ~CWaveDumpFilter() override;

    int GetPinCount() override;
    CBasePin* GetPin(int index) override;

private:
    CWaveDump* m_pDump;
};

// The pin of a CWaveDump. It takes integer PCM of 8, 16 or 32 bits, and turns 32 bits into 16.
class QUILLEX_API CWaveDumpInputPin : public CRenderedInputPin
{
public:
    CWaveDumpInputPin(CWaveDump* dump, IUnknown* outer, CBaseFilter* filter, CCritSec* lock, CCritSec* receiveLock,
                      HRESULT* result);
    ~CWaveDumpInputPin() override;

    // Unless the pin is connected, a type that is accepted becomes the dump's format.
    HRESULT CheckMediaType(const CMediaType* type) override;
    HRESULT CompleteConnect(IPin* peer) override;
    HRESULT BreakConnect() override;

    STDMETHODIMP Receive(IMediaSample* sample) override;
    STDMETHODIMP ReceiveCanBlock() override;
    STDMETHODIMP EndOfStream() override;
    STDMETHODIMP EndFlush() override;

private:
    // Fills the conversion buffer, and gives the number of bytes in it.
    int ConvertTo16Bits(const BYTE* data, int bytes);

    CWaveDump* m_pDump;
    CCritSec* m_pReceiveLock;
    std::vector<short> m_converted;
};

// A DirectShow renderer for PCM sound. It hands each sample to a callback, and on request measures it and writes it to
// an MP3, BIN or WAV file, as the file name's extension says. It is a COM object that starts without a reference: ask
// it for IBaseFilter, and it ends, completing its file, with the last Release. Set the public members while the graph
// is stopped; the callbacks come on the graph's threads, one at a time.
class QUILLEX_API CWaveDump : public CUnknown, public IFileSinkFilter
{
public:
    using SampleCallback = void (*)(void* data, int bytes, IMediaSample* sample, void* user);
    using FlushCallback = void (*)(void* user);

    static CUnknown* WINAPI CreateInstance(IUnknown* outer, HRESULT* result);
    static const AMOVIESETUP_FILTER* GetSetupData();

    CWaveDump(IUnknown* outer, HRESULT* result);
    ~CWaveDump() override;

    DECLARE_IUNKNOWN
    STDMETHODIMP NonDelegatingQueryInterface(REFIID iid, void** object) override;

    // Deletes a file of that name and opens a new one.
    HRESULT SetFileName(const char* name, const AM_MEDIA_TYPE* type);
    STDMETHODIMP SetFileName(LPCOLESTR name, const AM_MEDIA_TYPE* type) override;
    STDMETHODIMP GetCurFile(LPOLESTR* name, AM_MEDIA_TYPE* type) override;
    HRESULT OpenFile();
    HRESULT CloseFile();
    void WriteData(void* data, int bytes);

    void SampleReceived(void* data, int bytes, IMediaSample* sample);
    // Only 16-bit sound is measured.
    void CalculateLevels(void* data, int frames);
    // The peaks of the first two channels. They start anew with the next sample.
    void GetLevels(int& left, int& right);

    // Of the data that the callback and the file get.
    WAVEFORMATEX GetFormat() const { return m_format; }
    // The stream has ended, and no seek has come since.
    bool IsAtEndOfStream() const;

    bool m_bWriteFile = false;
    bool m_bCalculateLevels = false;
    SampleCallback m_pSampleCallback = nullptr;
    // Called when a flush ends: after the last sample from before a seek, and before the first from after it.
    FlushCallback m_pFlushCallback = nullptr;
    void* m_pUserValue = nullptr;

private:
    friend class CWaveDumpFilter;
    friend class CWaveDumpInputPin;

    HRESULT QuerySeeking(REFIID iid, void** object);
    void GiveWriterTheFormat();

    WAVEFORMATEX m_format{};
    bool m_bConvertTo16Bits = false;
    CCritSec m_filterLock;
    CCritSec m_receiveLock;
    std::unique_ptr<CPosPassThru> m_pPosition;
    std::unique_ptr<CWaveDumpFilter> m_pFilter;
    std::unique_ptr<CWaveDumpInputPin> m_pPin;
    CString m_szFileName;
    std::unique_ptr<CSoundFile> m_pWriter;
    int m_nFrameBudget = INT_MAX;
    std::atomic<int> m_nPeakLeft = 0;
    std::atomic<int> m_nPeakRight = 0;
    std::atomic<bool> m_bResetLevels = false;
};
