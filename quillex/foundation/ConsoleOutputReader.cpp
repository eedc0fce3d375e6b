#include "ConsoleOutputReader.h"

#include <algorithm>
#include <optional>

namespace
{

constexpr DWORD kPieceBytes = 10'000;
constexpr DWORD kReadInterval = 50;
constexpr DWORD kPollInterval = 25;
constexpr DWORD kInputPipeBytes = 10'000'000;
constexpr DWORD kTerminationWait = 5'000;
constexpr int kEndListening = 1;
// How long a host's callback may keep a stopping reader waiting.
constexpr DWORD kStopGrace = 100;
// How often a stopping owner looks whether the thread has gone into its callback after the grace.
constexpr DWORD kEndPoll = 5;

// How much can be read without blocking; nothing at all once the pipe is broken.
std::optional<DWORD> BytesWaiting(HANDLE source)
{
    DWORD waiting = 0;
    if (::GetFileType(source) == FILE_TYPE_DISK)
        return kPieceBytes;
    if (!::PeekNamedPipe(source, nullptr, 0, nullptr, &waiting, nullptr))
        return {};
    return waiting;
}

// A pipe of which a child process inherits only one end.
struct Pipe
{
    bool Create(DWORD size, qx::UniqueHandle& ownEnd)
    {
        SECURITY_ATTRIBUTES inheritable{sizeof inheritable, nullptr, TRUE};
        return ::CreatePipe(readEnd.Put(), writeEnd.Put(), &inheritable, size) &&
               ::SetHandleInformation(ownEnd.Get(), HANDLE_FLAG_INHERIT, 0);
    }

    qx::UniqueHandle readEnd, writeEnd;
};

qx::UniqueHandle StartHidden(CString commandLine, const CString& folder, const Pipe& input, const Pipe& output)
{
    STARTUPINFOA start{.cb = sizeof start,
                       .dwFlags = STARTF_USESTDHANDLES | STARTF_USESHOWWINDOW,
                       .wShowWindow = SW_HIDE,
                       .hStdInput = input.readEnd.Get(),
                       .hStdOutput = output.writeEnd.Get(),
                       .hStdError = output.writeEnd.Get()};
    PROCESS_INFORMATION started{};
    ::CreateProcessA(nullptr, commandLine.GetBuffer(), nullptr, nullptr, TRUE, 0, nullptr,
                     folder.IsEmpty() ? nullptr : folder.GetString(), &start, &started);
    const qx::UniqueHandle firstThread(started.hThread);
    return qx::UniqueHandle(started.hProcess);
}

void HandOut(HANDLE handle, HANDLE* target)
{
    const HANDLE self = ::GetCurrentProcess();
    if (target && !::DuplicateHandle(self, handle, self, target, 0, FALSE, DUPLICATE_SAME_ACCESS))
        *target = nullptr;
}

// Another thread may set the flag.
bool IsSet(const volatile int* flag)
{
    return flag && *flag;
}

template <class Poll>
void WaitPolling(HANDLE process, DWORD timeout, const int* cancel, Poll poll)
{
    for (const DWORD start = ::GetTickCount(); !IsSet(cancel) && ::GetTickCount() - start < timeout; poll())
    {
        if (::WaitForSingleObject(process, kPollInterval) != WAIT_TIMEOUT)
            return;
    }
}

int EndAndGetResult(HANDLE process)
{
    DWORD code = 0;
    if (!::GetExitCodeProcess(process, &code))
        return E_FAIL;
    if (code == STILL_ACTIVE && ::TerminateProcess(process, 0))
        ::WaitForSingleObject(process, kTerminationWait);
    return static_cast<int>(code);
}

} // namespace

struct CConsoleOutputReader::CallbackWatch
{
    CCritSecEx lock;
    bool inCallback = false;
    DWORD callbackStart = 0;
    bool abandoned = false;
    // Held for a thread that was given up on: it runs the library's code again once its callback returns, and the
    // host may have unloaded the library by then.
    HMODULE library = nullptr;
    // The reader of ExecCommandAndWait, which its callback may still use when it has been given up on.
    std::shared_ptr<CConsoleOutputReader> reader;
};

CConsoleOutputReader::CConsoleOutputReader(HANDLE readHandle)
    : m_hRead(readHandle), m_watch(std::make_shared<CallbackWatch>())
{}

