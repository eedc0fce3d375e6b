// Editing the graph, and finding filters and pins in it.
#include "GraphHelper.h"

#include "GraphTools.h"
#include "Media.h"

#include <platform/dshow/Lookups.h>

#include <algorithm>

namespace
{

// Hosts tell the failed enumerations apart by these thrown numbers.
constexpr int kNoFilterList = 628;
constexpr int kNoPinListForLastFilter = 650;
constexpr int kNoPinListForPinPointer = 1912;
constexpr int kNoPinListForPinReference = 1942;

// Counts 32 hex digits, 4 hyphens, 2 braces and the closing zero: 32 + 4 + 2 + 1 = 39.
constexpr int kGuidTextLength = 39;

// The pins at the far ends of a filter's first input and first output.
struct Neighbours
{
    // Reads both peers up front and holds a reference to each, because taking the filter out of
    // the graph breaks its connections, and the peers could then no longer be found from its pins.
    explicit Neighbours(IBaseFilter* filter)
        : up(qx::PeerOf(GetInPin(filter, 0))), down(qx::PeerOf(GetOutPin(filter, 0)))
    {}

    CComPtr<IPin> up;
    CComPtr<IPin> down;
};

// Both calls have been made by the time this runs, so a failed first link does not keep the second
// from being tried. E_FAIL with S_OK gives E_FAIL; S_OK with S_FALSE gives S_FALSE.
HRESULT FirstFailure(HRESULT first, HRESULT second)
{
    return FAILED(first) ? first : second;
}

// Compares addresses and never calls into `filter`, so it can be given a pointer whose object may
// be gone.
bool Holds(IFilterGraph* graph, IBaseFilter* filter)
{
    return std::ranges::any_of(qx::FiltersOf(graph), [&](IBaseFilter* held) { return held == filter; });
}

// Only a failed enumeration throws; a filter without pins gives an empty list.
std::vector<CComPtr<IPin>> RequirePins(IBaseFilter* filter, int thrown)
{
    HRESULT listed = S_OK;
    auto pins = qx::PinsOf(filter, &listed);
    if (FAILED(listed))
        throw thrown;
    return pins;
}

// The whole name must match, and of several pins with the same name the first one listed wins.
CComPtr<IPin> PinNamed(IBaseFilter* filter, const char* name, int thrown)
{
    for (const auto& pin : RequirePins(filter, thrown))
    {
        if (const auto info = qx::InfoOf(pin); info && CString(info->achName) == name)
            return pin;
    }
    return nullptr;
}

} // namespace

void CGraphHelper::RemoveAllFilters()
{
    CMedia::RemoveAllFilters(m_pGraph);
    // The pointer holds no reference, so it must not outlast the filters' stay in the graph.
    m_pLastAdded = nullptr;
}

CString CGraphHelper::NextFilterName()
{
    CString name;
    // The counter goes up before it is used: 0 gives "Filter 1", then 1 gives "Filter 2".
    name.Format("Filter %d", ++m_nFilterCounter);
    return name;
}

// The result tells only whether the graph took the filter. A connection that fails is not
// reported, and the filter still becomes the one that the next call connects to.
HRESULT CGraphHelper::AddFilter(IBaseFilter* filter, bool connect, const char* name, bool)
{
    const CAutoLock lock(&m_graphLock);
    if (!m_pGraph)
        return E_UNEXPECTED;
    // The host may have removed the filter through the graph itself.
    if (!Holds(m_pGraph, m_pLastAdded))
        m_pLastAdded = nullptr;

    const HRESULT result = m_pGraph->AddFilter(filter, (name ? CString(name) : NextFilterName()).Wide().c_str());
    if (FAILED(result))
        return result;
    if (connect)
        CMedia::ConnectPinsWithFallback(GetOutPin(m_pLastAdded, 0), GetInPin(filter, 0), m_pGraph);
    m_pLastAdded = filter;
    return result;
}

HRESULT CGraphHelper::AddFilter(const GUID* classId, bool connect, const char* name, bool)
{
    // Stays held across the other overload, which takes the same lock again; a critical section
    // lets its owner do that.
    const CAutoLock lock(&m_graphLock);
    CComPtr<IBaseFilter> filter;
    const HRESULT created = classId ? filter.CoCreateInstance(*classId) : E_POINTER;
    return FAILED(created) ? created : AddFilter(filter, connect, name);
}

