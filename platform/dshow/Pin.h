#pragma once

#include <platform/dshow/Filter.h>
#include <platform/dshow/MediaType.h>

// The connection of a pin. A pin is a part of its filter: references to it count for the filter, which deletes it.
// The lock is the filter's. The pin accepts connections; one that makes them overrides Connect.
class CBasePin : public CUnknown, public IPin
{
public:
    // The name must outlive the pin.
    CBasePin(CBaseFilter* filter, CCritSec* lock, LPCWSTR name, PIN_DIRECTION direction);
    ~CBasePin() override;

    DECLARE_IUNKNOWN
    STDMETHODIMP NonDelegatingQueryInterface(REFIID iid, void** object) override;
    STDMETHODIMP_(ULONG) NonDelegatingAddRef() override;
    STDMETHODIMP_(ULONG) NonDelegatingRelease() override;

    STDMETHODIMP Connect(IPin* receiver, const AM_MEDIA_TYPE* type) override;
    STDMETHODIMP ReceiveConnection(IPin* connector, const AM_MEDIA_TYPE* type) override;
    STDMETHODIMP Disconnect() override;
    STDMETHODIMP ConnectedTo(IPin** peer) override;
    STDMETHODIMP ConnectionMediaType(AM_MEDIA_TYPE* type) override;
    STDMETHODIMP QueryPinInfo(PIN_INFO* info) override;
    STDMETHODIMP QueryDirection(PIN_DIRECTION* direction) override;
    STDMETHODIMP QueryId(LPWSTR* id) override;
    STDMETHODIMP QueryAccept(const AM_MEDIA_TYPE* type) override;
    STDMETHODIMP EnumMediaTypes(IEnumMediaTypes** types) override;
    STDMETHODIMP QueryInternalConnections(IPin** pins, ULONG* count) override;
    STDMETHODIMP EndOfStream() override;
    STDMETHODIMP BeginFlush() override;
    STDMETHODIMP EndFlush() override;
    STDMETHODIMP NewSegment(REFERENCE_TIME start, REFERENCE_TIME stop, double rate) override;

    // S_OK accepts the type.
    virtual HRESULT CheckMediaType(const CMediaType* type) = 0;
    // The preferred types, from index 0 on; there are none unless this is overridden.
    virtual HRESULT GetMediaType(int index, CMediaType* type);
    // These three are called under the lock, the last one only while the pin is connected.
    virtual HRESULT CompleteConnect(IPin* peer);
    virtual HRESULT BreakConnect();
    virtual void OnStateChanged(FILTER_STATE from, FILTER_STATE to);

    bool IsConnected() const { return m_Connected != nullptr; }
    LPCWSTR Name() const { return m_pName; }

protected:
    CBaseFilter* m_pFilter;
    CCritSec* m_pLock;
    CComPtr<IPin> m_Connected;
    CMediaType m_mt;

private:
    LPCWSTR m_pName;
    PIN_DIRECTION m_direction;
};

// A pin that is handed samples. The derived class supplies Receive.
class CBaseInputPin : public CBasePin, public IMemInputPin
{
public:
    CBaseInputPin(CBaseFilter* filter, CCritSec* lock, LPCWSTR name);

    DECLARE_IUNKNOWN
    STDMETHODIMP NonDelegatingQueryInterface(REFIID iid, void** object) override;

    STDMETHODIMP GetAllocator(IMemAllocator** allocator) override;
    STDMETHODIMP NotifyAllocator(IMemAllocator* allocator, BOOL readOnly) override;
    STDMETHODIMP GetAllocatorRequirements(ALLOCATOR_PROPERTIES* properties) override;
    STDMETHODIMP ReceiveMultiple(IMediaSample** samples, LONG count, LONG* processed) override;
    STDMETHODIMP ReceiveCanBlock() override;
    STDMETHODIMP BeginFlush() override;
    STDMETHODIMP EndFlush() override;

    HRESULT BreakConnect() override;
    void OnStateChanged(FILTER_STATE from, FILTER_STATE to) override;

    bool IsFlushing() const { return m_bFlushing; }

private:
    CComPtr<IMemAllocator> m_pAllocator;
    std::atomic<bool> m_bFlushing = false;
};

// The input pin of a renderer: it tells the graph EC_COMPLETE when its stream has ended and the filter runs.
class CRenderedInputPin : public CBaseInputPin
{
public:
    using CBaseInputPin::CBaseInputPin;

    STDMETHODIMP EndOfStream() override;
    STDMETHODIMP EndFlush() override;
    void OnStateChanged(FILTER_STATE from, FILTER_STATE to) override;

    // Until the next flush or stop.
    bool IsAtEndOfStream() const { return (m_progress & kEnded) != 0; }

private:
    static constexpr int kEnded = 1;
    static constexpr int kRunning = 2;

    void Reach(int step);

    // The streaming thread sets one bit and the application's thread the other; whichever is second reports.
    std::atomic<int> m_progress = 0;
};

// A copy from COM's task allocator, for an out-parameter.
HRESULT AMGetWideString(LPCWSTR text, LPWSTR* copy);
