/*
 * Plays PCM buffers through the Windows waveOut functions on a thread of its own. Callers post a
 * request to that thread and mostly wait for the answer. A buffer is copied, entered in the out
 * list and given to the device; the system's callback then takes its user data and puts the header
 * in the done queue, from which the device thread later frees it. m_doneLock guards what the
 * callback shares, m_deviceLock the device calls and the out list. m_nBuffersOut counts the
 * buffers that have yet to come back.
 */
#include "WaveOut.h"

#include <algorithm>
#include <climits>
#include <cstring>

namespace
{

enum : UINT
{
    kOpenMessage = WM_USER + 500,
    kCloseMessage,
    kAddBufferMessage,
    kSetFormatMessage,
    kFlushMessage,
    kDeleteBufferMessage
};

constexpr DWORD kRoomPollMilliseconds = 1;
constexpr DWORD kResetPollMilliseconds = 10;

// Requests live on the stack of the thread that waits for them.
struct FormatRequest
{
    const WAVEFORMATEX* format;
    BOOL result = FALSE;
};

struct CloseRequest
{
    BOOL result = FALSE;
};

struct BufferRequest
{
    // Stays the caller's. The samples are copied before the request is answered.
    void* data;
    int frames;
    BOOL result = FALSE;
    CWaveOutUserData* user;
};

struct FlushRequest
{
    __int64 position;
};

// The caller must be woken even when the work throws.
template <class Request, class Work>
void Answer(WPARAM request, LPARAM event, Work work)
{
    // If the work throws, the request keeps its initial result, FALSE. After SetEvent the caller
    // may leave its function, so neither pointer may be used again.
    AfxCallGuarded([&] { work(*reinterpret_cast<Request*>(request)); });
    reinterpret_cast<CEvent*>(event)->SetEvent();
}

struct BufferDeleter
{
    void operator()(WAVEHDR* header) const
    {
        // Finds the memory handle from the locked address, so lpData must come from GlobalLock.
        // The header is deleted last because the address is read from it.
        const qx::UniqueGlobal block(::GlobalHandle(header->lpData));
        ::GlobalUnlock(block.Get());
        delete header;
    }
};

using UniqueBuffer = std::unique_ptr<WAVEHDR, BufferDeleter>;

UniqueBuffer CopyIntoBuffer(const void* data, __int64 bytes, CWaveOutUserData* user)
{
    // The size comes in 64 bits so that a large product is seen here: 1000000000 frames of 4 bytes
    // are refused instead of being cut to fit a DWORD.
    if (!data || bytes > INT_MAX)
        return nullptr;
    const auto size = static_cast<DWORD>(bytes);
    qx::UniqueGlobal block(::GlobalAlloc(GMEM_MOVEABLE, size));
    char* const copy = block ? static_cast<char*>(::GlobalLock(block.Get())) : nullptr;
    if (!copy)
        return nullptr;
    std::memcpy(copy, data, size);
    UniqueBuffer buffer(new WAVEHDR{
        .lpData = copy, .dwBufferLength = size, .dwBytesRecorded = size, .dwUser = reinterpret_cast<DWORD_PTR>(user)});
    // From here the header owns the memory, through lpData. Releasing it earlier would leak it if
    // making the header threw.
    block.Release();
    return buffer;
}

} // namespace

IMPLEMENT_DYNCREATE(CWaveOut, CWinThread)

BEGIN_MESSAGE_MAP(CWaveOut, CWinThread)
    ON_THREAD_MESSAGE(kOpenMessage, &CWaveOut::OnOpenWaveDeviceMessage)
    ON_THREAD_MESSAGE(kCloseMessage, &CWaveOut::OnCloseWaveDeviceMessage)
    ON_THREAD_MESSAGE(kAddBufferMessage, &CWaveOut::OnAddBufferMessage)
    ON_THREAD_MESSAGE(kSetFormatMessage, &CWaveOut::OnSetFormatMessage)
    ON_THREAD_MESSAGE(kFlushMessage, &CWaveOut::OnFlushMessage)
    ON_THREAD_MESSAGE(kDeleteBufferMessage, &CWaveOut::OnDeleteBufferMessage)
