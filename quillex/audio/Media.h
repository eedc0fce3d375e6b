#pragma once

#include <quillex/Export.h>

#include <afx.h>
#include <platform/dshow/DirectShow.h>

// Tools for DirectShow graphs that belong to the caller. A pin or filter that is found comes with a reference for the
// caller, and is null when there is none. An object of the class keeps COM initialised on its thread; the functions
// need no object.
class QUILLEX_API CMedia
{
public:
    CMedia();
    CMedia(const CMedia&) = delete;
    CMedia& operator=(const CMedia&) = delete;
    ~CMedia();

    // Seconds to milliseconds, and to the low 32 bits of a reference time.
    static long ReftimeFromTimeMS(double seconds);
    static long ReftimeFromTimeSec(double seconds);
    static double CnvTimeSec(__int64 referenceTime);
    static double CnvTimeMS(__int64 referenceTime);
    static __int64 CnvREFERENCE_TIME(long milliseconds);
    static __int64 CnvREFERENCE_TIME(double seconds);

    // "01:05.4", and from seconds "01:05.43". Negative times count as 0. The buffer needs room for 16 characters.
    static char* TimeStr(long milliseconds, char* buffer);
    static char* TimeStr(__int64 referenceTime, char* buffer);
    static char* TimeStr(double seconds, char* buffer);

    // Names are compared without regard to case.
    static IPin* FindFirstPin(IBaseFilter* filter, const char* name);
    static IPin* FindFirstPin(IBaseFilter* filter, PIN_DIRECTION direction, GUID majorType);
    static IPin* FindFirstPin(IBaseFilter* filter, PIN_DIRECTION direction, BOOL unconnectedOnly);
    static IBaseFilter* FindFilterInGraph(GUID classId, IGraphBuilder* graph);
    static IBaseFilter* FindFilterInGraph(const char* name, IGraphBuilder* graph);
    // Creates the category's device of exactly that name, or its first for a null name. friendlyName may be null.
    static IBaseFilter* FindFilter(GUID category, const char* name, CString* friendlyName);

    static HRESULT LoadGraphFile(IGraphBuilder* graph, const char* path);
    // The caller releases *filter, also when it was created but could not be added.
    static HRESULT AddFilterByClsid(const wchar_t* name, const GUID& classId, IBaseFilter** filter,
                                    IGraphBuilder* graph);
    // Always 0.
    static int RemoveAllFilters(IFilterGraph* graph);
    // Directly if that works, else through whatever filters the graph finds.
    static HRESULT ConnectPinsWithFallback(IPin* output, IPin* input, IGraphBuilder* graph);
    static HRESULT ConnectTwoFilters(IBaseFilter* upstream, IBaseFilter* downstream, IGraphBuilder* graph,
                                     bool = false);

    // These tell whether the format was set.
    static BOOL SetPinFormat(IPin* pin, AM_MEDIA_TYPE* type);
    static BOOL SetOutputFormat(IPin* pin, int channels, int samplesPerSecond, int bitsPerSample);
    static BOOL SetOutputFormat(IBaseFilter* filter, int channels, int samplesPerSecond, int bitsPerSample);
    // Hands out one capability a call, and tells whether another follows: the last one comes with FALSE. The caller
    // frees *type, which may be null. The process has one cursor, which the call that starts it binds to its pin.
    static BOOL EnumPinCaps(IPin* pin, AM_MEDIA_TYPE** type);

    // Recomputes the sample count of a compressed WAV file from the size of its data. Always 0.
    static int FixFACTChunk(const char* path);

    // Shows a graph to graph inspection tools. Only the latest can be taken back.
    static HRESULT dbg_AddToRot(IUnknown* graph);
    static void dbg_RemoveFromRot();

private:
    bool m_bComInitialised;
};
