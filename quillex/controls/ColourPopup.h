#pragma once

#include <quillex/Export.h>

#include <afxcmn.h>

// Sent with a COLORREF in wParam: by the popup to its owner, and by the picker, with its id in lParam, to its parent.
constexpr UINT kColourChangedMessage = WM_USER + 1001;
constexpr UINT kColourDropDownMessage = WM_USER + 1002;
constexpr UINT kColourCloseUpMessage = WM_USER + 1003;
constexpr UINT kColourChosenMessage = WM_USER + 1004;
constexpr UINT kColourCancelledMessage = WM_USER + 1005;

// A palette of 40 colours, with a box for CLR_DEFAULT above and one for the system's colour dialog below when they
// have a text. It sends exactly one ending message. It must come from `new`, and deletes itself with its window.
class QUILLEX_API CColourPopup : public CWnd
{
public:
    struct ColourEntry
    {
        COLORREF colour;
        const char* name;
    };
    // Hosts may change the table; popups opened afterwards show it.
    static ColourEntry m_crColours[40];

    CColourPopup();
    CColourPopup(CPoint at, COLORREF colour, CWnd* parent, const char* defaultText = nullptr,
                 const char* customText = nullptr);
    ~CColourPopup() override;

    void Initialise();
    using CWnd::Create;
    BOOL Create(CPoint at, COLORREF colour, CWnd* parent, const char* defaultText = nullptr,
                const char* customText = nullptr);
    BOOL PreTranslateMessage(MSG* message) override;

protected:
    // The cells are numbered row by row from 0.
    static constexpr int kNoCell = -1;
    static constexpr int kCustomBox = -2;
    static constexpr int kDefaultBox = -3;

    COLORREF GetColour(int index) const { return m_crColours[index].colour; }
    const char* GetColourName(int index) const { return m_crColours[index].name; }
    int GetIndex(int row, int column) const;
    int GetRow(int index) const;
    int GetColumn(int index) const;
    BOOL GetCellRect(int index, RECT& rect) const;
    void FindCellFromColour(COLORREF colour);
    void SetWindowSize();
    void CreateToolTips();
    void DrawCell(CDC* dc, int index);
    void ChangeSelection(int index);
    // Destroys the window, and with it the object.
    void EndSelection(int message);

    void OnPaint();
    void OnMouseMove(UINT flags, CPoint point);
    void OnLButtonUp(UINT flags, CPoint point);
    void OnKeyDown(UINT key, UINT repeats, UINT flags);
    void OnKillFocus(CWnd* next);
    void OnActivateApp(BOOL active, DWORD thread);
    BOOL OnQueryNewPalette();
    void OnPaletteChanged(CWnd* changer);
    void OnNcDestroy();

    int m_nColourCount = 0;
    int m_nColumns = 0;
    int m_nRows = 0;
    int m_nCellSize = 0;
    int m_nEdge = 0;
    int m_nHotSel = kNoCell;
    int m_nInitialSel = kNoCell;
    CString m_sDefaultText;
    CString m_sCustomText;
    CRect m_rcCustomBox;
    CRect m_rcDefaultBox;
    CRect m_rcWindow;
    CFont m_font;
    CPalette m_palette;
    COLORREF m_crInitial = 0;
    COLORREF m_crChosen = 0;
    CToolTipCtrl m_tooltip;
    CWnd* m_pOwner = nullptr;

    DECLARE_MESSAGE_MAP()

private:
    bool IsCell(int index) const;
    bool IsBox(int index) const;
    int CellAt(CPoint point) const;
    int CellAfterKey(UINT key) const;
    CSize MeasureBox();
    void KeepOnScreen();
    void DrawFace(CDC& dc, int index, CRect rect, int initialColour) const;
    void DrawBox(CDC& dc, int index, CRect rect) const;
    void DrawColour(CDC& dc, int index, CRect rect) const;

    bool m_bEnding = false;
    bool m_bCreating = false;
};