HRESULT CGraphHelper::AddFileSource(const char* path, bool render)
{
    CComPtr<IFileSourceFilter> source;
    HRESULT result = AddFilter(&CLSID_AsyncReader, false, "FileSource");
    // A successful AddFilter has just made the source m_pLastAdded.
    if (SUCCEEDED(result))
        result = m_pLastAdded->QueryInterface(IID_PPV_ARGS(&source));
    if (SUCCEEDED(result))
        result = source->Load(CString(path).Wide().c_str(), nullptr);
    // A source that could not load its file stays in the graph. Without `render` its output is
    // left unconnected.
    if (FAILED(result) || !render)
        return result;
    IPin* const output = GetOutPin(m_pLastAdded, 0);
    return output ? m_pGraph->Render(output) : E_FAIL;
}

HRESULT CGraphHelper::InsertBefore(IBaseFilter* filter, const wchar_t* name, IBaseFilter* before, bool alreadyInGraph)
{
    const CAutoLock lock(&m_graphLock);
    if (!m_pGraph)
        return E_UNEXPECTED;
    if (!alreadyInGraph)
        m_pGraph->AddFilter(filter, name);

    const CComPtr<IPin> input = GetInPin(before, 0);
    // Must be read before the disconnection, after which the pin no longer knows its peer.
    const CComPtr<IPin> up = qx::PeerOf(input);
    DisconnectPin(*m_pGraph, input);
    // With nothing upstream, S_OK lets the second link go ahead, and the filter becomes the head
    // of the chain.
    HRESULT result = up ? CMedia::ConnectPinsWithFallback(up, GetInPin(filter, 0), m_pGraph) : S_OK;
    if (SUCCEEDED(result))
        result = CMedia::ConnectPinsWithFallback(GetOutPin(filter, 0), input, m_pGraph);
    if (FAILED(result) && up)
    {
        // The first link may have been made before the second failed, so `up` must be freed from
        // the new filter before it can go back to `input`.
        DisconnectPin(*m_pGraph, up);
        CMedia::ConnectPinsWithFallback(up, input, m_pGraph);
    }
    return result;
}

HRESULT CGraphHelper::InsertAfter(IBaseFilter* filter, const wchar_t* name, IBaseFilter* after, bool alreadyInGraph)
{
    const CAutoLock lock(&m_graphLock);
    if (!m_pGraph)
        return E_UNEXPECTED;
    if (!alreadyInGraph)
        m_pGraph->AddFilter(filter, name);

    const CComPtr<IPin> output = GetOutPin(after, 0);
    const CComPtr<IPin> down = qx::PeerOf(output);
    DisconnectPin(*m_pGraph, output);
    const HRESULT result = CMedia::ConnectPinsWithFallback(output, GetInPin(filter, 0), m_pGraph);
    // With nothing downstream the filter becomes the end of the chain, and the first link alone
    // decides the result.
    return down ? FirstFailure(result, CMedia::ConnectPinsWithFallback(GetOutPin(filter, 0), down, m_pGraph)) : result;
}

HRESULT CGraphHelper::ReplaceFilter(IBaseFilter* old, IBaseFilter* replacement, CString name)
{
    const Neighbours neighbours(old);
    HRESULT result = RemoveFilter(old, false);
    // This also makes the replacement m_pLastAdded, wherever it stands in the chain, so the next
    // connecting AddFilter starts from it.
    if (SUCCEEDED(result))
        result = AddFilter(replacement, false, name.IsEmpty() ? NextFilterName() : name);
    if (FAILED(result))
        return result;

    // A side is linked only where the old filter had a neighbour and the replacement has a pin.
    // Replacing a source by a source, for example, touches only the output.
    if (IPin* input = GetInPin(replacement, 0); input && neighbours.up)
        result = CMedia::ConnectPinsWithFallback(neighbours.up, input, m_pGraph);
    if (IPin* output = GetOutPin(replacement, 0); output && neighbours.down)
        result = FirstFailure(result, CMedia::ConnectPinsWithFallback(output, neighbours.down, m_pGraph));
    return result;
}

HRESULT CGraphHelper::RemoveFilter(IBaseFilter* filter, bool reconnect)
{
    if (!m_pGraph)
        return E_UNEXPECTED;
    const Neighbours neighbours(filter);
    const HRESULT result = filter ? m_pGraph->RemoveFilter(filter) : E_POINTER;
    if (FAILED(result))
        return result;
    if (filter == m_pLastAdded)
        m_pLastAdded = nullptr;
    // A filter at either end of a chain has no two neighbours to join, so the result of the
    // removal stands. If joining fails, that failure is returned although the filter is already
    // out.
    if (reconnect && neighbours.up && neighbours.down)
        return CMedia::ConnectPinsWithFallback(neighbours.up, neighbours.down, m_pGraph);
    return result;
}

