// Opening and closing, and what can be learnt of a file without decoding it.
#include "MediaFile.h"

#include "FileView.h"
#include "GraphHelper.h"
#include "GraphTools.h"
#include "Media.h"
#include "MediaTrace.h"
#include "Mp3Frames.h"
#include "WaveDump.h"

#include <platform/dshow/Lookups.h>
#include <quillex/foundation/Paths.h>

#include <qedit.h>

namespace
{

// Empties the pointer before it calls Release, so whatever runs during the release already finds
// null there. A null pointer is left alone, which lets Close run twice in a row.
template <class Counted>
void ReleaseAndClear(Counted*& pointer)
{
    if (Counted* held = std::exchange(pointer, nullptr))
        held->Release();
}

bool IsWebAddress(std::string_view name)
{
    return name.starts_with("http:/") || name.starts_with("https:");
}

// Told by the frames, whatever the name.
bool IsMpegAudio(const char* path)
{
    const std::optional<Mp3Extent> extent = MeasureMp3(path);
    return extent && extent->mostlyFrames;
}

HRESULT RenderForProbe(CGraphHelper& helper, const CString& name, bool fileSourceFallback)
{
    const std::wstring wideName = name.Wide();
    CComPtr<IBaseFilter> source;
    // A source without an output pin counts as a failed rendering.
    const auto render = [&](IPin* output) { return output ? helper.m_pGraph->Render(output) : E_FAIL; };
    if (SUCCEEDED(helper.m_pGraph->AddSourceFilter(wideName.c_str(), L"Source", &source)) && source)
    {
        // Only a failure on MPEG audio goes on to the second attempt, so the frames are measured
        // only after a failure. The source is then taken out, since RenderAsMpegAudio is given the
        // file name again.
        if (const HRESULT result = render(GetOutPin(source, 0)); SUCCEEDED(result) || !IsMpegAudio(name))
            return result;
        helper.m_pGraph->RemoveFilter(source);
        return RenderAsMpegAudio(*helper.m_pGraph, wideName.c_str(), render);
    }
    // Reached when the graph found no source filter for the name.
    const HRESULT result = helper.m_pGraph->RenderFile(wideName.c_str(), nullptr);
    return FAILED(result) && fileSourceFallback ? helper.AddFileSource(name, true) : result;
}

} // namespace

// For 16-bit stereo at 44,100 Hz, which is 176,400 bytes a second, this holds about 113 seconds of
// sound.
int CMediaFile::c_nDefaultBufferSize = 20'000'000;
int CMediaFile::c_nBuildTimeout = 10'000;
bool CMediaFile::c_bUseZO3Rizura = true;
bool CMediaFile::c_bForceMP3Scheme = false;

CMediaFile::CMediaFile()
{
    ResizeBuffers(0, 0);
}

CMediaFile::~CMediaFile()
{
    CMediaFile::Close();
}

bool CMediaFile::Open(const char* name, int mode)
{
    // The length must be unknown again before the build, because GetLength asks the graph only
    // then and would otherwise keep the previous file's length.
    Close();
    m_nReadPosition = 0;
    m_nLength = kUnknownLength;
    return RenderFileAndInsertSampleGrabber(name) && CSoundFile::Open(name, mode);
}

bool CMediaFile::Close()
{
    const MediaTrace trace(kMediaFileTraceName);
    trace.Point();
    // The graph is stopped and taken apart before the grabber and its callback go, since the
    // callback calls into this object from the graph's thread.
    ReleaseGraph();
    trace.Point();
    ReleaseAndClear(m_pSampleGrabber);
    m_pSampleGrabberFilter.Release();
    m_pGrabCallback.Release();
    trace.Point();
    return true;
}

// The builder also calls this before each attempt, so the sample grabber's members are left to
// Close. m_bClosing stays set until the next build clears it.
void CMediaFile::ReleaseGraph()
{
    // The graph cannot stop while its thread waits for room.
    m_bClosing = true;
    m_bufferChanged.SetEvent();
    // The control is stored only at the end of a successful build, so a graph that was never
    // completed is not stopped here.
    if (m_pMediaControl)
        StopGraph(m_pGraph, *m_pMediaControl);
    m_pMediaControl.Release();
    m_pMediaSeeking.Release();
    m_pMediaEvent.Release();

    // Releasing takes no lock of the graph's, unlike everything else.
    if (m_pGraph && !std::exchange(m_bGraphAbandoned, false))
    {
        m_pGraph->Abort();
        CMedia::RemoveAllFilters(m_pGraph);
    }
    // A thread still building an abandoned graph holds its own reference, so the graph lives on
    // until that call returns.
    m_pGraph.Release();
    m_bWaveDumpConnected = false;

    m_pMp3Source.Release();
    m_pMpegSplitter.Release();
    m_pMp3Decoder.Release();
    m_pNullRenderer.Release();
    m_pFileView.Release();
    m_pMp3Frames.reset();
    if (m_pWaveDump)
    {
        // Somebody else may still hold the filter.
        m_pWaveDump->m_pSampleCallback = nullptr;
        m_pWaveDump->m_pFlushCallback = nullptr;
    }
    ReleaseAndClear(m_pWaveDump);
    ResetStream();
}

