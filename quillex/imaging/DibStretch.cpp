// Copying, blending and resampling a rectangle of one CDib into another.
#include "PixelView.h"

#include <cstdint>
#include <cstring>
#include <vector>

using namespace qx;

namespace
{

// One direction of a rectangle. Skin files supply rectangles, so even a length may not fit an int.
struct Extent
{
    int64_t first, end;
    int64_t Length() const { return end - first; }
};

Extent Across(const RECT& rect)
{
    return {rect.left, rect.right};
}

Extent Down(const RECT& rect)
{
    return {rect.top, rect.bottom};
}

// The source columns or rows that make one column or row of the target.
struct Span
{
    int target, first, count;
};

// Only the spans that exist in both pictures, cut to the source. They are whole pixels, without weights.
std::vector<Span> SpansOf(Extent from, int sourceSize, Extent to, int targetSize)
{
    const auto edge = [&](uint64_t index) { return from.first + int64_t(index * from.Length() / to.Length()); };
    std::vector<Span> spans;
    for (int target = std::max<int64_t>(to.first, 0); target < std::min<int64_t>(to.end, targetSize); ++target)
    {
        const int64_t start = edge(target - to.first);
        const int64_t end = std::min<int64_t>(std::max(edge(target - to.first + 1), start + 1), sourceSize);
        if (const int64_t first = std::max<int64_t>(start, 0); first < end)
            spans.push_back({target, int(first), int(end - first)});
    }
    return spans;
}

BYTE Blend(unsigned source, unsigned alpha, unsigned target)
{
    return (source * alpha + target * (kFullLevel - alpha) + kFullLevel / 2) / kFullLevel;
}

template <int kChannels>
void BlendPixel(const BYTE* source, BYTE alpha, BYTE* target)
{
    if (alpha == 0)
        return;
    for (int channel = 0; channel < kChannels; ++channel)
        target[channel] = Blend(source[channel], alpha, target[channel]);
}

// The rounded average of a block, in the buffer; a block of one pixel, as in every enlargement, is that pixel itself.
template <int kChannels>
const BYTE* Average(const PixelView& view, const Span& column, const Span& row, BYTE (&buffer)[kChannels])
{
    const uint32_t count = column.count * row.count;
    if (count == 1)
        return view.At(column.first, row.first);

    uint64_t sums[kChannels] = {};
    for (int y = 0; y < row.count; ++y)
    {
        const BYTE* pixel = view.At(column.first, row.first + y);
        for (int x = 0; x < column.count; ++x, pixel += view.step)
            for (int channel = 0; channel < kChannels; ++channel)
                sums[channel] += pixel[channel];
    }
    for (int channel = 0; channel < kChannels; ++channel)
        buffer[channel] = (sums[channel] + count / 2) / count;
    return buffer;
}

// The pictures of one copy. The source is cut to the alpha picture, when there is one.
struct Transfer
{
    Transfer(const CDib& sourcePicture, const CDib* alphaPicture, const CDib& targetPicture)
        : source(&sourcePicture), alpha(MaskView(alphaPicture)), target(&targetPicture)
    {
        if (HasAlpha())
            source = Within(source, alpha.Rect());
    }

    bool HasAlpha() const { return alpha.top != nullptr; }

