// The label's look.
#include "PPHtmlStatic.h"

#include "PixelBuffer.h"
#include "HtmlInternals.h"

#include <quillex/controls/ControlHelpers.h>
#include <quillex/imaging/DCHelpers.h>

using enum CPPHtmlStatic::Placement;

namespace
{

constexpr BYTE kTextureColoring = 5;

// Returns the top left corner of the block. Each axis is decided separately, by the flag in align
// or else by the style. A block of 40 x 10 in a client area of 100 x 30 with margins of 5 lands at
// (55, 15) for PLACE_RIGHT with PLACE_BOTTOM.
CPoint PlaceBlock(CSize block, CSize client, CSize margins, DWORD align, DWORD style)
{
    DWORD across = align & PLACE_HCENTER, down = align & PLACE_VCENTER;
    // The alignments are values of the type field, not bits: SS_SIMPLE holds the bit of SS_CENTER. But turning the
    // wrapping off adds the bits of SS_LEFTNOWORDWRAP to the type, and a centred or right-aligned label stays so.
    DWORD type = style & SS_TYPEMASK;
    // SS_CENTER without wrapping reads 0xD; taking off the 0xC of SS_LEFTNOWORDWRAP gives 0x1,
    // which is SS_CENTER again.
    if ((type & SS_LEFTNOWORDWRAP) == SS_LEFTNOWORDWRAP)
        type &= ~SS_LEFTNOWORDWRAP;
    if (!across)
        across = type == SS_CENTER ? PLACE_HCENTER : type == SS_RIGHT ? PLACE_RIGHT : PLACE_LEFT;
    if (!down)
        down = style & SS_CENTERIMAGE ? PLACE_VCENTER : PLACE_TOP;

    // The margins count only at an edge; a centred block ignores them.
    const CSize spare = client - block;
    return {across == PLACE_HCENTER ? spare.cx / 2
            : across == PLACE_RIGHT ? spare.cx - margins.cx
                                    : margins.cx,
            down == PLACE_VCENTER  ? spare.cy / 2
            : down == PLACE_BOTTOM ? spare.cy - margins.cy
                                   : margins.cy};
}

} // namespace

void CPPHtmlStatic::SetTextColor(COLORREF colour)
{
    m_crText = colour;
    UpdateSurface();
}

void CPPHtmlStatic::SetBkColor(COLORREF crBegin, COLORREF crMid, COLORREF crEnd)
{
    m_crBkBegin = crBegin;
    m_crBkMid = crMid;
    m_crBkEnd = crEnd;
    RenewFill();
}

void CPPHtmlStatic::SetBkEffect(DWORD dwEffect, BYTE nGranularity)
{
    m_dwBkEffect = dwEffect;
    m_nBkGranularity = nGranularity;
    RenewFill();
}

void CPPHtmlStatic::SetBkMode(int nMode)
{
    // Only a change of mode discards the surface, so asking for TRANSPARENT twice keeps the first
    // snapshot.
    if (std::exchange(m_nBkMode, nMode) != nMode)
    {
        FreeResources();
        // Or the snapshot would show the label's own last picture.
        if (nMode == TRANSPARENT)
            RepaintParentBehind();
    }
    UpdateSurface();
}

void CPPHtmlStatic::SetBorder(HBRUSH hBrush, int cx, int cy)
{
    const HBRUSH taken = cx != 0 && cy != 0 ? hBrush : nullptr;
    // Resetting to the handle already held would delete the brush that is still in use.
    if (taken != m_hBorderBrush.Get())
        m_hBorderBrush.Reset(taken);
    if (taken)
        m_szBorder = {cx, cy};
    UpdateSurface();
}

void CPPHtmlStatic::SetBorder(COLORREF colour, int cx, int cy)
{
    // No brush is created for a size of 0, as there would be nobody to delete it.
    SetBorder(cx != 0 && cy != 0 ? ::CreateSolidBrush(colour) : nullptr, cx, cy);
}

