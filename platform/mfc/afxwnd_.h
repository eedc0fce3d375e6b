#pragma once

#include <afxcmd_.h>
#include <afxgdi_.h>
#include <afxmenu_.h>

class CDataExchange;
class CScrollBar;
struct CCreateContext;

// For RunModalLoop: show the window once the messages that wait have been handled.
constexpr DWORD MLF_SHOWONIDLE = 0x0004;

// A window, used on the thread that owns it. The object is attached from before WM_NCCREATE (or from SubclassWindow)
// until WM_NCDESTROY, after which PostNcDestroy may delete it. Its destructor destroys a window that is still there.
// FromHandle gives a temporary object for any other window, as with GDI objects.
class AFX_API CWnd : public CCmdTarget
{
    DECLARE_DYNCREATE(CWnd)
public:
    CWnd() = default;
    ~CWnd() override;

    operator HWND() const { return m_hWnd; }
    // May be called on a null pointer.
    HWND GetSafeHwnd() const;

    // Attaching and creating

    static CWnd* FromHandle(HWND window);
    static CWnd* FromHandlePermanent(HWND window);
    BOOL Attach(HWND window);
    HWND Detach();
    BOOL SubclassWindow(HWND window);
    BOOL SubclassDlgItem(UINT id, CWnd* parent) { return SubclassWindow(::GetDlgItem(parent->GetSafeHwnd(), id)); }
    HWND UnsubclassWindow();
    virtual void PreSubclassWindow();

    // A child window; without a class name it is of the framework's own plain class.
    virtual BOOL Create(const char* className, const char* text, DWORD style, const RECT& rect, CWnd* parent, UINT id,
                        CCreateContext* context = nullptr);
    BOOL CreateEx(DWORD exStyle, const char* className, const char* text, DWORD style, int x, int y, int width,
                  int height, HWND parent, HMENU menuOrId, void* parameter = nullptr);
    BOOL CreateEx(DWORD exStyle, const char* className, const char* text, DWORD style, const RECT& rect, CWnd* parent,
                  UINT id, void* parameter = nullptr);
    virtual BOOL PreCreateWindow(CREATESTRUCTA& creation);
    virtual BOOL DestroyWindow();

    // Messages

    LRESULT SendMessage(UINT message, WPARAM w = 0, LPARAM l = 0) const
    {
        return ::SendMessageA(m_hWnd, message, w, l);
    }
    BOOL PostMessage(UINT message, WPARAM w = 0, LPARAM l = 0) { return ::PostMessageA(m_hWnd, message, w, l); }
    virtual BOOL PreTranslateMessage(MSG* message);
    // Offers the parent's current message to this window; TRUE when it was taken.
    BOOL SendChildNotifyLastMsg(LRESULT* result = nullptr);
    UINT_PTR SetTimer(UINT_PTR id, UINT interval, TIMERPROC callback)
    {
        return ::SetTimer(m_hWnd, id, interval, callback);
    }
    BOOL KillTimer(UINT_PTR id) { return ::KillTimer(m_hWnd, id); }

    int RunModalLoop(DWORD flags = 0);
    virtual BOOL ContinueModal();
    virtual void EndModalLoop(int result);

    // Style, text and font

