/*
 * Ties a filter, an input pin and a sound file writer into one COM object, and does the work that
 * the pin asks for with its samples. The pin settles the format and passes data to SampleReceived
 * and WriteData, while the application names the file. Either may come first, so both paths end in
 * GiveWriterTheFormat. The receive lock keeps the writer from being swapped while a sample is in
 * progress; the filter lock guards interface queries.
 */
#include "WaveDump.h"

#include "BinFile.h"
#include "MP3OutFile.h"
#include "MediaTrace.h"
#include "WaveFile.h"

#include <platform/dshow/PosPassThru.h>
#include <quillex/foundation/Paths.h>

#include <algorithm>

namespace
{

constexpr const char* kTraceName = ".\\wavedump";
constexpr int kBinFrameBytes = 4;

std::unique_ptr<CSoundFile> MakeWriter(const char* name)
{
    const CString extension = GetFileExtension(name, true);
    if (extension == "mp3")
        return std::make_unique<CMP3OutFile>();
    if (extension == "bin")
        return std::make_unique<CBinFile>();
    return std::make_unique<CWaveFile>();
}

// Walks one channel of interleaved samples, starting from the peak so far. The widening to int
// matters: -32768 counts as 32768, which a short could not hold.
int PeakOf(const short* samples, int frames, int channels, int peak)
{
    for (int frame = 0; frame < frames; ++frame)
        peak = std::max(peak, std::abs(samples[frame * channels]));
    return peak;
}

} // namespace

CWaveDumpFilter::CWaveDumpFilter(CWaveDump* dump, IUnknown* outer, CCritSec* lock, HRESULT*)
    : CBaseFilter(nullptr, outer, lock, CLSID_WaveDump), m_pDump(dump)
{}

CWaveDumpFilter::~CWaveDumpFilter() = default;

int CWaveDumpFilter::GetPinCount()
{
    return 1;
}

CBasePin* CWaveDumpFilter::GetPin(int index)
{
    return index == 0 ? m_pDump->m_pPin.get() : nullptr;
}

CUnknown* WINAPI CWaveDump::CreateInstance(IUnknown* outer, HRESULT* result)
{
    const MediaTrace trace(kTraceName);
    trace.Point();
    CWaveDump* const dump = new (std::nothrow) CWaveDump(outer, result);
    trace.Point();
    // This covers a failed allocation. A failure inside the constructor leaves `dump` non-null and
    // shows in `result`.
    if (!dump && result)
    {
        *result = E_OUTOFMEMORY;
        trace.Point();
    }
    return dump;
}

CWaveDump::CWaveDump(IUnknown* outer, HRESULT* result) : CUnknown(nullptr, outer)
{
    const MediaTrace trace(kTraceName);
    trace.Point();
    // The filter has to exist before the pin, which takes a pointer to it. An exception from
    // either ends here as E_OUTOFMEMORY.
    const bool complete = AfxCallGuarded([&] {
        m_pFilter = std::make_unique<CWaveDumpFilter>(this, GetOwner(), &m_filterLock, result);
        trace.Point();
        m_pPin = std::make_unique<CWaveDumpInputPin>(this, GetOwner(), m_pFilter.get(), &m_filterLock, &m_receiveLock,
                                                     result);
        trace.Point();
    });
    if (!complete)
    {
        if (result)
            *result = E_OUTOFMEMORY;
        return;
    }
    trace.Point();
    // Where the fields take their first values, which their initialisers give.
    trace.Point();
}

CWaveDump::~CWaveDump()
{
    // Closing is what completes a WAV file's header, so it must happen while the writer and its
    // lock still exist.
    CloseFile();
}

STDMETHODIMP CWaveDump::NonDelegatingQueryInterface(REFIID iid, void** object)
{
    if (!object)
        return E_POINTER;
    *object = nullptr;
    const CAutoLock lock(&m_filterLock);
    if (iid == IID_IFileSinkFilter)
        return GetInterface(static_cast<IFileSinkFilter*>(this), object);
    // The filter was built with this object's owner as its outer unknown, so what it hands out
    // shares this object's identity and reference count.
    if (iid == IID_IBaseFilter || iid == IID_IMediaFilter || iid == IID_IPersist)
        return m_pFilter->NonDelegatingQueryInterface(iid, object);
    if (iid == IID_IMediaPosition || iid == IID_IMediaSeeking)
        return AfxCallGuarded(E_OUTOFMEMORY, [&] { return QuerySeeking(iid, object); });
    return CUnknown::NonDelegatingQueryInterface(iid, object);
}

HRESULT CWaveDump::QuerySeeking(REFIID iid, void** object)
{
    // Made at the first request and kept. The caller holds m_filterLock, so two threads cannot
    // both make one. After a failure the member stays null, and the next query tries again.
    if (!m_pPosition)
    {
        HRESULT result = S_OK;
        auto position = std::make_unique<CPosPassThru>(nullptr, GetOwner(), &result, m_pPin.get());
        if (FAILED(result))
            return result;
        m_pPosition = std::move(position);
    }
    return m_pPosition->NonDelegatingQueryInterface(iid, object);
}

