// Gradients, frames, mask arithmetic and cropping of a CDib.
#include "PixelView.h"

#include <cstdint>
#include <vector>

using namespace qx;

namespace
{

// The edges are wide, because a frame's rectangle and width can be anything that a skin file says.
void FillBand(const PixelView& view, int64_t left, int64_t top, int64_t right, int64_t bottom, const void* value)
{
    // Clamped while still 64 bits wide, so the cast to int cannot overflow: an edge of -5 becomes
    // 0, and one past the right side becomes the width.
    const auto column = [&](int64_t x) { return int(std::clamp<int64_t>(x, 0, view.width)); };
    const auto row = [&](int64_t y) { return int(std::clamp<int64_t>(y, 0, view.height)); };
    // Copies one whole pixel at a time, so the value must hold at least view.step bytes in the
    // picture's own format.
    ForEachPixel([&](BYTE* pixel) { std::copy_n(static_cast<const BYTE*>(value), view.step, pixel); },
                 Within(view, CRect(column(left), row(top), column(right), row(bottom))));
}

// Source over target with alpha that is not multiplied into the colours. With both alphas at one
// half, together is 0.75 and showing 0.25, so a target channel of 90 under a source of 30 becomes
// (22.5 + 15) / 0.75 = 50.
void CompositePixel(const BYTE* source, const BYTE* sourceAlpha, BYTE* target, BYTE* targetAlpha)
{
    // Here together would be 0 and the division below undefined. The colour becomes black and the
    // target's alpha stays 0.
    if (*sourceAlpha == 0 && *targetAlpha == 0)
        return CopyColour(Bgr(0).bytes, target);
    const double above = *sourceAlpha / double{kFullLevel};
    const double below = *targetAlpha / double{kFullLevel};
    const double together = above + below - above * below;
    const double showing = below * (1 - above);
    *targetAlpha = int(kFullLevel * together);
    for (int channel = 0; channel < kColourBytes; ++channel)
        target[channel] = int((target[channel] * showing + source[channel] * above) / together);
}

// Reads all eight neighbours without a bounds check, so x and y must lie at least one pixel inside
// the view.
int SumOfBlock(const PixelView& view, int x, int y)
{
    int sum = 0;
    for (int row = y - 1; row <= y + 1; ++row)
        sum += *view.At(x - 1, row) + *view.At(x, row) + *view.At(x + 1, row);
    return sum;
}

// Starts from the given bounds and only ever widens them, so a picture of zeros gives them back
// unchanged. A pixel counts as content when one of its bytes is not 0.
CRect GrownToContent(const PixelView& view, CRect bounds)
{
    for (int y = 0; y < view.height; ++y)
    {
        const BYTE* const row = view.At(0, y);
        const BYTE* end = view.At(view.width, y);
        const BYTE* const first = std::find_if(row, end, [](BYTE value) { return value != 0; });
        if (first == end)
            continue;
        // Needs no lower limit, because the search above has found a byte in this row that stops
        // it.
        while (end[-1] == 0)
            --end;
        // Byte offsets become pixel columns. At three bytes a pixel, a first byte at offset 7
        // gives left 2, and a last one at offset 10 gives right 4, which is exclusive.
        bounds.left = std::min<int>(bounds.left, (first - row) / view.step);
        bounds.right = std::max<int>(bounds.right, (end - 1 - row) / view.step + 1);
        bounds.top = std::min<int>(bounds.top, y);
        bounds.bottom = std::max<int>(bounds.bottom, y + 1);
    }
    return bounds;
}

} // namespace

// Computes each colour once along the chosen axis, then copies it across the other. The share of
// the second colour is step / steps, so four steps use 0, 0.25, 0.5 and 0.75 and the last one
// stops short of it.
void CDib::FillGradient(COLORREF from, COLORREF to, bool horizontal)
{
    const PixelView view = ColourView(this);
    const int steps = horizontal ? view.width : view.height;
    std::vector<Bgr> ramp(steps, Bgr(from));
    for (int step = 0; step < steps; ++step)
        for (int channel = 0; channel < kColourBytes; ++channel)
            ramp[step].bytes[channel] = Bgr(from).Towards(Bgr(to), double(step) / steps, channel);

    for (int y = 0; y < view.height; ++y)
        for (int x = 0; x < view.width; ++x)
            CopyColour(ramp[horizontal ? x : y].bytes, view.At(x, y));
}

