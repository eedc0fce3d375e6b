#include "SplitterControl.h"

#include "ControlHelpers.h"

#include <quillex/imaging/DCHelpers.h>

namespace
{

constexpr int kThickness = 5;
constexpr COLORREF kLineColour = RGB(200, 200, 200);
constexpr COLORREF kFaceColour = RGB(200, 220, 220);

void MoveEdgesOutwards(CWnd* window, int left, int top, int right, int bottom)
{
    if (!window || !window->GetParent())
        return;
    CRect rect = RectInParent(*window);
    rect.InflateRect(left, top, right, bottom);
    window->MoveWindow(rect);
}

} // namespace

BEGIN_MESSAGE_MAP(CSplitterControl, CStatic)
    ON_WM_PAINT()
    ON_WM_SETCURSOR()
    ON_WM_LBUTTONDOWN()
    ON_WM_MOUSEMOVE()
    ON_WM_LBUTTONUP()
END_MESSAGE_MAP()

CSplitterControl::CSplitterControl() = default;
CSplitterControl::~CSplitterControl() = default;

BOOL CSplitterControl::Create(DWORD style, const CRect& rect, CWnd* parent, UINT id)
{
    m_nType = rect.Width() >= rect.Height() ? kHorizontal : kVertical;
    const CSize size = m_nType == kHorizontal ? CSize(rect.Width(), kThickness) : CSize(kThickness, rect.Height());
    if (!CStatic::Create("", style | SS_NOTIFY, CRect(rect.TopLeft(), size), parent, id))
        return FALSE;
    SetRange(0, 0, -1);
    return TRUE;
}

int CSplitterControl::AlongDrag(CPoint point) const
{
    return m_nType == kVertical ? point.x : point.y;
}

void CSplitterControl::SetRange(int minimum, int maximum)
{
    m_nMinimum = minimum;
    m_nMaximum = maximum;
}

void CSplitterControl::SetRange(int subtraction, int addition, int root)
{
    if (root < 0)
        root = AlongDrag(RectInParent(*this).CenterPoint());
    SetRange(root - subtraction, root + addition);
}

int CSplitterControl::SetStyle(int type)
{
    return std::exchange(m_nType, type);
}

void CSplitterControl::ChangeWidth(CWnd* window, int dx, DWORD edge)
{
    MoveEdgesOutwards(window, edge == kLeftEdge ? dx : 0, 0, edge == kRightEdge ? dx : 0, 0);
}

void CSplitterControl::ChangeHeight(CWnd* window, int dy, DWORD edge)
{
    MoveEdgesOutwards(window, 0, edge == kTopEdge ? dy : 0, 0, edge == kBottomEdge ? dy : 0);
}

void CSplitterControl::ChangePos(CWnd* window, int dx, int dy)
{
    MoveEdgesOutwards(window, dx, -dy, -dx, dy);
}

void CSplitterControl::MoveWindowTo(CPoint point)
{
    const CRect rect = RectInParent(*this);
    const int distance = AlongDrag(point) - AlongDrag(rect.CenterPoint());
    MoveWindow(rect + (m_nType == kVertical ? CPoint(distance, 0) : CPoint(0, distance)));
}

void CSplitterControl::OnPaint()
{
    CPaintDC dc(this);
    CRect rect = CClientRect(this);
    dc.Draw3dRect(rect, ::GetSysColor(COLOR_BTNHIGHLIGHT), ::GetSysColor(COLOR_BTNSHADOW));
    rect.DeflateRect(1, 1);
    dc.FillSolidRect(rect, kFaceColour);
    dc.Draw3dRect(rect, kLineColour, kLineColour);
}

BOOL CSplitterControl::OnSetCursor(CWnd* window, UINT hitTest, UINT message)
{
    if (hitTest != HTCLIENT)
        return CStatic::OnSetCursor(window, hitTest, message);
    ::SetCursor(::LoadCursorA(nullptr, m_nType == kVertical ? IDC_SIZEWE : IDC_SIZENS));
    return FALSE;
}

void CSplitterControl::DrawLine(CDC* dc, int x, int y)
{
    const CPen pen(PS_SOLID, 1, kLineColour);
    const CSavedDC saved(dc);
    dc->SelectObject(pen.m_hObject);
    dc->SetROP2(R2_NOTXORPEN);

    const CWindowRect bar(this);
    const bool vertical = m_nType == kVertical;
    for (const int side : {-1, 1})
    {
        dc->MoveTo(vertical ? CPoint(x + side, bar.top) : CPoint(bar.left, y + side));
        dc->LineTo(vertical ? CPoint(x + side, bar.bottom) : CPoint(bar.right, y + side));
    }
}

void CSplitterControl::ToggleLine()
{
    CWindowDC screen(nullptr);
    DrawLine(&screen, m_line.x, m_line.y);
}

void CSplitterControl::OnLButtonDown(UINT, CPoint)
{
    Default();
    // The release of the last drag went to another window, and its line is still there.
    if (std::exchange(m_bPressed, true))
        ToggleLine();
    SetCapture();
    m_line = CWindowRect(this).CenterPoint();
    m_nPressPosition = AlongDrag(m_line);
    ToggleLine();
}

void CSplitterControl::OnMouseMove(UINT, CPoint point)
{
    if (m_bPressed)
    {
        ToggleLine();
        const HWND parent = ::GetParent(m_hWnd);
        const auto limited = [this](int value) { return std::min(std::max(value, m_nMinimum), m_nMaximum); };
        ::MapWindowPoints(m_hWnd, parent, &point, 1);
        m_line = {limited(point.x), limited(point.y)};
        ::ClientToScreen(parent, &m_line);
        ToggleLine();
    }
    Default();
}

void CSplitterControl::EndDrag()
{
    ToggleLine();
    const HWND receiver = GetOwner()->GetSafeHwnd();
    if (!::IsWindow(receiver))
        return;

    CPoint inParent = m_line;
    ::ScreenToClient(::GetParent(m_hWnd), &inParent);
    MoveWindowTo(inParent);

    const UINT id = GetDlgCtrlID();
    SplitterMoveNotify notification{{m_hWnd, id, SplitterMoveNotify::kCode}, AlongDrag(m_line) - m_nPressPosition};
    ::SendMessageA(receiver, WM_NOTIFY, id, LPARAM(&notification));
}

void CSplitterControl::OnLButtonUp(UINT, CPoint)
{
    const HWND self = m_hWnd;
    if (std::exchange(m_bPressed, false))
        EndDrag();
    if (::IsWindow(self))
        Default();
    ::ReleaseCapture();
}
