#include "Lookups.h"

#include "MediaType.h"

namespace
{

template <class Item, class Source, class Enumerator>
std::vector<CComPtr<Item>> Collect(Source* source, HRESULT (STDMETHODCALLTYPE Source::*enumerate)(Enumerator**),
                                   HRESULT* result)
{
    CComPtr<Enumerator> enumerator;
    const HRESULT made = source ? (source->*enumerate)(&enumerator) : S_FALSE;
    if (result)
        *result = made;

    std::vector<CComPtr<Item>> items;
    for (CComPtr<Item> item; enumerator && enumerator->Next(1, &item, nullptr) == S_OK;)
        items.push_back(item);
    return items;
}

IPin* PinAt(IBaseFilter* filter, PIN_DIRECTION direction, size_t index)
{
    const auto pins = qx::PinsOf(filter, direction);
    return index < pins.size() ? pins[index].p : nullptr;
}

HRESULT FindRenderer(IFilterGraph* graph, const GUID& majorType, IBaseFilter** renderer)
{
    if (!graph || !renderer)
        return E_POINTER;
    *renderer = nullptr;
    HRESULT listed = S_OK;
    for (const auto& filter : qx::FiltersOf(graph, &listed))
    {
        if (!qx::IsRenderer(filter))
            continue;
        CMediaType type;
        if (const HRESULT result = GetInPin(filter, 0)->ConnectionMediaType(&type); FAILED(result))
            return result;
        if (type.majortype == majorType)
            return filter.CopyTo(renderer);
    }
    return FAILED(listed) ? listed : S_FALSE;
}

} // namespace

IPin* GetInPin(IBaseFilter* filter, int index)
{
    return PinAt(filter, PINDIR_INPUT, index);
}

IPin* GetOutPin(IBaseFilter* filter, int index)
{
    return PinAt(filter, PINDIR_OUTPUT, index);
}

HRESULT FindAudioRenderer(IFilterGraph* graph, IBaseFilter** renderer)
{
    return FindRenderer(graph, MEDIATYPE_Audio, renderer);
}

HRESULT FindVideoRenderer(IFilterGraph* graph, IBaseFilter** renderer)
{
    return FindRenderer(graph, MEDIATYPE_Video, renderer);
}

namespace qx
{

std::vector<CComPtr<IBaseFilter>> FiltersOf(IFilterGraph* graph, HRESULT* result)
{
    return Collect<IBaseFilter>(graph, &IFilterGraph::EnumFilters, result);
}

std::vector<CComPtr<IPin>> PinsOf(IBaseFilter* filter, HRESULT* result)
{
    return Collect<IPin>(filter, &IBaseFilter::EnumPins, result);
}

std::vector<CComPtr<IPin>> PinsOf(IBaseFilter* filter, PIN_DIRECTION direction)
{
    auto pins = PinsOf(filter);
    std::erase_if(pins, [&](IPin* pin) {
        PIN_DIRECTION found;
        return FAILED(pin->QueryDirection(&found)) || found != direction;
    });
    return pins;
}

bool IsRenderer(IBaseFilter* filter)
{
    return PinsOf(filter, PINDIR_INPUT).size() == 1 && PinsOf(filter, PINDIR_OUTPUT).empty();
}

CComPtr<IPin> PeerOf(IPin* pin)
{
    CComPtr<IPin> peer;
    if (pin)
        pin->ConnectedTo(&peer);
    return peer;
}

CComPtr<IBaseFilter> OwnerOf(IPin* pin)
{
    const auto info = InfoOf(pin);
    return info ? info->pFilter : nullptr;
}

std::optional<FILTER_INFO> InfoOf(IBaseFilter* filter)
{
    FILTER_INFO info{};
    if (!filter || FAILED(filter->QueryFilterInfo(&info)))
        return std::nullopt;
    if (info.pGraph)
        info.pGraph->Release();
    return info;
}

std::optional<PIN_INFO> InfoOf(IPin* pin)
{
    PIN_INFO info{};
    if (!pin || pin->QueryPinInfo(&info) != S_OK)
        return std::nullopt;
    if (info.pFilter)
        info.pFilter->Release();
    return info;
}

} // namespace qx
