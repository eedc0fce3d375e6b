#include "Pin.h"

#include "Enumerators.h"

HRESULT AMGetWideString(LPCWSTR text, LPWSTR* copy)
{
    if (!copy)
        return E_POINTER;
    *copy = static_cast<LPWSTR>(::CoTaskMemAlloc((std::wcslen(text) + 1) * sizeof(WCHAR)));
    if (!*copy)
        return E_OUTOFMEMORY;
    std::wcscpy(*copy, text);
    return S_OK;
}

CBasePin::CBasePin(CBaseFilter* filter, CCritSec* lock, LPCWSTR name, PIN_DIRECTION direction)
    : CUnknown(nullptr, nullptr), m_pFilter(filter), m_pLock(lock), m_pName(name), m_direction(direction)
{}

CBasePin::~CBasePin() = default;

STDMETHODIMP CBasePin::NonDelegatingQueryInterface(REFIID iid, void** object)
{
    if (iid == IID_IPin)
        return GetInterface(static_cast<IPin*>(this), object);
    return CUnknown::NonDelegatingQueryInterface(iid, object);
}

STDMETHODIMP_(ULONG) CBasePin::NonDelegatingAddRef()
{
    return m_pFilter->AddRef();
}

STDMETHODIMP_(ULONG) CBasePin::NonDelegatingRelease()
{
    return m_pFilter->Release();
}

STDMETHODIMP CBasePin::Connect(IPin*, const AM_MEDIA_TYPE*)
{
    return E_UNEXPECTED;
}

STDMETHODIMP CBasePin::ReceiveConnection(IPin* connector, const AM_MEDIA_TYPE* type)
{
    if (!connector || !type)
        return E_POINTER;
    const CAutoLock lock(m_pLock);
    if (IsConnected())
        return VFW_E_ALREADY_CONNECTED;
    if (!m_pFilter->IsStopped())
        return VFW_E_NOT_STOPPED;
    if (PIN_DIRECTION other; FAILED(connector->QueryDirection(&other)) || other == m_direction)
        return VFW_E_INVALID_DIRECTION;
    const CMediaType offered(*type);
    if (CheckMediaType(&offered) != S_OK)
        return VFW_E_TYPE_NOT_ACCEPTED;

    m_Connected = connector;
    m_mt = offered;
    const HRESULT result = CompleteConnect(connector);
    if (FAILED(result))
        Disconnect();
    return result;
}

STDMETHODIMP CBasePin::Disconnect()
{
    const CAutoLock lock(m_pLock);
    if (!m_pFilter->IsStopped())
        return VFW_E_NOT_STOPPED;
    if (!IsConnected())
        return S_FALSE;
    BreakConnect();
    m_Connected.Release();
    m_mt = CMediaType();
    return S_OK;
}

STDMETHODIMP CBasePin::ConnectedTo(IPin** peer)
{
    if (!peer)
        return E_POINTER;
    m_Connected.CopyTo(peer);
    return *peer ? S_OK : VFW_E_NOT_CONNECTED;
}

STDMETHODIMP CBasePin::ConnectionMediaType(AM_MEDIA_TYPE* type)
{
    if (!type)
        return E_POINTER;
    const CAutoLock lock(m_pLock);
    const HRESULT result = CopyMediaType(type, &m_mt);
    return IsConnected() ? result : VFW_E_NOT_CONNECTED;
}

STDMETHODIMP CBasePin::QueryPinInfo(PIN_INFO* info)
{
    if (!info)
        return E_POINTER;
    info->dir = m_direction;
    ::lstrcpynW(info->achName, m_pName, MAX_PIN_NAME);
    return CComPtr<IBaseFilter>(m_pFilter).CopyTo(&info->pFilter);
}

STDMETHODIMP CBasePin::QueryDirection(PIN_DIRECTION* direction)
{
    if (!direction)
        return E_POINTER;
    *direction = m_direction;
    return S_OK;
}

STDMETHODIMP CBasePin::QueryId(LPWSTR* id)
{
    return AMGetWideString(m_pName, id);
}

STDMETHODIMP CBasePin::QueryAccept(const AM_MEDIA_TYPE* type)
{
    if (!type)
        return E_POINTER;
    const CMediaType offered(*type);
    return CheckMediaType(&offered) == S_OK ? S_OK : S_FALSE;
}

STDMETHODIMP CBasePin::EnumMediaTypes(IEnumMediaTypes** types)
{
    return CreateMediaTypeEnumerator(*this, types);
}

STDMETHODIMP CBasePin::QueryInternalConnections(IPin**, ULONG*)
{
    return E_NOTIMPL;
}

STDMETHODIMP CBasePin::EndOfStream()
{
    return S_OK;
}

STDMETHODIMP CBasePin::BeginFlush()
{
    return E_UNEXPECTED;
}

STDMETHODIMP CBasePin::EndFlush()
{
    return E_UNEXPECTED;
}

STDMETHODIMP CBasePin::NewSegment(REFERENCE_TIME, REFERENCE_TIME, double)
{
    return S_OK;
}

HRESULT CBasePin::GetMediaType(int, CMediaType*)
{
    return VFW_S_NO_MORE_ITEMS;
}

HRESULT CBasePin::CompleteConnect(IPin*)
{
    return S_OK;
}

HRESULT CBasePin::BreakConnect()
{
    return S_OK;
}

void CBasePin::OnStateChanged(FILTER_STATE, FILTER_STATE) {}
