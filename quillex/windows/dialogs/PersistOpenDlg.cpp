#include "PersistOpenDlg.h"

#include "ShellViewModes.h"

namespace
{

// Posted to itself: the file dialog makes its shell view after the child's WM_INITDIALOG.
constexpr UINT WM_POSTINIT = WM_USER + 1;

} // namespace

IMPLEMENT_DYNAMIC(CListViewShellWnd, CWnd)

BEGIN_MESSAGE_MAP(CListViewShellWnd, CWnd)
    ON_WM_DESTROY()
END_MESSAGE_MAP()

BOOL CListViewShellWnd::SetViewMode(int mode)
{
    if (!m_hWnd || !mode)
        return FALSE;
    qx::shellview::ApplyViewMode(m_hWnd, ::GetParent(m_hWnd), mode);
    return TRUE;
}

int CListViewShellWnd::GetViewMode() const
{
    return qx::shellview::ReadViewMode(m_hWnd, qx::shellview::Commands::WindowsXP);
}

void CListViewShellWnd::OnDestroy()
{
    m_nLastViewMode = GetViewMode();
    Default();
}

BOOL CListViewShellWnd::OnCommand(WPARAM w, LPARAM)
{
    // Commands that no handler of this object takes reach the shell view.
    return OnCmdMsg(LOWORD(w), HIWORD(w), nullptr, nullptr);
}

IMPLEMENT_DYNAMIC(CPersistOpenDlg, CFileDialog)

BEGIN_MESSAGE_MAP(CPersistOpenDlg, CFileDialog)
    ON_MESSAGE(WM_POSTINIT, &CPersistOpenDlg::OnPostInit)
END_MESSAGE_MAP()

CPersistOpenDlg::CPersistOpenDlg(BOOL openFileDialog, const char* defaultExtension, const char* fileName, DWORD flags,
                                 const char* filter, CWnd* parent, DWORD structSize)
    : CFileDialog(openFileDialog, defaultExtension, fileName, flags, filter, parent, structSize),
      m_nViewMode(qx::shellview::kXpThumbnails)
{}

CPersistOpenDlg::~CPersistOpenDlg() = default;

BOOL CPersistOpenDlg::OnInitDialog()
{
    CFileDialog::OnInitDialog();
    PostMessage(WM_POSTINIT);
    return TRUE;
}

LRESULT CPersistOpenDlg::OnPostInit(WPARAM, LPARAM)
{
    if (!m_wndListView.m_hWnd)
        m_wndListView.SubclassDlgItem(qx::shellview::kShellViewId, GetParent());
    m_wndListView.SetViewMode(m_nViewMode);
    return 0;
}
