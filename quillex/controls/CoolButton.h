#pragma once

#include <quillex/controls/VisualStylesXP.h>

#include <afxcmn.h>

// An owner-drawn push button with an optional picture, and a strip at its right that opens a menu, whose commands go
// to the parent, or else posts the parent a command. A button that is not split does that wherever it is clicked.
class QUILLEX_API CCoolButton : public CButton
{
public:
    CCoolButton();
    ~CCoolButton() override;

    BOOL AddMenuItem(UINT id, CString text, UINT flags);
    CMenu* GetMenu() { return &m_menu; }
    // The command is posted when there are no menu items.
    void SetIDs(UINT firstId, UINT menuCommandId);
    // Splits only a button that has menu items or a menu command.
    void SetSplit(BOOL split);
    void SetAsDefaultBtn(BOOL isDefault);
    // FALSE, with the earlier picture kept, when the bitmap does not load.
    BOOL SetButtonImage(UINT bitmapId, COLORREF transparent);
    void ClearButtonPushed();

    void DrawItem(DRAWITEMSTRUCT* item) override;
    void PreSubclassWindow() override;

protected:
    BOOL OnMenuBtn();
    BOOL HitMenuBtn(CPoint point) const;

    void OnLButtonDown(UINT flags, CPoint point);
    void OnLButtonUp(UINT flags, CPoint point);
    void OnMouseMove(UINT flags, CPoint point);
    LRESULT OnMouseHover(WPARAM, LPARAM);
    LRESULT OnMouseLeave(WPARAM, LPARAM);
    void OnSysKeyDown(UINT key, UINT repeats, UINT flags);
    void OnSetFocus(CWnd* previous);
    void OnSysColorChange();
    UINT OnGetDlgCode();
    LRESULT OnSetStyle(WPARAM style, LPARAM redraw);

    DECLARE_MESSAGE_MAP()

private:
    void SetLook(bool& flag, bool value);
    bool DrawThemedFace(CDC& dc, HTHEME theme, const DRAWITEMSTRUCT& item, CRect& content) const;
    CRect DrawClassicFace(CDC& dc, const DRAWITEMSTRUCT& item) const;
    CRect MainPart(CRect content) const;
    void DrawImage(CDC& dc, bool enabled);
    void DrawCaption(CDC& dc, CRect content, bool enabled) const;
    void DrawDropDownPart(CDC& dc, CRect strip, bool enabled) const;

    CMenu m_menu;
    CImageList m_imageList;
    CSize m_imageSize;
    qx::UniqueGdi<HBITMAP> m_disabledImage;
    bool m_bPushed = false;
    bool m_bMenuPushed = false;
    bool m_bHasMenu = false;
    bool m_bDefaultByHost = false;
    bool m_bDefaultByStyle = false;
    bool m_bSplit = true;
    bool m_bHover = false;
    bool m_bTracking = false;
    UINT m_nFirstId = 0;
    UINT m_nMenuCommandId = 0;
    CVisualStylesXP m_styles;
};
