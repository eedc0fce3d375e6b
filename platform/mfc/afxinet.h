// Reading from an address through WinINet.
#pragma once

#include <afx.h>

#include <wininet.h>

class AFX_API CInternetException : public CException
{
    DECLARE_DYNAMIC(CInternetException)
public:
    explicit CInternetException(DWORD error) : m_dwError(error) {}

    DWORD m_dwError;

protected:
    CString Describe() const override;
};

using UniqueInternetHandle = qx::Unique<HINTERNET, ::InternetCloseHandle>;

// Can only be read. A failure throws a CInternetException.
class AFX_API CInternetFile : public CStdioFile
{
    DECLARE_DYNAMIC(CInternetFile)
public:
    CInternetFile(UniqueInternetHandle connection, UniqueInternetHandle file)
        : m_connection(std::move(connection)), m_file(std::move(file))
    {}

    UINT Read(void* buffer, UINT count) override;
    // What can be read at once.
    ULONGLONG GetLength() const override;
    void Close() override;

private:
    UniqueInternetHandle m_connection;
    UniqueInternetHandle m_file;
};

class AFX_API CInternetSession : public CObject
{
    DECLARE_DYNAMIC(CInternetSession)
public:
    // Without an agent name it is the application's.
    explicit CInternetSession(const char* agent = nullptr, DWORD_PTR context = 1,
                              DWORD accessType = INTERNET_OPEN_TYPE_PRECONFIG, const char* proxy = nullptr,
                              const char* proxyBypass = nullptr, DWORD flags = 0);

    BOOL SetOption(DWORD option, DWORD value);
    // For http and https only. The caller deletes the file, before the session. A failure throws a CInternetException.
    CStdioFile* OpenURL(const char* url, DWORD_PTR context = 1, DWORD flags = INTERNET_FLAG_TRANSFER_ASCII);
    void Close() { m_session.Reset(); }

private:
    UniqueInternetHandle m_session;
    std::vector<std::pair<DWORD, DWORD>> m_options;
};
