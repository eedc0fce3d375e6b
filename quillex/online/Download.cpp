#include "Download.h"

#include "CDDB.h"
#include "HTTPSocket.h"
#include "HttpReply.h"

#include <quillex/foundation/Paths.h>
#include <quillex/foundation/ProgressDialog.h>
#include <quillex/foundation/Text.h>
#include <quillex/resources/resource.h>

#include <atlcomcli.h>
#include <urlmon.h>
#include <wininet.h>

#include <atomic>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

DWORD g_dwDownloadTimeout = 30'000;

namespace
{

constexpr std::string_view kPlainHttp = "http://";
constexpr std::string_view kSecureHttp = "https://";
constexpr int kHttpPort = 80;
// How often a transfer that waits for bytes lets the user press Cancel, and how often a transfer that receives them
// reports its progress at least.
constexpr DWORD kPollInterval = 50;
// A new percentage is shown no sooner than this after the last; more often would only slow a fast transfer down.
constexpr ULONGLONG kShortestReport = 20;
// Large reads keep a fast transfer from spending its time in calls.
constexpr int kReceiveStep = 1024 * 1024;
constexpr int kReceiveBuffer = 4 * 1024 * 1024;

// While its server is silent, urlmon calls back nothing, and its wait lets none of this thread's messages through, so
// neither a time-out nor Cancel can act on this thread. This watch stops the binding from a thread of its own once the
// silence has lasted longer than the time-out.
class SilenceWatch
{
public:
    explicit SilenceWatch(DWORD limit) : m_limit(limit), m_thread([this] { Watch(); }) {}
    SilenceWatch(const SilenceWatch&) = delete;

    ~SilenceWatch()
    {
        ::SetEvent(m_stop.Get());
        m_thread.join();
    }

    void Bind(IBinding* binding)
    {
        const std::lock_guard lock(m_mutex);
        m_binding = binding;
    }

    void Heard() { m_lastHeard = ::GetTickCount64(); }
    bool Expired() const { return m_expired; }

private:
    // Before the binding is known it cannot be stopped, so the watch asks again after this long.
    static constexpr DWORD kRetry = 50;

    void Watch()
    {
        for (DWORD wait = m_limit; ::WaitForSingleObject(m_stop.Get(), wait) == WAIT_TIMEOUT;)
        {
            const ULONGLONG quiet = ::GetTickCount64() - m_lastHeard;
            wait = static_cast<DWORD>(m_limit - std::min<ULONGLONG>(quiet, m_limit));
            if (quiet < m_limit)
                continue;
            m_expired = true;
            const std::lock_guard lock(m_mutex);
            if (m_binding && SUCCEEDED(m_binding->Abort()))
                return;
            wait = kRetry;
        }
    }

    const DWORD m_limit;
    std::atomic<ULONGLONG> m_lastHeard = ::GetTickCount64();
    std::atomic<bool> m_expired = false;
    std::mutex m_mutex;
    CComPtr<IBinding> m_binding;
    const qx::UniqueHandle m_stop{::CreateEventA(nullptr, TRUE, FALSE, nullptr)};
    std::thread m_thread;
};

bool HasScheme(std::string_view url, std::string_view scheme)
{
    return url.size() >= scheme.size() && std::equal(scheme.begin(), scheme.end(), url.begin(),
                                                     [](char a, char b) { return a == std::tolower(BYTE(b)); });
}

// A report without the new address leaves nothing to judge.
bool IsWebAddress(LPCWSTR url)
{
    if (!url)
        return true;
    const CString text(url);
    return HasScheme(text.View(), kPlainHttp) || HasScheme(text.View(), kSecureHttp);
}

// Long enough for the thread that let go of the library to have returned out of its code.
constexpr DWORD kLetGoDelay = 200;

DWORD WINAPI LetGoLater(void* library)
{
    ::Sleep(kLetGoDelay);
    ::FreeLibraryAndExitThread(static_cast<HMODULE>(library), 0);
}

// The library may be unloaded while urlmon still holds a callback of a download that was given up on; that callback
// keeps it loaded. When urlmon lets go of it after the call, the library is let go by a thread of its own a moment
// later, so that urlmon's thread is no longer in the library's code when it is unloaded; that thread holds the library
// until it ends, and never returns into it.
void LetGoOfLibrary(HMODULE library, bool duringCall)
{
    if (duringCall)
    {
        ::FreeLibrary(library);
        return;
    }
    if (const HANDLE thread = ::CreateThread(nullptr, 0, &LetGoLater, library, 0, nullptr))
        ::CloseHandle(thread);
}

// Counts its references, because urlmon may hold it after a download that was given up on has returned; until then it
// holds the library.
struct MyURLDownloadCallback final : IBindStatusCallback, IHttpNegotiate
{
    explicit MyURLDownloadCallback(CProgressDialog* progress) : m_pProgress(progress)
    {
        ::GetModuleHandleExA(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS, reinterpret_cast<const char*>(&LetGoOfLibrary),
                             &m_library);
    }

