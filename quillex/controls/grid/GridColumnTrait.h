#pragma once

#include <quillex/Export.h>

#include <afxcmn.h>

class CGridListCtrlEx;

// What one column of a grid is and does. The grid owns the trait of each of its columns and reads and writes the
// flags directly; hosts set them on the trait they insert, or on the one GetColumnTrait gives. This base answers
// neutrally: no drawing of its own, no editor, and every pair of rows compares equal.
class QUILLEX_API CGridColumnTrait
{
public:
    virtual ~CGridColumnTrait() = default;

    virtual void OnColumnInserted(CGridListCtrlEx& owner, int nCol);
    virtual void OnCustomDraw(CGridListCtrlEx& owner, NMLVCUSTOMDRAW* pLVCD, LRESULT* pResult);
    // 0 no edit, 1 edit after the list's own click handling, 2 edit instead of it.
    virtual int OnClickEditStart(CGridListCtrlEx& owner, int nRow, int nCol, CPoint pt, bool bDblClick);
    virtual CWnd* OnEditBegin(CGridListCtrlEx& owner, int nRow, int nCol, CPoint pt);
    // The editor for the cell, which the trait creates; null for none.
    virtual CWnd* OnEditBegin(CGridListCtrlEx& owner, int nRow, int nCol);
    virtual void OnEditEnd();
    virtual int CompareCellText(LPCTSTR pszLeft, LPCTSTR pszRight, bool bAscending);
    virtual int CompareRows(const LVITEM& left, const LVITEM& right, bool bAscending);
    virtual void OnReserved(void* pArg);
    virtual bool IsCellReadOnly(CGridListCtrlEx& owner, int nRow, int nCol, CPoint pt);

    bool m_Visible = true;
    // What the column had when it was hidden, to be given back when it is shown; -1 = no position recorded.
    int m_OrgWidth = 0;
    int m_OrgPosition = -1;
    bool m_AlwaysHidden = false;
    bool m_AlwaysVisible = false;
    bool m_Sortable = true;
    bool m_Editable = true;
    bool m_Resizable = true;
    // -1 = no limit.
    int m_MinWidth = -1;
    int m_MaxWidth = -1;
    int m_Reserved = 0;
};
