// The grid's look: the system version test, the Explorer style, fonts and cell margin, the empty-list text,
// cell tooltips and clean grid lines while scrolling.
#include "GridInternals.h"
#include "GridListCtrlEx.h"

#include <shlwapi.h>

namespace
{

constexpr int kTipTextLength = 80;

// Process-wide, 0 = none known.
WORD g_satisfiedVersion = 0;
WORD g_failingVersion = 0;

bool VisualStylesAvailable(HWND window)
{
    const qx::UniqueModule theme(::LoadLibraryA("UxTheme.dll"));
    const auto isAppThemed = qx::FindFunction<BOOL(WINAPI*)()>(theme.Get(), "IsAppThemed");
    const auto isThemeActive = qx::FindFunction<BOOL(WINAPI*)()>(theme.Get(), "IsThemeActive");
    return isAppThemed && isThemeActive && isAppThemed() && isThemeActive() &&
           grid::CommonControlsMajorVersion(window) >= 6;
}

// Whether the list's theme data can be had; the theme itself is then the system's business.
bool ListThemeOpens(HWND window)
{
    const qx::UniqueModule theme(::LoadLibraryA("UxTheme.dll"));
    using OpenThemeData = HANDLE(WINAPI*)(HWND, const wchar_t*);
    using CloseThemeData = HRESULT(WINAPI*)(HANDLE);
    const auto open = qx::FindFunction<OpenThemeData>(theme.Get(), "OpenThemeData");
    const auto close = qx::FindFunction<CloseThemeData>(theme.Get(), "CloseThemeData");
    if (!open || !close)
        return false;
    const HANDLE data = open(window, L"ListView");
    if (!data)
        return false;
    close(data);
    return true;
}

HRESULT SetTheme(HWND window, const wchar_t* name)
{
    const qx::UniqueModule theme(::LoadLibraryA("UxTheme.dll"));
    using SetWindowTheme = HRESULT(WINAPI*)(HWND, const wchar_t*, const wchar_t*);
    const auto set = qx::FindFunction<SetWindowTheme>(theme.Get(), "SetWindowTheme");
    return set ? set(window, name, nullptr) : S_FALSE;
}

} // namespace

int grid::CommonControlsMajorVersion(HWND window)
{
    // The module of the class's own window procedure, which subclassing does not change.
    HMODULE owner = nullptr;
    if (window)
        ::GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                             reinterpret_cast<const wchar_t*>(::GetClassLongPtrW(window, GCLP_WNDPROC)), &owner);
    const qx::UniqueModule loaded(owner ? nullptr : ::LoadLibraryA("comctl32.dll"));
    const auto getVersion = qx::FindFunction<DLLGETVERSIONPROC>(owner ? owner : loaded.Get(), "DllGetVersion");
    DLLVERSIONINFO version{};
    version.cbSize = sizeof version;
    if (!getVersion || FAILED(getVersion(&version)))
        return 0;
    return static_cast<int>(version.dwMajorVersion);
}

bool CGridListCtrlEx::CheckOSVersion(WORD requestedVersion)
{
    if (g_satisfiedVersion && requestedVersion <= g_satisfiedVersion)
        return true;
    if (g_failingVersion && requestedVersion >= g_failingVersion)
        return false;
    OSVERSIONINFOEXA wanted{};
    wanted.dwOSVersionInfoSize = sizeof wanted;
    wanted.dwMajorVersion = HIBYTE(requestedVersion);
    wanted.dwMinorVersion = LOBYTE(requestedVersion);
    const DWORDLONG condition = ::VerSetConditionMask(::VerSetConditionMask(0, VER_MAJORVERSION, VER_GREATER_EQUAL),
                                                      VER_MINORVERSION, VER_GREATER_EQUAL);
    const bool satisfied = ::VerifyVersionInfoA(&wanted, VER_MAJORVERSION | VER_MINORVERSION, condition);
    (satisfied ? g_satisfiedVersion : g_failingVersion) = requestedVersion;
    return satisfied;
}

