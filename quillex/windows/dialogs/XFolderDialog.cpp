#include "XFolderDialog.h"

#include "ShellViewModes.h"

#include <quillex/foundation/LibraryModule.h>
#include <quillex/resources/resource.h>

#include <io.h>

namespace
{

// Matches no file, so that only folders show.
constexpr char kFoldersOnlyFilter[] = "Files (*.XFolderDialog-8C0C924B-7A86-4e8d-8D6E-A1C50D74E8DF)"
                                      "|*.XFolderDialog-8C0C924B-7A86-4e8d-8D6E-A1C50D74E8DF||";
constexpr char kHistorySection[] = "FolderHistory";
constexpr char kHistoryPrefix[] = "Folder";
constexpr char kViewSection[] = "XFolderDialog";
constexpr char kViewEntry[] = "ViewMode";
constexpr int kMaxHistory = 50;
constexpr int kDropItems = 20;
constexpr int kPathBuffer = 778;
constexpr int kFileNameBuffer = 518;
constexpr UINT_PTR kPlacesTimer = 1;
constexpr UINT kPlacesDelay = 20;
// The structure without and with the fields that Windows 2000 added.
constexpr DWORD kOldStructSize = 76;
constexpr DWORD kNewStructSize = 88;
static_assert(sizeof(OPENFILENAMEA) == kNewStructSize);

enum FileControl
{
    kFileNameLabel,
    kFileName,
    kFileTypeLabel,
    kFileType,
    kPlacesBar
};
constexpr int kFileNameEdit = 1152;
constexpr UINT WM_NAVIGATE = WM_APP + 1;

// Process-wide: only the first folder dialog hides the places bar until its timer, and only the first size of the
// process starts that timer.
bool g_placesBarHidden = false;
bool g_firstSizeDone = false;

bool IsFolder(const CString& path)
{
    const DWORD attributes = ::GetFileAttributesA(path);
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
}

bool SamePath(CString a, CString b)
{
    a.TrimRight('\\');
    b.TrimRight('\\');
    return a.CompareNoCase(b) == 0;
}

CRect RectIn(const CWnd* window, const CWnd* control)
{
    CRect rect;
    control->GetWindowRect(&rect);
    window->ScreenToClient(&rect);
    return rect;
}

} // namespace

BEGIN_MESSAGE_MAP(CXFileOpenListView, CWnd)
    ON_WM_DESTROY()
END_MESSAGE_MAP()

void CXFileOpenListView::OnDestroy()
{
    if (m_pDialog)
        m_nLastViewMode = m_pDialog->ReadViewMode();
    Default();
}

IMPLEMENT_DYNAMIC(CXFolderDialog, CFileDialog)

BEGIN_MESSAGE_MAP(CXFolderDialog, CFileDialog)
    ON_WM_SIZE()
    ON_CBN_SELENDOK(IDC_FOLDER_HISTORY, &CXFolderDialog::OnSelendokMruCombo)
    ON_CBN_KILLFOCUS(IDC_FOLDER_HISTORY, &CXFolderDialog::OnCbnKillfocusMruCombo)
    ON_WM_TIMER()
    ON_WM_DESTROY()
    ON_MESSAGE(WM_NAVIGATE, &CXFolderDialog::OnNavigate)
END_MESSAGE_MAP()

CXFolderDialog::CXFolderDialog(const char* initialFolder, DWORD flags, CWnd* parent, CString filter)
    : CFileDialog(TRUE, nullptr, nullptr, flags | OFN_HIDEREADONLY, filter.IsEmpty() ? kFoldersOnlyFilter : filter,
                  parent),
      m_dwFlags(flags), m_strInitialFolder(initialFolder), m_bUsesOwnFilter(!filter.IsEmpty())
{
    SetTemplate("IDD_XFOLDERDIALOG");
}

CXFolderDialog::~CXFolderDialog()
{
    if (m_bRegistry && m_bPersist)
        AfxGetApp()->WriteProfileInt(kViewSection, kViewEntry, m_nViewMode);
}

void CXFolderDialog::SetViewMode(int mode)
{
    m_nViewMode = mode;
    m_bRegistry = m_bPersist = mode != -1;
}

