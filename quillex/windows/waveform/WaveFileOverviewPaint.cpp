#include "WaveFileOverviewWnd.h"

#include <quillex/imaging/DCHelpers.h>
#include <quillex/resources/resource.h>

#include <algorithm>

namespace
{

// How the frame band changes the rows under it: its top two rows most, its bottom two rows darker.
constexpr int kFrameTopGain = 64;
constexpr int kFrameBottomLoss = 16;
constexpr int kFrameGain = 32;
constexpr int kFrameEdgeRows = 2;

// A colour picture at the strip's width and the bitmap's own height, with its mask at the mask's own size.
struct PicturePair
{
    int slot;
    UINT colour;
    UINT alpha;
    bool recolour;
};

constexpr PicturePair kPairs[] = {
    {CWaveFileOverviewWnd::kFace, IDB_WAVE_FACE, IDB_WAVE_FACE_ALPHA, true},
    {CWaveFileOverviewWnd::kCursor, IDB_WAVE_CURSOR, IDB_WAVE_CURSOR_ALPHA, false},
    {5, IDB_WAVE_UP, IDB_WAVE_UP_ALPHA, false},
    {7, IDB_WAVE_UP_HOT, IDB_WAVE_UP_HOT_ALPHA, false},
    {9, IDB_WAVE_UP_PRESSED, IDB_WAVE_UP_PRESSED_ALPHA, false},
    {11, IDB_WAVE_DOWN, IDB_WAVE_DOWN_ALPHA, false},
    {13, IDB_WAVE_DOWN_HOT, IDB_WAVE_DOWN_HOT_ALPHA, false},
    {15, IDB_WAVE_DOWN_PRESSED, IDB_WAVE_DOWN_PRESSED_ALPHA, false},
};

// The source rows stretched over a picture of the given size and of the source's depth, then recoloured. Nothing
// for an empty size.
void Cut(const CDib& source, const CRect& rows, int width, int height, bool recolour, CDib& target)
{
    target.Free();
    if (width <= 0 || height <= 0 || !source.GetBits() || !target.Create(source.GetBitCount(), width, height))
        return;
    const CRect whole = target.GetRect();
    target.StretchCopy(&source, rows, whole);
    if (recolour)
        target.ApplySystemColors();
}

// Copies the picture, through its mask when there is one, with its corner at `at`; what falls outside the canvas is
// left out.
void CopyClipped(CDib& canvas, const CDib& picture, const CDib* alpha, CPoint at)
{
    CRect target = picture.GetRect() + at;
    if (!target.IntersectRect(target, canvas.GetRect()))
        return;
    const CRect source = target - at;
    canvas.StretchCopy(&picture, source, target, alpha && alpha->GetBits() ? alpha : nullptr);
}

} // namespace

void CWaveFileOverviewWnd::LoadDibs(CRect client)
{
    if (m_bLoaded)
        return;
    for (CDib& slot : m_dibs)
        slot.Free();
    const int width = client.Width(), height = client.Height();

    CDib body;
    if (body.LoadBitmapEx(IDB_WAVE_BODY, nullptr, FALSE))
    {
        const int sourceWidth = body.GetWidth(), sourceHeight = body.GetHeight();
        // A strip too short for both caps cuts them off and has no body.
        const int top = std::min(kCapHeight, height);
        const int bottom = std::min(kCapHeight, height - top);
        Cut(body, {0, kCapHeight, sourceWidth, sourceHeight - kCapHeight}, width, height - 2 * kCapHeight, true,
            m_dibs[kBody]);
        Cut(body, {0, 0, sourceWidth, top}, width, top, true, m_dibs[kTopCap]);
        Cut(body, {0, sourceHeight - bottom, sourceWidth, sourceHeight}, width, bottom, true, m_dibs[kBottomCap]);
    }

    for (const PicturePair& pair : kPairs)
    {
        CDib colour;
        if (colour.LoadBitmapEx(pair.colour, nullptr, FALSE))
            Cut(colour, colour.GetRect(), width, colour.GetHeight(), pair.recolour, m_dibs[pair.slot]);
        m_dibs[pair.slot + 1].LoadBitmapEx(pair.alpha, nullptr, FALSE);
    }
    // The cursor is painted through its mask over the strip's whole width.
    if (CDib& alpha = m_dibs[kCursorAlpha]; alpha.GetBits() && alpha.GetWidth() != width)
    {
        CDib mask = alpha;
        Cut(mask, mask.GetRect(), width, mask.GetHeight(), false, alpha);
    }
    m_bLoaded = true;
}

