/*
 * Implements the two COM enumerators with one template. It holds a counted reference to its source
 * and a position, and fetches each item from the source by index when asked, without a snapshot.
 * The overloads of ItemAt and Discard, chosen by the source and item types, hide how pins and
 * media types are obtained and given back.
 */
#include "Enumerators.h"

#include "Pin.h"

#include <new>

namespace
{

// These give an item that the caller owns, or null behind the last one.

IPin* ItemAt(CBaseFilter& filter, int index)
{
    // The smart pointer adds a reference, and Detach passes it to the caller.
    return CComPtr<IPin>(filter.GetPin(index)).Detach();
}

AM_MEDIA_TYPE* ItemAt(CBasePin& pin, int index)
{
    CMediaType type;
    // Compared with S_OK itself, since the end of the list may be reported by a success code such
    // as VFW_S_NO_MORE_ITEMS.
    return pin.GetMediaType(index, &type) == S_OK ? CreateMediaType(&type) : nullptr;
}

void Discard(IPin* pin)
{
    pin->Release();
}

void Discard(AM_MEDIA_TYPE* type)
{
    DeleteMediaType(type);
}

template <class Interface, class Source, class Item>
class Enumerator final : public CUnknown, public Interface
{
public:
    static HRESULT Create(Source& source, int position, Interface** enumerator)
    {
        // A failed allocation leaves null here, which the return value reports.
        if (!enumerator)
            return E_POINTER;
        *enumerator = CComPtr<Interface>(new (std::nothrow) Enumerator(source, position)).Detach();
        return *enumerator ? S_OK : E_OUTOFMEMORY;
    }

    DECLARE_IUNKNOWN

    STDMETHODIMP NonDelegatingQueryInterface(REFIID iid, void** object) override
    {
        if (iid == __uuidof(Interface))
            return GetInterface(static_cast<Interface*>(this), object);
        return CUnknown::NonDelegatingQueryInterface(iid, object);
    }

    STDMETHODIMP Next(ULONG wanted, Item** items, ULONG* fetched) override
    {
        if (!items)
            return E_POINTER;
        // Without the count, a caller could not tell how many of several items are valid.
        if (!fetched && wanted > 1)
            return E_INVALIDARG;
        ULONG count = 0;
        // With 3 wanted and 2 left, both are given, the third slot becomes null and the result is
        // S_FALSE. The position stops at the end.
        for (; count < wanted && (items[count] = ItemAt(*m_source, m_position)); ++count)
            ++m_position;
        if (fetched)
            *fetched = count;
        return count == wanted ? S_OK : S_FALSE;
    }

    STDMETHODIMP Skip(ULONG count) override
    {
        // Fetches each item and gives it back, so the end is found just as in Next.
        for (Item* item = nullptr; count > 0 && Next(1, &item, nullptr) == S_OK; --count)
            Discard(item);
        return count == 0 ? S_OK : S_FALSE;
    }

    STDMETHODIMP Reset() override
    {
        m_position = 0;
        return S_OK;
    }

    // The copy starts at the current position and then moves independently.
    STDMETHODIMP Clone(Interface** copy) override { return Create(*m_source, m_position, copy); }

private:
    Enumerator(Source& source, int position) : CUnknown(nullptr, nullptr), m_source(&source), m_position(position) {}

    CComPtr<Source> m_source;
    int m_position;
};

} // namespace

HRESULT CreatePinEnumerator(CBaseFilter& filter, IEnumPins** enumerator)
{
    return Enumerator<IEnumPins, CBaseFilter, IPin>::Create(filter, 0, enumerator);
}

HRESULT CreateMediaTypeEnumerator(CBasePin& pin, IEnumMediaTypes** enumerator)
{
    return Enumerator<IEnumMediaTypes, CBasePin, AM_MEDIA_TYPE>::Create(pin, 0, enumerator);
}
