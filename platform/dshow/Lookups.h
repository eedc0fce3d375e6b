// Finding pins and filters. A null filter, pin or graph has none.
#pragma once

#include <platform/dshow/DirectShow.h>

#include <optional>
#include <vector>

// The filter's n-th pin of a direction, without a reference of its own; null when there are fewer.
IPin* GetInPin(IBaseFilter* filter, int index);
IPin* GetOutPin(IBaseFilter* filter, int index);

// The graph's first renderer that is connected with that kind of media, with a reference. Without one the result is
// null with S_FALSE, or with a failure when an unconnected renderer comes first.
HRESULT FindAudioRenderer(IFilterGraph* graph, IBaseFilter** renderer);
HRESULT FindVideoRenderer(IFilterGraph* graph, IBaseFilter** renderer);

namespace qx
{

// `result` tells an empty list from an enumeration that could not be made.
std::vector<CComPtr<IBaseFilter>> FiltersOf(IFilterGraph* graph, HRESULT* result = nullptr);
std::vector<CComPtr<IPin>> PinsOf(IBaseFilter* filter, HRESULT* result = nullptr);
std::vector<CComPtr<IPin>> PinsOf(IBaseFilter* filter, PIN_DIRECTION direction);

// Exactly one input pin and no output pin.
bool IsRenderer(IBaseFilter* filter);
CComPtr<IPin> PeerOf(IPin* pin);
CComPtr<IBaseFilter> OwnerOf(IPin* pin);

// The pointers to the graph and the filter in these hold no reference.
std::optional<FILTER_INFO> InfoOf(IBaseFilter* filter);
std::optional<PIN_INFO> InfoOf(IPin* pin);

} // namespace qx
