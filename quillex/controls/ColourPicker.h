#pragma once

#include <quillex/controls/ColourPopup.h>

// A button that shows a colour and opens a CColourPopup to change it. Its parent gets the messages of ColourPopup.h.
class QUILLEX_API CColourPicker : public CButton
{
    DECLARE_DYNCREATE(CColourPicker)
public:
    // Which colour the picker edits.
    static constexpr UINT kTextMode = 1;
    static constexpr UINT kBackgroundMode = 2;

    CColourPicker();
    ~CColourPicker() override;

    COLORREF GetColour() const;
    void SetColour(COLORREF colour);
    COLORREF GetBkColour() const { return m_crBk; }
    void SetBkColour(COLORREF colour);
    COLORREF GetTextColour() const { return m_crText; }
    void SetTextColour(COLORREF colour);
    // Only kept: the popup opens without a default box.
    void SetDefaultText(const char* text) { m_sDefaultText = text; }
    // Without a text the popup has no custom box.
    void SetCustomText(const char* text) { m_sCustomText = text; }
    // Whether the button shows the hovered colour while the popup is open.
    void SetTrackSelection(BOOL track = TRUE) { m_bTrackSelection = track; }
    BOOL GetTrackSelection() const { return m_bTrackSelection; }
    void SetSelectionMode(UINT mode) { m_nSelectionMode = mode; }
    UINT GetSelectionMode() const { return m_nSelectionMode; }

    void PreSubclassWindow() override;
    void DrawItem(DRAWITEMSTRUCT* item) override;

protected:
    void SetWindowSize();

    int OnCreate(CREATESTRUCTA* creation);
    BOOL OnClicked();
    LRESULT OnColourHovered(WPARAM colour, LPARAM);
    LRESULT OnColourChosen(WPARAM colour, LPARAM);
    LRESULT OnColourCancelled(WPARAM colour, LPARAM);

    BOOL m_bPopupOpen = FALSE;
    BOOL m_bTrackSelection = FALSE;
    COLORREF m_crBk;
    COLORREF m_crText;
    UINT m_nSelectionMode = kBackgroundMode;
    CRect m_rcArrow;
    CString m_sDefaultText = "Automatic";
    CString m_sCustomText = "More...";

    DECLARE_MESSAGE_MAP()

private:
    // False when the parent has destroyed the picker.
    bool TellParent(UINT message, COLORREF colour) const;
    bool CloseUp(UINT ending, COLORREF colour);
};
