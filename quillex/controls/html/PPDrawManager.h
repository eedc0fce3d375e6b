#pragma once

#include <quillex/imaging/CeXDib.h>

// The pixel work of the markup renderer, which hosts may use too: colour arithmetic, fills, frames, and pictures with
// effects and shadows. It draws on the caller's DC and takes over none of the handles it is given. One thread uses an
// object at a time.
class QUILLEX_API CPPDrawManager
{
public:
    enum FillStyle
    {
        EFFECT_SOLID,
        EFFECT_HGRADIENT,
        EFFECT_VGRADIENT,
        EFFECT_HCGRADIENT,
        EFFECT_VCGRADIENT,
        EFFECT_3HGRADIENT,
        EFFECT_3VGRADIENT,
        // From here on they are textures.
        EFFECT_NOISE,
        EFFECT_DIAGSHADE,
        EFFECT_HSHADE,
        EFFECT_VSHADE,
        EFFECT_HBUMP,
        EFFECT_VBUMP,
        EFFECT_SOFTBUMP,
        EFFECT_HARDBUMP,
        EFFECT_METAL
    };

    enum PenStyle
    {
        PEN_NULL,
        PEN_SOLID,
        PEN_DASH,
        PEN_DOT,
        PEN_DASHDOT,
        PEN_DASHDOTDOT,
        PEN_DOUBLE
    };

    enum ImageEffect
    {
        IMAGE_GRAY = 0x0001,
        IMAGE_DARKEN = 0x0002,
        IMAGE_LIGHTEN = 0x0004,
        IMAGE_MONOCHROME = 0x0008,
        IMAGE_FLAT_SHADOW = 0x0100,
        IMAGE_FADING_SHADOW = 0x0200,
        IMAGE_ANY_SHADOW = IMAGE_FLAT_SHADOW | IMAGE_FADING_SHADOW,
        IMAGE_INVERT = 0x8000
    };

    CPPDrawManager();
    CPPDrawManager(const CPPDrawManager&);
    CPPDrawManager& operator=(const CPPDrawManager&);
    virtual ~CPPDrawManager();

    static short GetVersionI() { return 0x13; }

    // Colours. Fractions are cut off.

    static COLORREF GrayColor(COLORREF colour);
    // For the pixels of a DIB, which have blue in the low byte.
    static COLORREF GrayMirrorColor(COLORREF colour);
    static COLORREF InvertColor(COLORREF colour);
    // Multiplies by a ratio in [0, 1); any other changes nothing.
    static COLORREF DarkenColor(COLORREF colour, double ratio);
    // Multiplies by 1 + a ratio in (0, 1]; any other changes nothing.
    static COLORREF LightenColor(COLORREF colour, double ratio);
    static COLORREF PixelAlpha(COLORREF src, double srcLevel, COLORREF dst, double dstLevel);

    // Sizes and copies

    // 0 x 0 for anything that cannot be read.
    static void GetSizeOfIcon(HICON hIcon, SIZE* size);
    static void GetSizeOfBitmap(HBITMAP hBitmap, SIZE* size);
    // The caller destroys the new icon.
    static HICON StretchIcon(HICON hIcon, DWORD cx, DWORD cy);
    // Tiles the source over the destination.
    static void MultipleCopy(HDC hDest, int x, int y, DWORD cx, DWORD cy, HDC hSrc, int sx, int sy, DWORD scx,
                             DWORD scy);
    static void AlphaBitBlt(HDC hDest, int x, int y, DWORD cx, DWORD cy, HDC hSrc, int sx, int sy, int nPercent = 100);
    // The source's colours are not premultiplied.
    static void AlphaChannelBitBlt(HDC hDest, int x, int y, DWORD cx, DWORD cy, HDC hSrc, int sx, int sy);
    // One factor a pixel, from the bottom row up.
    static void DarkenByDepth(HDC hDC, int x, int y, DWORD cx, DWORD cy, const double* depth);

    // Lines and fills

