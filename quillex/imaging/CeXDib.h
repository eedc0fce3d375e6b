#pragma once

#include <quillex/Export.h>

#include <afxwin.h>

// A small bitmap for palette effects: header, colour table and bottom-up rows in one block. Pixel (x, y) counts y from
// the top. Copies are deep and share no GDI object. One thread uses an object at a time.
class QUILLEX_API CCeXDib
{
public:
    CCeXDib();
    CCeXDib(const CCeXDib& other);
    CCeXDib& operator=(const CCeXDib& other);
    virtual ~CCeXDib();

    // Gives the block, which serves as a BITMAPINFO; on failure null, and the picture is empty.
    void* Create(DWORD width, DWORD height, WORD bitCount);
    void Clone(const CCeXDib* src);

    BYTE* GetBits() const;
    DWORD GetWidth() const { return m_header.biWidth; }
    DWORD GetHeight() const { return m_header.biHeight; }
    DWORD GetLineWidth() const { return m_dwLineWidth; }
    WORD GetNumColors() const { return m_wColors; }
    WORD GetBitCount() const { return m_header.biBitCount; }

    // Entry i becomes grey level i, and the last one white.
    void SetGrayPalette();
    void SetPaletteIndex(BYTE index, BYTE red, BYTE green, BYTE blue);
    void BlendPalette(DWORD colour, DWORD percent);
    void Clear(BYTE value = 0);
    // For 8 bits only.
    void SetPixelIndex(DWORD x, DWORD y, BYTE index);

    // Shows the current pixels, in the colour table as it was at the first Draw or Copy after Create.
    void Draw(HDC dc, DWORD x, DWORD y);
    // Reads an area of the DC into the DIB section that Draw uses. The picture's own pixels stay as they are.
    void Copy(HDC dc, DWORD x, DWORD y);
    BOOL WriteBMP(LPCSTR fileName) const;

private:
    void FreeResources();
    bool EnsureSection(HDC dc);
    RGBQUAD* GetColorTable() const;
    DWORD GetPaletteSize() const { return m_wColors * sizeof(RGBQUAD); }
    DWORD GetSize() const { return m_header.biSize + GetPaletteSize() + m_header.biSizeImage; }
    static RGBQUAD RGB2RGBQUAD(COLORREF colour);

    qx::UniqueMalloc<BYTE> m_block;
    BITMAPINFOHEADER m_header{};
    DWORD m_dwLineWidth = 0;
    WORD m_wColors = 0;
    qx::UniqueGdi<HBITMAP> m_section;
    qx::UniqueMemoryDC m_memoryDC;
    void* m_pSectionBits = nullptr;
};
