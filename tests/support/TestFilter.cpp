/*
 * Builds a DirectShow filter whose behaviour comes from FilterOptions, and can register it under a
 * class identifier. Without an input, Pause starts the thread of Source, which cuts the options'
 * data into samples and delivers them through OutputPin. With an input, InputPin::Receive runs the
 * process callback and passes the sample on, as it does flushes and the end of the stream. Pins
 * and Source share the filter's one copy of the options, so a type agreed on the input is what the
 * output then offers.
 */
#include "TestFilter.h"

#include <platform/dshow/Lookups.h>
#include <platform/dshow/Pin.h>
#include <platform/dshow/PosPassThru.h>

#include <gtest/gtest.h>

namespace test
{
namespace
{

// Both the buffer size that Connect asks for and the step of Play, so that a sample fits its
// buffer.
constexpr int kSampleFrames = 1000;

class OutputPin : public CBasePin, public IAMStreamConfig
{
public:
    OutputPin(CBaseFilter* filter, CCritSec* lock, FilterOptions& options)
        : CBasePin(filter, lock, L"Out", PINDIR_OUTPUT), m_options(options)
    {}

    DECLARE_IUNKNOWN
    STDMETHODIMP NonDelegatingQueryInterface(REFIID iid, void** object) override
    {
        if (iid == IID_IAMStreamConfig)
            return GetInterface(static_cast<IAMStreamConfig*>(this), object);
        // The seeking object is aggregated by the filter, so a reference to it keeps the whole
        // filter alive.
        if (iid == IID_IMediaSeeking)
            return GetInterface(seeking, object);
        return CBasePin::NonDelegatingQueryInterface(iid, object);
    }

    HRESULT CheckMediaType(const CMediaType*) override { return S_OK; }
    HRESULT GetMediaType(int index, CMediaType* type) override
    {
        *type = m_options.type;
        return index == 0 ? S_OK : VFW_S_NO_MORE_ITEMS;
    }

    // Replaces the base class's negotiation: the options' type is the one offer, and a type that
    // the caller asks for is ignored.
    STDMETHODIMP Connect(IPin* receiver, const AM_MEDIA_TYPE*) override
    {
        if (IsConnected())
            return VFW_E_ALREADY_CONNECTED;
        // Runs while the pin is still unconnected, before the receiver is asked.
        if (m_options.connecting)
            m_options.connecting();
        if (!m_options.connectsOutput || FAILED(receiver->ReceiveConnection(this, &m_options.type)))
            return VFW_E_NO_ACCEPTABLE_TYPES;
        m_Connected = receiver;
        m_mt = m_options.type;
        allocator.CoCreateInstance(CLSID_MemoryAllocator);
        // Two buffers, of 4000 bytes each for 16-bit stereo. The FALSE below says that they are
        // not read-only, so a receiver may change samples in place.
        ALLOCATOR_PROPERTIES wanted{2, kSampleFrames * WaveFormatOf(m_mt).nBlockAlign, 1, 0}, actual;
        allocator->SetProperties(&wanted, &actual);
        return CComQIPtr<IMemInputPin>(receiver)->NotifyAllocator(allocator, FALSE);
    }

    HRESULT Deliver(IMediaSample* sample) { return CComQIPtr<IMemInputPin>(m_Connected)->Receive(sample); }
    IPin* Peer() const { return m_Connected; }

    STDMETHODIMP SetFormat(AM_MEDIA_TYPE* type) override
    {
        if (SUCCEEDED(m_options.setFormatResult))
            m_options.type = *type;
        return m_options.setFormatResult;
    }
    // The caller gets a copy of its own, which it must free.
    STDMETHODIMP GetFormat(AM_MEDIA_TYPE** type) override
    {
        *type = CreateMediaType(&m_options.type);
        return S_OK;
    }
    STDMETHODIMP GetNumberOfCapabilities(int* count, int* size) override
    {
        *count = m_options.capabilities.size();
        *size = sizeof(AUDIO_STREAM_CONFIG_CAPS);
        return S_OK;
    }
    STDMETHODIMP GetStreamCaps(int index, AM_MEDIA_TYPE** type, BYTE* block) override
    {
        std::fill_n(block, sizeof(AUDIO_STREAM_CONFIG_CAPS), 0);
        *type = CreateMediaType(&m_options.capabilities[index]);
        return S_OK;
    }

