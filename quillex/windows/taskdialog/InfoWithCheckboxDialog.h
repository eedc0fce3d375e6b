// Informational questions that the user may switch off. The choice is one integer in the host's profile, under the
// section and entry that the caller names: 1 (also when absent) shows the question, 0 no longer does.
#pragma once

#include <quillex/Export.h>

#include <afxwin.h>

class QUILLEX_API CInfoWithCheckboxDialog : public CDialog
{
    DECLARE_DYNAMIC(CInfoWithCheckboxDialog)
public:
    CInfoWithCheckboxDialog(int templateId, CWnd* parent = nullptr);

    // Runs the host's template, whose box `checkboxId` switches the question off; textId, unless -1, gets `text`.
    // `beep`, unless -1, is the MessageBeep type. Gives the dialog's result, or -1 when it is switched off.
    static int InfoWithCheckbox(int templateId, int checkboxId, const char* section, const char* entry, CWnd* parent,
                                int textId, CString text, int beep);
    // A task dialog with one command link per caption (the list ends with a null) and a verification box. Gives the
    // index of the chosen answer, or -1 when it is switched off or could not be shown. Escape, which cancels, gives
    // -98 (the Cancel id less the first answer's id).
    static int TaskDialogWithCheckbox(const char* section, const char* entry, CWnd* parent, const char* title,
                                      const char* mainInstruction, const char* content, int defaultIndex,
                                      const char* verificationText, ...);

    BOOL m_bCheck = FALSE;
    int m_nCheckboxId = 19001;
    int m_nTextId = -1;
    CString m_strText;

protected:
    void DoDataExchange(CDataExchange* exchange) override;
    void OnOK() override;
    void OnCancel() override;
    void OnYes();
    void OnNo();

    DECLARE_MESSAGE_MAP()
};
