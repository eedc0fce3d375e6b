// Statics that paint themselves, on the parent's control colours unless they are given their own.
#pragma once

#include <quillex/controls/ve/ButtonVE_Helper.h>

// Word-wrapped, vertically centred text in a scaled message font.
class QUILLEX_API CStaticTextVE : public CStatic
{
public:
    CStaticTextVE();
    ~CStaticTextVE() override;

    // CLR_NONE leaves a colour to the parent.
    void SetFontColor(COLORREF colour);
    void SetBackgroundColor(COLORREF colour);
    void SetFontScale(double scale);
    // Makes the window tall enough for its text, and gives the growth. When it grows, `windowRect` (which may be null)
    // gets the screen rectangle from before.
    int AdjustClientRect(CDC* dc, CRect* windowRect);

protected:
    void OnPaint();
    void OnSysColorChange();

    CFont m_font;
    BOOL m_bOwnTextColour = FALSE;
    BOOL m_bOwnBackground = FALSE;
    COLORREF m_crText;
    COLORREF m_crBackground;

    DECLARE_MESSAGE_MAP()

private:
    HGDIOBJ EnsureFont();
};

// The static's bitmap or icon with a transparent colour, a soft shadow and a disabled look.
class QUILLEX_API CStaticImageVE : public CStatic, public CButtonVE_Helper
{
public:
    CStaticImageVE();
    ~CStaticImageVE() override;

    // With CLR_NONE the picture's top-left pixel is the key.
    void SetTransparentColor(COLORREF colour);
    // CLR_NONE leaves it to the parent.
    void SetBackgroundColor(COLORREF colour);
    void SetImageShadow(BOOL shadow);
    CSize GetImageSize() const;

protected:
    void OnPaint();
    void OnSysColorChange();
    LRESULT OnSetPicture(WPARAM, LPARAM);

    BOOL m_bShadow = TRUE;
    BOOL m_bOwnBackground = FALSE;
    COLORREF m_crBackground;
    COLORREF m_crTransparent = CLR_NONE;

    DECLARE_MESSAGE_MAP()
};
