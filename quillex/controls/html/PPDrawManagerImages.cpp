// Bitmaps and icons, with their effects.
#include "PPDrawManager.h"

#include "PixelBuffer.h"

using qx::html::BitmapSource;
using qx::html::PixelBuffer;
using UniqueBitmap = qx::UniqueGdi<HBITMAP>;

// A bitmap of the size that is drawn, and its transparent colour.
struct CPPDrawManager::Layer
{
    // Borrowed: the UniqueBitmap in the calling method owns it and has to outlive the call to
    // DrawLayers.
    HBITMAP bitmap;
    BOOL useMask;
    COLORREF mask;
};

struct CPPDrawManager::Look
{
    // ImageEffect flags. The shadow flags choose the kind of shadow, but one is drawn only if the
    // next field is set as well.
    DWORD effect;
    BOOL shadow;
    CSize offset;
    CSize depth;
    COLORREF colour;
};

namespace
{

constexpr COLORREF kBlack = RGB(0, 0, 0);
constexpr COLORREF kWhite = RGB(255, 255, 255);
constexpr COLORREF kAlphaBits = 0xFF000000;
constexpr double kDarkenRatio = 0.75;
constexpr double kLightenRatio = 0.25;

COLORREF AsPixel(COLORREF colour)
{
    // A DIB pixel has red and blue the other way round from a COLORREF, so 0x008000FF becomes
    // 0x00FF0080.
    return RGB(GetBValue(colour), GetGValue(colour), GetRValue(colour));
}

COLORREF Recolour(COLORREF pixel, DWORD effect, COLORREF monochrome)
{
    // The effects build on each other in this order: with darken and lighten together, 200 becomes
    // 150 and then 187. Monochrome comes last and overrides them. The result may have lost its
    // alpha, which CreateImageEffect puts back.
    if (effect & CPPDrawManager::IMAGE_GRAY)
        pixel = CPPDrawManager::GrayMirrorColor(pixel);
    if (effect & CPPDrawManager::IMAGE_DARKEN)
        pixel = CPPDrawManager::DarkenColor(pixel, kDarkenRatio);
    if (effect & CPPDrawManager::IMAGE_LIGHTEN)
        pixel = CPPDrawManager::LightenColor(pixel, kLightenRatio);
    return effect & CPPDrawManager::IMAGE_MONOCHROME ? monochrome : pixel;
}

UniqueBitmap Stretched(HBITMAP bitmap, const CRect& area, CSize size)
{
    PixelBuffer buffer(size);
    buffer.Load(bitmap, area);
    return buffer.Finish();
}

class IconParts
{
public:
    explicit IconParts(HICON icon)
    {
        if (!icon || !::GetIconInfo(icon, &m_info))
            m_info = {};
        // GetIconInfo makes new bitmaps that the caller must delete, so both are taken over at
        // once. After a failure both are null and the object tests false.
        m_mask.Reset(m_info.hbmMask);
        m_colours.Reset(m_info.hbmColor);
        m_area = {CPoint(), qx::html::SizeOfBitmap(m_mask.Get())};
        // A black-and-white icon has its picture below its mask.
        if (!m_colours)
            m_area.bottom /= 2;
    }

    explicit operator bool() const { return bool(m_mask); }
    // The hot spot of an icon is its centre, so a 32 x 32 icon reports 16, 16 and gives its size
    // back without a look at the bitmaps. A failed read gives 0 x 0.
    CSize SizeByHotSpot() const { return CSize(2 * m_info.xHotspot, 2 * m_info.yHotspot); }
    UniqueBitmap Mask(CSize size) const { return Stretched(m_mask.Get(), m_area, size); }

    UniqueBitmap Colours(CSize size) const
    {
        // Without a colour bitmap the picture is the lower half of the mask: for a bitmap of 32 x
        // 64 the area is the upper 32 rows, moved down here by 32.
        return m_colours ? Stretched(m_colours.Get(), m_area, size)
                         : Stretched(m_mask.Get(), m_area + CSize(0, m_area.bottom), size);
    }

private:
    ICONINFO m_info{};
    UniqueBitmap m_mask;
    UniqueBitmap m_colours;
    // The part of the mask bitmap that holds the mask alone, which is also the area of the colour
    // bitmap.
    CRect m_area;
};

} // namespace

void CPPDrawManager::GetSizeOfIcon(HICON hIcon, SIZE* size)
{
    *size = IconParts(hIcon).SizeByHotSpot();
}