BOOL CXFolderDialog::IsWin2000() const
{
    if (m_eOsVersion != XFILEDIALOG_AUTO_DETECT_OS_VERSION)
        return m_eOsVersion == XFILEDIALOG_OS_VERSION_5;
    OSVERSIONINFOA version{};
    version.dwOSVersionInfoSize = sizeof version;
    return ::GetVersionExA(&version) && version.dwPlatformId == VER_PLATFORM_WIN32_NT && version.dwMajorVersion >= 5;
}

INT_PTR CXFolderDialog::DoModal()
{
    m_bFirstTime = TRUE;
    m_wndListView.m_pDialog = this;

    m_fo = m_ofn;
    m_fo.Flags |= OFN_ENABLESIZING;
    m_fo.lpstrInitialDir = m_strInitialFolder.IsEmpty() ? nullptr : static_cast<const char*>(m_strInitialFolder);
    // By the handle that the library was loaded with, whatever its file is called now.
    if (HINSTANCE library = LibraryInstance())
        m_fo.hInstance = library;
    m_fo.lStructSize = IsWin2000() ? kNewStructSize : kOldStructSize;
    const BOOL confirmed = RunSystemDialog(m_fo);
    m_ofn = m_fo;
    m_ofn.lStructSize = kNewStructSize;
    return confirmed ? IDOK : IDCANCEL;
}

CString CXFolderDialog::BrowseForFolderEx(const char* initialFolder, const char* title, HWND parent)
{
    CXFolderDialog dialog(initialFolder, 0, CWnd::FromHandle(parent), "");
    dialog.SetTitle(title);
    return dialog.DoModal() == IDOK ? dialog.GetPath() : CString(initialFolder);
}

CString CXFolderDialog::GetPath(UINT message) const
{
    return AskDialog(message, kPathBuffer);
}

void CXFolderDialog::DoDataExchange(CDataExchange* exchange)
{
    CFileDialog::DoDataExchange(exchange);
    DDX_Control(exchange, IDC_FOLDER_HISTORY, m_cmbRecentFolders);
}

BOOL CXFolderDialog::OnInitDialog()
{
    CFileDialog::OnInitDialog();
    m_cmbRecentFolders.SetMaxHistoryItems(kMaxHistory);
    m_cmbRecentFolders.SetDropSize(kDropItems);
    m_cmbRecentFolders.SetCheckAccess(TRUE);
    m_cmbRecentFolders.LoadHistory(kHistorySection, kHistoryPrefix, TRUE, nullptr);
    if (m_cmbRecentFolders.GetCount() > 0)
    {
        CString first;
        m_cmbRecentFolders.GetLBText(0, first);
        m_cmbRecentFolders.SetWindowText(first);
    }

    CWnd* const fileDialog = GetParent();
    if (!fileDialog->GetDlgItem(m_nIdFileControls[kFileName]))
        m_nIdFileControls[kFileName] = kFileNameEdit;
    if (const CWnd* label = fileDialog->GetDlgItem(m_nIdFileControls[kFileNameLabel]))
        m_nFolderNameXPos = RectIn(fileDialog, label).left;
    fileDialog->SetWindowText(m_strTitle.IsEmpty() ? CString("Select Folder") : m_strTitle);

    if (!std::exchange(g_placesBarHidden, true))
        if (CWnd* places = fileDialog->GetDlgItem(m_nIdFileControls[kPlacesBar]))
            places->ShowWindow(SW_HIDE);
    return TRUE;
}

void CXFolderDialog::OnSize(UINT type, int width, int height)
{
    CFileDialog::OnSize(type, width, height);
    // Resizing the file dialog sizes this child again.
    if (m_bLayingOut)
        return;
    m_bLayingOut = true;
    LayOut();
    m_bLayingOut = false;
}

