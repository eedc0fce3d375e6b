#include "PosPassThru.h"

#include "Lookups.h"

namespace
{

template <class Interface, class... Parameters>
HRESULT Forward(IPin* input, HRESULT (STDMETHODCALLTYPE Interface::*method)(Parameters...),
                std::type_identity_t<Parameters>... arguments)
{
    // IDispatch's methods are asked of IMediaPosition, which is the interface that they describe.
    using Asked = std::conditional_t<std::is_same_v<Interface, IDispatch>, IMediaPosition, Interface>;
    const CComQIPtr<Asked> upstream(qx::PeerOf(input));
    return upstream ? (upstream.p->*method)(arguments...) : E_NOTIMPL;
}

} // namespace

CPosPassThru::CPosPassThru(const char* name, IUnknown* outer, HRESULT* result, IPin* input)
    : CUnknown(name, outer), m_pInput(input)
{
    if (!input)
        *result = E_POINTER;
}

STDMETHODIMP CPosPassThru::NonDelegatingQueryInterface(REFIID iid, void** object)
{
    if (iid == IID_IMediaSeeking)
        return GetInterface(static_cast<IMediaSeeking*>(this), object);
    if (iid == IID_IMediaPosition)
        return GetInterface(static_cast<IMediaPosition*>(this), object);
    return CUnknown::NonDelegatingQueryInterface(iid, object);
}

STDMETHODIMP CPosPassThru::GetCapabilities(DWORD* capabilities)
{
    return Forward(m_pInput, &IMediaSeeking::GetCapabilities, capabilities);
}

STDMETHODIMP CPosPassThru::CheckCapabilities(DWORD* capabilities)
{
    return Forward(m_pInput, &IMediaSeeking::CheckCapabilities, capabilities);
}

STDMETHODIMP CPosPassThru::IsFormatSupported(const GUID* format)
{
    return Forward(m_pInput, &IMediaSeeking::IsFormatSupported, format);
}

STDMETHODIMP CPosPassThru::QueryPreferredFormat(GUID* format)
{
    return Forward(m_pInput, &IMediaSeeking::QueryPreferredFormat, format);
}

STDMETHODIMP CPosPassThru::GetTimeFormat(GUID* format)
{
    return Forward(m_pInput, &IMediaSeeking::GetTimeFormat, format);
}

STDMETHODIMP CPosPassThru::IsUsingTimeFormat(const GUID* format)
{
    return Forward(m_pInput, &IMediaSeeking::IsUsingTimeFormat, format);
}

STDMETHODIMP CPosPassThru::SetTimeFormat(const GUID* format)
{
    return Forward(m_pInput, &IMediaSeeking::SetTimeFormat, format);
}

STDMETHODIMP CPosPassThru::GetDuration(LONGLONG* duration)
{
    return Forward(m_pInput, &IMediaSeeking::GetDuration, duration);
}

STDMETHODIMP CPosPassThru::GetStopPosition(LONGLONG* stop)
{
    return Forward(m_pInput, &IMediaSeeking::GetStopPosition, stop);
}

STDMETHODIMP CPosPassThru::GetCurrentPosition(LONGLONG* current)
{
    return Forward(m_pInput, &IMediaSeeking::GetCurrentPosition, current);
}

STDMETHODIMP CPosPassThru::ConvertTimeFormat(LONGLONG* target, const GUID* targetFormat, LONGLONG source,
                                             const GUID* sourceFormat)
{
    return Forward(m_pInput, &IMediaSeeking::ConvertTimeFormat, target, targetFormat, source, sourceFormat);
}

STDMETHODIMP CPosPassThru::SetPositions(LONGLONG* current, DWORD currentFlags, LONGLONG* stop, DWORD stopFlags)
{
    return Forward(m_pInput, &IMediaSeeking::SetPositions, current, currentFlags, stop, stopFlags);
}