    DWORD GetStyle() const { return ::GetWindowLongA(m_hWnd, GWL_STYLE); }
    DWORD GetExStyle() const { return ::GetWindowLongA(m_hWnd, GWL_EXSTYLE); }
    // FALSE when nothing changes. With positionFlags the window is also given a SetWindowPos.
    BOOL ModifyStyle(DWORD remove, DWORD add, UINT positionFlags = 0);
    BOOL ModifyStyleEx(DWORD remove, DWORD add, UINT positionFlags = 0);
    void SetWindowText(const char* text) { ::SetWindowTextA(m_hWnd, text); }
    void GetWindowText(CString& text) const;
    int GetWindowText(char* buffer, int size) const { return ::GetWindowTextA(m_hWnd, buffer, size); }
    int GetWindowTextLength() const { return ::GetWindowTextLengthA(m_hWnd); }
    void SetFont(const CFont* font, BOOL redraw = TRUE)
    {
        SendMessage(WM_SETFONT, WPARAM(font->GetSafeHandle()), redraw);
    }
    CFont* GetFont() const { return CFont::FromHandle(reinterpret_cast<HFONT>(SendMessage(WM_GETFONT))); }
    HICON SetIcon(HICON icon, BOOL big) { return reinterpret_cast<HICON>(SendMessage(WM_SETICON, big, LPARAM(icon))); }
    CMenu* GetMenu() const { return CMenu::FromHandle(::GetMenu(m_hWnd)); }
    CMenu* GetSystemMenu(BOOL revert) const { return CMenu::FromHandle(::GetSystemMenu(m_hWnd, revert)); }

    // Size and position

    void GetWindowRect(RECT* rect) const { ::GetWindowRect(m_hWnd, rect); }
    void GetClientRect(RECT* rect) const { ::GetClientRect(m_hWnd, rect); }
    void MoveWindow(int x, int y, int width, int height, BOOL repaint = TRUE)
    {
        ::MoveWindow(m_hWnd, x, y, width, height, repaint);
    }
    void MoveWindow(const RECT* r, BOOL repaint = TRUE)
    {
        MoveWindow(r->left, r->top, r->right - r->left, r->bottom - r->top, repaint);
    }
    BOOL SetWindowPos(const CWnd* after, int x, int y, int width, int height, UINT flags)
    {
        return ::SetWindowPos(m_hWnd, after->GetSafeHwnd(), x, y, width, height, flags);
    }
    static const CWnd wndTop, wndBottom, wndTopMost, wndNoTopMost;
    void CenterWindow(CWnd* over = nullptr);
    BOOL GetWindowPlacement(WINDOWPLACEMENT* placement) const;
    int SetWindowRgn(HRGN region, BOOL redraw) { return ::SetWindowRgn(m_hWnd, region, redraw); }
    int GetWindowRgn(HRGN region) const { return ::GetWindowRgn(m_hWnd, region); }
    BOOL IsIconic() const { return ::IsIconic(m_hWnd); }
    void ClientToScreen(POINT* point) const { ::ClientToScreen(m_hWnd, point); }
    void ClientToScreen(RECT* rect) const { ::MapWindowPoints(m_hWnd, nullptr, reinterpret_cast<POINT*>(rect), 2); }
    void ScreenToClient(POINT* point) const { ::ScreenToClient(m_hWnd, point); }
    void ScreenToClient(RECT* rect) const { ::MapWindowPoints(nullptr, m_hWnd, reinterpret_cast<POINT*>(rect), 2); }
    void MapWindowPoints(const CWnd* to, RECT* rect) const
    {
        ::MapWindowPoints(m_hWnd, to->GetSafeHwnd(), reinterpret_cast<POINT*>(rect), 2);
    }

    // Painting

    CDC* GetDC() { return CDC::FromHandle(::GetDC(m_hWnd)); }
    CDC* GetWindowDC() { return CDC::FromHandle(::GetWindowDC(m_hWnd)); }
    int ReleaseDC(CDC* dc) { return ::ReleaseDC(m_hWnd, *dc); }
    // Windows would take a null handle to mean every window.
    void InvalidateRect(const RECT* rect, BOOL erase = TRUE) { m_hWnd&& ::InvalidateRect(m_hWnd, rect, erase); }
    void Invalidate(BOOL erase = TRUE) { InvalidateRect(nullptr, erase); }
    BOOL RedrawWindow(const RECT* rect = nullptr, const CRgn* region = nullptr,
                      UINT flags = RDW_INVALIDATE | RDW_UPDATENOW | RDW_ERASE)
    {
        return m_hWnd && ::RedrawWindow(m_hWnd, rect, static_cast<HRGN>(region->GetSafeHandle()), flags);
    }
    void UpdateWindow() { ::UpdateWindow(m_hWnd); }
    BOOL GetUpdateRect(RECT* rect, BOOL erase = FALSE) { return ::GetUpdateRect(m_hWnd, rect, erase); }
    void SetRedraw(BOOL redraw = TRUE) { SendMessage(WM_SETREDRAW, redraw); }
    BOOL ShowWindow(int command) { return ::ShowWindow(m_hWnd, command); }
    BOOL IsWindowVisible() const { return ::IsWindowVisible(m_hWnd); }

