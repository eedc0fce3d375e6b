// Building and taking down the player's graph.
#include "GraphTools.h"
#include "SoundPlayer.h"

#include <platform/dshow/Lookups.h>
#include <quillex/foundation/Paths.h>

#include <dmodshow.h>
#include <dmoreg.h>

#include <algorithm>

namespace
{

// Builds the graph for one media file, edits it and takes it down. Load clears the old graph,
// creates an empty one, shows it to the load callback and lets BuildGraph render the file, with a
// chain of fallbacks for MP3. BuildGraph then splices in the extra filter, if there is one, and
// applies the volume. After an edit, NoteWhatRenders records whether a renderer is connected, and
// RunRange relies on that to tell whether an end of the stream can be expected. The public editing
// methods take m_lock again when Load calls them, which the same thread may do.
constexpr CLSID kDmoWrapper{0x94297043, 0xBD82, 0x4DFD, {0xB0, 0xDE, 0x81, 0x77, 0x73, 0x9C, 0x6D, 0x20}};
constexpr CLSID kMp3DecoderDmo{0xBBEEA841, 0x0A63, 0x4F52, {0xA7, 0xAB, 0xA9, 0xB3, 0xA8, 0x4E, 0xD3, 0x8A}};
constexpr const wchar_t* kExtraFilterName = L"Extra filter";

CComPtr<IBaseFilter> CreateInProcess(const CLSID& classId)
{
    // On failure the pointer stays null, which is what the callers test.
    CComPtr<IBaseFilter> filter;
    filter.CoCreateInstance(classId, nullptr, CLSCTX_INPROC_SERVER);
    return filter;
}

CComPtr<IBaseFilter> CreateMp3Decoder()
{
    if (CComPtr<IBaseFilter> decoder = CreateInProcess(kMp3Decoder.classId))
        return decoder;
    // Without the decoder filter, the DMO of the same purpose is used through the wrapper filter,
    // which must be told which DMO to host before it is of use. Null if any of this fails.
    const CComPtr<IBaseFilter> wrapper = CreateInProcess(kDmoWrapper);
    const CComQIPtr<IDMOWrapperFilter> setUp(wrapper);
    return setUp && SUCCEEDED(setUp->Init(kMp3DecoderDmo, DMOCATEGORY_AUDIO_DECODER)) ? wrapper : nullptr;
}

bool RendersAnything(IFilterGraph* graph)
{
    // A renderer whose first input pin has no peer does not count, as no sound reaches it.
    return std::ranges::any_of(qx::FiltersOf(graph), [](IBaseFilter* filter) {
        return qx::IsRenderer(filter) && qx::PeerOf(GetInPin(filter, 0));
    });
}

bool Contains(IFilterGraph* graph, IBaseFilter* filter)
{
    return std::ranges::any_of(qx::FiltersOf(graph), [filter](IBaseFilter* member) { return member == filter; });
}

} // namespace

bool CSoundPlayer::c_bUseZO3Rizura = true;

bool CSoundPlayer::Load(CString path)
{
    // Called before taking the lock, because it waits for the helper threads, which need the lock
    // themselves.
    Unload();
    const CAutoLock lock(&m_lock);
    m_graph.CreateGraph();
    m_bEnded = false;
    if (m_graph.m_pGraph && m_pLoadCallback)
        m_pLoadCallback(this, m_pLoadUser);
    // Checked again because the callback receives the player and may have unloaded it.
    if (!m_graph.m_pGraph)
        return false;

    const bool loaded = BuildGraph(path);
    // Noted after a failure too: the partly built graph stays until the next Unload or Load.
    NoteWhatRenders();
    return loaded;
}

