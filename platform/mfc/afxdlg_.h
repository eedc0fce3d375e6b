// Dialogs and their data exchange.
#pragma once

#include <afxwnd_.h>

class AFX_API CDialog : public CWnd
{
    DECLARE_DYNAMIC(CDialog)
public:
    CDialog() = default;
    explicit CDialog(const char* templateName, CWnd* parent = nullptr)
        : m_lpszTemplateName(templateName), m_pParentWnd(parent)
    {}
    explicit CDialog(UINT templateId, CWnd* parent = nullptr) : CDialog(MAKEINTRESOURCEA(templateId), parent) {}

    // Modeless. Without a parent the main window owns the dialog.
    BOOL Create(const char* templateName, CWnd* parent = nullptr);
    BOOL Create(UINT templateId, CWnd* parent = nullptr) { return Create(MAKEINTRESOURCEA(templateId), parent); }
    BOOL CreateIndirect(const DLGTEMPLATE* dialogTemplate, CWnd* parent = nullptr);

    // The template must stay valid until DoModal returns.
    BOOL InitModalIndirect(const DLGTEMPLATE* dialogTemplate, CWnd* parent = nullptr);
    // -1 when the dialog cannot be made.
    virtual INT_PTR DoModal();
    void EndDialog(int result);

    void MapDialogRect(RECT* rect) const { ::MapDialogRect(m_hWnd, rect); }
    void NextDlgCtrl() const { SendMessage(WM_NEXTDLGCTL); }
    void GotoDlgCtrl(CWnd* control) { SendMessage(WM_NEXTDLGCTL, WPARAM(control->GetSafeHwnd()), TRUE); }
    void SetDefID(UINT id) { SendMessage(DM_SETDEFID, id); }
    DWORD GetDefID() const { return SendMessage(DM_GETDEFID); }

    virtual BOOL OnInitDialog();
    BOOL PreTranslateMessage(MSG* message) override;
    // Commands that the dialog does not handle go on to its owner and then to its thread.
    BOOL OnCmdMsg(UINT id, int code, void* extra, AFX_CMDHANDLERINFO* handlerInfo) override;

protected:
    virtual void OnOK();
    virtual void OnCancel();

    // For a class whose window a system function creates and runs: PreModal gives the owner and arranges for the
    // next window to be attached, and PostModal undoes it.
    HWND PreModal();
    void PostModal();

    const char* m_lpszTemplateName = nullptr;
    const DLGTEMPLATE* m_lpDialogTemplate = nullptr;
    CWnd* m_pParentWnd = nullptr;
    HWND m_hWndTop = nullptr;

    DECLARE_MESSAGE_MAP()

private:
    BOOL CreateFromTemplate(const DLGTEMPLATE* dialogTemplate, HWND owner, HINSTANCE module);
    static INT_PTR CALLBACK DialogProcedure(HWND handle, UINT message, WPARAM w, LPARAM l);
};

class AFX_API CDataExchange
{
public:
    CDataExchange(CWnd* dialog, BOOL saveAndValidate) : m_bSaveAndValidate(saveAndValidate), m_pDlgWnd(dialog) {}

    // These throw a CNotSupportedException when there is no such control.
    HWND PrepareCtrl(int id);
    HWND PrepareEditCtrl(int id);
    // Puts the focus on the last control prepared, and ends the exchange.
    [[noreturn]] void Fail();
    HWND LastControl() const { return m_lastControl; }

    BOOL m_bSaveAndValidate;
    CWnd* m_pDlgWnd;

private:
    HWND m_lastControl = nullptr;
    bool m_lastIsEdit = false;
};

AFX_API void DDX_Control(CDataExchange* exchange, int id, CWnd& control);
AFX_API void DDX_Text(CDataExchange* exchange, int id, CString& value);
AFX_API void DDX_Text(CDataExchange* exchange, int id, int& value);
AFX_API void DDX_Text(CDataExchange* exchange, int id, UINT& value);
AFX_API void DDX_Check(CDataExchange* exchange, int id, int& value);
// The index of the checked button in the group that starts with id, or -1.
AFX_API void DDX_Radio(CDataExchange* exchange, int id, int& value);
AFX_API void DDX_CBIndex(CDataExchange* exchange, int id, int& index);
AFX_API void DDX_CBString(CDataExchange* exchange, int id, CString& value);
AFX_API void DDX_LBIndex(CDataExchange* exchange, int id, int& index);
AFX_API void DDV_MaxChars(CDataExchange* exchange, const CString& value, int limit);
AFX_API void DDV_MinMaxInt(CDataExchange* exchange, int value, int lowest, int highest);
