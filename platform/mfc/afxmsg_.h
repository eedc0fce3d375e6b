// The entries of a message map. A handler is named as &Class::Member, must have exactly the signature that its
// entry expects, and is called virtually.
#pragma once

// The body sees `self`, the AFX_CALL `call`, and its parameters as `w` and `l`.
#define AFX_INVOKER(...)                                                                                               \
    [](CCmdTarget& target, AFX_CALL& call) -> bool {                                                                   \
        ThisClass& self = static_cast<ThisClass&>(target);                                                             \
        [[maybe_unused]] const WPARAM w = call.wParam;                                                                 \
        [[maybe_unused]] const LPARAM l = call.lParam;                                                                 \
        __VA_ARGS__;                                                                                                   \
        return true;                                                                                                   \
    }
// Builds one table entry, with the trailing comma that lets entries simply follow each other. The
// variable arguments become the body of the invoker, so a body may hold several statements and
// commas; its last statement needs no semicolon. The invoker reports true, meaning handled, unless
// the body itself returns false.
#define AFX_ENTRY(message, code, first, last, ...)                                                                     \
    {UINT(message), WORD(code), UINT(first), UINT(last), AFX_INVOKER(__VA_ARGS__)},
// The cast picks the matching function among overloads and also turns a pointer to a base class
// member into one of ThisClass. The outer parentheses are needed because .* binds more weakly than
// the argument list that follows each use.
#define AFX_MEMBER(Result, Parameters, handler) (self.*static_cast<Result(ThisClass::*) Parameters>(handler))

// Commands and control notifications

#define ON_CONTROL(code, id, handler) AFX_ENTRY(WM_COMMAND, code, id, id, AFX_MEMBER(void, (), handler)())
// Both ends belong to the range, and the handler learns which id it was called for: with first 100
// and last 109, a notification from control 104 calls handler(104).
#define ON_CONTROL_RANGE(code, first, last, handler)                                                                   \
    AFX_ENTRY(WM_COMMAND, code, first, last, AFX_MEMBER(void, (UINT), handler)(call.id))
// A command is a control entry whose code is CN_COMMAND, so its handler takes no arguments and
// returns nothing either.
#define ON_COMMAND(id, handler) ON_CONTROL(CN_COMMAND, id, handler)
#define ON_COMMAND_RANGE(first, last, handler) ON_CONTROL_RANGE(CN_COMMAND, first, last, handler)
// The extra data of such a call must be a CCmdUI. A handler that sets m_bContinueRouting makes the
// invoker return false, so that the search for a handler goes on. The exchange clears the flag at
// the same time; otherwise the next handler would seem to have asked for the same.
#define ON_UPDATE_COMMAND_UI_RANGE(first, last, handler)                                                               \
    AFX_ENTRY(WM_COMMAND, CN_UPDATE_COMMAND_UI, first, last, auto* ui = static_cast<CCmdUI*>(call.extra);              \
              AFX_MEMBER(void, (CCmdUI*), handler)(ui);                                                                \
              if (std::exchange(ui->m_bContinueRouting, FALSE)) return false)
#define ON_UPDATE_COMMAND_UI(id, handler) ON_UPDATE_COMMAND_UI_RANGE(id, id, handler)

// These entries differ only in their notification code. A handler shared by several controls that
// must know the id needs ON_CONTROL_RANGE instead.
#define ON_BN_CLICKED(id, handler) ON_CONTROL(BN_CLICKED, id, handler)
#define ON_EN_CHANGE(id, handler) ON_CONTROL(EN_CHANGE, id, handler)
#define ON_LBN_DBLCLK(id, handler) ON_CONTROL(LBN_DBLCLK, id, handler)
#define ON_LBN_SELCHANGE(id, handler) ON_CONTROL(LBN_SELCHANGE, id, handler)
#define ON_CBN_KILLFOCUS(id, handler) ON_CONTROL(CBN_KILLFOCUS, id, handler)
#define ON_CBN_SELCHANGE(id, handler) ON_CONTROL(CBN_SELCHANGE, id, handler)
#define ON_CBN_SELENDOK(id, handler) ON_CONTROL(CBN_SELENDOK, id, handler)

