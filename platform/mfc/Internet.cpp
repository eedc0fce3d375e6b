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
}

IMPLEMENT_DYNAMIC(CInternetSession, CObject)

CInternetSession::CInternetSession(const char* agent, DWORD_PTR, DWORD accessType, const char* proxy,
                                   const char* proxyBypass, DWORD flags)
    : m_session(Checked(::InternetOpenA(agent ? agent : AfxGetAppName(), accessType, proxy, proxyBypass, flags)))
{}

BOOL CInternetSession::SetOption(DWORD option, DWORD value)
{
    return ::InternetSetOptionA(m_session.Get(), option, &value, sizeof value);
}

CStdioFile* CInternetSession::OpenURL(const char* url, DWORD_PTR context, DWORD flags)
{
    // The transfer flags are the framework's own and mean something else to WinINet.
    flags &= ~(INTERNET_FLAG_TRANSFER_ASCII | INTERNET_FLAG_TRANSFER_BINARY);
    return new CInternetFile(Checked(::InternetOpenUrlA(m_session.Get(), url, nullptr, 0, flags, context)));
}
