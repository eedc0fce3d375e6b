#include "FramePainter.h"

#include <quillex/resources/resource.h>

namespace
{

struct Cut
{
    CRect source;
    CSize size;
};

// Edges of no size are left empty: a negative height would otherwise make a picture with its rows turned over.
void CutPiece(CDib& piece, const CDib& frame, const Cut& cut)
{
    piece.Free();
    if (cut.size.cx <= 0 || cut.size.cy <= 0 || !piece.Create(8, cut.size.cx, cut.size.cy))
        return;
    const CRect target(CPoint(0, 0), cut.size);
    piece.StretchCopy(&frame, &cut.source, &target);
    piece.ApplySystemColors();
}

} // namespace

IMPLEMENT_DYNAMIC(CFramePainter, CSubclassWnd)

CFramePainter::CFramePainter() : m_nBitmapId(IDB_FRAME_BORDER) {}

CFramePainter::~CFramePainter() = default;

LRESULT CFramePainter::WindowProc(UINT message, WPARAM w, LPARAM l)
{
    switch (message)
    {
    case WM_SYSCOLORCHANGE:
        m_bLoaded = false;
        return l;
    case WM_NCCALCSIZE:
        return OnNcCalcSize(w, l);
    case WM_NCPAINT:
        return OnNcPaint(w, l);
    default:
        return CSubclassWnd::WindowProc(message, w, l);
    }
}

void CFramePainter::LoadDibs(CSize windowSize)
{
    if (m_bLoaded)
        return;
    CDib frame;
    if (!frame.LoadBitmap(m_nBitmapId))
        return;

    const int sw = frame.GetWidth(), sh = frame.GetHeight();
    const int l = m_nCutLeft, t = m_nCutTop, r = m_nCutRight, b = m_nCutBottom;
    // Corners keep their size; the edges stretch along the window.
    const int edgeWidth = windowSize.cx - (sw - (r - l)), edgeHeight = windowSize.cy - (sh - (b - t));
    const Cut cuts[kPieces] = {
        {{0, 0, l, t}, {l, t}},
        {{r, 0, sw, t}, {sw - r, t}},
        {{0, b, l, sh}, {l, sh - b}},
        {{r, b, sw, sh}, {sw - r, sh - b}},
        {{l, 0, r, t}, {edgeWidth, t}},
        {{0, t, l, b}, {l, edgeHeight}},
        {{r, t, sw, b}, {sw - r, edgeHeight}},
        {{l, b, r, sh}, {edgeWidth, sh - b}},
    };
    for (int piece = 0; piece < kPieces; ++piece)
        CutPiece(m_dibPieces[piece], frame, cuts[piece]);
    m_bLoaded = true;
}

LRESULT CFramePainter::OnNcCalcSize(WPARAM, LPARAM l)
{
    // With or without NCCALCSIZE_PARAMS, the proposed window rectangle comes first.
    RECT& rect = *reinterpret_cast<RECT*>(l);
    m_bLoaded = false;
    LoadDibs(CSize(rect.right - rect.left, rect.bottom - rect.top));
    rect.left += m_dibPieces[kLeftEdge].GetWidth();
    rect.top += m_dibPieces[kTopEdge].GetHeight();
    rect.right -= m_dibPieces[kRightEdge].GetWidth();
    rect.bottom -= m_dibPieces[kBottomEdge].GetHeight();
    return 0;
}

LRESULT CFramePainter::OnNcPaint(WPARAM, LPARAM)
{
    if (!m_bLoaded)
        ::SetWindowPos(m_hWnd, nullptr, 0, 0, 0, 0, SWP_FRAMECHANGED | SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER);
    CRect window;
    ::GetWindowRect(m_hWnd, &window);
    const int ww = window.Width(), wh = window.Height();
    CWindowDC dc(CWnd::FromHandle(m_hWnd));
    LoadDibs(window.Size());
    if (m_bLoaded)
    {
        const CDib* p = m_dibPieces;
        const int bottomRow = wh - p[kBottomLeft].GetHeight();
        p[kTopLeft].Paint(&dc, 0, 0);
        p[kTopEdge].Paint(&dc, p[kTopLeft].GetWidth(), 0);
        p[kTopRight].Paint(&dc, p[kTopLeft].GetWidth() + p[kTopEdge].GetWidth(), 0);
        p[kLeftEdge].Paint(&dc, 0, p[kTopRight].GetHeight());
        p[kRightEdge].Paint(&dc, ww - p[kRightEdge].GetWidth(), p[kTopRight].GetHeight());
        p[kBottomLeft].Paint(&dc, 0, bottomRow);
        p[kBottomEdge].Paint(&dc, p[kBottomLeft].GetWidth(), bottomRow);
        p[kBottomRight].Paint(&dc, p[kBottomLeft].GetWidth() + p[kBottomEdge].GetWidth(), bottomRow);
    }
    return 0;
}
