// The system's file dialog and property pages.
#pragma once

#include <afxwin.h>

#include <commdlg.h>

// The system's Explorer-style open or save dialog. The object is attached to the child dialog that the system makes
// inside it for the hook and for a template of the host (SetTemplate), so its message map and the notification
// handlers below serve that child; GetParent() is the file dialog itself. Used on one thread.
class AFX_API CFileDialog : public CDialog
{
    DECLARE_DYNAMIC(CFileDialog)
public:
    // The filter is pairs of a text and a pattern, each ended by '|', as in "Songs (*.cdg)|*.cdg||". A structure size
    // of 0 takes the whole of the system's structure.
    explicit CFileDialog(BOOL openFileDialog, const char* defaultExtension = nullptr, const char* fileName = nullptr,
                         DWORD flags = OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT, const char* filter = nullptr,
                         CWnd* parent = nullptr, DWORD structSize = 0);

    // IDOK, or IDCANCEL when the user cancelled or the dialog failed (CommDlgExtendedError tells which).
    INT_PTR DoModal() override;

    // The child template, from the resource chain.
    void SetTemplate(UINT id) { SetTemplate(MAKEINTRESOURCEA(id)); }
    void SetTemplate(const char* name);

    // After DoModal, from the structure.
    CString GetPathName() const { return m_ofn.lpstrFile; }
    CString GetFileName() const;
    CString GetFileExt() const;
    CString GetFileTitle() const;

    // While the dialog runs.
    CString GetFolderPath() const;
    void SetControlText(int id, const char* text);
    void HideControl(int id);

    OPENFILENAMEA m_ofn{};

protected:
    // The notifications of the running dialog. OnFileNameOK gives TRUE to keep the dialog open.
    virtual void OnInitDone() {}
    virtual void OnFileNameChange() {}
    virtual void OnFolderChange() {}
    virtual void OnTypeChange() {}
    virtual BOOL OnFileNameOK() { return FALSE; }

    BOOL OnNotify(WPARAM w, LPARAM l, LRESULT* result) override;
    // The file dialog's own buttons close it; a host's template with these ids does nothing by default.
    void OnOK() override {}
    void OnCancel() override {}

    // Runs the system dialog on `ofn`, which may be a copy of m_ofn, with the owner disabled meanwhile and the focus
    // given back afterwards. Gives the system function's result.
    BOOL RunSystemDialog(OPENFILENAMEA& ofn);
    // The text that a CDM_ message of the running dialog gives.
    CString AskDialog(UINT message, int size) const;

    BOOL m_bOpenFileDialog;
    CString m_strFilter;
    char m_szFileName[_MAX_PATH * 2] = "";
    char m_szFileTitle[_MAX_FNAME] = "";

    static UINT_PTR CALLBACK HookProcedure(HWND child, UINT message, WPARAM w, LPARAM l);
};

// One page of a set of pages, on a child template (WS_CHILD, best with DS_CONTROL). The window that shows the pages
// creates it with Create and calls OnOK or OnCancel when the set closes.
class AFX_API CPropertyPage : public CDialog
{
    DECLARE_DYNAMIC(CPropertyPage)
public:
    CPropertyPage() = default;
    explicit CPropertyPage(UINT templateId, UINT captionId = 0);
    explicit CPropertyPage(const char* templateName, UINT captionId = 0);

    // The caption from the string table, when one was given.
    CString m_strCaption;

    // The data have been taken; the page stays open.
    void OnOK() override {}
    void OnCancel() override {}

protected:
    UINT m_nIDTemplate = 0;
};
