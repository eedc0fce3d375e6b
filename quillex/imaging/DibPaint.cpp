// A CDib and the screen, and the operations that give all its pixels another depth or colour.
#include "PixelView.h"

#include <array>
#include <optional>

using namespace qx;

namespace
{

// Grey artwork is drawn with these levels for black and for the shadow, face and highlight of a button.
constexpr std::array kAnchorLevels = {0, 128, 192, 255};
using AnchorColours = std::array<COLORREF, kAnchorLevels.size()>;
// Channels that differ by less than this make a grey.
constexpr int kGreyTolerance = 20;

struct
{
    std::optional<AnchorColours> builtFrom;
    BYTE colours[kFullLevel + 1][kColourBytes];
} g_systemColours;

void RecolourIfGrey(BYTE* pixel)
{
    const auto [lowest, highest] = std::minmax({pixel[0], pixel[1], pixel[2]});
    if (highest - lowest >= kGreyTolerance)
        return;
    for (int channel = 0; channel < kColourBytes; ++channel)
        pixel[channel] = g_systemColours.colours[pixel[channel]][channel];
}

void ReadColours(const CDib& source, bool grey, const PixelView& target)
{
    if (source.GetBitCount() == 8)
    {
        const RGBQUAD* const table = source.GetColorTable();
        const auto lookUp = [&](const BYTE* index, BYTE* pixel) {
            if (grey)
                std::fill_n(pixel, kColourBytes, *index);
            else
                CopyColour(reinterpret_cast<const BYTE*>(table + *index), pixel);
        };
        return ForEachPixel(lookUp, PixelView(&source), target);
    }
    if (source.GetBytesPerPixel() >= kColourBytes)
        return ForEachPixel([](const BYTE* from, BYTE* to) { CopyColour(from, to); }, PixelView(&source), target);

    for (int y = 0; y < target.height; ++y)
        for (int x = 0; x < target.width; ++x)
            CopyColour(Bgr(source.GetPixel(x, y)).bytes, target.At(x, y));
}

// The colours of a picture of any depth, at 24 or 32 bits.
CDib WithColourBytes(const CDib& source, WORD bitCount, bool grey = false)
{
    CDib result;
    if (source.GetHeader() && result.Create(bitCount, source.GetWidth(), source.GetHeight()))
        ReadColours(source, grey, PixelView(&result));
    return result;
}

void CopyCoverage(const CDib* from, const CDib* to)
{
    ForEachPixel([](const BYTE* source, BYTE* target) { *target = *source; }, MaskView(from), MaskView(to));
}

bool CopyScreenArea(const CDC& screen, const CRect& area, CBitmap& bitmap)
{
    CDC memory;
    if (!memory.CreateCompatibleDC(&screen))
        return false;
    const ScopedSelect selected(memory, bitmap.m_hObject);
    return memory.BitBlt(0, 0, area.Width(), area.Height(), &screen, area.left, area.top, SRCCOPY);
}

} // namespace

int CDib::Paint(CDC* dc, const CRect& dest, const CRect& src) const
{
    if (!m_pBits)
        return 0;
    const HPALETTE previous = m_pPalette ? ::SelectPalette(*dc, *m_pPalette, TRUE) : nullptr;
    const ScopeExit restorePalette([&] {
        if (previous)
            ::SelectPalette(*dc, previous, TRUE);
    });
    dc->SetStretchBltMode(COLORONCOLOR);

    const auto* const info = reinterpret_cast<const BITMAPINFO*>(m_pHeader);
    const int rowsBelow = GetHeight() - src.bottom;
    if (dest.Size() == src.Size())
        return ::SetDIBitsToDevice(*dc, dest.left, dest.top, dest.Width(), dest.Height(), src.left, rowsBelow, 0,
                                   GetHeight(), m_pBits, info, DIB_RGB_COLORS);
    return ::StretchDIBits(*dc, dest.left, dest.top, dest.Width(), dest.Height(), src.left, rowsBelow, src.Width(),
                           src.Height(), m_pBits, info, DIB_RGB_COLORS, SRCCOPY);
}

