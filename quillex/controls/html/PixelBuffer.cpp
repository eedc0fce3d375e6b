/*
 * Gives drawing code direct access to pixels that GDI can draw on as well. The constructor makes a
 * bitmap and a DC that share one block of memory; Read and Load fill it, Pixels exposes it and
 * Write copies it out. Finish keeps the bitmap alive beyond the buffer.
 */
#include "PixelBuffer.h"

#include <climits>
#include <cstdint>

namespace qx::html
{

CSize SizeOfBitmap(HBITMAP bitmap)
{
    BITMAP description{};
    if (::GetObjectType(bitmap) == OBJ_BITMAP)
        ::GetObjectA(bitmap, sizeof description, &description);
    return {description.bmWidth, description.bmHeight};
}

PixelBuffer::PixelBuffer(CSize size) : m_size(size)
{
    // The product is taken in 64 bits, so that huge sizes are refused instead of overflowing.
    if (size.cx <= 0 || size.cy <= 0 || int64_t{size.cx} * size.cy > INT_MAX / sizeof(COLORREF))
        return;
    const BITMAPINFO info{{.biSize = sizeof(BITMAPINFOHEADER),
                           .biWidth = size.cx,
                           .biHeight = size.cy,
                           .biPlanes = 1,
                           .biBitCount = 32,
                           .biCompression = BI_RGB}};
    void* bits = nullptr;
    m_bitmap.Reset(::CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0));
    m_dc.Reset(m_bitmap ? ::CreateCompatibleDC(nullptr) : nullptr);
    if (!m_dc)
        return;
    ::SelectObject(DC(), m_bitmap.Get());
    ::SetStretchBltMode(DC(), COLORONCOLOR);
    // Set last, so the buffer tests true only when bitmap and DC both exist.
    m_pixels = {static_cast<COLORREF*>(bits), size_t(size.cx * size.cy)};
}

// GDI batches its calls; the flush completes them before the memory is touched.
std::span<COLORREF> PixelBuffer::Pixels() const
{
    ::GdiFlush();
    return m_pixels;
}

void PixelBuffer::Read(HDC source, CPoint from) const
{
    ::BitBlt(DC(), 0, 0, m_size.cx, m_size.cy, source, from.x, from.y, SRCCOPY);
}

void PixelBuffer::Write(HDC target, CPoint to) const
{
    if (*this)
        ::BitBlt(target, to.x, to.y, m_size.cx, m_size.cy, DC(), 0, 0, SRCCOPY);
}

void PixelBuffer::Load(HBITMAP bitmap, const CRect& area) const
{
    ::StretchBlt(DC(), 0, 0, m_size.cx, m_size.cy, BitmapSource(bitmap), area.left, area.top, area.Width(),
                 area.Height(), SRCCOPY);
}

UniqueGdi<HBITMAP> PixelBuffer::Finish()
{
    m_pixels = {};
    // A bitmap still selected into one DC cannot be selected into another.
    m_dc.Reset();
    return std::move(m_bitmap);
}

} // namespace qx::html
