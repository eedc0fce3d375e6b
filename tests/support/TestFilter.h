// A configurable DirectShow filter, which also stands in for the outside filters that this machine lacks.
#pragma once

#include <afxmt.h>
#include <platform/dshow/MediaType.h>

#include <functional>
#include <string>
#include <thread>
#include <vector>

namespace test
{

CMediaType PcmType(int channels = 2, int bits = 16, int rate = 44100);

inline WAVEFORMATEX& WaveFormatOf(const AM_MEDIA_TYPE& type)
{
    return *reinterpret_cast<WAVEFORMATEX*>(type.pbFormat);
}

// Without an input the filter is a source that plays `data`, with IFileSourceFilter. Without an output it swallows
// what it gets. With both it passes the samples on. The pins are "In" and "Out", which has IAMStreamConfig.
struct FilterOptions
{
    bool input = true;
    bool output = true;
    CLSID classId = CLSID_NULL;
    // What the input accepts, and whether the output connects at all.
    GUID inputSubtype = MEDIASUBTYPE_PCM;
    bool connectsOutput = true;
    // Runs as the output connects, on the connecting thread.
    std::function<void()> connecting;
    // May change each sample that passes.
    std::function<void(BYTE* data, int bytes)> process;

    CMediaType type = PcmType();
    std::vector<CMediaType> capabilities;
    HRESULT setFormatResult = S_OK;

    std::string data;
    HRESULT loadResult = S_OK;
    DWORD seekingCapabilities = AM_SEEKING_CanSeekAbsolute | AM_SEEKING_CanGetDuration;
    // Seeks go back to a multiple of this many frames.
    int seekGranularity = 1;
    // Stamps each sample with its frame numbers as media times.
    bool frameMediaTimes = false;
};

CComPtr<IBaseFilter> MakeFilter(const FilterOptions& options = {});

// While it lives, this process creates such filters for the class identifier, whatever is installed.
class RegisteredFilter
{
public:
    RegisteredFilter(const CLSID& classId, FilterOptions options);
    RegisteredFilter(const RegisteredFilter&) = delete;
    ~RegisteredFilter();

    int created = 0;

private:
    DWORD m_cookie = 0;
    CEvent m_end;
    std::jthread m_otherApartment;
};

// The names of the filters from the source to this one, as "A > B > C".
CString ChainTo(IBaseFilter* filter);

} // namespace test
