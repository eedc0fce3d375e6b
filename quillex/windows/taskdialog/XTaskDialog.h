// The task dialog for systems whose common controls have none. It takes the system's configuration structure, lays
// the dialog out in pixels from the measured texts, writes that as an in-memory dialog template and runs it modally,
// calling the configuration's callback as the system's dialog does. One object serves one run; the configuration and
// everything it points to must live until TaskDialogIndirect returns. Used on one thread.
#pragma once

#include <quillex/windows/taskdialog/XTaskDialogControls.h>

#include <memory>
#include <string>
#include <vector>

// One control of the dialog template, in dialog units.
class QUILLEX_API CXTaskDialogItem
{
public:
    enum ControlType
    {
        IconStatic = 0,
        PushButton = 1,
        Edit = 2,
        TextStatic = 3,
        CheckBox = 4,
        ProgressBar = 5,
        Link = 6,
        RadioButton = 7,
    };

    explicit CXTaskDialogItem(ControlType type = TextStatic);

    // The style bits that each type adds to an item's own.
    static DWORD TypeStyle(ControlType type);

    DWORD m_dwStyle = 0;
    DWORD m_dwExStyle = 0;
    short m_x = 0, m_y = 0, m_cx = 0, m_cy = 0;
    WORD m_wId = 0;
    ControlType m_type;
    std::wstring m_strText;
    std::wstring m_strClassName;
};

class QUILLEX_API CXTaskDialog : private CDialogImpl<CXTaskDialog>
{
public:
    CXTaskDialog();
    ~CXTaskDialog() override;
    CXTaskDialog(const CXTaskDialog&) = delete;
    CXTaskDialog& operator=(const CXTaskDialog&) = delete;

    // Loads the six common captions from the resource chain; a missing string keeps the built-in text.
    virtual HRESULT LoadButtonCaptions();

    // As the system's function. `button` gets -1 when the dialog could not be shown; each out-pointer may be null.
    HRESULT TaskDialogIndirect(const TASKDIALOGCONFIG* config, int* button, int* radioButton,
                               BOOL* verificationChecked);

    // 0 empties the text, a value from 0x10000 on points to wide text, and a smaller one is a string id of `module`.
    static HRESULT LoadConfigString(HINSTANCE module, CString& text, const void* value);
    // Takes out the "<A HREF=...>" and "</A>" tags, for measuring.
    static CString StripAnchors(const CString& text);

    BEGIN_MSG_MAP(CXTaskDialog)
        MESSAGE_HANDLER(WM_INITDIALOG, OnInitDialog)
        MESSAGE_HANDLER(WM_COMMAND, OnCommand)
        MESSAGE_HANDLER(WM_TIMER, OnTimer)
        MESSAGE_HANDLER(WM_ERASEBKGND, OnEraseBkgnd)
        MESSAGE_HANDLER(WM_HELP, OnHelp)
        MESSAGE_HANDLER(WM_DESTROY, OnDestroy)
        NOTIFY_CODE_HANDLER(NM_CLICK, OnLinkClick)
        MESSAGE_RANGE_HANDLER(TDM_NAVIGATE_PAGE, TDM_UPDATE_ICON, OnTaskDialogMessage)
        REFLECT_NOTIFICATIONS()
    END_MSG_MAP()

private:
    // Up to three bands below the body, each starting at a separator line.
    static constexpr int kSeparators = 3;

    // Intake and layout
    HRESULT CreateResources();
    HRESULT LoadIcons();
    HRESULT ResolveTexts();
    HRESULT Layout();
    HRESULT AddItem(CXTaskDialogItem::ControlType type, const CRect& pixels, int id, const CString& text,
                    DWORD extraStyle = 0, DWORD removeStyle = 0);
    HRESULT Run(int* button);
    int NextId() { return ++m_nHighestId; }
    bool Flag(DWORD flag) const { return (m_pConfig->dwFlags & flag) != 0; }
    bool CancelAllowed() const;
    HICON StockIcon(ULONG_PTR id, bool large) const;

