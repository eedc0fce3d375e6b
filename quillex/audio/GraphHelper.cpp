// The graph's life, transport, positions, volume and events.
#include "GraphHelper.h"

#include "FileView.h"

#include "GraphTools.h"
#include "Mp3Frames.h"

#include <quillex/foundation/Paths.h>

#include <algorithm>
#include <cmath>

namespace
{

// Below zero, so that GetLength knows that it still has to ask the graph.
constexpr double kUnknownLength = -1.0;
// In seconds.
constexpr double kShortestRange = 0.02;
constexpr DWORD kSettleMilliseconds = 10;
constexpr LONG kStateTimeout = 1;
// IBasicAudio counts in hundredths of a decibel, from minus this up to 0.
constexpr LONG kVolumeSpan = 10'000;
constexpr double kVolumeExponent = 0.1;

// A bound that is not set leaves the graph's own position alone, whatever number is passed with
// it.
DWORD PositioningIf(bool isSet)
{
    return isSet ? AM_SEEKING_AbsolutePositioning : AM_SEEKING_NoPositioning;
}

} // namespace

CGraphHelper::CGraphHelper() = default;

CGraphHelper::~CGraphHelper()
{
    RemoveFromRot();
}

HRESULT CGraphHelper::CreateGraph()
{
    // SetFilterGraph enters the same lock again, which a critical section allows to the thread
    // that holds it.
    const CAutoLock lock(&m_graphLock);
    // Takes leave of the old graph, with its playback and its video window, before there is a new
    // one.
    SetFilterGraph(nullptr);
    CComPtr<IGraphBuilder> graph;
    const HRESULT result = graph.CoCreateInstance(CLSID_FilterGraph, nullptr, CLSCTX_INPROC_SERVER);
    SetFilterGraph(graph);
    m_bAttached = true;
    return result;
}

HRESULT CGraphHelper::SetFilterGraph(IGraphBuilder* graph)
{
    // A jump from another thread uses the graph, the view and the frames under the lock.
    const CAutoLock lock(&m_graphLock);
    HRESULT result = S_OK;
    if (graph)
        Attach(graph);
    else if (m_pGraph)
        result = Detach();

    m_dRangeStart = 0.0;
    // A graph with nothing rendered gives 0 here, which UpdateRanges takes for no end at all.
    m_dRangeEnd = m_bAttached ? GetLength() : kToTheEnd;
    m_nFilterCounter = 0;
    // Forgotten again after GetLength has stored it, because rendering into the graph changes the
    // length.
    m_dLength = kUnknownLength;
    return result;
}

void CGraphHelper::Attach(IGraphBuilder* graph)
{
    // The same graph may be attached again to fetch its interfaces anew, and then keeps its file
    // view.
    if (graph != m_pGraph)
    {
        m_pLastAdded = nullptr;
        ForgetFileView();
    }
    m_pGraph = graph;
    m_pGraph.QueryInterface(&m_pEvent);
    m_pGraph.QueryInterface(&m_pControl);
    m_pGraph.QueryInterface(&m_pSeeking);
    m_dLength = kUnknownLength;
    m_bAttached = true;
}

HRESULT CGraphHelper::Detach()
{
    // Comes first, since stopping needs the control interface that is released below.
    ForceStop();
    HRESULT result = S_OK;
    if (const CComQIPtr<IVideoWindow> video{m_pGraph})
    {
        // Hidden before it loses its owner, or it would be left on the screen as a window of its
        // own.
        video->put_Visible(FALSE);
        result = video->put_Owner(0);
    }
    ReleaseControlInterfaces();
    ForgetFileView();
    m_pGraph.Release();
    m_pLastAdded = nullptr;
    return result;
}

void CGraphHelper::ForgetFileView()
{
    // The file view belongs to the graph it was made for, and places nothing without it.
    m_pFileView.Release();
    m_pMp3Frames.reset();
    m_nViewFrame = 0;
}

void CGraphHelper::ReleaseControlInterfaces()
{
    m_pEvent.Release();
    m_pControl.Release();
    m_pSeeking.Release();
}

