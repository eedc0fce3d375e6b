#pragma once

#include <quillex/controls/ve/DCBitmap.h>

#include <span>

namespace qx::html
{

// A memory DC that holds somebody else's bitmap for the length of a scope.
inline CDCBitmap BitmapSource(HBITMAP bitmap)
{
    return CDCBitmap(nullptr, bitmap);
}

// A black, bottom-up 32-bit DIB section with a DC of its own. When it cannot be made it has no pixels, and drawing to
// or from it does nothing.
class PixelBuffer
{
public:
    explicit PixelBuffer(CSize size);

    explicit operator bool() const { return !m_pixels.empty(); }
    HDC DC() const { return m_dc.Get(); }
    std::span<COLORREF> Pixels() const;

    void Read(HDC source, CPoint from) const;
    void Write(HDC target, CPoint to) const;
    // Stretches an area of a bitmap over the buffer.
    void Load(HBITMAP bitmap, const CRect& area) const;

    // Ends the buffer, and hands over its bitmap.
    UniqueGdi<HBITMAP> Finish();

private:
    CSize m_size;
    std::span<COLORREF> m_pixels;
    UniqueGdi<HBITMAP> m_bitmap;
    UniqueMemoryDC m_dc;
};

// 0 x 0 for a handle that is no bitmap.
CSize SizeOfBitmap(HBITMAP bitmap);

} // namespace qx::html
