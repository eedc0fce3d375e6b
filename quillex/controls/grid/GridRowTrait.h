#pragma once

#include <quillex/Export.h>

#include <afxcmn.h>

class CGridListCtrlEx;

// What the rows of a grid look like. The grid asks one for every row, before the column's trait.
class QUILLEX_API CGridRowTrait
{
public:
    virtual ~CGridRowTrait() = default;

    virtual void OnCustomDraw(CGridListCtrlEx& owner, NMLVCUSTOMDRAW* pLVCD, LRESULT* pResult);
    virtual void OnReserved(void* pArg);
};

// Row colours, alternating when an alternate colour is set, the grid's cell font, and a focus rectangle around the
// focus cell instead of the whole row. A colour of -1 is not set.
class QUILLEX_API CGridRowTraitText : public CGridRowTrait
{
public:
    void OnCustomDraw(CGridListCtrlEx& owner, NMLVCUSTOMDRAW* pLVCD, LRESULT* pResult) override;

    virtual bool UpdateTextColor(int nRow, COLORREF& textColor);
    virtual bool UpdateBackColor(int nRow, COLORREF& backColor);

    // Set only between a row's pre-paint and post-paint.
    CFont* m_pOldFont = nullptr;
    bool m_FontAllocated = false;

    COLORREF m_TextColor = COLORREF(-1);
    COLORREF m_BackColor = COLORREF(-1);
    COLORREF m_AltTextColor = COLORREF(-1);
    COLORREF m_AltBackColor = COLORREF(-1);
    bool m_InvertCellSelection = false;
};
