#pragma once

#include <quillex/controls/grid/GridColumnTraitText.h>
#include <quillex/controls/grid/GridRowTrait.h>
#include <quillex/controls/grid/ViewConfigSection.h>

#include <afxcmn.h>
#include <afxole.h>
#include <atlsimpcoll.h>

template <class Owner>
class COleDropTargetWnd;

// A report-view list control made a grid of cells. Each column owns a trait (CGridColumnTrait) that draws, edits and
// sorts its cells, and one row trait colours the rows; the display callbacks below let a derived class decide texts,
// images, colours, fonts and tooltips cell by cell. It adds a focus cell inside the focused row, hideable columns
// whose layout is kept in a settings section of the host's, editing hooks, typed search, sorting, copying, moving
// rows by drag-and-drop, cell tooltips and an empty-list message.
//
// Create it like any list control, with the report view and without LVS_OWNERDRAWFIXED. Everything runs on the thread
// of its window; OLE must be initialised there for the drag-and-drop.
class QUILLEX_API CGridListCtrlEx : public CListCtrl
{
public:
    CGridListCtrlEx();
    ~CGridListCtrlEx() override;

    // True when the system's major and minor version (high and low byte) are at least these.
    static bool CheckOSVersion(WORD requestedVersion);
    LRESULT EnableVisualStyles(bool bValue);
    bool UsingVisualStyle() const { return m_UsingVisualStyle; }

    UINT CellHitTest(const CPoint& pt, int& nRow, int& nCol) const;
    BOOL GetCellRect(int nRow, int nCol, int nCode, CRect& rect);
    int GetCellImage(int nRow, int nCol) const;
    BOOL SetCellImage(int nRow, int nCol, int nImageId);
    bool IsCellCallback(int nRow, int nCol) const;
    int GetColumnCount() const;
    // The column's sub-item number, by which saved layouts know it.
    int GetColumnData(int nCol) const;
    int GetColumnOrder(int nCol) const;
    CString GetColumnHeading(int nCol) const;
    int GetFocusRow() const;
    void SetFocusRow(int nRow);
    BOOL SelectRow(int nRow, bool bSelect);
    bool IsRowSelected(int nRow) const;
    int GetFocusCell() const { return m_FocusCell; }
    bool IsCellEditorOpen() const;
    CHeaderCtrl* GetHeaderCtrl() { return CListCtrl::GetHeaderCtrl(); }
    const CHeaderCtrl* GetHeaderCtrl() const { return CListCtrl::GetHeaderCtrl(); }
    void SetTooltipMaxWidth(int width) { m_TooltipMaxWidth = width; }
    int GetTooltipMaxWidth() const { return m_TooltipMaxWidth; }
    // An empty text switches the message off.
    void SetEmptyMarkupText(const CString& text);

    INT_PTR OnToolHitTest(CPoint point, TOOLINFO* pTI) const override;

