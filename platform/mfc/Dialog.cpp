#include "State.h"

namespace
{

// Commands below this id belong to a dialog's own controls; those from SC_SIZE on are the system's.
constexpr UINT kFirstRoutedCommand = 0x8000;

const DLGTEMPLATE* FindTemplate(const char* name, HINSTANCE& module)
{
    module = AfxFindResourceHandle(name, RT_DIALOG);
    const HRSRC resource = name ? ::FindResourceA(module, name, RT_DIALOG) : nullptr;
    return resource ? static_cast<const DLGTEMPLATE*>(::LockResource(::LoadResource(module, resource))) : nullptr;
}

// A pop-up dialog whose template leaves its place open is centred.
bool LeavesPlaceOpen(const DLGTEMPLATE& dialog)
{
    // The extended form has a version, a signature and a help id where the plain one starts with its style.
    struct Extended
    {
        WORD version, signature;
        DWORD helpId, exStyle, style;
        WORD items;
        short x, y;
    };
    const auto open = [](const auto& header) {
        return !(header.style & (WS_CHILD | DS_CENTER | DS_CENTERMOUSE | DS_ABSALIGN)) && header.x == 0 &&
               header.y == 0;
    };
    return HIWORD(dialog.style) == 0xFFFF ? open(reinterpret_cast<const Extended&>(dialog)) : open(dialog);
}

bool IsEscapeInMultiLineEdit(const MSG& message)
{
    char className[8] = "";
    return message.message == WM_KEYDOWN && message.wParam == VK_ESCAPE &&
           (::GetWindowLongA(message.hwnd, GWL_STYLE) & ES_MULTILINE) &&
           ::GetClassNameA(message.hwnd, className, sizeof className) && ::lstrcmpiA(className, WC_EDITA) == 0;
}

} // namespace

IMPLEMENT_DYNAMIC(CDialog, CWnd)

BEGIN_MESSAGE_MAP(CDialog, CWnd)
    ON_COMMAND(IDOK, &CDialog::OnOK)
    ON_COMMAND(IDCANCEL, &CDialog::OnCancel)
END_MESSAGE_MAP()

// Every other message reaches the object through its window procedure.
INT_PTR CDialog::DialogProcedure(HWND handle, UINT message, WPARAM w, LPARAM l)
{
    auto* const dialog = message == WM_INITDIALOG ? dynamic_cast<CDialog*>(FromHandlePermanent(handle)) : nullptr;
    if (!dialog)
        return FALSE;
    try
    {
        CRect before, after;
        ::GetWindowRect(handle, &before);
        const BOOL focusFirst = dialog->OnInitDialog();
        const bool centre = l;
        if (centre && ::GetWindowRect(handle, &after) && after.TopLeft() == before.TopLeft())
            dialog->CenterWindow();
        return focusFirst;
    }
    catch (...)
    {
        ReportEscapedException({handle, message, w, l, 0, {}});
        if (FromHandlePermanent(handle) == dialog)
            dialog->EndDialog(-1);
        return FALSE;
    }
}

BOOL CDialog::CreateFromTemplate(const DLGTEMPLATE* dialogTemplate, HWND owner, HINSTANCE module)
{
    if (!dialogTemplate)
        return FALSE;
    ::InitCommonControls();
    m_nModalResult = -1;
    m_bContinueModal = true;

    AfxHookWindowCreate(this);
    const HWND handle =
        ::CreateDialogIndirectParamA(module, dialogTemplate, owner, DialogProcedure, LeavesPlaceOpen(*dialogTemplate));
    if (!AfxUnhookWindowCreate())
        PostNcDestroy();
    if (!handle || FromHandlePermanent(handle) != this)
        return FALSE;

    // OnInitDialog may have ended the dialog.
    if (std::exchange(m_bContinueModal, false))
        return TRUE;
    ::DestroyWindow(handle);
    return FALSE;
}

