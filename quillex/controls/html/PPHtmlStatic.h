#pragma once

#include <quillex/controls/html/PPHtmlDrawer.h>

#include <optional>

// A static control that shows its text as markup, with links and animations, over a background of its own. Create it or
// subclass a static with it. It owns the region and the border brush that it is given; fonts, icons and bitmaps stay
// the host's and must outlive their use. It belongs to the thread of its window.
class QUILLEX_API CPPHtmlStatic : public CStatic
{
public:
    // One of each group may be given to SetAlign; without one the window's style decides.
    enum Placement
    {
        PLACE_LEFT = 1,
        PLACE_RIGHT = 2,
        PLACE_HCENTER = 3,

        PLACE_TOP = 4,
        PLACE_BOTTOM = 8,
        PLACE_VCENTER = 12
    };

    CPPHtmlStatic();
    ~CPPHtmlStatic() override;
    BOOL DestroyWindow() override;

    static short GetVersionI() { return 0x12; }
    static LPCTSTR GetVersionC() { return "1.2"; }
    CPPHtmlDrawer* GetHtmlDrawer() { return &m_drawer; }

    // Links

    // With bMessage a click is reported to the parent, and otherwise the shell opens sUrl.
    void SetHyperlink(LPCTSTR sText, LPCTSTR sUrl, BOOL bMessage = FALSE);
    void SetHyperlinkStyle(COLORREF crLink, BOOL bUnderlineLink, COLORREF crHover, BOOL bUnderlineHover);
    // The message goes to the parent, with wParam pointing to the link's target.
    void SetCallbackHyperlink(UINT nMessage, LPARAM lParam = 0);

    // One picture in place of the text. The size of a strip is that of one cell.

    void SetIcon(DWORD nIdIcon, const SIZE* pSize = nullptr);
    void SetIcon(HICON hIcon);
    void SetBitmap(DWORD nIdBitmap, COLORREF crMask = CLR_NONE);
    void SetBitmap(HBITMAP hBitmap, COLORREF crMask = CLR_NONE);
    void SetImageList(DWORD nIdBitmap, DWORD nIndex, const SIZE* pSize = nullptr, COLORREF crMask = CLR_NONE);
    void SetImageList(HBITMAP hBitmap, DWORD nIndex, const SIZE* pSize = nullptr, COLORREF crMask = CLR_NONE);
    void SetAnimation(DWORD nIdBitmap, const SIZE* pSize = nullptr, COLORREF crMask = CLR_NONE);
    void SetAnimation(HBITMAP hBitmap, const SIZE* pSize = nullptr, COLORREF crMask = CLR_NONE);
    // In percent; 0 fills the client area as it is now.
    void SetImageZoom(int nWidth, int nHeight);
    void SetImageZoom(int nZoom) { SetImageZoom(nZoom, nZoom); }
    // The time between two ticks of every animation in the markup.
    void SetFrameRate(DWORD nMilliseconds);
    void ClearFrameRate();

    // Look

    // CLR_NONE leaves the colour to the style sheet.
    void SetTextColor(COLORREF colour);
    void SetBkColor(COLORREF colour) { SetBkColor(colour, colour, colour); }
    void SetBkColor(COLORREF crBegin, COLORREF crEnd) { SetBkColor(crBegin, crBegin, crEnd); }
    void SetBkColor(COLORREF crBegin, COLORREF crMid, COLORREF crEnd);
    // TRANSPARENT takes one snapshot of what the parent has painted under the control.
    void SetBkMode(int nMode);
    // One of CPPDrawManager's fill styles.
    void SetBkEffect(DWORD dwEffect, BYTE nGranularity = 5);
    // Without a region the border is one pixel thick. A size of 0 removes it.
    void SetBorder(HBRUSH hBrush, int cx = 1, int cy = 1);
    void SetBorder(COLORREF colour, int cx = 1, int cy = 1);
    void SetMargins(int cx, int cy);
    void SetAlign(DWORD dwAlign);
    DWORD GetAlign() const { return m_dwAlign; }
    void SetWrapText(BOOL bWrap = TRUE);