    MyURLDownloadCallback(const MyURLDownloadCallback&) = delete;

    // urlmon tells the status of an HTTP reply only through the second interface. Without it an error page would pass
    // for the file.
    STDMETHODIMP QueryInterface(REFIID id, void** object) override
    {
        if (!object)
            return E_POINTER;
        *object = nullptr;
        if (id == IID_IHttpNegotiate)
            *object = static_cast<IHttpNegotiate*>(this);
        else if (id == IID_IUnknown || id == IID_IBindStatusCallback)
            *object = static_cast<IBindStatusCallback*>(this);
        if (!*object)
            return E_NOINTERFACE;
        AddRef();
        return S_OK;
    }

    STDMETHODIMP_(ULONG) AddRef() override { return ++m_references; }
    STDMETHODIMP_(ULONG) Release() override
    {
        const ULONG left = --m_references;
        if (left == 0)
        {
            const HMODULE library = m_library;
            const bool duringCall = m_inCall;
            delete this;
            LetGoOfLibrary(library, duringCall);
        }
        return left;
    }

    STDMETHODIMP BeginningTransaction(LPCWSTR, LPCWSTR, DWORD, LPWSTR* extraHeaders) override
    {
        if (extraHeaders)
            *extraHeaders = nullptr;
        return S_OK;
    }

    STDMETHODIMP OnResponse(DWORD status, LPCWSTR headers, LPCWSTR, LPWSTR* extraHeaders) override
    {
        if (extraHeaders)
            *extraHeaders = nullptr;
        m_status = status;
        m_announced = AnnouncedLength(headers);
        return S_OK;
    }

    STDMETHODIMP OnStartBinding(DWORD, IBinding* binding) override
    {
        const std::lock_guard lock(m_mutex);
        m_binding = binding;
        if (m_pWatch)
            m_pWatch->Bind(binding);
        return E_NOTIMPL;
    }

    STDMETHODIMP GetPriority(LONG*) override { return E_NOTIMPL; }
    STDMETHODIMP OnLowResource(DWORD) override { return E_NOTIMPL; }
    STDMETHODIMP OnStopBinding(HRESULT, LPCWSTR) override { return E_NOTIMPL; }

    // A download is the host's file, not a page to keep.
    STDMETHODIMP GetBindInfo(DWORD* flags, BINDINFO*) override
    {
        if (flags)
            *flags |= BINDF_NOWRITECACHE | BINDF_GETNEWESTVERSION | BINDF_PRAGMA_NO_CACHE;
        return S_OK;
    }

    STDMETHODIMP OnDataAvailable(DWORD, DWORD, FORMATETC*, STGMEDIUM*) override { return E_NOTIMPL; }
    STDMETHODIMP OnObjectAvailable(REFIID, IUnknown*) override { return E_NOTIMPL; }