    virtual CFont* GetCellFont();
    virtual void SetCellMargin(double margin);
    virtual CGridRowTrait* GetRowTrait(int nRow);
    // Takes ownership.
    virtual void SetDefaultRowTrait(CGridRowTrait* pTrait);
    virtual BOOL EnsureColumnVisible(int nCol, bool bPartialOK);
    // nCol -1 sizes every column.
    virtual BOOL SetColumnWidthAuto(int nCol = -1, bool bIncludeHeader = false);
    // nCol -1 clears every arrow.
    virtual void SetSortArrow(int nCol, bool bAscending);
    virtual BOOL ShowColumn(int nCol, bool bShow);
    virtual bool IsColumnVisible(int nCol);
    virtual bool IsColumnResizable(int nCol);
    virtual bool IsColumnAlwaysVisible(int nCol);
    virtual bool IsColumnAlwaysHidden(int nCol);
    virtual int GetFirstVisibleColumn();
    virtual int InsertHiddenLabelColumn();
    virtual void InsertColumnTrait(int nCol, CGridColumnTrait* pTrait);
    // Takes ownership of the trait, also on failure; a null trait gets a CGridColumnTraitText. -1 on failure.
    virtual int InsertColumnTrait(int nCol, const CString& strColumnHeading, int nFormat = LVCFMT_LEFT, int nWidth = -1,
                                  int nSubItem = -1, CGridColumnTrait* pTrait = nullptr);
    virtual CGridColumnTrait* GetColumnTrait(int nCol);
    virtual int GetColumnTraitSize() const;
    virtual void SetFocusCell(int nCol, bool bRedraw = false);
    virtual CWnd* EditCell(int nRow, int nCol, CPoint pt);
    virtual CWnd* EditCell(int nRow, int nCol);
    virtual CGridColumnTrait* GetCellColumnTrait(int nRow, int nCol);
    // With bConfigOwner the grid deletes the section when it is replaced or the grid goes.
    virtual void SetupColumnConfig(CViewConfigSectionProfiles* pConfig, bool bConfigOwner = false);
    virtual void LoadState(CViewConfigSection& config);
    virtual void SaveState(CViewConfigSection& config);
    virtual void LoadColumnState(int nConfigCol, int nCol, CViewConfigSection& config);
    virtual void SaveColumnState(int nConfigCol, int nCol, CViewConfigSection& config);
    virtual bool HasColumnEditor(int nCol, CString& strTitle);
    virtual void OpenColumnEditor(int nCol);
    virtual bool HasColumnPicker(CString& strTitle);
    virtual void OpenColumnPicker();
    virtual bool HasColumnDefaultState(CString& strTitle);
    virtual void ResetColumnDefaultState();
    // The active profile's name; empty without a section.
    virtual CString HasColumnProfiles(CSimpleArray<CString>& profiles, CString& strTitle);
    virtual void SwichColumnProfile(const CString& strProfile);
    virtual void OnSaveStateColumnPick();
    virtual void OnSaveStateColumnResize();
    virtual void OnSaveStateKillFocus();
    virtual void OnDisplayCellItem(LVITEM& lvItem);
    virtual bool OnDisplayCellText(int nRow, int nCol, CString& strResult);
    virtual bool OnDisplayCellImage(int nRow, int nCol, int& nImageId);
    virtual bool OnDisplayCellTooltip(int nRow, int nCol, CString& strResult);
    virtual bool OnDisplayCellTooltip(const CPoint& point) const;
    virtual bool OnDisplayCellColor(int nRow, int nCol, COLORREF& textColor, COLORREF& backColor);
    virtual bool OnDisplayCellColor(NMLVCUSTOMDRAW* pLVCD);
    virtual bool OnDisplayCellFont(int nRow, int nCol, LOGFONT& font);
    virtual bool OnDisplayCellFont(NMLVCUSTOMDRAW* pLVCD, LOGFONT& font);
    virtual bool OnDisplayRowColor(int nRow, COLORREF& textColor, COLORREF& backColor);
    virtual bool OnDisplayRowFont(int nRow, LOGFONT& font);
    virtual void OnDisplayDragOverRow(int nRow);
    virtual bool OnDisplayToClipboard(int nRow, int nCol, CString& strResult);
    virtual bool OnDisplayToClipboard(int nRow, CString& strResult);
    virtual bool OnDisplayToClipboard(CString& strResult, bool bIncludeHeader = true);
    virtual bool OnDisplayToDragDrop(CString& strResult);
    virtual bool OnOwnerDataDisplayCheckbox(int nRow);
    virtual void OnOwnerDataToggleCheckBox(int nRow, bool bChecked);
    virtual int OnKeyboardSearch(int nCol, int nStartRow, const CString& strPrefix);
    virtual void DeleteColumnTrait(int nCol);
    virtual void MoveFocusCell(bool bMoveRight);
    virtual bool SortColumn(int nCol, bool bAscending);
    virtual BOOL RegisterDropTarget();
    virtual DROPEFFECT DoDragDrop(COleDataSource& oleDataSource, COleDropSource* pDropSource, DWORD dwDropEffect,
                                  LPCRECT lpRectStartDrag);
    virtual DROPEFFECT OnDragEnter(COleDataObject* pDataObject, DWORD dwKeyState, CPoint point);
    virtual DROPEFFECT OnDragOver(COleDataObject* pDataObject, DWORD dwKeyState, CPoint point);
    virtual SCODE OnDragGiveFeedback(DROPEFFECT dropEffect);
    virtual void OnDragLeave();
    virtual BOOL OnDrop(COleDataObject* pDataObject, DROPEFFECT dropEffect, CPoint point);
    virtual BOOL OnDropSelf(COleDataObject* pDataObject, DROPEFFECT dropEffect, CPoint point);
    virtual BOOL OnDropExternal(COleDataObject* pDataObject, DROPEFFECT dropEffect, CPoint point);
    virtual bool MoveSelectedRows(int nDropRow);
    virtual void OnCustomDrawRow(int nRow, NMLVCUSTOMDRAW* pLVCD, LRESULT* pResult);
    virtual void OnCustomDrawCell(int nRow, int nCol, NMLVCUSTOMDRAW* pLVCD, LRESULT* pResult);
    virtual int OnClickEditStart(int nRow, int nCol, CPoint pt, bool bDblClick);
    virtual CWnd* OnEditBegin(int nRow, int nCol, CPoint pt);
    virtual CWnd* OnEditBegin(int nRow, int nCol);
    virtual bool OnEditComplete(int nRow, int nCol, CWnd* pEditor, LV_DISPINFO* pLVDI);
    virtual void OnContextMenuGrid(CWnd* pWnd, CPoint point);
    virtual void OnContextMenuHeader(CWnd* pWnd, CPoint point, int nCol);
    virtual void OnContextMenuKeyboard(CWnd* pWnd, CPoint point);
    virtual void OnContextMenuCell(CWnd* pWnd, CPoint point, int nRow, int nCol);
    virtual void OnCreateStyle();
    virtual void OnCopyToClipboard();

protected:
    void PreSubclassWindow() override;

