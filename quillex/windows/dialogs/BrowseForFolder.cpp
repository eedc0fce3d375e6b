#include "BrowseForFolder.h"

#include <quillex/resources/resource.h>

#include <afxdisp.h>

namespace
{

constexpr int kMargin = 15;
constexpr int kBottomMargin = 10;

CString LoadTitle(int id)
{
    CString title;
    if (!title.LoadString(UINT(id)))
        AfxThrowResourceException();
    return title;
}

[[noreturn]] void ThrowLastError()
{
    AfxThrowOleException(HRESULT_FROM_WIN32(::GetLastError()));
}

class ShellAllocator
{
public:
    ShellAllocator()
    {
        if (const HRESULT result = ::SHGetMalloc(&m_allocator); FAILED(result))
            AfxThrowOleException(result);
    }
    ShellAllocator(const ShellAllocator&) = delete;
    ~ShellAllocator() { m_allocator->Release(); }
    IMalloc* operator->() const { return m_allocator; }
    operator IMalloc*() const { return m_allocator; }

private:
    IMalloc* m_allocator = nullptr;
};

} // namespace

CYABFFW::CYABFFW() = default;

CYABFFW::CYABFFW(const CString& title, UINT flags, CWnd* parent, int rootCsidl)
    : m_nFlags(flags), m_strTitle(title), m_pParent(parent), m_pidlRoot(ResolveCsidl(rootCsidl))
{}

CYABFFW::CYABFFW(int titleStringId, UINT flags, CWnd* parent, int rootCsidl)
    : CYABFFW(LoadTitle(titleStringId), flags, parent, rootCsidl)
{}

CYABFFW::CYABFFW(const CString& title, const CString& rootPath, UINT flags, CWnd* parent)
    : m_nFlags(flags), m_strTitle(title), m_pParent(parent), m_pidlRoot(ResolveFsPath(rootPath))
{}

CYABFFW::CYABFFW(int titleStringId, const CString& rootPath, UINT flags, CWnd* parent)
    : CYABFFW(LoadTitle(titleStringId), rootPath, flags, parent)
{}

CYABFFW::~CYABFFW()
{
    if (!m_pidlRoot && !m_pidlSelected)
        return;
    AfxCallGuarded([&] {
        const ShellAllocator allocator;
        allocator->Free(std::exchange(m_pidlRoot, nullptr));
        FreeItemIdList(allocator);
    });
}

LPITEMIDLIST CYABFFW::ResolveCsidl(int csidl)
{
    if (!csidl)
        return nullptr;
    using Function = HRESULT(WINAPI*)(HWND, int, HANDLE, DWORD, LPITEMIDLIST*);
    const HMODULE shell = ::GetModuleHandleA("shell32.dll");
    const auto function = reinterpret_cast<Function>(
        reinterpret_cast<void*>(shell ? ::GetProcAddress(shell, "SHGetFolderLocation") : nullptr));
    if (!function)
        return nullptr;
    LPITEMIDLIST root = nullptr;
    if (const HRESULT result = function(nullptr, csidl, nullptr, 0, &root); FAILED(result))
        AfxThrowOleException(result);
    return root;
}

LPITEMIDLIST CYABFFW::ResolveFsPath(const CString& path)
{
    IShellFolder* desktop = nullptr;
    if (const HRESULT result = ::SHGetDesktopFolder(&desktop); FAILED(result))
        AfxThrowOleException(result);
    const int length = ::MultiByteToWideChar(CP_THREAD_ACP, 0, path, -1, nullptr, 0);
    std::wstring wide(std::max(length, 1), L'\0');
    ::MultiByteToWideChar(CP_THREAD_ACP, 0, path, -1, wide.data(), length);
    LPITEMIDLIST root = nullptr;
    const HRESULT result = desktop->ParseDisplayName(nullptr, nullptr, wide.data(), nullptr, &root, nullptr);
    desktop->Release();
    if (FAILED(result))
        AfxThrowOleException(result);
    return root;
}

void CYABFFW::FreeItemIdList(IMalloc* allocator)
{
    allocator->Free(std::exchange(m_pidlSelected, nullptr));
}

