// Sending a record to a server.
#include "HttpReply.h"
#include "Protocol.h"

#include <curl/curl.h>

using namespace cddb;

namespace
{

constexpr long kVerifyHostName = 2;
// A submission never took longer than this, connection included, and takes less when the client's replies must.
constexpr ULONGLONG kLongestTransfer = 5000;

using Headers = qx::Unique<curl_slist*, curl_slist_free_all>;

void AddHeader(Headers& headers, const char* name, CString value)
{
    value.Replace('\r', ' ');
    value.Replace('\n', ' ');
    // libcurl drops a header without a value, unless it is written with a semicolon.
    const CString line = CString(value).Trim().IsEmpty() ? name + CString(';') : name + (": " + value);
    curl_slist* const list = curl_slist_append(headers.Get(), line);
    if (!list)
        AfxThrowMemoryException();
    headers.Release();
    headers.Reset(list);
}

// With the HTTP status of the reply, 0 when none came.
std::pair<CURLcode, long> Post(const CString& address, const Headers& headers, const CString& body, CCDDB& client)
{
    const qx::Unique<CURL*, curl_easy_cleanup> transfer(curl_easy_init());
    CURL* const curl = transfer.Get();
    if (!curl)
        return {CURLE_FAILED_INIT, 0};
    curl_easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(curl, CURLOPT_MAXREDIRS, long{web::kMostRedirects});
    curl_easy_setopt(curl, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(curl, CURLOPT_SSL_VERIFYHOST, kVerifyHostName);
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, &CCDDB::CurlWriteCallback);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &client);
    // libcurl takes 0 for no limit.
    const ULONGLONG limit = std::clamp<ULONGLONG>(WholeReply(client.GetTimeout()), 1, kLongestTransfer);
    curl_easy_setopt(curl, CURLOPT_TIMEOUT_MS, static_cast<long>(limit));
    curl_easy_setopt(curl, CURLOPT_URL, address.GetString());
    curl_easy_setopt(curl, CURLOPT_POSTFIELDS, body.GetString());
    curl_easy_setopt(curl, CURLOPT_POSTFIELDSIZE_LARGE, curl_off_t{body.GetLength()});
    curl_easy_setopt(curl, CURLOPT_HTTPHEADER, headers.Get());
    const CURLcode result = curl_easy_perform(curl);
    long status = 0;
    curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &status);
    return {result, status};
}

} // namespace

size_t CCDDB::CurlWriteCallback(char* data, size_t size, size_t count, void* user)
{
    return AfxCallGuarded(size_t{0}, [&] { return static_cast<CCDDB*>(user)->WriteCallback(data, size, count); });
}

// Taking less than was offered ends the transfer.
UINT CCDDB::WriteCallback(char* data, UINT size, UINT count)
{
    if (m_strSubmitReply.GetLength() > kLongestText)
        return 0;
    m_strSubmitReply.Append(data, count);
    return size * count;
}

BOOL CCDDB::Submit(CCDDBSite& site, const CString& category, const CString& userEmail, CCDDBRecord& record,
                   const CString& note, int submit)
{
    UpdateServer(site);
    Headers headers;
    AddHeader(headers, "Category", category);
    AddHeader(headers, "Discid", Formatted("%08x", record.m_dwDiscID));
    AddHeader(headers, "User-Email", userEmail);
    AddHeader(headers, "Submit-Mode", submit ? "submit" : "test");
    AddHeader(headers, "X-Cddbd-Note", note);

    m_strSubmitReply.Empty();
    // Without a host libcurl would take the path's first part for one.
    if (site.m_strAddress.IsEmpty())
        return Refuse();
    const auto [result, status] =
        Post("http://" + HostAndPort(site) + site.m_strPath, headers, FormRecordText(record), *this);
    if (result != CURLE_OK)
        return Refuse();
    // An error page is no acceptance, however much it looks like one.
    if (status < 200 || status >= 300)
    {
        m_strLastResponse = m_strSubmitReply;
        return Refuse();
    }
    return ParseSubmitBody(m_strSubmitReply.GetBuffer()) || Refuse();
}
