#include "ButtonVE_Image.h"

#include <quillex/controls/ControlHelpers.h>

namespace
{

// The text's room along one axis, with the format flags that align on that axis.
struct Axis
{
    LONG& start;
    LONG& end;
    int centreFlag;
    int endFlag;

    int Align(int length, int format) const
    {
        if (format & centreFlag)
            return start + (end - start - length) / 2;
        return format & endFlag ? end - length : start;
    }

    // These two align picture and text as one block, leave the text its share and give the picture's position.
    int PlaceBeforeText(int picture, int gap, int text, int& format)
    {
        const int at = Align(picture + gap + text, format);
        start = at + picture + gap;
        format &= ~(centreFlag | endFlag);
        return at;
    }

    int PlaceAfterText(int picture, int gap, int text, int& format)
    {
        const int slack = end - start - (picture + gap + text);
        const int at = end - picture - (format & centreFlag ? slack / 2 : format & endFlag ? 0 : slack);
        end = at - gap;
        format = (format & ~centreFlag) | endFlag;
        return at;
    }
};

CPoint PlacePicture(VEImagePlacementType placement, CSize picture, CSize gap, CSize text, CRect& textRect, int& format)
{
    Axis x{textRect.left, textRect.right, DT_CENTER, DT_RIGHT};
    Axis y{textRect.top, textRect.bottom, DT_VCENTER, DT_BOTTOM};
    const CPoint alone(x.Align(picture.cx, format), y.Align(picture.cy, format));
    if (text.cx <= 0)
        return alone;

    switch (placement)
    {
    case VEImageLeft:
        return {x.PlaceBeforeText(picture.cx, gap.cx, text.cx, format), alone.y};
    case VEImageRight:
        return {x.PlaceAfterText(picture.cx, gap.cx, text.cx, format), alone.y};
    case VEImageTop:
        return {alone.x, y.PlaceBeforeText(picture.cy, gap.cy, text.cy, format)};
    case VEImageBottom:
        return {alone.x, y.PlaceAfterText(picture.cy, gap.cy, text.cy, format)};
    }
    return {};
}

} // namespace

template <class Button>
CButtonVE_ImageBase<Button>::CButtonVE_ImageBase() = default;

template <class Button>
CButtonVE_ImageBase<Button>::~CButtonVE_ImageBase() = default;

template <class Button>
void CButtonVE_ImageBase<Button>::SetImagePosition(VEImagePlacementType placement)
{
    m_placement = placement;
    SafeInvalidate();
}

template <class Button>
void CButtonVE_ImageBase<Button>::SetImageSpacing(CSize spacing)
{
    m_spacing = spacing;
    SafeInvalidate();
}

template <class Button>
void CButtonVE_ImageBase<Button>::SetImageShadow(BOOL shadow)
{
    m_bShadow = shadow;
    SafeInvalidate();
}

template <class Button>
void CButtonVE_ImageBase<Button>::SetTransparentColor(COLORREF colour)
{
    m_crTransparent = colour;
}

template <class Button>
void CButtonVE_ImageBase<Button>::SafeInvalidate()
{
    if (::IsWindow(this->m_hWnd))
        this->Invalidate();
}

template <class Button>
HBITMAP CButtonVE_ImageBase<Button>::Replace(StatePicture& picture, HBITMAP bitmap)
{
    const HBITMAP previous = picture.bitmap.Release();
    picture.bitmap.Reset(bitmap);
    picture.icon = nullptr;
    SafeInvalidate();
    return previous;
}

template <class Button>
HICON CButtonVE_ImageBase<Button>::Replace(StatePicture& picture, HICON icon)
{
    picture.bitmap.Reset();
    SafeInvalidate();
    return std::exchange(picture.icon, icon);
}

template <class Button>
HBITMAP CButtonVE_ImageBase<Button>::SetHotBitmap(HBITMAP bitmap)
{
    return Replace(m_hotPicture, bitmap);
}

template <class Button>
HICON CButtonVE_ImageBase<Button>::SetHotIcon(HICON icon)
{
    return Replace(m_hotPicture, icon);
}