    // Scroll bars

    int GetScrollPos(int bar) const { return ::GetScrollPos(m_hWnd, bar); }
    int SetScrollPos(int bar, int position, BOOL redraw = TRUE)
    {
        return ::SetScrollPos(m_hWnd, bar, position, redraw);
    }
    BOOL GetScrollInfo(int bar, SCROLLINFO* info, UINT mask = SIF_ALL) const;
    BOOL SetScrollInfo(int bar, SCROLLINFO* info, BOOL redraw = TRUE);

    // Input

    BOOL IsWindowEnabled() const { return ::IsWindowEnabled(m_hWnd); }
    BOOL EnableWindow(BOOL enable = TRUE) { return ::EnableWindow(m_hWnd, enable); }
    static CWnd* GetFocus() { return FromHandle(::GetFocus()); }
    CWnd* SetFocus() { return FromHandle(::SetFocus(m_hWnd)); }
    static CWnd* GetCapture() { return FromHandle(::GetCapture()); }
    CWnd* SetCapture() { return FromHandle(::SetCapture(m_hWnd)); }
    static CWnd* GetActiveWindow() { return FromHandle(::GetActiveWindow()); }
    CWnd* SetActiveWindow() { return FromHandle(::SetActiveWindow(m_hWnd)); }
    static CWnd* GetForegroundWindow() { return FromHandle(::GetForegroundWindow()); }
    BOOL SetForegroundWindow() { return ::SetForegroundWindow(m_hWnd); }
    BOOL OpenClipboard() { return ::OpenClipboard(m_hWnd); }

    // Relatives

    CWnd* GetParent() const { return FromHandle(::GetParent(m_hWnd)); }
    CWnd* SetParent(CWnd* parent) { return FromHandle(::SetParent(m_hWnd, parent->GetSafeHwnd())); }
    // The window that gets this one's notifications: the parent, unless another has been set.
    CWnd* GetOwner() const { return m_hWndOwner ? FromHandle(m_hWndOwner) : GetParent(); }
    void SetOwner(CWnd* owner) { m_hWndOwner = owner->GetSafeHwnd(); }
    CWnd* GetWindow(UINT relation) const { return FromHandle(::GetWindow(m_hWnd, relation)); }
    BOOL IsChild(const CWnd* window) const { return ::IsChild(m_hWnd, window->GetSafeHwnd()); }
    static CWnd* GetDesktopWindow() { return FromHandle(::GetDesktopWindow()); }
    static CWnd* WindowFromPoint(POINT point) { return FromHandle(::WindowFromPoint(point)); }
    // The top-level window that should own a modal one. When `top` is given and that owner has an enabled owner of its
    // own, the latter is disabled and stored there, for the caller to enable again.
    static CWnd* GetSafeOwner(CWnd* parent = nullptr, HWND* top = nullptr);

    // Controls

