// Geometry and pixel access that the emulators and the scanner share. Not exported.
#pragma once

#include "Pack.h"

#include <quillex/imaging/PixelView.h>

#include <algorithm>

namespace CDG
{

constexpr BYTE kColourMask = kColours - 1;
constexpr BYTE kCovered = 255;

inline CRect ScreenRect()
{
    return {0, 0, kScreenWidth, kScreenHeight};
}

inline CRect WindowRect()
{
    return {CPoint(kTileWidth, kTileHeight), CSize(kWindowWidth, kWindowHeight)};
}

// An empty result may have its edges crossed, which ends a loop over it just as well.
inline CRect Clipped(const CRect& area, const CRect& bounds)
{
    return {std::max(area.left, bounds.left), std::max(area.top, bounds.top), std::min(area.right, bounds.right),
            std::min(area.bottom, bounds.bottom)};
}

// A tile beyond the screen lands in its last row or column.
inline CRect TileRectOf(const CCDGEmulatorPack& pack)
{
    constexpr int kRowMask = 0x1F;
    const int top = std::min((pack.m_data[2] & kRowMask) * kTileHeight, kScreenHeight - kTileHeight);
    const int left = std::min((pack.m_data[3] & kSymbolMask) * kTileWidth, kScreenWidth - kTileWidth);
    return {CPoint(left, top), CSize(kTileWidth, kTileHeight)};
}

inline bool IsTile(const CCDGEmulatorPack& pack)
{
    return pack.m_instruction == kTileBlock || pack.m_instruction == kTileBlockXor;
}

inline bool IsScroll(const CCDGEmulatorPack& pack)
{
    return pack.m_instruction == kScrollPreset || pack.m_instruction == kScrollCopy;
}

inline bool IsColourLoad(BYTE instruction)
{
    return instruction == kLoadLowColours || instruction == kLoadHighColours;
}

// One byte of every pixel of a picture, for work that needs the pixels' places.
class Plane
{
public:
    explicit Plane(const CDib& picture) : m_view(&picture) {}

    // The bytes of an 8-bit picture or the alpha of a 32-bit one; no pixels at all for any other.
    static Plane MaskOf(const CDib& picture)
    {
        return Plane(qx::MaskView(picture.GetBitCount() == 8 || picture.GetBitCount() == 32 ? &picture : nullptr));
    }

    explicit operator bool() const { return m_view.top != nullptr; }
    CRect Bounds() const { return m_view.Rect(); }
    bool Has(int x, int y) const { return x >= 0 && y >= 0 && x < m_view.width && y < m_view.height; }
    BYTE& At(int x, int y) const { return *m_view.At(x, y); }

    // Calls action(byte, x, y) for the part of the area that lies in the picture.
    template <class Action>
    void ForEach(const CRect& area, Action action) const
    {
        const CRect inside = Clipped(area, Bounds());
        const int step = m_view.step;
        for (int y = inside.top; y < inside.bottom && inside.left < inside.right; ++y)
        {
            BYTE* byte = &At(inside.left, y);
            for (int x = inside.left; x < inside.right; ++x, byte += step)
                action(*byte, x, y);
        }
    }

    void Fill(const CRect& area, BYTE value) const
    {
        const CRect inside = Clipped(area, Bounds());
        // The squares that widen a mask are too small to pay for a call.
        if (m_view.step != 1 || inside.Width() < kWindowWidth)
            return ForEach(inside, [value](BYTE& byte, int, int) { byte = value; });
        for (int y = inside.top; y < inside.bottom; ++y)
            std::fill_n(&At(inside.left, y), inside.Width(), value);
    }

private:
    explicit Plane(const qx::PixelView& view) : m_view(view) {}

    qx::PixelView m_view;
};

} // namespace CDG
