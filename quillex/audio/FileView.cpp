/*
 * Serves the MPEG frames of a file to a pulling splitter, and builds the graph around that source.
 * Three kinds of offset meet here: bytes of the file, bytes of the view, in which the runs follow
 * each other without gaps, and the splitter's positions, which count from a movable start in the
 * view. FileViewStart picks a frame for a jump, MoveTo turns its file offset into a view offset,
 * and ReadAt goes back from the splitter's position to the file. A jump while the splitter runs
 * takes effect only when a seek of the graph makes it flush the reader.
 */
#include "FileView.h"

#include "GraphTools.h"
#include "Media.h"
#include "Mp3Frames.h"

#include <platform/dshow/Lookups.h>

#include <algorithm>
#include <cstring>
#include <mutex>

namespace
{

// Wine's splitter that decodes through GStreamer: twice as fast as the MPEG splitter with a decoder behind it.
constexpr KnownFilter kDecodingSplitter{{0xF9D8D64E, 0xA144, 0x47DC, {0x8E, 0xE0, 0xF5, 0x34, 0x98, 0x37, 0x2C, 0x29}},
                                        L"Decoding Splitter"};

// {3F1C8A52-6E0B-4D7C-9A41-2B6D0E8F5C13}
constexpr CLSID kFileViewSource{0x3F1C8A52, 0x6E0B, 0x4D7C, {0x9A, 0x41, 0x2B, 0x6D, 0x0E, 0x8F, 0x5C, 0x13}};

// The runs are in order, so the end of the last one is the length of the view.
__int64 ViewBytes(const std::vector<Mp3Run>& runs)
{
    return runs.empty() ? 0 : runs.back().viewStart + runs.back().bytes;
}

} // namespace

// The filter's one pin, which is also the reader. Requests are carried out at once on the thread
// that makes them, and only their results are queued. m_readLock guards the start and the file
// pointer, m_queueLock the results and the flush flag; no method holds both, so their order cannot
// lead to a deadlock.
class CFileViewSource::OutputPin : public CBasePin, public IAsyncReader
{
public:
    OutputPin(CFileViewSource* filter, qx::UniqueHandle file, std::vector<Mp3Run> runs)
        : CBasePin(filter, &filter->m_lock, L"Output", PINDIR_OUTPUT), m_file(std::move(file)), m_runs(std::move(runs)),
          m_nFileBytes(ViewBytes(m_runs))
    {}

    // Both bases bring in IUnknown, and this gives the class one implementation for the two.
    DECLARE_IUNKNOWN

    STDMETHODIMP NonDelegatingQueryInterface(REFIID iid, void** object) override
    {
        // The splitter finds the reader by asking the pin that it is being connected to.
        if (iid == IID_IAsyncReader)
            return GetInterface(static_cast<IAsyncReader*>(this), object);
        return CBasePin::NonDelegatingQueryInterface(iid, object);
    }

    void MoveTo(__int64 fileOffset)
    {
        // Needs no lock, since the runs do not change after construction.
        const __int64 offset = InView(fileOffset);
        const std::lock_guard lock(m_readLock);
        // A stopped splitter reads again from where the next seek puts it, and one that runs only after a flush.
        if (IsConnected() && !m_pFilter->IsStopped())
            m_pendingStart = offset;
        else
            m_nStart = offset;
    }

    HRESULT CheckMediaType(const CMediaType* type) override
    {
        // The subtype is left open, because Connect may take over the one that its caller names.
        return type->majortype == MEDIATYPE_Stream ? S_OK : S_FALSE;
    }

    HRESULT GetMediaType(int index, CMediaType* type) override
    {
        if (index != 0)
            return VFW_S_NO_MORE_ITEMS;
        type->majortype = MEDIATYPE_Stream;
        type->subtype = MEDIASUBTYPE_MPEG1Audio;
        // A stream of bytes: every sample is one byte long.
        type->bFixedSizeSamples = TRUE;
        type->lSampleSize = 1;
        return S_OK;
    }

    // The splitter pulls through IAsyncReader during its ReceiveConnection, on threads of its own, so no lock is held
    // meanwhile.
    STDMETHODIMP Connect(IPin* receiver, const AM_MEDIA_TYPE* wanted) override
    {
        if (!receiver)
            return E_POINTER;
        if (IsConnected())
            return VFW_E_ALREADY_CONNECTED;
        if (!m_pFilter->IsStopped())
            return VFW_E_NOT_STOPPED;
        CMediaType type;
        GetMediaType(0, &type);
        // GUID_NULL stands for a type that the caller leaves open, and any other major type has to
        // be the pin's own.
        if (wanted && wanted->majortype != GUID_NULL && wanted->majortype != type.majortype)
            return VFW_E_TYPE_NOT_ACCEPTED;
        if (wanted && wanted->subtype != GUID_NULL)
            type.subtype = wanted->subtype;
        // Set before the call, so that the pin already counts as connected while the receiver
        // looks at it and reads; undone when the receiver refuses.
        m_Connected = receiver;
        m_mt = type;
        const HRESULT result = receiver->ReceiveConnection(this, &type);
        if (FAILED(result))
        {
            m_Connected.Release();
            m_mt = CMediaType();
        }
        return result;
    }