// The order settles the corners: the left band covers the start of the bottom one with light, and
// the right band, drawn last, covers the end of the top one with dark.
void CDib::DrawFrame3D(int left, int top, int right, int bottom, const void* light, const void* dark, int width)
{
    const PixelView view(this);
    const int64_t band = width;
    FillBand(view, left, top, right, top + band, light);
    FillBand(view, left, bottom - band, right, bottom, dark);
    FillBand(view, left, top, left + band, bottom, light);
    FillBand(view, right - band, top, right, bottom, dark);
}

// Unlike DrawFrame3D, the sides lie only between the top and bottom bands, so a frame wider than its rectangle does
// not spill past the rectangle's ends.
void CDib::DrawFrame(int left, int top, int right, int bottom, BYTE red, BYTE green, BYTE blue, int width)
{
    // Bytes in the order in which a 24-bit pixel stores them. An 8-bit picture takes just the
    // first, blue.
    const BYTE pixel[] = {blue, green, red};
    // FillBand would read beyond these three bytes for a deeper pixel.
    if (GetBitCount() != 8 && GetBitCount() != 24)
        return;
    const PixelView view(this);
    const int64_t band = width;
    FillBand(view, left, top, right, top + band, pixel);
    FillBand(view, left, bottom - band, right, bottom, pixel);
    FillBand(view, left, top + band, left + band, bottom - band, pixel);
    FillBand(view, right - band, top + band, right, bottom - band, pixel);
}

void CDib::CompositeOver(const CDib* srcColour, const CDib* srcAlpha, CDib* dstAlpha)
{
    ForEachPixel(CompositePixel, ColourView(srcColour), MaskView(srcAlpha), ColourView(this), MaskView(dstAlpha));
}

// Adds in int before saturating, so 200 + 100 does not wrap round. Each pixel is read before it is
// written, which lets this picture be one of the operands.
void CDib::AddMasks(const CDib* a, const CDib* b)
{
    ForEachPixel([](const BYTE* first, const BYTE* second, BYTE* sum) { *sum = Saturated(*first + *second); },
                 MaskView(a), MaskView(b), MaskView(this));
}

// Replaces each level by the mean of its 3x3 block divided by scale * 256, cut to 0..1 and spread
// over the full range. With a scale of 0.5, a sum of 576 has the mean 64, and 64 / 128 gives half
// the full level.
void CDib::Blur3x3(double scale)
{
    constexpr int kBlockPixels = 9;
    // Floating point once for each possible sum, not for each pixel.
    BYTE levelOfSum[kBlockPixels * kFullLevel + 1] = {};
    // Sum 0 keeps its initial 0, which also avoids dividing 0 by 0 when the scale is 0.
    for (int sum = 1; sum < std::ssize(levelOfSum); ++sum)
        levelOfSum[sum] = int(std::clamp(sum / double{kBlockPixels} / (scale * 256.0), 0.0, 1.0) * kFullLevel);

    const PixelView source = MaskView(this);
    CDib blurred;
    if (!m_pHeader || !blurred.Create(8, source.width, source.height))
        return Free();
    const PixelView target(&blurred);
    // The outermost rows and columns are left out, as their blocks would reach outside the mask.
    for (int y = 1; y < source.height - 1; ++y)
        for (int x = 1; x < source.width - 1; ++x)
            *target.At(x, y) = levelOfSum[SumOfBlock(source, x, y)];
    Swap(blurred);
}

// Gives the position of keep's corner in the cropped picture. If keep starts at (10, 10) and the
// content at (4, 7), the result is (6, 3). With noScan the canvas is cut to keep itself, and the
// result is (0, 0).
CPoint CDib::CropToContent(CRect keep, bool noScan)
{
    const CRect bounds = noScan ? keep : GrownToContent(PixelView(this), keep);
    ExpandCanvas(bounds.Width(), std::max(bounds.Height(), 0), -bounds.left, -bounds.top);
    return keep.TopLeft() - bounds.TopLeft();
}