void CPPHtmlStatic::SetMargins(int cx, int cy)
{
    m_szMargins = {cx, cy};
    UpdateSurface();
}

void CPPHtmlStatic::SetAlign(DWORD dwAlign)
{
    m_dwAlign = dwAlign;
    UpdateSurface();
}

void CPPHtmlStatic::SetWrapText(BOOL bWrap)
{
    m_wrapText = bWrap != FALSE;
    ApplyWrapText();
    UpdateSurface();
}

void CPPHtmlStatic::ApplyWrapText()
{
    // With no choice made, the style that the window was created with stands.
    if (m_hWnd && m_wrapText)
        ModifyStyle(SS_LEFTNOWORDWRAP, *m_wrapText ? 0 : SS_LEFTNOWORDWRAP);
}

// Ends the automatic region, so the next OnSize drops this one instead of rebuilding it. No
// repaint is asked for here.
void CPPHtmlStatic::SetRgn(HRGN hRgn)
{
    m_bAutoRgn = FALSE;
    if (hRgn != m_hRgn.Get())
        m_hRgn.Reset(hRgn);
}

void CPPHtmlStatic::SetRoundRectRgn(int cx, int cy)
{
    // The corner is stored first because CreateRegion reads it. Before there is a window the
    // region stays null, and m_bAutoRgn makes PreSubclassWindow create it.
    m_szRoundCorner = {cx, cy};
    m_hRgn.Reset(CreateRegion());
    m_bAutoRgn = TRUE;
    UpdateSurface();
}

HRGN CPPHtmlStatic::CreateRegion() const
{
    if (!m_hWnd)
        return nullptr;
    const CClientRect client(this);
    return ::CreateRoundRectRgn(0, 0, client.right, client.bottom, m_szRoundCorner.cx, m_szRoundCorner.cy);
}

void CPPHtmlStatic::OnSize(UINT type, int cx, int cy)
{
    CStatic::OnSize(type, cx, cy);
    // The region must be replaced before RenewFill repaints, or the new picture would be clipped
    // to the old shape.
    m_hRgn.Reset(m_bAutoRgn ? CreateRegion() : nullptr);
    RenewFill();
}

// A snapshot is kept: what lay under the label is no longer on the screen.
void CPPHtmlStatic::RenewFill()
{
    if (m_nBkMode != TRANSPARENT)
        FreeResources();
    UpdateSurface();
}

// Repaints synchronously, so each setter that calls this shows its effect before it returns.
// Without a window it does nothing, which lets the setters run before creation.
void CPPHtmlStatic::UpdateSurface()
{
    if (!m_hWnd)
        return;
    if (m_hRgn)
    {
        RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW);
        // The label does not draw outside its region, so the parent has to renew those pixels.
        RepaintParentBehind();
    }
    else
    {
        Invalidate();
        UpdateWindow();
    }
}

void CPPHtmlStatic::RepaintParentBehind()
{
    CWnd* const parent = GetParent();
    if (!parent)
        return;
    parent->InvalidateRect(RectInParent(*this));
    parent->UpdateWindow();
}

// One less than the room between the margins, since the drawer adds one to what it measures.
int CPPHtmlStatic::ContentWidth() const
{
    // A client width of 200 with margins of 10 leaves 179.
    return CClientRect(this).Width() - 2 * m_szMargins.cx - 1;
}

void CPPHtmlStatic::OnPaint()
{
    // Needed even when nothing gets drawn: it validates the window, and without it WM_PAINT would
    // keep coming.
    const CPaintDC dc(this);
    // Must come before any drawing, since a transparent surface is copied from what this DC shows
    // now.
    if (!m_hBitmapBk)
        MakeSurface(dc);
    MeasureMarkup(dc);
    RepaintWindow(dc);
}

