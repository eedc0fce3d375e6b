#pragma once

#include <quillex/Export.h>

#include <afxwin.h>
#include <platform/base/ByteReader.h>

#include <algorithm>
#include <cstdlib>

// A device-independent bitmap: a header with its colour table, and the pixel rows, in two blocks of global memory.
//
// Pixel (x, y) counts y from the top, whichever way the rows lie in memory. An 8-bit picture also serves as a mask
// (0 none, 255 full). A picture with transparency is a colour picture with such a mask of the same size, or a 32-bit
// picture with alpha in the fourth byte. Copies are deep. One thread uses an object at a time.
class QUILLEX_API CDib : public CObject
{
    DECLARE_DYNAMIC(CDib)
public:
    CDib();
    CDib(const CDib& other);
    CDib& operator=(const CDib& other);
    ~CDib() override;

    // An empty picture gives 0, null or an empty rectangle.

    int GetWidth() const { return m_pHeader ? m_pHeader->biWidth : 0; }
    int GetHeight() const { return m_pHeader ? std::abs(m_pHeader->biHeight) : 0; }
    CRect GetRect() const { return {0, 0, GetWidth(), GetHeight()}; }
    WORD GetBitCount() const { return m_pHeader ? m_pHeader->biBitCount : 0; }
    int GetBytesPerPixel() const { return GetBitCount() / 8; }
    int GetBytesPerLine() const { return (GetBitCount() * GetWidth() + 31) / 32 * 4; }
    BITMAPINFOHEADER* GetHeader() const { return m_pHeader; }
    BYTE* GetBits() const { return m_pBits; }
    // There is always room for 256 entries.
    RGBQUAD* GetColorTable() const;
    // The bytes of the colour table that the header declares.
    DWORD GetPaletteSize() const;

    // The coordinates are not checked.
    BYTE* GetPixelAddress(int x, int y) const
    {
        if (!m_pHeader || !m_pBits)
            return nullptr;
        const int row = m_pHeader->biHeight > 0 ? m_pHeader->biHeight - y - 1 : y;
        return m_pBits + GetBytesPerLine() * row + GetBytesPerPixel() * x;
    }

    // 0 outside the picture. The channels of a 16-bit pixel are 0 to 31.
    COLORREF GetPixel(int x, int y) const;

    // Creation. Each replaces the content, and leaves the picture empty when it fails.

    // Zero-filled. A negative height puts the top row first in memory.
    BOOL Create(WORD bitCount, int width, int height);
    // With attach the rows stay the caller's, who keeps them alive. Null bits give a header without rows.
    void CreateFromBits(const BITMAPINFOHEADER* header, void* bits, bool attach);
    // Takes the header and the first colour, and gives the zero-filled rows.
    void* CreateFromHeader(const BITMAPINFO* info);
    BOOL CreateFromBitmap(HBITMAP bitmap);
    // Without an instance the resource is looked for along the resource chain.
    BOOL LoadBitmap(const char* name, HINSTANCE instance = nullptr);
    BOOL LoadBitmap(UINT id);
    void Free();
    // Exchanges the contents, but not the two options, without copying.
    void Swap(CDib& other) noexcept;

    BOOL CopyToBitmap(CBitmap* bitmap) const;
    // Builds the GDI palette that painting selects, when the picture has a colour table.
    BOOL CreatePalette();
    CPalette* GetPalette() const { return m_pPalette.get(); }
    // For 8 bits only.
    void SetGrayPalette();
    void FlipVertical();
    // Fills an 8-bit picture or the fourth bytes of a 32-bit one. True only for 8 bits.
    bool SetAlphaChannel(BYTE value);

    // Painting and converting. A source may be this picture itself.

    // These give the result of the GDI call, and 0 for an empty picture.
    int Paint(CDC* dc, const CRect& dest, const CRect& src) const;
    int Paint(CDC* dc, int x, int y) const;
    // At 24 bits, from what the screen shows. The rectangle counts from the corner of the window's frame.
    BOOL CaptureWindow(const CWnd* wnd, const RECT* rect);
    // With grey, the bytes of an 8-bit source are grey levels and its colour table is not read.
    void ConvertTo24Bit(const CDib& src, bool grey);
    // Opaque without an alpha picture.
    void CreateRGBA(const CDib& colour, const CDib* alpha);
    // Does nothing unless this picture has 32 bits.
    void SplitRGBA(CDib& colour, CDib* alpha) const;
    // Keeps the fourth bytes. An 8-bit picture gets the colour's low byte; below 24 bits no other depth is filled.
    bool Fill(COLORREF colour);

    // Turns the greys 128, 192 and 255 into the shadow, face and highlight colours of a button, and those between in
    // proportion. An 8-bit picture becomes a 24-bit one. For the UI thread only: the process shares the table.
    void ApplySystemColors();
    static void UpdateSystemColorTable();
    // A failure leaves the picture as it was.
    BOOL LoadBitmapEx(UINT id, const RECT* unused, BOOL applySystemColors);

