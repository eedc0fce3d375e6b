#include "State.h"

#include <afxdlgs.h>

IMPLEMENT_DYNAMIC(CFileDialog, CDialog)

CFileDialog::CFileDialog(BOOL openFileDialog, const char* defaultExtension, const char* fileName, DWORD flags,
                         const char* filter, CWnd* parent, DWORD structSize)
    : CDialog(static_cast<const char*>(nullptr), parent), m_bOpenFileDialog(openFileDialog)
{
    m_ofn.lStructSize = structSize && structSize <= sizeof m_ofn ? structSize : sizeof m_ofn;
    m_ofn.Flags = flags | OFN_EXPLORER | OFN_ENABLEHOOK;
    m_ofn.lpfnHook = &HookProcedure;
    m_ofn.lCustData = reinterpret_cast<LPARAM>(this);
    m_ofn.lpstrFile = m_szFileName;
    m_ofn.nMaxFile = sizeof m_szFileName;
    m_ofn.lpstrFileTitle = m_szFileTitle;
    m_ofn.nMaxFileTitle = sizeof m_szFileTitle;
    m_ofn.lpstrDefExt = defaultExtension;
    if (fileName)
        ::lstrcpynA(m_szFileName, fileName, sizeof m_szFileName);
    if (filter)
    {
        // The system wants each part ended by a zero, and the list by two.
        m_strFilter = filter;
        if (m_strFilter.Right(1) != "|")
            m_strFilter += '|';
        m_strFilter += '|';
        m_strFilter.Replace('|', '\0');
        m_ofn.lpstrFilter = m_strFilter;
    }
}

void CFileDialog::SetTemplate(const char* name)
{
    m_ofn.lpTemplateName = name;
    m_ofn.hInstance = AfxFindResourceHandle(name, RT_DIALOG);
    m_ofn.Flags |= OFN_ENABLETEMPLATE;
}

UINT_PTR CFileDialog::HookProcedure(HWND child, UINT message, WPARAM w, LPARAM l)
{
    // Once attached the object sees every message first, through its window procedure; what it passes on comes here.
    if (message != WM_INITDIALOG)
        return FALSE;
    auto* const dialog = reinterpret_cast<CFileDialog*>(reinterpret_cast<OPENFILENAMEA*>(l)->lCustData);
    try
    {
        return dialog->SubclassWindow(child) && dialog->OnInitDialog();
    }
    catch (...)
    {
        ReportEscapedException({child, message, w, l, 0, {}});
        return FALSE;
    }
}

BOOL CFileDialog::RunSystemDialog(OPENFILENAMEA& ofn)
{
    const HWND focus = ::GetFocus();
    ofn.hwndOwner = GetSafeOwner(m_pParentWnd, &m_hWndTop)->GetSafeHwnd();
    if (!ofn.hInstance)
        ofn.hInstance = AfxGetInstanceHandle();
    const BOOL result = m_bOpenFileDialog ? ::GetOpenFileNameA(&ofn) : ::GetSaveFileNameA(&ofn);
    // The child has gone with the dialog; an object that missed WM_NCDESTROY must not keep its handle.
    Detach();
    if (m_hWndTop)
        ::EnableWindow(std::exchange(m_hWndTop, nullptr), TRUE);
    if (::IsWindow(focus))
        ::SetFocus(focus);
    return result;
}

INT_PTR CFileDialog::DoModal()
{
    return RunSystemDialog(m_ofn) ? IDOK : IDCANCEL;
}

CString CFileDialog::GetFileName() const
{
    const CString path = GetPathName();
    return path.Mid(path.ReverseFind('\\') + 1);
}

CString CFileDialog::GetFileExt() const
{
    const CString name = GetFileName();
    const int dot = name.ReverseFind('.');
    return dot < 0 ? CString() : name.Mid(dot + 1);
}

CString CFileDialog::GetFileTitle() const
{
    const CString name = GetFileName();
    const int dot = name.ReverseFind('.');
    return dot < 0 ? name : name.Left(dot);
}

CString CFileDialog::AskDialog(UINT message, int size) const
{
    CString text;
    const CWnd* const dialog = GetParent();
    if (!m_hWnd || !dialog)
        return text;
    const LRESULT length = dialog->SendMessage(message, size, LPARAM(text.GetBuffer(size)));
    text.ReleaseBuffer(length > 0 && length <= size ? int(length) - 1 : 0);
    return text;
}

CString CFileDialog::GetFolderPath() const
{
    return AskDialog(CDM_GETFOLDERPATH, MAX_PATH);
}

void CFileDialog::SetControlText(int id, const char* text)
{
    GetParent()->SendMessage(CDM_SETCONTROLTEXT, id, LPARAM(text));
}

void CFileDialog::HideControl(int id)
{
    GetParent()->SendMessage(CDM_HIDECONTROL, id);
}

BOOL CFileDialog::OnNotify(WPARAM w, LPARAM l, LRESULT* result)
{
    const auto* const notify = reinterpret_cast<const OFNOTIFYA*>(l);
    switch (notify->hdr.code)
    {
    case CDN_INITDONE:
        OnInitDone();
        break;
    case CDN_SELCHANGE:
        OnFileNameChange();
        break;
    case CDN_FOLDERCHANGE:
        OnFolderChange();
        break;
    case CDN_TYPECHANGE:
        OnTypeChange();
        break;
    case CDN_FILEOK:
    {
        const HWND child = m_hWnd;
        *result = OnFileNameOK();
        // The system reads the answer from the dialog's result.
        ::SetWindowLongPtrA(child, DWLP_MSGRESULT, *result);
        return TRUE;
    }
    default:
        return CDialog::OnNotify(w, l, result);
    }
    *result = 0;
    return TRUE;
}
