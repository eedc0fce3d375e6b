#pragma once

#include <quillex/imaging/Dib.h>

#include <afxcmn.h>
#include <afxtempl.h>

// The pictures of one picture button. An id of -1 is no picture.
struct QUILLEX_API DibButtonInfo
{
    static constexpr UINT kNone = UINT(-1);

    UINT m_nNormalId = kNone;
    UINT m_nNormalAlphaId = kNone;
    UINT m_nHotId = kNone;
    UINT m_nHotAlphaId = kNone;
    UINT m_nPressedId = kNone;
    UINT m_nPressedAlphaId = kNone;
    // Turns the greys of the colour pictures into the user's 3D colours.
    bool m_bApplySystemColors = false;

    DibButtonInfo& operator=(const DibButtonInfo& other) = default;
};

// A push button painted wholly from resource pictures: for each of normal, hot (the mouse over it) and pressed, a
// colour picture laid through an alpha picture, centred on a stretch of a background picture of its owner. States
// without pictures of their own show the normal ones. There is no caption and no look for focus or disabling. For the
// thread that owns the button.
class QUILLEX_API CDibButton : public CButton
{
public:
    CDibButton();
    ~CDibButton() override;

    // The pictures load again at the next paint. With png the ids name "PNG" resources that carry their own alpha, and
    // the three alpha ids are not read.
    void SetButtonInfo(const DibButtonInfo& info, bool png);
    // Gives whether the pictures are loaded; a load that fails leaves its slot empty.
    bool LoadBitmaps(bool force);

    void DrawItem(DRAWITEMSTRUCT* item) override;

    enum Slot
    {
        kNormal,
        kNormalAlpha,
        kHot,
        kHotAlpha,
        kPressed,
        kPressedAlpha,
        kSlots
    };

    // Not owned; it must outlive the button's painting. The rectangle's top-left corner is where the button's lies in
    // it.
    CDib* m_pDibBackground = nullptr;
    CRect m_rcBackground;
    DibButtonInfo m_info;
    bool m_bPng = false;
    CDib m_dibs[kSlots];
    bool m_bLoaded = false;
    bool m_bHover = false;
    int m_nHoverTimer = -1;

protected:
    void PreSubclassWindow() override;

    void OnMouseMove(UINT flags, CPoint point);
    void OnDestroy();
    void OnTimer(UINT_PTR id);

    DECLARE_MESSAGE_MAP()

private:
    void LoadSlots();
    void KillHoverTimer();
};

// Keeps the image lists that give standard push buttons a PNG picture, for as long as the buttons show them. It owns
// the lists, so it cannot be copied.
class QUILLEX_API CButtonBitmapImageList
{
public:
    CButtonBitmapImageList();
    CButtonBitmapImageList(const CButtonBitmapImageList&) = delete;
    CButtonBitmapImageList& operator=(const CButtonBitmapImageList&) = delete;
    ~CButtonBitmapImageList();

    // With keepText the picture stands left of the caption; without, it is centred and the caption removed. False
    // when the PNG cannot be made into an image list.
    bool SetButtonBitmap(int pngId, CWnd* button, bool keepText);

private:
    CArray<CImageList*> m_lists;
};