    static void DrawLine(HDC hDC, int x1, int y1, int x2, int y2, COLORREF colour, int nStyle = PEN_SOLID,
                         int nWidth = 1);
    // The frame runs through right and bottom.
    static void DrawRectangle(HDC hDC, int left, int top, int right, int bottom, COLORREF crLight, COLORREF crDark,
                              int nStyle = PEN_SOLID, int nWidth = 1);
    static void DrawRectangle(HDC hDC, const RECT* rect, COLORREF crLight, COLORREF crDark, int nStyle = PEN_SOLID,
                              int nWidth = 1);
    static void FillGradient(HDC hDC, LPCRECT rect, COLORREF crStart, COLORREF crEnd, BOOL bHorz = TRUE);
    void FillEffect(HDC hDC, DWORD dwEffect, LPCRECT rect, COLORREF crBegin, COLORREF crMid = 0, COLORREF crEnd = 0,
                    BYTE granularity = 0, BYTE coloring = 0);
    // Builds a texture in m_dibShade. Granularity is the strength of its noise, and coloring the percentage by which
    // every colour leans towards crHigh.
    void SetShade(LPCRECT rect, UINT nEffect, BYTE granularity, BYTE coloring, COLORREF crHigh, COLORREF crMid,
                  COLORREF crLow);

    // Pictures, stretched to cx x cy. With bShadow but no shadow among the effects, the picture is drawn where its
    // shadow would be. clrShadow is also the colour of IMAGE_MONOCHROME; its red sets how dark a shadow is.

    // Gives a 32-bit DIB section, which the caller deletes.
    HBITMAP CreateImageEffect(HBITMAP hBitmap, DWORD cx, DWORD cy, DWORD dwEffect, BOOL bUseMask = TRUE,
                              COLORREF crMask = RGB(255, 0, 255), COLORREF crMono = RGB(255, 255, 255));
    void DrawBitmap(HDC hDC, int x, int y, DWORD cx, DWORD cy, HBITMAP hBitmap, BOOL bUseMask, COLORREF crMask,
                    DWORD dwEffect = 0, BOOL bShadow = FALSE, DWORD dwCxShadow = 0, DWORD dwCyShadow = 0,
                    DWORD dwCxDepth = 0, DWORD dwCyDepth = 0, COLORREF clrShadow = 0);
    void DrawIcon(HDC hDC, int x, int y, DWORD cx, DWORD cy, HICON hIcon, DWORD dwEffect = 0, BOOL bShadow = FALSE,
                  DWORD dwCxShadow = 0, DWORD dwCyShadow = 0, DWORD dwCxDepth = 0, DWORD dwCyDepth = 0,
                  COLORREF clrShadow = 0);
    // One cell of a strip, whose cells are counted row by row.
    void DrawImageList(HDC hDC, int x, int y, DWORD cx, DWORD cy, HBITMAP hStrip, int nIndex, int cxOne, int cyOne,
                       BOOL bUseMask, COLORREF crMask, DWORD dwEffect = 0, BOOL bShadow = FALSE, DWORD dwCxShadow = 0,
                       DWORD dwCyShadow = 0, DWORD dwCxDepth = 0, DWORD dwCyDepth = 0, COLORREF clrShadow = 0);

    // Shadows. A mask is white where there is none.

    static void DrawShadow(HDC hDC, int x, int y, DWORD cx, DWORD cy, HBITMAP hMask, BOOL bGradient = FALSE,
                           DWORD dwDepthX = 0, DWORD dwDepthY = 0);
    // Gives cx x cy factors for DarkenByDepth.
    static void MaskToDepth(HDC hDC, DWORD cx, DWORD cy, HBITMAP hMask, double* depth, BOOL bGradient = FALSE,
                            DWORD dwDepthX = 0, DWORD dwDepthY = 0);
    // The mean of the low bytes in a kx x ky window around each pixel, from 0 to 1. Beyond the edges the mask is white.
    static void SmoothMaskImage(int cx, int cy, const COLORREF* mask, int kx, int ky, double* out);
    // The sum of every window that lies inside m. buf needs rows x (cols - winCols + 1) entries.
    static void GetPartialSums(const double* m, UINT rows, UINT cols, UINT winRows, UINT winCols, double* buf,
                               double* sums);

protected:
    CCeXDib m_dibShade;
    // A pixel with alpha has passed through CreateImageEffect.
    BOOL m_bIsAlpha = FALSE;

private:
    struct Layer;
    struct Look;
    void DrawLayers(HDC hDC, CPoint at, CSize size, const Layer& shape, const Layer& colours, const Look& look);
};