// Expands to two arguments with a comma between them, so it fits only inside an argument list. The
// extra data must be an AFX_NOTIFY; the handler gives its answer through pResult, not as a return
// value.
#define AFX_NOTIFY_ARGUMENTS static_cast<AFX_NOTIFY*>(call.extra)->pNMHDR, static_cast<AFX_NOTIFY*>(call.extra)->pResult
#define ON_NOTIFY(code, id, handler)                                                                                   \
    AFX_ENTRY(WM_NOTIFY, code, id, id, AFX_MEMBER(void, (NMHDR*, LRESULT*), handler)(AFX_NOTIFY_ARGUMENTS))
// The handler's BOOL is not the answer to the notification, which still goes through pResult.
// FALSE only makes the invoker return false, as if this entry had not handled it.
#define ON_NOTIFY_EX_RANGE(code, first, last, handler)                                                                 \
    AFX_ENTRY(WM_NOTIFY, code, first, last,                                                                            \
              if (!AFX_MEMBER(BOOL, (UINT, NMHDR*, LRESULT*), handler)(call.id, AFX_NOTIFY_ARGUMENTS)) return false)
// Even for a single id the handler has the id as its first parameter, unlike one for ON_NOTIFY.
#define ON_NOTIFY_EX(code, id, handler) ON_NOTIFY_EX_RANGE(code, id, id, handler)

// A control's own notifications, before its parent sees them. The parent sees them only after an _EX handler that
// returns FALSE.

#define ON_CONTROL_REFLECT(code, handler)                                                                              \
    AFX_ENTRY(WM_REFLECT_BASE + WM_COMMAND, code, 0, 0, AFX_MEMBER(void, (), handler)())
#define ON_CONTROL_REFLECT_EX(code, handler)                                                                           \
    AFX_ENTRY(WM_REFLECT_BASE + WM_COMMAND, code, 0, 0, if (!AFX_MEMBER(BOOL, (), handler)()) return false)
// Adding WM_REFLECT_BASE keeps a control's own notifications apart from the plain WM_NOTIFY that
// its child windows send to it. The ids are 0 because the control is handling its own notification
// and has none to choose between.
#define ON_NOTIFY_REFLECT(code, handler)                                                                               \
    AFX_ENTRY(WM_REFLECT_BASE + WM_NOTIFY, code, 0, 0,                                                                 \
              AFX_MEMBER(void, (NMHDR*, LRESULT*), handler)(AFX_NOTIFY_ARGUMENTS))
#define ON_NOTIFY_REFLECT_EX(code, handler)                                                                            \
    AFX_ENTRY(WM_REFLECT_BASE + WM_NOTIFY, code, 0, 0,                                                                 \
              if (!AFX_MEMBER(BOOL, (NMHDR*, LRESULT*), handler)(AFX_NOTIFY_ARGUMENTS)) return false)

// Any message, with its raw parameters

#define AFX_ON(message, ...) AFX_ENTRY(message, 0, 0, 0, __VA_ARGS__)
// The handler's return value becomes call.result. Entries that assign nothing leave call.result as
// it was before the invoker ran.
#define ON_MESSAGE(message, handler) AFX_ON(message, call.result = AFX_MEMBER(LRESULT, (WPARAM, LPARAM), handler)(w, l))
// RegisterWindowMessage gives the number only at run time, so the entry holds zeros and the
// address of the variable with the number. The variable must therefore outlive the map and be set
// before the message can be matched. AFX_ENTRY is not used because it has no place for this
// address.
#define ON_REGISTERED_MESSAGE(variable, handler)                                                                       \
    {0, 0, 0, 0, AFX_INVOKER(call.result = AFX_MEMBER(LRESULT, (WPARAM, LPARAM), handler)(w, l)), &variable},
// A thread message is posted, so no sender waits for a result and the handler returns none.
#define ON_THREAD_MESSAGE(message, handler) AFX_ON(message, AFX_MEMBER(void, (WPARAM, LPARAM), handler)(w, l))

