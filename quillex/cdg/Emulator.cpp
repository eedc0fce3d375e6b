// The software emulator's picture and mask.
#include "Emulator.h"

#include "Screen.h"

#include <cstring>

using namespace CDG;

namespace CDGEmulator
{

namespace
{

// A colour in a DIB's byte order, with nothing in the fourth byte.
DWORD PixelOf(COLORREF colour)
{
    return RGB(GetBValue(colour), GetGValue(colour), GetRValue(colour));
}

using Pixels = std::array<DWORD, kColours>;

Pixels PixelsOf(const COLORREF (&colours)[kColours])
{
    Pixels pixels;
    std::ranges::transform(colours, pixels.begin(), PixelOf);
    return pixels;
}

// Drawing the background over something else.
bool Erases(BYTE index, BYTE stored, int background)
{
    return index == background && stored != background;
}

// Writes a row of indexes over the screen's, and tells whether any of them erased something.
bool StoreRow(BYTE* stored, std::span<const BYTE> indexes, int background)
{
    bool erased = false;
    for (const BYTE index : indexes)
    {
        erased |= Erases(index, *stored, background);
        *stored++ = index;
    }
    return erased;
}

// Tells whether any index erased something.
bool StoreIndexes(const Plane& screen, CRect area, const BYTE* indexes, int background)
{
    bool erased = false;
    for (int y = area.top; y < area.bottom; ++y, indexes += area.Width())
        erased |= StoreRow(&screen.At(area.left, y), std::span(indexes, area.Width()), background);
    return erased;
}

bool HasAlpha(const CDib& picture)
{
    return picture.GetBitCount() == 32;
}

// Gives pixels of a row the colours of the indexes. A 32-bit pixel keeps its alpha. A 24-bit one is written four bytes
// at a time, the fourth being the next pixel's first, which the next write puts right.
inline void PaintRow(BYTE* target, std::span<const BYTE> indexes, const Pixels& pixels, bool is32Bit)
{
    if (indexes.empty())
        return;
    if (is32Bit)
    {
        constexpr DWORD kAlpha = 0xFF000000;
        for (auto* pixel = reinterpret_cast<DWORD*>(target); const BYTE index : indexes)
        {
            *pixel = (*pixel & kAlpha) | pixels[index & kColourMask];
            ++pixel;
        }
        return;
    }
    for (const BYTE index : indexes.first(indexes.size() - 1))
    {
        std::memcpy(target, &pixels[index & kColourMask], sizeof(DWORD));
        target += sizeof(RGBTRIPLE);
    }
    std::memcpy(target, &pixels[indexes.back() & kColourMask], sizeof(RGBTRIPLE));
}

// The parts of the area that lie outside `inner`, which lies inside it or is empty.
std::array<CRect, 4> PartsAround(const CRect& area, const CRect& inner)
{
    if (inner.IsRectEmpty())
        return {area};
    return {CRect(area.left, area.top, area.right, inner.top), CRect(area.left, inner.bottom, area.right, area.bottom),
            CRect(area.left, inner.top, inner.left, inner.bottom),
            CRect(inner.right, inner.top, area.right, inner.bottom)};
}

// The pictures are public, so a host may have freed or replaced one.
bool HasScreenSize(const CDib& picture, WORD bitCount)
{
    return picture.GetBits() && picture.GetBitCount() == bitCount && picture.GetWidth() == kScreenWidth &&
           picture.GetHeader()->biHeight == kScreenHeight;
}

CRect Grown(CRect area, int by)
{
    area.InflateRect(by, by);
    return area;
}

int UsableRadius(int radius)
{
    return std::clamp(radius, 0, kScreenWidth);
}

} // namespace

bool CCDGEmulator::c_bGradientInitialized = false;

CCDGEmulator::CCDGEmulator()
{
    Init();
}

CCDGEmulator::~CCDGEmulator() = default;

CSize CCDGEmulator::PictureOffset(CSize offsets) const
{
    if (!m_bFollowOffsets)
        return {};
    return {std::clamp<int>(offsets.cx, 0, kTileWidth - 1), std::clamp<int>(offsets.cy, 0, kTileHeight - 1)};
}

CSize CCDGEmulator::PictureOffset() const
{
    return PictureOffset({m_nScrollOffsetH, m_nScrollOffsetV});
}

// A host may have changed the screen, its colours or its offsets, so nothing of the picture is kept.
void CCDGEmulator::CreateSurface(bool)
{
    m_painted.reset();
    RebuildSurface();
}

void CCDGEmulator::RebuildSurface()
{
    const WORD bitCount = m_b32Bit ? 32 : 24;
    if (!HasScreenSize(m_dibOutput, bitCount))
    {
        m_painted.reset();
        m_dibOutput.Create(bitCount, kScreenWidth, kScreenHeight);
    }
    if (m_dibOutput.GetBits())
        PaintPicture();
    m_bSurfaceValid = true;

    if (m_bMaskEnabled && !m_bMaskValid)
    {
        if (m_b32Bit)
            ClearMask();
        else
            m_dibMask.Create(8, kScreenWidth, kScreenHeight);
        ResetMask(WindowRect());
        m_bMaskValid = true;
    }
    SetDirty();
}

// Where the screen has only scrolled since the picture was last painted, the picture keeps what it showed and moves it,
// and only its new parts are painted. The border area is painted from the screen as the pixel writers paint it, so
// that the picture is the same however the screen was reached.
void CCDGEmulator::PaintPicture()
{
    const Pixels pixels = PixelsOf(m_crColorTable);
    const std::optional<Painted> painted = std::exchange(m_painted, Painted{pixels, {}, ShownRect()});
    const bool keeps = !m_b32Bit && painted && painted->pixels == pixels && !painted->kept.IsRectEmpty();
    const CRect kept = keeps ? painted->kept : CRect();
    if (keeps && painted->moved != CSize())
        MoveRows(kept, painted->moved);
    for (const CRect& part : PartsAround(ScreenRect(), kept))
        PaintArea(part, pixels);
}

CRect CCDGEmulator::ShownRect() const
{
    return ScreenRect() & (ScreenRect() - PictureOffset());
}

// Pixels whose place on the screen lies beyond its edge, with fine offsets, show nothing: no pixel writer reaches
// them.
void CCDGEmulator::PaintArea(const CRect& area, const Pixels& pixels)
{
    const Plane output(m_dibOutput), screen(m_dibScreen);
    const CSize offset = PictureOffset();
    const CRect shown = Clipped(area, ScreenRect() - offset);
    if (shown != area)
    {
        for (const CRect& part : PartsAround(area, shown))
            ClearColours(part);
    }
    for (int y = shown.top; y < shown.bottom && shown.left < shown.right; ++y)
        PaintRow(&output.At(shown.left, y), std::span(&screen.At(shown.left + offset.cx, y + offset.cy), shown.Width()),
                 pixels, HasAlpha(m_dibOutput));
}

// Gives each pixel of the area the one `by` away from it, which lies in the picture too. A 24-bit picture's rows have
// no padding, so the rows of the area are moved as one block of bytes: what moves with them beside the area is painted
// afterwards.
void CCDGEmulator::MoveRows(const CRect& area, CSize by)
{
    const Plane output(m_dibOutput);
    // The rows lie bottom row first.
    BYTE* const first = &output.At(area.left, area.bottom - 1);
    const BYTE* const last = &output.At(area.right - 1, area.top) + sizeof(RGBTRIPLE);
    std::memmove(first, &output.At(area.left + by.cx, area.bottom - 1 + by.cy), last - first);
}

// Black, keeping a 32-bit picture's alpha.
void CCDGEmulator::ClearColours(const CRect& area)
{
    const Plane output(m_dibOutput);
    const CRect inside = Clipped(area, output.Bounds());
    for (int y = inside.top; y < inside.bottom && inside.left < inside.right; ++y)
    {
        if (!HasAlpha(m_dibOutput))
        {
            std::memset(&output.At(inside.left, y), 0, inside.Width() * sizeof(RGBTRIPLE));
            continue;
        }
        constexpr DWORD kAlpha = 0xFF000000;
        auto* const pixels = reinterpret_cast<DWORD*>(&output.At(inside.left, y));
        std::for_each(pixels, pixels + inside.Width(), [](DWORD& pixel) { pixel &= kAlpha; });
    }
}

void CCDGEmulator::DestroySurface()
{
    m_bSurfaceValid = m_bMaskValid = false;
    m_painted.reset();
    m_bColorsChanged = true;
    SetDirty();
}

// After a scroll, the picture is moved rather than painted anew.
void CCDGEmulator::ReadyScreen()
{
    if (!m_bSurfaceValid || (m_bMaskEnabled && !m_bMaskValid))
        RebuildSurface();
}

void CCDGEmulator::EndPack()
{
    if (!m_bColorTableLoaded)
        return;
    m_bSurfaceValid = false;
    m_bColorsChanged = true;
    SetDirty();
}

bool CCDGEmulator::DrawIndexes(const CRect& area, const BYTE* indexes)
{
    ReadyScreen();
    PaintIndexes(area, indexes);
    if (m_bMaskEnabled)
        MaskIndexes(area, indexes);
    const bool erased = StoreIndexes(Plane(m_dibScreen), area, indexes, m_nPresetColor);
    SetDirty();
    return erased;
}

// Taken by value, so that the bytes written cannot change it: the compiler need not read it again.
void CCDGEmulator::PaintIndexes(CRect area, const BYTE* indexes)
{
    const Plane output(m_dibOutput);
    const CSize offset = PictureOffset();
    const CRect shown = Clipped(area - offset, output.Bounds());
    const Pixels pixels = PixelsOf(m_crColorTable);
    for (int y = shown.top; y < shown.bottom && shown.left < shown.right; ++y)
    {
        const BYTE* const row = indexes + (y + offset.cy - area.top) * area.Width();
        PaintRow(&output.At(shown.left, y), std::span(row + shown.left + offset.cx - area.left, shown.Width()), pixels,
                 HasAlpha(m_dibOutput));
    }
}

// Widens the mask around each covered pixel, and clears it where the background is drawn over something else.
void CCDGEmulator::MaskIndexes(CRect area, const BYTE* indexes)
{
    const Plane screen(m_dibScreen), mask = Plane::MaskOf(*GetScreenMask());
    const CSize offset = PictureOffset();
    const int background = m_nPresetColor, radius = UsableRadius(m_nMaskRadius);
    screen.ForEach(area, [&](BYTE stored, int screenX, int screenY) {
        const BYTE index = *indexes++;
        const int x = screenX - offset.cx, y = screenY - offset.cy;
        if (index != background)
            mask.Fill(Grown({x, y, x + 1, y + 1}, radius), kCovered);
        else if (Erases(index, stored, background) && mask.Has(x, y))
            mask.At(x, y) = 0;
    });
}

void CCDGEmulator::FillArea(const CRect& area, BYTE index)
{
    ReadyScreen();
    const Plane screen(m_dibScreen), output(m_dibOutput);
    screen.Fill(area, index);
    const CRect shown = area - PictureOffset();
    const Pixels pixels = PixelsOf(m_crColorTable);
    std::array<BYTE, kScreenWidth> row;
    row.fill(index);
    const CRect painted = Clipped(shown, output.Bounds());
    for (int y = painted.top; y < painted.bottom && painted.left < painted.right; ++y)
    {
        BYTE* const target = &output.At(painted.left, y);
        // Without alpha to keep, the rows after the first are copies of it.
        if (y > painted.top && !HasAlpha(m_dibOutput))
            std::memcpy(target, &output.At(painted.left, painted.top), painted.Width() * sizeof(RGBTRIPLE));
        else
            PaintRow(target, std::span(row.data(), painted.Width()), pixels, HasAlpha(m_dibOutput));
    }
    if (m_bMaskEnabled)
        Plane::MaskOf(*GetScreenMask()).Fill(shown, index == m_nPresetColor ? 0 : kCovered);
    SetDirty();
}

void CCDGEmulator::ClearMask()
{
    Plane::MaskOf(*GetScreenMask()).Fill(ScreenRect(), 0);
}

// Makes the mask exact, without widening, in an area of the picture.
void CCDGEmulator::ResetMask(const CRect& area)
{
    const Plane screen(m_dibScreen);
    const CSize offset = PictureOffset();
    const int background = m_nPresetColor;
    Plane::MaskOf(*GetScreenMask()).ForEach(area, [&](BYTE& level, int x, int y) {
        const bool covered =
            screen.Has(x + offset.cx, y + offset.cy) && screen.At(x + offset.cx, y + offset.cy) != background;
        level = covered ? kCovered : 0;
    });
}

void CCDGEmulator::UpdateMaskOutline()
{
    const Plane mask = Plane::MaskOf(*GetScreenMask());
    if (!mask || (!m_bMaskEnabled && m_nMaskRadius < 1) || !IsModified())
        return;

    const int radius = UsableRadius(m_nMaskRadius);
    const CSize offset = PictureOffset();
    const CRect modified = m_rcModified & ScreenRect();
    ResetMask(Grown(modified, radius) - offset);
    if (radius == 0)
        return;
    // Pixels this far outside the modified area reach into the part that has just been reset. Those of the border area
    // widen the mask as they do when they are drawn.
    Plane(m_dibScreen).ForEach(Grown(modified, 2 * radius), [&](BYTE index, int x, int y) {
        if (index != m_nPresetColor)
            mask.Fill(Grown({x, y, x + 1, y + 1}, radius) - offset, kCovered);
    });
}

void CCDGEmulator::Scrolled(const Scroll& scroll, CSize previousOffsets)
{
    ScrollMask(scroll, previousOffsets);
    if (m_painted)
    {
        // The picture's pixel (x, y) is now to show what it shows at (x, y) plus this.
        const CSize by = scroll.shift + PictureOffset() - PictureOffset(previousOffsets);
        m_painted->moved += by;
        m_painted->kept = (m_painted->kept - by) & ShownRect();
    }
    // Also after a scroll that came without ProcessCommand, the picture is brought up to date before it is used.
    m_bSurfaceValid = false;
}

void CCDGEmulator::ScrollMask(const Scroll& scroll, CSize previousOffsets)
{
    if (!m_bMaskEnabled && m_nMaskRadius < 1)
        return;
    // In a smooth scroll the picture moves by less than the screen does, so the mask is built anew.
    if (m_bFollowOffsets && (previousOffsets != CSize() || PictureOffset() != CSize()))
    {
        m_bMaskValid = false;
        m_rcModified = ScreenRect();
        return;
    }

    // The mask is moved in m_dibMask, also when the alpha of a 32-bit picture holds it.
    if (!HasScreenSize(m_dibMask, 8) && !m_dibMask.Create(8, kScreenWidth, kScreenHeight))
        return;
    const Plane mask = Plane::MaskOf(*GetScreenMask()), levels(m_dibMask);
    const BYTE fill = scroll.fill == m_nPresetColor ? 0 : kCovered;
    if (!m_bMaskValid)
        levels.Fill(ScreenRect(), 0);
    else if (m_b32Bit)
        mask.ForEach(ScreenRect(), [&](BYTE level, int x, int y) { levels.At(x, y) = level; });
    // A mask of nothing stays one when nothing comes in.
    if (m_bMaskValid || (fill != 0 && !scroll.wrap))
        ScrollPicture(m_dibMask, {scroll.shift, scroll.wrap, fill});
    if (m_b32Bit)
        mask.ForEach(ScreenRect(), [&](BYTE& level, int x, int y) { level = levels.At(x, y); });
    // The widening is to be made anew at the edges that the picture has left and entered, and the tiles erased since it
    // was last made have moved: the mask is then that of the scrolled screen, as after a restore.
    if (scroll.shift != CSize())
        m_rcModified = ScreenRect();
}

const CCDGEmulatorBase::GradientCurves& CCDGEmulator::GetGradientCurves()
{
    static GradientCurves curves;
    return BuildOnce(curves, c_bGradientInitialized);
}

} // namespace CDGEmulator