    // Set by the Filter constructor, and no counted reference: the target is a member of the same
    // filter.
    IMediaSeeking* seeking = nullptr;
    CComPtr<IMemAllocator> allocator;

private:
    FilterOptions& m_options;
};

class InputPin : public CBaseInputPin
{
public:
    InputPin(CBaseFilter* filter, CCritSec* lock, FilterOptions& options, OutputPin& output)
        : CBaseInputPin(filter, lock, L"In"), m_options(options), m_output(output)
    {}

    HRESULT CheckMediaType(const CMediaType* type) override
    {
        return type->subtype == m_options.inputSubtype ? S_OK : S_FALSE;
    }
    // The output takes over the agreed type, so the input has to be connected first for the output
    // to offer it.
    HRESULT CompleteConnect(IPin*) override
    {
        m_options.type = m_mt;
        return S_OK;
    }

    STDMETHODIMP Receive(IMediaSample* sample) override
    {
        // The callback changes the bytes in place, and the same sample then travels on. With
        // nothing connected downstream it ends here with S_OK.
        if (BYTE* data = nullptr; m_options.process && SUCCEEDED(sample->GetPointer(&data)))
            m_options.process(data, sample->GetActualDataLength());
        return m_output.Peer() ? m_output.Deliver(sample) : S_OK;
    }
    STDMETHODIMP EndOfStream() override { return m_output.Peer() ? m_output.Peer()->EndOfStream() : S_OK; }
    STDMETHODIMP BeginFlush() override { return m_output.Peer() ? m_output.Peer()->BeginFlush() : S_OK; }
    STDMETHODIMP EndFlush() override { return m_output.Peer() ? m_output.Peer()->EndFlush() : S_OK; }

private:
    FilterOptions& m_options;
    OutputPin& m_output;
};

// Plays the options' data on a thread of its own. The base class only answers E_NOTIMPL for what is not overridden.
class Source : public CPosPassThru
{
public:
    Source(IUnknown* outer, HRESULT* result, const FilterOptions& options, OutputPin& output)
        : CPosPassThru(nullptr, outer, result, nullptr), m_options(options), m_output(output)
    {}

    // The allocator is committed before the thread starts, as GetBuffer fails on one that is not.
    // Without a peer there is nobody to play to, and no thread starts.
    void Start()
    {
        if (!m_output.Peer())
            return;
        m_output.allocator->Commit();
        m_thread = std::jthread([this](std::stop_token stop) { Play(stop); });
    }
    // Assigning an empty jthread requests the stop and joins, so no delivery is under way
    // afterwards. Without a thread it does nothing.
    void Stop() { m_thread = {}; }

    STDMETHODIMP IsFormatSupported(const GUID*) override { return S_OK; }
    STDMETHODIMP GetCapabilities(DWORD* capabilities) override
    {
        *capabilities = m_options.seekingCapabilities;
        return S_OK;
    }
    STDMETHODIMP GetDuration(LONGLONG* duration) override
    {
        *duration = TimeOf(Frames());
        return S_OK;
    }
    STDMETHODIMP SetPositions(LONGLONG* current, DWORD flags, LONGLONG*, DWORD) override
    {
        if (!(flags & AM_SEEKING_PositioningBitsMask))
            return S_OK;
        // Still true when Play has reached its end, so a seek after the end of the stream plays
        // again.
        const bool playing = m_thread.joinable();
        if (playing)
        {
            // The flush has to begin before the join: it makes the receiver give up samples and
            // return from a blocked Receive, without which Stop could wait forever.
            m_output.Peer()->BeginFlush();
            Stop();
            m_output.Peer()->EndFlush();
        }
        // Rounds down twice, to a frame and then to the granularity. At 44100 Hz, 10,000,000 units
        // are frame 44100, which a granularity of 1000 takes back to 44000.
        m_first = *current * Format().nSamplesPerSec / UNITS / m_options.seekGranularity * m_options.seekGranularity;
        if (playing)
            Start();
        return S_OK;
    }

private:
    const WAVEFORMATEX& Format() const { return WaveFormatOf(m_options.type); }
    LONGLONG Frames() const { return m_options.data.size() / Format().nBlockAlign; }
    LONGLONG TimeOf(LONGLONG frames) const
    {
        // Rounds up, so that SetPositions, which rounds down, finds the same frame again. Frame 1
        // at 44100 Hz becomes 227 units and comes back as 1; 226 units would come back as 0.
        return (frames * UNITS + Format().nSamplesPerSec - 1) / Format().nSamplesPerSec;
    }