void CGraphHelper::Unload(bool removeFilters)
{
    // A jump from another thread uses the view and the frames under the lock.
    const CAutoLock lock(&m_graphLock);
    ForgetFileView();
    if (m_pGraph)
    {
        // Stopping needs m_pControl, and removing the filters needs m_pGraph, so each is released
        // only after its last use. Other threads that want to jump wait for the lock through both
        // pauses.
        if (m_pControl)
            StopGraph(m_pGraph, *m_pControl);
        ::Sleep(kSettleMilliseconds);
        m_pGraph->Abort();
        ::Sleep(kSettleMilliseconds);
    }
    ReleaseControlInterfaces();
    if (removeFilters)
        RemoveAllFilters();
    m_pGraph.Release();
    m_pLastAdded = nullptr;
    m_state = State_Stopped;
}

HRESULT CGraphHelper::Run(bool fromCurrentPosition)
{
    if (!m_pControl)
        return E_UNEXPECTED;
    // Seeks to the start of the range. Without this step, playback goes on from where the graph
    // stands.
    if (!fromCurrentPosition)
        UpdateRanges();
    m_state = State_Running;
    return m_pControl->Run();
}

HRESULT CGraphHelper::Pause()
{
    if (!m_pControl)
        return E_UNEXPECTED;
    // The exchange lets only one of several callers through to the graph. The others get S_FALSE.
    return m_state.exchange(State_Paused) == State_Paused ? S_FALSE : m_pControl->Pause();
}

HRESULT CGraphHelper::Stop()
{
    if (!m_pControl)
        return E_UNEXPECTED;
    if (m_state.exchange(State_Stopped) == State_Stopped)
        return S_OK;
    // The graph is paused while it goes back to the beginning, and stopped after that. The file
    // view's filter is then not stopped, so its new start waits for the flush that the seek
    // brings.
    m_pControl->Pause();
    if (const CComQIPtr<IMediaSeeking> seeking{m_pGraph})
    {
        const CAutoLock lock(&m_graphLock);
        SeekTo(*seeking, PlaceView(0));
    }
    return StopGraph(m_pGraph, *m_pControl, true);
}

// Unlike Stop, leaves the position where it is.
HRESULT CGraphHelper::ForceStop()
{
    if (!m_pControl)
        return E_UNEXPECTED;
    return m_state.exchange(State_Stopped) == State_Stopped ? S_OK : StopGraph(m_pGraph, *m_pControl);
}

FILTER_STATE CGraphHelper::UpdateFilterState()
{
    if (!m_pGraph)
        return State_Stopped;
    // When the graph does not answer, the state that was last asked for stands.
    if (OAFilterState state; m_pControl && SUCCEEDED(m_pControl->GetState(kStateTimeout, &state)))
        m_state = static_cast<FILTER_STATE>(state);
    return m_state;
}

// The bounds may come in either order. Equal ones are spread a little: 5 and 5 become 5 to 5.02.
// The graph learns of them through UpdateRanges.
void CGraphHelper::SetRange(double a, double b)
{
    const CAutoLock lock(&m_graphLock);
    m_dRangeStart = std::min(a, b);
    m_dRangeEnd = a == b ? a + kShortestRange : std::max(a, b);
}

void CGraphHelper::UpdateRanges()
{
    // The view's start frame is read by GetPosition from other threads, and is 64 bits wide.
    const CAutoLock lock(&m_graphLock);
    // A start below zero means that none is set.
    const bool hasStart = m_dRangeStart >= 0;
    const bool hasEnd = m_dRangeEnd > kShortestRange && m_dRangeEnd < kToTheEnd;
    if (!m_pSeeking || (!hasStart && !hasEnd))
        return;
    // PlaceView has to run before the stop is worked out, because it changes ViewOffset. When the
    // view starts with frame 43,823 at 44,100 Hz, an end at 10 s is 9.006 s for the graph.
    REFERENCE_TIME start = hasStart ? PlaceView(m_dRangeStart) : 0;
    REFERENCE_TIME stop = hasEnd ? ToReferenceTime(m_dRangeEnd - ViewOffset()) : 0;
    m_pSeeking->SetPositions(&start, PositioningIf(hasStart), &stop, PositioningIf(hasEnd));
}