    int GetDlgCtrlID() const { return ::GetDlgCtrlID(m_hWnd); }
    CWnd* GetDlgItem(int id) const { return FromHandle(::GetDlgItem(m_hWnd, id)); }
    void SetDlgItemText(int id, const char* text) { ::SetDlgItemTextA(m_hWnd, id, text); }
    int GetDlgItemText(int id, CString& text) const;
    void CheckDlgButton(int id, UINT check) { ::CheckDlgButton(m_hWnd, id, check); }
    void CheckRadioButton(int first, int last, int checked) { ::CheckRadioButton(m_hWnd, first, last, checked); }
    UINT IsDlgButtonChecked(int id) const { return ::IsDlgButtonChecked(m_hWnd, id); }
    LRESULT SendDlgItemMessage(int id, UINT message, WPARAM w = 0, LPARAM l = 0)
    {
        return ::SendDlgItemMessageA(m_hWnd, id, message, w, l);
    }
    CWnd* GetNextDlgTabItem(CWnd* control, BOOL previous = FALSE) const
    {
        return FromHandle(::GetNextDlgTabItem(m_hWnd, control->GetSafeHwnd(), previous));
    }
    BOOL IsDialogMessage(MSG* message) { return ::IsDialogMessageA(m_hWnd, message); }
    BOOL UpdateData(BOOL saveAndValidate = TRUE);
    int MessageBox(const char* text, const char* caption = nullptr, UINT type = MB_OK);

    // Tooltips. While they are enabled, the thread's one tooltip control shows the tool that OnToolHitTest finds under
    // the pointer, and asks the tool's window for a callback text with TTN_NEEDTEXT.
    BOOL EnableToolTips(BOOL enable = TRUE);
    // The tool's id, or -1 for none. By default a tool is a child control, named by its id.
    virtual INT_PTR OnToolHitTest(CPoint point, TOOLINFO* tool) const;
    static void CancelToolTips(BOOL keys = FALSE);
    void FilterToolTipMessage(MSG* message);

    HWND m_hWnd = nullptr;

protected:
    // The innermost message that a window of this thread is handling.
    static const MSG* GetCurrentMessage();
    // Gives that message, as it came, to DefWindowProc.
    LRESULT Default();

    virtual LRESULT WindowProc(UINT message, WPARAM w, LPARAM l);
    virtual BOOL OnWndMsg(UINT message, WPARAM w, LPARAM l, LRESULT* result);
    // The window's own procedure, from before it was attached.
    virtual LRESULT DefWindowProc(UINT message, WPARAM w, LPARAM l);
    virtual BOOL OnCommand(WPARAM w, LPARAM l);
    virtual BOOL OnNotify(WPARAM w, LPARAM l, LRESULT* result);
    virtual BOOL OnChildNotify(UINT message, WPARAM w, LPARAM l, LRESULT* result);
    virtual void PostNcDestroy();
    virtual void DoDataExchange(CDataExchange* exchange);
    BOOL ReflectChildNotify(UINT message, WPARAM w, LPARAM l, LRESULT* result);
    static BOOL ReflectLastMsg(HWND child, LRESULT* result = nullptr);
    // IsDialogMessage for keyboard and mouse messages only.
    BOOL PreTranslateInput(MSG* message);