    // Not virtual, so that the virtual table keeps the layout that derived grids are built against.
    int InternalColumnPicker(CMenu& menu, UINT offset);
    int InternalColumnProfileSwitcher(CMenu& menu, UINT offset, CSimpleArray<CString>& profiles);

    virtual int OnCreate(LPCREATESTRUCT lpCreateStruct);
    virtual LRESULT OnDeleteColumn(WPARAM wParam, LPARAM lParam);
    virtual LRESULT OnInsertColumn(WPARAM wParam, LPARAM lParam);
    virtual BOOL OnItemClick(NMHDR* pNMHDR, LRESULT* pResult);
    virtual BOOL OnItemDblClick(NMHDR* pNMHDR, LRESULT* pResult);
    virtual BOOL OnGetDispInfo(NMHDR* pNMHDR, LRESULT* pResult);
    virtual void OnChar(UINT nChar, UINT nRepCnt, UINT nFlags);
    virtual void OnKeyDown(UINT nChar, UINT nRepCnt, UINT nFlags);
    virtual void OnLButtonDown(UINT nFlags, CPoint point);
    virtual void OnRButtonDown(UINT nFlags, CPoint point);
    virtual void OnLButtonDblClk(UINT nFlags, CPoint point);
    virtual void OnCustomDraw(NMHDR* pNMHDR, LRESULT* pResult);
    virtual LRESULT OnSetColumnWidth(WPARAM wParam, LPARAM lParam);
    virtual BOOL OnHeaderDividerDblClick(UINT id, NMHDR* pNMHDR, LRESULT* pResult);
    virtual BOOL OnHeaderBeginResize(UINT id, NMHDR* pNMHDR, LRESULT* pResult);
    virtual BOOL OnHeaderBeginDrag(UINT id, NMHDR* pNMHDR, LRESULT* pResult);
    virtual BOOL OnHeaderEndResize(UINT id, NMHDR* pNMHDR, LRESULT* pResult);
    virtual BOOL OnHeaderItemChanging(UINT id, NMHDR* pNMHDR, LRESULT* pResult);
    virtual BOOL OnHeaderEndDrag(UINT id, NMHDR* pNMHDR, LRESULT* pResult);
    virtual BOOL OnHeaderClick(NMHDR* pNMHDR, LRESULT* pResult);
    virtual BOOL OnToolNeedText(UINT id, NMHDR* pNMHDR, LRESULT* pResult);
    virtual BOOL OnBeginLabelEdit(NMHDR* pNMHDR, LRESULT* pResult);
    virtual BOOL OnEndLabelEdit(NMHDR* pNMHDR, LRESULT* pResult);
    virtual BOOL OnOwnerDataFindItem(NMHDR* pNMHDR, LRESULT* pResult);
    virtual void OnHScroll(UINT nSBCode, UINT nPos, CScrollBar* pScrollBar);
    virtual void OnVScroll(UINT nSBCode, UINT nPos, CScrollBar* pScrollBar);
    virtual void OnContextMenu(CWnd* pWnd, CPoint point);
    virtual void OnDestroy();
    virtual void OnPaint();
    virtual void OnKillFocus(CWnd* pNewWnd);
    virtual LRESULT OnCopy(WPARAM wParam, LPARAM lParam);
    virtual LRESULT OnSetFont(WPARAM wParam, LPARAM lParam);
    virtual BOOL OnBeginDrag(NMHDR* pNMHDR, LRESULT* pResult);
    virtual BOOL OnItemChanged(NMHDR* pNMHDR, LRESULT* pResult);