void CPPDrawManager::GetSizeOfBitmap(HBITMAP hBitmap, SIZE* size)
{
    *size = qx::html::SizeOfBitmap(hBitmap);
}

HICON CPPDrawManager::StretchIcon(HICON hIcon, DWORD cx, DWORD cy)
{
    const IconParts parts(hIcon);
    if (!parts)
        return nullptr;
    const UniqueBitmap colours = parts.Colours(CSize(cx, cy));
    const UniqueBitmap deepMask = parts.Mask(CSize(cx, cy));
    if (!colours || !deepMask)
        return nullptr;
    // The stretched mask is a 32-bit bitmap, so it is copied into one with a single bit per pixel
    // to serve as the icon's mask.
    const UniqueBitmap mask(::CreateBitmap(cx, cy, 1, 1, nullptr));
    ::BitBlt(BitmapSource(mask.Get()), 0, 0, cx, cy, BitmapSource(deepMask.Get()), 0, 0, SRCCOPY);
    ICONINFO info{TRUE, cx / 2, cy / 2, mask.Get(), colours.Get()};
    // The system copies both bitmaps into the icon, so the ones here can be freed on return.
    return ::CreateIconIndirect(&info);
}

HBITMAP CPPDrawManager::CreateImageEffect(HBITMAP hBitmap, DWORD cx, DWORD cy, DWORD dwEffect, BOOL bUseMask,
                                          COLORREF crMask, COLORREF crMono)
{
    // Covers a null handle and anything else whose size cannot be read.
    if (qx::html::SizeOfBitmap(hBitmap).cx == 0)
        return nullptr;
    PixelBuffer buffer(CSize(cx, cy));
    buffer.Read(BitmapSource(hBitmap), {});

    // A mask colour with any of its top bits set, such as CLR_NONE, switches masking off.
    const bool masked = bUseMask && !(crMask & kAlphaBits);
    const COLORREF transparent = AsPixel(crMask), monochrome = AsPixel(crMono);
    for (COLORREF& pixel : buffer.Pixels())
    {
        const COLORREF alpha = pixel & kAlphaBits;
        // The whole pixel is compared, so a pixel with alpha never counts as transparent.
        // Transparent ones turn black and skip the effects, which lets them be combined with a
        // target by OR.
        const COLORREF colour = masked && pixel == transparent ? kBlack : Recolour(pixel, dwEffect, monochrome);
        // Inversion comes after masking, so with IMAGE_INVERT the transparent pixels end up white.
        pixel = alpha | (dwEffect & IMAGE_INVERT ? InvertColor(colour) : colour);
        if (alpha)
            m_bIsAlpha = TRUE;
    }
    return buffer.Finish().Release();
}

void CPPDrawManager::DrawLayers(HDC hDC, CPoint at, CSize size, const Layer& shape, const Layer& colours,
                                const Look& look)
{
    const auto make = [&](const Layer& layer, DWORD effect, COLORREF monochrome) {
        return UniqueBitmap(
            CreateImageEffect(layer.bitmap, size.cx, size.cy, effect, layer.useMask, layer.mask, monochrome));
    };
    const auto silhouetteOnWhite = [&](BYTE level) {
        // The level is inverted beforehand because IMAGE_INVERT turns it round again. For level 0
        // the shape is made white and inverted to black, while the transparent part goes from
        // black to white.
        return make(shape, IMAGE_MONOCHROME | IMAGE_INVERT, InvertColor(RGB(level, level, level)));
    };

    // Cleared before the layers are made, because CreateImageEffect only ever sets it; otherwise
    // one picture with alpha would affect all later ones.
    m_bIsAlpha = FALSE;
    const UniqueBitmap mask = silhouetteOnWhite(0);
    const UniqueBitmap picture = make(colours, look.effect, look.colour);
    if (!mask || !picture)
        return;

    const CPoint moved = at + look.offset;
    // The shadow goes first, so that the picture covers it. It uses a silhouette whose grey is the
    // red of the colour, and at stays unchanged for the picture.
    if (look.shadow && look.effect & IMAGE_ANY_SHADOW)
        DrawShadow(hDC, moved.x, moved.y, size.cx, size.cy, silhouetteOnWhite(GetRValue(look.colour)).Get(),
                   (look.effect & IMAGE_FADING_SHADOW) != 0, look.depth.cx, look.depth.cy);
    else if (look.shadow)
        at = moved;

    // With alpha the picture carries its own transparency and the mask is not needed. Otherwise
    // the AND below blacks out the shape in the target and the OR fills it in; swapping the two
    // would erase the picture.
    if (m_bIsAlpha)
        return AlphaChannelBitBlt(hDC, at.x, at.y, size.cx, size.cy, BitmapSource(picture.Get()), 0, 0);
    // Both are colour bitmaps, so the DC's text and background colours play no part.
    ::BitBlt(hDC, at.x, at.y, size.cx, size.cy, BitmapSource(mask.Get()), 0, 0, SRCAND);
    ::BitBlt(hDC, at.x, at.y, size.cx, size.cy, BitmapSource(picture.Get()), 0, 0, SRCPAINT);
}

