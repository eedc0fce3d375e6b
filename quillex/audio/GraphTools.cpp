#include "GraphTools.h"

#include "Mp3Frames.h"

#include <platform/dshow/Lookups.h>
#include <platform/dshow/MediaType.h>

#include <mmreg.h>

#include <set>

namespace
{

unsigned AddressOf(const void* object)
{
    return reinterpret_cast<uintptr_t>(object);
}

CComPtr<IBaseFilter> UpstreamOf(IBaseFilter* filter)
{
    return qx::OwnerOf(qx::PeerOf(GetInPin(filter, 0)));
}

// Null unless the graph plays nothing but sound from the MPEG splitter.
CComPtr<IBaseFilter> SoundOnlyMpegSplitter(IFilterGraph* graph)
{
    if (CComPtr<IBaseFilter> video; FindVideoRenderer(graph, &video) == S_OK)
        return nullptr;
    for (const auto& filter : qx::FiltersOf(graph))
    {
        if (CLSID classId; SUCCEEDED(filter->GetClassID(&classId)) && classId == kMpegSplitter.classId)
            return filter;
    }
    return nullptr;
}

void DescribePin(IPin* pin, CString& text)
{
    const auto info = qx::InfoOf(pin);
    if (!info)
        return;
    text.AppendFormat("          Pin [%x]  '%s' [%sput]", AddressOf(pin), CString(info->achName),
                      info->dir == PINDIR_INPUT ? "In" : "Out");
    if (const CComPtr<IPin> peer = qx::PeerOf(pin))
        text.AppendFormat("  Connected to pin [%x]", AddressOf(peer));
    text += '\n';
}

} // namespace

HRESULT SeekTo(IMediaSeeking& seeking, REFERENCE_TIME position)
{
    return seeking.SetPositions(&position, AM_SEEKING_AbsolutePositioning, nullptr, AM_SEEKING_NoPositioning);
}

HRESULT LetMp3PlayToItsEnd(IMediaSeeking& seeking, const Mp3Extent& extent)
{
    REFERENCE_TIME stop = ToReferenceTime(static_cast<double>(extent.mostFrames) / extent.sampleRate);
    return seeking.SetPositions(nullptr, AM_SEEKING_NoPositioning, &stop, AM_SEEKING_AbsolutePositioning);
}

bool CarriesMpegAudio(IFilterGraph* graph)
{
    // MEDIASUBTYPE_MP3 is the format tag of layer 3 in the form of every audio subtype.
    constexpr GUID kMp3{WAVE_FORMAT_MPEGLAYER3, 0x0000, 0x0010, {0x80, 0x00, 0x00, 0xAA, 0x00, 0x38, 0x9B, 0x71}};
    for (const auto& filter : qx::FiltersOf(graph))
    {
        for (const auto& pin : qx::PinsOf(filter, PINDIR_OUTPUT))
        {
            AM_MEDIA_TYPE type{};
            if (FAILED(pin->ConnectionMediaType(&type)))
                continue;
            const bool mpeg = type.majortype == MEDIATYPE_Audio &&
                              (type.subtype == kMp3 || type.subtype == MEDIASUBTYPE_MPEG1AudioPayload ||
                               type.subtype == MEDIASUBTYPE_MPEG1Payload || type.subtype == MEDIASUBTYPE_MPEG1Packet);
            FreeMediaType(type);
            if (mpeg)
                return true;
        }
    }
    return false;
}

HRESULT StopGraph(IFilterGraph* graph, IMediaControl& control, bool whenReady)
{
    // A run that has not yet reached every filter goes on in Wine's thread pool, which reorders the graph's list of
    // filters under an enumerator that takes no lock. The pause calls it off and waits for it, so it comes first.
    OAFilterState state;
    const bool stopped = SUCCEEDED(control.GetState(0, &state)) && state == State_Stopped;
    if (!stopped)
        control.Pause();

    const CComPtr<IBaseFilter> splitter = SoundOnlyMpegSplitter(graph);
    if (!splitter)
        return whenReady ? control.StopWhenReady() : control.Stop();

    // Wine's MP3 decoder frees its state as it stops, even while the splitter still feeds it, and the graph would stop
    // it before the splitter. The pause keeps the graph from waking the filters again on its way down.
    if (!stopped)
    {
        // A paused renderer holds the splitter's thread.
        for (const auto& filter : qx::FiltersOf(graph))
        {
            if (qx::IsRenderer(filter))
                filter->Stop();
        }
        splitter->Stop();
    }
    return control.Stop();
}

void DisconnectPin(IFilterGraph& graph, IPin* pin)
{
    if (const CComPtr<IPin> peer = qx::PeerOf(pin))
    {
        graph.Disconnect(peer);
        graph.Disconnect(pin);
    }
}

void RemoveVideoBranch(IFilterGraph* graph)
{
    CComPtr<IBaseFilter> video;
    CComPtr<IBaseFilter> audio;
    if (FindVideoRenderer(graph, &video) != S_OK || FindAudioRenderer(graph, &audio) != S_OK)
        return;

    std::set<IBaseFilter*> audioPath;
    do
        audio = UpstreamOf(audio);
    while (audio && audioPath.insert(audio).second);

    while (video && !audioPath.contains(video) && GetInPin(video, 0))
    {
        const CComPtr<IBaseFilter> upstream = UpstreamOf(video);
        graph->RemoveFilter(video);
        video = upstream;
    }
}

CString DescribeGraph(IFilterGraph* graph)
{
    CString text;
    text.Format("DumpGraph [%x]\n", AddressOf(graph));
    for (const auto& filter : qx::FiltersOf(graph))
    {
        const auto info = qx::InfoOf(filter);
        if (!info)
            continue;
        text.AppendFormat("    Filter [%x]  '%s'\n", AddressOf(filter), CString(info->achName));
        for (const auto& pin : qx::PinsOf(filter))
            DescribePin(pin, text);
    }
    return text;
}

HRESULT RegisterRunningGraph(IUnknown* graph, DWORD& cookie)
{
    CComPtr<IRunningObjectTable> table;
    if (FAILED(::GetRunningObjectTable(0, &table)))
        return E_FAIL;
    CString name;
    name.Format("FilterGraph %08x pid %08x", AddressOf(graph), ::GetCurrentProcessId());
    CComPtr<IMoniker> moniker;
    const HRESULT made = ::CreateItemMoniker(L"!", name.Wide().c_str(), &moniker);
    return FAILED(made) ? made : table->Register(ROTFLAGS_REGISTRATIONKEEPSALIVE, graph, moniker, &cookie);
}

void RevokeRunningGraph(DWORD cookie)
{
    CComPtr<IRunningObjectTable> table;
    if (cookie != 0 && SUCCEEDED(::GetRunningObjectTable(0, &table)))
        table->Revoke(cookie);
}
