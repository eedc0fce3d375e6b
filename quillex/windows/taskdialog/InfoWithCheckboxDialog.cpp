/*
 * Asks a question, in a dialog from the host's template or in a task dialog, and remembers in the
 * host's profile whether to ask it again. Both ways first look up the stored choice and return -1
 * without showing anything when the question is off. Once the dialog has closed, the state of its
 * box is written back for the next call. The template dialog copies the box into m_bCheck before
 * it closes, because the control is gone afterwards.
 */
#include "InfoWithCheckboxDialog.h"

#include "XTaskDialogMFCClient.h"

#include <cstdarg>
#include <string>
#include <vector>

namespace
{

constexpr int kFirstAnswerId = 100;
constexpr int kShow = 1, kDoNotShow = 0;

// Without an application object there is no stored choice, so the question counts as switched on.
bool SwitchedOff(const char* section, const char* entry)
{
    CWinApp* const app = AfxGetApp();
    return app && app->GetProfileInt(section, entry, kShow) == kDoNotShow;
}

void Remember(const char* section, const char* entry, bool switchedOff)
{
    if (CWinApp* const app = AfxGetApp())
        app->WriteProfileInt(section, entry, switchedOff ? kDoNotShow : kShow);
}

} // namespace

IMPLEMENT_DYNAMIC(CInfoWithCheckboxDialog, CDialog)

BEGIN_MESSAGE_MAP(CInfoWithCheckboxDialog, CDialog)
    ON_BN_CLICKED(IDYES, &CInfoWithCheckboxDialog::OnYes)
    ON_BN_CLICKED(IDNO, &CInfoWithCheckboxDialog::OnNo)
END_MESSAGE_MAP()

CInfoWithCheckboxDialog::CInfoWithCheckboxDialog(int templateId, CWnd* parent) : CDialog(UINT(templateId), parent) {}

void CInfoWithCheckboxDialog::DoDataExchange(CDataExchange* exchange)
{
    CDialog::DoDataExchange(exchange);
    DDX_Check(exchange, m_nCheckboxId, m_bCheck);
    if (!exchange->m_bSaveAndValidate && m_nTextId != -1)
        SetDlgItemText(m_nTextId, m_strText);
}

void CInfoWithCheckboxDialog::OnOK()
{
    UpdateData(TRUE);
    CDialog::OnOK();
}

// Cancelling reads the box too, so InfoWithCheckbox remembers a tick even when the question itself
// went unanswered.
void CInfoWithCheckboxDialog::OnCancel()
{
    UpdateData(TRUE);
    CDialog::OnCancel();
}

void CInfoWithCheckboxDialog::OnYes()
{
    UpdateData(TRUE);
    EndDialog(IDYES);
}

void CInfoWithCheckboxDialog::OnNo()
{
    UpdateData(TRUE);
    EndDialog(IDNO);
}

int CInfoWithCheckboxDialog::InfoWithCheckbox(int templateId, int checkboxId, const char* section, const char* entry,
                                              CWnd* parent, int textId, CString text, int beep)
{
    if (SwitchedOff(section, entry))
        return -1;
    if (beep != -1)
        ::MessageBeep(UINT(beep));
    CInfoWithCheckboxDialog dialog(templateId, parent);
    if (textId != -1)
    {
        dialog.m_nTextId = textId;
        dialog.m_strText = text;
    }
    dialog.m_nCheckboxId = checkboxId;
    const int result = int(dialog.DoModal());
    Remember(section, entry, dialog.m_bCheck);
    return result;
}

int CInfoWithCheckboxDialog::TaskDialogWithCheckbox(const char* section, const char* entry, CWnd* parent,
                                                    const char* title, const char* mainInstruction, const char* content,
                                                    int defaultIndex, const char* verificationText, ...)
{
    if (section && entry && SwitchedOff(section, entry))
        return -1;
    CXTaskDialogMFCClient dialog(parent);
    if (title)
        dialog.SetWindowTitle(title);
    if (mainInstruction)
        dialog.SetMainInstructionText(mainInstruction, 0);
    if (content)
        dialog.SetContentText(content);
    dialog.SetCommonButtons(0);
    dialog.ModifyFlags(0, TDF_ALLOW_DIALOG_CANCELLATION | TDF_USE_COMMAND_LINKS | TDF_POSITION_RELATIVE_TO_WINDOW);

    std::vector<std::wstring> captions;
    va_list arguments;
    va_start(arguments, verificationText);
    // The list has to end with a null pointer; without it va_arg would read on past the arguments.
    while (const char* caption = va_arg(arguments, const char*))
        captions.push_back(CString(caption).Wide());
    va_end(arguments);
    // Built once all captions are in place: adding to captions may move the strings, and the
    // pointers taken here would dangle. Both vectors must outlive DoModal.
    std::vector<TASKDIALOG_BUTTON> buttons;
    for (size_t index = 0; index < captions.size(); ++index)
        buttons.push_back({int(kFirstAnswerId + index), captions[index].c_str()});
    dialog.SetButtons(buttons.data(), UINT(buttons.size()));
    // Index 1 becomes id 101, and the subtraction at the end turns 101 back into 1.
    dialog.SetDefaultButton(kFirstAnswerId + defaultIndex);
    if (verificationText)
        dialog.SetVerificationText(verificationText);

    if (FAILED(dialog.DoModal()))
        return -1;
    // Written only after a dialog that was shown and had a box; otherwise the stored choice stays.
    if (verificationText && section && entry)
        Remember(section, entry, dialog.GetVerificationFlagChecked());
    return dialog.GetButtonClicked() - kFirstAnswerId;
}