CConsoleOutputReader::~CConsoleOutputReader()
{
    Stop();
}

void CConsoleOutputReader::StartListening()
{
    const qx::ScopedLock lock(m_lock);
    if (m_hThread)
        return;
    JoinThread();
    m_pThread.reset(AfxBeginThread(ThreadHelper, this, THREAD_PRIORITY_NORMAL, 0, CREATE_SUSPENDED));
    if (!m_pThread)
        return;
    m_pThread->m_bAutoDelete = FALSE;
    m_hThread = m_pThread->m_hThread;
    m_pThread->ResumeThread();
}

void CConsoleOutputReader::Stop()
{
    if (const qx::ScopedLock lock(m_lock); m_hThread)
        m_hRead = nullptr;
    JoinThread();
}

void CConsoleOutputReader::Finish()
{
    if (const qx::ScopedLock lock(m_lock); m_hThread)
        m_bFinishing = true;
    JoinThread();
}

void CConsoleOutputReader::JoinThread()
{
    // The callback may stop its own reader.
    if (!m_pThread || m_pThread->m_nThreadID == ::GetCurrentThreadId())
        return;
    m_wakeUp.SetEvent();
    // The thread never blocks but in the host's callback, which may also be sending a message to a window of this
    // thread. A thread is never ended from outside: it may hold a lock of the heap or of the host.
    const DWORD start = ::GetTickCount();
    for (std::optional<DWORD> wait = kStopGrace; wait; wait = WaitOrAbandon(start))
    {
        const DWORD woken = ::MsgWaitForMultipleObjects(1, &m_pThread->m_hThread, FALSE, *wait, QS_SENDMESSAGE);
        if (woken == WAIT_OBJECT_0 + 1)
        {
            MSG message;
            ::PeekMessageA(&message, nullptr, 0, 0, PM_NOREMOVE | PM_QS_SENDMESSAGE);
        }
        else if (woken != WAIT_TIMEOUT)
            break;
    }
    m_pThread.reset();
}

// How much longer to wait for the thread; none once it has been left to end by itself, which it is when its callback
// has kept the owner waiting for the grace and has run for that long. It then deletes its own thread object.
std::optional<DWORD> CConsoleOutputReader::WaitOrAbandon(DWORD start)
{
    const qx::ScopedLock watching(m_watch->lock);
    const DWORD now = ::GetTickCount();
    const DWORD waited = m_watch->inCallback ? std::min(now - start, now - m_watch->callbackStart) : now - start;
    if (waited < kStopGrace)
        return kStopGrace - waited;
    // Otherwise the thread is on its way out, or about to call back.
    if (!m_watch->inCallback)
        return kEndPoll;
    m_watch->abandoned = true;
    ::GetModuleHandleExA(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS, reinterpret_cast<LPCSTR>(&ThreadHelper),
                         &m_watch->library);
    m_pThread->m_bAutoDelete = TRUE;
    m_pThread.release();
    m_watch = std::make_shared<CallbackWatch>();
    const qx::ScopedLock lock(m_lock);
    m_hThread = nullptr;
    if (!m_pending.IsEmpty())
        m_lines.push_back(std::exchange(m_pending, CString()));
    return std::nullopt;
}

std::vector<CString> CConsoleOutputReader::GetLines()
{
    const qx::ScopedLock lock(m_lock);
    return m_lines;
}

UINT CConsoleOutputReader::ThreadHelper(void* reader)
{
    return static_cast<CConsoleOutputReader*>(reader)->ReaderLoop();
}

UINT CConsoleOutputReader::ReaderLoop()
{
    std::shared_ptr<CallbackWatch> watch = m_watch;
    bool owned = true;
    AfxCallGuarded([&] { owned = ReadPieces(*watch); });
    if (!owned)
    {
        // The object may be gone, and the library may be held by this thread alone: it ends without returning.
        const HMODULE library = std::exchange(watch, nullptr)->library;
        if (library)
        {
            delete AfxGetThread();
            ::FreeLibraryAndExitThread(library, 0);
        }
        return 0;
    }
    const qx::ScopedLock lock(m_lock);
    m_hThread = nullptr;
    if (!m_pending.IsEmpty())
        m_lines.push_back(std::exchange(m_pending, CString()));
    return 0;
}