// Window messages, with their parameters unpacked

#define AFX_WND(parameter) CWnd::FromHandle(reinterpret_cast<HWND>(parameter))
#define AFX_DC(parameter) CDC::FromHandle(reinterpret_cast<HDC>(parameter))
// Here and below the handler is called by its fixed name on self, not through AFX_MEMBER, so
// ThisClass must declare or inherit a function of that name which accepts these arguments.
#define AFX_ON_MOUSE(message, Handler) AFX_ON(message, self.Handler(UINT(w), CPoint(l)))
// The low word is the repeat count; the high word holds the scan code and key flags. With l =
// 0x001E0001 the handler gets a count of 1 and flags of 0x001E.
#define AFX_ON_KEY(message, Handler) AFX_ON(message, self.Handler(UINT(w), LOWORD(l), HIWORD(l)))
// The cast to short keeps negative thumb positions: a high word of 0xFFF6 arrives as -10, not
// 65526. For a window's own scroll bars l is zero, as there is no control.
#define AFX_ON_SCROLL(message, Handler)                                                                                \
    AFX_ON(message, self.Handler(LOWORD(w), short(HIWORD(w)), static_cast<CScrollBar*>(AFX_WND(l))))
// The WM_CTLCOLOR... messages are numbered in the order of the CTLCOLOR_ constants, so the
// difference is the control type: WM_CTLCOLORSTATIC is 0x138 and WM_CTLCOLORMSGBOX 0x132, which
// gives 6, CTLCOLOR_STATIC. This needs call.message to hold the number that Windows sent, not the
// WM_CTLCOLOR of the entry.
#define AFX_CTLCOLOR_TYPE (call.message - WM_CTLCOLORMSGBOX)

// The low word of w is the activation state and the high word tells whether the window is
// minimised; l is the other window involved.
#define ON_WM_ACTIVATE() AFX_ON(WM_ACTIVATE, self.OnActivate(LOWORD(w), AFX_WND(l), HIWORD(w)))
#define ON_WM_ACTIVATEAPP() AFX_ON(WM_ACTIVATEAPP, self.OnActivateApp(BOOL(w), DWORD(l)))
#define ON_WM_CANCELMODE() AFX_ON(WM_CANCELMODE, self.OnCancelMode())
#define ON_WM_CAPTURECHANGED() AFX_ON(WM_CAPTURECHANGED, self.OnCaptureChanged(AFX_WND(l)))
#define ON_WM_CHAR() AFX_ON_KEY(WM_CHAR, OnChar)
#define ON_WM_CLOSE() AFX_ON(WM_CLOSE, self.OnClose())
// The point is in screen coordinates, and is (-1, -1) when the menu was asked for from the
// keyboard.
#define ON_WM_CONTEXTMENU() AFX_ON(WM_CONTEXTMENU, self.OnContextMenu(AFX_WND(w), CPoint(l)))
// A result of -1 makes Windows destroy the window and the creation fail; 0 lets it go on.
#define ON_WM_CREATE() AFX_ON(WM_CREATE, call.result = self.OnCreate(reinterpret_cast<CREATESTRUCTA*>(l)))
#define ON_WM_CTLCOLOR()                                                                                               \
    AFX_ON(WM_CTLCOLOR, call.result = LRESULT(self.OnCtlColor(AFX_DC(w), AFX_WND(l), AFX_CTLCOLOR_TYPE)))
#define ON_WM_DESTROY() AFX_ON(WM_DESTROY, self.OnDestroy())
// The handler returns nothing, so the entry itself sets the TRUE that tells Windows the message
// was processed. WM_MEASUREITEM and WM_SIZING do the same.
#define ON_WM_DRAWITEM()                                                                                               \
    AFX_ON(WM_DRAWITEM, self.OnDrawItem(int(w), reinterpret_cast<DRAWITEMSTRUCT*>(l)); call.result = TRUE)
