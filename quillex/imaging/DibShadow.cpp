// Shadows below and right of the shape of a mask.
#include "PixelView.h"

using namespace qx;

namespace
{

// The soft shadow reckons in 256ths.
constexpr int kWhole = 256;

// The mask softened with its four neighbours and moved by the radius, where the picture does not hide it.
CDib SoftShadowOf(const PixelView& mask, int radius, int strength)
{
    CDib shadow;
    if (!shadow.Create(8, mask.width, mask.height) || radius < 1)
        return shadow;
    const PixelView target(&shadow);
    const int neighbourStrength = strength / 4;
    for (int y = 1; y < mask.height - radius; ++y)
    {
        for (int x = 1; x < mask.width - radius; ++x)
        {
            if (*mask.At(x + radius, y + radius) == kFullLevel)
                continue;
            const int neighbours = *mask.At(x, y - 1) + *mask.At(x - 1, y) + *mask.At(x + 1, y) + *mask.At(x, y + 1);
            *target.At(x + radius, y + radius) =
                Saturated((strength * *mask.At(x, y) + neighbourStrength * neighbours) >> 8);
        }
    }
    return shadow;
}

// Where there is neither picture nor shadow, the target keeps whatever colour it has.
void LayOverShadow(const BYTE* pixel, int cover, const Bgr& colour, int shade, BYTE* outPixel, BYTE* outCover)
{
    if (cover == 0)
    {
        if (shade != 0)
            CopyColour(colour.bytes, outPixel);
        *outCover = shade;
    }
    else if (cover == kFullLevel || shade == 0)
    {
        CopyColour(pixel, outPixel);
        *outCover = cover;
    }
    else
    {
        const int showing = (kWhole - cover) * shade;
        const int together = Saturated((showing + kWhole * cover) / kWhole);
        *outCover = together;
        for (int channel = 0; channel < kColourBytes; ++channel)
            outPixel[channel] =
                Saturated((pixel[channel] * cover * kWhole + showing * colour.bytes[channel]) / (together * kWhole));
    }
}

void EnsureSizeOf(const CDib& model, CDib* target)
{
    if (target && target->GetRect() != model.GetRect())
        target->Create(model.GetBitCount(), model.GetWidth(), model.GetHeight());
}

// The mask moved by the distance, blurred and at half its strength.
CDib DropShadowOf(const CDib& mask, int distance)
{
    CDib shadow = mask;
    shadow.ExpandCanvas(mask.GetWidth() + distance, mask.GetHeight() + distance, distance, distance);
    shadow.Blur3x3(1.0);
    ForEachPixel([](BYTE* level) { *level /= 2; }, PixelView(&shadow));
    return shadow;
}

} // namespace

CPoint CDib::AddDropShadow(COLORREF colour, CDib* mask, int distance)
{
    const CRect original = GetRect();
    CDib cover = DropShadowOf(*mask, std::max(distance, 0)), combined;
    if (!m_pBits || !cover.GetBits() || !combined.Create(24, cover.GetWidth(), cover.GetHeight()))
        return {};
    combined.Fill(colour);

    ExpandCanvas(cover.GetWidth(), cover.GetHeight(), 0, 0);
    mask->ExpandCanvas(cover.GetWidth(), cover.GetHeight(), 0, 0);
    combined.CompositeOver(this, mask, &cover);

    // The shadow lies only below and right, so the crop keeps the top-left corner.
    const CPoint place = cover.CropToContent(original, false);
    combined.CropToContent(cover.GetRect(), true);
    mask->Swap(cover);
    Swap(combined);
    return place;
}

void CDib::ApplySoftShadow(int radius, int strength, COLORREF colour, const CDib* mask, CDib* outColour, CDib* outAlpha)
{
    const CDib shadow = SoftShadowOf(MaskView(mask), radius, strength);
    if (outColour)
    {
        EnsureSizeOf(*this, outColour);
        EnsureSizeOf(*mask, outAlpha);
    }
    const auto lay = [shade = Bgr(colour)](const BYTE* pixel, const BYTE* cover, const BYTE* level, BYTE* outPixel,
                                           BYTE* outCover) {
        LayOverShadow(pixel, *cover, shade, *level, outPixel, outCover);
    };
    ForEachPixel(lay, ColourView(this), MaskView(mask), PixelView(&shadow), ColourView(outColour ? outColour : this),
                 MaskView(outColour ? outAlpha : mask));
}
