#include "HTTPSocket.h"

#include <cstring>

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

BOOL CHTTPSocket::Connect(const char* host, int port)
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
            return FALSE;
        }
        std::memcpy(&address.sin_addr, found->h_addr_list[0], sizeof address.sin_addr);
    }
    return Connect(reinterpret_cast<const sockaddr*>(&address), sizeof address);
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
    timeval timeout{static_cast<long>(timeoutMs / 1000), static_cast<long>(timeoutMs % 1000 * 1000)};
    const int count = ::select(0, &sockets, nullptr, nullptr, &timeout);
    if (count == SOCKET_ERROR)
        return FALSE;
    readable = count > 0;
    return TRUE;
}
