// The label's content and messages.
#include "PPHtmlStatic.h"

#include <quillex/controls/ControlHelpers.h>
#include <quillex/imaging/DCHelpers.h>

#include <climits>

namespace
{

constexpr UINT_PTR kAnimationTimer = 260;
constexpr UINT kRepaintMessage = WM_APP + 100;
constexpr COLORREF kLinkColour = RGB(0, 0, 255);
// Also the value of m_szImage for a picture whose caller gave no size; ZoomedSize then scales in
// percent instead of pixels.
constexpr int kOwnSize = -1;

template <class... Arguments>
CString Formatted(const char* format, const Arguments&... arguments)
{
    CString text;
    text.Format(format, arguments...);
    return text;
}

CString Source(DWORD resource)
{
    return Formatted(" idres=%d", resource);
}

CString Source(HANDLE handle)
{
    return Formatted(" handle=0x%X", handle);
}

// CLR_NONE leaves the attribute out altogether. RGB(255, 0, 255) gives " mask=0xFF00FF".
CString Mask(COLORREF colour)
{
    return colour == CLR_NONE ? CString() : Formatted(" mask=0x%06X", colour);
}

// Resource 7 as an animation with cells of 16 x 16 and no mask gives "<ilst index=0 idres=7 cx=16,
// cy=16 speed=1>". The closing bracket must stay last, because SetImageZoom cuts it off to add its
// attributes.
CString StripMarkup(const CString& source, DWORD index, const SIZE* cell, COLORREF mask, const char* more = "")
{
    const CString size = cell ? Formatted(" cx=%d, cy=%d", cell->cx, cell->cy) : CString();
    return Formatted("<ilst index=%d", index) + source + Mask(mask) + size + more + ">";
}

// A zoom of 0 takes the room in pixels. Otherwise a known size is scaled here, so 32 at 150
// becomes "48", while a picture with its own size gets "150%" and the scaling is left to the
// drawer.
CString ZoomedSize(int zoom, int pictureSize, int room)
{
    if (zoom == 0)
        return Formatted("%d", room);
    return pictureSize == kOwnSize ? Formatted("%d%%", zoom) : Formatted("%d", ::MulDiv(pictureSize, zoom, 100));
}

// The number is a COLORREF, with blue in the high byte: RGB(0, 0, 255) is written as 0xFF0000.
CString LinkStyle(COLORREF colour, BOOL underline)
{
    return Formatted("color:0x%06X; text-decoration:%s", colour, underline ? "underline" : "none");
}

} // namespace

BEGIN_MESSAGE_MAP(CPPHtmlStatic, CStatic)
    ON_WM_PAINT()
    ON_WM_ERASEBKGND()
    ON_WM_SETCURSOR()
    ON_WM_MOUSEMOVE()
    ON_WM_LBUTTONDOWN()
    ON_WM_TIMER()
    ON_WM_ENABLE()
    ON_WM_SIZE()
    ON_MESSAGE(WM_MOUSELEAVE, &CPPHtmlStatic::OnMouseLeave)
    ON_MESSAGE(WM_SETTEXT, &CPPHtmlStatic::OnSetText)
    ON_MESSAGE(WM_GETTEXT, &CPPHtmlStatic::OnGetText)
    ON_MESSAGE(WM_GETTEXTLENGTH, &CPPHtmlStatic::OnGetTextLength)
    ON_MESSAGE(WM_SETFONT, &CPPHtmlStatic::OnSetFont)
    ON_MESSAGE(WM_GETFONT, &CPPHtmlStatic::OnGetFont)
    ON_MESSAGE(kRepaintMessage, &CPPHtmlStatic::OnRepaintWindow)
END_MESSAGE_MAP()

CPPHtmlStatic::CPPHtmlStatic()
{
    SetHyperlinkStyle(kLinkColour, FALSE, kLinkColour, TRUE);
}

CPPHtmlStatic::~CPPHtmlStatic() = default;

