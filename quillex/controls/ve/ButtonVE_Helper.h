#pragma once

#include <quillex/controls/ve/DCBitmap.h>

// The drawing that the VE controls share, as a second base class. An `image` DC holds its picture at (0, 0), and `key`
// is the colour of that picture's background. Where the system cannot blend, the alpha operations draw nothing.
class QUILLEX_API CButtonVE_Helper
{
public:
    CButtonVE_Helper();
    ~CButtonVE_Helper();

    // Gives the length of a row in 32-bit units, or 0. The caller frees the pixels with delete[]. `info` needs room
    // for the colour table of the bitmap's format.
    int GetDIBPixels(HDC dc, HBITMAP bitmap, BITMAPINFO& info, DWORD** pixels);

    // Paints where the mask is 0. Leaves the DC's text colour black and its background colour white.
    void DrawMonoBitmap(CDC& dc, CDC& mask, CPoint at, CSize size, COLORREF colour);
    void DrawDisabledImage(CDC& dc, CDC& image, CPoint at, CSize size, COLORREF key);
    void DrawTransparentImage(CDC& dc, CDC& image, CPoint at, CSize size, COLORREF key);
    // Darkens an area four pixels wider and higher than the picture.
    void DrawBlurredShadowImage(CDC& dc, CDC& image, CPoint at, CSize size, COLORREF key);

    void AlphaBlt(HDC target, CRect to, HDC source, CRect from, int alpha);
    void AlphaBltFrame(HDC target, HDC source, CRect rect, CSize frame, int alpha);

protected:
    struct Picture
    {
        HBITMAP bitmap = nullptr;
        HICON icon = nullptr;

        explicit operator bool() const { return bitmap || icon; }
    };

    // With a key of CLR_NONE the picture is laid over `backdrop`, and its top-left pixel is the key.
    void DrawPicture(CDC& dc, Picture picture, const CRect& rect, COLORREF key, COLORREF backdrop, bool enabled,
                     bool shadow);

private:
    qx::UniqueModule m_module;
    BOOL(WINAPI* m_alphaBlend)(HDC, int, int, int, int, HDC, int, int, int, int, BLENDFUNCTION);
};