void CPPHtmlStatic::MakeSurface(HDC dc)
{
    const CClientRect client(this);
    // An empty client area leaves no surface; RepaintWindow then returns early, and the next paint
    // tries again.
    if (client.IsRectEmpty())
        return;
    m_hBitmapBk.Reset(::CreateCompatibleBitmap(dc, client.right, client.bottom));
    const CDCBitmap surface(dc, m_hBitmapBk.Get());
    if (m_nBkMode == TRANSPARENT)
        ::BitBlt(surface, 0, 0, client.right, client.bottom, dc, 0, 0, SRCCOPY);
    else
        m_drawer.GetDrawManager()->FillEffect(surface, m_dwBkEffect, client, m_crBkBegin, m_crBkMid, m_crBkEnd,
                                              m_nBkGranularity, kTextureColoring);
}

void CPPHtmlStatic::MeasureMarkup(HDC dc)
{
    CString markup = m_sText;
    if (!m_bIsImage && m_crText != CLR_NONE)
    {
        CString font;
        font.Format("<font color=0x%06X>", m_crText);
        markup = qx::html::Enclose(font, markup, "</font>");
    }

    const bool wrap = !(GetStyle() & SS_LEFTNOWORDWRAP);
    m_drawer.SetMaxWidth(wrap ? ContentWidth() : 0);
    m_drawer.PrepareOutput(dc, markup, &m_szOutput);
    // Unwrapped text gets a block at least as wide as the content: text of 60 in a client area of
    // 200 with margins of 10 gets 179. Text of 300 keeps its width here and is cut to 200 below.
    if (!m_bIsImage && !wrap)
        m_szOutput.cx = std::max<int>(m_szOutput.cx, ContentWidth());

    const CSize client = CClientRect(this).Size();
    // With the block no larger than the client area, PlaceBlock never has negative spare room to
    // divide.
    const CSize block(std::min(m_szOutput.cx, client.cx), std::min(m_szOutput.cy, client.cy));
    m_rcArea = {PlaceBlock(block, client, m_szMargins, m_dwAlign, GetStyle()), block};
}

void CPPHtmlStatic::DrawMarkup(HDC dc)
{
    // A disabled label is embossed.
    if (!m_bIsEnabled)
    {
        // The light copy goes first, one pixel right and down, so that the dark one lies on top of
        // it.
        m_drawer.SetDisabledColor(::GetSysColor(COLOR_BTNHIGHLIGHT));
        m_drawer.DrawPreparedOutput(dc, m_rcArea + CSize(1, 1));
        m_drawer.SetDisabledColor(::GetSysColor(COLOR_BTNSHADOW));
    }
    m_drawer.DrawPreparedOutput(dc, m_rcArea);
}

void CPPHtmlStatic::RepaintWindow(HDC hDC)
{
    // Without a surface the window has still to be painted.
    if (!m_hWnd || !m_hBitmapBk)
        return;
    // The temporary DC lives until the inner call has returned.
    if (!hDC)
        return RepaintWindow(CClientDC(this));

    CDC* const target = CDC::FromHandle(hDC);
    const CClientRect client(this);
    // Background and markup are put together in memory and reach the window in one copy, which
    // avoids flicker between animation frames.
    CMemDC buffer(target, client);
    ::BitBlt(buffer, 0, 0, client.right, client.bottom, qx::html::BitmapSource(m_hBitmapBk.Get()), 0, 0, SRCCOPY);
    DrawMarkup(buffer);

    // The clipping is set on the caller's DC, so its state is restored at the end. The border
    // follows the copy, which would otherwise cover it.
    const CSavedDC saved(target);
    if (m_hRgn)
        ::SelectClipRgn(hDC, m_hRgn.Get());
    buffer.BlitToTarget();
    if (m_hBorderBrush && m_hRgn)
        ::FrameRgn(hDC, m_hRgn.Get(), m_hBorderBrush.Get(), m_szBorder.cx, m_szBorder.cy);
    else if (m_hBorderBrush)
        ::FrameRect(hDC, client, m_hBorderBrush.Get());
}