void CPPHtmlStatic::PreSubclassWindow()
{
    // Without SS_NOTIFY a static is transparent to hit tests, and the mouse messages that links
    // depend on would go to the parent.
    ModifyStyle(WS_HSCROLL | WS_VSCROLL, SS_NOTIFY);
    // The wrapping and the region may have been chosen before there was a window; ApplyWrapText
    // and CreateRegion could do nothing then, so both are made good here.
    ApplyWrapText();
    m_bIsEnabled = !(GetStyle() & WS_DISABLED);
    m_drawer.EnableOutput(m_bIsEnabled);
    m_drawer.SetCallbackRepaint(m_hWnd, kRepaintMessage);
    m_nTimer = 0;
    if (m_bAutoRgn)
        m_hRgn.Reset(CreateRegion());

    // Stock fonts need no deletion, so m_hTextFont can hold one without owning it.
    const HGDIOBJ font = ::GetStockObject(DEFAULT_GUI_FONT);
    SetDefaultFont(static_cast<HFONT>(font ? font : ::GetStockObject(SYSTEM_FONT)));
    // A window being created has no name of its own: its text was taken before.
    const CString caption = WindowTextOf(*this);
    SetText(caption.IsEmpty() ? m_sText : caption);
    // So far it is the plain static that has painted.
    Invalidate();
    CStatic::PreSubclassWindow();
}

// The label answers for its text itself, so the window manager is given none: Wine counts a window's name in 16 bits
// and makes no window when that count overflows, and so would fail long markup.
BOOL CPPHtmlStatic::PreCreateWindow(CREATESTRUCTA& creation)
{
    // A null name passes this test too, as does a resource ordinal; neither may be read as a
    // string.
    if (IS_INTRESOURCE(creation.lpszName))
        return CStatic::PreCreateWindow(creation);
    m_sText = creation.lpszName;
    creation.lpszName = nullptr;
    return CStatic::PreCreateWindow(creation);
}

BOOL CPPHtmlStatic::DestroyWindow()
{
    // The timer has to go while m_hWnd is still set, since ClearFrameRate calls KillTimer only
    // with a window. The region is dropped before UpdateSurface, which therefore repaints the
    // label unclipped.
    ClearFrameRate();
    SetRgn(nullptr);
    UpdateSurface();
    return CStatic::DestroyWindow();
}

// Stores the markup and repaints at once. It leaves m_bIsImage alone, so a caller that replaces a
// picture by text must clear that flag first, or MeasureMarkup would leave out the text colour.
void CPPHtmlStatic::SetText(LPCTSTR text)
{
    m_sText = text;
    UpdateSurface();
}

void CPPHtmlStatic::SetDefaultFont(HFONT hFont)
{
    // The handle is kept even when it is null or cannot be read, so WM_GETFONT returns what was
    // set; the body style then stays as it was.
    m_hTextFont = hFont;
    if (LOGFONTA font; hFont && ::GetObjectA(hFont, sizeof font, &font))
    {
        const CString style = Formatted("font-size:%dpt; color:0x%06X; font-family:%s; font-weight:%d", font.lfHeight,
                                        ::GetSysColor(COLOR_WINDOWTEXT), CString(font.lfFaceName), font.lfWeight);
        m_drawer.SetTextStyle("body", style + (font.lfItalic ? "; font-style:italic" : ""));
    }
    UpdateSurface();
}

void CPPHtmlStatic::SetHyperlink(LPCTSTR sText, LPCTSTR sUrl, BOOL bMessage)
{
    ClearFrameRate();
    m_bIsImage = FALSE;
    SetText(Formatted("<a %s=\"%s\">%s</a>", bMessage ? "msg" : "href", CString(sUrl), CString(sText)));
}

void CPPHtmlStatic::SetHyperlinkStyle(COLORREF crLink, BOOL bUnderlineLink, COLORREF crHover, BOOL bUnderlineHover)
{
    m_drawer.SetTextStyle("a:link", LinkStyle(crLink, bUnderlineLink));
    m_drawer.SetTextStyle("a:hover", LinkStyle(crHover, bUnderlineHover));
}

// The parent is looked up once, during this call. The window must exist by then, and a later
// change of parent is not followed.
void CPPHtmlStatic::SetCallbackHyperlink(UINT nMessage, LPARAM lParam)
{
    m_drawer.SetCallbackHyperlink(::GetParent(m_hWnd), nMessage, lParam);
}

