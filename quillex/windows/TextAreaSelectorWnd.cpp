#include "TextAreaSelectorWnd.h"

#include <quillex/imaging/DCHelpers.h>

#include <platform/base/Scoped.h>

#include <cstdlib>

namespace
{

// How near an edge the pointer grips it, in pixels.
constexpr int kGripReach = 3;

struct Scale
{
    double x;
    double y;

    CPoint ToClient(CPoint reference) const { return {int(reference.x * x), int(reference.y * y)}; }
    CPoint ToReference(CPoint client) const { return {int(client.x / x), int(client.y / y)}; }
};

const char* CursorFor(int grip)
{
    switch (grip)
    {
    case CTextAreaSelectorWnd::kTop:
    case CTextAreaSelectorWnd::kBottom:
        return IDC_SIZENS;
    case CTextAreaSelectorWnd::kLeft:
    case CTextAreaSelectorWnd::kRight:
        return IDC_SIZEWE;
    case CTextAreaSelectorWnd::kTopLeft:
    case CTextAreaSelectorWnd::kBottomRight:
        return IDC_SIZENWSE;
    case CTextAreaSelectorWnd::kBottomLeft:
    case CTextAreaSelectorWnd::kTopRight:
        return IDC_SIZENESW;
    case CTextAreaSelectorWnd::kMove:
        return IDC_SIZEALL;
    default:
        return IDC_ARROW;
    }
}

bool Near(int a, int b)
{
    return std::abs(a - b) <= kGripReach;
}

} // namespace

IMPLEMENT_DYNAMIC(CTextAreaSelectorWnd, CDibWnd)

BEGIN_MESSAGE_MAP(CTextAreaSelectorWnd, CDibWnd)
    ON_WM_PAINT()
    ON_WM_MOUSEMOVE()
    ON_WM_LBUTTONDOWN()
    ON_WM_LBUTTONUP()
    ON_WM_SETCURSOR()
END_MESSAGE_MAP()

CTextAreaSelectorWnd::CTextAreaSelectorWnd() = default;

CTextAreaSelectorWnd::~CTextAreaSelectorWnd() = default;

void CTextAreaSelectorWnd::OnPaint()
{
    CPaintDC paint(this);
    const CClientRect client(this);
    CMemDC dc(&paint, client);
    PaintDib(&dc);

    const Scale scale{double(client.Width()) / m_nRefWidth, double(client.Height()) / m_nRefHeight};
    m_rcSelectionClient = CRect(scale.ToClient(m_rcSelection.TopLeft()), scale.ToClient(m_rcSelection.BottomRight()));
    if (m_bXorFrame)
    {
        m_crSelection = RGB(255, 255, 255);
        dc.SetROP2(R2_XORPEN);
    }
    CPen pen;
    pen.CreatePen(PS_SOLID, 1, m_crSelection);
    const qx::ScopedSelect penSelection(dc, pen), brushSelection(dc, ::GetStockObject(NULL_BRUSH));
    dc.Rectangle(m_rcSelectionClient);
    dc.BlitToTarget();
}

int CTextAreaSelectorWnd::HitTest(CPoint p) const
{
    const CRect& s = m_rcSelectionClient;
    int grip = kNone;
    if (s.top - kGripReach < p.y && p.y < s.bottom + kGripReach)
    {
        if (Near(p.x, s.left))
            grip = kLeft;
        else if (Near(p.x, s.right))
            grip = kRight;
    }
    if (s.left - kGripReach < p.x && p.x < s.right + kGripReach)
    {
        if (Near(p.y, s.top))
            grip = grip == kLeft ? kTopLeft : grip == kRight ? kTopRight : kTop;
        else if (Near(p.y, s.bottom))
            grip = grip == kLeft ? kBottomLeft : grip == kRight ? kBottomRight : kBottom;
    }
    if (grip == kNone && s.PtInRect(p))
        grip = kMove;
    return grip;
}

BOOL CTextAreaSelectorWnd::OnSetCursor(CWnd* window, UINT hitTest, UINT message)
{
    if (m_nDragMode != kNone)
        return CWnd::OnSetCursor(window, hitTest, message);
    CPoint cursor;
    ::GetCursorPos(&cursor);
    ScreenToClient(&cursor);
    m_nHoverMode = HitTest(cursor);
    ::SetCursor(::LoadCursorA(nullptr, CursorFor(m_nHoverMode)));
    return TRUE;
}

void CTextAreaSelectorWnd::OnLButtonDown(UINT flags, CPoint point)
{
    m_nDragMode = m_nHoverMode;
    m_ptDragStart = point;
    m_rcSelectionStart = m_rcSelection;
    SetCapture();
    CDibWnd::OnLButtonDown(flags, point);
}

void CTextAreaSelectorWnd::OnMouseMove(UINT flags, CPoint point)
{
    if (m_nDragMode == kNone)
        m_nHoverMode = HitTest(point);
    else
        Drag(point);
    CDibWnd::OnMouseMove(flags, point);
}

void CTextAreaSelectorWnd::Drag(CPoint point)
{
    const CClientRect client(this);
    // A window without area has no scale.
    if (client.IsRectEmpty() || m_nRefWidth <= 0 || m_nRefHeight <= 0)
        return;
    point.x = std::clamp(point.x, 0L, client.right - 1);
    point.y = std::clamp(point.y, 0L, client.bottom - 1);
    const Scale scale{double(client.Width()) / m_nRefWidth, double(client.Height()) / m_nRefHeight};
    const CPoint reference = scale.ToReference(point);

    CRect& s = m_rcSelection;
    switch (m_nDragMode)
    {
    case kMove:
        s = m_rcSelectionStart;
        s.OffsetRect(scale.ToReference(CPoint(point - m_ptDragStart)));
        s &= CRect(0, 0, m_nRefWidth, m_nRefHeight);
        break;
    default:
        if (m_nDragMode == kTop || m_nDragMode == kTopLeft || m_nDragMode == kTopRight)
            s.top = reference.y;
        if (m_nDragMode == kBottom || m_nDragMode == kBottomRight || m_nDragMode == kBottomLeft)
            s.bottom = reference.y;
        if (m_nDragMode == kLeft || m_nDragMode == kTopLeft || m_nDragMode == kBottomLeft)
            s.left = reference.x;
        if (m_nDragMode == kRight || m_nDragMode == kBottomRight || m_nDragMode == kTopRight)
            s.right = reference.x;
    }
    Invalidate(FALSE);
    if (CWnd* parent = GetParent())
        parent->SendMessage(WM_COMMAND, MAKEWPARAM(GetDlgCtrlID(), 0), LPARAM(m_hWnd));
}

void CTextAreaSelectorWnd::OnLButtonUp(UINT flags, CPoint point)
{
    m_nDragMode = kNone;
    ::ReleaseCapture();
    CDibWnd::OnLButtonUp(flags, point);
}
