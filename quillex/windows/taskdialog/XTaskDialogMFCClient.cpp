#include "XTaskDialogMFCClient.h"

#include "XTaskDialog.h"

#include <platform/base/Scoped.h>

namespace
{

// The framework's own question to a window for the address of its prompt's help context.
constexpr UINT WM_HELPPROMPTADDR = 0x0376;
constexpr DWORD kPromptHelpBase = 0x30000;
constexpr UINT kConfigSize = 96;
static_assert(sizeof(TASKDIALOGCONFIG) == kConfigSize);

HRESULT LastError()
{
    const DWORD error = ::GetLastError();
    return error ? HRESULT_FROM_WIN32(error) : E_FAIL;
}

// A string id goes in as it stands; a text is kept in `storage`.
const wchar_t* TextOrId(std::wstring& storage, const char* text)
{
    storage = CString(text).Wide();
    return storage.c_str();
}

const wchar_t* Id(UINT id)
{
    return MAKEINTRESOURCEW(LOWORD(id));
}

// Windows' frames cannot pass an exception on; the application hears of it as of one from a message handler.
template <class Action>
HRESULT Guarded(HWND window, UINT code, Action&& action) noexcept
{
    try
    {
        return action();
    }
    catch (CException* exception)
    {
        const MSG message{window, WM_NOTIFY, code, 0, 0, {}};
        if (CWinThread* const thread = AfxGetThread())
            AfxCallGuarded([&] { thread->ProcessWndProcException(exception, &message); });
        exception->Delete();
    }
    catch (...)
    {}
    return S_OK;
}

} // namespace

CXTaskDialogMFCClient::CXTaskDialogMFCClient(CWnd* parent)
{
    m_config.cbSize = kConfigSize;
    m_config.pfCallback = TaskDialogCallback;
    m_config.lpCallbackData = reinterpret_cast<LONG_PTR>(this);
    m_config.hInstance = AfxGetResourceHandle();
    m_config.hwndParent = parent->GetSafeHwnd();
}

CXTaskDialogMFCClient::~CXTaskDialogMFCClient()
{
    // The dialog's window is not ours to destroy.
    m_hWnd = nullptr;
}

void CXTaskDialogMFCClient::SetWindowTitle(UINT id)
{
    m_config.pszWindowTitle = Id(id);
}

void CXTaskDialogMFCClient::SetWindowTitle(const char* text)
{
    m_config.pszWindowTitle = TextOrId(m_strWindowTitle, text);
}

void CXTaskDialogMFCClient::SetMainIcon(HICON icon)
{
    m_config.dwFlags |= TDF_USE_HICON_MAIN;
    m_config.hMainIcon = icon;
}

void CXTaskDialogMFCClient::SetMainIcon(UINT id)
{
    m_config.dwFlags &= ~TDF_USE_HICON_MAIN;
    m_config.pszMainIcon = Id(id);
}

void CXTaskDialogMFCClient::SetMainIcon(const char* id)
{
    SetMainIcon(UINT(reinterpret_cast<ULONG_PTR>(id)));
}

void CXTaskDialogMFCClient::SetMainInstructionText(UINT id, UINT helpId)
{
    m_config.pszMainInstruction = Id(id);
    m_nHelpId = helpId == 0xFFFFFFFF ? id : helpId;
}

void CXTaskDialogMFCClient::SetMainInstructionText(const char* text, UINT helpId)
{
    m_config.pszMainInstruction = TextOrId(m_strMainInstruction, text);
    m_nHelpId = helpId;
}

#define TEXT_SETTERS(Name, field, storage)                                                                             \
    void CXTaskDialogMFCClient::Set##Name(UINT id)                                                                     \
    {                                                                                                                  \
        m_config.field = Id(id);                                                                                       \
    }                                                                                                                  \
    void CXTaskDialogMFCClient::Set##Name(const char* text)                                                            \
    {                                                                                                                  \
        m_config.field = TextOrId(storage, text);                                                                      \
    }

TEXT_SETTERS(ContentText, pszContent, m_strContent)
TEXT_SETTERS(VerificationText, pszVerificationText, m_strVerificationText)
TEXT_SETTERS(ExpandedInformationText, pszExpandedInformation, m_strExpandedInformation)
TEXT_SETTERS(ExpandedControlText, pszExpandedControlText, m_strExpandedControlText)
TEXT_SETTERS(CollapsedControlText, pszCollapsedControlText, m_strCollapsedControlText)
TEXT_SETTERS(FooterText, pszFooter, m_strFooter)

void CXTaskDialogMFCClient::SetFooterIcon(HICON icon)
{
    m_config.dwFlags |= TDF_USE_HICON_FOOTER;
    m_config.hFooterIcon = icon;
}

void CXTaskDialogMFCClient::SetFooterIcon(UINT id)
{
    m_config.dwFlags &= ~TDF_USE_HICON_FOOTER;
    m_config.pszFooterIcon = Id(id);
}