    DECLARE_MESSAGE_MAP()

    CArray<CGridColumnTrait*> m_ColumnTraits;
    CViewConfigSectionProfiles* m_pColumnConfig = nullptr;
    bool m_bConfigOwner = false;
    CGridRowTrait* m_pDefaultRowTrait;
    // -1 = the whole row has the focus.
    int m_FocusCell = -1;
    CString m_LastSearchString;
    __time64_t m_LastSearchTime = 0;
    int m_LastSearchCell = -1;
    int m_LastSearchRow = -1;
    int m_RepeatSearchCount = 0;
    int m_SortCol = -1;
    bool m_Ascending = false;
    CWnd* m_pEditor = nullptr;
    bool m_UsingVisualStyle = false;
    int m_TooltipMaxWidth = 32767;
    // Rows take the grid font's height; cell text, header and tips use the cell font.
    CFont m_GridFont;
    CFont m_CellFont;
    double m_Margin = 1.0;
    CString m_EmptyMarkupText = "There are no items to show in this view.";
    bool m_EmptyMarkupShown = true;
    COleDropTargetWnd<CGridListCtrlEx>* m_pOleDropTarget = nullptr;

private:
    int ColumnOrderIndex(int nCol) const;
    void HideColumnInOrder(std::vector<int>& order, int nCol);
    void ShowColumnInOrder(std::vector<int>& order, int nCol);
    // Hiding and showing give a column width 0 or its saved width, whatever its limits.
    void SetVisibilityWidth(int nCol, int width);
    void LimitWidth(int nCol, HDITEMA* item);
    void ScrollWithoutSmearing();
    // The image that the list keeps for a cell: I_IMAGECALLBACK where the list asks for it whenever it is read.
    int StoredCellImage(int nRow, int nCol) const;

    bool m_bVisibilityWidth = false;
    // Set while StoredCellImage reads, to hear whether the list asked for the image.
    mutable bool* m_pImageRequested = nullptr;
};

#include <quillex/controls/grid/GridDragDrop.h>
