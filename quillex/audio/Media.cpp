/*
 * Converts between time units, finds pins and filters, and loads, connects and configures parts of
 * DirectShow graphs. The searches collect their candidates with references held, and TakeFirst
 * hands one of those references to the caller. Nearly everything works on its arguments alone; the
 * exceptions are the capability cursor, which lives from one EnumPinCaps call to the next, and the
 * cookie that dbg_AddToRot leaves for dbg_RemoveFromRot. Both are shared by the whole process.
 */
#include "Media.h"

#include "GraphTools.h"

#include <platform/dshow/Lookups.h>
#include <platform/dshow/MediaType.h>

#include <algorithm>

namespace
{

constexpr int kMillisecondsPerSecond = 1000;
constexpr int kSecondsPerMinute = 60;
constexpr REFERENCE_TIME kUnitsPerMillisecond = UNITS / kMillisecondsPerSecond;

// The cursor of EnumPinCaps. The pointer is a plain one, so that an abandoned enumeration releases nothing while the
// process ends, when the filter's module may be gone.
struct CapabilityCursor
{
    IAMStreamConfig* config = nullptr;
    int count = 0;
    int size = 0;
    int next = 0;

    // Detach keeps the reference until End. Even when this gives false, config may be set, so End
    // has to follow a failed start too.
    bool Start(IPin* pin)
    {
        config = CComQIPtr<IAMStreamConfig>(pin).Detach();
        return config && config->GetNumberOfCapabilities(&count, &size) == S_OK && count > 0;
    }

    bool Fetch(AM_MEDIA_TYPE** type)
    {
        // GetStreamCaps insists on a block for the capability data, though only the media type is
        // wanted. At least one byte is asked for, since calloc may give null for none.
        const qx::UniqueMalloc<BYTE> block(static_cast<BYTE*>(std::calloc(std::max(size, 1), 1)));
        if (!block)
            return false;
        // An entry that cannot be read comes out as null, and the cursor still moves past it.
        if (FAILED(config->GetStreamCaps(next, type, block.get())))
            *type = nullptr;
        // With three capabilities the calls give true, true and false, and the third still
        // delivers its type.
        return ++next < count;
    }

    void End()
    {
        if (config)
            config->Release();
        *this = {};
    }
};

CapabilityCursor g_capabilities;
DWORD g_rotCookie = 0;

// Going through 64 bits keeps the low half of a large value, where a direct conversion would be
// undefined. 500 seconds are 5,000,000,000 units and come out as 705,032,704.
long Low32Bits(double value)
{
    return static_cast<long>(static_cast<__int64>(value));
}

// The first item that matches, with a reference for the caller.
template <class Item, class Matches>
Item* TakeFirst(std::vector<CComPtr<Item>> items, Matches matches)
{
    // The vector is this function's own, so Detach can take the match's reference while the others
    // are released on return.
    const auto found = std::find_if(items.begin(), items.end(), matches);
    return found == items.end() ? nullptr : found->Detach();
}

bool OffersMajorType(IPin* pin, const GUID& majorType)
{
    CComPtr<IEnumMediaTypes> types;
    if (FAILED(pin->EnumMediaTypes(&types)))
        return false;
    for (AM_MEDIA_TYPE* next = nullptr; types->Next(1, &next, nullptr) == S_OK;)
    {
        if (qx::UniqueMediaType(next)->majortype == majorType)
            return true;
    }
    return false;
}

std::optional<CString> FriendlyNameOf(IMoniker* device)
{
    CComPtr<IPropertyBag> properties;
    if (FAILED(device->BindToStorage(nullptr, nullptr, IID_PPV_ARGS(&properties))))
        return std::nullopt;
    VARIANT name;
    ::VariantInit(&name);
    const qx::ScopeExit clear([&] { ::VariantClear(&name); });
    if (FAILED(properties->Read(L"FriendlyName", &name, nullptr)) || name.vt != VT_BSTR)
        return std::nullopt;
    return CString(name.bstrVal);
}

} // namespace

// S_FALSE, for a thread that already has COM, counts as success and needs its own CoUninitialize.
// A failure, such as a different threading model, must not be balanced.
CMedia::CMedia() : m_bComInitialised(SUCCEEDED(::CoInitialize(nullptr))) {}

CMedia::~CMedia()
{
    if (m_bComInitialised)
        ::CoUninitialize();
}

long CMedia::ReftimeFromTimeMS(double seconds)
{
    return Low32Bits(seconds * kMillisecondsPerSecond);
}

long CMedia::ReftimeFromTimeSec(double seconds)
{
    return Low32Bits(seconds * UNITS);
}

double CMedia::CnvTimeSec(__int64 referenceTime)
{
    return ToSeconds(referenceTime);
}

double CMedia::CnvTimeMS(__int64 referenceTime)
{
    return static_cast<double>(referenceTime) / kUnitsPerMillisecond;
}

