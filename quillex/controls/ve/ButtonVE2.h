#pragma once

#include <quillex/controls/ve/ButtonVE_Base.h>

// A VE button that is a window of its own, and notifies its owner, else its parent. Dialog templates can name it and
// its variants as the window classes "CButtonVE2", "CButtonVE2_Image", "CButtonVE2_Menu" and "CButtonVE2_Task".
class QUILLEX_API CButtonVE2 : public CButtonVE_Base<CWnd>
{
    DECLARE_DYNAMIC(CButtonVE2)
public:
    CButtonVE2();
    ~CButtonVE2() override;

    // Registers a global window class, until the library unloads.
    static BOOL Register(const char* className, WNDPROC procedure);
    using CWnd::Create;
    BOOL Create(const char* text, DWORD style, const RECT& rect, CWnd* parent, UINT id);

protected:
    enum ClickKind
    {
        kNoClick,
        kMouseClick,
        kDoubleClick,
        kKeyClick
    };

    virtual void OnClick(int kind);
    // The receiver of the notification may destroy the button.
    virtual void OnUnClick(BOOL notify);
    virtual LRESULT OnSetFont(WPARAM font, LPARAM);
    // While this holds, the timer leaves a key press alone.
    virtual bool IsKeyPressHeld() const;
    HFONT GetTextFont() const override;

    // Starts or ends a press, and shows it at once.
    void SetClickKind(int kind);

    void OnPaint();
    void OnTimer(UINT_PTR id);
    UINT OnGetDlgCode();
    void OnLButtonDown(UINT flags, CPoint point);
    void OnLButtonDblClk(UINT flags, CPoint point);
    void OnLButtonUp(UINT flags, CPoint point);
    void OnMouseMove(UINT flags, CPoint point);
    void OnKeyDown(UINT key, UINT repeats, UINT flags);
    void OnKeyUp(UINT key, UINT repeats, UINT flags);
    void OnSetFocus(CWnd* previous);
    void OnKillFocus(CWnd* next);
    void OnEnable(BOOL enabled);
    void OnActivate(UINT state, CWnd* other, BOOL minimised);

    int m_nClickKind = kNoClick;
    BOOL m_bFocused = FALSE;
    // Non-zero during a press while the cursor is over the button.
    int m_nPressed = 0;
    HFONT m_hFont;

    DECLARE_MESSAGE_MAP()

private:
    void NotifyFocus(WORD code);
};