END_MESSAGE_MAP()

int CWaveOut::c_nMaxBuffersOut = 8;

// A limit of 0 would make OnAddBuffer wait forever. The static value is read once, so changing it
// affects objects made later.
CWaveOut::CWaveOut() : m_nBufferLimit(std::max(c_nMaxBuffersOut, 1)) {}

CWaveOut::~CWaveOut()
{
    OnCloseWaveDevice();
}

CWaveOut* CWaveOut::CreateNew()
{
    // The thread object deletes itself in ExitInstance. Callers end it with Delete and must not
    // use the pointer afterwards.
    return static_cast<CWaveOut*>(AfxBeginThread(RUNTIME_CLASS(CWaveOut)));
}

BOOL CWaveOut::InitInstance()
{
    return TRUE;
}

int CWaveOut::ExitInstance()
{
    // The framework would leave this to Delete, which here only ends the message loop.
    delete this;
    // The object is gone by now, so no member may be touched here.
    return 0;
}

void CWaveOut::Delete()
{
    PostThreadMessage(WM_QUIT, 0, 0);
}

// Callers' threads

bool CWaveOut::Ask(UINT message, void* request)
{
    CEvent answered;
    // If posting fails there is no wait, since no answer would come. Calling this on the device
    // thread itself would block for good: it would wait for a message that it alone can handle.
    return PostThreadMessage(message, reinterpret_cast<WPARAM>(request), reinterpret_cast<LPARAM>(&answered)) &&
           answered.Lock();
}

BOOL CWaveOut::OpenWaveDevice(const WAVEFORMATEX& format)
{
    FormatRequest request{&format};
    return Ask(kOpenMessage, &request) && request.result;
}

BOOL CWaveOut::SetFormat(WAVEFORMATEX format)
{
    FormatRequest request{&format};
    return Ask(kSetFormatMessage, &request) && request.result;
}

BOOL CWaveOut::CloseWaveDevice()
{
    CloseRequest request;
    return Ask(kCloseMessage, &request) && request.result;
}

BOOL CWaveOut::AddBuffer(void* data, int frames, CWaveOutUserData* user)
{
    BufferRequest request{.data = data, .frames = frames, .user = user};
    // The user data passes to this class with the call, whatever the result. When the request is
    // not handled, it has to be freed here.
    if (!Ask(kAddBufferMessage, &request))
        delete user;
    return request.result;
}

void CWaveOut::Flush(__int64 position)
{
    FlushRequest request{position};
    Ask(kFlushMessage, &request);
}

BOOL CWaveOut::DeleteBuffer(WAVEHDR* header)
{
    // Does not wait. The header is merely compared with those in the done queue, so a stale
    // pointer does no harm.
    PostThreadMessage(kDeleteBufferMessage, reinterpret_cast<WPARAM>(header), 0);
    return TRUE;
}

__int64 CWaveOut::GetLastPlayedSampleIndex()
{
    const qx::ScopedLock lock(m_doneLock);
    // The position is that of the buffer last finished, or the one given to Flush. With neither,
    // the index of the last queued buffer serves.
    return m_pCurrentUserData ? m_pCurrentUserData->m_nSampleIndex : m_nLastQueuedEnd.load();
}

// The device thread

void CWaveOut::OnOpenWaveDeviceMessage(WPARAM request, LPARAM event)
{
    Answer<FormatRequest>(request, event, [this](auto& open) { open.result = OnOpenWaveDevice(*open.format); });
}

void CWaveOut::OnCloseWaveDeviceMessage(WPARAM request, LPARAM event)
{
    Answer<CloseRequest>(request, event, [this](auto& close) { close.result = OnCloseWaveDevice(); });
}