void CXFolderDialog::LayOut()
{
    CWnd* const fileDialog = GetParent();
    CWnd* const ok = fileDialog->GetDlgItem(IDOK);
    CWnd* const cancel = fileDialog->GetDlgItem(IDCANCEL);
    CWnd* const ownOk = GetDlgItem(IDOK);
    CWnd* const label = GetDlgItem(IDC_FOLDER_LABEL);
    if (!ok || !cancel || !ownOk || !label || !m_cmbRecentFolders.m_hWnd)
        return;

    for (const int which : {kFileName, kFileNameLabel, kFileType, kFileTypeLabel})
        if (CWnd* control = fileDialog->GetDlgItem(m_nIdFileControls[which]))
        {
            control->MoveWindow(10000, 10000, 1, 1);
            control->EnableWindow(FALSE);
        }

    ok->ShowWindow(SW_HIDE);
    const CRect button = RectIn(this, ok);
    ownOk->MoveWindow(&button);

    CRect labelRect = RectIn(this, label);
    CPoint labelAt(m_nFolderNameXPos, 0);
    fileDialog->ClientToScreen(&labelAt);
    ScreenToClient(&labelAt);
    labelRect.OffsetRect(labelAt.x - labelRect.left, button.top + 2 - labelRect.top);
    label->MoveWindow(&labelRect);
    CRect dropped;
    m_cmbRecentFolders.SendMessage(CB_GETDROPPEDCONTROLRECT, 0, LPARAM(&dropped));
    m_cmbRecentFolders.MoveWindow(labelRect.right + 2, button.top, button.left - 6 - (labelRect.right + 2),
                                  dropped.Height());

    CRect cancelRect;
    cancel->GetWindowRect(&cancelRect);
    if (CWnd* places = fileDialog->GetDlgItem(m_nIdFileControls[kPlacesBar]))
    {
        CRect bar = RectIn(fileDialog, places);
        bar.bottom = RectIn(fileDialog, cancel).bottom;
        places->MoveWindow(&bar);
    }
    CRect frame;
    fileDialog->GetWindowRect(&frame);
    frame.right = cancelRect.right + 10;
    frame.bottom = cancelRect.bottom + cancelRect.Height() / 2 + 3;
    fileDialog->SetWindowPos(nullptr, 0, 0, frame.Width(), frame.Height(), SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);

    if (!std::exchange(g_firstSizeDone, true))
    {
        m_cmbRecentFolders.SetFocus();
        SetTimer(kPlacesTimer, kPlacesDelay, nullptr);
    }
    else
    {
        m_cmbRecentFolders.SetEditSel(-1, 0);
        if (CWnd* fileName = fileDialog->GetDlgItem(m_nIdFileControls[kFileName]))
            fileName->SetFocus();
    }
}

