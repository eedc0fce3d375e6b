#include "Fetch.h"

#include "HttpReply.h"

#include <afxinet.h>
#include <afxwin.h>

#include <ws2tcpip.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <mutex>

namespace cddb
{

namespace
{

constexpr int kReadStep = 4096;

HINTERNET Checked(HINTERNET handle)
{
    if (!handle)
        throw new CInternetException(::GetLastError());
    return handle;
}

void Check(BOOL done)
{
    if (!done)
        throw new CInternetException(::GetLastError());
}

// Socket handles are small multiples of four; a process with more handles than this has other troubles.
constexpr UINT_PTR kHighestSocket = 0x10000;

// The sockets of this process, connected or not.
std::vector<SOCKET> AllSockets()
{
    std::vector<SOCKET> found;
    for (UINT_PTR handle = 4; handle < kHighestSocket; handle += 4)
    {
        int type = 0, length = sizeof type;
        if (::getsockopt(handle, SOL_SOCKET, SO_TYPE, reinterpret_cast<char*>(&type), &length) == 0)
            found.push_back(handle);
    }
    return found;
}

// Both ends of a connected socket, which no other connection has while it lasts.
struct Ends
{
    sockaddr_storage local{};
    sockaddr_storage peer{};

    static std::optional<Ends> Of(SOCKET socket)
    {
        Ends ends;
        int localLength = sizeof ends.local, peerLength = sizeof ends.peer;
        if (::getsockname(socket, reinterpret_cast<sockaddr*>(&ends.local), &localLength) != 0 ||
            ::getpeername(socket, reinterpret_cast<sockaddr*>(&ends.peer), &peerLength) != 0)
            return std::nullopt;
        return ends;
    }

    bool operator==(const Ends& other) const { return std::memcmp(this, &other, sizeof *this) == 0; }

    USHORT PeerPort() const
    {
        // Both address families keep the port at the same place.
        return ::ntohs(reinterpret_cast<const sockaddr_in&>(peer).sin_port);
    }
};

// The request whose thread this is.
thread_local FetchState* t_request = nullptr;

void CALLBACK OnStatus(HINTERNET, DWORD_PTR, DWORD status, void*, DWORD);

DWORD StatusOf(HINTERNET request)
{
    DWORD status = 0, size = sizeof status;
    Check(::HttpQueryInfoA(request, HTTP_QUERY_STATUS_CODE | HTTP_QUERY_FLAG_NUMBER, &status, &size, nullptr));
    return status;
}

std::optional<CString> LocationOf(HINTERNET request)
{
    char location[INTERNET_MAX_URL_LENGTH] = "";
    DWORD size = sizeof location;
    if (!::HttpQueryInfoA(request, HTTP_QUERY_LOCATION, location, &size, nullptr))
        return std::nullopt;
    return CString(location);
}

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
        t_request = this;
        try
        {
            Request();
        }
        catch (CInternetException* exception)
        {
            failure = exception;
        }
        catch (...)
        {
            otherFailure = std::current_exception();
        }
        End();
        t_request = nullptr;
        ::SetEvent(done.Get());
    }

    // Closing the session closes the request and everything below it.
    void End()
    {
        const std::lock_guard lock(mutex);
        if (session)
            ::InternetCloseHandle(std::exchange(session, nullptr));
        ended = true;
    }

    // Under Wine, closing WinINet's handles does not end a request that waits in a receive, for as long as its server
    // sends anything; shutting its connection does. That is the one socket that came into being while the request
    // connected to that server's port, and only while it still joins the same two ends. When another socket of the
    // process connected to such a port then too, which is which is not known, and none is shut.
    void ShutConnection()
    {
        const std::lock_guard lock(mutex);
        if (own && Ends::Of(own->first) == own->second)
            ::shutdown(own->first, SD_BOTH);
    }

    // On the request's thread, just before and just after WinINet makes a connection.
    void Connecting(bool done)
    {
        if (!done)
        {
            const std::lock_guard lock(mutex);
            own.reset();
        }
        std::vector<SOCKET> sockets = AllSockets();
        if (!done)
        {
            existing = std::move(sockets);
            return;
        }
        std::optional<std::pair<SOCKET, Ends>> made;
        int count = 0;
        for (const SOCKET socket : sockets)
        {
            if (std::ranges::find(existing, socket) != existing.end())
                continue;
            if (const std::optional<Ends> ends = Ends::Of(socket); ends && ends->PeerPort() == port)
            {
                made.emplace(socket, *ends);
                ++count;
            }
        }
        const std::lock_guard lock(mutex);
        if (count == 1 && made)
            own = made;
    }

    void Request()
    {
        {
            const std::lock_guard lock(mutex);
            if (ended)
                return;
            session = Checked(::InternetOpenA(agent, INTERNET_OPEN_TYPE_PRECONFIG, nullptr, nullptr, 0));
            ::InternetSetStatusCallbackA(session, &OnStatus);
        }
        // WinINet would follow redirects for as long as the server sends them, so this thread follows a few itself.
        CString next = address;
        for (int redirects = 0; redirects <= web::kMostRedirects; ++redirects)
        {
            const std::optional<CString> location = Open(next);
            if (!location)
                return;
            next = web::RedirectTarget(next.View(), location->View()).c_str();
        }
        // The server answered, but never with the text.
        opened = true;
    }

