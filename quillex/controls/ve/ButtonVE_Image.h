#pragma once

#include <quillex/controls/ve/ButtonVE.h>
#include <quillex/controls/ve/ButtonVE2.h>

enum VEImagePlacementType
{
    VEImageLeft = BS_LEFT,
    VEImageRight = BS_RIGHT,
    VEImageTop = BS_TOP,
    VEImageBottom = BS_BOTTOM
};

// What the two image buttons have in common: a bitmap or an icon for each state, beside the text. A setter returns the
// previous picture of its own kind. A bitmap belongs to the button until its setter returns it, and is deleted when an
// icon takes its place; icons stay the caller's.
template <class Button>
class QUILLEX_API CButtonVE_ImageBase : public Button
{
public:
    CButtonVE_ImageBase();
    ~CButtonVE_ImageBase() override;

    void SetImagePosition(VEImagePlacementType placement);
    void SetImageSpacing(CSize spacing);
    void SetImageShadow(BOOL shadow);
    // With CLR_NONE the picture's top-left pixel is the key.
    void SetTransparentColor(COLORREF colour);
    void SafeInvalidate();

    HBITMAP SetHotBitmap(HBITMAP bitmap);
    HICON SetHotIcon(HICON icon);
    HBITMAP SetHotImage(HBITMAP bitmap);
    HICON SetHotImage(HICON icon);
    HBITMAP SetDisabledBitmap(HBITMAP bitmap);
    HICON SetDisabledIcon(HICON icon);
    HBITMAP SetDisabledImage(HBITMAP bitmap);
    HICON SetDisabledImage(HICON icon);

protected:
    using Picture = CButtonVE_Helper::Picture;

    struct StatePicture
    {
        qx::UniqueGdi<HBITMAP> bitmap;
        HICON icon = nullptr;

        Picture Get() const { return {bitmap.Get(), icon}; }
    };

    void DrawContent(CDC& dc, HTHEME theme, int uiState, CRect client, CRect content, CRect textRect, int format,
                     BOOL enabled) override;
    virtual Picture GetNormalPicture() const = 0;

    HBITMAP Replace(StatePicture& picture, HBITMAP bitmap);
    HICON Replace(StatePicture& picture, HICON icon);

    COLORREF m_crTransparent = CLR_NONE;
    BOOL m_bShadow = FALSE;
    StatePicture m_hotPicture;
    StatePicture m_disabledPicture;
    VEImagePlacementType m_placement = VEImageLeft;
    CSize m_spacing{8, 1};
};

extern template class CButtonVE_ImageBase<CButtonVE>;
extern template class CButtonVE_ImageBase<CButtonVE2>;

// The normal picture is the system button's own image, shown with BS_BITMAP or BS_ICON, and is never freed here.
class QUILLEX_API CButtonVE_Image : public CButtonVE_ImageBase<CButtonVE>
{
    DECLARE_DYNAMIC(CButtonVE_Image)
public:
    CButtonVE_Image();
    ~CButtonVE_Image() override;

    HBITMAP SetImage(HBITMAP bitmap);
    HICON SetImage(HICON icon);

protected:
    Picture GetNormalPicture() const override;
};

// The normal picture is owned like those of the other states.
class QUILLEX_API CButtonVE2_Image : public CButtonVE_ImageBase<CButtonVE2>
{
    DECLARE_DYNAMIC(CButtonVE2_Image)
public:
    CButtonVE2_Image();
    ~CButtonVE2_Image() override;

    HBITMAP SetBitmap(HBITMAP bitmap);
    HICON SetIcon(HICON icon);
    HBITMAP SetImage(HBITMAP bitmap) { return SetBitmap(bitmap); }
    HICON SetImage(HICON icon) { return SetIcon(icon); }
    HBITMAP GetBitmap() const { return m_normalPicture.bitmap.Get(); }
    HICON GetIcon() const { return m_normalPicture.icon; }

protected:
    Picture GetNormalPicture() const override;

    StatePicture m_normalPicture;
};
