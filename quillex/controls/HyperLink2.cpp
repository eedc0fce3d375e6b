#include "HyperLink2.h"

#include "ControlHelpers.h"

#include <quillex/foundation/Links.h>
#include <quillex/imaging/DCHelpers.h>

#include <shellapi.h>

namespace
{

constexpr UINT_PTR kToolId = 1;
constexpr UINT kHandled = 36;
constexpr UINT kLastWinExecError = 31;
constexpr std::string_view kRunPrefix = "run:";

constexpr struct
{
    int code;
    const char* text;
} kErrors[] = {{0, "The operating system is out\nof memory or resources."},
               {SE_ERR_FNF, "The specified file was not found."},
               {SE_ERR_PNF, "The specified path was not found."},
               {SE_ERR_ACCESSDENIED, "The operating system denied\naccess to the specified file."},
               {SE_ERR_OOM, "There was not enough memory to complete the operation."},
               {ERROR_BAD_FORMAT, "The .EXE file is invalid\n(non-Win32 .EXE or error in .EXE image)."},
               {SE_ERR_SHARE, "A sharing violation occurred. "},
               {SE_ERR_ASSOCINCOMPLETE, "The filename association is\nincomplete or invalid."},
               {SE_ERR_DDETIMEOUT, "The DDE transaction could not\nbe completed because the request timed out."},
               {SE_ERR_DDEFAIL, "The DDE transaction failed."},
               {SE_ERR_DDEBUSY,
                "The DDE transaction could not\nbe completed because other DDE transactions\nwere being processed."},
               {SE_ERR_NOASSOC, "There is no application associated\nwith the given filename extension."},
               {SE_ERR_DLLNOTFOUND, "The specified dynamic-link library was not found."}};

CString ErrorText(int error)
{
    for (const auto& [code, text] : kErrors)
        if (code == error)
            return text;
    CString text;
    text.Format("Unknown Error (%d) occurred.", error);
    return text;
}

bool StartsWithNoCase(const CString& text, std::string_view prefix)
{
    return text.Left(prefix.size()).CompareNoCase(CString(prefix)) == 0;
}

UINT RunCommandLine(const char* commandLine)
{
    const UINT result = ::WinExec(commandLine, SW_SHOWNORMAL);
    return result > kLastWinExecError ? kHandled : result;
}

} // namespace

BEGIN_MESSAGE_MAP(CHyperLink2, CStatic)
    ON_WM_CREATE()
    ON_CONTROL_REFLECT(STN_CLICKED, &CHyperLink2::OnClicked)
    ON_WM_CTLCOLOR_REFLECT()
    ON_WM_SETCURSOR()
    ON_WM_MOUSEMOVE()
    ON_WM_CAPTURECHANGED()
END_MESSAGE_MAP()

CHyperLink2::CHyperLink2() : m_crHover(::GetSysColor(COLOR_HIGHLIGHT)) {}

CHyperLink2::~CHyperLink2() = default;

BOOL CHyperLink2::PreCreateWindow(CREATESTRUCTA& creation)
{
    m_bBeingCreated = true;
    return CStatic::PreCreateWindow(creation);
}

void CHyperLink2::PreSubclassWindow()
{
    // A window that is being created has no text or size until WM_CREATE.
    if (!std::exchange(m_bBeingCreated, false))
        SetUpWindow();
    CStatic::PreSubclassWindow();
}

int CHyperLink2::OnCreate(CREATESTRUCTA* creation)
{
    if (CStatic::OnCreate(creation) == -1)
        return -1;
    SetUpWindow();
    return 0;
}

void CHyperLink2::SetUpWindow()
{
    ModifyStyle(0, SS_NOTIFY);
    const CString text = WindowTextOf(*this);
    if (m_url.IsEmpty())
        m_url = text;
    if (text.IsEmpty())
        SetWindowText(m_url);

    MakeLinkFont();
    PositionWindow();
    SetDefaultCursor();
    m_tooltip.DestroyWindow();
    if (m_tooltip.Create(this))
        m_tooltip.AddTool(this, m_url, CClientRect(this), kToolId);
}

void CHyperLink2::MakeLinkFont()
{
    const CFont* current = GetFont();
    LOGFONTA font{};
    ::GetObjectA(current ? current->m_hObject : ::GetStockObject(SYSTEM_FONT), sizeof font, &font);
    font.lfUnderline = m_bUnderline != FALSE;
    m_font.CreateFontIndirect(&font);
    SetFont(&m_font);
}

BOOL CHyperLink2::PreTranslateMessage(MSG* message)
{
    m_tooltip.RelayEvent(message);
    return CStatic::PreTranslateMessage(message);
}

void CHyperLink2::SetURL(CString url)
{
    m_url = url;
    if (!m_hWnd)
        return;
    PositionWindow();
    SetTootipText(m_url);
}