    // Reads the text from the address, or gives where it redirects to.
    std::optional<CString> Open(const CString& url)
    {
        URL_COMPONENTSA parts{.dwStructSize = sizeof parts, .dwHostNameLength = 1, .dwUrlPathLength = 1};
        Check(::InternetCrackUrlA(url, 0, 0, &parts));
        port = parts.nPort;
        DWORD flags = INTERNET_FLAG_RELOAD | INTERNET_FLAG_NO_CACHE_WRITE | INTERNET_FLAG_PRAGMA_NOCACHE |
                      INTERNET_FLAG_NO_AUTO_REDIRECT | INTERNET_FLAG_NO_COOKIES | INTERNET_FLAG_NO_UI;
        if (parts.nScheme == INTERNET_SCHEME_HTTPS)
            flags |= INTERNET_FLAG_SECURE;
        HINTERNET request = nullptr;
        {
            const std::lock_guard lock(mutex);
            if (ended)
                throw new CInternetException(ERROR_INTERNET_TIMEOUT);
            const HINTERNET connection =
                Checked(::InternetConnectA(session, CString(parts.lpszHostName, parts.dwHostNameLength), parts.nPort,
                                           nullptr, nullptr, INTERNET_SERVICE_HTTP, 0, 1));
            request = Checked(::HttpOpenRequestA(connection, nullptr, CString(parts.lpszUrlPath, parts.dwUrlPathLength),
                                                 nullptr, nullptr, nullptr, flags, 1));
            // Under Wine a request does not take the session's time-outs.
            for (const DWORD option : {INTERNET_OPTION_CONNECT_TIMEOUT, INTERNET_OPTION_RECEIVE_TIMEOUT})
                ::InternetSetOptionA(request, option, const_cast<DWORD*>(&timeout), sizeof timeout);
        }
        Check(::HttpSendRequestA(request, nullptr, 0, nullptr, 0));
        const DWORD status = StatusOf(request);
        if (status >= HTTP_STATUS_AMBIGUOUS && status < HTTP_STATUS_BAD_REQUEST)
        {
            if (std::optional<CString> location = LocationOf(request))
                return location;
        }
        opened = true;
        // An error page is no answer, however much it looks like one.
        if (status < HTTP_STATUS_OK || status >= HTTP_STATUS_AMBIGUOUS)
            return std::nullopt;
        ::WaitForSingleObject(givenUp.Get(), std::min(pause, deadline.Left()));
        text = ReadAll(request);
        return std::nullopt;
    }

    // Empty unless all of it arrives in time, and of the length that the reply gives.
    CString ReadAll(HINTERNET request) const
    {
        CString read;
        char piece[kReadStep];
        for (DWORD length = 0;;)
        {
            if (!::InternetReadFile(request, piece, sizeof piece, &length))
                return CString();
            if (length == 0)
                break;
            read.Append(piece, length);
            if (read.GetLength() > kLongestText || deadline.Passed())
                return CString();
        }
        DWORD announced = 0, size = sizeof announced;
        const bool hasLength =
            ::HttpQueryInfoA(request, HTTP_QUERY_CONTENT_LENGTH | HTTP_QUERY_FLAG_NUMBER, &announced, &size, nullptr);
        return !hasLength || DWORD(read.GetLength()) == announced ? read : CString();
    }

    const CString address;
    // The session's default, taken on the caller's thread: the host's application may be gone before this one runs.
    const CString agent = AfxGetAppName();
    const DWORD timeout;
    const DWORD pause;
    const Deadline deadline;
    const qx::UniqueHandle done{::CreateEventA(nullptr, TRUE, FALSE, nullptr)};
    const qx::UniqueHandle givenUp{::CreateEventA(nullptr, TRUE, FALSE, nullptr)};
    std::mutex mutex;
    HINTERNET session = nullptr;
    bool ended = false;
    // Of the server that the request connects to, and the sockets that were there before it connected.
    USHORT port = 0;
    std::vector<SOCKET> existing;
    std::optional<std::pair<SOCKET, Ends>> own;
    std::atomic<bool> opened = false;
    CString text;
    CInternetException* failure = nullptr;
    std::exception_ptr otherFailure;
};

namespace
{

// WinINet calls back on the request's own thread while it connects.
void CALLBACK OnStatus(HINTERNET, DWORD_PTR, DWORD status, void*, DWORD)
{

    if (t_request && (status == INTERNET_STATUS_CONNECTING_TO_SERVER || status == INTERNET_STATUS_CONNECTED_TO_SERVER))
        t_request->Connecting(status == INTERNET_STATUS_CONNECTED_TO_SERVER);
}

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
    if (!m_state->done || !m_state->givenUp ||
        !::GetModuleHandleExA(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS, reinterpret_cast<const char*>(&RunRequest),
                              &library))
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

Fetch::~Fetch()
{
    GiveUp();
}

void Fetch::GiveUp()
{
    ::SetEvent(m_state->givenUp.Get());
    if (::WaitForSingleObject(m_state->done.Get(), 0) == WAIT_OBJECT_0)
        return;
    m_state->End();
    m_state->ShutConnection();
}

CString Fetch::Text()
{
    FetchState& state = *m_state;
    if (::WaitForSingleObject(state.done.Get(), state.deadline.Left()) != WAIT_OBJECT_0)
    {
        GiveUp();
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
