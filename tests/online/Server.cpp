#include "Server.h"

#include <tlhelp32.h>
#include <wininet.h>
#include <winternl.h>

#include <cstdio>

namespace test
{

namespace
{

// Long enough for a piece to arrive by itself.
constexpr DWORD kBetweenPieces = 30;

std::string ReceiveRequest(SOCKET client)
{
    std::string request;
    for (char piece[4096];;)
    {
        const size_t headersEnd = request.find("\r\n\r\n"), length = request.find("Content-Length: ");
        if (headersEnd != request.npos &&
            request.size() >= headersEnd + 4 + (length == request.npos ? 0 : std::stoul(request.substr(length + 16))))
            return request;
        const int received = ::recv(client, piece, sizeof piece, 0);
        if (received <= 0)
            return request;
        request.append(piece, received);
    }
}

} // namespace

Server::Server(std::vector<Reply> replies, bool repeatLast)
{
    WSADATA winsock;
    ::WSAStartup(MAKEWORD(2, 2), &winsock);
    for (const char* proxy : {"http_proxy", "HTTP_PROXY", "all_proxy", "ALL_PROXY"})
        _putenv_s(proxy, "");

    m_listener = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{.sin_family = AF_INET};
    address.sin_addr.s_addr = ::htonl(INADDR_LOOPBACK);
    int size = sizeof address;
    EXPECT_EQ(::bind(m_listener, reinterpret_cast<sockaddr*>(&address), size), 0);
    EXPECT_EQ(::listen(m_listener, SOMAXCONN), 0);
    ::getsockname(m_listener, reinterpret_cast<sockaddr*>(&address), &size);
    m_port = ::ntohs(address.sin_port);

    m_thread = std::thread([this, replies, repeatLast] {
        std::vector<std::jthread> answers;
        for (size_t next = 0; next < replies.size() && !m_stopping; next += !repeatLast || next + 1 < replies.size())
        {
            const SOCKET client = ::accept(m_listener, nullptr, nullptr);
            if (client == INVALID_SOCKET)
                break;
            ++m_open;
            answers.emplace_back([this, client, &reply = replies[next]] {
                Answer(client, reply);
                --m_open;
            });
        }
    });
}

Server::~Server()
{
    m_stopping = true;
    ::closesocket(m_listener);
    m_thread.join();
}

void Server::Answer(SOCKET client, const Reply& reply)
{
    const qx::Unique<SOCKET, ::closesocket> closed(client);
    const DWORD patience = 1000;
    ::setsockopt(client, SOL_SOCKET, SO_SNDTIMEO, reinterpret_cast<const char*>(&patience), sizeof patience);
    {
        const std::string request = ReceiveRequest(client);
        const std::lock_guard lock(m_mutex);
        m_requests.push_back(request);
    }
    const std::string filler(16 * 1024, 'x');
    for (const std::string& piece : reply)
    {
        if (&piece != reply.data() && !Wait(kBetweenPieces, client))
            return;
        if (piece == kStaySilent && !Wait(INFINITE, client))
            return;
        while (piece == kGoOnForEver && !m_stopping && ::send(client, filler.data(), filler.size(), 0) > 0)
            ::Sleep(1);
        const std::string headerLine = "X-More: " + std::string(100, 'x') + "\r\n";
        while (piece == kHeadersForEver && !m_stopping && ::send(client, headerLine.data(), headerLine.size(), 0) > 0)
            ::Sleep(1);
        if (piece == kChunksForEver)
        {
            const std::string chunk = "100000\r\n" + std::string(0x100000, 'c') + "\r\n";
            while (!m_stopping && ::send(client, chunk.data(), chunk.size(), 0) > 0)
                ::Sleep(1);
        }
        if (piece == kReset)
        {
            const linger abrupt{1, 0};
            ::setsockopt(client, SOL_SOCKET, SO_LINGER, reinterpret_cast<const char*>(&abrupt), sizeof abrupt);
            return;
        }
        DWORD length = 0;
        if (std::sscanf(piece.c_str(), "<silence:%lu>", &length) == 1)
        {
            if (!Wait(length, client))
                return;
        }
        else if (std::sscanf(piece.c_str(), "<drip:%lu>", &length) == 1)
        {
            for (const ULONGLONG end = ::GetTickCount64() + length;
                 ::GetTickCount64() < end && Wait(kBetweenPieces, client) && ::send(client, "x", 1, 0) > 0;)
                ;
        }
        else if (piece != kStaySilent && piece != kGoOnForEver && piece != kHeadersForEver && piece != kChunksForEver)
            ::send(client, piece.data(), piece.size(), 0);
    }
}

bool Server::Wait(DWORD milliseconds, SOCKET client) const
{
    for (const ULONGLONG end = ::GetTickCount64() + milliseconds; !m_stopping; ::Sleep(5))
    {
        if (milliseconds != INFINITE && ::GetTickCount64() >= end)
            return true;
        // A client that has left ends the answer.
        fd_set readable{1, {client}};
        timeval now{};
        char next;
        if (client != INVALID_SOCKET && ::select(0, &readable, nullptr, nullptr, &now) == 1 &&
            ::recv(client, &next, 1, MSG_PEEK) <= 0)
            return false;
    }
    return false;
}

CCDDBSite Server::Site(BOOL queryScript) const
{
    CCDDBSite site(queryScript);
    site.m_strAddress = "127.0.0.1";
    site.m_nPort = m_port;
    return site;
}

size_t Server::Requests()
{
    const std::lock_guard lock(m_mutex);
    return m_requests.size();
}

std::string Server::Request(size_t index)
{
    const std::lock_guard lock(m_mutex);
    return index < m_requests.size() ? m_requests[index] : "";
}

FullListener::FullListener() : m_listener(::socket(AF_INET, SOCK_STREAM, 0))
{
    sockaddr_in address{.sin_family = AF_INET};
    address.sin_addr.s_addr = ::htonl(INADDR_LOOPBACK);
    int size = sizeof address;
    EXPECT_EQ(::bind(m_listener, reinterpret_cast<sockaddr*>(&address), size), 0);
    EXPECT_EQ(::listen(m_listener, 0), 0);
    ::getsockname(m_listener, reinterpret_cast<sockaddr*>(&address), &size);
    m_port = ::ntohs(address.sin_port);

    // A connection on the loopback address is made at once, unless the queue is full. That shows only as a wait.
    constexpr DWORD kLongEnough = 1000;
    constexpr size_t kMostQueued = 64;
    bool full = false;
    while (!full && m_waiting.size() < kMostQueued)
    {
        const SOCKET waiting = m_waiting.emplace_back(::socket(AF_INET, SOCK_STREAM, 0));
        u_long nonBlocking = 1;
        ::ioctlsocket(waiting, FIONBIO, &nonBlocking);
        ::connect(waiting, reinterpret_cast<sockaddr*>(&address), size);
        fd_set connected{1, {waiting}};
        timeval wait{0, kLongEnough * 1000};
        full = ::select(0, nullptr, &connected, nullptr, &wait) == 0;
    }
    EXPECT_TRUE(full) << "the queue never filled";
}

FullListener::~FullListener()
{
    for (const SOCKET waiting : m_waiting)
        ::closesocket(waiting);
    ::closesocket(m_listener);
}

bool Cached(const CString& address)
{
    DWORD size = 0;
    return ::GetUrlCacheEntryInfoA(address, nullptr, &size) || ::GetLastError() == ERROR_INSUFFICIENT_BUFFER;
}

int ThreadsOfTheLibrary()
{
    using Query = NTSTATUS(WINAPI*)(HANDLE, THREADINFOCLASS, void*, ULONG, ULONG*);
    const auto query = reinterpret_cast<Query>(
        reinterpret_cast<void*>(::GetProcAddress(::GetModuleHandleA("ntdll.dll"), "NtQueryInformationThread")));
    constexpr auto kStartAddress = static_cast<THREADINFOCLASS>(9);
    const auto* const library = reinterpret_cast<const BYTE*>(::GetModuleHandleA("quillex.dll"));
    const auto* const headers = reinterpret_cast<const IMAGE_NT_HEADERS*>(
        library + reinterpret_cast<const IMAGE_DOS_HEADER*>(library)->e_lfanew);
    const auto base = reinterpret_cast<ULONG_PTR>(library), end = base + headers->OptionalHeader.SizeOfImage;

    const qx::UniqueHandle snapshot(::CreateToolhelp32Snapshot(TH32CS_SNAPTHREAD, 0));
    THREADENTRY32 entry{.dwSize = sizeof entry};
    int count = 0;
    for (bool more = ::Thread32First(snapshot.Get(), &entry); more; more = ::Thread32Next(snapshot.Get(), &entry))
    {
        const qx::UniqueHandle thread(entry.th32OwnerProcessID == ::GetCurrentProcessId()
                                          ? ::OpenThread(THREAD_QUERY_INFORMATION, FALSE, entry.th32ThreadID)
                                          : nullptr);
        ULONG_PTR start = 0;
        count += thread && query(thread.Get(), kStartAddress, &start, sizeof start, nullptr) == 0 && start >= base &&
                 start < end;
    }
    return count;
}

int ClosedPort()
{
    return Server({}).Port();
}

CCDDB::Positions DiscPositions()
{
    CCDDB::Positions positions;
    for (CCDDBTrackPosition position : {CCDDBTrackPosition{0, 2, 0}, {5, 12, 40}, {9, 30, 10}, {14, 5, 0}})
        positions.Add(position);
    return positions;
}

CCDDBRecord DiscRecord(const char* title, DWORD id, std::vector<int> offsets)
{
    CCDDBRecord record;
    for (const int offset : offsets)
        record.m_arrFrameOffsets.Add(offset);
    record.m_nDiscLength = 845;
    record.m_strClientName = "client";
    record.m_strClientVersion = "1.0";
    record.m_dwDiscID = id;
    record.m_strArtist = "Artist";
    record.m_strTitle = title;
    record.m_saTrackTitles.Add(title);
    return record;
}

std::string DiscText(const std::string& lines)
{
    return "# xmcd\r\n#\r\n# Track frame offsets:\r\n#\t150\r\n#\t23440\r\n#\t42760\r\n#\r\n# Disc length: 845 "
           "seconds\r\n"
           "# Revision: 7\r\n# Submitted via: client 1.0 comment dropped\r\nDISCID=14034b03\r\n" +
           lines;
}

} // namespace test
