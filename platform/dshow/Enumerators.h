// The enumerators of a filter's pins and of a pin's preferred media types. Each keeps its source alive.
#pragma once

#include <platform/dshow/DirectShow.h>

class CBaseFilter;
class CBasePin;

HRESULT CreatePinEnumerator(CBaseFilter& filter, IEnumPins** enumerator);
HRESULT CreateMediaTypeEnumerator(CBasePin& pin, IEnumMediaTypes** enumerator);
