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

// Leaves the alpha of a 32-bit pixel alone.
void PutColour(BYTE& pixel, COLORREF colour)
{
    reinterpret_cast<RGBTRIPLE&>(pixel) = {GetBValue(colour), GetGValue(colour), GetRValue(colour)};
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

CSize CCDGEmulator::PictureOffset() const
{
    if (!m_bFollowOffsets)
        return {};
    return {std::clamp(m_nScrollOffsetH, 0, kTileWidth - 1), std::clamp(m_nScrollOffsetV, 0, kTileHeight - 1)};
}

void CCDGEmulator::CreateSurface(bool)
{
    const WORD bitCount = m_b32Bit ? 32 : 24;
    if (!HasScreenSize(m_dibOutput, bitCount))
        m_dibOutput.Create(bitCount, kScreenWidth, kScreenHeight);
    else if (!m_b32Bit)
        std::memset(m_dibOutput.GetBits(), 0, m_dibOutput.GetBytesPerLine() * kScreenHeight);
    if (m_dibOutput.GetBits())
        PaintWindow();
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

// Writes four bytes a pixel. In a 24-bit picture the fourth is the next pixel's first, or that of the black border.
void CCDGEmulator::PaintWindow()
{
    DWORD pixels[kColours];
    std::ranges::transform(m_crColorTable, pixels, PixelOf);
    const Plane output(m_dibOutput), screen(m_dibScreen);
    const CRect window = WindowRect(), shown = window + PictureOffset();
    for (int row = 0; row < kWindowHeight; ++row)
    {
        const std::span indexes(&screen.At(shown.left, shown.top + row), kWindowWidth);
        BYTE* target = &output.At(window.left, window.top + row);
        if (m_b32Bit)
        {
            constexpr DWORD kAlpha = 0xFF000000;
            for (auto* pixel = reinterpret_cast<DWORD*>(target); const BYTE index : indexes)
            {
                *pixel = (*pixel & kAlpha) | pixels[index & kColourMask];
                ++pixel;
            }
            continue;
        }
        for (const BYTE index : indexes)
        {
            std::memcpy(target, &pixels[index & kColourMask], sizeof(DWORD));
            target += sizeof(RGBTRIPLE);
        }
    }
}

void CCDGEmulator::DestroySurface()
{
    m_bSurfaceValid = m_bMaskValid = false;
    m_bColorsChanged = true;
    SetDirty();
}

void CCDGEmulator::ReadyScreen()
{
    if (!m_bSurfaceValid || (m_bMaskEnabled && !m_bMaskValid))
        CreateSurface(false);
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
    const Plane screen(m_dibScreen), output(m_dibOutput), mask = Plane::MaskOf(*GetScreenMask());
    const CSize offset = PictureOffset();
    const int background = m_nPresetColor, radius = UsableRadius(m_nMaskRadius);
    const bool masked = m_bMaskEnabled;
    bool anyErased = false;
    screen.ForEach(area, [&](BYTE& stored, int screenX, int screenY) {
        const BYTE index = *indexes++;
        const bool erased = index == background && stored != background;
        anyErased |= erased;
        stored = index;

        const int x = screenX - offset.cx, y = screenY - offset.cy;
        if (output.Has(x, y))
            PutColour(output.At(x, y), m_crColorTable[index]);
        if (masked && index != background)
            mask.Fill(Grown({x, y, x + 1, y + 1}, radius), kCovered);
        else if (masked && erased && mask.Has(x, y))
            mask.At(x, y) = 0;
    });
    SetDirty();
    return anyErased;
}

void CCDGEmulator::FillArea(const CRect& area, BYTE index)
{
    ReadyScreen();
    const Plane screen(m_dibScreen), output(m_dibOutput);
    screen.Fill(area, index);
    const CRect shown = area - PictureOffset();
    output.ForEach(shown, [colour = m_crColorTable[index]](BYTE& pixel, int, int) { PutColour(pixel, colour); });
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
    // Pixels this far outside the modified area reach into the part that has just been reset.
    Plane(m_dibScreen)
        .ForEach(Clipped(Grown(modified, 2 * radius), WindowRect() + offset), [&](BYTE index, int x, int y) {
            if (index != m_nPresetColor)
                mask.Fill(Grown({x, y, x + 1, y + 1}, radius) - offset, kCovered);
        });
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

    CDib moved;
    if (!moved.Create(8, kScreenWidth, kScreenHeight))
        return;
    const Plane mask = Plane::MaskOf(*GetScreenMask()), levels(moved);
    if (m_bMaskValid)
        mask.ForEach(ScreenRect(), [&](BYTE level, int x, int y) { levels.At(x, y) = level; });
    ScrollPicture(moved, {scroll.shift, scroll.wrap, scroll.fill == m_nPresetColor ? BYTE{0} : kCovered});
    if (m_b32Bit)
        mask.ForEach(ScreenRect(), [&](BYTE& level, int x, int y) { level = levels.At(x, y); });
    m_dibMask.Swap(moved);
}

const CCDGEmulatorBase::GradientCurves& CCDGEmulator::GetGradientCurves()
{
    static GradientCurves curves;
    return BuildOnce(curves, c_bGradientInitialized);
}

} // namespace CDGEmulator