    // The running dialog
    LRESULT OnInitDialog(UINT, WPARAM, LPARAM, BOOL&);
    LRESULT OnCommand(UINT, WPARAM w, LPARAM l, BOOL&);
    LRESULT OnTimer(UINT, WPARAM w, LPARAM, BOOL&);
    LRESULT OnEraseBkgnd(UINT, WPARAM w, LPARAM, BOOL&);
    LRESULT OnHelp(UINT, WPARAM, LPARAM, BOOL&);
    LRESULT OnDestroy(UINT, WPARAM, LPARAM, BOOL&);
    LRESULT OnLinkClick(int, NMHDR* header, BOOL&);
    LRESULT OnTaskDialogMessage(UINT message, WPARAM w, LPARAM l, BOOL& handled);
    HRESULT Notify(UINT code, WPARAM w = 0, LPARAM l = 0);
    void CentreOnMonitor();
    void SetFonts();
    void SetInitialStates();
    void AttachControls();
    void ToggleExpando();
    void AnimationStep();
    void FinishAnimation();
    void EndWithButton(int id);
    void SetElementText(WPARAM element, LPARAM text);
    void UpdateIcon(WPARAM element, LPARAM icon);
    std::vector<int> LowerControls() const;
    bool IsRadio(int id) const;

    int m_nPushButtons = 0;
    DLGTEMPLATE m_template{};
    CString m_strTitle;
    UINT_PTR m_nCallbackTimer = 0;
    UINT_PTR m_nAnimationTimer = 0;
    const TASKDIALOGCONFIG* m_pConfig = nullptr;
    DWORD m_dwTimerBase = 0;
    HFONT m_hBodyFont = nullptr;
    int m_nDefaultButton = -1;
    int m_separator[kSeparators] = {-1, -1, -1};
    int m_target[kSeparators] = {-1, -1, -1};
    COLORREF m_crMainBackground;
    COLORREF m_crText;
    COLORREF m_crFooterBackground;
    COLORREF m_crSeparator;
    HBRUSH m_hMainBrush = nullptr;
    HBRUSH m_hFooterBrush = nullptr;
    int m_nHighestId = 0;
    std::vector<std::unique_ptr<CXTaskDialogItem>> m_items;
    HICON m_hMainIcon = nullptr;
    int m_nMainIconId = -1;
    CString m_strMainInstruction;
    CXTaskDialogIconStatic m_mainIconControl;
    HFONT m_hMainInstructionFont = nullptr;
    int m_nMainInstructionId = -1;
    CXTaskDialogStatic m_mainInstructionControl;
    COLORREF m_crMainInstruction;
    int m_nProgressBarId = -1;
    HICON m_hFooterIcon = nullptr;
    int m_nFooterIconId = -1;
    int m_nFooterTextId = -1;
    CXTaskDialogStatic m_footerControl;
    CString m_strFooter, m_strFooterDisplay;
    CXTaskDialogIconStatic m_footerIconControl;
    int m_nContentId = -1;
    CString m_strContent, m_strContentDisplay;
    CXTaskDialogStatic m_contentControl;
    int m_nVerificationId = -1;
    CString m_strVerification;
    CXTaskDialogButton m_verificationControl;
    BOOL m_bVerificationChecked = FALSE;
    int m_nExpandedInformationId = -1;
    int m_nExpandoButtonId = -1;
    BOOL m_bExpanded = FALSE;
    CXTaskDialogStatic m_expandedInformationControl;
    CString m_strExpandedInformation, m_strExpandedInformationDisplay;
    CString m_strDefaultCollapsedCaption, m_strDefaultExpandedCaption;
    CString m_strCollapsedCaption, m_strExpandedCaption;
    int m_nCheckedRadioId = -1;
    std::vector<std::unique_ptr<CXTaskDialogButton>> m_radioControls;
    std::vector<std::unique_ptr<CXTaskDialogCommandLink>> m_commandLinkControls;
    int m_nAnimationTotal = 0;
    int m_nAnimationDone = 0;
    HICON m_hArrow = nullptr, m_hHotArrow = nullptr;
    HICON m_hInformation32 = nullptr, m_hInformation16 = nullptr;
    HICON m_hWarning32 = nullptr, m_hWarning16 = nullptr;
    HICON m_hError32 = nullptr, m_hError16 = nullptr;
    HICON m_hShield32 = nullptr, m_hShield16 = nullptr;
    BOOL m_bMainIconIsStock = FALSE;
    CXTaskDialogButtonDetails m_commonButtons[6];
    BOOL m_bAnimationEnabled = TRUE;

    // Kept by the layout for the running dialog.
    int m_nExpandedHeight = 0;
    bool m_bShown = false;
    std::vector<CString> m_customTexts;
};
