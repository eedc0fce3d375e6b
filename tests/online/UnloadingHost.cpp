// Exits with 0 when a host can unload the library right after a download that was given up on, while the system still
// goes on with the request, and the library then goes away by itself once the system lets go of it.
#include <afxwin.h>

#include <winsock2.h>

#include <atomic>
#include <cstdio>
#include <functional>
#include <thread>

namespace
{

constexpr DWORD kTimeout = 500;
// Long after the download has given up; far shorter than the host's patience.
constexpr DWORD kServerSilence = 2000, kPatience = 20'000;

// Under Wine a crash on another thread may otherwise end the process with 0.
LONG WINAPI ReportCrash(EXCEPTION_POINTERS* crash)
{
    std::printf("FAILED: a crash at %p\n", crash->ExceptionRecord->ExceptionAddress);
    std::fflush(stdout);
    ::TerminateProcess(::GetCurrentProcess(), 3);
    return EXCEPTION_EXECUTE_HANDLER;
}

bool Check(bool holds, const char* what)
{
    std::printf("%s: %s\n", holds ? "ok" : "FAILED", what);
    return holds;
}

// Accepts one connection, says nothing for a while, and then answers.
class LateServer
{
public:
    LateServer() : m_listener(::socket(AF_INET, SOCK_STREAM, 0))
    {
        sockaddr_in address{.sin_family = AF_INET};
        address.sin_addr.s_addr = ::htonl(INADDR_LOOPBACK);
        int size = sizeof address;
        ::bind(m_listener, reinterpret_cast<sockaddr*>(&address), size);
        ::listen(m_listener, 1);
        ::getsockname(m_listener, reinterpret_cast<sockaddr*>(&address), &size);
        m_port = ::ntohs(address.sin_port);
        m_thread = std::thread([this] {
            const SOCKET client = ::accept(m_listener, nullptr, nullptr);
            ::Sleep(kServerSilence);
            const char reply[] = "HTTP/1.0 200 OK\r\nContent-Length: 5\r\n\r\nlate.";
            ::send(client, reply, sizeof reply - 1, 0);
            ::closesocket(client);
            m_ended = true;
        });
    }

    ~LateServer()
    {
        ::closesocket(m_listener);
        m_thread.join();
    }

    int Port() const { return m_port; }
    bool Ended() const { return m_ended; }

private:
    SOCKET m_listener;
    int m_port = 0;
    std::atomic<bool> m_ended = false;
    std::thread m_thread;
};

void PumpFor(DWORD milliseconds, const std::function<bool()>& done)
{
    for (const ULONGLONG end = ::GetTickCount64() + milliseconds; !done() && ::GetTickCount64() < end;)
    {
        MSG message;
        while (::PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE))
            ::DispatchMessageA(&message);
        ::MsgWaitForMultipleObjects(0, nullptr, FALSE, 10, QS_ALLINPUT);
    }
}

// The server answers long after the download has given up on it, and after the host has unloaded the library.
bool UnloadsAfterADownloadGivenUp(const char* scheme)
{
    using Download = HRESULT (*)(CString, CString, bool, CWnd*);
    HMODULE library = ::LoadLibraryA("quillex.dll");
    const auto download = reinterpret_cast<Download>(
        reinterpret_cast<void*>(::GetProcAddress(library, "_Z12DownloadFile7CStringS_bP4CWnd")));
    auto* const timeout = reinterpret_cast<DWORD*>(::GetProcAddress(library, "g_dwDownloadTimeout"));
    if (!Check(download && timeout, "the download is exported"))
        return false;
    *timeout = kTimeout;

    char folder[MAX_PATH] = "";
    ::GetTempPathA(MAX_PATH, folder);
    const CString target = CString(folder) + "unloading-host.bin";
    LateServer server;
    CString address;
    address.Format("%s://127.0.0.1:%d/file", scheme, server.Port());
    const bool failed = download(address, target, true, nullptr) == E_FAIL;
    ::FreeLibrary(library);
    PumpFor(kPatience, [&] { return server.Ended() && !::GetModuleHandleA("quillex.dll"); });
    // A call into the unloaded code would come while the system takes the end of the reply; nothing tells when it has.
    constexpr DWORD kAfterTheEnd = 1500;
    PumpFor(kAfterTheEnd, [] { return false; });
    ::DeleteFileA(target);
    std::printf("%s:\n", scheme);
    return Check(failed, "the download fails") && Check(server.Ended(), "the server answered") &&
           Check(!::GetModuleHandleA("quillex.dll"), "the library goes, once the system lets go of it");
}

} // namespace

int main()
{
    ::SetUnhandledExceptionFilter(ReportCrash);
    CWinApp application;
    WSADATA winsock;
    ::WSAStartup(MAKEWORD(2, 2), &winsock);
    ::CoInitialize(nullptr);
    // The second address is one that the library leaves to urlmon.
    return UnloadsAfterADownloadGivenUp("http") && UnloadsAfterADownloadGivenUp("https") ? 0 : 1;
}