void CPPDrawManager::DrawBitmap(HDC hDC, int x, int y, DWORD cx, DWORD cy, HBITMAP hBitmap, BOOL bUseMask,
                                COLORREF crMask, DWORD dwEffect, BOOL bShadow, DWORD dwCxShadow, DWORD dwCyShadow,
                                DWORD dwCxDepth, DWORD dwCyDepth, COLORREF clrShadow)
{
    const CSize whole = qx::html::SizeOfBitmap(hBitmap);
    // A bitmap is drawn as a strip with a single cell. One that cannot be read has size 0 x 0 and
    // is rejected there.
    DrawImageList(hDC, x, y, cx, cy, hBitmap, 0, whole.cx, whole.cy, bUseMask, crMask, dwEffect, bShadow, dwCxShadow,
                  dwCyShadow, dwCxDepth, dwCyDepth, clrShadow);
}

void CPPDrawManager::DrawIcon(HDC hDC, int x, int y, DWORD cx, DWORD cy, HICON hIcon, DWORD dwEffect, BOOL bShadow,
                              DWORD dwCxShadow, DWORD dwCyShadow, DWORD dwCxDepth, DWORD dwCyDepth, COLORREF clrShadow)
{
    const IconParts parts(hIcon);
    if (!parts)
        return;
    const CSize size(cx, cy);
    const UniqueBitmap mask = parts.Mask(size), colours = parts.Colours(size);
    // In an icon's mask white means transparent, hence the mask colour.
    const Layer shape{mask.Get(), TRUE, kWhite};
    // Black in the colours can count as transparent because gray, darken and lighten leave black
    // as it is. Monochrome would miss the black parts of the picture, so it paints the shape of
    // the mask instead.
    DrawLayers(hDC, {x, y}, size, shape, dwEffect & IMAGE_MONOCHROME ? shape : Layer{colours.Get(), TRUE, kBlack},
               {dwEffect, bShadow, CSize(dwCxShadow, dwCyShadow), CSize(dwCxDepth, dwCyDepth), clrShadow});
}

void CPPDrawManager::DrawImageList(HDC hDC, int x, int y, DWORD cx, DWORD cy, HBITMAP hStrip, int nIndex, int cxOne,
                                   int cyOne, BOOL bUseMask, COLORREF crMask, DWORD dwEffect, BOOL bShadow,
                                   DWORD dwCxShadow, DWORD dwCyShadow, DWORD dwCxDepth, DWORD dwCyDepth,
                                   COLORREF clrShadow)
{
    if (cxOne <= 0 || cyOne <= 0)
        return;
    const CSize strip = qx::html::SizeOfBitmap(hStrip);
    const int columns = strip.cx / cxOne;
    // Also catches a strip narrower than one cell: with no columns every index is too high, so the
    // division by columns below is not reached.
    if (nIndex < 0 || nIndex >= columns * (strip.cy / cyOne))
        return;
    // In a strip of 64 x 32 with cells of 16 x 16 there are 4 columns, so index 5 is column 1 of
    // row 1, at 16, 16. An incomplete cell at the right or the bottom is not counted.
    const CRect cell(CPoint(nIndex % columns * cxOne, nIndex / columns * cyOne), CSize(cxOne, cyOne));
    const UniqueBitmap sized = Stretched(hStrip, cell, CSize(cx, cy));
    const Layer layer{sized.Get(), bUseMask, crMask};
    // The same layer gives both shape and colours, since a bitmap marks its transparent pixels by
    // colour and has no separate mask.
    DrawLayers(hDC, {x, y}, CSize(cx, cy), layer, layer,
               {dwEffect, bShadow, CSize(dwCxShadow, dwCyShadow), CSize(dwCxDepth, dwCyDepth), clrShadow});
}