__int64 CMedia::CnvREFERENCE_TIME(long milliseconds)
{
    // The constant is 64 bits wide, so the product is too, whatever the milliseconds.
    return milliseconds * kUnitsPerMillisecond;
}

__int64 CMedia::CnvREFERENCE_TIME(double seconds)
{
    return static_cast<__int64>(seconds * kUnitsPerMillisecond * kMillisecondsPerSecond);
}

char* CMedia::TimeStr(long milliseconds, char* buffer)
{
    // Digits are cut off, not rounded: 65,490 ms gives "01:05.4". Minutes run on past an hour, so
    // 3,600,000 ms gives "60:00.0".
    const int tenths = std::max(milliseconds, 0L) / 100;
    const int seconds = tenths / 10;
    std::sprintf(buffer, "%02d:%02d.%d", seconds / kSecondsPerMinute, seconds % kSecondsPerMinute, tenths % 10);
    return buffer;
}

char* CMedia::TimeStr(__int64 referenceTime, char* buffer)
{
    return TimeStr(static_cast<long>(referenceTime / kUnitsPerMillisecond), buffer);
}

char* CMedia::TimeStr(double seconds, char* buffer)
{
    // The comparison also turns NaN into 0. The upper limit keeps the conversion to int defined
    // and the text short: INT_MAX seconds give "35791394:07.00", 15 bytes with its terminator.
    seconds = seconds > 0 ? std::min<double>(seconds, INT_MAX) : 0;
    const int whole = static_cast<int>(seconds);
    const int hundredths = static_cast<int>((seconds - whole) * 100.0);
    std::sprintf(buffer, "%02d:%02d.%02d", whole / kSecondsPerMinute, whole % kSecondsPerMinute, hundredths);
    return buffer;
}

IPin* CMedia::FindFirstPin(IBaseFilter* filter, const char* name)
{
    if (!name)
        return nullptr;
    const std::wstring wanted = CString(name).Wide();
    return TakeFirst(qx::PinsOf(filter), [&](IPin* pin) {
        const auto info = qx::InfoOf(pin);
        return info && _wcsicmp(info->achName, wanted.c_str()) == 0;
    });
}

IPin* CMedia::FindFirstPin(IBaseFilter* filter, PIN_DIRECTION direction, GUID majorType)
{
    return TakeFirst(qx::PinsOf(filter, direction), [&](IPin* pin) { return OffersMajorType(pin, majorType); });
}

IPin* CMedia::FindFirstPin(IBaseFilter* filter, PIN_DIRECTION direction, BOOL unconnectedOnly)
{
    return TakeFirst(qx::PinsOf(filter, direction), [&](IPin* pin) { return !unconnectedOnly || !qx::PeerOf(pin); });
}

IBaseFilter* CMedia::FindFilterInGraph(GUID classId, IGraphBuilder* graph)
{
    return TakeFirst(qx::FiltersOf(graph), [&](IBaseFilter* filter) {
        const CComQIPtr<IPersist> persist(filter);
        CLSID found;
        return persist && SUCCEEDED(persist->GetClassID(&found)) && found == classId;
    });
}

IBaseFilter* CMedia::FindFilterInGraph(const char* name, IGraphBuilder* graph)
{
    return TakeFirst(qx::FiltersOf(graph), [&](IBaseFilter* filter) {
        const auto info = qx::InfoOf(filter);
        return name && info && _stricmp(CString(info->achName), name) == 0;
    });
}

IBaseFilter* CMedia::FindFilter(GUID category, const char* name, CString* friendlyName)
{
    CComPtr<ICreateDevEnum> system;
    CComPtr<IEnumMoniker> devices;
    // An empty category gives S_FALSE and no enumerator, so success alone is not enough.
    if (FAILED(system.CoCreateInstance(CLSID_SystemDeviceEnum, nullptr, CLSCTX_INPROC_SERVER)) ||
        system->CreateClassEnumerator(category, &devices, 0) != S_OK)
        return nullptr;

    // The name may be the text of *friendlyName, which changes below.
    const CString wanted(name);
    for (CComPtr<IMoniker> device; devices->Next(1, &device, nullptr) == S_OK;)
    {
        const std::optional<CString> found = FriendlyNameOf(device);
        // Written for each named device on the way, so after a search without a match it holds the
        // last name read.
        if (found && friendlyName)
            *friendlyName = *found;
        if (found && (!name || *found == wanted))
        {
            CComPtr<IBaseFilter> filter;
            // If the matching device cannot be created, the result is null; no later device is
            // tried.
            device->BindToObject(nullptr, nullptr, IID_PPV_ARGS(&filter));
            return filter.Detach();
        }
    }
    return nullptr;
}