    // The default handlers. They pass on the message as it came, not their arguments.
    void OnActivate(UINT, CWnd*, BOOL) { Default(); }
    void OnActivateApp(BOOL, DWORD) { Default(); }
    void OnCancelMode() { Default(); }
    void OnCaptureChanged(CWnd*) { Default(); }
    void OnChar(UINT, UINT, UINT) { Default(); }
    void OnClose() { Default(); }
    void OnContextMenu(CWnd*, CPoint) { Default(); }
    int OnCreate(CREATESTRUCTA*) { return Default(); }
    HBRUSH OnCtlColor(CDC* dc, CWnd* control, UINT type);
    void OnDestroy() { Default(); }
    void OnDrawItem(int id, DRAWITEMSTRUCT* item);
    void OnEnable(BOOL) { Default(); }
    BOOL OnEraseBkgnd(CDC*) { return Default(); }
    UINT OnGetDlgCode() { return Default(); }
    void OnGetMinMaxInfo(MINMAXINFO*) { Default(); }
    void OnHScroll(UINT code, UINT position, CScrollBar* bar);
    void OnInitMenuPopup(CMenu*, UINT, BOOL) { Default(); }
    void OnKeyDown(UINT, UINT, UINT) { Default(); }
    void OnKeyUp(UINT, UINT, UINT) { Default(); }
    void OnKillFocus(CWnd*) { Default(); }
    void OnLButtonDblClk(UINT, CPoint) { Default(); }
    void OnLButtonDown(UINT, CPoint) { Default(); }
    void OnLButtonUp(UINT, CPoint) { Default(); }
    void OnMeasureItem(int id, MEASUREITEMSTRUCT* item);
    void OnMouseMove(UINT, CPoint) { Default(); }
    BOOL OnMouseWheel(UINT, short, CPoint) { return Default(); }
    void OnMove(int, int) { Default(); }
    BOOL OnNcActivate(BOOL) { return Default(); }
    void OnNcCalcSize(BOOL, NCCALCSIZE_PARAMS*) { Default(); }
    BOOL OnNcCreate(CREATESTRUCTA*) { return Default(); }
    void OnNcDestroy();
    LRESULT OnNcHitTest(CPoint) { return Default(); }
    void OnNcLButtonDown(UINT, CPoint) { Default(); }
    void OnNcPaint() { Default(); }
    void OnPaint() { Default(); }
    void OnPaletteChanged(CWnd*) { Default(); }
    BOOL OnQueryNewPalette() { return Default(); }
    void OnRButtonDown(UINT, CPoint) { Default(); }
    void OnRButtonUp(UINT, CPoint) { Default(); }
    BOOL OnSetCursor(CWnd*, UINT, UINT) { return Default(); }
    void OnSetFocus(CWnd*) { Default(); }
    void OnShowWindow(BOOL, UINT) { Default(); }
    void OnSize(UINT, int, int) { Default(); }
    void OnSizing(UINT, RECT*) { Default(); }
    void OnSysColorChange() { Default(); }
    void OnSysCommand(UINT, LPARAM) { Default(); }
    void OnSysKeyDown(UINT, UINT, UINT) { Default(); }
    void OnTimer(UINT_PTR) { Default(); }
    void OnVScroll(UINT code, UINT position, CScrollBar* bar) { OnHScroll(code, position, bar); }
    void OnWindowPosChanged(WINDOWPOS*) { Default(); }
    void OnWindowPosChanging(WINDOWPOS*) { Default(); }

    WNDPROC m_pfnSuper = nullptr;
    HWND m_hWndOwner = nullptr;
    int m_nModalResult = -1;
    bool m_bContinueModal = false;

    DECLARE_MESSAGE_MAP()

private:
    explicit CWnd(HWND placeInZOrder) : m_hWnd(placeInZOrder) {}
    void TakeOverProcedure();

    static LRESULT CALLBACK Procedure(HWND handle, UINT message, WPARAM w, LPARAM l);
    static LRESULT CALLBACK CreationHook(int code, WPARAM w, LPARAM l);
    friend AFX_API WNDPROC AfxGetAfxWndProc();
    friend AFX_API void AfxHookWindowCreate(CWnd* window);
};

AFX_API WNDPROC AfxGetAfxWndProc();
// Not in MFC, for window procedures other than CWnd's: runs the handler with the message as the thread's current one,
// and reports an exception that leaves it.
AFX_API LRESULT AfxHandleSentMessage(const MSG& message, LRESULT (*handler)(const MSG& message));
AFX_API const MSG& AfxGetLastSentMessage();
// Attaches the object to the next window that this thread creates.
AFX_API void AfxHookWindowCreate(CWnd* window);
// Ends the wait; FALSE when no window came.
AFX_API BOOL AfxUnhookWindowCreate();

// TRUE also when the class is there already.
AFX_API BOOL AfxRegisterClass(const WNDCLASSA* windowClass);
// Registers a class with these properties and gives its name, which stays valid.
AFX_API const char* AfxRegisterWndClass(UINT style, HCURSOR cursor = nullptr, HBRUSH background = nullptr,
                                        HICON icon = nullptr);
