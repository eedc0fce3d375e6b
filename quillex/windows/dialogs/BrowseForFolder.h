#pragma once

#include <quillex/Export.h>

#include <afxwin.h>

#include <exception>
#include <shlobj.h>

// The system's browse-for-folder dialog as a window object: derived classes handle the dialog's messages through
// their message maps, and its events through the virtual operations below. The object owns the root and the chosen
// item-id lists. One DoModal at a time, on the calling thread.
class QUILLEX_API CYABFFW : public CWnd
{
public:
    CYABFFW();
    // The tree starts at the special folder rootCsidl (0: the desktop). A string id that is missing throws a
    // CResourceException; a folder that cannot be resolved, a COleException.
    CYABFFW(const CString& title, UINT flags, CWnd* parent = nullptr, int rootCsidl = 0);
    CYABFFW(int titleStringId, UINT flags, CWnd* parent = nullptr, int rootCsidl = 0);
    // The tree starts at the folder rootPath.
    CYABFFW(const CString& title, const CString& rootPath, UINT flags, CWnd* parent = nullptr);
    CYABFFW(int titleStringId, const CString& rootPath, UINT flags, CWnd* parent = nullptr);
    ~CYABFFW() override;

    // IDOK when a folder was chosen; its path is empty for a folder outside the file system. An exception that a
    // handler threw while the dialog ran closes it and comes out of here.
    INT_PTR DoModal();
    CString GetPath() const { return m_strPath; }
    CString GetDisplayName() const { return m_strDisplayName; }
    LPCITEMIDLIST GetItemIdList() const { return m_pidlSelected; }

    // While the dialog runs.
    void EnableOk(BOOL enable) { SendMessage(BFFM_ENABLEOK, 0, enable); }
    void SetSelection(LPCITEMIDLIST item) { SendMessage(BFFM_SETSELECTIONA, FALSE, LPARAM(item)); }
    void SetSelection(const CString& path)
    {
        SendMessage(BFFM_SETSELECTIONA, TRUE, LPARAM(static_cast<const char*>(path)));
    }
    void SetText(const CString& text) { SendMessage(BFFM_SETSTATUSTEXTA, 0, LPARAM(static_cast<const char*>(text))); }

protected:
    virtual void OnInitBFFDialog() {}
    virtual void OnBFFSelChanged(LPITEMIDLIST) {}
    // FALSE keeps the dialog open after the user typed a name that is no folder.
    virtual BOOL OnBFFValidateFailed(const CString&) { return TRUE; }

    CString m_strDisplayName;
    UINT m_nFlags = 0;
    CString m_strTitle;
    LPITEMIDLIST m_pidlSelected = nullptr;
    CWnd* m_pParent = nullptr;
    CString m_strPath;
    LPITEMIDLIST m_pidlRoot = nullptr;

private:
    static int CALLBACK BrowseCallbackProc(HWND window, UINT message, LPARAM l, LPARAM object);
    int OnBrowseEvent(HWND window, UINT message, LPARAM l);
    static LPITEMIDLIST ResolveCsidl(int csidl);
    static LPITEMIDLIST ResolveFsPath(const CString& path);
    void FreeItemIdList(IMalloc* allocator);

    std::exception_ptr m_pendingException;
};

// The browse-for-folder dialog with a "Recursive" check box in its bottom-left corner, whose state GetRecurse gives
// after DoModal.
class QUILLEX_API CRecurseBFF : public CYABFFW
{
public:
    using CYABFFW::CYABFFW;

    BOOL GetRecurse() const { return m_bRecurse; }

    BOOL OnCmdMsg(UINT id, int code, void* extra, AFX_CMDHANDLERINFO* handlerInfo) override;

protected:
    void OnInitBFFDialog() override;
    void DoDataExchange(CDataExchange* exchange) override;
    void OnDestroy();
    void OnGetMinMaxInfo(MINMAXINFO* info);
    void OnSize(UINT type, int width, int height);

    CButton m_wndRecurse;
    int m_nCheckWidth = 0;
    BOOL m_bRecurse = FALSE;

    DECLARE_MESSAGE_MAP()
};
