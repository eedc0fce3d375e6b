#pragma once

#include <quillex/windows/DibWnd.h>

// A picture window on which the user draws and adjusts a selection, kept in a reference space of 288 x 192 units
// whatever the window's size. Each change made by dragging is sent to the parent as a WM_COMMAND with the control id
// and the window's handle. A selection dragged past its opposite edge is kept as it is.
class QUILLEX_API CTextAreaSelectorWnd : public CDibWnd
{
    DECLARE_DYNAMIC(CTextAreaSelectorWnd)
public:
    // What a drag takes hold of.
    enum Grip
    {
        kTop,
        kBottom,
        kLeft,
        kRight,
        kTopLeft,
        kBottomRight,
        kBottomLeft,
        kTopRight,
        kNone,
        kMove
    };

    CTextAreaSelectorWnd();
    ~CTextAreaSelectorWnd() override;

    // In reference units. Empty until the host sets one.
    CRect m_rcSelection;
    int m_nRefWidth = 288;
    int m_nRefHeight = 192;
    // In client pixels, as last painted.
    CRect m_rcSelectionClient;
    CPoint m_ptDragStart;
    CRect m_rcSelectionStart;
    COLORREF m_crSelection = RGB(0, 192, 255);
    // Inverts the picture under the frame instead; the frame colour then becomes white.
    bool m_bXorFrame = false;
    int m_nDragMode = kNone;
    int m_nHoverMode = kNone;

protected:
    void OnPaint();
    void OnMouseMove(UINT flags, CPoint point);
    void OnLButtonDown(UINT flags, CPoint point);
    void OnLButtonUp(UINT flags, CPoint point);
    BOOL OnSetCursor(CWnd* window, UINT hitTest, UINT message);

    DECLARE_MESSAGE_MAP()

private:
    int HitTest(CPoint point) const;
    void Drag(CPoint point);
};