    PixelView source, alpha, target;
};

template <int kChannels>
void Resample(const Transfer& transfer, const RECT& from, const RECT& to)
{
    const auto [source, alpha, target] = transfer;
    const bool blend = transfer.HasAlpha();
    const std::vector<Span> columns = SpansOf(Across(from), source.width, Across(to), target.width);
    for (const Span& row : SpansOf(Down(from), source.height, Down(to), target.height))
    {
        for (const Span& column : columns)
        {
            BYTE colourBuffer[kChannels], alphaBuffer[1];
            const BYTE* const colour = Average(source, column, row, colourBuffer);
            BYTE* const pixel = target.At(column.target, row.target);
            if (blend)
                BlendPixel<kChannels>(colour, *Average(alpha, column, row, alphaBuffer), pixel);
            else
                std::memcpy(pixel, colour, kChannels);
        }
    }
}

// Cuts two extents of equal length to what both pictures have; false when nothing is left.
bool ClipAlike(LONG& from, LONG& fromEnd, int sourceSize, LONG& to, LONG& toEnd, int targetSize)
{
    const int64_t skipped = std::max<int64_t>({0, -int64_t{from}, -int64_t{to}});
    const int64_t end = std::min({int64_t{fromEnd} - from, int64_t{sourceSize} - from, int64_t{targetSize} - to});
    if (end <= skipped)
        return false;
    fromEnd = from + end;
    toEnd = to + end;
    from += skipped;
    to += skipped;
    return true;
}

// Pixels of 1 or 4 bits, the first of a byte in its high bits.
void CopyPackedPixels(const Transfer& transfer, int depth, const CRect& from, const CRect& to)
{
    for (int y = 0; y < from.Height(); ++y)
    {
        const BYTE* const source = transfer.source.At(0, from.top + y);
        BYTE* const target = transfer.target.At(0, to.top + y);
        for (int bit = 0; bit < from.Width() * depth; ++bit)
        {
            const int read = from.left * depth + bit, written = to.left * depth + bit;
            const BYTE place = 0x80 >> written % 8;
            BYTE& byte = target[written / 8];
            byte = source[read / 8] << read % 8 & 0x80 ? byte | place : byte & ~place;
        }
    }
}

void PlainCopy(const PixelView& source, const PixelView& target)
{
    if (source.step == target.step)
    {
        for (int y = 0; y < source.height; ++y)
            std::memmove(target.At(0, y), source.At(0, y), source.width * source.step);
    }
    else if (const int shared = std::min(source.step, target.step); shared == kColourBytes)
        ForEachPixel([](const BYTE* from, BYTE* to) { CopyColour(from, to); }, source, target);
    else
        ForEachPixel([shared](const BYTE* from, BYTE* to) { std::copy_n(from, shared, to); }, source, target);
}

template <int kChannels>
void BlendCopy(const PixelView& source, const PixelView& alpha, const PixelView& target)
{
    ForEachPixel([](const BYTE* from, const BYTE* cover, BYTE* to) { BlendPixel<kChannels>(from, *cover, to); }, source,
                 alpha, target);
}

void CopyUnscaled(const CDib& source, const CDib* alpha, const CDib& target, CRect from, CRect to)
{
    const Transfer transfer(source, alpha, target);
    if (!ClipAlike(from.left, from.right, transfer.source.width, to.left, to.right, transfer.target.width) ||
        !ClipAlike(from.top, from.bottom, transfer.source.height, to.top, to.bottom, transfer.target.height))
        return;

    const bool toColour = transfer.target.step >= kColourBytes;
    const bool needsColourBytes = source.GetBitCount() <= 8 || transfer.HasAlpha();
    if (toColour && needsColourBytes && transfer.source.step < kColourBytes)
    {
        CDib colours;
        colours.ConvertTo24Bit(source, false);
        return CopyUnscaled(colours, alpha, target, from, to);
    }

    const PixelView read = Within(transfer.source, from), written = Within(transfer.target, to);
    if (!transfer.HasAlpha())
    {
        if (source.GetBitCount() < 8 && source.GetBitCount() == target.GetBitCount())
            CopyPackedPixels(transfer, source.GetBitCount(), from, to);
        else
            PlainCopy(read, written);
    }
    else if (toColour)
        BlendCopy<kColourBytes>(read, Within(transfer.alpha, from), written);
    else if (target.GetBitCount() == 8)
        BlendCopy<1>(read, Within(transfer.alpha, from), written);
}

// Ends one extent at its picture's edge, and the other one in proportion.
void CutInProportion(LONG first, LONG& end, int size, LONG otherFirst, LONG& otherEnd, int otherSize)
{
    const double kept = (double(size) - first) / (double(end) - first);
    end = size;
    otherEnd = std::min<int64_t>(otherFirst + int64_t(kept * (double(otherEnd) - otherFirst)), otherSize);
}

void ClipFarEdge(LONG from, LONG& fromEnd, int sourceSize, LONG to, LONG& toEnd, int targetSize)
{
    if (fromEnd > sourceSize)
        CutInProportion(from, fromEnd, sourceSize, to, toEnd, targetSize);
    else if (toEnd > targetSize)
        CutInProportion(to, toEnd, targetSize, from, fromEnd, sourceSize);
}

} // namespace

bool CDib::StretchCopy(const CDib* src, const RECT* srcRect, const RECT* dstRect, const CDib* srcAlpha)
{
    if (!src)
        return false;
    const CRect from(srcRect), to(dstRect);
    if (Across(from).Length() == Across(to).Length() && Down(from).Length() == Down(to).Length())
    {
        CopyUnscaled(*src, srcAlpha, *this, from, to);
        return true;
    }

    const bool colours = src->GetBytesPerPixel() >= kColourBytes && GetBytesPerPixel() >= kColourBytes;
    if (!colours && (src->GetBitCount() != 8 || GetBitCount() != 8))
        return false;
    if (!from.IsRectEmpty() && !to.IsRectEmpty())
        (colours ? Resample<kColourBytes> : Resample<1>)(Transfer(*src, srcAlpha, *this), from, to);
    return true;
}

bool CDib::StretchCopyClipped(const CDib* src, const RECT* srcRect, const RECT* dstRect, const CDib* srcAlpha)
{
    if (!src)
        return false;
    CRect from(srcRect), to(dstRect);
    if (from.IsRectEmpty() || to.IsRectEmpty() || from.left >= src->GetWidth() || from.top >= src->GetHeight() ||
        to.left >= GetWidth() || to.top >= GetHeight())
        return true;
    ClipFarEdge(from.left, from.right, src->GetWidth(), to.left, to.right, GetWidth());
    ClipFarEdge(from.top, from.bottom, src->GetHeight(), to.top, to.bottom, GetHeight());
    return StretchCopy(src, from, to, srcAlpha);
}

void CDib::Resize(int width, int height)
{
    CDib resized = BlankLike(*this, width, height);
    resized.StretchCopy(this, GetRect(), resized.GetRect());
    Swap(resized);
}

void CDib::ExpandCanvas(int width, int height, int x, int y)
{
    CDib expanded = BlankLike(*this, width, height);
    expanded.StretchCopy(this, GetRect(), GetRect() + CPoint(x, y));
    Swap(expanded);
}
