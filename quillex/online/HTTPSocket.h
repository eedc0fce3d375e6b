#pragma once

#include <quillex/Export.h>

#include <afx.h>

// A blocking TCP socket. The host must have initialised Winsock; a failure leaves its reason in the last error.
class QUILLEX_API CHTTPSocket
{
public:
    CHTTPSocket() = default;
    // A copy holds the same handle, and only one of the two may close it.
    CHTTPSocket(const CHTTPSocket&) = default;
    CHTTPSocket& operator=(const CHTTPSocket&) = default;
    ~CHTTPSocket();

    BOOL Create();
    // An unknown host is WSAEINVAL.
    BOOL Connect(const char* host, int port);
    // The same, but a connection that is not made within the time-out fails with WSAETIMEDOUT.
    BOOL Connect(const char* host, int port, DWORD timeoutMs);
    BOOL Send(const char* data, int length);
    int Receive(char* buffer, int length);
    // TRUE also after the time-out, with readable 0.
    BOOL IsReadible(int& readable, DWORD timeoutMs);
    void Close();

    SOCKET m_hSocket = INVALID_SOCKET;

protected:
    BOOL Connect(const sockaddr* address, int length);
};