void CXTaskDialogMFCClient::SetFooterIcon(const char* id)
{
    SetFooterIcon(UINT(reinterpret_cast<ULONG_PTR>(id)));
}

void CXTaskDialogMFCClient::SetButtons(const TASKDIALOG_BUTTON* buttons, UINT count, int defaultId)
{
    m_config.pButtons = buttons;
    m_config.cButtons = count;
    if (defaultId)
        m_config.nDefaultButton = defaultId;
}

void CXTaskDialogMFCClient::SetRadioButtons(const TASKDIALOG_BUTTON* buttons, UINT count, int defaultId)
{
    m_config.pRadioButtons = buttons;
    m_config.cRadioButtons = count;
    if (defaultId)
        m_config.nDefaultRadioButton = defaultId;
}

HRESULT CXTaskDialogMFCClient::DoModal()
{
    const HRESULT result = DoModalNative();
    return FAILED(result) ? DoModalHelper(nullptr) : result;
}

HRESULT CXTaskDialogMFCClient::DoModalFromLibrary(const char* library)
{
    const qx::UniqueModule module(::LoadLibraryA(library));
    if (!module)
        return LastError();
    const auto function = qx::FindFunction<TaskDialogFunction>(module.Get(), "TaskDialogIndirect");
    if (!function)
        return LastError();
    return DoModalHelper(function);
}

HRESULT CXTaskDialogMFCClient::DoModalNative()
{
    return DoModalFromLibrary("comctl32.dll");
}

HRESULT CXTaskDialogMFCClient::DoModalEmulatedDLL()
{
    return DoModalFromLibrary("XTaskDlg.dll");
}

HRESULT CXTaskDialogMFCClient::DoModalEmulatedStatic()
{
    return DoModalHelper(nullptr);
}

HRESULT CXTaskDialogMFCClient::DoModalHelper(TaskDialogFunction function)
{
    CWinApp* const app = AfxGetApp();
    if (app)
        app->EnableModeless(FALSE);
    HWND top = nullptr;
    const HWND owner = CWnd::GetSafeOwner(CWnd::FromHandle(m_config.hwndParent), &top)->GetSafeHwnd();
    if (owner && owner != top)
        ::EnableWindow(owner, TRUE);

    DWORD* context = nullptr;
    DWORD process = 0;
    if (owner && ::GetWindowThreadProcessId(owner, &process) && process == ::GetCurrentProcessId())
        context = reinterpret_cast<DWORD*>(::SendMessageA(owner, WM_HELPPROMPTADDR, 0, 0));
    if (!context && app)
        context = &app->m_dwPromptContext;
    const DWORD savedContext = context ? *context : 0;
    if (context && m_nHelpId)
        *context = kPromptHelpBase + m_nHelpId;
    m_config.hwndParent = owner;

    HRESULT result;
    if (function)
        result = function(&m_config, &m_nButtonClicked, &m_nRadioButtonChecked, &m_bVerificationFlagChecked);
    else
    {
        try
        {
            CXTaskDialog dialog;
            result = dialog.TaskDialogIndirect(&m_config, &m_nButtonClicked, &m_nRadioButtonChecked,
                                               &m_bVerificationFlagChecked);
        }
        catch (CException* exception)
        {
            exception->Delete();
            result = E_OUTOFMEMORY;
        }
        catch (...)
        {
            result = E_OUTOFMEMORY;
        }
    }

    if (context)
        *context = savedContext;
    if (top)
        ::EnableWindow(top, TRUE);
    if (app)
        app->EnableModeless(TRUE);
    return result;
}

HRESULT CALLBACK CXTaskDialogMFCClient::TaskDialogCallback(HWND window, UINT code, WPARAM w, LPARAM l, LONG_PTR refData)
{
    auto* const self = reinterpret_cast<CXTaskDialogMFCClient*>(refData);
    return Guarded(window, code, [&]() -> HRESULT {
        switch (code)
        {
        case TDN_CREATED:
            self->OnCreated();
            return S_OK;
        case TDN_NAVIGATED:
            self->OnNavigated();
            return S_OK;
        case TDN_BUTTON_CLICKED:
            return self->OnButtonClicked(int(w)) ? S_FALSE : S_OK;
        case TDN_HYPERLINK_CLICKED:
            self->OnHyperlinkClicked(CString(reinterpret_cast<const wchar_t*>(l)));
            return S_OK;
        case TDN_TIMER:
            return self->OnTimer(DWORD(w)) ? S_FALSE : S_OK;
        case TDN_DESTROYED:
        {
            const qx::ScopeExit cleared([self] { self->m_hWnd = nullptr; });
            self->OnDestroyed();
            return S_OK;
        }
        case TDN_RADIO_BUTTON_CLICKED:
            self->OnRadioButtonClicked(int(w));
            return S_OK;
        case TDN_DIALOG_CONSTRUCTED:
            self->m_hWnd = window;
            self->OnDialogConstructed();
            return S_OK;
        case TDN_VERIFICATION_CLICKED:
            self->OnVerificationClicked(w != 0);
            return S_OK;
        case TDN_HELP:
            self->OnHelp();
            return S_OK;
        case TDN_EXPANDO_BUTTON_CLICKED:
            self->OnExpandoButtonClicked(w != 0);
            return S_OK;
        default:
            return S_OK;
        }
    });
}

