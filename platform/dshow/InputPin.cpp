#include "Pin.h"

CBaseInputPin::CBaseInputPin(CBaseFilter* filter, CCritSec* lock, LPCWSTR name)
    : CBasePin(filter, lock, name, PINDIR_INPUT)
{}

STDMETHODIMP CBaseInputPin::NonDelegatingQueryInterface(REFIID iid, void** object)
{
    if (iid == IID_IMemInputPin)
        return GetInterface(static_cast<IMemInputPin*>(this), object);
    return CBasePin::NonDelegatingQueryInterface(iid, object);
}

STDMETHODIMP CBaseInputPin::GetAllocator(IMemAllocator** allocator)
{
    const CAutoLock lock(m_pLock);
    if (!m_pAllocator && FAILED(m_pAllocator.CoCreateInstance(CLSID_MemoryAllocator, nullptr, CLSCTX_INPROC_SERVER)))
        return VFW_E_NO_ALLOCATOR;
    return m_pAllocator.CopyTo(allocator);
}

STDMETHODIMP CBaseInputPin::NotifyAllocator(IMemAllocator* allocator, BOOL)
{
    if (!allocator)
        return E_POINTER;
    const CAutoLock lock(m_pLock);
    m_pAllocator = allocator;
    return S_OK;
}

STDMETHODIMP CBaseInputPin::GetAllocatorRequirements(ALLOCATOR_PROPERTIES*)
{
    return E_NOTIMPL;
}

STDMETHODIMP CBaseInputPin::ReceiveMultiple(IMediaSample** samples, LONG count, LONG* processed)
{
    if (!samples || !processed)
        return E_POINTER;
    for (*processed = 0; *processed < count; ++*processed)
    {
        if (const HRESULT result = Receive(samples[*processed]); result != S_OK)
            return result;
    }
    return S_OK;
}

STDMETHODIMP CBaseInputPin::ReceiveCanBlock()
{
    return S_OK;
}

STDMETHODIMP CBaseInputPin::BeginFlush()
{
    m_bFlushing = true;
    return S_OK;
}

STDMETHODIMP CBaseInputPin::EndFlush()
{
    m_bFlushing = false;
    return S_OK;
}

HRESULT CBaseInputPin::BreakConnect()
{
    m_pAllocator.Release();
    return S_OK;
}

void CBaseInputPin::OnStateChanged(FILTER_STATE, FILTER_STATE to)
{
    if (to == State_Stopped)
        m_bFlushing = false;
}

void CRenderedInputPin::Reach(int step)
{
    const int before = m_progress.fetch_or(step);
    if (before == ((kEnded | kRunning) & ~step))
        m_pFilter->NotifyEvent(EC_COMPLETE, S_OK, reinterpret_cast<LONG_PTR>(static_cast<IBaseFilter*>(m_pFilter)));
}

STDMETHODIMP CRenderedInputPin::EndOfStream()
{
    if (m_pFilter->IsStopped())
        return VFW_E_WRONG_STATE;
    if (IsFlushing())
        return S_FALSE;
    Reach(kEnded);
    return S_OK;
}

STDMETHODIMP CRenderedInputPin::EndFlush()
{
    m_progress &= ~kEnded;
    return CBaseInputPin::EndFlush();
}

void CRenderedInputPin::OnStateChanged(FILTER_STATE from, FILTER_STATE to)
{
    CBaseInputPin::OnStateChanged(from, to);
    // Also on leaving the stopped state, because an end may have slipped in while the graph was stopping.
    if (from == State_Stopped || to == State_Stopped)
        m_progress = 0;
    if (to == State_Running)
        Reach(kRunning);
    else
        m_progress &= ~kRunning;
}