HRESULT CMedia::LoadGraphFile(IGraphBuilder* graph, const char* path)
{
    const std::wstring widePath = CString(path).Wide();
    // A file that is not a storage gives S_FALSE, which SUCCEEDED would let through.
    if (::StgIsStorageFile(widePath.c_str()) != S_OK)
        return E_FAIL;

    CComPtr<IStorage> storage;
    CComPtr<IPersistStream> persist;
    CComPtr<IStream> stream;
    HRESULT result = ::StgOpenStorage(widePath.c_str(), nullptr, STGM_TRANSACTED | STGM_READ | STGM_SHARE_DENY_WRITE,
                                      nullptr, 0, &storage);
    if (SUCCEEDED(result))
        result = CComPtr(graph).QueryInterface(&persist);
    if (SUCCEEDED(result))
        result = storage->OpenStream(kGraphStreamName, nullptr, STGM_READ | STGM_SHARE_EXCLUSIVE, 0, &stream);
    return SUCCEEDED(result) ? persist->Load(stream) : result;
}

HRESULT CMedia::AddFilterByClsid(const wchar_t* name, const GUID& classId, IBaseFilter** filter, IGraphBuilder* graph)
{
    *filter = nullptr;
    if (!graph)
        return E_FAIL;
    const HRESULT created = ::CoCreateInstance(classId, nullptr, CLSCTX_INPROC_SERVER, IID_PPV_ARGS(filter));
    return FAILED(created) ? created : graph->AddFilter(*filter, name);
}

int CMedia::RemoveAllFilters(IFilterGraph* graph)
{
    // The loop runs over a collected list, since removing filters while a graph enumerator is in
    // use would put that enumerator out of step.
    for (const auto& filter : qx::FiltersOf(graph))
        graph->RemoveFilter(filter);
    return 0;
}

HRESULT CMedia::ConnectPinsWithFallback(IPin* output, IPin* input, IGraphBuilder* graph)
{
    if (!output || !input || !graph)
        return E_POINTER;
    const HRESULT direct = graph->ConnectDirect(output, input, nullptr);
    return SUCCEEDED(direct) ? direct : graph->Connect(output, input);
}

HRESULT CMedia::ConnectTwoFilters(IBaseFilter* upstream, IBaseFilter* downstream, IGraphBuilder* graph, bool)
{
    CComPtr<IPin> output;
    // Attach takes over the reference that FindFirstPin gives. Only the output is chosen for being
    // unconnected; the input goes by its index.
    output.Attach(FindFirstPin(upstream, PINDIR_OUTPUT, TRUE));
    IPin* const input = GetInPin(downstream, 0);
    return output && input && graph ? ConnectPinsWithFallback(output, input, graph) : E_FAIL;
}

BOOL CMedia::SetPinFormat(IPin* pin, AM_MEDIA_TYPE* type)
{
    const CComQIPtr<IAMStreamConfig> config(pin);
    return config && config->SetFormat(type) == S_OK;
}

BOOL CMedia::SetOutputFormat(IPin* pin, int channels, int samplesPerSecond, int bitsPerSample)
{
    const CComQIPtr<IAMStreamConfig> config(pin);
    AM_MEDIA_TYPE* current = nullptr;
    if (!config || config->GetFormat(&current) != S_OK)
        return FALSE;
    const qx::UniqueMediaType type(current);
    if (!type || type->formattype != FORMAT_WaveFormatEx || !type->pbFormat || type->cbFormat < sizeof(PCMWAVEFORMAT))
        return FALSE;

    // The pin's current format is changed in place, so the fields not set here keep their values.
    auto& format = *reinterpret_cast<PCMWAVEFORMAT*>(type->pbFormat);
    format.wf.nChannels = channels;
    format.wf.nSamplesPerSec = samplesPerSecond;
    // Multiplied in 64 bits, so that large arguments do not overflow before the division. Stereo
    // at 44,100 Hz and 16 bits gives 1,411,200 bits, or 176,400 bytes, a second.
    format.wf.nAvgBytesPerSec = LONGLONG{channels} * samplesPerSecond * bitsPerSample / CHAR_BIT;
    format.wf.nBlockAlign = bitsPerSample / CHAR_BIT * channels;
    format.wBitsPerSample = bitsPerSample;
    return SUCCEEDED(config->SetFormat(type.get()));
}

BOOL CMedia::SetOutputFormat(IBaseFilter* filter, int channels, int samplesPerSecond, int bitsPerSample)
{
    return SetOutputFormat(GetOutPin(filter, 0), channels, samplesPerSecond, bitsPerSample);
}

BOOL CMedia::EnumPinCaps(IPin* pin, AM_MEDIA_TYPE** type)
{
    *type = nullptr;
    // Once the cursor runs, the pin is ignored. A caller has to go on until FALSE, or the next
    // enumeration, even of another pin, continues with what is left of this one.
    if ((g_capabilities.config || g_capabilities.Start(pin)) && g_capabilities.Fetch(type))
        return TRUE;
    g_capabilities.End();
    return FALSE;
}

HRESULT CMedia::dbg_AddToRot(IUnknown* graph)
{
    return RegisterRunningGraph(graph, g_rotCookie);
}

void CMedia::dbg_RemoveFromRot()
{
    RevokeRunningGraph(g_rotCookie);
}