LRESULT CGridListCtrlEx::EnableVisualStyles(bool bValue)
{
    if (!VisualStylesAvailable(m_hWnd) || !CheckOSVersion(0x0600))
    {
        m_UsingVisualStyle = false;
        return S_FALSE;
    }
    if (!ListThemeOpens(m_hWnd))
        return S_FALSE;
    const HRESULT result = SetTheme(m_hWnd, bValue ? L"Explorer" : L"");
    if (FAILED(result))
        return result;
    m_UsingVisualStyle = bValue;
    if (bValue)
    {
        if (CheckOSVersion(0x0501))
            SetExtendedStyle(GetExtendedStyle() | LVS_EX_DOUBLEBUFFER);
        if (CheckOSVersion(0x0602))
            SetExtendedStyle(GetExtendedStyle() & ~LVS_EX_GRIDLINES);
    }
    return result;
}

// Fonts and the cell margin

CFont* CGridListCtrlEx::GetCellFont()
{
    return m_CellFont.GetSafeHandle() ? &m_CellFont : GetFont();
}

void CGridListCtrlEx::SetCellMargin(double margin)
{
    // Once the margin has been applied, the window's font is the scaled one: scaling it again would compound.
    HGDIOBJ source = GetFont()->GetSafeHandle();
    if (!source)
        source = ::GetStockObject(DEFAULT_GUI_FONT);
    if (source == m_GridFont.GetSafeHandle() && m_CellFont.GetSafeHandle())
        source = m_CellFont.GetSafeHandle();
    LOGFONTA font{};
    if (!::GetObjectA(source, sizeof font, &font))
        return;

    qx::UniqueGdi<HFONT> cellFont(::CreateFontIndirectA(&font));
    font.lfHeight = static_cast<LONG>(font.lfHeight * margin);
    font.lfWidth = static_cast<LONG>(font.lfWidth * margin);
    qx::UniqueGdi<HFONT> gridFont(::CreateFontIndirectA(&font));
    if (!cellFont || !gridFont)
        return;

    // The old fonts go only once no window uses them.
    m_Margin = -1.0;
    SendMessage(WM_SETFONT, WPARAM(gridFont.Get()), TRUE);
    m_Margin = margin;
    if (CHeaderCtrl* const header = GetHeaderCtrl())
        header->SendMessage(WM_SETFONT, WPARAM(cellFont.Get()), TRUE);
    if (CToolTipCtrl* const tips = GetToolTips())
        tips->SendMessage(WM_SETFONT, WPARAM(cellFont.Get()), TRUE);
    m_GridFont.Attach(gridFont.Release());
    m_CellFont.Attach(cellFont.Release());
}

LRESULT CGridListCtrlEx::OnSetFont(WPARAM, LPARAM)
{
    const LRESULT result = Default();
    if (m_Margin >= 0)
        SetCellMargin(m_Margin);
    return result;
}

// The empty-list text

void CGridListCtrlEx::SetEmptyMarkupText(const CString& text)
{
    m_EmptyMarkupText = text;
    Invalidate();
}

void CGridListCtrlEx::OnPaint()
{
    const int rows = GetItemCount();
    if (m_EmptyMarkupShown && !m_EmptyMarkupText.IsEmpty() && rows > 0)
    {
        m_EmptyMarkupShown = false;
        Invalidate();
    }
    if (rows > 0 || m_EmptyMarkupText.IsEmpty())
    {
        Default();
        return;
    }

    m_EmptyMarkupShown = true;
    CPaintDC dc(this);
    const int saved = dc.SaveDC();
    CRect area;
    GetClientRect(&area);
    // The header paints itself, above the message.
    if (CHeaderCtrl* const header = GetHeaderCtrl(); header && header->IsWindowVisible())
    {
        CRect headerRect;
        header->GetWindowRect(&headerRect);
        area.top += headerRect.Height();
    }
    const COLORREF background = GetBkColor();
    dc.FillSolidRect(&area, background == CLR_NONE ? ::GetSysColor(COLOR_WINDOW) : background);
    dc.SetTextColor(::GetSysColor(COLOR_WINDOWTEXT));
    dc.SetBkMode(TRANSPARENT);
    dc.SelectObject(GetCellFont());
    dc.DrawText(m_EmptyMarkupText, &area,
                DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_WORDBREAK | DT_NOCLIP | DT_NOPREFIX);
    dc.RestoreDC(saved);
}

