#include "NameDialogs.h"

#include <quillex/foundation/Shell.h>
#include <quillex/resources/resource.h>

IMPLEMENT_DYNAMIC(CAddNewDialog, CDialog)
IMPLEMENT_DYNAMIC(CPresetNameDialog, CDialog)

CAddNewDialog::CAddNewDialog(CWnd* parent) : CDialog(IDD_ADD_NEW, parent) {}

void CAddNewDialog::DoDataExchange(CDataExchange* exchange)
{
    CDialog::DoDataExchange(exchange);
    DDX_Text(exchange, IDC_ADD_NEW_NAME, m_strName);
}

BOOL CAddNewDialog::OnInitDialog()
{
    CDialog::OnInitDialog();
    if (!m_strKind.IsEmpty())
    {
        SetWindowText("Add new " + m_strKind);
        SetDlgItemText(IDC_ADD_NEW_LABEL, "New " + m_strKind + " name:");
    }
    return TRUE;
}

CPresetNameDialog::CPresetNameDialog(CWnd* parent) : CDialog(IDD_PRESET_NAME, parent) {}

void CPresetNameDialog::DoDataExchange(CDataExchange* exchange)
{
    CDialog::DoDataExchange(exchange);
    DDX_Text(exchange, IDC_PRESET_NAME, m_strName);
    // A name of blanks is a name.
    if (exchange->m_bSaveAndValidate && m_strName.IsEmpty())
    {
        ShowErrorBox("Preset name cannot be empty", MB_ICONERROR);
        exchange->Fail();
    }
}
