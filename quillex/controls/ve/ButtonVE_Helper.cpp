#include "ButtonVE_Helper.h"

#include "Canvas.h"

#include <algorithm>

namespace
{

constexpr COLORREF kBlack = RGB(0, 0, 0);
constexpr COLORREF kWhite = RGB(255, 255, 255);
constexpr COLORREF kShadowGrey = RGB(128, 128, 128);

constexpr DWORD kBrushWhereSourceIsBlack = 0x00B8074A;
constexpr DWORD kTargetAndNotSource = 0x00220326;

constexpr int kBlurRadius = 2;
constexpr int kBlurWeights[5][5] = {
    {1, 2, 3, 2, 1}, {2, 4, 6, 4, 2}, {3, 6, 8, 6, 3}, {2, 4, 6, 4, 2}, {1, 2, 3, 2, 1}};
constexpr int kBlurWeightSum = 80;

// 1 where the image has the key colour.
struct Mask : Canvas
{
    Mask(HDC model, CDC& image, CSize size, COLORREF key) : Canvas(model, size, 1)
    {
        image.SetBkColor(key);
        dc.BitBlt(0, 0, size.cx, size.cy, &image, 0, 0, SRCCOPY);
    }
};

int BlurredBrightness(const DWORD* centre, int stride)
{
    int sum = 0;
    for (int y = -kBlurRadius; y <= kBlurRadius; ++y)
        for (int x = -kBlurRadius; x <= kBlurRadius; ++x)
            sum += kBlurWeights[y + kBlurRadius][x + kBlurRadius] * LOBYTE(centre[y * stride + x]);
    return sum / kBlurWeightSum;
}

void DarkenByBlurred(DWORD* pixels, const DWORD* silhouette, CSize size)
{
    for (int y = kBlurRadius; y < size.cy - kBlurRadius; ++y)
        for (int x = kBlurRadius; x < size.cx - kBlurRadius; ++x)
        {
            const int brightness = BlurredBrightness(silhouette + y * size.cx + x, size.cx);
            DWORD& pixel = pixels[y * size.cx + x];
            pixel = RGB(GetRValue(pixel) * brightness / MAXBYTE, GetGValue(pixel) * brightness / MAXBYTE,
                        GetBValue(pixel) * brightness / MAXBYTE);
        }
}

void DrawHandle(CDC& dc, HANDLE picture, UINT type, CPoint at, CSize size)
{
    if (picture)
        ::DrawStateA(dc, nullptr, nullptr, LPARAM(picture), 0, at.x, at.y, size.cx, size.cy, type);
}

} // namespace

CButtonVE_Helper::CButtonVE_Helper()
    : m_module(::LoadLibraryA("msimg32.dll")),
      m_alphaBlend(qx::FindFunction<decltype(m_alphaBlend)>(m_module.Get(), "AlphaBlend"))
{}

CButtonVE_Helper::~CButtonVE_Helper() = default;

int CButtonVE_Helper::GetDIBPixels(HDC dc, HBITMAP bitmap, BITMAPINFO& info, DWORD** pixels)
{
    BITMAPINFOHEADER& header = info.bmiHeader;
    header = {sizeof header};
    if (!::GetDIBits(dc, bitmap, 0, 0, nullptr, &info, DIB_RGB_COLORS))
        return 0;

    const int rowLength = (header.biBitCount * header.biWidth + 31) / 32;
    const int rows = std::abs(header.biHeight);
    if (!header.biSizeImage)
        header.biSizeImage = rowLength * sizeof(DWORD) * rows;
    if (!pixels)
        return rowLength;

    std::unique_ptr<DWORD[]> block(new (std::nothrow) DWORD[rowLength * rows]);
    header.biSize = sizeof header;
    header.biCompression = BI_RGB;
    if (!block || !::GetDIBits(dc, bitmap, 0, rows, block.get(), &info, DIB_RGB_COLORS))
        return 0;
    *pixels = block.release();
    return rowLength;
}

void CButtonVE_Helper::DrawMonoBitmap(CDC& dc, CDC& mask, CPoint at, CSize size, COLORREF colour)
{
    const CBrush brush(colour);
    const qx::ScopedSelect selected(dc, brush.m_hObject);
    dc.SetTextColor(kBlack);
    dc.SetBkColor(kWhite);
    dc.BitBlt(at.x, at.y, size.cx, size.cy, &mask, 0, 0, kBrushWhereSourceIsBlack);
}

void CButtonVE_Helper::DrawDisabledImage(CDC& dc, CDC& image, CPoint at, CSize size, COLORREF key)
{
    Mask mask(dc, image, size, key);
    DrawMonoBitmap(dc, mask.dc, at + CPoint(1, 1), size, ::GetSysColor(COLOR_3DHILIGHT));
    DrawMonoBitmap(dc, mask.dc, at, size, ::GetSysColor(COLOR_3DSHADOW));
}

