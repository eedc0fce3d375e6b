#include <afxinet.h>
#include <afxwin.h>

namespace
{

template <class Result>
Result Checked(Result result)
{
    if (!result)
        throw new CInternetException(::GetLastError());
    return result;
}

} // namespace

IMPLEMENT_DYNAMIC(CInternetException, CException)

CString CInternetException::Describe() const
{
    char text[512] = "";
    ::FormatMessageA(FORMAT_MESSAGE_FROM_HMODULE | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
                     ::GetModuleHandleA("wininet.dll"), m_dwError, 0, text, sizeof text, nullptr);
    return text;
}

IMPLEMENT_DYNAMIC(CInternetFile, CStdioFile)

UINT CInternetFile::Read(void* buffer, UINT count)
{
    DWORD read = 0;
    Checked(::InternetReadFile(m_file.Get(), buffer, count, &read));
    return read;
}

ULONGLONG CInternetFile::GetLength() const
{
    DWORD available = 0;
    Checked(::InternetQueryDataAvailable(m_file.Get(), &available, 0, 0));
    return available;
}

void CInternetFile::Close()
{
    m_file.Reset();
    m_connection.Reset();
}

IMPLEMENT_DYNAMIC(CInternetSession, CObject)

CInternetSession::CInternetSession(const char* agent, DWORD_PTR, DWORD accessType, const char* proxy,
                                   const char* proxyBypass, DWORD flags)
    : m_session(Checked(::InternetOpenA(agent ? agent : AfxGetAppName(), accessType, proxy, proxyBypass, flags)))
{}

BOOL CInternetSession::SetOption(DWORD option, DWORD value)
{
    m_options.emplace_back(option, value);
    return ::InternetSetOptionA(m_session.Get(), option, &value, sizeof value);
}

// Step by step rather than with InternetOpenUrl, because under Wine a request does not inherit the session's time-outs.
CStdioFile* CInternetSession::OpenURL(const char* url, DWORD_PTR context, DWORD flags)
{
    // A length without a buffer asks for a pointer into the url.
    URL_COMPONENTSA parts{.dwStructSize = sizeof parts, .dwHostNameLength = 1, .dwUrlPathLength = 1};
    Checked(::InternetCrackUrlA(url, 0, 0, &parts));
    // The transfer flags are the framework's own and mean something else to WinINet.
    flags &= ~(INTERNET_FLAG_TRANSFER_ASCII | INTERNET_FLAG_TRANSFER_BINARY);
    if (parts.nScheme == INTERNET_SCHEME_HTTPS)
        flags |= INTERNET_FLAG_SECURE;

    UniqueInternetHandle connection(
        Checked(::InternetConnectA(m_session.Get(), CString(parts.lpszHostName, parts.dwHostNameLength), parts.nPort,
                                   nullptr, nullptr, INTERNET_SERVICE_HTTP, 0, context)));
    UniqueInternetHandle request(
        Checked(::HttpOpenRequestA(connection.Get(), nullptr, CString(parts.lpszUrlPath, parts.dwUrlPathLength),
                                   nullptr, nullptr, nullptr, flags, context)));
    for (auto [option, value] : m_options)
        ::InternetSetOptionA(request.Get(), option, &value, sizeof value);
    Checked(::HttpSendRequestA(request.Get(), nullptr, 0, nullptr, 0));
    return new CInternetFile(std::move(connection), std::move(request));
}
