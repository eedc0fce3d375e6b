#include "Download.h"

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

DWORD g_dwDownloadTimeout = 30'000;

namespace
{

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

// Lives on the stack for the length of one download, so it counts no references.
struct MyURLDownloadCallback final : IBindStatusCallback, IHttpNegotiate
{
    // urlmon tells the status of an HTTP reply only through the second interface. Without it an error page would pass
    // for the file.
    STDMETHODIMP QueryInterface(REFIID id, void** object) override
    {
        if (!object)
            return E_POINTER;
        *object = id == IID_IHttpNegotiate ? static_cast<IHttpNegotiate*>(this) : nullptr;
        return *object ? S_OK : E_NOTIMPL;
    }

    STDMETHODIMP BeginningTransaction(LPCWSTR, LPCWSTR, DWORD, LPWSTR* extraHeaders) override
    {
        if (extraHeaders)
            *extraHeaders = nullptr;
        return S_OK;
    }

    STDMETHODIMP OnResponse(DWORD status, LPCWSTR, LPCWSTR, LPWSTR* extraHeaders) override
    {
        if (extraHeaders)
            *extraHeaders = nullptr;
        m_status = status;
        return S_OK;
    }

    STDMETHODIMP_(ULONG) AddRef() override { return 0; }
    STDMETHODIMP_(ULONG) Release() override { return 0; }
    STDMETHODIMP OnStartBinding(DWORD, IBinding* binding) override
    {
        if (m_pWatch)
            m_pWatch->Bind(binding);
        return E_NOTIMPL;
    }

    STDMETHODIMP GetPriority(LONG*) override { return E_NOTIMPL; }
    STDMETHODIMP OnLowResource(DWORD) override { return E_NOTIMPL; }
    STDMETHODIMP OnStopBinding(HRESULT, LPCWSTR) override { return E_NOTIMPL; }
    STDMETHODIMP GetBindInfo(DWORD*, BINDINFO*) override { return E_NOTIMPL; }
    STDMETHODIMP OnDataAvailable(DWORD, DWORD, FORMATETC*, STGMEDIUM*) override { return E_NOTIMPL; }
    STDMETHODIMP OnObjectAvailable(REFIID, IUnknown*) override { return E_NOTIMPL; }

    STDMETHODIMP OnProgress(ULONG progress, ULONG progressMax, ULONG status, LPCWSTR) override
    {
        if (m_pWatch)
            m_pWatch->Heard();
        m_bDone |= status == BINDSTATUS_ENDDOWNLOADDATA && !m_bCancelled;
        if (status == BINDSTATUS_BEGINDOWNLOADDATA || status == BINDSTATUS_DOWNLOADINGDATA)
            m_nAnnounced = progressMax;
        if (!m_pProgress)
            return S_OK;
        return AfxCallGuarded(E_FAIL, [&] {
            Show(progress, progressMax, status);
            m_bCancelled |= m_pProgress->CheckCancelButton() && !m_bDone;
            return m_bCancelled ? E_ABORT : S_OK;
        });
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

    CProgressDialog* m_pProgress = nullptr;
    bool m_bDone = false;
    bool m_bCancelled = false;
    // The length that the server promised; 0 when it gave none.
    ULONG m_nAnnounced = 0;
    SilenceWatch* m_pWatch = nullptr;
    // Of the HTTP reply, which an address of another kind does not have. A reply without a status line has 0.
    std::optional<DWORD> m_status;
};

// A connection that breaks off can look like the end of the data.
bool HasArrived(const char* path, ULONG announced)
{
    CFileFind find;
    if (!PathExists(path) || !find.FindFile(path))
        return false;
    find.FindNextFile();
    return find.GetLength() >= announced;
}

} // namespace

HRESULT DownloadFile(CString url, CString file, bool, CWnd* owner)
{
    CProgressDialog progress(owner, IDS_DOWNLOAD_CAPTION);
    MyURLDownloadCallback callback;
    callback.m_pProgress = &progress;
    HRESULT result = E_FAIL;
    {
        SilenceWatch watch(g_dwDownloadTimeout);
        callback.m_pWatch = &watch;
        result = ::URLDownloadToFileA(nullptr, url, file, 0, &callback);
        callback.m_pWatch = nullptr;
        if (watch.Expired() && !callback.m_bDone)
        {
            // The user may have pressed Cancel during the silence.
            callback.m_bCancelled |= AfxCallGuarded(false, [&] { return progress.CheckCancelButton() != FALSE; });
            return callback.m_bCancelled ? E_ABORT : E_FAIL;
        }
    }
    const std::optional<DWORD> status = callback.m_status;
    const bool succeeded = !status || (*status >= HTTP_STATUS_OK && *status < HTTP_STATUS_AMBIGUOUS);
    if (callback.m_bDone && SUCCEEDED(result) && succeeded && HasArrived(file, callback.m_nAnnounced))
        return S_OK;
    return callback.m_bCancelled ? E_ABORT : E_FAIL;
}
