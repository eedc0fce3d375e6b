// The column traits: neutral answers, and the text trait's colours, font, sorting and editor rectangle.
#include "GridListCtrlEx.h"

#include <climits>
#include <cstdlib>
#include <mbstring.h>

namespace
{

// Letters with descenders and accented capitals, in the code page of the grid's texts, so that an editor is as tall
// as any line of cell text.
constexpr char kCellHeightProbe[] = "yjp\xCD\xC1";

bool IsSubItemStage(const NMLVCUSTOMDRAW& draw, DWORD stage)
{
    // Compares the whole value, so the stages of an entire row, which lack CDDS_SUBITEM, do not
    // match.
    return draw.nmcd.dwDrawStage == (CDDS_SUBITEM | stage);
}

} // namespace

void CGridColumnTrait::OnColumnInserted(CGridListCtrlEx&, int) {}

void CGridColumnTrait::OnCustomDraw(CGridListCtrlEx&, NMLVCUSTOMDRAW*, LRESULT*) {}

int CGridColumnTrait::OnClickEditStart(CGridListCtrlEx&, int, int, CPoint, bool)
{
    return 0;
}

CWnd* CGridColumnTrait::OnEditBegin(CGridListCtrlEx& owner, int nRow, int nCol, CPoint)
{
    // The grid can call the form with a point for any trait; one that has no use for the point
    // overrides only the shorter form.
    return OnEditBegin(owner, nRow, nCol);
}

CWnd* CGridColumnTrait::OnEditBegin(CGridListCtrlEx&, int, int)
{
    return nullptr;
}

void CGridColumnTrait::OnEditEnd() {}

int CGridColumnTrait::CompareCellText(LPCTSTR, LPCTSTR, bool)
{
    return 0;
}

int CGridColumnTrait::CompareRows(const LVITEM& left, const LVITEM& right, bool bAscending)
{
    // The direction is passed on, not applied here: CompareCellText must itself reverse its result
    // for a descending sort.
    return CompareCellText(left.pszText, right.pszText, bAscending);
}

void CGridColumnTrait::OnReserved(void*) {}

bool CGridColumnTrait::IsCellReadOnly(CGridListCtrlEx&, int, int, CPoint)
{
    return !m_Editable;
}

void CGridColumnTraitText::OnCustomDraw(CGridListCtrlEx& owner, NMLVCUSTOMDRAW* pLVCD, LRESULT* pResult)
{
    if (IsSubItemStage(*pLVCD, CDDS_ITEMPREPAINT))
    {
        // Kept before anything changes them, since the post-paint branch puts them back.
        m_OldTextColor = pLVCD->clrText;
        m_OldBackColor = pLVCD->clrTextBk;
        // The grid's callback comes last, so that it wins over the column's colours.
        const bool text = UpdateTextColor(pLVCD, pLVCD->clrText);
        const bool back = UpdateBackColor(pLVCD, pLVCD->clrTextBk);
        const bool cell = owner.OnDisplayCellColor(pLVCD);
        if (text || back || cell)
            *pResult |= CDRF_NOTIFYPOSTPAINT | CDRF_NEWFONT;

        LOGFONT font{};
        const bool gridFont = owner.OnDisplayCellFont(pLVCD, font);
        // OnCellFont comes first in the condition so that it runs even when the grid has already
        // chosen a font. Both fill the same LOGFONT, so the column can still alter the grid's
        // choice.
        if (OnCellFont(pLVCD, font) || gridFont)
        {
            // The font is deleted at the cell's post-paint, when it comes out of the DC again.
            const HFONT made = ::CreateFontIndirectA(&font);
            m_pOldFont = CFont::FromHandle(static_cast<HFONT>(::SelectObject(pLVCD->nmcd.hdc, made)));
            *pResult |= CDRF_NOTIFYPOSTPAINT | CDRF_NEWFONT;
        }
    }
    else if (IsSubItemStage(*pLVCD, CDDS_ITEMPOSTPAINT))
    {
        if (m_pOldFont)
        {
            // The former font goes back in first, because a GDI font must not be deleted while it
            // is selected into a DC.
            const HGDIOBJ made = ::SelectObject(pLVCD->nmcd.hdc, m_pOldFont->GetSafeHandle());
            ::DeleteObject(made);
            m_pOldFont = nullptr;
        }
        pLVCD->clrText = m_OldTextColor;
        pLVCD->clrTextBk = m_OldBackColor;
        *pResult |= CDRF_NEWFONT;
    }
}