CRect CWaveFileOverviewWnd::GetFileRect(CRect client)
{
    if (!client.IsRectEmpty())
        LoadDibs(client);
    return {0, GetTopOffset(), client.Width(), GetTopOffset() + BodyHeight()};
}

CRect CWaveFileOverviewWnd::GetUpArrowRect(CRect client)
{
    if (!client.IsRectEmpty())
        LoadDibs(client);
    return {0, 0, client.Width(), m_dibs[kTopCap].GetHeight()};
}

CRect CWaveFileOverviewWnd::GetDownArrowRect(CRect client)
{
    if (!client.IsRectEmpty())
        LoadDibs(client);
    return {0, client.Height() - m_dibs[kBottomCap].GetHeight(), client.Width(), client.Height()};
}

void CWaveFileOverviewWnd::PositionArrows(CRect client)
{
    if (!client.IsRectEmpty())
        LoadDibs(client);
    const struct
    {
        CDibButton& button;
        CRect place;
        CDib& cap;
    } arrows[] = {{m_btnUp, GetUpArrowRect(client), m_dibs[kTopCap]},
                  {m_btnDown, GetDownArrowRect(client), m_dibs[kBottomCap]}};
    for (const auto& [button, place, cap] : arrows)
    {
        if (!button.m_hWnd)
            continue;
        button.SetWindowPos(nullptr, place.left, place.top, place.Width(), place.Height(),
                            SWP_NOZORDER | SWP_NOACTIVATE);
        button.m_pDibBackground = &cap;
        button.m_rcBackground = cap.GetRect();
        button.Invalidate(FALSE);
    }
}

void CWaveFileOverviewWnd::OnPaint()
{
    CPaintDC dc(this);
    const CRect client = CClientRect(this);
    LoadDibs(client);
    CDib canvas;
    if (!canvas.Create(24, client.Width(), client.Height()))
        return;
    PaintBackground(canvas);
    if (m_nFileLength > 0)
    {
        PaintCursor(canvas);
        PaintFrame(canvas);
    }
    canvas.Paint(&dc, 0, 0);
}

void CWaveFileOverviewWnd::PaintBackground(CDib& canvas)
{
    const CDib& bottom = m_dibs[kBottomCap];
    CopyClipped(canvas, m_dibs[kTopCap], nullptr, {0, 0});
    CopyClipped(canvas, m_dibs[kBody], nullptr, {0, GetTopOffset()});
    CopyClipped(canvas, bottom, nullptr, {0, canvas.GetHeight() - bottom.GetHeight()});
}

void CWaveFileOverviewWnd::PaintCursor(CDib& canvas)
{
    const CDib& cursor = m_dibs[kCursor];
    const int y = GetTopOffset() + PosToPixel(m_nPointerPos) - cursor.GetHeight() / 2;
    CopyClipped(canvas, cursor, &m_dibs[kCursorAlpha], {0, y});
}

void CWaveFileOverviewWnd::PaintFrame(CDib& canvas)
{
    if (m_nFrameFirst < 0)
        return;
    const int first = PosToPixel(m_nFrameFirst), last = PosToPixel(m_nFrameLast);
    if (first >= last || canvas.GetBitCount() != 24)
        return;
    // Only the body's rows: an unclamped frame may reach past them.
    const int top = GetTopOffset();
    const int from = std::max(first, 0), to = std::min({last, BodyHeight(), canvas.GetHeight() - top});
    const int bytes = canvas.GetWidth() * canvas.GetBytesPerPixel();
    for (int y = from; y < to; ++y)
    {
        const int change = y < first + kFrameEdgeRows      ? kFrameTopGain
                           : y > last - 1 - kFrameEdgeRows ? -kFrameBottomLoss
                                                           : kFrameGain;
        BYTE* const row = canvas.GetPixelAddress(0, top + y);
        for (int i = 0; i < bytes; ++i)
            row[i] = static_cast<BYTE>(std::clamp(row[i] + change, 0, 255));
    }
}