    // Copying rectangles. What lies outside any of the pictures is skipped.

    // Averages whole pixels when it shrinks and repeats them when it enlarges; that takes 24 or 32 bits on both sides,
    // or 8 on both, and gives false otherwise. The alpha picture (8 bits, or the fourth bytes of 32) has the source's
    // coordinates. Fourth bytes are written only by an unscaled copy from 32 bits without alpha.
    bool StretchCopy(const CDib* src, const RECT* srcRect, const RECT* dstRect, const CDib* srcAlpha = nullptr);
    // First ends a rectangle at its picture's right and bottom edges, and the other one in proportion.
    bool StretchCopyClipped(const CDib* src, const RECT* srcRect, const RECT* dstRect, const CDib* srcAlpha = nullptr);
    void Resize(int width, int height);
    // The old picture comes to lie at (x, y) of a zero-filled one.
    void ExpandCanvas(int width, int height, int x, int y);

    // Effects. A colour picture has 24 or 32 bits; a mask has 8, or is the fourth bytes of 32. Pictures that are
    // worked on together should have one size: only the area that all of them have is touched.

    // Stops one step short of the end colour.
    void FillGradient(COLORREF from, COLORREF to, bool horizontal);
    // Light and dark each point to the bytes of one pixel.
    void DrawFrame3D(int left, int top, int right, int bottom, const void* light, const void* dark, int width);
    // For 24 bits, and for 8, which get the blue value.
    void DrawFrame(int left, int top, int right, int bottom, BYTE red, BYTE green, BYTE blue, int width);
    // Lays a transparent picture over the one that this picture and dstAlpha make.
    void CompositeOver(const CDib* srcColour, const CDib* srcAlpha, CDib* dstAlpha);
    void AddMasks(const CDib* a, const CDib* b);
    // The border becomes 0. The averages are divided by the scale.
    void Blur3x3(double scale);
    // To the smallest rectangle around keep and, unless noScan, all pixels that are not zero. Gives keep's new place.
    CPoint CropToContent(CRect keep, bool noScan);

    // The ring of one or two pixels around this mask's shape. Only the clipped forms go right up to the edges.
    void MakeOutline1(CDib* outline) const;
    void MakeOutline2(CDib* outline) const;
    void MakeOutline1Clipped(CDib* outline) const;
    void MakeOutline2Clipped(CDib* outline) const;
    // For a width of 1 or 2. The targets exist already, and may be one 32-bit picture.
    void ApplyOutline(int width, COLORREF colour, const CDib* mask, CDib* outColour, CDib* outAlpha) const;
    void ApplyOutlineInPlace(int width, COLORREF colour, CDib* mask, bool clipped);
    // Grows the picture and the mask by the width on every side first. The result is always (0, 0).
    CPoint AddOutline(int width, COLORREF colour, CDib* mask);

    // Grows the picture, now of 24 bits, and the mask to the right and below. Gives the old picture's place.
    CPoint AddDropShadow(COLORREF colour, CDib* mask, int distance);
    // The radius is at least 1, and a strength of 128 is the mask's own. Without outColour the work is done in this
    // picture and in the pixels of the mask; otherwise targets of another size are made anew.
    void ApplySoftShadow(int radius, int strength, COLORREF colour, const CDib* mask, CDib* outColour = nullptr,
                         CDib* outAlpha = nullptr);

    // In an archive a picture is a BMP file image, and an empty one is nothing at all.

    void Serialize(CArchive& ar) override;
    // These give the number of bytes, or 0.
    DWORD WriteToArchive(CArchive& ar);
    DWORD ReadFromArchive(CArchive& ar);

    // Serialize throws a CArchiveException when it cannot read a picture.
    bool m_bThrowOnLoadFailure = false;
    // Reading counts as a success (1) when what follows in the archive is not a picture. That data stays unread.
    bool m_bAcceptNonBitmap = false;

private:
    // These two are the only allocations. The header is one of the plain 40 bytes, or a stored one with what follows.
    bool AllocateHeader(qx::Bytes headerAndTable);
    bool AllocateRows();
    bool AdoptPlainHeader(BITMAPINFOHEADER header);
    bool AdoptStoredHeader(qx::Bytes stored);
    DWORD HeaderAndTableSize() const;
    DWORD RowsSize() const { return GetBytesPerLine() * GetHeight(); }
    // What the rows take in a file: run-length rows take what the header says. The block holds the larger of the two.
    DWORD StoredRowsSize() const;
    DWORD RowsBlockSize() const { return std::max(RowsSize(), StoredRowsSize()); }

    BYTE* m_pBits = nullptr;
    BITMAPINFOHEADER* m_pHeader = nullptr;
    // False while the rows are attached. The header is always the picture's own.
    bool m_bOwnsMemory = true;
    std::unique_ptr<CPalette> m_pPalette;
};
