// The client's settings, errors and identity.
#include "Protocol.h"

#include <quillex/foundation/Shell.h>

#include <algorithm>

using namespace cddb;

namespace
{

constexpr int kBase64LineLength = 76;

// The hello string has no room for anything else.
CString LettersAndDigitsOnly(const char* name)
{
    CString result;
    for (const char* next; *name; name = next)
    {
        next = ::CharNextA(name);
        const CString character(name, static_cast<int>(next - name));
        result += ::IsCharAlphaNumericW(character.Wide()[0]) ? character : CString('_');
    }
    return result;
}

} // namespace

void (*CCDDB::c_pWriteLogCallback)(const char*) = nullptr;
CString CCDDB::c_strRetiredHosts[3];
CString CCDDB::c_strReplacementHost;
CString CCDDB::c_strLocalDBAddress;
const char CCDDB::m_base64tab[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

CCDDB::CCDDB() = default;

void CCDDB::SetProxyDetails(const CString& host, int port, const CString& user, const CString& password)
{
    m_strProxyHost = host;
    m_nProxyPort = port;
    m_strProxyUser = user;
    m_strProxyPassword = password;
}

DWORD CCDDB::GetLastError() const
{
    return m_dwMCIError ? m_dwMCIError : ::GetLastError();
}

CString CCDDB::GetErrorMessage() const
{
    const DWORD error = ::GetLastError();
    char mciText[MAXERRORLENGTH / 2] = "";
    if (m_dwMCIError)
        ::mciGetErrorStringA(m_dwMCIError, mciText, sizeof mciText);
    const CString text = m_dwMCIError ? CString(mciText) : SystemMessage(error);
    ::SetLastError(error);
    return text;
}

BOOL CCDDB::Accept()
{
    m_strLastResponse.Empty();
    return TRUE;
}

BOOL CCDDB::Refuse()
{
    m_dwMCIError = 0;
    ::SetLastError(WSAEPROTONOSUPPORT);
    return FALSE;
}

void CCDDB::WriteLog(const char* text)
{
    // A host that writes the line to a file would wipe out the reason for the failure.
    const DWORD error = ::GetLastError();
    if (c_pWriteLogCallback)
        c_pWriteLogCallback(text);
    ::SetLastError(error);
}

void CCDDB::UpdateServer(CCDDBSite& site)
{
    const auto occurs = [&](const CString& pattern) {
        return !pattern.IsEmpty() && site.m_strAddress.Find(pattern) >= 0;
    };
    if (!c_strReplacementHost.IsEmpty() && std::ranges::any_of(c_strRetiredHosts, occurs))
        site.m_strAddress = c_strReplacementHost;
}

CString CCDDB::GetHelloCommand()
{
    return Formatted("hello=%s+%s+%s+%s&proto=%d", GetUserNameA(), GetHostName(), m_strProductName, m_strProductVersion,
                     m_nProtocolVersion);
}

CString CCDDB::GetUserNameA()
{
    char name[MAX_PATH];
    DWORD size = sizeof name;
    return ::GetUserNameA(name, &size) ? LettersAndDigitsOnly(name) : "Unknown";
}

CString CCDDB::GetHostName()
{
    char name[MAX_PATH];
    return ::gethostname(name, sizeof name) == 0 ? LettersAndDigitsOnly(name) : "Unknown";
}

CString CCDDB::GetProxyHeader(const CString& host)
{
    if (m_strProxyUser.IsEmpty())
        return Formatted("Host: %s", host);

    const CString credentials = Formatted("%s:%s", m_strProxyUser, m_strProxyPassword);
    const int size = Base64BufferSize(credentials.GetLength());
    CString encoded;
    EncodeBase64(credentials, credentials.GetLength(), encoded.GetBuffer(size), size, nullptr);
    encoded.ReleaseBuffer();
    encoded.Replace("\r\n", "");
    return Formatted("Proxy-Authorization: Basic %s\r\nHost: %s", encoded, host);
}

// The characters, their line ends, and the terminating zero.
int CCDDB::Base64BufferSize(int length)
{
    const int characters = (length + 2) / 3 * 4;
    return characters + 2 * characters / kBase64LineLength + 3;
}

BOOL CCDDB::EncodeBase64(const char* source, int length, char* target, int targetSize, int* written)
{
    CString text;
    for (int at = 0; at < length; at += 3)
    {
        if (at > 0 && at / 3 * 4 % kBase64LineLength == 0)
            text += "\r\n";
        const int count = std::min(length - at, 3);
        BYTE bytes[3] = {};
        std::copy_n(source + at, count, bytes);
        const int bits = bytes[0] << 16 | bytes[1] << 8 | bytes[2];
        for (int i = 0; i < 4; ++i)
            text += i <= count ? m_base64tab[bits >> 6 * (3 - i) & 0x3F] : '=';
    }
    text += "\r\n";

    if (text.GetLength() >= targetSize)
        return FALSE;
    std::copy_n(text.GetString(), text.GetLength() + 1, target);
    if (written)
        *written = text.GetLength();
    return TRUE;
}
