// Shows a task dialog: the system's where the common controls have one, else the library's emulation. A host sets
// the configuration, calls DoModal and reads the results, and overrides the On... operations to follow the dialog.
// While the dialog runs, the object's window handle is the dialog's, and the message operations change it; the
// object never creates a window of its own. Button arrays given to it must live until the dialog ends.
#pragma once

#include <quillex/Export.h>

#include <afxwin.h>
#include <commctrl.h>

#include <string>

class QUILLEX_API CXTaskDialogMFCClient : public CWnd
{
public:
    CXTaskDialogMFCClient() : CXTaskDialogMFCClient(nullptr) {}
    explicit CXTaskDialogMFCClient(CWnd* parent);
    ~CXTaskDialogMFCClient() override;

    // The configuration
    void SetWindowTitle(UINT id);
    void SetWindowTitle(const char* text);
    void SetMainIcon(HICON icon);
    void SetMainIcon(UINT id);
    // Takes a resource id, as MAKEINTRESOURCE: only the low 16 bits are kept.
    void SetMainIcon(const char* id);
    // A helpId of 0xFFFFFFFF takes the string id as the help id.
    void SetMainInstructionText(UINT id, UINT helpId = 0xFFFFFFFF);
    void SetMainInstructionText(const char* text, UINT helpId = 0);
    void SetHelpID(UINT helpId) { m_nHelpId = helpId; }
    void SetContentText(UINT id);
    void SetContentText(const char* text);
    void SetVerificationText(UINT id);
    void SetVerificationText(const char* text);
    void SetExpandedInformationText(UINT id);
    void SetExpandedInformationText(const char* text);
    void SetExpandedControlText(UINT id);
    void SetExpandedControlText(const char* text);
    void SetCollapsedControlText(UINT id);
    void SetCollapsedControlText(const char* text);
    void SetFooterText(UINT id);
    void SetFooterText(const char* text);
    void SetFooterIcon(HICON icon);
    void SetFooterIcon(UINT id);
    void SetFooterIcon(const char* id);
    // A defaultId of 0 keeps the earlier default.
    void SetButtons(const TASKDIALOG_BUTTON* buttons, UINT count, int defaultId = 0);
    void SetRadioButtons(const TASKDIALOG_BUTTON* buttons, UINT count, int defaultId = 0);
    void SetDefaultButton(int id) { m_config.nDefaultButton = id; }
    void SetDefaultRadioButton(int id) { m_config.nDefaultRadioButton = id; }
    void SetCommonButtons(int buttons) { m_config.dwCommonButtons = buttons; }
    void ModifyFlags(DWORD remove, DWORD add) { m_config.dwFlags = (m_config.dwFlags & ~remove) | add; }
    void SetWidth(UINT width) { m_config.cxWidth = width; }
    void SetParent(CWnd* parent) { m_config.hwndParent = parent->GetSafeHwnd(); }

    // The results
    int GetButtonClicked() const { return m_nButtonClicked; }
    int GetRadioButtonChecked() const { return m_nRadioButtonChecked; }
    BOOL GetVerificationFlagChecked() const { return m_bVerificationFlagChecked; }

    // Running. DoModal tries the system's dialog, then the emulation.
    HRESULT DoModal();
    HRESULT DoModalNative();
    // The optional external provider "XTaskDlg.dll"; DoModal never tries it.
    HRESULT DoModalEmulatedDLL();
    HRESULT DoModalEmulatedStatic();

    // Messages to the running dialog
    void NavigatePage(TASKDIALOGCONFIG& config);
    void NavigatePage();
    void ClickButton(int id);
    void SetMarqueeProgressBar(BOOL marquee);
    LRESULT SetProgressBarState(int state);
    LRESULT SetProgressBarRange(int minimum, int maximum);
    LRESULT SetProgressBarPos(int position);
    LRESULT SetProgressBarMarquee(BOOL marquee, UINT speed);
    void SetElementText(_TASKDIALOG_ELEMENTS element, const char* text);
    void UpdateElementText(_TASKDIALOG_ELEMENTS element, const char* text);
    void ClickRadioButton(int id);
    void EnableButton(int id, BOOL enable);
    void EnableRadioButton(int id, BOOL enable);
    void ClickVerification(BOOL checked, BOOL focus);
    void SetButtonElevationRequiredState(int id, BOOL required);
    void UpdateIcon(_TASKDIALOG_ICON_ELEMENTS element, HICON icon);
    void UpdateIcon(_TASKDIALOG_ICON_ELEMENTS element, const char* id);

    // What the dialog tells
    virtual void OnDialogConstructed() {}
    virtual void OnCreated() {}
    // Non-zero keeps the dialog open.
    virtual int OnButtonClicked(int) { return 0; }
    virtual void OnRadioButtonClicked(int) {}
    virtual void OnHyperlinkClicked(const char*) {}
    virtual void OnExpandoButtonClicked(bool) {}
    virtual void OnVerificationClicked(bool) {}
    // Sends WM_HELP to the owner.
    virtual void OnHelp();
    // Non-zero starts the count again.
    virtual int OnTimer(DWORD) { return 0; }
    virtual void OnNavigated() {}
    virtual void OnDestroyed() {}

    static HRESULT CALLBACK TaskDialogCallback(HWND window, UINT code, WPARAM w, LPARAM l, LONG_PTR refData);

    using TaskDialogFunction = HRESULT(WINAPI*)(const TASKDIALOGCONFIG*, int*, int*, BOOL*);

protected:
    HRESULT DoModalHelper(TaskDialogFunction function);
    HRESULT DoModalFromLibrary(const char* library);
    LRESULT SendToDialog(UINT message, WPARAM w, LPARAM l) const;

    TASKDIALOGCONFIG m_config{};
    std::wstring m_strWindowTitle;
    std::wstring m_strMainInstruction;
    std::wstring m_strContent;
    std::wstring m_strVerificationText;
    std::wstring m_strExpandedInformation;
    std::wstring m_strExpandedControlText;
    std::wstring m_strCollapsedControlText;
    std::wstring m_strFooter;
    int m_nButtonClicked = 0;
    int m_nRadioButtonChecked = 0;
    BOOL m_bVerificationFlagChecked = FALSE;
    UINT m_nHelpId = 0;
};
