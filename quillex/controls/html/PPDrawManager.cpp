// Colours, copies, lines and fills.
#include "PPDrawManager.h"

#include "PixelBuffer.h"

#include <algorithm>
#include <climits>
#include <cstdint>

using qx::html::PixelBuffer;

namespace
{

// The number of flat strips that make up a gradient, whatever the size of the rectangle.
constexpr int kGradientBands = 64;
constexpr int kOpaque = 255;

template <class Mix>
COLORREF MixChannels(COLORREF a, COLORREF b, Mix mix)
{
    const auto channel = [&](int shift) {
        // Mixes may overshoot, so each channel is clamped to 0..255 after its fraction is cut. The
        // same shifts take a channel out and put it back, so this serves COLORREFs and DIB pixels
        // alike. The top byte is lost, and callers that need alpha must save it.
        return std::clamp(static_cast<int>(mix(int(a >> shift & 0xFF), int(b >> shift & 0xFF))), 0, UCHAR_MAX);
    };
    return RGB(channel(0), channel(8), channel(16));
}

COLORREF Scaled(COLORREF colour, double factor)
{
    // With a factor of 1.25, 200 becomes 250, while 220 would be 275 and stops at 255.
    return MixChannels(colour, 0, [&](int value, int) { return value * factor; });
}

COLORREF Gray(int red, int green, int blue)
{
    // The weights add up to 1000, so white stays 255, and pure red gives 76.
    const int level = (299 * red + 587 * green + 114 * blue) / 1000;
    return RGB(level, level, level);
}

// levelOf gives the share of a source pixel, from 0 to 1.
template <class Level>
void Blend(HDC target, CPoint to, CSize size, HDC source, CPoint from, Level levelOf)
{
    // Nothing is drawn if either buffer could not be made.
    const PixelBuffer over(size), under(size);
    if (!over || !under)
        return;
    over.Read(source, from);
    under.Read(target, to);
    // The result overwrites the target's pixels in place, which works because each pixel depends
    // only on the pair at its own position. A level of 0.5 puts 200 over 100 as 150.
    std::ranges::transform(over.Pixels(), under.Pixels(), under.Pixels().begin(), [&](COLORREF top, COLORREF bottom) {
        const double level = levelOf(top);
        return CPPDrawManager::PixelAlpha(top, level, bottom, 1 - level);
    });
    under.Write(target, to);
}

void FillSolid(HDC dc, const RECT& rect, COLORREF colour)
{
    const qx::UniqueGdi<HBRUSH> brush(::CreateSolidBrush(colour));
    ::FillRect(dc, &rect, brush.Get());
}

void Stroke(HDC dc, std::initializer_list<POINT> points, COLORREF colour, int style, int width)
{
    const bool broken = style >= CPPDrawManager::PEN_DASH && style <= CPPDrawManager::PEN_DASHDOTDOT;
    // The broken styles follow each other in the same order as GDI's, so PEN_DOT becomes PS_DOT by
    // its distance from PEN_DASH. PEN_DOUBLE counts as solid here, because its callers stroke
    // twice.
    const int penStyle = broken ? PS_DASH + (style - CPPDrawManager::PEN_DASH) : PS_SOLID;
    const qx::UniqueGdi<HPEN> pen(::CreatePen(penStyle, width, colour));
    // Declared after the pen so that it is destroyed first: GDI does not delete a pen properly
    // while it is selected into a DC.
    const qx::ScopedSelect selected(dc, pen.Get());
    ::Polyline(dc, points.begin(), static_cast<int>(points.size()));
}

void FillTwoGradients(HDC dc, const CRect& rect, COLORREF first, COLORREF middle, COLORREF last, bool horizontal)
{
    // The halves share an edge, so there is neither a gap nor an overlap. A width of 5 splits into
    // 2 and 3.
    CRect before = rect, after = rect;
    if (horizontal)
        before.right = after.left = rect.left + rect.Width() / 2;
    else
        before.bottom = after.top = rect.top + rect.Height() / 2;
    CPPDrawManager::FillGradient(dc, before, first, middle, horizontal);
    CPPDrawManager::FillGradient(dc, after, middle, last, horizontal);
}

} // namespace

CPPDrawManager::CPPDrawManager() = default;
CPPDrawManager::CPPDrawManager(const CPPDrawManager&) = default;
CPPDrawManager& CPPDrawManager::operator=(const CPPDrawManager&) = default;
CPPDrawManager::~CPPDrawManager() = default;

COLORREF CPPDrawManager::GrayColor(COLORREF colour)
{
    return Gray(GetRValue(colour), GetGValue(colour), GetBValue(colour));
}

