#pragma once

#include <quillex/Export.h>
#include <quillex/windows/dialogs/HistoryCombo.h>

#include <afxdlgs.h>

// Which layout of the system's file-dialog structure to pass, and which system to assume.
enum XFILEDIALOG_OS_VERSION
{
    XFILEDIALOG_AUTO_DETECT_OS_VERSION = 0,
    XFILEDIALOG_OS_VERSION_4,
    XFILEDIALOG_OS_VERSION_5
};

class CXFolderDialog;

// Watches one shell view of a folder dialog and keeps the view mode it last showed.
class QUILLEX_API CXFileOpenListView : public CWnd
{
public:
    CXFolderDialog* m_pDialog = nullptr;
    int m_nLastViewMode = 0;

protected:
    void OnDestroy();

    DECLARE_MESSAGE_MAP()
};

// A folder picker on the system's file dialog: its filter shows only folders, and in place of the file-name and
// file-type controls a history combo of recently used folders (profile section "FolderHistory") takes a typed or
// chosen folder. With SetViewMode it also keeps the shell view's mode in "XFolderDialog" / "ViewMode". The object
// serves one DoModal at a time, on the thread that calls it.
class QUILLEX_API CXFolderDialog : public CFileDialog
{
    DECLARE_DYNAMIC(CXFolderDialog)
public:
    // An empty filter shows folders only. With a filter of the host's, OK accepts any existing path.
    CXFolderDialog(const char* initialFolder = nullptr, DWORD flags = 0, CWnd* parent = nullptr,
                   CString filter = CString());
    ~CXFolderDialog() override;

    // IDOK once a folder was confirmed.
    INT_PTR DoModal() override;
    CString GetPath() const { return m_strPath; }

    void SetTitle(const char* title) { m_strTitle = title; }
    void SetOsVersion(XFILEDIALOG_OS_VERSION version) { m_eOsVersion = version; }
    XFILEDIALOG_OS_VERSION GetOsVersion() const { return m_eOsVersion; }
    void EnableRegistry(BOOL enable) { m_bRegistry = enable; }
    // A shell view command, or 0 for the saved one (else the list); -1 neither reads nor writes the profile.
    void SetViewMode(int mode);
    int GetViewMode() const { return m_nViewMode; }

    // The chosen folder, or initialFolder when the user cancels.
    static CString BrowseForFolderEx(const char* initialFolder, const char* title, HWND parent);

protected:
    BOOL IsWin2000() const;
    // What the running file dialog answers to that CDM_ message.
    CString GetPath(UINT message) const;

    BOOL OnInitDialog() override;
    void DoDataExchange(CDataExchange* exchange) override;
    BOOL OnNotify(WPARAM w, LPARAM l, LRESULT* result) override;
    void OnOK() override;
    void OnSize(UINT type, int width, int height);
    void OnTimer(UINT_PTR id);
    void OnDestroy();
    void OnSelendokMruCombo();
    void OnCbnKillfocusMruCombo();
    LRESULT OnNavigate(WPARAM w, LPARAM l);

    CHistoryCombo m_cmbRecentFolders;
    OPENFILENAMEA m_fo{};
    // The file dialog's file-name label and control, file-type label and combo, and places bar.
    int m_nIdFileControls[5] = {1090, 1148, 1089, 1136, 1184};
    int m_nViewMode = 0;
    int m_nFolderNameXPos = 60;
    CString m_strTitle;
    DWORD m_dwFlags;
    CString m_strInitialFolder;
    CString m_strPath;
    CXFileOpenListView m_wndListView;
    BOOL m_bRegistry = FALSE;
    BOOL m_bPersist = FALSE;
    BOOL m_bFirstTime = FALSE;
    XFILEDIALOG_OS_VERSION m_eOsVersion = XFILEDIALOG_AUTO_DETECT_OS_VERSION;

    DECLARE_MESSAGE_MAP()

private:
    friend class CXFileOpenListView;
    int ReadViewMode() const;
    void ApplyViewMode();
    void WatchShellView();
    void NavigateTo(const CString& folder);
    void LayOut();
    bool m_bUsesOwnFilter;
    bool m_bLayingOut = false;
};
