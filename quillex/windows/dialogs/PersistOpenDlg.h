#pragma once

#include <quillex/Export.h>

#include <afxdlgs.h>

// Attached to the shell view of a file dialog: sets its view mode and tells which one it shows, as the view
// commands of Windows XP (28713 large icons, 28715 list, 28716 details, 28717 thumbnails, 28718 tiles; 0 none).
class QUILLEX_API CListViewShellWnd : public CWnd
{
    DECLARE_DYNAMIC(CListViewShellWnd)
public:
    // FALSE when not attached or for mode 0.
    BOOL SetViewMode(int mode);
    int GetViewMode() const;

    // The mode shown when the shell view went.
    int m_nLastViewMode = 0;

protected:
    void OnDestroy();
    BOOL OnCommand(WPARAM w, LPARAM l) override;

    DECLARE_MESSAGE_MAP()
};

// A file dialog that opens in m_nViewMode and leaves the mode the user chose in m_wndListView.m_nLastViewMode, for
// the host to keep. Only the dialog's first shell view is watched.
class QUILLEX_API CPersistOpenDlg : public CFileDialog
{
    DECLARE_DYNAMIC(CPersistOpenDlg)
public:
    explicit CPersistOpenDlg(BOOL openFileDialog, const char* defaultExtension = nullptr,
                             const char* fileName = nullptr, DWORD flags = OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT,
                             const char* filter = nullptr, CWnd* parent = nullptr, DWORD structSize = 0);
    ~CPersistOpenDlg() override;

    BOOL OnInitDialog() override;

    int m_nViewMode;
    CListViewShellWnd m_wndListView;

protected:
    LRESULT OnPostInit(WPARAM w, LPARAM l);

    DECLARE_MESSAGE_MAP()
};