    STDMETHODIMP RequestAllocator(IMemAllocator* preferred, ALLOCATOR_PROPERTIES* properties,
                                  IMemAllocator** actual) override
    {
        if (!properties || !actual)
            return E_POINTER;
        CComPtr<IMemAllocator> allocator = preferred;
        if (!allocator && FAILED(allocator.CoCreateInstance(CLSID_MemoryAllocator, nullptr, CLSCTX_INPROC_SERVER)))
            return VFW_E_NO_ALLOCATOR;
        ALLOCATOR_PROPERTIES wanted = *properties, given{};
        // An alignment of 0 means that the splitter does not care, but the allocator needs at
        // least 1.
        wanted.cbAlign = std::max(wanted.cbAlign, 1L);
        if (const HRESULT result = allocator->SetProperties(&wanted, &given); FAILED(result))
            return result;
        *actual = allocator.Detach();
        return S_OK;
    }

    STDMETHODIMP Request(IMediaSample* sample, DWORD_PTR user) override
    {
        if (!sample)
            return E_POINTER;
        {
            const std::lock_guard lock(m_queueLock);
            if (m_bFlushing)
                return VFW_E_WRONG_STATE;
        }
        // No queue lock is held during the read, so a flush can begin and finished samples can be
        // collected meanwhile.
        const HRESULT result = SyncReadAligned(sample);
        {
            const std::lock_guard lock(m_queueLock);
            // A failed read is queued too. Request itself succeeds, and the splitter learns the
            // result together with its sample.
            m_done.push_back({sample, user, result});
        }
        ::SetEvent(m_arrived.Get());
        return S_OK;
    }

    STDMETHODIMP WaitForNext(DWORD timeout, IMediaSample** sample, DWORD_PTR* user) override
    {
        if (!sample || !user)
            return E_POINTER;
        *sample = nullptr;
        *user = 0;
        // Waking up says only that something may have changed, so the queue and the flag are
        // looked at again. The event is reset under the lock that guards them, and whatever is
        // queued after that sets it again, so no arrival is missed.
        for (;;)
        {
            {
                const std::lock_guard lock(m_queueLock);
                // Finished samples come before the flush flag: during a flush the splitter gets
                // back all that it has requested before it is told that the state is wrong.
                if (!m_done.empty())
                {
                    const Done done = m_done.front();
                    m_done.pop_front();
                    *sample = done.sample;
                    *user = done.user;
                    return done.result;
                }
                if (m_bFlushing)
                    return VFW_E_WRONG_STATE;
                ::ResetEvent(m_arrived.Get());
            }
            // Each round waits for the full timeout again.
            if (::WaitForSingleObject(m_arrived.Get(), timeout) != WAIT_OBJECT_0)
                return VFW_E_TIMEOUT;
        }
    }

    STDMETHODIMP SyncReadAligned(IMediaSample* sample) override
    {
        if (!sample)
            return E_POINTER;
        REFERENCE_TIME start = 0;
        REFERENCE_TIME stop = 0;
        BYTE* buffer = nullptr;
        if (FAILED(sample->GetTime(&start, &stop)) || FAILED(sample->GetPointer(&buffer)))
            return E_FAIL;
        // Sample times are byte positions multiplied by UNITS, which is 10,000,000. From
        // 40,960,000,000 to 81,920,000,000 means 4096 bytes from position 4096, or fewer if the
        // sample's buffer is smaller.
        const LONG wanted = static_cast<LONG>(std::min<LONGLONG>((stop - start) / UNITS, sample->GetSize()));
        const LONG read = ReadAt(start / UNITS, wanted, buffer);
        sample->SetActualDataLength(read);
        // A short read is still a success, and the sample's actual length tells how much arrived.
        return read == wanted ? S_OK : S_FALSE;
    }

    STDMETHODIMP SyncRead(LONGLONG position, LONG length, BYTE* buffer) override
    {
        if (!buffer)
            return E_POINTER;
        return ReadAt(position, length, buffer) == length ? S_OK : S_FALSE;
    }

