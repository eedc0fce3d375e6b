#include "ImageLists.h"

#include "ImageFiles.h"

namespace
{

constexpr int kEndOfIds = -1;
constexpr int kMarginBesideText = 2;
constexpr char kPngType[] = "PNG";

CDib Joined(const CDib* colour, const CDib* alpha)
{
    CDib image;
    if (colour)
        image.CreateRGBA(*colour, alpha);
    return image;
}

// Empty when it cannot be loaded.
CDib LoadJoined(int id, const char* type)
{
    CDib colour, alpha;
    return LoadDibFromResource(&colour, &alpha, id, type) ? Joined(&colour, &alpha) : CDib();
}

CDib CellOf(const CDib& strip, int index, CSize size)
{
    CDib cell;
    const LONGLONG left = LONGLONG{index} * size.cx;
    if (cell.Create(32, size.cx, size.cy) && left >= 0 && left < strip.GetWidth())
        cell.StretchCopy(&strip, cell.GetRect() + CPoint(left, 0), cell.GetRect());
    return cell;
}

bool Recreate(CImageList& list, CSize size, int room)
{
    list.DeleteImageList();
    return list.Create(size.cx, size.cy, ILC_COLOR32, room, 1);
}

// An image list takes an image whose alpha is all zero for one without alpha, and draws it solid.
void KeepClearImageClear(CDib& image)
{
    const std::span pixels(reinterpret_cast<RGBQUAD*>(image.GetBits()), image.GetWidth() * image.GetHeight());
    if (!pixels.empty() && std::ranges::none_of(pixels, &RGBQUAD::rgbReserved))
        pixels[0].rgbReserved = 1;
}

bool Append(CImageList& list, CDib image)
{
    KeepClearImageClear(image);
    CBitmap bitmap;
    return image.CopyToBitmap(&bitmap) && ::ImageList_Add(list, bitmap, nullptr) >= 0;
}

void MakeSingle(CImageList& list, const CDib& image)
{
    if (Recreate(list, image.GetRect().Size(), 1))
        Append(list, image);
}

void ShowOnButton(const CImageList& list, const CWnd* button, int margin, UINT alignment)
{
    BUTTON_IMAGELIST images{list, {margin, margin, margin, margin}, alignment};
    ::SendMessageA(button->GetSafeHwnd(), BCM_SETIMAGELIST, 0, reinterpret_cast<LPARAM>(&images));
}

} // namespace

bool Create32BitImageList(CImageList& list, int id, const char* type, int cx, int cy)
{
    if (cx < 1 || cy < 1)
        return false;
    const CDib strip = LoadJoined(id, type);
    const int count = strip.GetWidth() / cx;
    if (!strip.GetBits() || !Recreate(list, {cx, cy}, count))
        return false;
    for (int index = 0; index < count; ++index)
        if (!Append(list, CellOf(strip, index, {cx, cy})))
            return false;
    return true;
}

bool CreateImageListFromPNGs(CImageList& list, const int* ids)
{
    if (!ids || *ids == kEndOfIds)
        return false;
    for (const int* id = ids; *id != kEndOfIds; ++id)
    {
        const CDib image = LoadJoined(*id, kPngType);
        if (!image.GetBits() || (id == ids && !Recreate(list, image.GetRect().Size(), 0)))
            return false;
        Append(list, image);
    }
    return true;
}

bool CreateSingleImageListFromDib(CImageList& list, const CDib* colour, const CDib* alpha)
{
    MakeSingle(list, Joined(colour, alpha));
    return true;
}

bool SetButtonBitmapFromPNG(CImageList& list, int id, CWnd* button, bool withText)
{
    const int ids[] = {id, kEndOfIds};
    if (!CreateImageListFromPNGs(list, ids))
        return false;
    if (withText)
        ShowOnButton(list, button, kMarginBesideText, BUTTON_IMAGELIST_ALIGN_LEFT);
    else
    {
        ShowOnButton(list, button, 0, BUTTON_IMAGELIST_ALIGN_CENTER);
        ::SetWindowTextA(button->GetSafeHwnd(), "");
    }
    return true;
}

CImageList* AddToolbarImageToButton(const CDib* stripColour, const CDib* stripAlpha, int width, int index,
                                    CButton* button, int margin)
{
    const CDib strip = Joined(stripColour, stripAlpha);
    if (width < 1 || strip.GetHeight() < 1)
        return nullptr;
    auto list = std::make_unique<CImageList>();
    MakeSingle(*list, CellOf(strip, index, {width, strip.GetHeight()}));
    ShowOnButton(*list, button, margin, BUTTON_IMAGELIST_ALIGN_LEFT);
    return list.release();
}