IBaseFilter* CGraphHelper::GetLastFilter()
{
    const CAutoLock lock(&m_graphLock);
    HRESULT listed = S_OK;
    auto filters = qx::FiltersOf(m_pGraph, &listed);
    if (FAILED(listed))
        throw kNoFilterList;

    // Goes through the whole list by name first, so a video renderer listed after an audio
    // renderer still wins. Part of a name is enough: "Video Renderer 2" matches, "Video Mixing
    // Renderer 9" does not.
    for (auto& filter : filters)
    {
        if (GetFilterName(filter).Find("Video Renderer") >= 0)
            return filter.Detach();
    }
    for (auto& filter : filters)
    {
        if (!RequirePins(filter, kNoPinListForLastFilter).empty() && qx::IsRenderer(filter))
            return filter.Detach();
    }
    return nullptr;
}

HRESULT CGraphHelper::GetPreviousFilter(IBaseFilter* filter, IBaseFilter** previous)
{
    IPin* const input = GetInPin(filter, 0);
    *previous = qx::OwnerOf(qx::PeerOf(input)).Detach();
    // *previous has been overwritten by now, even when the call fails.
    if (!input)
        return E_FAIL;
    return *previous ? S_OK : S_FALSE;
}

CString CGraphHelper::GetFilterName(IBaseFilter* filter)
{
    const auto info = qx::InfoOf(filter);
    return info ? CString(info->achName) : CString();
}

IPin* CGraphHelper::GetPin(IBaseFilter* filter, PIN_DIRECTION direction)
{
    return CMedia::FindFirstPin(filter, direction, FALSE);
}

HRESULT CGraphHelper::GetPin(IBaseFilter* filter, PIN_DIRECTION direction, IPin** pin)
{
    *pin = GetPin(filter, direction);
    // *pin is null on failure, so no earlier value survives in it.
    return *pin ? S_OK : E_FAIL;
}

IPin* CGraphHelper::GetInputPin(IBaseFilter* filter)
{
    return GetPin(filter, PINDIR_INPUT);
}

IPin* CGraphHelper::GetOutputPin(IBaseFilter* filter)
{
    return GetPin(filter, PINDIR_OUTPUT);
}

HRESULT CGraphHelper::GetInputPin(IBaseFilter* filter, IPin** pin)
{
    return GetPin(filter, PINDIR_INPUT, pin);
}

HRESULT CGraphHelper::GetOutputPin(IBaseFilter* filter, IPin** pin)
{
    return GetPin(filter, PINDIR_OUTPUT, pin);
}

int CGraphHelper::GetPinCount(IBaseFilter* filter, PIN_DIRECTION direction)
{
    return static_cast<int>(qx::PinsOf(filter, direction).size());
}

HRESULT CGraphHelper::GetPinByName(IBaseFilter* filter, const char* name, IPin** pin)
{
    const CComPtr<IPin> found = PinNamed(filter, name, kNoPinListForPinReference);
    // CopyTo adds the reference that the caller must release. Set *pin to null beforehand to tell
    // a missing pin from a found one.
    return found ? found.CopyTo(pin) : S_OK;
}

IPin* CGraphHelper::GetPinByName(IBaseFilter* filter, const char* name)
{
    return PinNamed(filter, name, kNoPinListForPinPointer);
}

GUID CGraphHelper::GUIDFromString(const char* text)
{
    GUID guid;
    // `guid` starts uninitialised and is read only after a successful parse.
    return SUCCEEDED(::CLSIDFromString(CString(text).Wide().c_str(), &guid)) ? guid : GUID_NULL;
}

CString CGraphHelper::StringFromGUID(const GUID* guid)
{
    wchar_t text[kGuidTextLength] = {};
    ::StringFromGUID2(*guid, text, kGuidTextLength);
    return text;
}

void CGraphHelper::SaveGraphToString(IGraphBuilder* graph, CString& text)
{
    // Replaces whatever the text held; a null graph leaves just this heading.
    text = "Graph starting\n";
    if (graph)
        text += DescribeGraph(graph);
}