    STDMETHODIMP OnProgress(ULONG progress, ULONG progressMax, ULONG status, LPCWSTR text) override
    {
        const std::lock_guard lock(m_mutex);
        if (m_given)
            return E_ABORT;
        if (m_pWatch)
            m_pWatch->Heard();
        // urlmon would follow a redirect to a file of this machine, and copy it over the host's file.
        if (status == BINDSTATUS_REDIRECTING && (++m_redirects > web::kMostRedirects || !IsWebAddress(text)))
        {
            m_bFailed = true;
            if (m_binding)
                m_binding->Abort();
            return E_ABORT;
        }
        m_bDone |= status == BINDSTATUS_ENDDOWNLOADDATA && !m_bCancelled;
        if (status == BINDSTATUS_BEGINDOWNLOADDATA || status == BINDSTATUS_DOWNLOADINGDATA)
            m_counted = progress == progressMax ? std::optional<ULONGLONG>(progress) : std::nullopt;
        if (!m_pProgress)
            return S_OK;
        return AfxCallGuarded(E_FAIL, [&] {
            Show(progress, progressMax, status);
            return Poll() ? E_ABORT : S_OK;
        });
    }

    // Whether the user has cancelled, once the end of the data was not yet reported.
    bool Poll()
    {
        const std::lock_guard lock(m_mutex);
        if (m_pProgress)
            m_bCancelled |=
                AfxCallGuarded(false, [&] { return m_pProgress->CheckCancelButton() != FALSE; }) && !m_bDone;
        return m_bCancelled;
    }

    // Under Wine urlmon copies a file of this machine without reporting the end of its data. Its own success, with as
    // many bytes saved as it counted in all, is that end.
    void EndedWith(HRESULT result, ULONGLONG saved)
    {
        const std::lock_guard lock(m_mutex);
        m_bDone |= SUCCEEDED(result) && !m_bCancelled && m_counted == saved;
    }

    // The outcome is written only here and in the reports above.
    void Fail()
    {
        const std::lock_guard lock(m_mutex);
        m_bFailed = true;
    }

    bool Done()
    {
        const std::lock_guard lock(m_mutex);
        return m_bDone;
    }

    bool Failed()
    {
        const std::lock_guard lock(m_mutex);
        return m_bFailed;
    }

    bool Cancelled()
    {
        const std::lock_guard lock(m_mutex);
        return m_bCancelled;
    }

    void Show(ULONG progress, ULONG progressMax, ULONG status) const
    {
        if (status == BINDSTATUS_DOWNLOADINGDATA)
        {
            m_pProgress->SetPos(
                progressMax == 0 ? 0 : static_cast<int>(100ULL * std::min(progress, progressMax) / progressMax));
            m_pProgress->SetStatus(CResString(IDS_DOWNLOAD_RUNNING));
        }
        else if (status == BINDSTATUS_ENDDOWNLOADDATA)
            m_pProgress->SetStatus(CResString(IDS_DOWNLOAD_ENDING));
        else if (!m_bDone && !m_bCancelled)
            m_pProgress->SetStatus(CResString(IDS_DOWNLOAD_STARTING));
    }

    void DetachWatch()
    {
        const std::lock_guard lock(m_mutex);
        m_pWatch = nullptr;
    }

    // After the call urlmon may still report, to a dialog and a watch that are gone; it is told to stop.
    void GiveUp()
    {
        const std::lock_guard lock(m_mutex);
        m_binding.Release();
        m_given = true;
        m_pProgress = nullptr;
        m_pWatch = nullptr;
    }

    // Gives back the call's own reference. When urlmon still holds one, its last release comes after the call.
    void EndCall()
    {
        m_inCall = m_references == 1;
        Release();
    }

    static std::optional<ULONGLONG> AnnouncedLength(LPCWSTR headers)
    {
        if (!headers)
            return std::nullopt;
        // The blank line that ends them may be left out.
        std::string text(CString(headers).View());
        if (!text.ends_with("\r\n\r\n"))
            text += text.ends_with("\r\n") ? "\r\n" : "\r\n\r\n";
        web::ReplyReader reader(nullptr);
        reader.Take(text);
        // urlmon saves a body that it decodes, which is longer than the length given.
        const std::optional<std::string> coding = reader.Header("Content-Encoding");
        if (coding && !coding->empty() && CString(coding->c_str()).CompareNoCase("identity") != 0)
            return std::nullopt;
        return reader.Length();
    }