void CButtonVE_Helper::DrawTransparentImage(CDC& dc, CDC& image, CPoint at, CSize size, COLORREF key)
{
    const Mask mask(dc, image, size, key);
    Canvas opaque(dc, size);
    opaque.dc.BitBlt(0, 0, size.cx, size.cy, &image, 0, 0, SRCCOPY);
    opaque.dc.BitBlt(0, 0, size.cx, size.cy, &mask.dc, 0, 0, kTargetAndNotSource);

    dc.SetBkColor(kWhite);
    const COLORREF textColour = dc.SetTextColor(kBlack);
    dc.BitBlt(at.x, at.y, size.cx, size.cy, &mask.dc, 0, 0, SRCAND);
    dc.SetTextColor(textColour);
    dc.BitBlt(at.x, at.y, size.cx, size.cy, &opaque.dc, 0, 0, SRCPAINT);
}

void CButtonVE_Helper::DrawBlurredShadowImage(CDC& dc, CDC& image, CPoint at, CSize size, COLORREF key)
{
    // The blur spreads the shape by its radius, and reads as far again.
    const CSize margin(2 * kBlurRadius, 2 * kBlurRadius);
    const CSize shadowSize = size + margin;
    const CSize canvasSize = shadowSize + margin;

    BITMAPINFO info;
    const auto pixelsOf = [&](const Canvas& canvas) {
        DWORD* pixels = nullptr;
        GetDIBPixels(dc, canvas.bitmap.Get(), info, &pixels);
        return std::unique_ptr<DWORD[]>(pixels);
    };

    Mask mask(dc, image, size, key);
    Canvas canvas(dc, canvasSize, 32);
    if (!canvas.bitmap)
        return;
    canvas.dc.FillSolidRect(CRect(CPoint(), canvasSize), kWhite);
    DrawMonoBitmap(canvas.dc, mask.dc, margin, size, kShadowGrey);
    const auto silhouette = pixelsOf(canvas);

    canvas.dc.BitBlt(0, 0, canvasSize.cx, canvasSize.cy, &dc, at.x - kBlurRadius, at.y - kBlurRadius, SRCCOPY);
    const auto background = pixelsOf(canvas);
    if (!silhouette || !background)
        return;

    DarkenByBlurred(background.get(), silhouette.get(), canvasSize);
    ::StretchDIBits(dc, at.x, at.y, shadowSize.cx, shadowSize.cy, kBlurRadius, kBlurRadius, shadowSize.cx,
                    shadowSize.cy, background.get(), &info, DIB_RGB_COLORS, SRCCOPY);
}

void CButtonVE_Helper::AlphaBlt(HDC target, CRect to, HDC source, CRect from, int alpha)
{
    if (m_alphaBlend)
        m_alphaBlend(target, to.left, to.top, to.Width(), to.Height(), source, from.left, from.top, from.Width(),
                     from.Height(), {AC_SRC_OVER, 0, BYTE(std::clamp(alpha, 0, MAXBYTE)), 0});
}

void CButtonVE_Helper::AlphaBltFrame(HDC target, HDC source, CRect rect, CSize frame, int alpha)
{
    CRect inner = rect;
    inner.DeflateRect(frame);
    for (const CRect& strip :
         {CRect(rect.left, rect.top, rect.right, inner.top), CRect(rect.left, inner.bottom, rect.right, rect.bottom),
          CRect(rect.left, inner.top, inner.left, inner.bottom),
          CRect(inner.right, inner.top, rect.right, inner.bottom)})
        AlphaBlt(target, strip, source, strip, alpha);
}

void CButtonVE_Helper::DrawPicture(CDC& dc, Picture picture, const CRect& rect, COLORREF key, COLORREF backdrop,
                                   bool enabled, bool shadow)
{
    if (rect.IsRectEmpty())
        return;

    const CPoint at = rect.TopLeft();
    const CSize size = rect.Size();
    Canvas image(dc, size);
    image.dc.FillSolidRect(CRect(CPoint(), size), key == CLR_NONE ? backdrop : key);
    DrawHandle(image.dc, picture.bitmap, DST_BITMAP, {}, size);
    DrawHandle(image.dc, picture.icon, DST_ICON, {}, size);
    if (key == CLR_NONE)
        key = image.dc.GetPixel(0, 0);

    if (!enabled)
        return DrawDisabledImage(dc, image.dc, at, size, key);
    if (shadow)
        DrawBlurredShadowImage(dc, image.dc, at - CSize(1, 1), size, key);
    if (picture.icon)
        DrawHandle(dc, picture.icon, DST_ICON, at, size);
    else
        DrawTransparentImage(dc, image.dc, at, size, key);
}
