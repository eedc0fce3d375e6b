#include "Download.h"

#include <quillex/foundation/Paths.h>
#include <quillex/foundation/ProgressDialog.h>
#include <quillex/foundation/Text.h>
#include <quillex/resources/resource.h>

#include <urlmon.h>

namespace
{

// Lives on the stack for the length of one download, so it counts no references.
struct MyURLDownloadCallback final : IBindStatusCallback
{
    STDMETHODIMP QueryInterface(REFIID, void** object) override
    {
        if (object)
            *object = nullptr;
        return E_NOTIMPL;
    }

    STDMETHODIMP_(ULONG) AddRef() override { return 0; }
    STDMETHODIMP_(ULONG) Release() override { return 0; }
    STDMETHODIMP OnStartBinding(DWORD, IBinding*) override { return E_NOTIMPL; }
    STDMETHODIMP GetPriority(LONG*) override { return E_NOTIMPL; }
    STDMETHODIMP OnLowResource(DWORD) override { return E_NOTIMPL; }
    STDMETHODIMP OnStopBinding(HRESULT, LPCWSTR) override { return E_NOTIMPL; }
    STDMETHODIMP GetBindInfo(DWORD*, BINDINFO*) override { return E_NOTIMPL; }
    STDMETHODIMP OnDataAvailable(DWORD, DWORD, FORMATETC*, STGMEDIUM*) override { return E_NOTIMPL; }
    STDMETHODIMP OnObjectAvailable(REFIID, IUnknown*) override { return E_NOTIMPL; }

    STDMETHODIMP OnProgress(ULONG progress, ULONG progressMax, ULONG status, LPCWSTR) override
    {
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
    const HRESULT result = ::URLDownloadToFileA(nullptr, url, file, 0, &callback);
    if (callback.m_bDone && SUCCEEDED(result) && HasArrived(file, callback.m_nAnnounced))
        return S_OK;
    return callback.m_bCancelled ? E_ABORT : E_FAIL;
}
