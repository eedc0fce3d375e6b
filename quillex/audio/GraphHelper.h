#pragma once

#include <quillex/Export.h>

#include <afx.h>
#include <platform/dshow/CritSec.h>
#include <platform/dshow/DirectShow.h>

#include <atomic>
#include <memory>

// Owns one filter graph with its control interfaces, and adds what a player needs: editing the chain of filters, a
// play range, positions in seconds, a volume from 0 to 1 and events. COM must be initialised. The range, position and
// volume calls may come from several threads at once. Destroying the object does not stop the graph: Unload does.
class CFileViewSource;
struct Mp3Extent;

class QUILLEX_API CGraphHelper
{
public:
    using EventCallback = void (*)(long code, long param1, long param2, void* user);

    // As the end of a range, this means the end of the media.
    static constexpr double kToTheEnd = 999'999'999.0;
    // What the event window gets while events wait for ProcessEvents; its lParam is this object.
    static constexpr UINT kEventMessage = WM_APP + 1;

    CGraphHelper();
    ~CGraphHelper();

    HRESULT CreateGraph();
    // Attaches a graph, or with null stops and detaches the present one. Both reset the range.
    HRESULT SetFilterGraph(IGraphBuilder* graph);
    void Unload(bool removeFilters);
    void RemoveAllFilters();

    // `connect` chains the filter to the one added before. Without a name it is numbered.
    HRESULT AddFilter(IBaseFilter* filter, bool connect, const char* name = nullptr, bool = false);
    HRESULT AddFilter(const GUID* classId, bool connect, const char* name = nullptr, bool = false);
    HRESULT AddFileSource(const char* path, bool render);
    // Of these three, only InsertBefore restores the old connection when it fails.
    HRESULT InsertBefore(IBaseFilter* filter, const wchar_t* name, IBaseFilter* before, bool alreadyInGraph);
    HRESULT InsertAfter(IBaseFilter* filter, const wchar_t* name, IBaseFilter* after, bool alreadyInGraph);
    HRESULT ReplaceFilter(IBaseFilter* old, IBaseFilter* replacement, CString name);
    HRESULT RemoveFilter(IBaseFilter* filter, bool reconnect);
    // The video renderer, else the first renderer, with a reference. Throws an int when an enumeration fails.
    IBaseFilter* GetLastFilter();
    // With a reference. S_FALSE when the input pin is not connected, E_FAIL when there is none.
    HRESULT GetPreviousFilter(IBaseFilter* filter, IBaseFilter** previous);
    CString GetFilterName(IBaseFilter* filter);

    HRESULT Run(bool fromCurrentPosition);
    HRESULT Pause();
    // Stop rewinds, and ForceStop does not.
    HRESULT Stop();
    HRESULT ForceStop();
    FILTER_STATE UpdateFilterState();

    // A negative start is not set; nor is an end of 0.02 or less, or of kToTheEnd.
    void SetRange(double a, double b);
    void UpdateRanges();
    HRESULT SetStartStop(__int64 start, __int64 stop);
    double GetLength();
    // For a file named .mp3, whose length the graph only guesses: the length becomes the one counted from the file's
    // frames, and the graph may play on past its guess to the end of the sound. The graph must hold the file. Other
    // files keep the graph's own length.
    void ForeseeMp3Length(const char* path);
    // Renders an MP3 file from a source of the library's own, through the splitter when one is given, so that
    // positions land where they are asked: the splitter alone would go by its own guess. Nothing is left in the
    // graph when that fails.
    HRESULT RenderMp3FromFileView(const char* path, IBaseFilter* splitter = nullptr);
    double GetPosition();
    double GetCurrentPosition();
    HRESULT SetPosition(double seconds);
    // The two use different curves: a volume of v reads back as v to the power 0.1.
    double GetVolume();
    HRESULT SetVolume(double volume);
    // Lets the graph run as fast as its filters go.
    HRESULT SetSyncSourceToNULL();

    HRESULT ProcessEvents(EventCallback callback, void* user);
    HRESULT SetEventWindow(HWND window);
    HRESULT SetVideoWindow(HWND window);
    HRESULT AddToRot();
    void RemoveFromRot();

    // The first pin of a direction, with a reference.
    static IPin* GetPin(IBaseFilter* filter, PIN_DIRECTION direction);
    static HRESULT GetPin(IBaseFilter* filter, PIN_DIRECTION direction, IPin** pin);
    static IPin* GetInputPin(IBaseFilter* filter);
    static IPin* GetOutputPin(IBaseFilter* filter);
    static HRESULT GetInputPin(IBaseFilter* filter, IPin** pin);
    static HRESULT GetOutputPin(IBaseFilter* filter, IPin** pin);
    static int GetPinCount(IBaseFilter* filter, PIN_DIRECTION direction);
    // S_OK even without a match, which leaves *pin alone. Both forms throw an int when the enumeration fails.
    static HRESULT GetPinByName(IBaseFilter* filter, const char* name, IPin** pin);
    // Without a reference.
    static IPin* GetPinByName(IBaseFilter* filter, const char* name);

    // In the braced registry form. A text that does not parse gives GUID_NULL.
    static GUID GUIDFromString(const char* text);
    static CString StringFromGUID(const GUID* guid);
    static void SaveGraphToString(IGraphBuilder* graph, CString& text);

    // Null without a graph. Use them, but change them only through the functions above.
    CComPtr<IGraphBuilder> m_pGraph;
    CComPtr<IMediaEventEx> m_pEvent;
    CComPtr<IMediaControl> m_pControl;
    CComPtr<IMediaSeeking> m_pSeeking;

protected:
    // As last commanded, or as last read by UpdateFilterState.
    std::atomic<FILTER_STATE> m_state = State_Stopped;
    bool m_bAttached = false;
    // Holds no reference.
    IBaseFilter* m_pLastAdded = nullptr;
    double m_dRangeStart = 0.0;
    double m_dRangeEnd = 0.0;
    // Negative while unknown.
    double m_dLength = 0.0;
    DWORD m_dwRotCookie = 0;
    CCritSec m_graphLock;
    int m_nFilterCounter = 0;

private:
    // Moves the file view on to a position, and gives the splitter's time for it.
    REFERENCE_TIME PlaceView(double seconds);
    double ViewOffset() const;

    void Attach(IGraphBuilder* graph);
    HRESULT Detach();
    // Call under the graph lock.
    void ForgetFileView();
    void ReleaseControlInterfaces();
    CString NextFilterName();

    CComPtr<CFileViewSource> m_pFileView;
    std::shared_ptr<const Mp3Extent> m_pMp3Frames;
    // The frame of the sound at which the view begins.
    __int64 m_nViewFrame = 0;
};
