#pragma once

#include <quillex/imaging/Dib.h>

#include <afxwin.h>

// A child window that shows a copy of one picture: stretched over the window, or at its own size at an alignment on
// a background colour; optionally framed, and optionally a link that a click opens in the browser. The client
// picture is made once for each size and picture: the appearance members show after SetDib or a resize. For the
// thread that owns the window.
class QUILLEX_API CDibWnd : public CWnd
{
public:
    enum Alignment
    {
        kAlignLeft = 0,
        kAlignRight = 2,
        kAlignCentre = 6,
        kAlignTop = 0,
        kAlignBottom = 8,
    };

    CDibWnd();
    ~CDibWnd() override;

    // Null shows black.
    void SetDib(CDib* dib);
    // Null means the hand when there is a link.
    void SetLinkCursor(HICON cursor);
    // The hand, unless a cursor has been set.
    void SetDefaultCursor();
    void PaintDib(CDC* dc);

    CDib m_dib;
    CDib m_dibBuffer;
    bool m_bNaturalSize = false;
    COLORREF m_crBackground;
    // Left, right or else centred; top, bottom or else centred.
    int m_nHorzAlign = kAlignCentre;
    int m_nVertAlign = kAlignCentre;
    COLORREF m_crFrame = 0;
    bool m_bFrame = false;
    CString m_strLink;
    HCURSOR m_hCursor = nullptr;

protected:
    void PreSubclassWindow() override;

    void OnPaint();
    BOOL OnEraseBkgnd(CDC* dc);
    void OnLButtonDown(UINT flags, CPoint point);
    BOOL OnSetCursor(CWnd* window, UINT hitTest, UINT message);

    DECLARE_MESSAGE_MAP()

private:
    void BuildBuffer(CSize client);
};