void CWaveOut::OnAddBufferMessage(WPARAM request, LPARAM event)
{
    Answer<BufferRequest>(request, event,
                          [this](auto& add) { add.result = OnAddBuffer(add.data, add.frames, add.user); });
}

void CWaveOut::OnSetFormatMessage(WPARAM request, LPARAM event)
{
    Answer<FormatRequest>(request, event, [this](auto& set) { set.result = OnSetFormat(*set.format); });
}

void CWaveOut::OnFlushMessage(WPARAM request, LPARAM event)
{
    Answer<FlushRequest>(request, event, [this](auto& flush) { OnFlush(flush.position); });
}

void CWaveOut::OnDeleteBufferMessage(WPARAM header, LPARAM)
{
    OnDeleteBuffer(reinterpret_cast<WAVEHDR*>(header));
}

BOOL CWaveOut::OnOpenWaveDevice(const WAVEFORMATEX& format)
{
    // Waits for the old device's buffers before m_deviceLock is taken below.
    OnCloseWaveDevice();

    // Whatever the caller's structure claims, no extra bytes follow this copy.
    WAVEFORMATEX plain = format;
    plain.cbSize = 0;
    const qx::ScopedLock lock(m_deviceLock);
    HWAVEOUT device = nullptr;
    if (::waveOutOpen(&device, WAVE_MAPPER, &plain, reinterpret_cast<DWORD_PTR>(&waveOutProc),
                      reinterpret_cast<DWORD_PTR>(this), CALLBACK_FUNCTION) != MMSYSERR_NOERROR)
        return FALSE;
    // The members change only after success, so a failed open keeps the previous format for the
    // next attempt.
    m_hDevice = device;
    m_format = format;
    m_nBuffersOut = 0;
    m_bResetting = FALSE;
    return TRUE;
}

BOOL CWaveOut::OnSetFormat(WAVEFORMATEX format)
{
    return OnOpenWaveDevice(format);
}

BOOL CWaveOut::OnCloseWaveDevice()
{
    if (!m_hDevice)
        return TRUE;
    ResetDevice();
    // The done queue must be emptied first. Its headers are in the out list as well, and freeing
    // them through that list would leave dangling pointers in the queue.
    RetireDoneBuffers();

    const qx::ScopedLock lock(m_deviceLock);
    // RemoveBuffer takes the header off the list, which ends the loop. It also locks m_deviceLock
    // again, so the lock must let its own thread in twice.
    while (!m_outList.empty())
        RemoveBuffer(m_outList.front());
    ::waveOutClose(std::exchange(m_hDevice, nullptr));
    return TRUE;
}

BOOL CWaveOut::OnAddBuffer(void* data, int frames, CWaveOutUserData* user)
{
    // Takes ownership at once, so that the early returns free the user data.
    std::unique_ptr<CWaveOutUserData> ownedUser(user);
    if (!user || frames < 0)
        return FALSE;
    // A closed device is opened again with the last format.
    if (!m_hDevice)
        OnSetFormat(m_format);
    RetireDoneBuffers();

    UniqueBuffer buffer = CopyIntoBuffer(data, LONGLONG{frames} * m_format.nBlockAlign, user);
    if (!buffer)
        return FALSE;
    m_nLastQueuedEnd = static_cast<int>(user->m_nSampleIndex);
    // With a limit of 8, the ninth buffer waits here until one comes back. The callback lowers the
    // count on another thread, so blocking this one does not stop it.
    while (m_nBuffersOut >= m_nBufferLimit)
        ::Sleep(kRoomPollMilliseconds);
    if (!WriteToDevice(buffer.get()))
        return FALSE;

    // The out list has the buffer now, and OnWOMDone takes the user data.
    buffer.release();
    ownedUser.release();
    return TRUE;
}