void CXFolderDialog::OnTimer(UINT_PTR id)
{
    KillTimer(id);
    if (id != kPlacesTimer)
        return;
    CWnd* const fileDialog = GetParent();
    if (CWnd* places = fileDialog->GetDlgItem(m_nIdFileControls[kPlacesBar]))
    {
        const int buttons = int(places->SendMessage(TB_BUTTONCOUNT));
        const int needed = buttons * HIWORD(places->SendMessage(TB_GETBUTTONSIZE)) + 2;
        CRect bar;
        places->GetWindowRect(&bar);
        if (bar.Height() < needed && needed < ::GetSystemMetrics(SM_CYSCREEN))
        {
            CRect frame;
            fileDialog->GetWindowRect(&frame);
            fileDialog->SetWindowPos(nullptr, 0, 0, frame.Width(), frame.Height() + needed - bar.Height(),
                                     SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
        }
        places->ShowWindow(SW_SHOW);
    }
    SetFocus();
}

int CXFolderDialog::ReadViewMode() const
{
    return qx::shellview::ReadViewMode(m_wndListView.m_hWnd, qx::shellview::SystemCommands());
}

void CXFolderDialog::ApplyViewMode()
{
    if (!m_nViewMode)
        m_nViewMode = qx::shellview::ListCommand(qx::shellview::SystemCommands());
    qx::shellview::ApplyViewMode(m_wndListView.m_hWnd, GetParent()->m_hWnd, m_nViewMode);
}

void CXFolderDialog::WatchShellView()
{
    if (m_wndListView.m_hWnd)
        m_wndListView.UnsubclassWindow();
    m_wndListView.SubclassDlgItem(qx::shellview::kShellViewId, GetParent());
    if (std::exchange(m_bFirstTime, FALSE) && m_bRegistry && m_nViewMode == 0)
        m_nViewMode = int(AfxGetApp()->GetProfileInt(kViewSection, kViewEntry, 0));
    ApplyViewMode();
}

BOOL CXFolderDialog::OnNotify(WPARAM w, LPARAM l, LRESULT* result)
{
    m_ofn = m_fo;
    m_ofn.lStructSize = kNewStructSize;
    const UINT code = reinterpret_cast<const NMHDR*>(l)->code;
    if (code == CDN_SELCHANGE || code == CDN_FOLDERCHANGE)
    {
        m_strPath = GetPath(code == CDN_SELCHANGE ? CDM_GETFILEPATH : CDM_GETFOLDERPATH);
        if (!m_strPath.IsEmpty())
            m_cmbRecentFolders.SetWindowText(m_strPath);
        if (code == CDN_FOLDERCHANGE && m_bPersist)
            WatchShellView();
    }
    return CFileDialog::OnNotify(w, l, result);
}

void CXFolderDialog::OnOK()
{
    CString typed;
    m_cmbRecentFolders.GetWindowText(typed);
    m_strPath = GetPath(CDM_GETFILEPATH);
    // A selected item wins over the typed text. But with no item selected the file dialog names the folder that it
    // shows, and a folder that the user typed, which the dialog did not go into, must not be replaced by that.
    const bool noItem = m_strPath.IsEmpty() || SamePath(m_strPath, GetPath(CDM_GETFOLDERPATH));
    if (noItem && !CString(typed).Trim().IsEmpty())
        m_strPath = typed;
    else
        m_cmbRecentFolders.SetWindowText(m_strPath);

    if (m_strPath.IsEmpty())
    {
        AfxMessageBox("Please select a folder.", MB_OK);
        return;
    }
    // A plain file is no folder: it must not come back as one, nor go into the history.
    const bool accepted = m_bUsesOwnFilter ? _access(m_strPath, 0) == 0 : IsFolder(m_strPath);
    if (!accepted)
    {
        CString message;
        message.Format("The folder '%s' isn't accessible.", static_cast<const char*>(m_strPath));
        AfxMessageBox(message, MB_OK);
        return;
    }
    m_cmbRecentFolders.SaveHistory(TRUE);
    ::EndDialog(GetParent()->m_hWnd, IDOK);
}

void CXFolderDialog::NavigateTo(const CString& folder)
{
    // Going into the folder shown would size the dialog again, and that moves the focus, which comes back here.
    if (!GetParent()->IsWindowVisible() || !IsFolder(folder))
        return;
    const CString shown = GetPath(CDM_GETFOLDERPATH);
    if (shown.IsEmpty() || SamePath(folder, shown))
        return;
    CWnd* const fileDialog = GetParent();
    const int fileName = m_nIdFileControls[kFileName];
    char kept[kFileNameBuffer] = "";
    ::GetDlgItemTextA(fileDialog->m_hWnd, fileName, kept, sizeof kept);
    SetControlText(fileName, folder);
    fileDialog->SendMessage(WM_COMMAND, IDOK, LPARAM(GetDlgItem(IDOK)->GetSafeHwnd()));
    SetControlText(fileName, kept);
}

void CXFolderDialog::OnSelendokMruCombo()
{
    const int selected = m_cmbRecentFolders.GetCurSel();
    if (selected < 0)
        return;
    CString folder;
    m_cmbRecentFolders.GetLBText(selected, folder);
    NavigateTo(folder);
}

void CXFolderDialog::OnCbnKillfocusMruCombo()
{
    m_cmbRecentFolders.GetWindowText(m_strPath);
    // The combo also loses the focus while the file dialog closes, when asking it anything hangs it: the folder is
    // gone into once the focus has settled, and not at all when the dialog has gone by then.
    PostMessage(WM_NAVIGATE);
}

LRESULT CXFolderDialog::OnNavigate(WPARAM, LPARAM)
{
    NavigateTo(m_strPath);
    return 0;
}

void CXFolderDialog::OnDestroy()
{
    if (m_bPersist)
        m_nViewMode = m_wndListView.m_hWnd ? ReadViewMode() : m_wndListView.m_nLastViewMode;
    CFileDialog::OnDestroy();
}
