#pragma once

#include <platform/dshow/CritSec.h>
#include <platform/dshow/Unknown.h>

class CBasePin;

// The state, clock, name and graph of a filter with a fixed set of pins. The lock is the derived class's.
class CBaseFilter : public CUnknown, public IBaseFilter
{
public:
    CBaseFilter(const char* name, IUnknown* outer, CCritSec* lock, REFCLSID classId);
    ~CBaseFilter() override;

    DECLARE_IUNKNOWN
    STDMETHODIMP NonDelegatingQueryInterface(REFIID iid, void** object) override;

    STDMETHODIMP GetClassID(CLSID* classId) override;
    STDMETHODIMP Stop() override;
    STDMETHODIMP Pause() override;
    STDMETHODIMP Run(REFERENCE_TIME start) override;
    STDMETHODIMP GetState(DWORD timeout, FILTER_STATE* state) override;
    STDMETHODIMP SetSyncSource(IReferenceClock* clock) override;
    STDMETHODIMP GetSyncSource(IReferenceClock** clock) override;
    STDMETHODIMP EnumPins(IEnumPins** pins) override;
    STDMETHODIMP FindPin(LPCWSTR id, IPin** pin) override;
    STDMETHODIMP QueryFilterInfo(FILTER_INFO* info) override;
    STDMETHODIMP JoinFilterGraph(IFilterGraph* graph, LPCWSTR name) override;
    STDMETHODIMP QueryVendorInfo(LPWSTR* vendor) override;

    virtual int GetPinCount() = 0;
    // Without a reference; null for an index that names no pin.
    virtual CBasePin* GetPin(int index) = 0;

    bool IsStopped() const { return m_State == State_Stopped; }
    // Takes no lock, so that a streaming thread may call it.
    HRESULT NotifyEvent(long code, LONG_PTR param1, LONG_PTR param2);

protected:
    CCritSec* m_pLock;
    std::atomic<FILTER_STATE> m_State = State_Stopped;

private:
    HRESULT ChangeState(FILTER_STATE state);

    CLSID m_classId;
    CComPtr<IReferenceClock> m_pClock;
    // The graph holds the filter, so these two hold no reference.
    IFilterGraph* m_pGraph = nullptr;
    std::atomic<IMediaEventSink*> m_pSink = nullptr;
    WCHAR m_name[MAX_FILTER_NAME] = {};
};
