#include "Fetch.h"

#include <afxinet.h>
#include <afxwin.h>

#include <atomic>

namespace cddb
{

namespace
{

constexpr int kReadStep = 4096;

} // namespace

// Shared by the caller and the request's thread; whatever the thread writes is written before `done` is set.
struct FetchState
{
    FetchState(const CString& address, DWORD timeout, ULONGLONG deadline, DWORD pause)
        : address(address), timeout(timeout), pause(pause), deadline(deadline)
    {}

    FetchState(const FetchState&) = delete;

    ~FetchState()
    {
        if (failure)
            failure->Delete();
    }

    void Run()
    {
        try
        {
            CInternetSession session(agent);
            for (const DWORD option : {INTERNET_OPTION_CONNECT_TIMEOUT, INTERNET_OPTION_RECEIVE_TIMEOUT})
                session.SetOption(option, timeout);
            const std::unique_ptr<CStdioFile> file(
                session.OpenURL(address, 1, INTERNET_FLAG_RELOAD | INTERNET_FLAG_TRANSFER_ASCII));
            opened = true;
            ::Sleep(std::min(pause, deadline.Left()));
            text = ReadAll(*file);
        }
        catch (CInternetException* exception)
        {
            failure = exception;
        }
        catch (...)
        {
            otherFailure = std::current_exception();
        }
        ::SetEvent(done.Get());
    }

    // Empty unless all of it arrives in time.
    CString ReadAll(CStdioFile& file) const
    {
        return AfxCallGuarded(CString(), [&] {
            CString read;
            char piece[kReadStep];
            while (const UINT length = file.Read(piece, sizeof piece))
            {
                read.Append(piece, length);
                if (read.GetLength() > kLongestText || deadline.Passed())
                    return CString();
            }
            return read;
        });
    }

    const CString address;
    // The session's default, taken on the caller's thread: the host's application may be gone before this one runs.
    const CString agent = AfxGetAppName();
    const DWORD timeout;
    const DWORD pause;
    const Deadline deadline;
    const qx::UniqueHandle done{::CreateEventA(nullptr, TRUE, FALSE, nullptr)};
    std::atomic<bool> opened = false;
    CString text;
    CInternetException* failure = nullptr;
    std::exception_ptr otherFailure;
};

namespace
{

struct Start
{
    std::shared_ptr<FetchState> state;
    // Keeps the library loaded for as long as the thread runs in it.
    HMODULE library;
};

DWORD WINAPI RunRequest(void* parameter)
{
    HMODULE library = nullptr;
    {
        const std::unique_ptr<Start> start(static_cast<Start*>(parameter));
        library = start->library;
        start->state->Run();
    }
    ::FreeLibraryAndExitThread(library, 0);
}

} // namespace

Fetch::Fetch(const CString& address, DWORD timeout, ULONGLONG deadline, DWORD pause)
    : m_state(std::make_shared<FetchState>(address, timeout, deadline, pause))
{
    HMODULE library = nullptr;
    if (!m_state->done || !::GetModuleHandleExA(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS,
                                                reinterpret_cast<const char*>(&RunRequest), &library))
        AfxThrowResourceException();
    auto start = std::make_unique<Start>(Start{m_state, library});
    const qx::UniqueHandle thread(::CreateThread(nullptr, 0, &RunRequest, start.get(), 0, nullptr));
    if (!thread)
    {
        ::FreeLibrary(library);
        AfxThrowResourceException();
    }
    start.release();
}

CString Fetch::Text()
{
    FetchState& state = *m_state;
    if (::WaitForSingleObject(state.done.Get(), state.deadline.Left()) != WAIT_OBJECT_0)
    {
        // What WinINet itself says when a request outlasts its time-out.
        if (!state.opened)
            throw new CInternetException(ERROR_INTERNET_TIMEOUT);
        return {};
    }
    if (state.failure)
        throw std::exchange(state.failure, nullptr);
    if (state.otherFailure)
        std::rethrow_exception(state.otherFailure);
    return state.text;
}

} // namespace cddb
