// The standard controls. The classes add no data, so a pointer from GetDlgItem may be cast to one of them.
#pragma once

#include <afxwnd_.h>

class AFX_API CStatic : public CWnd
{
    DECLARE_DYNAMIC(CStatic)
public:
    // Labels can share the default id, so one that has to be found by GetDlgItem needs its own.
    BOOL Create(const char* text, DWORD style, const RECT& rect, CWnd* parent, UINT id = 0xFFFF)
    {
        // The qualification is needed because this class's Create hides the one with the window
        // class parameter.
        return CWnd::Create(WC_STATICA, text, style, rect, parent, id);
    }

    // Returns the icon shown before, or null. The control does not take over the new icon, so the
    // caller keeps it alive while it is shown.
    HICON SetIcon(HICON icon) { return reinterpret_cast<HICON>(SendMessage(STM_SETICON, WPARAM(icon))); }
    HICON GetIcon() const { return reinterpret_cast<HICON>(SendMessage(STM_GETICON)); }
    // The control needs the SS_BITMAP style to show it. The previous bitmap comes back, and
    // releasing it is left to the caller.
    HBITMAP SetBitmap(HBITMAP bitmap) { return HBITMAP(SendMessage(STM_SETIMAGE, IMAGE_BITMAP, LPARAM(bitmap))); }
    HBITMAP GetBitmap() const { return HBITMAP(SendMessage(STM_GETIMAGE, IMAGE_BITMAP)); }
    virtual void DrawItem(DRAWITEMSTRUCT* item);

protected:
    // Windows sends notifications such as WM_DRAWITEM to the parent; this is where the control
    // gets them back. TRUE means it has handled the message, with the answer in result.
    BOOL OnChildNotify(UINT message, WPARAM w, LPARAM l, LRESULT* result) override;
};

class AFX_API CButton : public CWnd
{
    DECLARE_DYNAMIC(CButton)
public:
    BOOL Create(const char* text, DWORD style, const RECT& rect, CWnd* parent, UINT id)
    {
        return CWnd::Create(WC_BUTTONA, text, style, rect, parent, id);
    }

    // Combines the check state with flags for pressed and focused: a checked box with the focus
    // gives BST_CHECKED | BST_FOCUS, 1 + 8 = 9. Use GetCheck for the check state alone.
    UINT GetState() const { return SendMessage(BM_GETSTATE); }
    // Changes only the pressed look; it does not click the button.
    void SetState(BOOL pressed) { SendMessage(BM_SETSTATE, pressed); }
    int GetCheck() const { return SendMessage(BM_GETCHECK); }
    // Checking a radio button this way does not clear the others of its group.
    void SetCheck(int check) { SendMessage(BM_SETCHECK, check); }
    // The low byte holds the button's type and a few flags: 0x50010003 gives 3, BS_AUTOCHECKBOX,
    // but with BS_LEFTTEXT it gives 0x23. Mask with BS_TYPEMASK before comparing types.
    UINT GetButtonStyle() const { return LOBYTE(GetStyle()); }
    void SetButtonStyle(UINT style, BOOL redraw = TRUE) { SendMessage(BM_SETSTYLE, style, redraw); }
    virtual void DrawItem(DRAWITEMSTRUCT* item);

protected:
    BOOL OnChildNotify(UINT message, WPARAM w, LPARAM l, LRESULT* result) override;
};

class AFX_API CEdit : public CWnd
{
    DECLARE_DYNAMIC(CEdit)
public:
    BOOL Create(DWORD style, const RECT& rect, CWnd* parent, UINT id)
    {
        return CWnd::Create(WC_EDITA, nullptr, style, rect, parent, id);
    }

    // SetSel(0, -1) selects all the text, and a start of -1 removes the selection.
    void SetSel(int start, int end) { SendMessage(EM_SETSEL, start, end); }
    // The positions come back through the pointers because the message's own result has just 16
    // bits for each. The end is one past the last selected character: the first three characters
    // give 0 and 3.
    void GetSel(int& start, int& end) const { SendMessage(EM_GETSEL, WPARAM(&start), LPARAM(&end)); }
    // With nothing selected the text is inserted at the caret.
    void ReplaceSel(const char* text, BOOL canUndo = FALSE) { SendMessage(EM_REPLACESEL, canUndo, LPARAM(text)); }
    // Limits what the user can enter, not text set by the program.
    void SetLimitText(UINT limit) { SendMessage(EM_SETLIMITTEXT, limit); }
    BOOL SetReadOnly(BOOL readOnly = TRUE) { return SendMessage(EM_SETREADONLY, readOnly); }
};

