#include "HTTPSocket.h"

#include "HttpReply.h"

#include <ws2tcpip.h>

#include <cstring>
#include <optional>
#include <string>

CHTTPSocket::~CHTTPSocket()
{
    Close();
}

void CHTTPSocket::Close()
{
    const DWORD error = ::GetLastError();
    if (m_hSocket != INVALID_SOCKET)
        ::closesocket(std::exchange(m_hSocket, INVALID_SOCKET));
    ::SetLastError(error);
}

BOOL CHTTPSocket::Create()
{
    Close();
    m_hSocket = ::socket(AF_INET, SOCK_STREAM, 0);
    return m_hSocket != INVALID_SOCKET;
}

namespace
{

// An IPv4 address, or nothing for an unknown host.
std::optional<sockaddr_in> AddressOf(const char* host, int port)
{
    // Winsock would take an empty name for this machine.
    const bool named = host && *host;
    sockaddr_in address{.sin_family = AF_INET, .sin_port = ::htons(static_cast<u_short>(port))};
    address.sin_addr.s_addr = named ? ::inet_addr(host) : INADDR_NONE;
    if (address.sin_addr.s_addr == INADDR_NONE)
    {
        const hostent* const found = named ? ::gethostbyname(host) : nullptr;
        if (!found || !found->h_addr_list[0])
        {
            ::WSASetLastError(WSAEINVAL);
            return std::nullopt;
        }
        std::memcpy(&address.sin_addr, found->h_addr_list[0], sizeof address.sin_addr);
    }
    return address;
}

timeval Interval(DWORD milliseconds)
{
    return {static_cast<long>(milliseconds / 1000), static_cast<long>(milliseconds % 1000 * 1000)};
}

bool SetBlocking(SOCKET socket, bool blocking)
{
    u_long nonBlocking = !blocking;
    return ::ioctlsocket(socket, FIONBIO, &nonBlocking) != SOCKET_ERROR;
}

// Whether the connection that the socket began was made within the time-out.
bool Connected(SOCKET socket, DWORD timeoutMs)
{
    fd_set writable{1, {socket}}, failed{1, {socket}};
    timeval timeout = Interval(timeoutMs);
    const int count = ::select(0, nullptr, &writable, &failed, &timeout);
    if (count == SOCKET_ERROR)
        return false;
    if (count == 0)
    {
        ::WSASetLastError(WSAETIMEDOUT);
        return false;
    }
    int error = 0, length = sizeof error;
    if (::getsockopt(socket, SOL_SOCKET, SO_ERROR, reinterpret_cast<char*>(&error), &length) == SOCKET_ERROR)
        return false;
    ::WSASetLastError(error);
    return error == 0;
}

} // namespace

BOOL CHTTPSocket::Connect(const char* host, int port)
{
    const std::optional<sockaddr_in> address = AddressOf(host, port);
    return address && Connect(reinterpret_cast<const sockaddr*>(&*address), sizeof *address);
}

BOOL CHTTPSocket::Connect(const char* host, int port, DWORD timeoutMs)
{
    const std::optional<sockaddr_in> address = AddressOf(host, port);
    if (!address || !SetBlocking(m_hSocket, false))
        return FALSE;
    const bool begun =
        Connect(reinterpret_cast<const sockaddr*>(&*address), sizeof *address) || ::WSAGetLastError() == WSAEWOULDBLOCK;
    const bool connected = begun && Connected(m_hSocket, timeoutMs);
    const int error = ::WSAGetLastError();
    // Sending and receiving wait as before.
    if (!SetBlocking(m_hSocket, true))
        return FALSE;
    ::WSASetLastError(error);
    return connected;
}

BOOL CHTTPSocket::Connect(const sockaddr* address, int length)
{
    return ::connect(m_hSocket, address, length) != SOCKET_ERROR;
}

BOOL CHTTPSocket::Send(const char* data, int length)
{
    return ::send(m_hSocket, data, length, 0) != SOCKET_ERROR;
}

int CHTTPSocket::Receive(char* buffer, int length)
{
    return ::recv(m_hSocket, buffer, length, 0);
}

BOOL CHTTPSocket::IsReadible(int& readable, DWORD timeoutMs)
{
    fd_set sockets{1, {m_hSocket}};
    timeval timeout = Interval(timeoutMs);
    const int count = ::select(0, &sockets, nullptr, nullptr, &timeout);
    if (count == SOCKET_ERROR)
        return FALSE;
    readable = count > 0;
    return TRUE;
}

bool web::ConnectToHost(CHTTPSocket& socket, const char* host, int port, DWORD timeoutMs)
{
    socket.Close();
    const addrinfo hints{.ai_family = AF_UNSPEC, .ai_socktype = SOCK_STREAM, .ai_protocol = IPPROTO_TCP};
    addrinfo* found = nullptr;
    const std::string service = std::to_string(port);
    if (!host || !*host || ::getaddrinfo(host, service.c_str(), &hints, &found) != 0)
    {
        ::WSASetLastError(WSAEINVAL);
        return false;
    }
    int error = WSAEINVAL;
    for (const addrinfo* address = found; address; address = address->ai_next)
    {
        socket.m_hSocket = ::socket(address->ai_family, address->ai_socktype, address->ai_protocol);
        if (socket.m_hSocket == INVALID_SOCKET)
        {
            error = ::WSAGetLastError();
            continue;
        }
        const bool begun = SetBlocking(socket.m_hSocket, false) &&
                           (::connect(socket.m_hSocket, address->ai_addr, int(address->ai_addrlen)) == 0 ||
                            ::WSAGetLastError() == WSAEWOULDBLOCK);
        const bool connected = begun && Connected(socket.m_hSocket, timeoutMs);
        error = ::WSAGetLastError();
        if (connected && SetBlocking(socket.m_hSocket, true))
        {
            ::freeaddrinfo(found);
            return true;
        }
        socket.Close();
    }
    ::freeaddrinfo(found);
    ::WSASetLastError(error);
    return false;
}

int web::ReceiveWithin(CHTTPSocket& socket, char* buffer, int length, DWORD timeoutMs)
{
    // After a select, Wine's receive gives 0 for a connection that the peer broke off, as for one that it closed. A
    // receive that waits by itself tells the two apart. No time-out is 0, which would wait for ever.
    const DWORD timeout = std::max<DWORD>(timeoutMs, 1);
    if (::setsockopt(socket.m_hSocket, SOL_SOCKET, SO_RCVTIMEO, reinterpret_cast<const char*>(&timeout),
                     sizeof timeout) == SOCKET_ERROR)
        return SOCKET_ERROR;
    return ::recv(socket.m_hSocket, buffer, length, 0);
}
