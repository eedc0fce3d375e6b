// What the pixel loops of the imaging code share. Not exported.
#pragma once

#include "Dib.h"

#include <algorithm>

namespace qx
{

constexpr int kFullLevel = 255;
constexpr int kColourBytes = 3;

// The pixels of a picture, with y from the top. A picture that is null or has no rows gives a view of no size.
struct PixelView
{
    explicit PixelView(const CDib* picture)
    {
        if (!picture || !picture->GetBits())
            return;
        top = picture->GetPixelAddress(0, 0);
        stride = picture->GetHeader()->biHeight > 0 ? -picture->GetBytesPerLine() : picture->GetBytesPerLine();
        step = picture->GetBytesPerPixel();
        width = picture->GetWidth();
        height = picture->GetHeight();
    }

    BYTE* At(int x, int y) const { return top + y * stride + x * step; }
    CRect Rect() const { return {0, 0, width, height}; }

    BYTE* top = nullptr;
    int stride = 0;
    int step = 0;
    int width = 0;
    int height = 0;
};

// The coverage values of a mask: the fourth byte of a 32-bit pixel, otherwise the first.
inline PixelView MaskView(const CDib* mask)
{
    PixelView view(mask);
    if (view.step > kColourBytes)
        view.top += kColourBytes;
    return view;
}

// Of no size unless the picture has 24 or 32 bits.
inline PixelView ColourView(const CDib* picture)
{
    return PixelView(picture && picture->GetBytesPerPixel() >= kColourBytes ? picture : nullptr);
}

// Calls visit with the address of the same pixel in each view, over the area that all of them have.
template <class Visit, class... Views>
void ForEachPixel(Visit visit, const Views... views)
{
    const int width = std::min({views.width...});
    const int height = std::min({views.height...});
    for (int y = 0; y < height; ++y)
    {
        [&](auto*... pixels) {
            for (int x = 0; x < width; ++x, ((pixels += views.step), ...))
                visit(pixels...);
        }(views.At(0, y)...);
    }
}

// The part of a view that lies in the area, with that part's corner as its origin.
inline PixelView Within(PixelView view, const CRect& area)
{
    const CRect part = view.Rect() & area;
    view.top = view.At(part.left, part.top);
    view.width = part.Width();
    view.height = part.Height();
    return view;
}

// A colour in the order of a pixel's bytes.
struct Bgr
{
    explicit Bgr(COLORREF colour) : bytes{GetBValue(colour), GetGValue(colour), GetRValue(colour)} {}

    // One channel of the colour that lies that share of the way to another, rounded down.
    BYTE Towards(const Bgr& other, double share, int channel) const
    {
        return int(bytes[channel] + (other.bytes[channel] - bytes[channel]) * share);
    }

    BYTE bytes[kColourBytes];
};

inline BYTE Saturated(int level)
{
    return std::min(level, kFullLevel);
}

inline void CopyColour(const BYTE* from, BYTE* to)
{
    to[0] = from[0];
    to[1] = from[1];
    to[2] = from[2];
}

// A zero-filled picture with the depth and the colour table of the model.
inline CDib BlankLike(const CDib& model, int width, int height)
{
    constexpr int kTableEntries = 256;
    CDib blank;
    if (model.GetHeader() && blank.Create(model.GetBitCount(), width, height))
    {
        std::copy_n(model.GetColorTable(), kTableEntries, blank.GetColorTable());
        blank.GetHeader()->biClrUsed = model.GetHeader()->biClrUsed;
    }
    return blank;
}

} // namespace qx