    void Play(std::stop_token stop)
    {
        for (LONGLONG frame = m_first; frame < Frames(); frame += kSampleFrames)
        {
            CComPtr<IMediaSample> sample;
            // GetBuffer waits until one of the two buffers is free. A stop or a refused sample
            // ends playing without an end of stream.
            if (stop.stop_requested() || FAILED(m_output.allocator->GetBuffer(&sample, nullptr, nullptr, 0)))
                return;
            // The last sample may be shorter: 2500 frames go out as 1000, 1000 and 500.
            LONGLONG end = std::min(frame + kSampleFrames, Frames());
            BYTE* data = nullptr;
            sample->GetPointer(&data);
            const int align = Format().nBlockAlign;
            sample->SetActualDataLength(
                m_options.data.copy(reinterpret_cast<char*>(data), (end - frame) * align, frame * align));
            sample->SetDiscontinuity(frame == m_first);
            // Stream times start from 0 again after a seek, while the media times below count from
            // the start of the data.
            REFERENCE_TIME times[] = {TimeOf(frame - m_first), TimeOf(end - m_first)};
            sample->SetTime(&times[0], &times[1]);
            if (m_options.frameMediaTimes)
                sample->SetMediaTime(&frame, &end);
            if (m_output.Deliver(sample) != S_OK)
                return;
        }
        m_output.Peer()->EndOfStream();
    }

    const FilterOptions& m_options;
    OutputPin& m_output;
    LONGLONG m_first = 0;
    // Declared last and so destroyed first, which joins the thread while the other members still
    // exist.
    std::jthread m_thread;
};

class Filter : public CBaseFilter, public IFileSourceFilter
{
public:
    explicit Filter(const FilterOptions& options)
        : CBaseFilter(nullptr, nullptr, &m_lock, options.classId), m_options(options)
    {
        m_output.seeking = options.input ? &m_passThrough : &m_source;
    }

    DECLARE_IUNKNOWN
    STDMETHODIMP NonDelegatingQueryInterface(REFIID iid, void** object) override
    {
        if (iid == IID_IFileSourceFilter && !m_options.input)
            return GetInterface(static_cast<IFileSourceFilter*>(this), object);
        return CBaseFilter::NonDelegatingQueryInterface(iid, object);
    }

    int GetPinCount() override { return m_options.input + m_options.output; }
    CBasePin* GetPin(int index) override
    {
        if (index >= GetPinCount())
            return nullptr;
        // With both pins the input is number 0 and the output 1; a single pin is number 0,
        // whichever it is.
        return index == 0 && m_options.input ? static_cast<CBasePin*>(&m_input) : &m_output;
    }

    STDMETHODIMP Pause() override
    {
        // Asked before the base class changes the state. Pausing a running source must not start a
        // second thread.
        if (IsStopped() && !m_options.input)
            m_source.Start();
        return CBaseFilter::Pause();
    }
    STDMETHODIMP Stop() override
    {
        // The thread is joined before the base class deactivates the pins that it delivers
        // through.
        m_source.Stop();
        return CBaseFilter::Stop();
    }

    STDMETHODIMP Load(LPCOLESTR, const AM_MEDIA_TYPE*) override { return m_options.loadResult; }
    STDMETHODIMP GetCurFile(LPOLESTR*, AM_MEDIA_TYPE*) override { return E_NOTIMPL; }

private:
    CCritSec m_lock;
    // A copy, as the pins write the agreed type into it. It stands before the pins and Source,
    // which keep references to it and must be destroyed first.
    FilterOptions m_options;
    HRESULT m_ignored = S_OK;
    OutputPin m_output{this, &m_lock, m_options};
    InputPin m_input{this, &m_lock, m_options, m_output};
    CPosPassThru m_passThrough{nullptr, GetOwner(), &m_ignored, &m_input};
    Source m_source{GetOwner(), &m_ignored, m_options, m_output};
};

class Factory : public CUnknown, public IClassFactory
{
public:
    Factory(const FilterOptions& options, int& created)
        : CUnknown(nullptr, nullptr), m_options(options), m_created(created)
    {}

