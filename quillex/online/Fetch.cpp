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

// The port and, for IPv4, the address that a connection to the host of the address reaches.
std::optional<sockaddr_in> PeerOf(const CString& url)
{
    URL_COMPONENTSA parts{.dwStructSize = sizeof parts, .dwHostNameLength = 1};
    if (!::InternetCrackUrlA(url, 0, 0, &parts))
        return std::nullopt;
    const CString host(parts.lpszHostName, parts.dwHostNameLength);
    sockaddr_in peer{.sin_family = AF_INET, .sin_port = ::htons(parts.nPort)};
    peer.sin_addr.s_addr = ::inet_addr(host);
    if (peer.sin_addr.s_addr == INADDR_NONE)
    {
        const hostent* const found = ::gethostbyname(host);
        if (!found || !found->h_addr_list[0])
            return std::nullopt;
        std::memcpy(&peer.sin_addr, found->h_addr_list[0], sizeof peer.sin_addr);
    }
    return peer;
}

// The sockets of this process that are connected to the peer.
std::vector<SOCKET> SocketsTo(const sockaddr_in& peer)
{
    std::vector<SOCKET> found;
    for (UINT_PTR handle = 4; handle < kHighestSocket; handle += 4)
    {
        sockaddr_storage address{};
        int length = sizeof address;
        if (::getpeername(handle, reinterpret_cast<sockaddr*>(&address), &length) != 0)
            continue;
        const auto& v4 = reinterpret_cast<const sockaddr_in&>(address);
        const auto& v6 = reinterpret_cast<const sockaddr_in6&>(address);
        if ((address.ss_family == AF_INET && v4.sin_port == peer.sin_port &&
             v4.sin_addr.s_addr == peer.sin_addr.s_addr) ||
            (address.ss_family == AF_INET6 && v6.sin6_port == peer.sin_port))
            found.push_back(handle);
    }
    return found;
}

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
    // sends anything; shutting its connection does. That is a new connection of this process to the server.
    void ShutConnection()
    {
        const std::lock_guard lock(mutex);
        if (!peer)
            return;
        for (const SOCKET socket : SocketsTo(*peer))
        {
            if (std::ranges::find(before, socket) == before.end())
                ::shutdown(socket, SD_BOTH);
        }
    }

    // Notes the connections that the request will not have made, before it can make one.
    void Aim(const CString& url)
    {
        const std::optional<sockaddr_in> next = PeerOf(url);
        std::vector<SOCKET> existing = next ? SocketsTo(*next) : std::vector<SOCKET>();
        const std::lock_guard lock(mutex);
        peer = next;
        before = std::move(existing);
    }

    void Request()
    {
        {
            const std::lock_guard lock(mutex);
            if (ended)
                return;
            session = Checked(::InternetOpenA(agent, INTERNET_OPEN_TYPE_PRECONFIG, nullptr, nullptr, 0));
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
        Aim(url);
        URL_COMPONENTSA parts{.dwStructSize = sizeof parts, .dwHostNameLength = 1, .dwUrlPathLength = 1};
        Check(::InternetCrackUrlA(url, 0, 0, &parts));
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
    std::optional<sockaddr_in> peer;
    std::vector<SOCKET> before;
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