bool CMediaFile::CanRead()
{
    return true;
}

bool CMediaFile::CanSeek()
{
    return true;
}

__int64 CMediaFile::GetLength()
{
    REFERENCE_TIME duration = 0;
    // Asked once and then remembered. A failed query leaves the length unknown, and the next call
    // tries again.
    if (m_nLength == kUnknownLength && m_pMediaSeeking && SUCCEEDED(m_pMediaSeeking->GetDuration(&duration)))
        m_nLength = MediaTimeToSample(duration);
    return m_nLength;
}

bool CMediaFile::InsertAdditionalFilter(IBaseFilter* filter)
{
    // Takes no reference and leaves a graph already built as it is. Null makes later builds go
    // without the filter.
    m_pExtraFilter = filter;
    return true;
}

void CMediaFile::RemoveAllVideoFilters()
{
    RemoveVideoBranch(m_pGraph);
}

double CMediaFile::GetPlayingTime(const char* name, bool fileSourceFallback)
{
    CString path(name);
    // Web addresses must keep their forward slashes.
    if (!IsWebAddress(path.View()))
        path = MakeBackslashPath(path);
    CGraphHelper helper;
    if (FAILED(helper.CreateGraph()) || FAILED(RenderForProbe(helper, path, fileSourceFallback)))
        return 0.0;
    helper.ForeseeMp3Length(path);
    return helper.GetLength();
}

bool CMediaFile::FFDShowAudioFilterInstalled()
{
    // Really creates the filter and drops it at once, so one that is registered but cannot be
    // loaded counts as missing.
    return SUCCEEDED(CComPtr<IBaseFilter>().CoCreateInstance(kFFDShowAudio.classId, nullptr, CLSCTX_INPROC_SERVER));
}

// A decoder of another class is still added under ffdshow's name.
HRESULT CMediaFile::InsertFFDShowToGraphExt(IGraphBuilder* graph, const GUID* classId)
{
    CComPtr<IBaseFilter> decoder;
    return CMedia::AddFilterByClsid(kFFDShowAudio.name, classId ? *classId : kFFDShowAudio.classId, &decoder, graph);
}

// The builder ignores the result, so without this decoder the graph renders with what else it
// finds.
HRESULT CMediaFile::InsertFFDShowToGraph()
{
    return InsertFFDShowToGraphExt(m_pGraph, m_bDecoderOverride ? &m_decoderClass : nullptr);
}

__int64 CMediaFile::MediaTimeToSample(__int64 mediaTime) const
{
    // The cast drops the fraction: 10,000 units are 1 ms, at 44,100 Hz 44.1 frames, which gives
    // 44.
    return static_cast<__int64>(ToSeconds(mediaTime) * GetSamplesPerSec());
}

__int64 CMediaFile::SampleToMediaTime(__int64 frame) const
{
    return ToReferenceTime(SampleToTime(frame));
}

__int64 CMediaFile::TimeToMediaTime(double seconds)
{
    return ToReferenceTime(seconds);
}

double CMediaFile::MediaTimeToTime(__int64 mediaTime)
{
    return ToSeconds(mediaTime);
}

// The storage is transacted, so nothing counts until the final Commit; a failure before it
// discards the changes. The caller is not told.
void SaveGraphToFile(IGraphBuilder* graph, const char* path)
{
    constexpr DWORD kCreateAlone = STGM_CREATE | STGM_SHARE_EXCLUSIVE;
    const CComQIPtr<IPersistStream> persist(graph);
    CComPtr<IStorage> storage;
    CComPtr<IStream> stream;
    if (persist &&
        SUCCEEDED(::StgCreateDocfile(CString(path).Wide().c_str(), kCreateAlone | STGM_TRANSACTED | STGM_READWRITE, 0,
                                     &storage)) &&
        SUCCEEDED(storage->CreateStream(kGraphStreamName, kCreateAlone | STGM_WRITE, 0, 0, &stream)) &&
        SUCCEEDED(persist->Save(stream, TRUE)))
        storage->Commit(STGC_DEFAULT);
}

void DumpGraphToFile(IGraphBuilder* graph, const char* path)
{
    AfxCallGuarded([&] {
        CStdioFile file;
        // The file is opened before the graph is tested, so a null graph leaves an empty file.
        if (file.Open(path, CFile::modeCreate | CFile::modeReadWrite | CFile::typeText) && graph)
            file.WriteString(DescribeGraph(graph));
    });
}