HRESULT CWaveDump::SetFileName(const char* name, const AM_MEDIA_TYPE*)
{
    if (!name)
        return E_POINTER;
    // CloseFile and OpenFile take the same lock again, which a critical section allows to its own
    // thread. Holding it throughout keeps samples out between the two.
    const CAutoLock lock(&m_receiveLock);
    // The file to be deleted may be the one that is open.
    CloseFile();
    m_szFileName = name;
    ::DeleteFileA(m_szFileName);
    return OpenFile();
}

STDMETHODIMP CWaveDump::SetFileName(LPCOLESTR name, const AM_MEDIA_TYPE* type)
{
    return name ? AfxCallGuarded(E_FAIL, [&] { return SetFileName(CString(name), type); }) : E_POINTER;
}

STDMETHODIMP CWaveDump::GetCurFile(LPOLESTR* name, AM_MEDIA_TYPE* type)
{
    if (!name)
        return E_POINTER;
    *name = nullptr;
    if (type)
        *type = {};
    // Having no file yet is not an error: the caller gets S_OK and a null name.
    if (m_szFileName.IsEmpty())
        return S_OK;
    return AfxCallGuarded(E_OUTOFMEMORY, [&] { return AMGetWideString(m_szFileName.Wide().c_str(), name); });
}

HRESULT CWaveDump::OpenFile()
{
    const CAutoLock lock(&m_receiveLock);
    CloseFile();
    m_pWriter = MakeWriter(m_szFileName);
    if (!AfxCallGuarded(false, [&] { return m_pWriter->Open(m_szFileName, CFile::modeCreate | CFile::modeReadWrite); }))
    {
        // Without a writer, WriteData ignores what comes, so a failed open does not disturb the
        // stream.
        m_pWriter.reset();
        return E_FAIL;
    }
    GiveWriterTheFormat();
    // The budget counts frames per file and starts anew here. At 44100 frames a second INT_MAX
    // lasts about 13.5 hours.
    m_nFrameBudget = INT_MAX;
    return S_OK;
}

void CWaveDump::GiveWriterTheFormat()
{
    const CAutoLock lock(&m_receiveLock);
    // A block size of zero means that no format has been accepted yet. CompleteConnect calls again
    // once there is one.
    if (m_pWriter && m_format.nBlockAlign != 0)
        m_pWriter->SetFormat(m_format);
}

HRESULT CWaveDump::CloseFile()
{
    const CAutoLock lock(&m_receiveLock);
    if (m_pWriter)
        AfxCallGuarded([&] { m_pWriter->Close(); });
    return S_OK;
}

void CWaveDump::WriteData(void* data, int bytes)
{
    // Zero stands for no writer or no format, and also protects the division below.
    const int frameBytes = m_pWriter && m_pWriter->FormatInitialized() ? m_pWriter->GetBlockAlign() : 0;
    if (frameBytes == 0 || bytes < 1 || m_nFrameBudget < 1)
        return;
    if (frameBytes != kBinFrameBytes && dynamic_cast<CBinFile*>(m_pWriter.get()))
        return;
    // An incomplete frame at the end is dropped: 1003 bytes at 4 bytes a frame make 250 frames.
    const int frames = bytes / frameBytes;
    AfxCallGuarded([&] { m_pWriter->Write(data, frames); });
    m_nFrameBudget -= frames;
}

void CWaveDump::SampleReceived(void* data, int bytes, IMediaSample* sample)
{
    // Measured before the callback runs, so a callback that asks for the levels gets those of this
    // very sample.
    if (m_bCalculateLevels && m_format.nBlockAlign != 0)
        CalculateLevels(data, bytes / m_format.nBlockAlign);
    if (m_pSampleCallback)
        m_pSampleCallback(data, bytes, sample, m_pUserValue);
}

void CWaveDump::CalculateLevels(void* data, int frames)
{
    // GetLevels merely raises the flag, and the peaks are cleared here, so that the streaming
    // thread alone changes them.
    if (m_bResetLevels.exchange(false))
        m_nPeakLeft = m_nPeakRight = 0;
    if (m_format.wBitsPerSample != 16)
        return;
    const auto* samples = static_cast<const short*>(data);
    m_nPeakLeft = PeakOf(samples, frames, m_format.nChannels, m_nPeakLeft);
    // Starting one sample further on picks the second channel. Mono leaves the right peak as it
    // was.
    if (m_format.nChannels > 1)
        m_nPeakRight = PeakOf(samples + 1, frames, m_format.nChannels, m_nPeakRight);
}

void CWaveDump::GetLevels(int& left, int& right)
{
    left = m_nPeakLeft;
    right = m_nPeakRight;
    m_bResetLevels = true;
}

bool CWaveDump::IsAtEndOfStream() const
{
    return m_pPin->IsAtEndOfStream();
}