COLORREF CPPDrawManager::GrayMirrorColor(COLORREF colour)
{
    return Gray(GetBValue(colour), GetGValue(colour), GetRValue(colour));
}

COLORREF CPPDrawManager::InvertColor(COLORREF colour)
{
    // The mask clears the top byte, which the complement would otherwise fill.
    return ~colour & RGB(255, 255, 255);
}

COLORREF CPPDrawManager::DarkenColor(COLORREF colour, double ratio)
{
    return ratio >= 0 && ratio < 1 ? Scaled(colour, ratio) : colour;
}

COLORREF CPPDrawManager::LightenColor(COLORREF colour, double ratio)
{
    // Since the channels are multiplied, black stays black at any ratio.
    return ratio > 0 && ratio <= 1 ? Scaled(colour, 1 + ratio) : colour;
}

COLORREF CPPDrawManager::PixelAlpha(COLORREF src, double srcLevel, COLORREF dst, double dstLevel)
{
    // The levels need not add up to 1, as the sum is clamped.
    return MixChannels(src, dst, [&](int a, int b) { return a * srcLevel + b * dstLevel; });
}

void CPPDrawManager::MultipleCopy(HDC hDest, int x, int y, DWORD cx, DWORD cy, HDC hSrc, int sx, int sy, DWORD scx,
                                  DWORD scy)
{
    const CSize tile(scx, scy);
    const CRect area(x, y, x + cx, y + cy);
    CRect visible;
    // Without a clip box the whole area counts as visible.
    if (::GetClipBox(hDest, visible) == ERROR)
        visible = area;
    // Only the tiles that show are copied: markup can ask for an area of any size.
    if (tile.cx <= 0 || tile.cy <= 0 || !visible.IntersectRect(visible, area))
        return;
    // Starts at the last tile boundary at or before the visible part, so the pattern stays
    // anchored at x and y. With x = 10, tiles of 16 and a visible left of 50, it starts at 50 - 40
    // % 16 = 42, which is 10 + 2 * 16. After the intersection visible.left is never less than x,
    // so the remainder is not negative. Tiles are cut at the far edge of the area, not at the clip
    // box.
    for (int left = visible.left - (visible.left - x) % tile.cx; left < visible.right; left += tile.cx)
        for (int top = visible.top - (visible.top - y) % tile.cy; top < visible.bottom; top += tile.cy)
            ::BitBlt(hDest, left, top, std::min(tile.cx, area.right - left), std::min(tile.cy, area.bottom - top), hSrc,
                     sx, sy, SRCCOPY);
}

void CPPDrawManager::AlphaBitBlt(HDC hDest, int x, int y, DWORD cx, DWORD cy, HDC hSrc, int sx, int sy, int nPercent)
{
    // At 100 percent or more the target does not matter, so a plain copy saves reading it back.
    if (nPercent >= 100)
        ::BitBlt(hDest, x, y, cx, cy, hSrc, sx, sy, SRCCOPY);
    else
        Blend(hDest, {x, y}, CSize(cx, cy), hSrc, {sx, sy}, [&](COLORREF) { return nPercent / 100.0; });
}

void CPPDrawManager::AlphaChannelBitBlt(HDC hDest, int x, int y, DWORD cx, DWORD cy, HDC hSrc, int sx, int sy)
{
    // The top byte of each source pixel is its alpha: 255 replaces the target and 0 leaves it as
    // it is.
    Blend(hDest, {x, y}, CSize(cx, cy), hSrc, {sx, sy}, [](COLORREF pixel) { return double(pixel >> 24) / kOpaque; });
}

void CPPDrawManager::DarkenByDepth(HDC hDC, int x, int y, DWORD cx, DWORD cy, const double* depth)
{
    const PixelBuffer buffer(CSize(cx, cy));
    buffer.Read(hDC, {x, y});
    // Reads one factor for each pixel, so depth must hold cx * cy of them. A factor of 1 lies
    // outside the range of DarkenColor and leaves the pixel alone, and 0 makes it black.
    for (COLORREF& pixel : buffer.Pixels())
        pixel = DarkenColor(pixel, *depth++);
    buffer.Write(hDC, {x, y});
}

void CPPDrawManager::DrawLine(HDC hDC, int x1, int y1, int x2, int y2, COLORREF colour, int nStyle, int nWidth)
{
    if (nStyle == PEN_NULL || nWidth < 1)
        return;
    Stroke(hDC, {{x1, y1}, {x2, y2}}, colour, nStyle, nWidth);
    if (nStyle == PEN_DOUBLE)
    {
        // The second line lies two widths further on, which leaves a gap of one width. A
        // horizontal line of width 3 at y gets its partner at y + 6, and a vertical one is shifted
        // in x instead.
        const int dx = y1 != y2 ? 2 * nWidth : 0;
        const int dy = x1 != x2 ? 2 * nWidth : 0;
        Stroke(hDC, {{x1 + dx, y1 + dy}, {x2 + dx, y2 + dy}}, colour, nStyle, nWidth);
    }
}

