#pragma once

#include <quillex/foundation/SubclassWnd.h>
#include <quillex/imaging/Dib.h>

// Gives a window a thin border in the user's 3D colours. Hooked onto a window, it takes over the non-client area: it
// reserves the border and paints it from the corners and edges of a small grey frame bitmap, recoloured. The window
// never sees WM_SYSCOLORCHANGE while hooked; the border follows the new colours at its next paint. For the thread
// that owns the window.
class QUILLEX_API CFramePainter : public CSubclassWnd
{
    DECLARE_DYNAMIC(CFramePainter)
public:
    CFramePainter();
    ~CFramePainter() override;

    LRESULT WindowProc(UINT message, WPARAM w, LPARAM l) override;

    // The frame bitmap and where its border ends on each side. Changes take effect at the next cut.
    UINT m_nBitmapId;
    int m_nCutLeft = 2;
    int m_nCutTop = 2;
    int m_nCutRight = 38;
    int m_nCutBottom = 38;

    enum Piece
    {
        kTopLeft,
        kTopRight,
        kBottomLeft,
        kBottomRight,
        kTopEdge,
        kLeftEdge,
        kRightEdge,
        kBottomEdge,
        kPieces
    };
    CDib m_dibPieces[kPieces];
    // The pieces fit the window's size and the current colours.
    bool m_bLoaded = false;

private:
    void LoadDibs(CSize windowSize);
    LRESULT OnNcCalcSize(WPARAM w, LPARAM l);
    LRESULT OnNcPaint(WPARAM w, LPARAM l);
};