// Only reads what is there, so the thread is never stuck in a read and can always be asked to end.
bool CConsoleOutputReader::ReadPieces(CallbackWatch& watch)
{
    // Once finishing: what was in the pipe at that moment. A grandchild may go on writing for ever.
    std::optional<DWORD> left;
    while (left != 0u)
    {
        const auto [source, finishing] = [this] {
            const qx::ScopedLock lock(m_lock);
            return std::pair(m_hRead, m_bFinishing);
        }();
        const std::optional<DWORD> waiting = source ? BytesWaiting(source) : std::nullopt;
        if (!waiting)
            return true;
        if (finishing && !left)
            left = waiting;
        if (waiting == 0u)
        {
            m_wakeUp.Lock(finishing ? 0 : kReadInterval);
            continue;
        }

        char piece[kPieceBytes];
        DWORD read = 0;
        if (!::ReadFile(source, piece, std::min(left.value_or(*waiting), kPieceBytes), &read, nullptr) || read == 0)
            return true;
        if (left)
            *left -= read;
        TakePiece({piece, read});
        bool endListening = false;
        if (!CallBack(watch, endListening))
            return false;
        if (endListening)
            return true;
    }
    return true;
}

bool CConsoleOutputReader::CallBack(CallbackWatch& watch, bool& endListening)
{
    // Read while the owner still waits: once the callback runs, it may give up and go.
    const Callback callback = m_pfnCallback;
    void* const user = m_pCallbackUser;
    if (!callback)
        return true;
    {
        const qx::ScopedLock watching(watch.lock);
        watch.inCallback = true;
        watch.callbackStart = ::GetTickCount();
    }
    endListening = AfxCallGuarded(0, [&] { return callback(this, user); }) == kEndListening;
    const qx::ScopedLock watching(watch.lock);
    watch.inCallback = false;
    return !watch.abandoned;
}

void CConsoleOutputReader::TakePiece(std::string_view piece)
{
    const qx::ScopedLock lock(m_lock);
    for (const char character : piece)
    {
        const bool secondOfPair = std::exchange(m_bAfterReturn, character == '\r') && character == '\n';
        if (character != '\r' && character != '\n')
            m_pending += character;
        else if (!secondOfPair)
            m_lines.push_back(std::exchange(m_pending, CString()));
    }
}

int CConsoleOutputReader::ExecCommandAndWait(CString commandLine, int timeout, CString& output, HANDLE* process,
                                             HANDLE* readerThread, int* cancel, int delayAfterEnd,
                                             Callback readerCallback, void* readerUser, Callback pollCallback,
                                             void* pollUser, CString workingFolder)
{
    Pipe toChild, fromChild;
    if (!fromChild.Create(0, fromChild.readEnd) || !toChild.Create(kInputPipeBytes, toChild.writeEnd))
        return E_FAIL;
    const qx::UniqueHandle child = StartHidden(commandLine, workingFolder, toChild, fromChild);
    if (!child)
        return E_FAIL;
    HandOut(child.Get(), process);

    // The reader outlives the call for as long as a callback that was given up on runs: the thread then holds the
    // watch that holds the reader. Otherwise the reader's hold on itself ends here.
    const auto reader = std::make_shared<CConsoleOutputReader>(fromChild.readEnd.Get());
    reader->m_watch->reader = reader;
    const qx::ScopeExit release([&reader] { reader->m_watch->reader.reset(); });
    reader->m_pfnCallback = readerCallback;
    reader->m_pCallbackUser = readerUser;
    reader->StartListening();
    HandOut(reader->m_pThread ? reader->m_pThread->m_hThread : nullptr, readerThread);

    if (cancel || pollCallback)
        WaitPolling(child.Get(), timeout, cancel,
                    [&] { return pollCallback ? pollCallback(reader.get(), pollUser) : 0; });
    else
        ::WaitForSingleObject(child.Get(), timeout);
    const int result = EndAndGetResult(child.Get());

    if (delayAfterEnd > 0 && !IsSet(cancel))
        ::Sleep(delayAfterEnd);
    reader->Finish();
    // A callback that still runs finds no lines: they are the caller's now.
    const std::vector<CString> lines = [&reader] {
        const qx::ScopedLock lock(reader->m_lock);
        return std::exchange(reader->m_lines, {});
    }();
    output.Empty();
    for (const CString& line : lines)
        output += line + "\r\n";
    return result;
}