void CPPHtmlStatic::SetIcon(DWORD nIdIcon, const SIZE* pSize)
{
    // The size goes to ShowImage rather than into the markup, as the zoom turns it into width and
    // height. A strip instead names its cell size in the markup and is zoomed in percent.
    ShowImage("<icon" + Source(nIdIcon) + ">", false, pSize);
}

void CPPHtmlStatic::SetIcon(HICON hIcon)
{
    ShowImage("<icon" + Source(hIcon) + ">", false);
}

void CPPHtmlStatic::SetBitmap(DWORD nIdBitmap, COLORREF crMask)
{
    ShowImage("<bmp" + Source(nIdBitmap) + Mask(crMask) + ">", false);
}

void CPPHtmlStatic::SetBitmap(HBITMAP hBitmap, COLORREF crMask)
{
    ShowImage("<bmp" + Source(hBitmap) + Mask(crMask) + ">", false);
}

void CPPHtmlStatic::SetImageList(DWORD nIdBitmap, DWORD nIndex, const SIZE* pSize, COLORREF crMask)
{
    ShowImage(StripMarkup(Source(nIdBitmap), nIndex, pSize, crMask), false);
}

void CPPHtmlStatic::SetImageList(HBITMAP hBitmap, DWORD nIndex, const SIZE* pSize, COLORREF crMask)
{
    ShowImage(StripMarkup(Source(hBitmap), nIndex, pSize, crMask), false);
}

void CPPHtmlStatic::SetAnimation(DWORD nIdBitmap, const SIZE* pSize, COLORREF crMask)
{
    ShowImage(StripMarkup(Source(nIdBitmap), 0, pSize, crMask, " speed=1"), true);
}

void CPPHtmlStatic::SetAnimation(HBITMAP hBitmap, const SIZE* pSize, COLORREF crMask)
{
    ShowImage(StripMarkup(Source(hBitmap), 0, pSize, crMask, " speed=1"), true);
}

// Keeps the markup and the size as a base from which SetImageZoom can build the text again for
// another zoom. An animation resumes the last frame rate; if that is 0, no timer starts.
void CPPHtmlStatic::ShowImage(const CString& markup, bool animated, const SIZE* size)
{
    if (animated)
        SetFrameRate(m_dwFrameRate);
    else
        ClearFrameRate();
    m_sImage = markup;
    m_szImage = size ? *size : SIZE{kOwnSize, kOwnSize};
    m_bIsImage = TRUE;
    SetImageZoom(m_szImageZoom.cx, m_szImageZoom.cy);
}

void CPPHtmlStatic::SetImageZoom(int nWidth, int nHeight)
{
    m_szImageZoom = {nWidth, nHeight};
    // Without a picture or a window only the zoom is stored, since the room for a zoom of 0 cannot
    // be measured.
    if (!m_bIsImage || !m_hWnd)
        return;
    const int height = CClientRect(this).Height() - 2 * m_szMargins.cy;
    // The closing bracket is replaced by the two attributes: "<icon idres=7>" with a size of 32 x
    // 32 and a zoom of 100 by 50 becomes "<icon idres=7 width=32 height=16>".
    SetText(m_sImage.Left(m_sImage.GetLength() - 1) + " width=" + ZoomedSize(nWidth, m_szImage.cx, ContentWidth()) +
            " height=" + ZoomedSize(nHeight, m_szImage.cy, height) + ">");
}

void CPPHtmlStatic::SetFrameRate(DWORD nMilliseconds)
{
    // Setting the rate that is already running must not restart the timer, or frequent calls would
    // keep putting off the next tick.
    if (m_nTimer && nMilliseconds == m_dwFrameRate)
        return;
    ClearFrameRate();
    m_dwFrameRate = nMilliseconds;
    if (m_hWnd && nMilliseconds > 0)
        m_nTimer = SetTimer(kAnimationTimer, nMilliseconds, nullptr);
}

void CPPHtmlStatic::ClearFrameRate()
{
    // The identifier is zeroed even when there is no window, so a second call does nothing.
    if (std::exchange(m_nTimer, 0) && m_hWnd)
        KillTimer(kAnimationTimer);
}

