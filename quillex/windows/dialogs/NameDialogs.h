#pragma once

#include <quillex/Export.h>

#include <afxwin.h>

// Asks for the name of a new item of the kind that the host puts into m_strKind ("singer" gives "Add new singer"
// and "New singer name:"). The typed name is in m_strName after IDOK.
class QUILLEX_API CAddNewDialog : public CDialog
{
    DECLARE_DYNAMIC(CAddNewDialog)
public:
    explicit CAddNewDialog(CWnd* parent = nullptr);

    BOOL OnInitDialog() override;

    CString m_strKind;
    CString m_strName;

protected:
    void DoDataExchange(CDataExchange* exchange) override;
};

// Asks for the name of a preset, which may not be empty. The name is in m_strName after IDOK.
class QUILLEX_API CPresetNameDialog : public CDialog
{
    DECLARE_DYNAMIC(CPresetNameDialog)
public:
    explicit CPresetNameDialog(CWnd* parent = nullptr);

    CString m_strName;

protected:
    void DoDataExchange(CDataExchange* exchange) override;
};