bool CWaveOut::WriteToDevice(WAVEHDR* header)
{
    const qx::ScopedLock lock(m_deviceLock);
    m_outList.push_back(header);
    if (::waveOutPrepareHeader(m_hDevice, header, sizeof *header) == MMSYSERR_NOERROR)
    {
        // Counted first, because it may come back before the write returns.
        ++m_nBuffersOut;
        if (::waveOutWrite(m_hDevice, header, sizeof *header) == MMSYSERR_NOERROR)
            return true;
        // No callback follows a failed write, so the count has to be taken back here.
        --m_nBuffersOut;
        ::waveOutUnprepareHeader(m_hDevice, header, sizeof *header);
    }
    RemoveBufferFromBuffersOutThere(header);
    return false;
}

void CWaveOut::OnFlush(__int64 position)
{
    if (m_hDevice)
    {
        // Returns after the callbacks have run. Otherwise one of them could replace the position
        // set below with that of an old buffer.
        ResetDevice();
        m_bResetting = FALSE;
    }
    const qx::ScopedLock lock(m_doneLock);
    // A negative position leaves no current data, and GetLastPlayedSampleIndex falls back to the
    // last queued index.
    m_pCurrentUserData.reset(position >= 0 ? new CWaveOutUserData{position} : nullptr);
}

void CWaveOut::ResetDevice()
{
    m_bResetting = TRUE;
    {
        const qx::ScopedLock lock(m_deviceLock);
        ::waveOutReset(m_hDevice);
    }
    // The callback lowers the count as its last step, so zero means that none of them is still
    // using this object.
    while (m_nBuffersOut > 0)
        ::Sleep(kResetPollMilliseconds);
}

BOOL CWaveOut::OnDeleteBuffer(WAVEHDR* header)
{
    {
        // Any other header is still the device's, or has been freed already.
        const qx::ScopedLock lock(m_doneLock);
        if (std::erase(m_doneQueue, header) == 0)
            return TRUE;
    }
    // m_doneLock has been let go by now, so the callback is not held up while the buffer is freed.
    RemoveBuffer(header);
    return TRUE;
}

WAVEHDR* CWaveOut::TakeDoneBuffer()
{
    const qx::ScopedLock lock(m_doneLock);
    if (m_doneQueue.empty())
        return nullptr;
    WAVEHDR* const header = m_doneQueue.front();
    // Taken off under the lock but freed by the caller outside it, so the callback can go on
    // adding headers.
    m_doneQueue.pop_front();
    return header;
}

void CWaveOut::RetireDoneBuffers()
{
    while (WAVEHDR* const header = TakeDoneBuffer())
        RemoveBuffer(header);
}

void CWaveOut::RemoveBuffer(WAVEHDR* header)
{
    // Declared before the lock, so it is destroyed after it: the memory goes once the header is
    // off the list and the lock is free.
    const UniqueBuffer freed(header);
    const qx::ScopedLock lock(m_deviceLock);
    if (!m_bResetting)
        ::waveOutUnprepareHeader(m_hDevice, header, sizeof *header);
    RemoveBufferFromBuffersOutThere(header);
}

void CWaveOut::RemoveBufferFromBuffersOutThere(WAVEHDR* header)
{
    std::erase(m_outList, header);
}

// The system's callback thread

void CALLBACK CWaveOut::waveOutProc(HWAVEOUT, UINT message, DWORD_PTR instance, DWORD_PTR param1, DWORD_PTR)
{
    if (message == WOM_DONE)
        reinterpret_cast<CWaveOut*>(instance)->OnWOMDone(reinterpret_cast<WAVEHDR*>(param1));
}

void CWaveOut::OnWOMDone(WAVEHDR* header)
{
    // No waveOut function may be called from this callback, so it just queues the header. The
    // guard makes sure that the count goes down even if queuing throws; a wait for zero would
    // otherwise not end.
    AfxCallGuarded([&] {
        const qx::ScopedLock lock(m_doneLock);
        m_pCurrentUserData.reset(reinterpret_cast<CWaveOutUserData*>(header->dwUser));
        m_doneQueue.push_back(header);
    });
    // Last, because a close that waits for it goes on to destroy the object.
    --m_nBuffersOut;
}
