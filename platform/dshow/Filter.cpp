/*
 * Supplies what a DirectShow filter needs apart from its pins: identity, state, clock and its
 * place in a graph. Stop, Pause and Run all lead to one state change, which informs the connected
 * pins. The lock comes from outside and guards the clock, the graph and the name. Pins are reached
 * by index through GetPin, which lends them, so references are added wherever one goes out to a
 * caller.
 */
#include "Filter.h"

#include "Enumerators.h"
#include "Pin.h"

// Only the address of the lock is kept, so the lock must outlive the filter.
CBaseFilter::CBaseFilter(const char* name, IUnknown* outer, CCritSec* lock, REFCLSID classId)
    : CUnknown(name, outer), m_pLock(lock), m_classId(classId)
{}

CBaseFilter::~CBaseFilter() = default;

STDMETHODIMP CBaseFilter::NonDelegatingQueryInterface(REFIID iid, void** object)
{
    // IBaseFilter derives from IMediaFilter, and that from IPersist, so one pointer serves all
    // three.
    if (iid == IID_IBaseFilter || iid == IID_IMediaFilter || iid == IID_IPersist)
        return GetInterface(static_cast<IBaseFilter*>(this), object);
    return CUnknown::NonDelegatingQueryInterface(iid, object);
}

STDMETHODIMP CBaseFilter::GetClassID(CLSID* classId)
{
    if (!classId)
        return E_POINTER;
    *classId = m_classId;
    return S_OK;
}

HRESULT CBaseFilter::ChangeState(FILTER_STATE state)
{
    const CAutoLock lock(m_pLock);
    // The new state is visible before any pin hears of it. A repeated request ends here, so pins
    // are told of real changes only.
    const FILTER_STATE previous = m_State.exchange(state);
    if (previous == state)
        return S_OK;
    for (int index = 0; index < GetPinCount(); ++index)
    {
        // Called with the lock held. A change may go from stopped to running in one step, with no
        // pause reported between.
        if (CBasePin* pin = GetPin(index); pin->IsConnected())
            pin->OnStateChanged(previous, state);
    }
    return S_OK;
}

STDMETHODIMP CBaseFilter::Stop()
{
    return ChangeState(State_Stopped);
}

STDMETHODIMP CBaseFilter::Pause()
{
    return ChangeState(State_Paused);
}

STDMETHODIMP CBaseFilter::Run(REFERENCE_TIME)
{
    return ChangeState(State_Running);
}

STDMETHODIMP CBaseFilter::GetState(DWORD, FILTER_STATE* state)
{
    if (!state)
        return E_POINTER;
    *state = m_State;
    return S_OK;
}

STDMETHODIMP CBaseFilter::SetSyncSource(IReferenceClock* clock)
{
    const CAutoLock lock(m_pLock);
    m_pClock = clock;
    return S_OK;
}

STDMETHODIMP CBaseFilter::GetSyncSource(IReferenceClock** clock)
{
    const CAutoLock lock(m_pLock);
    // CopyTo adds a reference for the caller and gives null when no clock is set.
    return m_pClock.CopyTo(clock);
}

STDMETHODIMP CBaseFilter::EnumPins(IEnumPins** pins)
{
    return CreatePinEnumerator(*this, pins);
}

STDMETHODIMP CBaseFilter::FindPin(LPCWSTR id, IPin** pin)
{
    if (!id || !pin)
        return E_POINTER;
    // The id of a pin is its name, compared exactly, including case.
    for (int index = 0; index < GetPinCount(); ++index)
    {
        if (std::wcscmp(GetPin(index)->Name(), id) == 0)
            return CComPtr<IPin>(GetPin(index)).CopyTo(pin);
    }
    *pin = nullptr;
    return VFW_E_NOT_FOUND;
}

STDMETHODIMP CBaseFilter::QueryFilterInfo(FILTER_INFO* info)
{
    if (!info)
        return E_POINTER;
    const CAutoLock lock(m_pLock);
    ::lstrcpynW(info->achName, m_name, MAX_FILTER_NAME);
    // The caller has to release the graph it receives, which is null outside a graph.
    return CComPtr(m_pGraph).CopyTo(&info->pGraph);
}

STDMETHODIMP CBaseFilter::JoinFilterGraph(IFilterGraph* graph, LPCWSTR name)
{
    const CAutoLock lock(m_pLock);
    m_pGraph = graph;
    // Leaving a graph passes null, which clears the sink too. The reference taken by the query
    // ends with this statement.
    m_pSink = CComQIPtr<IMediaEventSink>(graph).p;
    ::lstrcpynW(m_name, name ? name : L"", MAX_FILTER_NAME);
    return S_OK;
}

STDMETHODIMP CBaseFilter::QueryVendorInfo(LPWSTR*)
{
    return E_NOTIMPL;
}

HRESULT CBaseFilter::NotifyEvent(long code, LONG_PTR param1, LONG_PTR param2)
{
    // Read once, so that the test and the call use the same pointer. Outside a graph the event is
    // refused with E_NOTIMPL.
    IMediaEventSink* const sink = m_pSink;
    return sink ? sink->Notify(code, param1, param2) : E_NOTIMPL;
}
