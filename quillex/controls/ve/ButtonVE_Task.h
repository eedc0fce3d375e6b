#pragma once

#include <quillex/controls/ve/ButtonVE_Image.h>

// What the two command links have in common: a flat button whose first line is in a big font, and whose frame shows
// only when it is hot, pressed or the default.
template <class Button>
class QUILLEX_API CButtonVE_TaskBase : public Button
{
public:
    CButtonVE_TaskBase();
    ~CButtonVE_TaskBase() override;

    // Relative to the system's message font.
    void SetBigFontScale(double scale);

protected:
    CSize GetTextSize(CDC& dc, CString text, CRect rect, int format) override;
    void DrawTextContent(CDC& dc, HTHEME theme, int uiState, CRect client, CRect content, CRect textRect, int format,
                         BOOL enabled, CString text) override;
    void DrawThemedButtonBackground(HDC paint, CDC& dc, HTHEME theme, int state, CRect& rect, CRect& content) override;
    void DrawNonThemedButtonBackground(HDC paint, CDC& dc, BOOL focus, UINT frameState, CRect rect,
                                       CRect& content) override;

    virtual CFont* GetTextLineFont(int line);
    // Finds a displayed line, with its "&" prefixes (raw) and without (shown); either may be null. 0 when there is
    // none.
    virtual int GetTextLine(CDC& dc, CString text, CRect rect, int format, int line, CString* raw, CString* shown);

    CFont m_bigFont;

private:
    void Draw3DRoundRect(CDC& dc, CRect rect, int radius, COLORREF topLeft, COLORREF bottomRight);
};

extern template class CButtonVE_TaskBase<CButtonVE_Image>;
extern template class CButtonVE_TaskBase<CButtonVE2_Image>;

// A command link on a system button.
class QUILLEX_API CButtonVE_Task : public CButtonVE_TaskBase<CButtonVE_Image>
{
    DECLARE_DYNAMIC(CButtonVE_Task)
public:
    CButtonVE_Task();
    ~CButtonVE_Task() override;

    // Gives the themed button the face of an ordinary push button.
    bool m_bStandardLook = false;

protected:
    void DrawThemedButtonBackground(HDC paint, CDC& dc, HTHEME theme, int state, CRect& rect, CRect& content) override;
};

// A command link that is a window of its own.
class QUILLEX_API CButtonVE2_Task : public CButtonVE_TaskBase<CButtonVE2_Image>
{
    DECLARE_DYNAMIC(CButtonVE2_Task)
public:
    CButtonVE2_Task();
    ~CButtonVE2_Task() override;
};
