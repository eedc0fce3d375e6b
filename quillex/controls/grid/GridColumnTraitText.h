#pragma once

#include <quillex/controls/grid/GridColumnTrait.h>

// The trait that every column gets unless the host gives another: cell colours, a cell font, and text or numeric
// sorting. A colour of -1 is not set.
class QUILLEX_API CGridColumnTraitText : public CGridColumnTrait
{
public:
    void OnCustomDraw(CGridListCtrlEx& owner, NMLVCUSTOMDRAW* pLVCD, LRESULT* pResult) override;
    int CompareCellText(LPCTSTR pszLeft, LPCTSTR pszRight, bool bAscending) override;

    virtual bool OnCellFont(NMLVCUSTOMDRAW* pLVCD, LOGFONT& font);
    virtual bool UpdateTextColor(NMLVCUSTOMDRAW* pLVCD, COLORREF& textColor);
    virtual bool UpdateBackColor(NMLVCUSTOMDRAW* pLVCD, COLORREF& backColor);
    // The height of one line of cell text.
    virtual int GetCellHeight(CGridListCtrlEx& owner);
    // Where an editor of the cell would go.
    virtual CRect GetCellEditRect(CGridListCtrlEx& owner, int nRow, int nCol);

    // Set only between a cell's pre-paint and post-paint.
    CFont* m_pOldFont = nullptr;
    COLORREF m_OldTextColor = COLORREF(-1);
    COLORREF m_OldBackColor = COLORREF(-1);

    COLORREF m_TextColor = COLORREF(-1);
    COLORREF m_BackColor = COLORREF(-1);
    bool m_SortFormatNumber = false;
};
