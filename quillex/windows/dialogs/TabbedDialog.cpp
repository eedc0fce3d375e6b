#include "TabbedDialog.h"

#include <quillex/foundation/Shell.h>
#include <quillex/imaging/ImageFiles.h>
#include <quillex/resources/resource.h>

#include <uxtheme.h>

namespace
{

constexpr DWORD kOverlayStyles =
    WS_EX_TOPMOST | WS_EX_TRANSPARENT | WS_EX_TOOLWINDOW | WS_EX_LAYERED | WS_EX_NOACTIVATE;
constexpr int kPumpCount = 1000;
constexpr int kFadeStep = 10;
constexpr int kFadeEnd = 250;
constexpr DWORD kFadeDelay = 5;

// What the page shows on the screen.
CDib Capture(CWnd* page)
{
    CRect rect;
    page->GetWindowRect(&rect);
    page->ScreenToClient(&rect);
    CDib picture;
    picture.CaptureWindow(page, &rect);
    return picture;
}

int ScreenBitsPerPixel()
{
    const HDC screen = ::GetDC(nullptr);
    const int bits = ::GetDeviceCaps(screen, BITSPIXEL);
    ::ReleaseDC(nullptr, screen);
    return bits;
}

} // namespace

IMPLEMENT_DYNAMIC(CTabbedDialog, CDialog)

BEGIN_MESSAGE_MAP(CTabbedDialog, CDialog)
    ON_NOTIFY(TCN_SELCHANGING, IDC_TABBED_TABS, &CTabbedDialog::OnTabSelChanging)
    ON_NOTIFY(TCN_SELCHANGE, IDC_TABBED_TABS, &CTabbedDialog::OnTabSelChanged)
END_MESSAGE_MAP()

CTabbedDialog::CTabbedDialog(int templateId, CWnd* parent)
    : CDialog(UINT(templateId), parent), m_hUxTheme(::LoadLibraryA("UxTheme.dll")), m_nTabCtrlId(IDC_TABBED_TABS)
{}

CTabbedDialog::~CTabbedDialog()
{
    if (m_hUxTheme)
        ::FreeLibrary(m_hUxTheme);
}

void CTabbedDialog::DoDataExchange(CDataExchange* exchange)
{
    CDialog::DoDataExchange(exchange);
    DDX_Control(exchange, IDC_TABBED_TABS, m_tabCtrl);
}

BOOL CTabbedDialog::OnInitDialog()
{
    if (CWnd* tabs = GetDlgItem(m_nTabCtrlId))
        ::SetWindowLongPtrA(tabs->m_hWnd, GWLP_ID, IDC_TABBED_TABS);
    CDialog::OnInitDialog();
    m_tabCtrl.SetCurSel(m_nInitialPage);
    SelectPage(m_nInitialPage);

    CRect area;
    m_tabCtrl.GetClientRect(&area);
    m_tabCtrl.AdjustRect(FALSE, &area);
    m_tabCtrl.ClientToScreen(&area);
    m_wndDib.CreateEx(kOverlayStyles, AfxRegisterWndClass(CS_OWNDC), "DibWnd", WS_POPUP, area, this, 0);
    return TRUE;
}

void CTabbedDialog::AddPage(CPropertyPage* page, int templateId, CString title, int pngIconId)
{
    page->Create(UINT(templateId), this);
    using EnableTexture = HRESULT(WINAPI*)(HWND, DWORD);
    if (const auto enable = reinterpret_cast<EnableTexture>(
            reinterpret_cast<void*>(m_hUxTheme ? ::GetProcAddress(m_hUxTheme, "EnableThemeDialogTexture") : nullptr)))
        enable(page->m_hWnd, ETDT_ENABLETAB);
    m_pages.Add(page);

    TCITEMA item{};
    item.mask = TCIF_TEXT;
    item.pszText = const_cast<char*>(static_cast<const char*>(title));
    if (pngIconId >= 1)
    {
        item.mask |= TCIF_IMAGE;
        item.iImage = AddTabIcon(pngIconId);
    }
    m_tabCtrl.InsertItem(m_tabCtrl.GetItemCount(), &item);
}

