#pragma once

#include <quillex/Export.h>

#include <afxcmn.h>

// A static text as a link, which opens its URL (by default its text) through the shell. "run:" starts the command line
// that follows, "click:" posts the control's id to the parent as a command, and "tooltip:" does nothing.
class QUILLEX_API CHyperLink2 : public CStatic
{
public:
    CHyperLink2();
    ~CHyperLink2() override;

    void SetURL(CString url);
    CString GetURL() const { return m_url; }
    // A hover colour of CLR_NONE is the system's highlight colour.
    void SetColours(COLORREF link, COLORREF visited, COLORREF hover = CLR_NONE);
    COLORREF GetLinkColour() const { return m_crLink; }
    COLORREF GetVisitedColour() const { return m_crVisited; }
    COLORREF GetHoverColour() const { return m_crHover; }
    void SetVisited(BOOL visited = TRUE);
    BOOL GetVisited() const { return m_bVisited; }
    // The cursor stays the caller's. Null is the system's hand.
    void SetLinkCursor(HCURSOR cursor);
    HCURSOR GetLinkCursor() const { return m_hCursor; }
    void SetUnderline(BOOL underline = TRUE);
    BOOL GetUnderline() const { return m_bUnderline; }
    void SetAutoSize(BOOL autoSize = TRUE);
    BOOL GetAutoSize() const { return m_bAutoSize; }
    void SetTootipText(const char* text);
    CToolTipCtrl* GetTooltip() { return &m_tooltip; }

    BOOL PreCreateWindow(CREATESTRUCTA& creation) override;
    void PreSubclassWindow() override;
    BOOL PreTranslateMessage(MSG* message) override;

protected:
    // As with ShellExecute, a result above 32 is success.
    HINSTANCE GotoURL(const char* url, int showCommand);
    // Reads a key's default value into MAX_PATH characters.
    LONG GetRegKey(HKEY key, const char* subKey, char* value);
    void ReportError(int error);
    void PositionWindow();
    void SetDefaultCursor();

    int OnCreate(CREATESTRUCTA* creation);
    void OnClicked();
    HBRUSH CtlColor(CDC* dc, UINT type);
    BOOL OnSetCursor(CWnd* window, UINT hitTest, UINT message);
    void OnMouseMove(UINT flags, CPoint point);
    void OnCaptureChanged(CWnd* next);

    BOOL m_bTransparent = TRUE;

    DECLARE_MESSAGE_MAP()

private:
    void SetUpWindow();
    void MakeLinkFont();

    COLORREF m_crLink = RGB(0, 0, 238);
    COLORREF m_crVisited = RGB(85, 26, 139);
    COLORREF m_crHover;
    bool m_bBeingCreated = false;
    bool m_bOverControl = false;
    BOOL m_bVisited = FALSE;
    BOOL m_bUnderline = TRUE;
    BOOL m_bAutoSize = TRUE;
    CString m_url;
    CFont m_font;
    HCURSOR m_hCursor = nullptr;
    CToolTipCtrl m_tooltip;
    CString m_tooltipText;
};
