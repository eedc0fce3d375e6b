// Textures: noisy ramps of palette indices, from the low colour (0) over the middle one to the high one (255).
#include "PPDrawManager.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>

namespace
{

// Builds an 8-bit picture the size of a rectangle, whose bytes are palette indices, so that colour
// lives in the palette and the pixels hold only brightness. SetShade lays two colour ramps end to
// end in the palette, draws streaks for the metal effect, and then adds to each byte the level
// that Texture computes for its position, plus noise. The formulas for the effects narrow their
// range as the grain grows, which leaves the noise room within a byte.
constexpr int kMiddle = 128;
constexpr int kHighest = 255;
constexpr int kWidestBevel = 16;
constexpr int kStreaks = 200;
constexpr int kBrightestStreak = 40;

// The end colour is approached but not reached: from 0 to 255 the last entry gets 255 * 127 / 128
// = 253. SetShade's second ramp starts with the exact middle colour.
void SetRamp(CCeXDib& dib, int firstIndex, COLORREF from, COLORREF to)
{
    for (int step = 0; step < kMiddle; ++step)
    {
        const auto mix = [&](int a, int b) { return (a * (kMiddle - step) + b * step) / kMiddle; };
        dib.SetPaletteIndex(firstIndex + step, mix(GetRValue(from), GetRValue(to)), mix(GetGValue(from), GetGValue(to)),
                            mix(GetBValue(from), GetBValue(to)));
    }
}

int Share(int amount, int part, int whole)
{
    return int64_t{amount} * part / whole;
}

// From 0 to limit - 1.
int Random(int limit)
{
    return Share(limit, std::rand(), RAND_MAX + 1);
}

// Steep at both ends and flat in the middle.
int Bump(int position, int size)
{
    // t runs from -127 to 128 and is cubed: the start gives -125, a quarter of the way only -16,
    // and the middle 0.
    const int t = Share(kHighest, position, size) - (kMiddle - 1);
    return t * t * t / (kMiddle * kMiddle);
}

// Rows are counted from the bottom.
struct Texture
{
    int width;
    int height;
    int grain;

    // The lower bound of 1 prevents a division by zero when the grain is 0. A grain of 10 gives
    // -10 to 10.
    int Noise() const { return std::rand() / (RAND_MAX / std::max(2 * grain, 1)) - grain; }
    int Across(int range, int x) const { return Share(range, width - x, width); }
    int Up(int range, int y) const { return Share(range, y, height); }
    int Bumped(int bump) const { return kMiddle + bump * (kMiddle - grain) / kMiddle; }

    int HardBump(int x, int y) const
    {
        const int bevel = std::min(width / 6, kWidestBevel);
        const int64_t quarterSquare = int64_t{height} * height / 4;
        // A width under 6 or a height of 1 would make one of the divisors below zero.
        if (bevel > 0 && quarterSquare > 0)
        {
            const int64_t distance = y - height / 2;
            // The side bevels are widest in the middle row and vanish at the top and bottom. At
            // 120 x 100 the bevel is 16, so the limit is 44 at y = 50 and 60 at y = 0.
            const int limit = bevel * distance * distance / quarterSquare + width / 2 - bevel;
            if (x - width / 2 > limit)
                return kMiddle * (width - x) / bevel + grain;
            if (x - width / 2 < -limit)
                return kHighest - grain - x * kMiddle / bevel;
        }
        return kMiddle + Bump(y, height) * (kMiddle - 2 * grain) / kMiddle;
    }

    int Level(UINT effect, int x, int y) const
    {
        // With a grain of 10 the range is 235, so a plain shade runs from 10 to 245 and the noise
        // stays within 0 to 255.
        const int range = kHighest - 2 * grain;
        // Also reserves room for the streaks, which are already in the pixels when the level is
        // added.
        const int metalRange = (range - kBrightestStreak) / 2;
        switch (effect)
        {
        case CPPDrawManager::EFFECT_DIAGSHADE:
            return Across(range / 2, x) + Up(range / 2, y) + grain;
        case CPPDrawManager::EFFECT_HSHADE:
            return Up(range, y) + grain;
        case CPPDrawManager::EFFECT_VSHADE:
            return Across(range, x) + grain;
        case CPPDrawManager::EFFECT_HBUMP:
            return Bumped(Bump(y, height));
        case CPPDrawManager::EFFECT_VBUMP:
            return Bumped(Bump(width - x, width));
        case CPPDrawManager::EFFECT_SOFTBUMP:
            // Two bumps add up to more than one range: -200 with a grain of 10 would give -56,
            // which is raised to 10.
            return std::min(std::max(Bumped(Bump(width - x, width) + Bump(y, height)), grain), kHighest - grain);
        case CPPDrawManager::EFFECT_HARDBUMP:
            return HardBump(x, y);
        case CPPDrawManager::EFFECT_METAL:
            return Across(metalRange, x) + Up(metalRange, y) + grain;
        default:
            return kMiddle;
        }
    }
};

void DrawStreaks(CCeXDib& dib, int width, int height)
{
    for (int streak = 0; streak < kStreaks; ++streak)
    {
        const int x = Random(width), y = Random(height);
        const int length = Random(std::min(width, height) / 2 + 1);
        const BYTE index = Random(kBrightestStreak + 1);
        for (int i = 0; i < length; ++i)
        {
            dib.SetPixelIndex(x - i, y + i, index);
            dib.SetPixelIndex(width - x + i, y - i, index);
        }
    }
}

} // namespace

void CPPDrawManager::SetShade(LPCRECT rect, UINT nEffect, BYTE granularity, BYTE coloring, COLORREF crHigh,
                              COLORREF crMid, COLORREF crLow)
{
    const Texture texture{rect->right - rect->left, rect->bottom - rect->top, granularity};
    if (::IsRectEmpty(rect) || !m_dibShade.Create(texture.width, texture.height, 8))
        return;
    SetRamp(m_dibShade, 0, crLow, crMid);
    SetRamp(m_dibShade, kMiddle, crMid, crHigh);
    m_dibShade.BlendPalette(crHigh, coloring);

    // The loop below adds to what the bytes hold, so they must start at 0, and streaks have to be
    // drawn before it.
    m_dibShade.Clear(0);
    if (nEffect == EFFECT_METAL)
        DrawStreaks(m_dibShade, texture.width, texture.height);
    BYTE* row = m_dibShade.GetBits();
    for (int y = 0; y < texture.height; ++y, row += m_dibShade.GetLineWidth())
        for (int x = 0; x < texture.width; ++x)
            row[x] += texture.Level(nEffect, x, y) + texture.Noise();
}
