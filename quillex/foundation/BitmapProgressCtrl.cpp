#include "BitmapProgressCtrl.h"

#include "ProgressFraction.h"

#include <quillex/imaging/DCHelpers.h>
#include <quillex/resources/resource.h>

namespace
{

constexpr int kFrameWidth = 2;
constexpr COLORREF kWhite = RGB(255, 255, 255);
constexpr COLORREF kTextOnFilledPart = RGB(0, 0, 128);

void DrawTextWithin(CDC& dc, const CRect& clip, const CString& text, CPoint at, COLORREF colour)
{
    const CSavedDC saved(&dc);
    dc.IntersectClipRect(clip);
    dc.SetTextColor(colour);
    dc.TextOut(at.x, at.y, text);
}

// The digits change colour where the edge of the filled part crosses them.
void DrawPercentage(CDC& dc, const CRect& area, const CRect& filled, double fraction)
{
    CFont font;
    font.CreateFont(area.Height() - 2, 0, 0, 0, FW_BOLD, FALSE, FALSE, FALSE, DEFAULT_CHARSET, OUT_DEFAULT_PRECIS,
                    CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, DEFAULT_PITCH, "Arial");
    const qx::ScopedSelect selected(dc, font.m_hObject);
    dc.SetBkMode(TRANSPARENT);
    dc.SetTextAlign(TA_CENTER | TA_TOP);

    CString text;
    text.Format("%d%%", int(fraction * 100));
    const int middle = area.Width() / 2;
    DrawTextWithin(dc, CRect(filled.right, area.top, area.right, area.bottom), text, {middle, area.top + 1}, kWhite);
    DrawTextWithin(dc, filled, text, {middle, area.top + 2}, kTextOnFilledPart);
}

} // namespace

BEGIN_MESSAGE_MAP(CBitmapProgressCtrl, CProgressCtrl)
    ON_WM_PAINT()
    ON_WM_LBUTTONDOWN()
END_MESSAGE_MAP()

CBitmapProgressCtrl::CBitmapProgressCtrl() = default;

CBitmapProgressCtrl::~CBitmapProgressCtrl() = default;

void CBitmapProgressCtrl::BuildPictures(CSize size)
{
    CDib highlight, white;
    highlight.LoadBitmap(IDB_PROGRESS_HIGHLIGHT);
    white.Create(24, highlight.GetWidth(), highlight.GetHeight());
    white.Fill(kWhite);

    m_filledPart.Create(24, size.cx, size.cy);
    m_filledPart.Fill(m_crBar);
    m_filledPart.StretchCopy(&white, white.GetRect(), m_filledPart.GetRect(), &highlight);
    m_emptyPart.Create(24, size.cx, size.cy);
    m_emptyPart.Fill(m_crBackground);
}

void CBitmapProgressCtrl::OnPaint()
{
    CPaintDC dc(this);
    CClientRect area(this);
    if (m_bFrame)
    {
        dc.DrawEdge(area, EDGE_BUMP, BF_RECT);
        area.DeflateRect(kFrameWidth, kFrameWidth);
    }
    if (area.IsRectEmpty())
        return;
    if (m_filledPart.GetRect().Size() != area.Size())
        BuildPictures(area.Size());

    int lower = 0, upper = 0;
    GetRange(lower, upper);
    const double fraction = qx::ProgressFraction(GetPos(), lower, upper);
    const CRect filled(area.left, area.top, std::max<int>(area.left, area.right * fraction), area.bottom);

    CMemDC buffer(&dc, area);
    m_emptyPart.Paint(&buffer, 0, 0);
    if (const CRect shown = filled & m_filledPart.GetRect(); !shown.IsRectEmpty())
        m_filledPart.Paint(&buffer, shown, shown);
    if (m_bShowPercentage)
        DrawPercentage(buffer, area, filled, fraction);
    buffer.BlitToTarget();
}

void CBitmapProgressCtrl::OnLButtonDown(UINT flags, CPoint point)
{
    if (m_bClickToPosition)
    {
        const HWND handle = m_hWnd;
        const CClientRect client(this);
        SetPos(int(qx::ProgressFraction(point.x, client.left, client.right) * 100.0));
        ::SendMessageA(::GetParent(handle), WM_COMMAND, MAKEWPARAM(GetDlgCtrlID(), 0), LPARAM(handle));
        // The parent may have destroyed the bar, and this object with it.
        if (!::IsWindow(handle))
            return;
    }
    CProgressCtrl::OnLButtonDown(flags, point);
}