// Takes the graph's own times, in units of 100 ns, and leaves the file view where it is.
HRESULT CGraphHelper::SetStartStop(__int64 start, __int64 stop)
{
    const CAutoLock lock(&m_graphLock);
    const CComQIPtr<IMediaSeeking> seeking(m_pGraph);
    if (!seeking)
        return E_FAIL;
    return seeking->SetPositions(&start, AM_SEEKING_AbsolutePositioning, &stop, AM_SEEKING_AbsolutePositioning);
}

double CGraphHelper::GetLength()
{
    const CAutoLock lock(&m_graphLock);
    // Asked once and then kept; a failure leaves the length unknown, and the next call asks again.
    if (REFERENCE_TIME duration = 0; m_dLength < 0 && m_pSeeking && SUCCEEDED(m_pSeeking->GetDuration(&duration)))
        m_dLength = ToSeconds(duration);
    return std::max(m_dLength, 0.0);
}

void CGraphHelper::ForeseeMp3Length(const char* path)
{
    // The file is measured before the lock is taken, so that other threads do not wait for the
    // disk.
    const std::optional<Mp3Extent> extent = MeasureMp3(path);
    const CAutoLock lock(&m_graphLock);
    // An MP3 is known by what it holds, whatever its name.
    const bool mp3 = extent && (extent->mostlyFrames || CarriesMpegAudio(m_pGraph));
    if (!mp3 || !m_pSeeking)
        return;
    // GetLength gives this from now on without asking the graph.
    m_dLength = static_cast<double>(extent->frames) / extent->sampleRate;
    LetMp3PlayToItsEnd(*m_pSeeking, *extent);
}

HRESULT CGraphHelper::RenderMp3FromFileView(const char* path, IBaseFilter* splitter)
{
    const std::optional<Mp3Extent> extent = MeasureMp3(path);
    const CAutoLock lock(&m_graphLock);
    if (!m_pGraph || !extent)
        return E_FAIL;
    m_pFileView = RenderThroughFileView(*m_pGraph, path, *extent, splitter,
                                        [this](IPin* output) { return m_pGraph->Render(output); });
    if (!m_pFileView)
        return E_FAIL;
    // From here on PlaceView and ViewOffset count from the view. Set only when the view has been
    // rendered, as PlaceView uses m_pFileView without a check.
    m_pMp3Frames = std::make_shared<const Mp3Extent>(*extent);
    // What FileViewStart gives for the first frame, where RenderThroughFileView has put the view.
    m_nViewFrame = -extent->delay;
    return S_OK;
}

// Moves the view to the MPEG frame that holds the place, and gives the graph time to seek to. The
// caller holds the lock and has to do that seek, as a running splitter reads from the new start
// only after it. With 1152 samples per frame and a delay of 1105, 1 s at 44,100 Hz starts the view
// with frame 43,823 and gives 0.006 s.
REFERENCE_TIME CGraphHelper::PlaceView(double seconds)
{
    if (!m_pMp3Frames)
        return ToReferenceTime(seconds);
    // From the frame that holds the place, which a player starts with at once.
    const auto frame = static_cast<__int64>(seconds * m_pMp3Frames->sampleRate);
    const auto [viewStart, viewFrame] = FileViewStart(*m_pMp3Frames, frame, 0);
    m_pFileView->MoveTo(viewStart);
    m_nViewFrame = viewFrame;
    return ToReferenceTime(std::max(seconds - ViewOffset(), 0.0));
}

// What has to be added to a graph time to get the place in the sound. Negative at the start of the
// file: a delay of 1105 at 44,100 Hz gives -0.025 s.
double CGraphHelper::ViewOffset() const
{
    return m_pMp3Frames ? static_cast<double>(m_nViewFrame) / m_pMp3Frames->sampleRate : 0.0;
}

double CGraphHelper::GetPosition()
{
    const CAutoLock lock(&m_graphLock);
    REFERENCE_TIME position = 0;
    if (m_pSeeking)
        m_pSeeking->GetPositions(&position, nullptr);
    // The decoder's delay comes before the sound.
    return std::max(ToSeconds(position) + ViewOffset(), 0.0);
}

