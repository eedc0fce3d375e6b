#pragma once

#include <quillex/Export.h>

#include <afxcmn.h>

// A slider that draws itself, with a coloured band in its channel. The operations with an underscore concern that band
// and the colours, not the thumb's position; their setters give the previous value.
class QUILLEX_API CProSliderCtrl : public CSliderCtrl
{
    DECLARE_DYNAMIC(CProSliderCtrl)
public:
    CProSliderCtrl();
    ~CProSliderCtrl() override;

    void _GetRange(int& minimum, int& maximum) const;
    void _SetRange(short minimum, short maximum);
    void _SetRange32(int minimum, int maximum);
    COLORREF _SetBkColor(COLORREF colour);
    COLORREF _SetThumbColor(COLORREF colour);
    COLORREF _SetChColor(COLORREF colour);
    int _SetPos(int position);
    int _OffsetPos(int distance);
    // Only a horizontal band has a start.
    int _SetStart(int start);
    int _SetStep(int step);
    // Wraps at the maximum.
    int _StepIt();
    LRESULT _EnableBorders(BOOL enable);
    BOOL _IsEnabled() const { return m_bBorders; }

    // Freezes or thaws the slider, and tells whether it was frozen. A frozen slider blinks and ignores clicks.
    BOOL Freeze();

protected:
    void SetThumbColor(COLORREF colour);

    // Nested rounded rectangles, each lighter by `step`. With `first` the outermost is a border on all four sides.
    void RecursiveRect(CDC* dc, CRect rect, COLORREF colour, int first, int step);
    void RecursiveChannel(CDC* dc, CRect rect, COLORREF colour, int first, int vertical, double step);
    void Draw(NMCUSTOMDRAW* draw);
    LRESULT DrawSliderBorder(NMCUSTOMDRAW* draw);
    LRESULT DrawSliderChannel(NMCUSTOMDRAW* draw);
    LRESULT DrawSliderThumb(NMCUSTOMDRAW* draw);

    void OnNMCustomdraw(NMHDR* header, LRESULT* result);
    void OnMouseMove(UINT flags, CPoint point);
    void OnTimer(UINT_PTR id);
    void OnLButtonDown(UINT flags, CPoint point);

    DECLARE_MESSAGE_MAP()

private:
    template <class Value>
    Value ChangeAndRepaint(Value& field, Value value);
    void Repaint();
    LRESULT DrawPart(NMCUSTOMDRAW* draw);
    COLORREF ThumbColourFor(CPoint cursor) const;
    int BandCoordinate(int value, int length) const;

    COLORREF m_crBackground;
    COLORREF m_crChannel = RGB(128, 128, 192);
    int m_nMinimum = 0;
    int m_nMaximum = 0;
    int m_nPosition = 0;
    int m_nStart = 0;
    int m_nStep = 10;
    COLORREF m_crHotThumb;
    COLORREF m_crNormalThumb;
    COLORREF m_crPressedThumb;
    COLORREF m_crThumb;
    BOOL m_bBorders = TRUE;
    bool m_bFrozen = false;
    COLORREF m_crSavedThumb = 0;
    COLORREF m_crSavedBackground = 0;
    bool m_bBlinkPhase = false;
};