    CProgressDialog* m_pProgress = nullptr;
    SilenceWatch* m_pWatch = nullptr;
    // Of the HTTP reply, which an address of another kind does not have. A reply without a status line has 0.
    std::optional<DWORD> m_status;
    // The length of the body as it is saved, when the reply tells it.
    std::optional<ULONGLONG> m_announced;

private:
    ~MyURLDownloadCallback() = default;

    bool m_bDone = false;
    bool m_bCancelled = false;
    // A redirect too many, or a reply that did not arrive whole.
    bool m_bFailed = false;
    // The bytes of the data when the last report counted all of them.
    std::optional<ULONGLONG> m_counted;

    std::atomic<ULONG> m_references = 1;
    HMODULE m_library = nullptr;
    std::recursive_mutex m_mutex;
    CComPtr<IBinding> m_binding;
    bool m_given = false;
    std::atomic<bool> m_inCall = true;
    int m_redirects = 0;
};

ULONGLONG FileLength(const char* path)
{
    WIN32_FILE_ATTRIBUTE_DATA data{};
    if (!::GetFileAttributesExA(path, GetFileExInfoStandard, &data))
        return 0;
    return ULONGLONG{data.nFileSizeHigh} << 32 | data.nFileSizeLow;
}

// Any other address goes through urlmon.
void ThroughUrlmon(const CString& url, const CString& part, MyURLDownloadCallback& callback)
{
    // A request given up on goes on in urlmon's code after the call, and after the host has unloaded this library,
    // which would take urlmon with it.
    HMODULE urlmon = nullptr;
    for (const char* system : {"urlmon.dll", "wininet.dll"})
        ::GetModuleHandleExA(GET_MODULE_HANDLE_EX_FLAG_PIN, system, &urlmon);
    HRESULT result = E_FAIL;
    {
        SilenceWatch watch(g_dwDownloadTimeout);
        callback.m_pWatch = &watch;
        result = ::URLDownloadToFileA(nullptr, url, part, 0, &callback);
        callback.DetachWatch();
        if (watch.Expired() && !callback.Done())
        {
            // The user may have pressed Cancel during the silence.
            callback.Poll();
            callback.Fail();
        }
    }
    // urlmon keeps a copy of a web page in the cache whatever it is told, and the entry goes by its address. The file
    // that urlmon names as its copy is never deleted: for a local address it is the source itself.
    if (IsWebAddress(url.Wide().c_str()))
        ::DeleteUrlCacheEntryA(url);
    else
        callback.EndedWith(result, FileLength(part));
    const std::optional<DWORD> status = callback.m_status;
    const bool succeeded = !status || (*status >= HTTP_STATUS_OK && *status < HTTP_STATUS_AMBIGUOUS);
    const bool whole = !callback.m_announced || FileLength(part) == *callback.m_announced;
    if (FAILED(result) || !succeeded || !whole || !PathExists(part))
        callback.Fail();
}

struct Address
{
    // As the Host header gives it.
    CString authority;
    CString host;
    int port = kHttpPort;
    CString path;
};

// Of an http address; nothing for one of another kind.
std::optional<Address> PlainHttp(std::string_view url)
{
    if (!HasScheme(url, kPlainHttp))
        return std::nullopt;
    url.remove_prefix(kPlainHttp.size());
    const size_t pathStart = std::min(url.find('/'), url.find('?'));
    std::string_view authority = url.substr(0, pathStart);
    std::string_view path = pathStart == url.npos ? "/" : url.substr(pathStart);
    path = path.substr(0, path.find('#'));
    // Credentials in the address are not sent.
    authority.remove_prefix(authority.rfind('@') + 1);
    Address address;
    address.authority = CString(authority);
    // An IPv6 address stands in brackets, with its colons.
    std::string_view host = authority;
    std::string_view port;
    if (authority.starts_with('['))
    {
        const size_t end = authority.find(']');
        if (end == authority.npos)
            return std::nullopt;
        host = authority.substr(1, end - 1);
        port = authority.substr(end + 1);
        if (!port.empty() && !port.starts_with(':'))
            return std::nullopt;
    }
    else if (const size_t colon = authority.rfind(':'); colon != authority.npos)
    {
        host = authority.substr(0, colon);
        port = authority.substr(colon);
    }
    if (!port.empty())
    {
        port.remove_prefix(1);
        if (port.empty() || port.size() > 5 || !std::ranges::all_of(port, [](char c) { return c >= '0' && c <= '9'; }))
            return std::nullopt;
        address.port = std::atoi(std::string(port).c_str());
    }
    if (host.empty() || address.port <= 0 || address.port > 0xFFFF ||
        std::ranges::any_of(authority, [](char c) { return BYTE(c) <= ' '; }))
        return std::nullopt;
    address.host = CString(host);
    address.path = path.starts_with('?') ? "/" + CString(path) : CString(path);
    return address;
}

// One exchange over the library's own connection, which tells far more than urlmon does under Wine: a reply without
// a status line, with broken chunks, or of another length than it gives, and every byte that arrives.
class Transfer
{
public:
    Transfer(MyURLDownloadCallback& callback, const CString& part) : m_callback(callback), m_part(part) {}