STDMETHODIMP CPosPassThru::GetPositions(LONGLONG* current, LONGLONG* stop)
{
    return Forward(m_pInput, &IMediaSeeking::GetPositions, current, stop);
}

STDMETHODIMP CPosPassThru::GetAvailable(LONGLONG* earliest, LONGLONG* latest)
{
    return Forward(m_pInput, &IMediaSeeking::GetAvailable, earliest, latest);
}

STDMETHODIMP CPosPassThru::SetRate(double rate)
{
    return Forward(m_pInput, &IMediaSeeking::SetRate, rate);
}

STDMETHODIMP CPosPassThru::GetRate(double* rate)
{
    return Forward(m_pInput, &IMediaSeeking::GetRate, rate);
}

STDMETHODIMP CPosPassThru::GetPreroll(LONGLONG* preroll)
{
    return Forward(m_pInput, &IMediaSeeking::GetPreroll, preroll);
}

STDMETHODIMP CPosPassThru::GetTypeInfoCount(UINT* count)
{
    return Forward(m_pInput, &IMediaPosition::GetTypeInfoCount, count);
}

STDMETHODIMP CPosPassThru::GetTypeInfo(UINT index, LCID locale, ITypeInfo** info)
{
    return Forward(m_pInput, &IMediaPosition::GetTypeInfo, index, locale, info);
}

STDMETHODIMP CPosPassThru::GetIDsOfNames(REFIID iid, LPOLESTR* names, UINT count, LCID locale, DISPID* ids)
{
    return Forward(m_pInput, &IMediaPosition::GetIDsOfNames, iid, names, count, locale, ids);
}

STDMETHODIMP CPosPassThru::Invoke(DISPID id, REFIID iid, LCID locale, WORD flags, DISPPARAMS* arguments,
                                  VARIANT* result, EXCEPINFO* exception, UINT* badArgument)
{
    return Forward(m_pInput, &IMediaPosition::Invoke, id, iid, locale, flags, arguments, result, exception,
                   badArgument);
}

STDMETHODIMP CPosPassThru::get_Duration(REFTIME* duration)
{
    return Forward(m_pInput, &IMediaPosition::get_Duration, duration);
}

STDMETHODIMP CPosPassThru::put_CurrentPosition(REFTIME time)
{
    return Forward(m_pInput, &IMediaPosition::put_CurrentPosition, time);
}

STDMETHODIMP CPosPassThru::get_CurrentPosition(REFTIME* time)
{
    return Forward(m_pInput, &IMediaPosition::get_CurrentPosition, time);
}

STDMETHODIMP CPosPassThru::get_StopTime(REFTIME* time)
{
    return Forward(m_pInput, &IMediaPosition::get_StopTime, time);
}

STDMETHODIMP CPosPassThru::put_StopTime(REFTIME time)
{
    return Forward(m_pInput, &IMediaPosition::put_StopTime, time);
}

STDMETHODIMP CPosPassThru::get_PrerollTime(REFTIME* time)
{
    return Forward(m_pInput, &IMediaPosition::get_PrerollTime, time);
}

STDMETHODIMP CPosPassThru::put_PrerollTime(REFTIME time)
{
    return Forward(m_pInput, &IMediaPosition::put_PrerollTime, time);
}

STDMETHODIMP CPosPassThru::put_Rate(double rate)
{
    return Forward(m_pInput, &IMediaPosition::put_Rate, rate);
}

STDMETHODIMP CPosPassThru::get_Rate(double* rate)
{
    return Forward(m_pInput, &IMediaPosition::get_Rate, rate);
}

STDMETHODIMP CPosPassThru::CanSeekForward(LONG* can)
{
    return Forward(m_pInput, &IMediaPosition::CanSeekForward, can);
}

STDMETHODIMP CPosPassThru::CanSeekBackward(LONG* can)
{
    return Forward(m_pInput, &IMediaPosition::CanSeekBackward, can);
}