    // The region clips painting and shapes the border. One given to SetRgn lasts until the window is resized. What
    // lies outside it is left to the parent, which therefore must not have WS_CLIPCHILDREN.

    void SetRgn(HRGN hRgn);
    void SetRectRgn() { SetRoundRectRgn(0, 0); }
    void SetRoundRectRgn(int cx, int cy);

protected:
    BOOL PreCreateWindow(CREATESTRUCTA& creation) override;
    void PreSubclassWindow() override;

    void SetText(LPCTSTR text);
    void SetDefaultFont(HFONT hFont);
    void UpdateSurface();
    // Draws what the last WM_PAINT measured; on the window's own DC when none is given.
    void RepaintWindow(HDC hDC = nullptr);
    // The caller deletes it.
    HRGN CreateRegion() const;
    void FreeResources() { m_hBitmapBk.Reset(); }

    void OnPaint();
    BOOL OnEraseBkgnd(CDC*) { return TRUE; }
    BOOL OnSetCursor(CWnd* window, UINT hitTest, UINT message);
    void OnMouseMove(UINT flags, CPoint point);
    LRESULT OnMouseLeave(WPARAM, LPARAM);
    void OnLButtonDown(UINT flags, CPoint point);
    void OnTimer(UINT_PTR id);
    void OnEnable(BOOL enable);
    void OnSize(UINT type, int cx, int cy);
    LRESULT OnSetText(WPARAM, LPARAM text);
    LRESULT OnGetText(WPARAM size, LPARAM buffer);
    LRESULT OnGetTextLength(WPARAM, LPARAM);
    LRESULT OnSetFont(WPARAM font, LPARAM);
    LRESULT OnGetFont(WPARAM, LPARAM);
    LRESULT OnRepaintWindow(WPARAM, LPARAM);
    DECLARE_MESSAGE_MAP()

    CPPHtmlDrawer m_drawer;
    CString m_sText;
    BOOL m_bIsEnabled = TRUE;
    HFONT m_hTextFont = nullptr;
    COLORREF m_crText = ::GetSysColor(COLOR_WINDOWTEXT);

    DWORD m_dwAlign = 0;
    CSize m_szMargins;
    // What SetWrapText chose, kept for a window that did not exist yet.
    std::optional<bool> m_wrapText;
    CSize m_szOutput;
    CRect m_rcArea;

    // The text has been made from m_sImage and the zoom.
    BOOL m_bIsImage = FALSE;
    CString m_sImage;
    // -1 where the picture's own size applies.
    CSize m_szImage{-1, -1};
    CSize m_szImageZoom{100, 100};
    UINT_PTR m_nTimer = 0;
    DWORD m_dwFrameRate = 0;

    // Made by the next paint when there is none.
    qx::UniqueGdi<HBITMAP> m_hBitmapBk;
    int m_nBkMode = OPAQUE;
    DWORD m_dwBkEffect = CPPDrawManager::EFFECT_SOLID;
    BYTE m_nBkGranularity = 5;
    COLORREF m_crBkBegin = ::GetSysColor(COLOR_BTNFACE);
    COLORREF m_crBkMid = m_crBkBegin;
    COLORREF m_crBkEnd = m_crBkBegin;

    qx::UniqueGdi<HRGN> m_hRgn;
    // The region follows the client area.
    BOOL m_bAutoRgn = FALSE;
    CSize m_szRoundCorner;
    qx::UniqueGdi<HBRUSH> m_hBorderBrush;
    CSize m_szBorder;

private:
    void ShowImage(const CString& markup, bool animated, const SIZE* size = nullptr);
    void ApplyWrapText();
    int ContentWidth() const;
    CPoint CursorPosition() const;
    void RenewFill();
    void RepaintParentBehind();
    void MakeSurface(HDC dc);
    void MeasureMarkup(HDC dc);
    void DrawMarkup(HDC dc);
};