template <class Button>
HBITMAP CButtonVE_ImageBase<Button>::SetHotImage(HBITMAP bitmap)
{
    return SetHotBitmap(bitmap);
}

template <class Button>
HICON CButtonVE_ImageBase<Button>::SetHotImage(HICON icon)
{
    return SetHotIcon(icon);
}

template <class Button>
HBITMAP CButtonVE_ImageBase<Button>::SetDisabledBitmap(HBITMAP bitmap)
{
    return Replace(m_disabledPicture, bitmap);
}

template <class Button>
HICON CButtonVE_ImageBase<Button>::SetDisabledIcon(HICON icon)
{
    return Replace(m_disabledPicture, icon);
}

template <class Button>
HBITMAP CButtonVE_ImageBase<Button>::SetDisabledImage(HBITMAP bitmap)
{
    return SetDisabledBitmap(bitmap);
}

template <class Button>
HICON CButtonVE_ImageBase<Button>::SetDisabledImage(HICON icon)
{
    return SetDisabledIcon(icon);
}

template <class Button>
void CButtonVE_ImageBase<Button>::DrawContent(CDC& dc, HTHEME theme, int uiState, CRect client, CRect content,
                                              CRect textRect, int format, BOOL enabled)
{
    const bool ownDisabledLook = !enabled && m_disabledPicture.Get();
    Picture picture = GetNormalPicture();
    if (ownDisabledLook)
        picture = m_disabledPicture.Get();
    else if (this->m_bHot && m_hotPicture.Get())
        picture = m_hotPicture.Get();
    const CSize size = PictureSize(picture.bitmap, picture.icon);

    const qx::ScopedSelect font(dc, this->GetTextFont());
    const CString text = WindowTextOf(*this);
    const CSize textSize = text.IsEmpty() ? CSize() : this->GetTextSize(dc, text, textRect, format);
    const CPoint at = size.cx > 0 ? PlacePicture(m_placement, size, m_spacing, textSize, textRect, format) : CPoint();

    dc.IntersectClipRect(content);
    if (textSize.cx > 0)
        this->DrawTextContent(dc, theme, uiState, client, content, textRect, format, enabled, text);
    this->DrawPicture(dc, picture, CRect(at, size), m_crTransparent, this->m_crBackground, enabled || ownDisabledLook,
                      m_bShadow);
}

template class CButtonVE_ImageBase<CButtonVE>;
template class CButtonVE_ImageBase<CButtonVE2>;

IMPLEMENT_DYNAMIC(CButtonVE_Image, CButtonVE)

CButtonVE_Image::CButtonVE_Image() = default;
CButtonVE_Image::~CButtonVE_Image() = default;

HBITMAP CButtonVE_Image::SetImage(HBITMAP bitmap)
{
    return reinterpret_cast<HBITMAP>(SendMessage(BM_SETIMAGE, IMAGE_BITMAP, LPARAM(bitmap)));
}

HICON CButtonVE_Image::SetImage(HICON icon)
{
    return reinterpret_cast<HICON>(SendMessage(BM_SETIMAGE, IMAGE_ICON, LPARAM(icon)));
}

CButtonVE_Image::Picture CButtonVE_Image::GetNormalPicture() const
{
    const DWORD style = GetStyle();
    return {style & BS_BITMAP ? reinterpret_cast<HBITMAP>(SendMessage(BM_GETIMAGE, IMAGE_BITMAP)) : nullptr,
            style & BS_ICON ? reinterpret_cast<HICON>(SendMessage(BM_GETIMAGE, IMAGE_ICON)) : nullptr};
}

IMPLEMENT_DYNAMIC(CButtonVE2_Image, CButtonVE2)

CButtonVE2_Image::CButtonVE2_Image() = default;
CButtonVE2_Image::~CButtonVE2_Image() = default;

HBITMAP CButtonVE2_Image::SetBitmap(HBITMAP bitmap)
{
    return Replace(m_normalPicture, bitmap);
}

HICON CButtonVE2_Image::SetIcon(HICON icon)
{
    return Replace(m_normalPicture, icon);
}

CButtonVE2_Image::Picture CButtonVE2_Image::GetNormalPicture() const
{
    return m_normalPicture.Get();
}