int CTabbedDialog::AddTabIcon(int pngIconId)
{
    CDib colour, alpha;
    LoadDibFromResource(&colour, &alpha, pngIconId, "PNG", nullptr);
    const CDib* const mask = alpha.GetWidth() ? &alpha : nullptr;
    CDib picture;
    const bool deep = ScreenBitsPerPixel() >= 24;
    if (deep)
        picture.CreateRGBA(colour, mask);
    else if (picture.Create(24, colour.GetWidth(), colour.GetHeight()))
    {
        // Without alpha on the screen the icon is laid onto the tab's background.
        picture.Fill(::GetSysColor(COLOR_WINDOW));
        const CRect rect = colour.GetRect();
        picture.StretchCopy(&colour, &rect, &rect, mask);
    }
    CBitmap bitmap;
    picture.CopyToBitmap(&bitmap);

    if (!m_imageList.GetSafeHandle())
    {
        if (!m_nTabIconWidth || !m_nTabIconHeight)
        {
            m_nTabIconWidth = picture.GetWidth();
            m_nTabIconHeight = picture.GetHeight();
        }
        if (m_imageList.Create(m_nTabIconWidth, m_nTabIconHeight, deep ? ILC_COLOR32 : ILC_COLOR24, 0, 1))
            m_tabCtrl.SendMessage(TCM_SETIMAGELIST, 0, LPARAM(m_imageList.m_hImageList));
    }
    return bitmap.GetSafeHandle() && m_imageList.GetSafeHandle()
               ? m_imageList.Add(&bitmap, static_cast<CBitmap*>(nullptr))
               : -1;
}

CRect CTabbedDialog::PageArea()
{
    CRect area;
    m_tabCtrl.GetClientRect(&area);
    m_tabCtrl.AdjustRect(FALSE, &area);
    m_tabCtrl.MapWindowPoints(this, &area);
    return area;
}

void CTabbedDialog::PaintOverlay(const CDib& picture)
{
    CDC* const dc = m_wndDib.GetWindowDC();
    picture.Paint(dc, 0, 0);
    m_wndDib.ReleaseDC(dc);
}

void CTabbedDialog::CoverPages(const CDib& picture, const CRect& area)
{
    CDib copy = picture;
    m_wndDib.SetDib(&copy);
    CRect screen = area;
    ClientToScreen(&screen);
    m_wndDib.SetWindowPos(&wndTopMost, screen.left, screen.top, screen.Width(), screen.Height(), SWP_NOACTIVATE);
    ::SetLayeredWindowAttributes(m_wndDib.m_hWnd, 0, 255, LWA_ALPHA);
    PaintOverlay(picture);
    m_wndDib.UpdateWindow();
    m_wndDib.ShowWindow(SW_SHOWNOACTIVATE);
    PumpPendingMessages(kPumpCount);
}

void CTabbedDialog::FadeInto(const CDib& from, const CDib& to)
{
    CDib mask, blend = from;
    if (!mask.Create(8, from.GetWidth(), from.GetHeight()))
        return;
    const CRect blendRect = blend.GetRect(), fromRect = from.GetRect(), toRect = to.GetRect();
    for (int fade = 0; fade <= kFadeEnd; fade += kFadeStep)
    {
        mask.SetAlphaChannel(BYTE(255 - fade));
        blend.StretchCopy(&to, &toRect, &blendRect);
        blend.StretchCopy(&from, &fromRect, &blendRect, &mask);
        PaintOverlay(blend);
        ::Sleep(kFadeDelay);
    }
}

void CTabbedDialog::SelectPage(int index)
{
    if (index < 0 || index >= m_pages.GetSize())
        return;
    const CRect area = PageArea();
    CPropertyPage* const previous = m_nCurrentPage >= 0 ? m_pages[m_nCurrentPage] : nullptr;
    const CDib before = previous ? Capture(previous) : CDib();
    const bool animate = before.GetWidth() > 0 && m_wndDib.m_hWnd;
    if (animate)
        CoverPages(before, area);

    CPropertyPage* const page = m_pages[index];
    page->SetWindowPos(nullptr, area.left, area.top, area.Width(), area.Height(), SWP_NOZORDER);
    page->UpdateData(FALSE);
    page->ShowWindow(SW_SHOW);
    if (previous && previous != page)
        previous->ShowWindow(SW_HIDE);
    m_nCurrentPage = index;
    PumpPendingMessages(kPumpCount);

    if (animate)
    {
        FadeInto(before, Capture(page));
        PumpPendingMessages(kPumpCount);
        m_wndDib.ShowWindow(SW_HIDE);
    }
    m_tabCtrl.SetCurSel(index);
}

void CTabbedDialog::OnOK()
{
    // Without pages there is nothing to confirm.
    if (m_nCurrentPage < 0 || !m_pages[m_nCurrentPage]->UpdateData(TRUE))
        return;
    for (CPropertyPage* page : m_pages)
        page->OnOK();
    CDialog::OnOK();
}

void CTabbedDialog::OnTabSelChanging(NMHDR*, LRESULT* result)
{
    *result = m_nCurrentPage >= 0 && !m_pages[m_nCurrentPage]->UpdateData(TRUE);
}

void CTabbedDialog::OnTabSelChanged(NMHDR*, LRESULT* result)
{
    SelectPage(m_tabCtrl.GetCurSel());
    *result = 0;
}