    STDMETHODIMP Length(LONGLONG* total, LONGLONG* available) override
    {
        if (!total || !available)
            return E_POINTER;
        *total = *available = m_nFileBytes;
        return S_OK;
    }

    // Also IPin's, which nobody calls on an output pin.
    STDMETHODIMP BeginFlush() override
    {
        {
            // Waits for a read in progress, which thus finishes with the start that it began with.
            // Every later read uses the new one.
            const std::lock_guard lock(m_readLock);
            if (m_pendingStart)
                m_nStart = *std::exchange(m_pendingStart, std::nullopt);
        }
        const std::lock_guard lock(m_queueLock);
        m_bFlushing = true;
        ::SetEvent(m_arrived.Get());
        return S_OK;
    }

    STDMETHODIMP EndFlush() override
    {
        // Results that were not collected stay queued. The event may still be set, which costs
        // WaitForNext one more round at most.
        const std::lock_guard lock(m_queueLock);
        m_bFlushing = false;
        return S_OK;
    }

private:
    // The caller keeps its reference to a sample while it is requested, and has it back from WaitForNext.
    struct Done
    {
        IMediaSample* sample;
        DWORD_PTR user;
        HRESULT result;
    };

    // The place among the frames alone of a byte of the file.
    __int64 InView(__int64 fileOffset) const
    {
        // Looks for the last run that begins at or before the offset. With 50 bytes from file
        // offset 100 and 80 from 200, byte 210 is at 60 in the view. Byte 170, between the runs,
        // gives 50, where the second run begins, and a byte before 100 gives 0.
        const auto run = std::upper_bound(m_runs.begin(), m_runs.end(), fileOffset,
                                          [](__int64 offset, const Mp3Run& run) { return offset < run.fileStart; });
        if (run == m_runs.begin())
            return 0;
        return std::prev(run)->viewStart + std::min(fileOffset - std::prev(run)->fileStart, std::prev(run)->bytes);
    }

    // Past the last frame the view holds zeros, which no splitter takes for a frame. Gives the bytes read, which are
    // fewer than asked only at the end of the view or on a failure.
    LONG ReadAt(LONGLONG position, LONG length, BYTE* buffer)
    {
        if (position < 0 || length < 0 || position > m_nFileBytes)
            return 0;
        // Measured from the splitter's byte 0, not from the start in the view, so that the end
        // stays where Length puts it.
        length = static_cast<LONG>(std::min<LONGLONG>(length, m_nFileBytes - position));
        // Held until the end, because setting the file pointer and reading are two steps on one
        // shared handle, and the start must not change between pieces.
        const std::lock_guard lock(m_readLock);
        LONG done = 0;
        // In a view of 1000 bytes that starts at 600, 200 bytes from position 300 are the view's
        // last 100 bytes and 100 zeros.
        for (__int64 from = m_nStart + position; done < length && from < m_nFileBytes;)
        {
            // Relies on the first run beginning at view offset 0; otherwise there might be no run
            // before the one found.
            const Mp3Run& run = *std::prev(std::upper_bound(
                m_runs.begin(), m_runs.end(), from, [](__int64 at, const Mp3Run& run) { return at < run.viewStart; }));
            const LONG piece = static_cast<LONG>(std::min<__int64>(length - done, run.viewStart + run.bytes - from));
            DWORD read = 0;
            LARGE_INTEGER place{};
            place.QuadPart = run.fileStart + (from - run.viewStart);
            if (!::SetFilePointerEx(m_file.Get(), place, nullptr, FILE_BEGIN) ||
                !::ReadFile(m_file.Get(), buffer + done, piece, &read, nullptr))
                return 0;
            done += static_cast<LONG>(read);
            // The file has become shorter than its runs say. No zeros are filled in here, so the
            // caller sees a short read.
            if (read != static_cast<DWORD>(piece))
                return done;
            from += piece;
        }
        std::memset(buffer + done, 0, length - done);
        return length;
    }

    const qx::UniqueHandle m_file;
    // Has to stay declared before m_nFileBytes, which the constructor works out from it.
    const std::vector<Mp3Run> m_runs;
    // Of the view.
    const __int64 m_nFileBytes;
    std::mutex m_readLock;
    // The view offset of the splitter's byte 0.
    __int64 m_nStart = 0;
    // Set by a jump during playback, and moved to m_nStart by the next BeginFlush. A later jump
    // replaces one that still waits.
    std::optional<__int64> m_pendingStart;

    std::mutex m_queueLock;
    std::deque<Done> m_done;
    bool m_bFlushing = false;
    // Reset by hand, so that a flush wakes every waiting thread and not just one.
    const qx::UniqueHandle m_arrived{::CreateEventA(nullptr, TRUE, FALSE, nullptr)};
};