bool CSoundPlayer::BuildGraph(const CString& path)
{
    if (FAILED(GetFileExtension(path, true) == "mp3" ? RenderMp3(path) : RenderOtherFile(path)))
        return false;
    m_graph.ForeseeMp3Length(path);
    m_szFileName = path;
    // The extra filter survives Unload, so it is placed anew in each graph. If that fails, so does
    // the load.
    if (m_pExtraFilter && FAILED(PlaceExtraFilter()))
        return false;
    // With a negative volume the graph is left at its own.
    if (m_dVolume >= 0)
        m_graph.SetVolume(m_dVolume);
    return true;
}

// Only while the graph is edited, and so stands still: a run that is under way may reorder its filters, in Wine's
// thread pool, beneath an enumeration.
void CSoundPlayer::NoteWhatRenders()
{
    m_bRendersAnything = RendersAnything(m_graph.m_pGraph);
}

void CSoundPlayer::Unload()
{
    // In this order, because the completion callback may start a fade.
    KillWaitForCompletionThread();
    KillFadeThread();

    const CAutoLock lock(&m_lock);
    m_graph.Unload(false);
    m_pDecoder.Release();
    m_pSplitter.Release();
    m_pMp3Source.Release();
    // Makes the player report itself as stopped. The volume and the extra filter are kept for the
    // next file.
    m_bEnded = true;
    m_bLoop = false;
    m_bRunFailed = false;
    m_bRendersAnything = false;
    m_szFileName.Empty();
}

HRESULT CSoundPlayer::RenderOtherFile(const CString& path)
{
    // Added before rendering, because the graph tries the filters it already holds before it looks
    // for others. A failure is passed over, and the graph then picks a decoder by itself.
    if (m_bInsertFFDShow)
        InsertFFDShowToGraph();
    const HRESULT result = m_graph.m_pGraph->RenderFile(path.Wide().c_str(), nullptr);
    RemoveAllVideoFilters();
    return result;
}

// Tries the MP3 source filter, then the file view, then the graph's own choice of filters. The
// first to succeed ends the search.
HRESULT CSoundPlayer::RenderMp3(const CString& path)
{
    const Mp3SourceResult source = c_bUseZO3Rizura ? TryMp3Source(path) : Mp3SourceResult::kRefusedFile;
    if (source == Mp3SourceResult::kRendered)
        return S_OK;
    // Static, so one failure turns the source filter off for later MP3 files in all players of the
    // process.
    c_bUseZO3Rizura = false;
    // Only for a refused file. When the source took the file but could not be rendered, the stock
    // filters are not preloaded.
    if (source == Mp3SourceResult::kRefusedFile && m_bPreloadDecoder)
        PreloadDecoder();
    // The preloaded splitter plays nothing from the file view in a graph that runs by the clock.
    if (!m_pSplitter && SUCCEEDED(m_graph.RenderMp3FromFileView(path)))
        return S_OK;
    return m_graph.m_pGraph->RenderFile(path.Wide().c_str(), nullptr);
}

CSoundPlayer::Mp3SourceResult CSoundPlayer::TryMp3Source(const CString& path)
{
    m_pMp3Source.CoCreateInstance(kMp3Source.classId);
    const CComQIPtr<IFileSourceFilter> file(m_pMp3Source);
    // A filter that could not be created, or has no file interface, ends up here as a null
    // pointer.
    if (!file || FAILED(m_graph.AddFilter(m_pMp3Source, false, CString(kMp3Source.name))))
        return Mp3SourceResult::kRefusedFile;

    const bool loaded = SUCCEEDED(file->Load(path.Wide().c_str(), nullptr));
    if (loaded)
    {
        CComPtr<IPin> output;
        if (FAILED(CGraphHelper::GetOutputPin(m_pMp3Source, &output)))
            return Mp3SourceResult::kTookFile;
        if (SUCCEEDED(m_graph.m_pGraph->Render(output)))
            return Mp3SourceResult::kRendered;
    }
    // Taken out again so that the next attempt does not start with an unconnected source in the
    // graph.
    m_graph.RemoveFilter(m_pMp3Source, false);
    // Tells a source that would not load the file from one whose output could not be connected.
    // RenderMp3 preloads the decoder only for the former.
    return loaded ? Mp3SourceResult::kTookFile : Mp3SourceResult::kRefusedFile;
}

