#pragma once

#include <quillex/Export.h>

#include <afxwin.h>

// The WM_NOTIFY record that a splitter sends at the end of a drag.
struct SplitterMoveNotify
{
    static constexpr UINT kCode = WM_USER + 1;

    NMHDR hdr;
    // In pixels; positive is right or down.
    int delta;
};

// A bar between two panes that the user drags. It moves only itself, and tells its owner, else its parent, how far.
// Coordinates are those of the parent's client area.
class QUILLEX_API CSplitterControl : public CStatic
{
public:
    enum Type
    {
        kVertical = 1,
        kHorizontal
    };

    enum Edge
    {
        kRightEdge = 1,
        kLeftEdge,
        kBottomEdge,
        kTopEdge
    };

    CSplitterControl();
    ~CSplitterControl() override;

    // The rectangle's shape decides the type. The bar cannot move until it is given a range.
    BOOL Create(DWORD style, const CRect& rect, CWnd* parent, UINT id);
    void SetRange(int minimum, int maximum);
    // Around `root`, or for a negative one around the bar's centre.
    void SetRange(int subtraction, int addition, int root);
    // Sets the type, and gives the previous one.
    int SetStyle(int type);
    int GetStyle() const { return m_nType; }

    // These move one edge of a child window outwards.
    static void ChangeWidth(CWnd* window, int dx, DWORD edge = kRightEdge);
    static void ChangeHeight(CWnd* window, int dy, DWORD edge = kBottomEdge);
    // Moves left by dx, and down by dy.
    static void ChangePos(CWnd* window, int dx, int dy);

protected:
    // On the screen, in its coordinates. Drawing the line again removes it.
    virtual void DrawLine(CDC* dc, int x, int y);
    void MoveWindowTo(CPoint point);

    void OnPaint();
    BOOL OnSetCursor(CWnd* window, UINT hitTest, UINT message);
    void OnLButtonDown(UINT flags, CPoint point);
    void OnMouseMove(UINT flags, CPoint point);
    void OnLButtonUp(UINT flags, CPoint point);

    DECLARE_MESSAGE_MAP()

private:
    int AlongDrag(CPoint point) const;
    void ToggleLine();
    void EndDrag();

    bool m_bPressed = false;
    int m_nType = kVertical;
    int m_nMinimum = -1;
    int m_nMaximum = -1;
    // These two are in screen coordinates.
    CPoint m_line;
    int m_nPressPosition = 0;
};