class AFX_API CListBox : public CWnd
{
    DECLARE_DYNAMIC(CListBox)
public:
    BOOL Create(DWORD style, const RECT& rect, CWnd* parent, UINT id)
    {
        return CWnd::Create(WC_LISTBOXA, nullptr, style, rect, parent, id);
    }

    int GetCount() const { return SendMessage(LB_GETCOUNT); }
    int GetCurSel() const { return SendMessage(LB_GETCURSEL); }
    // An index of -1 clears the selection and returns LB_ERR although nothing failed. The parent
    // gets no LBN_SELCHANGE.
    int SetCurSel(int index) { return SendMessage(LB_SETCURSEL, index); }
    // A sorted list puts the string in its sorted place, so use the returned index for
    // SetItemData.
    int AddString(const char* text) { return SendMessage(LB_ADDSTRING, 0, LPARAM(text)); }
    // Does not sort, even in a sorted list; -1 appends.
    int InsertString(int index, const char* text) { return SendMessage(LB_INSERTSTRING, index, LPARAM(text)); }
    int DeleteString(UINT index) { return SendMessage(LB_DELETESTRING, index); }
    void ResetContent() { SendMessage(LB_RESETCONTENT); }
    void GetText(int index, CString& text) const;
    DWORD_PTR GetItemData(int index) const { return SendMessage(LB_GETITEMDATA, index); }
    // The list keeps just the value. Whatever a pointer stored here refers to must be freed by its
    // owner when the item goes.
    int SetItemData(int index, DWORD_PTR data) { return SendMessage(LB_SETITEMDATA, index, data); }
};

class AFX_API CComboBox : public CWnd
{
    DECLARE_DYNAMIC(CComboBox)
public:
    BOOL Create(DWORD style, const RECT& rect, CWnd* parent, UINT id)
    {
        return CWnd::Create(WC_COMBOBOXA, nullptr, style, rect, parent, id);
    }

    int GetCount() const { return SendMessage(CB_GETCOUNT); }
    int GetCurSel() const { return SendMessage(CB_GETCURSEL); }
    int SetCurSel(int index) { return SendMessage(CB_SETCURSEL, index); }
    int AddString(const char* text) { return SendMessage(CB_ADDSTRING, 0, LPARAM(text)); }
    int InsertString(int index, const char* text) { return SendMessage(CB_INSERTSTRING, index, LPARAM(text)); }
    int DeleteString(UINT index) { return SendMessage(CB_DELETESTRING, index); }
    void ResetContent() { SendMessage(CB_RESETCONTENT); }
    // The search begins behind the index after and wraps around, so -1 searches from the top. Case
    // is ignored, but the whole string must match.
    int FindStringExact(int after, const char* text) const
    {
        return SendMessage(CB_FINDSTRINGEXACT, after, LPARAM(text));
    }
    // Unlike FindStringExact this accepts an item that merely begins with the text, and selects
    // it. Without a match the selection stays and the result is CB_ERR.
    int SelectString(int after, const char* text) { return SendMessage(CB_SELECTSTRING, after, LPARAM(text)); }
    void GetLBText(int index, CString& text) const;
    DWORD_PTR GetItemData(int index) const { return SendMessage(CB_GETITEMDATA, index); }
    int SetItemData(int index, DWORD_PTR data) { return SendMessage(CB_SETITEMDATA, index, data); }
    // An index of -1 gives the height of the selection field instead of a list item.
    int GetItemHeight(int index) const { return SendMessage(CB_GETITEMHEIGHT, index); }
    // Both positions are packed into 16 bits: (0, -1) becomes 0xFFFF0000, which selects all the
    // text.
    BOOL SetEditSel(int start, int end) { return SendMessage(CB_SETEDITSEL, 0, MAKELPARAM(start, end)); }
    BOOL GetDroppedState() const { return SendMessage(CB_GETDROPPEDSTATE); }
};

class AFX_API CScrollBar : public CWnd
{
    DECLARE_DYNAMIC(CScrollBar)
public:
    BOOL Create(DWORD style, const RECT& rect, CWnd* parent, UINT id)
    {
        return CWnd::Create(WC_SCROLLBARA, nullptr, style, rect, parent, id);
    }

    // SB_CTL says that the window is itself the scroll bar, not one with bars at its edges.
    int GetScrollPos() const { return CWnd::GetScrollPos(SB_CTL); }
    int SetScrollPos(int position, BOOL redraw = TRUE) { return CWnd::SetScrollPos(SB_CTL, position, redraw); }
    BOOL GetScrollInfo(SCROLLINFO* info, UINT mask = SIF_ALL) const { return CWnd::GetScrollInfo(SB_CTL, info, mask); }
    BOOL SetScrollInfo(SCROLLINFO* info, BOOL redraw = TRUE) { return CWnd::SetScrollInfo(SB_CTL, info, redraw); }
};