BOOL CDialog::Create(const char* templateName, CWnd* parent)
{
    HINSTANCE module = nullptr;
    const DLGTEMPLATE* dialogTemplate = FindTemplate(m_lpszTemplateName = templateName, module);
    return CreateFromTemplate(dialogTemplate, (parent ? parent : AfxGetMainWnd())->GetSafeHwnd(), module);
}

BOOL CDialog::CreateIndirect(const DLGTEMPLATE* dialogTemplate, CWnd* parent)
{
    return CreateFromTemplate(dialogTemplate, (parent ? parent : AfxGetMainWnd())->GetSafeHwnd(),
                              AfxGetInstanceHandle());
}

BOOL CDialog::InitModalIndirect(const DLGTEMPLATE* dialogTemplate, CWnd* parent)
{
    m_lpDialogTemplate = dialogTemplate;
    m_pParentWnd = parent;
    return TRUE;
}

HWND CDialog::PreModal()
{
    const HWND owner = GetSafeOwner(m_pParentWnd, &m_hWndTop)->GetSafeHwnd();
    AfxHookWindowCreate(this);
    return owner;
}

void CDialog::PostModal()
{
    AfxUnhookWindowCreate();
    Detach();
    if (m_hWndTop)
        ::EnableWindow(std::exchange(m_hWndTop, nullptr), TRUE);
}

INT_PTR CDialog::DoModal()
{
    HINSTANCE module = AfxGetInstanceHandle();
    const DLGTEMPLATE* dialogTemplate =
        m_lpDialogTemplate ? m_lpDialogTemplate : FindTemplate(m_lpszTemplateName, module);
    if (!dialogTemplate)
        return -1;

    const HWND owner = GetSafeOwner(m_pParentWnd, &m_hWndTop)->GetSafeHwnd();
    const bool disabledOwner = owner && owner != ::GetDesktopWindow() && !::EnableWindow(owner, FALSE);
    if (CreateFromTemplate(dialogTemplate, owner, module))
        RunModalLoop(MLF_SHOWONIDLE);

    // The owner is enabled first, or the system would activate another program's window.
    if (disabledOwner)
        ::EnableWindow(owner, TRUE);
    if (owner && m_hWnd && ::GetActiveWindow() == m_hWnd)
        ::SetActiveWindow(owner);
    DestroyWindow();
    PostModal();
    return m_nModalResult;
}

void CDialog::EndDialog(int result)
{
    EndModalLoop(result);
    ::EndDialog(m_hWnd, result);
}

BOOL CDialog::OnInitDialog()
{
    if (UpdateData(FALSE))
        return TRUE;
    EndDialog(-1);
    return FALSE;
}

void CDialog::OnOK()
{
    if (UpdateData(TRUE))
        EndDialog(IDOK);
}

void CDialog::OnCancel()
{
    EndDialog(IDCANCEL);
}

BOOL CDialog::PreTranslateMessage(MSG* message)
{
    if (CWnd::PreTranslateMessage(message))
        return TRUE;
    // Such a box would close its parent without asking whether Cancel is allowed.
    if (IsEscapeInMultiLineEdit(*message))
    {
        const HWND cancel = ::GetDlgItem(m_hWnd, IDCANCEL);
        if (!cancel || ::IsWindowEnabled(cancel))
            SendMessage(WM_COMMAND, IDCANCEL);
        return TRUE;
    }
    return PreTranslateInput(message);
}

BOOL CDialog::OnCmdMsg(UINT id, int code, void* extra, AFX_CMDHANDLERINFO* handlerInfo)
{
    if (CWnd::OnCmdMsg(id, code, extra, handlerInfo))
        return TRUE;
    if ((code != CN_COMMAND && code != CN_UPDATE_COMMAND_UI) || id < kFirstRoutedCommand || id >= SC_SIZE)
        return FALSE;
    CWnd* const owner = GetParent();
    return (owner && owner->OnCmdMsg(id, code, extra, handlerInfo)) ||
           (AfxGetThread() && AfxGetThread()->OnCmdMsg(id, code, extra, handlerInfo));
}