int CGridColumnTraitText::CompareCellText(LPCTSTR pszLeft, LPCTSTR pszRight, bool bAscending)
{
    // Ignores case and respects multibyte characters; a descending sort swaps the arguments.
    if (!m_SortFormatNumber)
        return bAscending ? _mbsicmp(reinterpret_cast<const unsigned char*>(pszLeft),
                                     reinterpret_cast<const unsigned char*>(pszRight))
                          : _mbsicmp(reinterpret_cast<const unsigned char*>(pszRight),
                                     reinterpret_cast<const unsigned char*>(pszLeft));
    // The difference of two ints does not always fit in one.
    const long long left = std::atoi(pszLeft), right = std::atoi(pszRight);
    // Ascending, 3 against 10 gives -7, and descending 7. For 2000000000 against -2000000000 the
    // difference is 4000000000, which is clamped to INT_MAX and so keeps its sign. Text that does
    // not start with a number counts as 0.
    const long long difference = bAscending ? left - right : right - left;
    return static_cast<int>(std::clamp<long long>(difference, INT_MIN, INT_MAX));
}

bool CGridColumnTraitText::OnCellFont(NMLVCUSTOMDRAW*, LOGFONT&)
{
    return false;
}

bool CGridColumnTraitText::UpdateTextColor(NMLVCUSTOMDRAW*, COLORREF& textColor)
{
    // COLORREF(-1) has its high byte set, which no RGB value has, so it cannot be mistaken for a
    // real colour.
    if (m_TextColor == COLORREF(-1))
        return false;
    textColor = m_TextColor;
    return true;
}

bool CGridColumnTraitText::UpdateBackColor(NMLVCUSTOMDRAW*, COLORREF& backColor)
{
    if (m_BackColor == COLORREF(-1))
        return false;
    backColor = m_BackColor;
    return true;
}

int CGridColumnTraitText::GetCellHeight(CGridListCtrlEx& owner)
{
    CClientDC dc(&owner);
    // A fresh DC holds the system font, so the cell font must be selected for the measurement to
    // fit the cells.
    const qx::ScopedSelect font(dc, owner.GetCellFont()->GetSafeHandle());
    CRect measured;
    // DT_CALCRECT only computes the rectangle and draws nothing.
    dc.DrawText(kCellHeightProbe, -1, &measured, DT_CALCRECT | DT_SINGLELINE);
    return measured.Height();
}

CRect CGridColumnTraitText::GetCellEditRect(CGridListCtrlEx& owner, int nRow, int nCol)
{
    CRect rect;
    owner.GetCellRect(nRow, nCol, LVIR_LABEL, rect);
    const int border = ::GetSystemMetrics(SM_CXBORDER);
    const DWORD extended = owner.GetExtendedStyle();
    // The grid line takes the bottom of the cell, and the editor must not cover it.
    if (extended & LVS_EX_GRIDLINES)
        rect.bottom -= border;

    // Column 0 counts as having an image as soon as there is a small image list; other columns
    // also need LVS_EX_SUBITEMIMAGES and an image in this very cell. With an image the left edge
    // moves right by one border, otherwise left by one, except in the first visible column.
    const bool smallImages = owner.GetImageList(LVSIL_SMALL) != nullptr;
    if (nCol == 0 ? smallImages
                  : (extended & LVS_EX_SUBITEMIMAGES) && smallImages && owner.GetCellImage(nRow, nCol) != -1)
        rect.left += border;
    else if (nCol != owner.GetFirstVisibleColumn())
        rect.left -= border;

    const int height = GetCellHeight(owner);
    const int edge = ::GetSystemMetrics(SM_CYEDGE);
    // Leaves room for one line of text and an edge above and below. With a text height of 16 and
    // an edge of 2, a cell 17 high is extended to 20, while one 24 high stays as it is.
    if (height + 2 * edge > rect.Height())
        rect.bottom = rect.top + height + 2 * edge;
    return rect;
}