    DECLARE_IUNKNOWN
    STDMETHODIMP NonDelegatingQueryInterface(REFIID iid, void** object) override
    {
        if (iid == IID_IClassFactory)
            return GetInterface(static_cast<IClassFactory*>(this), object);
        return CUnknown::NonDelegatingQueryInterface(iid, object);
    }
    STDMETHODIMP CreateInstance(IUnknown*, REFIID iid, void** object) override
    {
        ++m_created;
        // The temporary smart pointer drops its reference at the end of the line; the one from
        // QueryInterface keeps the filter for the caller.
        return MakeFilter(m_options)->QueryInterface(iid, object);
    }
    STDMETHODIMP LockServer(BOOL) override { return S_OK; }

private:
    FilterOptions m_options;
    int& m_created;
};

// The registration belongs to the calling thread's apartment and has to be revoked from there.
DWORD Register(const CLSID& classId, IClassFactory* factory)
{
    DWORD cookie = 0;
    EXPECT_EQ(::CoRegisterClassObject(classId, factory, CLSCTX_INPROC_SERVER, REGCLS_MULTIPLEUSE, &cookie), S_OK);
    return cookie;
}

} // namespace

CMediaType PcmType(int channels, int bits, int rate)
{
    const int align = channels * bits / CHAR_BIT;
    const WAVEFORMATEX format{WAVE_FORMAT_PCM,     WORD(channels), DWORD(rate),
                              DWORD(rate * align), WORD(align),    WORD(bits)};
    CMediaType type;
    type.majortype = MEDIATYPE_Audio;
    type.subtype = MEDIASUBTYPE_PCM;
    type.bFixedSizeSamples = TRUE;
    type.lSampleSize = align;
    type.formattype = FORMAT_WaveFormatEx;
    type.SetFormat(&format, sizeof format);
    return type;
}

CComPtr<IBaseFilter> MakeFilter(const FilterOptions& options)
{
    // A new filter has a count of zero, and the smart pointer adds the first reference.
    return new Filter(options);
}

RegisteredFilter::RegisteredFilter(const CLSID& classId, FilterOptions options)
{
    options.classId = classId;
    // The factory counts into `created` by reference, so this object must outlive its use.
    const CComPtr<IClassFactory> factory(new Factory(options, created));
    m_cookie = Register(classId, factory);

    // A graph creates the filters that it chooses itself on a thread in the multithreaded apartment.
    CEvent registered;
    m_otherApartment = std::jthread([&] {
        ::CoInitializeEx(nullptr, COINIT_MULTITHREADED);
        const DWORD cookie = Register(classId, factory);
        registered.SetEvent();
        // The thread stays, since its apartment and the registration have to last until the
        // destructor sets m_end.
        m_end.Lock();
        ::CoRevokeClassObject(cookie);
        ::CoUninitialize();
    });
    // Waits for the second registration, and keeps the locals that the thread uses by reference
    // alive until then.
    registered.Lock();
}

RegisteredFilter::~RegisteredFilter()
{
    // Lets the other thread revoke its own registration. m_otherApartment is declared after m_end,
    // so it is joined before the event goes.
    m_end.SetEvent();
    ::CoRevokeClassObject(m_cookie);
}

CString ChainTo(IBaseFilter* filter)
{
    if (!filter)
        return {};
    // Goes upstream through the first input pin until there is no filter, then builds the text on
    // the way back: "A", "A > B", "A > B > C".
    const CString upstream = ChainTo(qx::OwnerOf(qx::PeerOf(GetInPin(filter, 0))));
    return upstream + (upstream.IsEmpty() ? "" : " > ") + CString(qx::InfoOf(filter)->achName);
}

} // namespace test