void CXTaskDialogMFCClient::OnHelp()
{
    HELPINFO help{sizeof help};
    help.iContextType = HELPINFO_WINDOW;
    help.iCtrlId = 0;
    help.hItemHandle = m_hWnd;
    help.dwContextId = 0;
    ::GetCursorPos(&help.MousePos);
    ::SendMessageA(m_config.hwndParent, WM_HELP, 0, reinterpret_cast<LPARAM>(&help));
}

LRESULT CXTaskDialogMFCClient::SendToDialog(UINT message, WPARAM w, LPARAM l) const
{
    return m_hWnd ? ::SendMessageA(m_hWnd, message, w, l) : 0;
}

void CXTaskDialogMFCClient::NavigatePage(TASKDIALOGCONFIG& config)
{
    m_config.cbSize = kConfigSize;
    if (!m_config.hwndParent)
        config.hwndParent = nullptr;
    config.pfCallback = m_config.pfCallback;
    config.lpCallbackData = m_config.lpCallbackData;
    m_config = config;
    SendToDialog(TDM_NAVIGATE_PAGE, 0, reinterpret_cast<LPARAM>(&m_config));
}

void CXTaskDialogMFCClient::NavigatePage()
{
    SendToDialog(TDM_NAVIGATE_PAGE, 0, reinterpret_cast<LPARAM>(&m_config));
}

void CXTaskDialogMFCClient::ClickButton(int id)
{
    SendToDialog(TDM_CLICK_BUTTON, id, 0);
}

void CXTaskDialogMFCClient::SetMarqueeProgressBar(BOOL marquee)
{
    SendToDialog(TDM_SET_MARQUEE_PROGRESS_BAR, marquee, 0);
}

LRESULT CXTaskDialogMFCClient::SetProgressBarState(int state)
{
    return SendToDialog(TDM_SET_PROGRESS_BAR_STATE, state, 0);
}

LRESULT CXTaskDialogMFCClient::SetProgressBarRange(int minimum, int maximum)
{
    return SendToDialog(TDM_SET_PROGRESS_BAR_RANGE, 0, MAKELPARAM(minimum, maximum));
}

LRESULT CXTaskDialogMFCClient::SetProgressBarPos(int position)
{
    return SendToDialog(TDM_SET_PROGRESS_BAR_POS, position, 0);
}

LRESULT CXTaskDialogMFCClient::SetProgressBarMarquee(BOOL marquee, UINT speed)
{
    return SendToDialog(TDM_SET_PROGRESS_BAR_MARQUEE, marquee, speed);
}

void CXTaskDialogMFCClient::SetElementText(_TASKDIALOG_ELEMENTS element, const char* text)
{
    const std::wstring wide = CString(text).Wide();
    SendToDialog(TDM_SET_ELEMENT_TEXT, element, reinterpret_cast<LPARAM>(wide.c_str()));
}

void CXTaskDialogMFCClient::UpdateElementText(_TASKDIALOG_ELEMENTS element, const char* text)
{
    const std::wstring wide = CString(text).Wide();
    SendToDialog(TDM_UPDATE_ELEMENT_TEXT, element, reinterpret_cast<LPARAM>(wide.c_str()));
}

void CXTaskDialogMFCClient::ClickRadioButton(int id)
{
    SendToDialog(TDM_CLICK_RADIO_BUTTON, id, 0);
}

void CXTaskDialogMFCClient::EnableButton(int id, BOOL enable)
{
    SendToDialog(TDM_ENABLE_BUTTON, id, enable);
}

void CXTaskDialogMFCClient::EnableRadioButton(int id, BOOL enable)
{
    SendToDialog(TDM_ENABLE_RADIO_BUTTON, id, enable);
}

void CXTaskDialogMFCClient::ClickVerification(BOOL checked, BOOL focus)
{
    SendToDialog(TDM_CLICK_VERIFICATION, checked, focus);
}

void CXTaskDialogMFCClient::SetButtonElevationRequiredState(int id, BOOL required)
{
    SendToDialog(TDM_SET_BUTTON_ELEVATION_REQUIRED_STATE, id, required);
}

void CXTaskDialogMFCClient::UpdateIcon(_TASKDIALOG_ICON_ELEMENTS element, HICON icon)
{
    SendToDialog(TDM_UPDATE_ICON, element, reinterpret_cast<LPARAM>(icon));
}

void CXTaskDialogMFCClient::UpdateIcon(_TASKDIALOG_ICON_ELEMENTS element, const char* id)
{
    SendToDialog(TDM_UPDATE_ICON, element, reinterpret_cast<LPARAM>(id));
}