#define ON_WM_ENABLE() AFX_ON(WM_ENABLE, self.OnEnable(BOOL(w)))
#define ON_WM_ERASEBKGND() AFX_ON(WM_ERASEBKGND, call.result = self.OnEraseBkgnd(AFX_DC(w)))
#define ON_WM_GETDLGCODE() AFX_ON(WM_GETDLGCODE, call.result = self.OnGetDlgCode())
#define ON_WM_GETMINMAXINFO() AFX_ON(WM_GETMINMAXINFO, self.OnGetMinMaxInfo(reinterpret_cast<MINMAXINFO*>(l)))
#define ON_WM_HSCROLL() AFX_ON_SCROLL(WM_HSCROLL, OnHScroll)
#define ON_WM_INITMENUPOPUP()                                                                                          \
    AFX_ON(WM_INITMENUPOPUP, self.OnInitMenuPopup(CMenu::FromHandle(reinterpret_cast<HMENU>(w)), LOWORD(l), HIWORD(l)))
#define ON_WM_KEYDOWN() AFX_ON_KEY(WM_KEYDOWN, OnKeyDown)
#define ON_WM_KEYUP() AFX_ON_KEY(WM_KEYUP, OnKeyUp)
#define ON_WM_KILLFOCUS() AFX_ON(WM_KILLFOCUS, self.OnKillFocus(AFX_WND(w)))
#define ON_WM_LBUTTONDBLCLK() AFX_ON_MOUSE(WM_LBUTTONDBLCLK, OnLButtonDblClk)
#define ON_WM_LBUTTONDOWN() AFX_ON_MOUSE(WM_LBUTTONDOWN, OnLButtonDown)
#define ON_WM_LBUTTONUP() AFX_ON_MOUSE(WM_LBUTTONUP, OnLButtonUp)
#define ON_WM_MEASUREITEM()                                                                                            \
    AFX_ON(WM_MEASUREITEM, self.OnMeasureItem(int(w), reinterpret_cast<MEASUREITEMSTRUCT*>(l)); call.result = TRUE)
#define ON_WM_MOUSEMOVE() AFX_ON_MOUSE(WM_MOUSEMOVE, OnMouseMove)
// The wheel distance is signed: a notch towards the user has a high word of 0xFF88, which the cast
// turns into -120. The point is in screen coordinates, unlike that of the other client mouse
// messages.
#define ON_WM_MOUSEWHEEL()                                                                                             \
    AFX_ON(WM_MOUSEWHEEL, call.result = self.OnMouseWheel(LOWORD(w), short(HIWORD(w)), CPoint(l)))