    // The next address after a redirect, or nothing when the transfer ended.
    std::optional<CString> Run(const CString& url, const Address& address)
    {
        Report(0, 0, BINDSTATUS_FINDINGRESOURCE);
        Report(0, 0, BINDSTATUS_CONNECTING);
        CHTTPSocket socket;
        if (Ended() || !web::ConnectToHost(socket, address.host, address.port, g_dwDownloadTimeout))
            return Fail();
        ::setsockopt(socket.m_hSocket, SOL_SOCKET, SO_RCVBUF, reinterpret_cast<const char*>(&kReceiveBuffer),
                     sizeof kReceiveBuffer);
        const CString request = "GET " + address.path + " HTTP/1.1\r\nHost: " + address.authority +
                                "\r\nAccept: */*\r\nConnection: close\r\nCache-Control: no-cache\r\n\r\n";
        Report(0, 0, BINDSTATUS_SENDINGREQUEST);
        if (Ended() || !socket.Send(request, request.GetLength()))
            return Fail();

        const qx::UniqueHandle file(
            ::CreateFileA(m_part, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
        if (file.Get() == INVALID_HANDLE_VALUE)
            return Fail();
        bool written = true;
        web::ReplyReader reader([&](std::string_view bytes) {
            DWORD done = 0;
            written &= ::WriteFile(file.Get(), bytes.data(), static_cast<DWORD>(bytes.size()), &done, nullptr) &&
                       done == bytes.size();
        });
        const web::ReplyReader::State state = Receive(socket, reader);
        if (state == web::ReplyReader::State::kWhole && reader.Redirects())
        {
            if (++m_redirects > web::kMostRedirects)
                return Fail();
            const CString next = web::RedirectTarget(url.View(), *reader.Header("Location")).c_str();
            Report(0, 0, BINDSTATUS_REDIRECTING, next);
            return next;
        }
        if (state == web::ReplyReader::State::kWhole && reader.Succeeded() && written)
        {
            const ULONG length = static_cast<ULONG>(reader.BodyBytes());
            Report(length, length, BINDSTATUS_ENDDOWNLOADDATA);
            return std::nullopt;
        }
        return Fail();
    }

private:
    web::ReplyReader::State Receive(CHTTPSocket& socket, web::ReplyReader& reader)
    {
        using State = web::ReplyReader::State;
        std::vector<char> piece(kReceiveStep);
        bool begun = false;
        ULONGLONG reported = 0;
        std::optional<ULONGLONG> percent;
        // Header bytes that drip count as news too, but they must all be there by then.
        const ULONGLONG headersDue = ::GetTickCount64() + ULONGLONG{CCDDB::kReplyTimeouts} * g_dwDownloadTimeout;
        for (ULONGLONG heard = ::GetTickCount64(); !Ended();)
        {
            if (reader.Current() == State::kHeaders && ::GetTickCount64() > headersDue)
                return State::kBroken;
            const int received =
                web::ReceiveWithin(socket, piece.data(), static_cast<int>(piece.size()), kPollInterval);
            if (received == SOCKET_ERROR && ::WSAGetLastError() == WSAETIMEDOUT)
            {
                if (m_callback.Poll() || ::GetTickCount64() - heard > g_dwDownloadTimeout)
                    return State::kBroken;
                continue;
            }
            heard = ::GetTickCount64();
            const State state =
                received > 0 ? reader.Take({piece.data(), size_t(received)}) : reader.End(received == 0);
            if (state == State::kBroken || (state == State::kWhole && !reader.Succeeded()))
                return state;
            if (reader.Current() == State::kHeaders || !reader.Succeeded())
                continue;
            const ULONG max = static_cast<ULONG>(reader.Length().value_or(0));
            const ULONG progress = static_cast<ULONG>(reader.BodyBytes());
            const ULONGLONG now = max == 0 ? 0 : 100ULL * std::min(progress, max) / max;
            const ULONGLONG since = heard - reported;
            if (!begun || state == State::kWhole || (now != percent && since >= kShortestReport) ||
                since >= kPollInterval)
            {
                Report(progress, max, begun ? BINDSTATUS_DOWNLOADINGDATA : BINDSTATUS_BEGINDOWNLOADDATA);
                if (!begun)
                    Report(progress, max, BINDSTATUS_DOWNLOADINGDATA);
                begun = true;
                reported = heard;
                percent = now;
            }
            if (state == State::kWhole)
                return state;
        }
        return State::kBroken;
    }

    void Report(ULONG progress, ULONG max, ULONG status, const CString& text = {})
    {
        if (!m_aborted)
            m_aborted = m_callback.OnProgress(progress, max, status, text.Wide().c_str()) == E_ABORT;
    }

    bool Ended() const { return m_aborted; }

    std::nullopt_t Fail()
    {
        m_callback.Fail();
        return std::nullopt;
    }

    MyURLDownloadCallback& m_callback;
    const CString m_part;
    int m_redirects = 0;
    bool m_aborted = false;
};

// Gives the address of a redirect to https, which urlmon follows; one to any other kind of address has failed.
std::optional<CString> OverOwnConnection(CString url, const CString& part, MyURLDownloadCallback& callback)
{
    WSADATA winsock;
    if (::WSAStartup(MAKEWORD(2, 2), &winsock) != 0)
    {
        callback.Fail();
        return std::nullopt;
    }
    Transfer transfer(callback, part);
    std::optional<CString> elsewhere;
    for (std::optional<Address> address; (address = PlainHttp(url.View()));)
    {
        const std::optional<CString> next = transfer.Run(url, *address);
        if (!next)
            break;
        url = *next;
        if (!PlainHttp(url.View()) && !callback.Failed())
            elsewhere = url;
    }
    if (!callback.Done() && !elsewhere)
        callback.Fail();
    ::WSACleanup();
    return elsewhere;
}

// Beside the target, so that replacing it is a rename on the same volume.
CString PartFileBeside(const CString& target)
{
    const int slash = std::max(target.ReverseFind('\\'), target.ReverseFind('/'));
    const CString folder = slash < 0 ? CString(".") : target.Left(slash + 1);
    char name[MAX_PATH] = "";
    if (!::GetTempFileNameA(folder, "qxd", 0, name))
        return {};
    return name;
}

} // namespace

HRESULT DownloadFile(CString url, CString file, bool, CWnd* owner)
{
    CProgressDialog progress(owner, IDS_DOWNLOAD_CAPTION);
    const CString part = PartFileBeside(file);
    auto* const callback = new MyURLDownloadCallback(&progress);
    if (part.IsEmpty())
        callback->Fail();
    else if (!PlainHttp(url.View()))
        ThroughUrlmon(url, part, *callback);
    else if (const std::optional<CString> elsewhere = OverOwnConnection(url, part, *callback))
        ThroughUrlmon(*elsewhere, part, *callback);
    callback->GiveUp();

    const bool succeeded = callback->Done() && !callback->Failed() &&
                           ::MoveFileExA(part, file, MOVEFILE_REPLACE_EXISTING | MOVEFILE_COPY_ALLOWED);
    const HRESULT result = succeeded ? S_OK : callback->Cancelled() ? E_ABORT : E_FAIL;
    callback->EndCall();
    if (!succeeded && !part.IsEmpty())
        ::DeleteFileA(part);
    return result;
}