void CSoundPlayer::PreloadDecoder()
{
    m_pDecoder = CreateMp3Decoder();
    // Without a decoder no splitter is added either, so m_pSplitter stays null and RenderMp3 goes
    // on to the file view.
    if (!m_pDecoder)
        return;
    m_graph.m_pGraph->AddFilter(m_pDecoder, kMp3Decoder.name);
    m_pSplitter = CreateInProcess(kMpegSplitter.classId);
    if (m_pSplitter)
        m_graph.m_pGraph->AddFilter(m_pSplitter, kMpegSplitter.name);
}

HRESULT CSoundPlayer::InsertFFDShowToGraph()
{
    const CAutoLock lock(&m_lock);
    if (!m_graph.m_pGraph)
        return E_UNEXPECTED;
    CComPtr<IBaseFilter> decoder;
    const HRESULT created = decoder.CoCreateInstance(kFFDShowAudio.classId, nullptr, CLSCTX_INPROC_SERVER);
    return FAILED(created) ? created : m_graph.m_pGraph->AddFilter(decoder, kFFDShowAudio.name);
}

void CSoundPlayer::RemoveAllVideoFilters()
{
    const CAutoLock lock(&m_lock);
    RemoveVideoBranch(m_graph.m_pGraph);
    // Noted again because the removal may have taken connected renderers with it.
    NoteWhatRenders();
}

HRESULT CSoundPlayer::InsertExtraFilter(IBaseFilter* filter)
{
    const CAutoLock lock(&m_lock);
    // Giving the same filter again only makes sure that it is in place. A null filter removes the
    // current one.
    if (filter != m_pExtraFilter)
    {
        RemoveExtraFilter();
        m_pExtraFilter = filter;
    }
    // Without a graph the filter is only remembered, and BuildGraph places it when a file is
    // loaded.
    const HRESULT result = m_pExtraFilter && m_graph.m_pGraph ? PlaceExtraFilter() : S_OK;
    NoteWhatRenders();
    return result;
}

HRESULT CSoundPlayer::PlaceExtraFilter()
{
    const bool inGraph = Contains(m_graph.m_pGraph, m_pExtraFilter);
    // A connected output means that the filter is already in the chain, so a second call changes
    // nothing.
    if (inGraph && qx::PeerOf(GetOutPin(m_pExtraFilter, 0)))
        return S_OK;
    CComPtr<IBaseFilter> renderer;
    const HRESULT found = FindAudioRenderer(m_graph.m_pGraph, &renderer);
    // The search may succeed without finding a renderer, and that must still come out as an error.
    if (!renderer)
        return FAILED(found) ? found : VFW_E_NOT_FOUND;
    return m_graph.InsertBefore(m_pExtraFilter, kExtraFilterName, renderer, inGraph);
}

HRESULT CSoundPlayer::RemoveExtraFilter()
{
    const CAutoLock lock(&m_lock);
    if (m_pExtraFilter && m_graph.m_pGraph)
    {
        // Both neighbours are noted before anything is disconnected, since the pins cannot name
        // them afterwards.
        const CComPtr<IPin> upstream = qx::PeerOf(GetInPin(m_pExtraFilter, 0));
        const CComPtr<IPin> downstream = qx::PeerOf(GetOutPin(m_pExtraFilter, 0));
        DisconnectPin(*m_graph.m_pGraph, upstream);
        DisconnectPin(*m_graph.m_pGraph, downstream);
        // Out of the graph first, or the new connection might be made through this very filter.
        m_graph.RemoveFilter(m_pExtraFilter, false);
        // Closes the gap only if the filter had a neighbour on each side.
        if (upstream && downstream)
            m_graph.m_pGraph->Connect(upstream, downstream);
        NoteWhatRenders();
    }
    // Done without a graph too, so that the filter is not placed in later files.
    m_pExtraFilter.Release();
    return S_OK;
}