// Positions are signed, since a window may lie left of or above the origin: 0xFFF8 becomes -8.
// ON_WM_SIZE can do without the cast, as a size is never negative.
#define ON_WM_MOVE() AFX_ON(WM_MOVE, self.OnMove(short(LOWORD(l)), short(HIWORD(l))))
#define ON_WM_NCACTIVATE() AFX_ON(WM_NCACTIVATE, call.result = self.OnNcActivate(BOOL(w)))
// When w is FALSE, l points to a single RECT, which coincides with rgrc[0]; the handler may then
// touch nothing else in the structure.
#define ON_WM_NCCALCSIZE() AFX_ON(WM_NCCALCSIZE, self.OnNcCalcSize(BOOL(w), reinterpret_cast<NCCALCSIZE_PARAMS*>(l)))
#define ON_WM_NCCREATE() AFX_ON(WM_NCCREATE, call.result = self.OnNcCreate(reinterpret_cast<CREATESTRUCTA*>(l)))
#define ON_WM_NCDESTROY() AFX_ON(WM_NCDESTROY, self.OnNcDestroy())
#define ON_WM_NCHITTEST() AFX_ON(WM_NCHITTEST, call.result = self.OnNcHitTest(CPoint(l)))
// Here w is a hit-test code rather than key flags, and the point is in screen coordinates.
#define ON_WM_NCLBUTTONDOWN() AFX_ON_MOUSE(WM_NCLBUTTONDOWN, OnNcLButtonDown)
#define ON_WM_NCPAINT() AFX_ON(WM_NCPAINT, self.OnNcPaint())
#define ON_WM_PAINT() AFX_ON(WM_PAINT, self.OnPaint())
#define ON_WM_PALETTECHANGED() AFX_ON(WM_PALETTECHANGED, self.OnPaletteChanged(AFX_WND(w)))
#define ON_WM_QUERYNEWPALETTE() AFX_ON(WM_QUERYNEWPALETTE, call.result = self.OnQueryNewPalette())
#define ON_WM_RBUTTONDOWN() AFX_ON_MOUSE(WM_RBUTTONDOWN, OnRButtonDown)
#define ON_WM_RBUTTONUP() AFX_ON_MOUSE(WM_RBUTTONUP, OnRButtonUp)
// Hit-test codes can be negative, such as HTERROR (-2), hence the cast to short. The high word is
// the mouse message that caused this one.
#define ON_WM_SETCURSOR() AFX_ON(WM_SETCURSOR, call.result = self.OnSetCursor(AFX_WND(w), short(LOWORD(l)), HIWORD(l)))
#define ON_WM_SETFOCUS() AFX_ON(WM_SETFOCUS, self.OnSetFocus(AFX_WND(w)))
#define ON_WM_SHOWWINDOW() AFX_ON(WM_SHOWWINDOW, self.OnShowWindow(BOOL(w), UINT(l)))
#define ON_WM_SIZE() AFX_ON(WM_SIZE, self.OnSize(UINT(w), LOWORD(l), HIWORD(l)))
#define ON_WM_SIZING() AFX_ON(WM_SIZING, self.OnSizing(UINT(w), reinterpret_cast<RECT*>(l)); call.result = TRUE)
#define ON_WM_SYSCOLORCHANGE() AFX_ON(WM_SYSCOLORCHANGE, self.OnSysColorChange())
// Windows uses the low four bits of w itself, so a handler must mask them before comparing: 0xF012
// & 0xFFF0 gives 0xF010, SC_MOVE.
#define ON_WM_SYSCOMMAND() AFX_ON(WM_SYSCOMMAND, self.OnSysCommand(UINT(w), l))
#define ON_WM_SYSKEYDOWN() AFX_ON_KEY(WM_SYSKEYDOWN, OnSysKeyDown)
// The timer id is passed at full width, because it is as wide as a pointer and UINT would cut it
// in a 64-bit program.
#define ON_WM_TIMER() AFX_ON(WM_TIMER, self.OnTimer(w))
#define ON_WM_VSCROLL() AFX_ON_SCROLL(WM_VSCROLL, OnVScroll)
#define ON_WM_WINDOWPOSCHANGED() AFX_ON(WM_WINDOWPOSCHANGED, self.OnWindowPosChanged(reinterpret_cast<WINDOWPOS*>(l)))
// Sent before the change takes effect, so what the handler writes into the WINDOWPOS alters the
// new position, size or order.
#define ON_WM_WINDOWPOSCHANGING()                                                                                      \
    AFX_ON(WM_WINDOWPOSCHANGING, self.OnWindowPosChanging(reinterpret_cast<WINDOWPOS*>(l)))

// A null brush leaves the choice to the parent.
#define ON_WM_CTLCOLOR_REFLECT()                                                                                       \
    AFX_ON(WM_REFLECT_BASE + WM_CTLCOLOR,                                                                              \
           if (!(call.result = LRESULT(self.CtlColor(AFX_DC(w), AFX_CTLCOLOR_TYPE)))) return false)
// The control is itself the scroll bar, so its handler gets no scroll bar argument.
#define ON_WM_HSCROLL_REFLECT() AFX_ON(WM_REFLECT_BASE + WM_HSCROLL, self.HScroll(LOWORD(w), short(HIWORD(w))))
#define ON_WM_VSCROLL_REFLECT() AFX_ON(WM_REFLECT_BASE + WM_VSCROLL, self.VScroll(LOWORD(w), short(HIWORD(w))))
