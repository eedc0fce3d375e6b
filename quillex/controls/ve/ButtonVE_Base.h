#pragma once

#include <quillex/controls/ve/ButtonVE_Helper.h>

#include <uxtheme.h>

// What CButtonVE and CButtonVE2 have in common: the themed or classic look, the fade between states and the glow of
// the default button. An object whose window was created through it must come from `new`, and deletes itself after
// WM_NCDESTROY; one that subclasses an existing window stays the host's.
template <class Window>
class QUILLEX_API CButtonVE_Base : public Window, public CButtonVE_Helper
{
public:
    CButtonVE_Base();
    ~CButtonVE_Base() override;

    void SetOwner(HWND owner);
    void SetOwner(CWnd* owner);
    void SetContentMargin(CSize margin);
    // CLR_NONE follows the system's face colour.
    void SetBackgroundColor(COLORREF colour);
    // BS_LEFT, BS_RIGHT or BS_CENTER.
    void SetContentHorz(DWORD alignment);
    // BS_TOP, BS_BOTTOM or BS_VCENTER.
    void SetContentVert(DWORD alignment);

protected:
    // The drawing steps. A null theme means the classic look; `paint` is the DC that `dc` will be copied to.
    virtual CSize GetTextSize(CDC& dc, CString text, CRect rect, int format);
    virtual void DrawTextContent(CDC& dc, HTHEME theme, int uiState, CRect client, CRect content, CRect textRect,
                                 int format, BOOL enabled, CString text);
    virtual void DrawContent(CDC& dc, HTHEME theme, int uiState, CRect client, CRect content, CRect textRect,
                             int format, BOOL enabled);
    virtual void DrawThemedButtonBackground(HDC paint, CDC& dc, HTHEME theme, int state, CRect& rect, CRect& content);
    virtual void DrawThemedVistaEffects(HDC paint, CDC& dc, HTHEME theme, int state, CRect& rect, CRect& content);
    virtual void DrawNonThemedButtonBackground(HDC paint, CDC& dc, BOOL focus, UINT frameState, CRect rect,
                                               CRect& content);
    virtual LRESULT OnUpdateUIState(WPARAM w, LPARAM l);
    virtual HFONT GetTextFont() const = 0;

    void Paint(HDC paint, bool pressed, bool focused, bool looksDefault);
    void FillBackground(CDC& dc, const CRect& rect) const;
    void RedrawNow();
    BOOL HitTest() const;
    // The owner, else the parent.
    HWND GetReceiver() const;
    void Notify(HWND receiver, WORD code) const;
    void UpdateCheckAfterClick();

    int OnCreate(CREATESTRUCTA* creation);
    void OnDestroy();
    void OnNcDestroy();
    BOOL OnEraseBkgnd(CDC* dc);
    UINT OnGetDlgCode();
    void OnSysColorChange();
    void OnTimer(UINT_PTR id);
    LRESULT OnSetStyle(WPARAM style, LPARAM redraw);
    LRESULT OnSetCheck(WPARAM check, LPARAM);
    LRESULT OnGetCheck(WPARAM, LPARAM);

    BOOL m_bHot = FALSE;
    BOOL m_bDefault = FALSE;
    CSize m_contentMargin;
    HWND m_hOwner = nullptr;
    // The theme's push-button state at the last themed paint.
    int m_nState = -1;
    int m_nCheck = 0;
    BOOL m_bOwnBackground = FALSE;
    COLORREF m_crBackground;
    HBRUSH m_hParentBrush = nullptr;

    DECLARE_MESSAGE_MAP()

private:
    BOOL UseVistaEffects();
    void ChangeState(HDC paint, HTHEME theme, int state, CRect client);
    void DrawGlow(HDC paint, CDC& dc, HTHEME theme, CRect rect, const CRect& content);
    void AdvanceEffects();

    int m_nEffects = -1;
    bool m_bTimerRunning = false;
    bool m_bSelfDeleting = false;
    int m_nPulse = 0;
    qx::UniqueGdi<HBITMAP> m_fadeBitmap;
    int m_nFadeSteps = 0;
    int m_nFadeAlphaStep = 25;
};

extern template class CButtonVE_Base<CButton>;
extern template class CButtonVE_Base<CWnd>;
