#pragma once

#include <quillex/controls/ve/ButtonVE.h>
#include <quillex/controls/ve/ButtonVE2.h>

#include <afxtempl.h>

// What the two menu buttons have in common: an arrow, and a popup made of a menu resource followed by a list of items.
// The owner, else the parent, updates the items and gets the chosen command.
template <class Button>
class QUILLEX_API CButtonVE_MenuBase : public Button
{
public:
    CButtonVE_MenuBase();
    ~CButtonVE_MenuBase() override;

    // These add the plain items of a menu, or of a resource's first submenu, to the list.
    BOOL SetMenu(CMenu* menu);
    BOOL SetMenu(UINT resourceId);
    // Its first submenu is loaded at every press.
    void SetMenuResource(UINT resourceId);
    void AddMenuItem(CString text, UINT id);
    void RemoveMenuItem(UINT id);
    void RemoveAllMenuItem();

protected:
    static constexpr UINT kNoMenuResource = UINT(-1);

    void DrawContent(CDC& dc, HTHEME theme, int uiState, CRect client, CRect content, CRect textRect, int format,
                     BOOL enabled) override;
    virtual void NotifyMenuPopup(CMenu* popup, UINT index, BOOL systemMenu);
    virtual void DrawArrow(CDC& dc, CRect rect, COLORREF colour);

    // False when the button was destroyed meanwhile.
    [[nodiscard]] bool TrackMenu();

    UINT m_nMenuResource = kNoMenuResource;
    CStringArray m_itemTexts;
    CWordArray m_itemIds;
};

extern template class CButtonVE_MenuBase<CButtonVE>;
extern template class CButtonVE_MenuBase<CButtonVE2>;

// The system button never sees the mouse, and so sends no click of its own.
class QUILLEX_API CButtonVE_Menu : public CButtonVE_MenuBase<CButtonVE>
{
    DECLARE_DYNAMIC(CButtonVE_Menu)
public:
    CButtonVE_Menu();
    ~CButtonVE_Menu() override;

protected:
    void OnLButtonDown(UINT flags, CPoint point);
    void OnLButtonDblClk(UINT flags, CPoint point);
    void OnLButtonUp(UINT flags, CPoint point);
    void OnKeyUp(UINT key, UINT repeats, UINT flags);

    // The press that closed the popup must not open it again.
    BOOL m_bSwallowPress = FALSE;

    DECLARE_MESSAGE_MAP()

private:
    void Press();
};

// Opens its menu at a mouse press, or at the release of Space or Enter.
class QUILLEX_API CButtonVE2_Menu : public CButtonVE_MenuBase<CButtonVE2>
{
    DECLARE_DYNAMIC(CButtonVE2_Menu)
public:
    CButtonVE2_Menu();
    ~CButtonVE2_Menu() override;

protected:
    void OnClick(int kind) override;
    using CButtonVE2::OnUnClick;
    // Ends the press without a notification.
    virtual void OnUnClick();
    bool IsKeyPressHeld() const override;

    void OnLButtonDown(UINT flags, CPoint point);
    void OnLButtonDblClk(UINT flags, CPoint point);
    void OnKeyDown(UINT key, UINT repeats, UINT flags);
    void OnKeyUp(UINT key, UINT repeats, UINT flags);

    BOOL m_bMenuOpen = FALSE;

    DECLARE_MESSAGE_MAP()

private:
    void PressWithMouse(int kind);
};