void CPPDrawManager::DrawRectangle(HDC hDC, int left, int top, int right, int bottom, COLORREF crLight, COLORREF crDark,
                                   int nStyle, int nWidth)
{
    if (nStyle == PEN_NULL || nWidth < 1)
        return;
    const auto drawFrame = [&](int inset) {
        const int l = left + inset, t = top + inset, r = right - inset, b = bottom - inset;
        Stroke(hDC, {{l, b}, {l, t}, {r, t}}, crLight, nStyle, nWidth);
        Stroke(hDC, {{r, t}, {r, b}, {l, b}}, crDark, nStyle, nWidth);
    };
    // GDI centres a wide line on its path, so the path is moved in by half the width to keep the
    // frame within its bounds. With width 3 the inset is 1, and the inner frame of a double one is
    // at 1 + 6 = 7.
    drawFrame(nWidth / 2);
    if (nStyle == PEN_DOUBLE)
        drawFrame(nWidth / 2 + 2 * nWidth);
}

void CPPDrawManager::DrawRectangle(HDC hDC, const RECT* rect, COLORREF crLight, COLORREF crDark, int nStyle, int nWidth)
{
    DrawRectangle(hDC, rect->left, rect->top, rect->right, rect->bottom, crLight, crDark, nStyle, nWidth);
}

void CPPDrawManager::FillGradient(HDC hDC, LPCRECT rect, COLORREF crStart, COLORREF crEnd, BOOL bHorz)
{
    CRect band = rect;
    // These refer to the sides of band, so assigning to them moves the strip, while the other two
    // sides stay fixed.
    LONG& from = bHorz ? band.left : band.top;
    LONG& to = bHorz ? band.right : band.bottom;
    // Kept apart because from and to change in the loop, and in 64 bits so that the product with
    // the band number cannot overflow.
    const int64_t origin = from, size = to - from;
    for (int i = 0; i < kGradientBands; ++i)
    {
        from = origin + i * size / kGradientBands;
        // Each strip ends where the next begins, so rounding leaves no gaps. Of 100 pixels the
        // first strips cover 0 to 1 and 1 to 3; in fewer than 64 pixels some strips are empty and
        // are skipped.
        to = origin + (i + 1) * size / kGradientBands;
        // The first strip has exactly crStart, and the last is one sixty-fourth short of crEnd.
        const auto mix = [&](int start, int end) { return (start * (kGradientBands - i) + end * i) / kGradientBands; };
        if (!band.IsRectEmpty())
            FillSolid(hDC, band, MixChannels(crStart, crEnd, mix));
    }
}

void CPPDrawManager::FillEffect(HDC hDC, DWORD dwEffect, LPCRECT rect, COLORREF crBegin, COLORREF crMid, COLORREF crEnd,
                                BYTE granularity, BYTE coloring)
{
    // The centred gradients run from crBegin to crEnd and back, and only those with three colours
    // and the textures use crMid. A number outside the enumeration is filled with plain crBegin.
    if (dwEffect == EFFECT_HGRADIENT || dwEffect == EFFECT_VGRADIENT)
        FillGradient(hDC, rect, crBegin, crEnd, dwEffect == EFFECT_HGRADIENT);
    else if (dwEffect == EFFECT_HCGRADIENT || dwEffect == EFFECT_VCGRADIENT)
        FillTwoGradients(hDC, rect, crBegin, crEnd, crBegin, dwEffect == EFFECT_HCGRADIENT);
    else if (dwEffect == EFFECT_3HGRADIENT || dwEffect == EFFECT_3VGRADIENT)
        FillTwoGradients(hDC, rect, crBegin, crMid, crEnd, dwEffect == EFFECT_3HGRADIENT);
    else if (dwEffect < EFFECT_NOISE || dwEffect > EFFECT_METAL)
        FillSolid(hDC, *rect, crBegin);
    else if (!::IsRectEmpty(rect))
    {
        // The texture is built anew for every call and replaces the one in m_dibShade, which is
        // why this method is not static like the other fills.
        SetShade(rect, dwEffect, granularity, coloring, crBegin, crMid, crEnd);
        m_dibShade.Draw(hDC, rect->left, rect->top);
    }
}