void CPPHtmlStatic::OnTimer(UINT_PTR id)
{
    // A disabled label holds its current frame; the timer runs on, and the animation continues
    // once the label is enabled.
    if (id == kAnimationTimer && m_bIsEnabled)
    {
        m_drawer.OnTimer();
        RepaintWindow();
    }
    CStatic::OnTimer(id);
}

CPoint CPPHtmlStatic::CursorPosition() const
{
    CPoint point;
    ::GetCursorPos(&point);
    ScreenToClient(&point);
    return point;
}

BOOL CPPHtmlStatic::OnSetCursor(CWnd* window, UINT hitTest, UINT message)
{
    const CPoint point = CursorPosition();
    // TRUE ends the handling of the message, so the cursor that the drawer set stays. Otherwise
    // the static sets its own.
    return (m_bIsEnabled && m_drawer.OnSetCursor(&point)) || CStatic::OnSetCursor(window, hitTest, message);
}

void CPPHtmlStatic::OnMouseMove(UINT flags, CPoint point)
{
    // Each request is used up by one WM_MOUSELEAVE, so every move asks again.
    TRACKMOUSEEVENT request{.cbSize = sizeof request, .dwFlags = TME_LEAVE, .hwndTrack = m_hWnd};
    ::TrackMouseEvent(&request);
    CStatic::OnMouseMove(flags, point);
}

LRESULT CPPHtmlStatic::OnMouseLeave(WPARAM, LPARAM)
{
    // The real position may still be on a part of a link that is cut off or covered.
    const CPoint nowhere(INT_MIN, INT_MIN);
    // No WM_SETCURSOR arrives after the pointer has left, so the drawer is given a point outside
    // every link here to end the hover.
    m_drawer.OnSetCursor(&nowhere);
    return 0;
}

void CPPHtmlStatic::OnLButtonDown(UINT flags, CPoint point)
{
    // The handle is copied because m_hWnd cannot be read once the object is gone.
    const HWND window = m_hWnd;
    if (m_bIsEnabled && m_rcArea.PtInRect(point))
        m_drawer.OnLButtonDown(&point);
    // The link's handler may have destroyed the window, and this object with it.
    if (::IsWindow(window))
        CStatic::OnLButtonDown(flags, point);
}

void CPPHtmlStatic::OnEnable(BOOL enable)
{
    CStatic::OnEnable(enable);
    // Both states must be set before the repaint, as DrawMarkup chooses the embossed look by
    // m_bIsEnabled.
    m_bIsEnabled = enable;
    m_drawer.EnableOutput(enable);
    UpdateSurface();
}

// The base class is not called, so m_sText stays the only copy of the text. The timer is left
// running, unlike in SetHyperlink, so animations within the new markup go on ticking.
LRESULT CPPHtmlStatic::OnSetText(WPARAM, LPARAM text)
{
    m_bIsImage = FALSE;
    SetText(reinterpret_cast<LPCTSTR>(text));
    return TRUE;
}

LRESULT CPPHtmlStatic::OnGetText(WPARAM size, LPARAM buffer)
{
    char* const text = reinterpret_cast<char*>(buffer);
    if (size == 0 || !text)
        return 0;
    // One byte is kept for the terminator, which the result does not count: "<b>Hi</b>" with a
    // size of 5 yields "<b>H" and returns 4.
    const size_t length = m_sText.View().copy(text, size - 1);
    text[length] = '\0';
    return length;
}

LRESULT CPPHtmlStatic::OnGetTextLength(WPARAM, LPARAM)
{
    // Counts the markup with its tags, matching what OnGetText copies; a buffer of one more byte
    // holds it all.
    return m_sText.GetLength();
}

LRESULT CPPHtmlStatic::OnSetFont(WPARAM font, LPARAM)
{
    SetDefaultFont(reinterpret_cast<HFONT>(font));
    return 0;
}

LRESULT CPPHtmlStatic::OnGetFont(WPARAM, LPARAM)
{
    return reinterpret_cast<LRESULT>(m_hTextFont);
}

LRESULT CPPHtmlStatic::OnRepaintWindow(WPARAM, LPARAM)
{
    RepaintWindow();
    return 1;
}