INT_PTR CYABFFW::DoModal()
{
    const ShellAllocator allocator;
    m_strPath.Empty();
    char displayName[MAX_PATH] = "";
    BROWSEINFOA info{};
    info.hwndOwner = m_pParent->GetSafeHwnd();
    info.pidlRoot = m_pidlRoot;
    info.pszDisplayName = displayName;
    info.lpszTitle = m_strTitle;
    info.ulFlags = m_nFlags;
    info.lpfn = &BrowseCallbackProc;
    info.lParam = reinterpret_cast<LPARAM>(this);

    FreeItemIdList(allocator);
    m_pendingException = nullptr;
    m_pidlSelected = ::SHBrowseForFolderA(&info);
    m_strDisplayName = displayName;
    // The window has gone with the dialog.
    if (m_hWnd)
        UnsubclassWindow();
    if (m_pendingException)
    {
        FreeItemIdList(allocator);
        std::rethrow_exception(std::exchange(m_pendingException, nullptr));
    }
    if (!m_pidlSelected)
        return IDCANCEL;
    char path[MAX_PATH] = "";
    if (::SHGetPathFromIDListA(m_pidlSelected, path))
        m_strPath = path;
    return IDOK;
}

int CYABFFW::BrowseCallbackProc(HWND window, UINT message, LPARAM l, LPARAM object)
{
    auto* const self = reinterpret_cast<CYABFFW*>(object);
    // An exception must not pass through the system's dialog: it closes the dialog and DoModal raises it.
    try
    {
        return self->OnBrowseEvent(window, message, l);
    }
    catch (...)
    {
        if (!self->m_pendingException)
            self->m_pendingException = std::current_exception();
        ::PostMessageA(window, WM_COMMAND, IDCANCEL, 0);
        return 0;
    }
}

int CYABFFW::OnBrowseEvent(HWND window, UINT message, LPARAM l)
{
    if (!m_hWnd && !SubclassWindow(window))
        ThrowLastError();
    switch (message)
    {
    case BFFM_INITIALIZED:
        OnInitBFFDialog();
        return 0;
    case BFFM_SELCHANGED:
        OnBFFSelChanged(reinterpret_cast<LPITEMIDLIST>(l));
        return 0;
    case BFFM_VALIDATEFAILEDA:
        return !OnBFFValidateFailed(reinterpret_cast<const char*>(l));
    default:
        return 0;
    }
}

BEGIN_MESSAGE_MAP(CRecurseBFF, CYABFFW)
    ON_WM_DESTROY()
    ON_WM_GETMINMAXINFO()
    ON_WM_SIZE()
END_MESSAGE_MAP()

void CRecurseBFF::OnInitBFFDialog()
{
    CString caption;
    caption.LoadString(IDS_RECURSIVE);
    // Measured in the window's plain DC, whose font is wider than the dialog's: the margin leaves room for the box
    // itself, and the caption is not cut off.
    CSize text;
    {
        CDC* const dc = GetDC();
        ::GetTextExtentPoint32A(*dc, caption, caption.GetLength(), &text);
        ReleaseDC(dc);
    }
    m_nCheckWidth = text.cx + text.cy;

    CRect client, ok;
    GetClientRect(&client);
    if (CWnd* button = GetDlgItem(IDOK))
        button->GetWindowRect(&ok);
    const CRect box(client.left + kMargin, client.bottom - ok.Height(), client.left + kMargin + m_nCheckWidth,
                    client.bottom - kBottomMargin);
    if (!m_wndRecurse.Create(caption, WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_CHECKBOX, box, this, IDC_RECURSIVE))
        ThrowLastError();
    m_wndRecurse.SendMessage(WM_SETFONT, SendMessage(WM_GETFONT), TRUE);
    UpdateData(FALSE);
}

void CRecurseBFF::DoDataExchange(CDataExchange* exchange)
{
    CYABFFW::DoDataExchange(exchange);
    DDX_Check(exchange, IDC_RECURSIVE, m_bRecurse);
}

BOOL CRecurseBFF::OnCmdMsg(UINT id, int code, void* extra, AFX_CMDHANDLERINFO* handlerInfo)
{
    if (id == IDC_RECURSIVE && code == BN_CLICKED && !handlerInfo)
    {
        m_bRecurse = !m_bRecurse;
        m_wndRecurse.SetCheck(m_bRecurse);
        return TRUE;
    }
    return CYABFFW::OnCmdMsg(id, code, extra, handlerInfo);
}

void CRecurseBFF::OnDestroy()
{
    if (m_wndRecurse.m_hWnd)
        UpdateData(TRUE);
    CYABFFW::OnDestroy();
}

void CRecurseBFF::OnGetMinMaxInfo(MINMAXINFO* info)
{
    CYABFFW::OnGetMinMaxInfo(info);
    info->ptMinTrackSize.x += m_nCheckWidth;
}

void CRecurseBFF::OnSize(UINT type, int width, int height)
{
    if (m_wndRecurse.m_hWnd)
    {
        CRect client, box;
        GetClientRect(&client);
        m_wndRecurse.GetWindowRect(&box);
        m_wndRecurse.SetWindowPos(nullptr, client.left + kMargin, client.bottom - kBottomMargin - box.Height(), 0, 0,
                                  SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    }
    CYABFFW::OnSize(type, width, height);
}