void CHyperLink2::SetColours(COLORREF link, COLORREF visited, COLORREF hover)
{
    m_crLink = link;
    m_crVisited = visited;
    m_crHover = hover == CLR_NONE ? ::GetSysColor(COLOR_HIGHLIGHT) : hover;
    Invalidate();
}

void CHyperLink2::SetVisited(BOOL visited)
{
    m_bVisited = visited;
    Invalidate();
}

void CHyperLink2::SetLinkCursor(HCURSOR cursor)
{
    m_hCursor = cursor;
    SetDefaultCursor();
}

void CHyperLink2::SetDefaultCursor()
{
    if (!m_hCursor)
        m_hCursor = ::LoadCursorA(nullptr, IDC_HAND);
}

void CHyperLink2::SetUnderline(BOOL underline)
{
    m_bUnderline = underline;
    if (!m_hWnd)
        return;
    MakeLinkFont();
    Invalidate();
}

void CHyperLink2::SetAutoSize(BOOL autoSize)
{
    m_bAutoSize = autoSize;
    PositionWindow();
}

void CHyperLink2::SetTootipText(const char* text)
{
    m_tooltipText = text;
    if (m_tooltip.m_hWnd)
        m_tooltip.UpdateTipText(m_tooltipText, this, kToolId);
}

void CHyperLink2::PositionWindow()
{
    if (!m_hWnd || !m_bAutoSize)
        return;

    CClientDC dc(this);
    const qx::ScopedSelect font(dc, m_font.m_hObject);
    CRect rect = RectInParent(*this);
    const CSize slack = rect.Size() - dc.GetTextExtent(WindowTextOf(*this));

    const DWORD style = GetStyle();
    if (style & SS_CENTERIMAGE)
        rect.DeflateRect(0, slack.cy / 2);
    else
        rect.bottom -= slack.cy;

    // The alignments are values of the type field, not bits: SS_SIMPLE holds the bit of SS_CENTER.
    const DWORD type = style & SS_TYPEMASK;
    if (type == SS_CENTER)
        rect.DeflateRect(slack.cx / 2, 0);
    else if (type == SS_RIGHT)
        rect.left += slack.cx;
    else
        rect.right -= slack.cx;

    SetWindowPos(nullptr, rect.left, rect.top, rect.Width(), rect.Height(), SWP_NOZORDER);
    if (m_tooltip.m_hWnd)
        m_tooltip.SetToolRect(this, kToolId, CClientRect(this));
}

HBRUSH CHyperLink2::CtlColor(CDC* dc, UINT)
{
    dc->SetTextColor(m_bOverControl ? m_crHover : m_bVisited ? m_crVisited : m_crLink);
    dc->SetBkMode(TRANSPARENT);
    return m_bTransparent ? static_cast<HBRUSH>(::GetStockObject(NULL_BRUSH)) : ::GetSysColorBrush(COLOR_BTNFACE);
}

BOOL CHyperLink2::OnSetCursor(CWnd*, UINT, UINT)
{
    if (m_hCursor)
        ::SetCursor(m_hCursor);
    return m_hCursor != nullptr;
}

void CHyperLink2::OnMouseMove(UINT flags, CPoint point)
{
    CStatic::OnMouseMove(flags, point);
    if (!m_bOverControl)
    {
        SetCapture();
        m_bOverControl = true;
        RedrawWindow();
    }
    else if (!CClientRect(this).PtInRect(point))
        ::ReleaseCapture();
}

// Hovering ends with the capture, which a message box or the opened program may take away too.
void CHyperLink2::OnCaptureChanged(CWnd* next)
{
    if (next != this && std::exchange(m_bOverControl, false))
        RedrawWindow();
    CStatic::OnCaptureChanged(next);
}

void CHyperLink2::OnClicked()
{
    const auto result = reinterpret_cast<UINT>(GotoURL(m_url, SW_SHOW));
    SetVisited(result > HINSTANCE_ERROR);
    if (!m_bVisited)
    {
        ::MessageBeep(MB_ICONEXCLAMATION);
        ReportError(result);
    }
}

HINSTANCE CHyperLink2::GotoURL(const char* url, int showCommand)
{
    const CString target = url;
    UINT result = kHandled;
    if (StartsWithNoCase(target, kRunPrefix))
        result = RunCommandLine(target.Mid(kRunPrefix.size()));
    else if (StartsWithNoCase(target, "click:"))
        ::PostMessageA(::GetParent(m_hWnd), WM_COMMAND, LOWORD(GetDlgCtrlID()), 0);
    else if (!target.View().starts_with("tooltip:"))
        result = OpenUrlInBrowser(target, showCommand);
    return reinterpret_cast<HINSTANCE>(result);
}

LONG CHyperLink2::GetRegKey(HKEY key, const char* subKey, char* value)
{
    return ReadRegDefault(key, subKey, value);
}

void CHyperLink2::ReportError(int error)
{
    AfxMessageBox("Unable to open hyperlink:\n\n" + ErrorText(error), MB_ICONEXCLAMATION);
}
