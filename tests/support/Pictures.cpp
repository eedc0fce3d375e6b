/*
 * Copies what windows show into 24-bit pictures, saves them and compares them pixel by pixel. Both
 * window captures go through CaptureThrough, which lets pending paints finish, opens a client or
 * window DC and hands it to CaptureDC for the copy. Counting and comparing go through GetPixel, so
 * they see colours and not the stored bytes. CountGdiObjects stands apart and probes the handle
 * table of the process.
 */
#include "Support.h"

#include <quillex/imaging/DCHelpers.h>

#include <png.h>

namespace test
{

namespace
{

// The DC is taken after the paints, which may change what it covers.
template <class DC>
CDib CaptureThrough(HWND handle, CSize size)
{
    // Handling queued messages may invalidate more of the window, so that comes first;
    // RDW_UPDATENOW then paints the rest before it returns.
    PumpMessages();
    ::RedrawWindow(handle, nullptr, nullptr, RDW_UPDATENOW | RDW_ALLCHILDREN);
    return CaptureDC(DC(CWnd::FromHandle(handle)), CRect(CPoint(), size));
}

} // namespace

CDib CaptureClient(HWND window)
{
    return CaptureThrough<CClientDC>(window, CClientRect(CWnd::FromHandle(window)).Size());
}

CDib CaptureWindow(HWND window)
{
    return CaptureThrough<CWindowDC>(window, CWindowRect(CWnd::FromHandle(window)).Size());
}

CDib CaptureDC(HDC dc, const CRect& rect)
{
    CBitmapDC copy(rect.Width(), rect.Height());
    ::BitBlt(copy, 0, 0, rect.Width(), rect.Height(), dc, rect.left, rect.top, SRCCOPY);
    // GetDIBits requires a bitmap that is selected into no DC, so it is taken out of the copy
    // before its bits are read.
    const std::unique_ptr<CBitmap> bitmap(copy.Close());

    CDib picture;
    picture.Create(24, rect.Width(), rect.Height());
    ::GetDIBits(copy, *bitmap, 0, rect.Height(), picture.GetBits(), reinterpret_cast<BITMAPINFO*>(picture.GetHeader()),
                DIB_RGB_COLORS);
    return picture;
}

void Snapshot(const char* name, const CDib& picture)
{
    // A COLORREF has a zero top byte, which PNG would read as fully transparent. Red, 0x000000FF,
    // becomes 0xFF0000FF, whose bytes in memory are FF 00 00 FF: the order of PNG_FORMAT_RGBA.
    constexpr COLORREF kOpaque = 0xFF000000;
    std::vector<COLORREF> pixels;
    for (int y = 0; y < picture.GetHeight(); ++y)
    {
        for (int x = 0; x < picture.GetWidth(); ++x)
            pixels.push_back(picture.GetPixel(x, y) | kOpaque);
    }

    const CString folder = BesideProgram("..\\snapshots");
    ::CreateDirectoryA(folder, nullptr);
    png_image image{.version = PNG_IMAGE_VERSION,
                    .width = static_cast<png_uint_32>(picture.GetWidth()),
                    .height = static_cast<png_uint_32>(picture.GetHeight()),
                    .format = PNG_FORMAT_RGBA};
    EXPECT_TRUE(png_image_write_to_file(&image, folder + '\\' + name + ".png", 0, pixels.data(), 0, nullptr)) << name;
}

int CountPixels(const CDib& picture, COLORREF colour)
{
    return CountPixels(picture, colour, picture.GetRect());
}

int CountPixels(const CDib& picture, COLORREF colour, const CRect& area)
{
    // Parts of the area outside the picture count for nothing, and an area that misses it gives 0.
    const CRect inside = area & picture.GetRect();
    int count = 0;
    for (int y = inside.top; y < inside.bottom; ++y)
    {
        for (int x = inside.left; x < inside.right; ++x)
            count += picture.GetPixel(x, y) == colour;
    }
    return count;
}

bool SamePixels(const CDib& a, const CDib& b)
{
    if (a.GetRect() != b.GetRect())
        return false;
    for (int y = 0; y < a.GetHeight(); ++y)
    {
        for (int x = 0; x < a.GetWidth(); ++x)
        {
            if (a.GetPixel(x, y) != b.GetPixel(x, y))
                return false;
        }
    }
    return true;
}

// Wine's GetGuiResources counts nothing, but it takes a bare table index for a handle.
int CountGdiObjects()
{
    int count = 0;
    for (UINT_PTR index = 1; index <= 0xFFFF; ++index)
        count += ::GetObjectType(reinterpret_cast<HGDIOBJ>(index)) != 0;
    return count;
}

} // namespace test