double CGraphHelper::GetCurrentPosition()
{
    // Keeps a jump from moving the view between the graph's answer and the offset that belongs to
    // it.
    const CAutoLock lock(&m_graphLock);
    REFERENCE_TIME position = 0;
    if (m_pSeeking)
        m_pSeeking->GetCurrentPosition(&position);
    return std::max(ToSeconds(position) + ViewOffset(), 0.0);
}

HRESULT CGraphHelper::SetPosition(double seconds)
{
    const CAutoLock lock(&m_graphLock);
    return m_pSeeking ? SeekTo(*m_pSeeking, PlaceView(seconds)) : S_OK;
}

double CGraphHelper::GetVolume()
{
    const CAutoLock lock(&m_graphLock);
    // Without an audio interface the level stays at the bottom, and the volume is 0.
    LONG level = -kVolumeSpan;
    if (const CComQIPtr<IBasicAudio> audio{m_pGraph})
        audio->get_Volume(&level);
    return static_cast<double>(level + kVolumeSpan) / kVolumeSpan;
}

HRESULT CGraphHelper::SetVolume(double volume)
{
    const CAutoLock lock(&m_graphLock);
    if (!m_pGraph)
        return S_OK;
    CComPtr<IBasicAudio> audio;
    if (const HRESULT result = m_pGraph.QueryInterface(&audio); FAILED(result))
        return result;
    // The exponent lifts low settings: 0.5 becomes 0.933, which is -670 or -6.7 dB. Zero and below
    // are silence, and a negative base would have no real power here.
    const double share = volume > 0 ? std::pow(volume, kVolumeExponent) : 0.0;
    return audio->put_Volume(static_cast<LONG>(share * kVolumeSpan) - kVolumeSpan);
}

HRESULT CGraphHelper::SetSyncSourceToNULL()
{
    CComPtr<IMediaFilter> filter;
    const HRESULT result = m_pGraph ? m_pGraph.QueryInterface(&filter) : E_UNEXPECTED;
    // Without a clock the graph does not wait for presentation times, and runs as fast as its
    // filters deliver.
    return FAILED(result) ? result : filter->SetSyncSource(nullptr);
}

HRESULT CGraphHelper::ProcessEvents(EventCallback callback, void* user)
{
    // A reference of its own, because the callback may unload the graph.
    const CComPtr<IMediaEventEx> events = m_pEvent;
    if (!events)
        return E_UNEXPECTED;
    LONG code = 0;
    LONG_PTR param1 = 0;
    LONG_PTR param2 = 0;
    // Ends when no event is left, without waiting, or when the callback has replaced or released
    // the graph. The parameters are still freed through the interface that gave them.
    while (events == m_pEvent && events->GetEvent(&code, &param1, &param2, 0) == S_OK)
    {
        if (callback)
            callback(code, param1, param2, user);
        events->FreeEventParams(code, param1, param2);
    }
    return S_OK;
}

HRESULT CGraphHelper::SetEventWindow(HWND window)
{
    if (!m_pEvent)
        return E_UNEXPECTED;
    // The helper's own address travels with the message, so that the window can tell whose events
    // are waiting.
    return m_pEvent->SetNotifyWindow(reinterpret_cast<OAHWND>(window), kEventMessage, reinterpret_cast<LONG_PTR>(this));
}

HRESULT CGraphHelper::SetVideoWindow(HWND window)
{
    const CComQIPtr<IVideoWindow> video(m_pGraph);
    if (!video)
        return E_FAIL;
    // The window gets its parent first and is then placed in that parent's client coordinates,
    // filling them.
    video->put_Owner(reinterpret_cast<OAHWND>(window));
    video->put_WindowStyle(WS_CHILD | WS_CLIPSIBLINGS);
    RECT client{};
    ::GetClientRect(window, &client);
    return video->SetWindowPosition(0, 0, client.right, client.bottom);
}

HRESULT CGraphHelper::AddToRot()
{
    // An earlier entry would otherwise keep its graph alive for good.
    RemoveFromRot();
    return RegisterRunningGraph(m_pGraph, m_dwRotCookie);
}

void CGraphHelper::RemoveFromRot()
{
    RevokeRunningGraph(m_dwRotCookie);
}