CComPtr<CFileViewSource> CFileViewSource::Create(const char* path, std::vector<Mp3Run> runs)
{
    // Sharing for writing lets the file be opened while another handle has it open for writing.
    qx::UniqueHandle file(::CreateFileA(path, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                                        FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file)
        return nullptr;
    return CComPtr<CFileViewSource>(new CFileViewSource(std::move(file), std::move(runs)));
}

CFileViewSource::CFileViewSource(qx::UniqueHandle file, std::vector<Mp3Run> runs)
    : CBaseFilter("File view", nullptr, &m_lock, kFileViewSource),
      m_pin(std::make_unique<OutputPin>(this, std::move(file), std::move(runs)))
{}

CFileViewSource::~CFileViewSource() = default;

void CFileViewSource::MoveTo(__int64 offset)
{
    m_pin->MoveTo(offset);
}

IPin* CFileViewSource::Output()
{
    return m_pin.get();
}

int CFileViewSource::GetPinCount()
{
    return 1;
}

CBasePin* CFileViewSource::GetPin(int index)
{
    return index == 0 ? m_pin.get() : nullptr;
}

CComPtr<CFileViewSource> RenderThroughFileView(IGraphBuilder& graph, const char* path, const Mp3Extent& frames,
                                               IBaseFilter* splitter, const std::function<HRESULT(IPin*)>& render)
{
    const CComPtr<CFileViewSource> view = CFileViewSource::Create(path, frames.runs);
    // The check for frames also guards the front() below.
    if (frames.frameStarts.empty() || !view || FAILED(graph.AddFilter(view, L"File View")))
        return nullptr;
    view->MoveTo(frames.frameStarts.front());
    CComPtr<IBaseFilter> added;
    if (!splitter &&
        SUCCEEDED(CMedia::AddFilterByClsid(kDecodingSplitter.name, kDecodingSplitter.classId, &added, &graph)))
        splitter = added;
    // Connected directly, so that the graph puts no other filter between the view and the
    // splitter.
    bool rendered = splitter && SUCCEEDED(graph.ConnectDirect(view->Output(), GetInPin(splitter, 0), nullptr));
    if (rendered)
    {
        // A connected splitter is not enough: at least one of its outputs has to be rendered. In
        // the loop, render stands first in the condition so that it is called for every output,
        // even after one has succeeded.
        rendered = false;
        for (const auto& pin : qx::PinsOf(splitter, PINDIR_OUTPUT))
            rendered = SUCCEEDED(render(pin)) || rendered;
    }
    if (rendered)
        return view;
    graph.RemoveFilter(view);
    // A splitter that the caller passed in stays in the graph.
    if (added)
        graph.RemoveFilter(added);
    return nullptr;
}

HRESULT RenderAsMpegAudio(IGraphBuilder& graph, const wchar_t* path, const std::function<HRESULT(IPin*)>& render)
{
    CComPtr<IBaseFilter> source;
    if (const HRESULT created = source.CoCreateInstance(CLSID_AsyncReader, nullptr, CLSCTX_INPROC_SERVER);
        FAILED(created))
        return created;
    const CComQIPtr<IFileSourceFilter> loader(source);
    if (!loader || FAILED(graph.AddFilter(source, L"File Source")))
        return E_FAIL;
    // With the type given, the source does not have to work it out from the name or the first
    // bytes.
    AM_MEDIA_TYPE type{};
    type.majortype = MEDIATYPE_Stream;
    type.subtype = MEDIASUBTYPE_MPEG1Audio;
    IPin* const output = SUCCEEDED(loader->Load(path, &type)) ? GetOutPin(source, 0) : nullptr;
    const HRESULT result = output ? render(output) : E_FAIL;
    if (FAILED(result))
        graph.RemoveFilter(source);
    return result;
}

std::pair<__int64, __int64> FileViewStart(const Mp3Extent& frames, __int64 frame, int framesEarly)
{
    // There must be at least one frame, or the upper bound would be -1. With 1152 samples per
    // frame, a delay of 1105 and framesEarly 0, frame 44,100 gives 45,205 / 1152, so MPEG frame
    // 39.
    const __int64 first = std::clamp<__int64>((frame + frames.delay) / frames.samplesPerFrame - framesEarly, 0,
                                              static_cast<__int64>(frames.frameStarts.size()) - 1);
    // In the same example the sound begins with frame 39 * 1152 - 1105 = 43,823. For the very
    // first frame the result is -1105, as the decoder's delay comes before the sound.
    return {frames.frameStarts[first], first * frames.samplesPerFrame - frames.delay};
}
