// The row traits: whole-row colours and fonts, and the focus rectangle around the focus cell.
#include "GridListCtrlEx.h"

namespace
{

// Sentinels such as CLR_DEFAULT (0xFF000000) and COLORREF(-1) have a non-zero top byte, so the
// comparison rejects them, while a plain RGB value up to 0xFFFFFF passes.
bool IsExplicitColour(COLORREF colour)
{
    return colour <= 0xFFFFFF;
}

// Rows count from zero, so the second row from the top, row 1, is the first to take the alternate
// colours.
bool RowIsOdd(int nRow)
{
    return nRow % 2 != 0;
}

} // namespace

void CGridRowTrait::OnCustomDraw(CGridListCtrlEx&, NMLVCUSTOMDRAW*, LRESULT*) {}

void CGridRowTrait::OnReserved(void*) {}

// An odd row prefers the alternate colour and falls back to the main one when no alternate is set.
// With only the alternate set, row 3 gets it, while row 2 returns false and leaves textColor as
// the caller had it.
bool CGridRowTraitText::UpdateTextColor(int nRow, COLORREF& textColor)
{
    if (m_AltTextColor != COLORREF(-1) && RowIsOdd(nRow))
        textColor = m_AltTextColor;
    else if (m_TextColor != COLORREF(-1))
        textColor = m_TextColor;
    else
        return false;
    return true;
}

bool CGridRowTraitText::UpdateBackColor(int nRow, COLORREF& backColor)
{
    if (m_AltBackColor != COLORREF(-1) && RowIsOdd(nRow))
        backColor = m_AltBackColor;
    else if (m_BackColor != COLORREF(-1))
        backColor = m_BackColor;
    else
        return false;
    return true;
}

void CGridRowTraitText::OnCustomDraw(CGridListCtrlEx& owner, NMLVCUSTOMDRAW* pLVCD, LRESULT* pResult)
{
    const int nRow = static_cast<int>(pLVCD->nmcd.dwItemSpec);
    const bool gridLines = (owner.GetExtendedStyle() & LVS_EX_GRIDLINES) != 0;
    const int border = ::GetSystemMetrics(SM_CXBORDER);
    // All three calls run before their results are combined: joining them directly with || would
    // skip the grid's hook as soon as a trait colour applied. The hook comes last, so it sees the
    // trait's colours and can replace them.
    const auto colourRow = [&] {
        const bool text = UpdateTextColor(nRow, pLVCD->clrText);
        const bool back = UpdateBackColor(nRow, pLVCD->clrTextBk);
        const bool grid = owner.OnDisplayRowColor(nRow, pLVCD->clrText, pLVCD->clrTextBk);
        if (text || back || grid)
            *pResult |= CDRF_NEWFONT;
    };

    switch (pLVCD->nmcd.dwDrawStage)
    {
    case CDDS_ITEMPREPAINT:
    {
        colourRow();
        const HDC dc = pLVCD->nmcd.hdc;
        LOGFONT font{};
        if (owner.OnDisplayRowFont(nRow, font))
        {
            // The replaced font is kept for the post-paint to select back. The new font belongs to
            // this trait, and the flag tells the post-paint to delete it.
            m_pOldFont = CFont::FromHandle(static_cast<HFONT>(::SelectObject(dc, ::CreateFontIndirectA(&font))));
            m_FontAllocated = true;
            *pResult |= CDRF_NOTIFYPOSTPAINT | CDRF_NEWFONT;
        }
        else if (owner.GetFont()->GetSafeHandle() != owner.GetCellFont()->GetSafeHandle())
        {
            // This font belongs to the grid, so m_FontAllocated stays false and the post-paint
            // only deselects it.
            m_pOldFont =
                CFont::FromHandle(static_cast<HFONT>(::SelectObject(dc, owner.GetCellFont()->GetSafeHandle())));
            *pResult |= CDRF_NOTIFYPOSTPAINT | CDRF_NEWFONT;
        }

        // The list would frame the whole row; the post-paint frames the focus cell instead.
        if ((pLVCD->nmcd.uItemState & CDIS_FOCUS) && nRow == owner.GetFocusRow() &&
            (owner.GetFocusCell() >= 0 || gridLines))
        {
            pLVCD->nmcd.uItemState &= ~CDIS_FOCUS;
            *pResult |= CDRF_NOTIFYPOSTPAINT;
        }
        break;
    }
    case CDDS_ITEMPOSTPAINT:
    {
        if (m_pOldFont)
        {
            // The old font goes back first, because a font must not be deleted while it is
            // selected. SelectObject returns the font it replaces, which is the one that the
            // pre-paint put there.
            const HGDIOBJ selected = ::SelectObject(pLVCD->nmcd.hdc, m_pOldFont->GetSafeHandle());
            if (std::exchange(m_FontAllocated, false))
                ::DeleteObject(selected);
            m_pOldFont = nullptr;
        }
        // The early exits below come after the font is restored, so a row without a frame still
        // gives its font back.
        if (CRect(pLVCD->nmcd.rc) == CRect(0, 0, 0, 0))
            break;
        if (nRow != owner.GetFocusRow())
            break;
        const int focusCell = owner.GetFocusCell();
        CRect frame;
        if (focusCell >= 0)
        {
            owner.GetCellRect(nRow, focusCell, LVIR_BOUNDS, frame);
            // With a border of 1, column 0 as the first visible column starts its frame 2 pixels
            // further right. A column that is not the first visible one starts 1 pixel further
            // left, and any other first visible column keeps its bounds.
            const int firstVisible = owner.GetFirstVisibleColumn();
            if (focusCell == 0 && focusCell == firstVisible)
                frame.left += 2 * border;
            else if (focusCell != firstVisible)
                frame.left -= border;
        }
        else if (gridLines)
            owner.GetItemRect(nRow, &frame, LVIR_BOUNDS);
        else
            break;
        if (gridLines)
            frame.bottom -= border;
        ::DrawFocusRect(pLVCD->nmcd.hdc, &frame);
        break;
    }
    case CDDS_SUBITEM | CDDS_ITEMPREPAINT:
        // Inside a selected row the focus cell is drawn as if unselected, which makes it stand
        // out. Only the drawing state changes, not the selection.
        if (m_InvertCellSelection && (pLVCD->nmcd.uItemState & CDIS_SELECTED) &&
            pLVCD->iSubItem == owner.GetFocusCell() && nRow == owner.GetFocusRow())
            pLVCD->nmcd.uItemState &= ~CDIS_SELECTED;
        // A colour that the previous cell of the row set must not reach this one before its column's trait runs.
        if (IsExplicitColour(pLVCD->clrText) || IsExplicitColour(pLVCD->clrTextBk))
        {
            pLVCD->clrText = CLR_DEFAULT;
            pLVCD->clrTextBk = CLR_DEFAULT;
            colourRow();
        }
        break;
    default:
        break;
    }
}
