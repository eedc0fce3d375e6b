// The small window objects that give the controls of the emulated task dialog their look. Each subclasses a control
// that the dialog's template created and is owned by the dialog; the dialog reflects the control's notifications to
// it. Colours, brushes and icons are read through pointers into the dialog, so that a change there shows at the next
// paint. Used on the dialog's thread only.
#pragma once

#include <quillex/Export.h>

#include <afxwin.h>
#include <atlwin.h>
#include <platform/base/Scoped.h>

// A static that draws its text in one colour on one background.
class QUILLEX_API CXTaskDialogStatic : public CWindowImpl<CXTaskDialogStatic, CWindow, CWinTraits<0x56000000>>
{
public:
    void Init(DWORD textColour, DWORD backgroundColour, HBRUSH* brush);

    BEGIN_MSG_MAP(CXTaskDialogStatic)
        MESSAGE_HANDLER(OCM_CTLCOLORSTATIC, OnCtlColorStatic)
        MESSAGE_HANDLER(WM_ERASEBKGND, OnEraseBkgnd)
        DEFAULT_REFLECTION_HANDLER()
    END_MSG_MAP()

private:
    LRESULT OnCtlColorStatic(UINT, WPARAM w, LPARAM, BOOL&);
    LRESULT OnEraseBkgnd(UINT, WPARAM w, LPARAM, BOOL&);

    COLORREF m_textColour = 0;
    COLORREF m_backgroundColour = 0;
    HBRUSH* m_pBrush = nullptr;
};

// A check box or radio button whose text lies on the dialog's own background.
class QUILLEX_API CXTaskDialogButton : public CWindowImpl<CXTaskDialogButton, CWindow, CWinTraits<0x56000000>>
{
public:
    void Init(DWORD eraseColour, HBRUSH* brush);

    BEGIN_MSG_MAP(CXTaskDialogButton)
        MESSAGE_HANDLER(OCM_CTLCOLORSTATIC, OnCtlColorStatic)
        MESSAGE_HANDLER(WM_ERASEBKGND, OnEraseBkgnd)
        DEFAULT_REFLECTION_HANDLER()
    END_MSG_MAP()

private:
    LRESULT OnCtlColorStatic(UINT, WPARAM w, LPARAM, BOOL&);
    LRESULT OnEraseBkgnd(UINT, WPARAM w, LPARAM, BOOL&);

    COLORREF m_eraseColour = 0;
    HBRUSH* m_pBrush = nullptr;
};

// Paints an icon of the dialog at a fixed size: 32 x 32 when large, else 16 x 16.
class QUILLEX_API CXTaskDialogIconStatic : public CWindowImpl<CXTaskDialogIconStatic, CWindow, CWinTraits<0x56000000>>
{
public:
    // The background is that of the icon's band: the stock icons are partly transparent, so a new one drawn over the
    // old would let the old shape show through.
    void Init(HICON* icon, BOOL large, COLORREF background)
    {
        m_pIcon = icon;
        m_bLarge = large;
        m_background = background;
    }

    BEGIN_MSG_MAP(CXTaskDialogIconStatic)
        MESSAGE_HANDLER(WM_PAINT, OnPaint)
        DEFAULT_REFLECTION_HANDLER()
    END_MSG_MAP()

private:
    LRESULT OnPaint(UINT, WPARAM, LPARAM, BOOL&);

    HICON* m_pIcon = nullptr;
    BOOL m_bLarge = FALSE;
    COLORREF m_background = 0;
};

// An owner-drawn push button in the command-link look: a title, an optional note below it after the first line
// break, and the button image (an arrow, or a shield) on the left. It owns its three pens; fonts and icons are the
// dialog's. A copy makes pens of its own.
class QUILLEX_API CXTaskDialogCommandLink : public CWindowImpl<CXTaskDialogCommandLink, CWindow, CWinTraits<0x56000000>>
{
public:
    CXTaskDialogCommandLink() = default;
    CXTaskDialogCommandLink(const CXTaskDialogCommandLink& other);
    CXTaskDialogCommandLink& operator=(const CXTaskDialogCommandLink& other);
    ~CXTaskDialogCommandLink() override = default;

    // FALSE when a pen cannot be made.
    BOOL Init(HFONT titleFont, HFONT noteFont, HICON shield, HICON arrow, HICON hotArrow);
    void SetShieldIcon(BOOL shield);
    // Swaps the arrow image for its hot form, or back.
    void UpdateIcon(BOOL hot);

    // The width left to the text of a link `width` wide.
    static int CalculateCommandLinkTextWidth(int width, BOOL icon) { return width - 20 - (icon ? 26 : 0); }
    // The height of a link whose text is word-wrapped at `width`.
    static int MeasureCommandLink(HDC dc, HFONT titleFont, HFONT noteFont, const CString& text, int width);

    BEGIN_MSG_MAP(CXTaskDialogCommandLink)
        MESSAGE_HANDLER(WM_MOUSEMOVE, OnMouseMove)
        MESSAGE_HANDLER(WM_MOUSELEAVE, OnMouseLeave)
        MESSAGE_HANDLER(OCM_DRAWITEM, OnDrawItem)
        MESSAGE_HANDLER(WM_UPDATEUISTATE, OnUpdateUIState)
        MESSAGE_HANDLER(WM_ERASEBKGND, OnEraseBkgnd)
        DEFAULT_REFLECTION_HANDLER()
    END_MSG_MAP()

    static constexpr COLORREF kFocusColour = RGB(178, 240, 255);
    static constexpr COLORREF kHotColour = RGB(198, 198, 198);
    static constexpr COLORREF kNormalColour = RGB(255, 255, 255);
    static constexpr COLORREF kTextColour = RGB(0, 51, 153);
    static constexpr COLORREF kHotTextColour = RGB(7, 74, 229);
    static constexpr COLORREF kPressedColour = RGB(240, 240, 240);

private:
    LRESULT OnMouseMove(UINT, WPARAM, LPARAM, BOOL& handled);
    LRESULT OnMouseLeave(UINT, WPARAM, LPARAM, BOOL&);
    LRESULT OnDrawItem(UINT, WPARAM, LPARAM l, BOOL&);
    LRESULT OnUpdateUIState(UINT, WPARAM, LPARAM, BOOL& handled);
    LRESULT OnEraseBkgnd(UINT, WPARAM, LPARAM, BOOL&) { return 1; }
    BOOL CreatePens();
    HICON ButtonImage() const;

    qx::UniqueGdi<HPEN> m_focusPen;
    qx::UniqueGdi<HPEN> m_hotPen;
    qx::UniqueGdi<HPEN> m_normalPen;
    HICON m_hShield = nullptr;
    HICON m_hArrow = nullptr;
    HICON m_hHotArrow = nullptr;
    BOOL m_bHot = FALSE;
    BOOL m_bTracking = FALSE;
    HFONT m_hTitleFont = nullptr;
    HFONT m_hNoteFont = nullptr;
    BOOL m_bShield = FALSE;
};

// One of the six common buttons: its caption, its TDCBF_* bit and its command id.
class QUILLEX_API CXTaskDialogButtonDetails
{
public:
    CXTaskDialogButtonDetails() = default;
    CXTaskDialogButtonDetails(const char* caption, int flag, int id) : m_strCaption(caption), m_nFlag(flag), m_nId(id)
    {}

    CString m_strCaption;
    int m_nFlag = 0;
    int m_nId = 0;
};