int CDib::Paint(CDC* dc, int x, int y) const
{
    return Paint(dc, GetRect() + CPoint(x, y), GetRect());
}

BOOL CDib::CaptureWindow(const CWnd* wnd, const RECT* rect)
{
    Free();
    const CRect area(rect);
    if (!::IsWindow(wnd->GetSafeHwnd()) || area.IsRectEmpty())
        return FALSE;

    CWindowDC screen(wnd);
    CBitmap bitmap;
    const BITMAPINFO wanted{{.biWidth = area.Width(), .biHeight = area.Height(), .biPlanes = 1, .biBitCount = 24}};
    if (bitmap.CreateCompatibleBitmap(&screen, area.Width(), area.Height()) && CopyScreenArea(screen, area, bitmap) &&
        CreateFromHeader(&wanted) &&
        ::GetDIBits(screen, bitmap, 0, GetHeight(), m_pBits, reinterpret_cast<BITMAPINFO*>(m_pHeader), DIB_RGB_COLORS))
        return TRUE;
    Free();
    return FALSE;
}

void CDib::ConvertTo24Bit(const CDib& src, bool grey)
{
    if (src.GetBitCount() == 24)
        *this = src;
    else
        WithColourBytes(src, 24, grey).Swap(*this);
}

void CDib::CreateRGBA(const CDib& colour, const CDib* alpha)
{
    CDib joined = WithColourBytes(colour, 32);
    joined.SetAlphaChannel(kFullLevel);
    CopyCoverage(alpha, &joined);
    Swap(joined);
}

void CDib::SplitRGBA(CDib& colour, CDib* alpha) const
{
    if (GetBitCount() != 32)
        return;
    // Either target may be this picture.
    CDib colours = WithColourBytes(*this, 24);
    if (alpha)
    {
        CDib coverage;
        coverage.Create(8, GetWidth(), GetHeight());
        CopyCoverage(this, &coverage);
        alpha->Swap(coverage);
    }
    colour.Swap(colours);
}

bool CDib::Fill(COLORREF colour)
{
    if (GetBitCount() == 8)
        return SetAlphaChannel(GetRValue(colour));
    const PixelView pixels = ColourView(this);
    ForEachPixel([value = Bgr(colour)](BYTE* pixel) { CopyColour(value.bytes, pixel); }, pixels);
    return pixels.top != nullptr;
}

void CDib::UpdateSystemColorTable()
{
    const AnchorColours anchors = {RGB(0, 0, 0), ::GetSysColor(COLOR_BTNSHADOW), ::GetSysColor(COLOR_BTNFACE),
                                   ::GetSysColor(COLOR_BTNHIGHLIGHT)};
    if (std::exchange(g_systemColours.builtFrom, anchors) == anchors)
        return;

    for (int level = 0, next = 1; level <= kFullLevel; ++level)
    {
        if (level > kAnchorLevels[next])
            ++next;
        const double share = double(level - kAnchorLevels[next - 1]) / (kAnchorLevels[next] - kAnchorLevels[next - 1]);
        for (int channel = 0; channel < kColourBytes; ++channel)
            g_systemColours.colours[level][channel] =
                Bgr(anchors[next - 1]).Towards(Bgr(anchors[next]), share, channel);
    }
}

void CDib::ApplySystemColors()
{
    UpdateSystemColorTable();
    if (GetBitCount() == 8)
        ConvertTo24Bit(*this, true);
    if (GetBitCount() == 24)
        ForEachPixel([](BYTE* pixel) { RecolourIfGrey(pixel); }, PixelView(this));
}

BOOL CDib::LoadBitmapEx(UINT id, const RECT*, BOOL applySystemColors)
{
    CDib resource;
    if (!resource.LoadBitmap(id))
        return FALSE;
    // Whatever the resource's header and row order were, the result has the plain ones.
    resource.ExpandCanvas(resource.GetWidth(), resource.GetHeight(), 0, 0);
    if (!resource.GetBits())
        return FALSE;
    Swap(resource);
    if (applySystemColors)
        ApplySystemColors();
    return TRUE;
}
