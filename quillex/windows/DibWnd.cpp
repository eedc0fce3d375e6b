#include "DibWnd.h"

#include <quillex/foundation/Links.h>

#include <algorithm>

namespace
{

// The position of a picture of that length in the client's, at 0 for the first code, at the end for the second and
// centred for any other; never before 0.
int AlignedStart(int client, int picture, int alignment, int atEnd)
{
    int start = (client - picture) / 2;
    if (alignment == 0)
        start = 0;
    else if (alignment == atEnd)
        start = client - picture;
    return std::max(start, 0);
}

} // namespace

BEGIN_MESSAGE_MAP(CDibWnd, CWnd)
    ON_WM_PAINT()
    ON_WM_ERASEBKGND()
    ON_WM_LBUTTONDOWN()
    ON_WM_SETCURSOR()
END_MESSAGE_MAP()

CDibWnd::CDibWnd() : m_crBackground(::GetSysColor(COLOR_BTNFACE)) {}

CDibWnd::~CDibWnd() = default;

void CDibWnd::PreSubclassWindow()
{
    SetDefaultCursor();
    CWnd::PreSubclassWindow();
}

void CDibWnd::SetDib(CDib* dib)
{
    if (dib)
        m_dib = *dib;
    else
        m_dib.Free();
    m_dibBuffer.Free();
    if (m_hWnd)
        Invalidate(FALSE);
}

void CDibWnd::SetLinkCursor(HICON cursor)
{
    m_hCursor = cursor;
    if (!m_hCursor && !m_strLink.IsEmpty())
        m_hCursor = ::LoadCursorA(nullptr, IDC_HAND);
}

void CDibWnd::SetDefaultCursor()
{
    if (!m_hCursor)
        m_hCursor = ::LoadCursorA(nullptr, IDC_HAND);
}

void CDibWnd::PaintDib(CDC* dc)
{
    CRect client;
    GetClientRect(&client);
    if (m_dibBuffer.GetWidth() != client.Width() || m_dibBuffer.GetHeight() != client.Height() ||
        !m_dibBuffer.GetBits())
        BuildBuffer(client.Size());
    m_dibBuffer.Paint(dc, 0, 0);
}

void CDibWnd::BuildBuffer(CSize client)
{
    if (!m_dibBuffer.Create(24, client.cx, client.cy))
        return;
    CDib converted;
    if (m_dib.GetBits() && m_dib.GetBitCount() < 24)
        converted.ConvertTo24Bit(m_dib, false);
    const CDib& picture = converted.GetBits() ? converted : m_dib;
    if (!picture.GetBits())
        m_dibBuffer.Fill(RGB(0, 0, 0));
    else if (m_bNaturalSize)
    {
        m_dibBuffer.Fill(m_crBackground);
        const CPoint at(AlignedStart(client.cx, picture.GetWidth(), m_nHorzAlign, kAlignRight),
                        AlignedStart(client.cy, picture.GetHeight(), m_nVertAlign, kAlignBottom));
        // Unscaled: only the top-left part that fits.
        const CSize shown(std::min<int>(picture.GetWidth(), client.cx - at.x),
                          std::min<int>(picture.GetHeight(), client.cy - at.y));
        const CRect source(CPoint(0, 0), shown), target(at, shown);
        m_dibBuffer.StretchCopy(&picture, &source, &target);
    }
    else
    {
        const CRect source = picture.GetRect(), target = m_dibBuffer.GetRect();
        m_dibBuffer.StretchCopy(&picture, &source, &target);
    }
    if (m_bFrame)
        m_dibBuffer.DrawFrame(0, 0, client.cx, client.cy, GetRValue(m_crFrame), GetGValue(m_crFrame),
                              GetBValue(m_crFrame), 1);
}

void CDibWnd::OnPaint()
{
    CPaintDC dc(this);
    PaintDib(&dc);
}

BOOL CDibWnd::OnEraseBkgnd(CDC* dc)
{
    PaintDib(dc);
    return TRUE;
}

BOOL CDibWnd::OnSetCursor(CWnd* window, UINT hitTest, UINT message)
{
    if (!m_hCursor)
        return CWnd::OnSetCursor(window, hitTest, message);
    ::SetCursor(m_hCursor);
    return TRUE;
}

void CDibWnd::OnLButtonDown(UINT flags, CPoint point)
{
    if (!m_strLink.IsEmpty())
        OpenUrlInBrowser(m_strLink, SW_SHOW);
    CWnd::OnLButtonDown(flags, point);
}