// Tooltips

bool CGridListCtrlEx::OnDisplayCellTooltip(const CPoint&) const
{
    return true;
}

bool CGridListCtrlEx::OnDisplayCellTooltip(int nRow, int nCol, CString& strResult)
{
    if (nRow == -1 || nCol == -1)
        return false;
    strResult = GetItemText(nRow, nCol);
    return true;
}

INT_PTR CGridListCtrlEx::OnToolHitTest(CPoint point, TOOLINFO* pTI) const
{
    if (!OnDisplayCellTooltip(point))
        return -1;
    CPoint pointer = GetCurrentMessage()->pt;
    ScreenToClient(&pointer);
    int nRow = -1, nCol = -1;
    CellHitTest(pointer, nRow, nCol);
    // Each cell is a tool of its own, so moving to another cell asks for its text anew.
    GetClientRect(&pTI->rect);
    pTI->hwnd = m_hWnd;
    pTI->uFlags = 0;
    pTI->uId = static_cast<UINT_PTR>(nRow * 1000 + nCol);
    pTI->lpszText = LPSTR_TEXTCALLBACKA;
    return static_cast<INT_PTR>(pTI->uId);
}

BOOL CGridListCtrlEx::OnToolNeedText(UINT, NMHDR* pNMHDR, LRESULT* pResult)
{
    CPoint pointer = GetCurrentMessage()->pt;
    ScreenToClient(&pointer);
    int nRow = -1, nCol = -1;
    CellHitTest(pointer, nRow, nCol);
    CString text;
    if (!OnDisplayCellTooltip(nRow, nCol, text) || text.IsEmpty())
        return FALSE;

    if (m_TooltipMaxWidth > 0)
        ::SendMessageA(pNMHDR->hwndFrom, TTM_SETMAXTIPWIDTH, 0, m_TooltipMaxWidth);
    char tip[kTipTextLength];
    ::lstrcpynA(tip, text, kTipTextLength);
    if (pNMHDR->code == TTN_NEEDTEXTW)
    {
        auto* const info = reinterpret_cast<NMTTDISPINFOW*>(pNMHDR);
        ::MultiByteToWideChar(CP_ACP, 0, tip, -1, info->szText, kTipTextLength);
        info->szText[kTipTextLength - 1] = L'\0';
        info->lpszText = info->szText;
        info->hinst = nullptr;
    }
    else
    {
        auto* const info = reinterpret_cast<NMTTDISPINFOA*>(pNMHDR);
        ::lstrcpynA(info->szText, tip, kTipTextLength);
        info->lpszText = info->szText;
        info->hinst = nullptr;
    }
    *pResult = 0;
    return TRUE;
}

// Scrolling

// Not through the virtual handlers, so that a host's override of one direction does not hear the other.
void CGridListCtrlEx::ScrollWithoutSmearing()
{
    if (GetFocus() != this)
        SetFocus();
    Default();
    // Dragging the scroll bar would smear the grid lines.
    if (!m_UsingVisualStyle && ::GetKeyState(VK_LBUTTON) < 0 && (GetExtendedStyle() & LVS_EX_GRIDLINES))
    {
        Invalidate(FALSE);
        UpdateWindow();
    }
}

void CGridListCtrlEx::OnHScroll(UINT, UINT, CScrollBar*)
{
    ScrollWithoutSmearing();
}

void CGridListCtrlEx::OnVScroll(UINT, UINT, CScrollBar*)
{
    ScrollWithoutSmearing();
}
