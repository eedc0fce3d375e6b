// Outlines around the shape of a mask. Colours are mixed in 256ths, as the soft shadow's are.
#include "PixelView.h"

using namespace qx;

namespace
{

// The highest value within that many steps along the axes. kAtEdge leaves out what lies outside the mask.
template <int kReach, bool kAtEdge>
BYTE HighestAround(const PixelView& mask, int x, int y)
{
    BYTE highest = 0;
#pragma GCC unroll 5
    for (int dy = -kReach; dy <= kReach; ++dy)
    {
        const int across = kReach - std::abs(dy);
#pragma GCC unroll 5
        for (int dx = -across; dx <= across; ++dx)
        {
            if (!kAtEdge || (x + dx >= 0 && x + dx < mask.width && y + dy >= 0 && y + dy < mask.height))
                highest = std::max(highest, *mask.At(x + dx, y + dy));
        }
    }
    return highest;
}

// The shape grown by the reach, less the shape. Unless clipped, a border as wide as the reach stays 0.
template <int kReach>
CDib RingAround(const CDib& shape, bool clipped)
{
    const PixelView mask = MaskView(&shape);
    CDib ring;
    ring.Create(8, mask.width, mask.height);
    const PixelView target(&ring);
    for (int y = 0; y < target.height; ++y)
    {
        const bool innerRow = y >= kReach && y < mask.height - kReach;
        for (int x = 0; x < target.width; ++x)
        {
            const BYTE own = *mask.At(x, y);
            if (own == kFullLevel)
                continue;
            if (innerRow && x >= kReach && x < mask.width - kReach)
                *target.At(x, y) = HighestAround<kReach, false>(mask, x, y) - own;
            else if (clipped)
                *target.At(x, y) = HighestAround<kReach, true>(mask, x, y) - own;
        }
    }
    return ring;
}

CDib NarrowRing(const CDib& shape, int width, bool clipped)
{
    return width >= 2 ? RingAround<2>(shape, clipped) : RingAround<1>(shape, clipped);
}

// Ring after ring, each around the shape with those before it.
CDib WideRing(const CDib& shape, int width, bool clipped)
{
    CDib total = NarrowRing(shape, width, clipped);
    if (width <= 2)
        return total;
    CDib grown = shape;
    grown.AddMasks(&grown, &total);
    for (int remaining = width - 2; remaining > 0; remaining -= 2)
    {
        const CDib ring = NarrowRing(grown, remaining, clipped);
        grown.AddMasks(&grown, &ring);
        total.AddMasks(&total, &ring);
    }
    return total;
}

// The targets may be the picture and the mask themselves.
void MixRing(const CDib& picture, const CDib* mask, const CDib& ring, COLORREF colour, const CDib* outColour,
             const CDib* outAlpha)
{
    const auto mix = [edge = Bgr(colour)](const BYTE* pixel, const BYTE* cover, const BYTE* ringCover, BYTE* outPixel,
                                          BYTE* outCover) {
        const int own = *cover, added = *ringCover;
        if (added == 0)
            CopyColour(pixel, outPixel);
        else
            for (int channel = 0; channel < kColourBytes; ++channel)
                outPixel[channel] = Saturated((own * pixel[channel] + added * edge.bytes[channel]) >> 8);
        *outCover = Saturated(own + added);
    };
    ForEachPixel(mix, ColourView(&picture), MaskView(mask), PixelView(&ring), ColourView(outColour),
                 MaskView(outAlpha));
}

} // namespace

void CDib::MakeOutline1(CDib* outline) const
{
    RingAround<1>(*this, false).Swap(*outline);
}

void CDib::MakeOutline2(CDib* outline) const
{
    RingAround<2>(*this, false).Swap(*outline);
}

void CDib::MakeOutline1Clipped(CDib* outline) const
{
    RingAround<1>(*this, true).Swap(*outline);
}

void CDib::MakeOutline2Clipped(CDib* outline) const
{
    RingAround<2>(*this, true).Swap(*outline);
}

void CDib::ApplyOutline(int width, COLORREF colour, const CDib* mask, CDib* outColour, CDib* outAlpha) const
{
    MixRing(*this, mask, NarrowRing(*mask, width, false), colour, outColour, outAlpha);
}

void CDib::ApplyOutlineInPlace(int width, COLORREF colour, CDib* mask, bool clipped)
{
    if (width > 0)
        MixRing(*this, mask, WideRing(*mask, width, clipped), colour, this, mask);
}

CPoint CDib::AddOutline(int width, COLORREF colour, CDib* mask)
{
    if (width <= 0)
        return {};
    ExpandCanvas(GetWidth() + 2 * width, GetHeight() + 2 * width, width, width);
    // A 32-bit picture can be its own mask.
    if (mask != this)
        mask->ExpandCanvas(GetWidth(), GetHeight(), width, width);
    if (m_pBits)
        ApplyOutlineInPlace(width, colour, mask, true);
    return {};
}
