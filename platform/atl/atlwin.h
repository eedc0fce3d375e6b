// Small window and dialog templates: a window object that subclasses a control or runs a dialog, a message map
// written as one function, and reflection of child notifications back to the child that sent them.
//
// An object is found from its window through a window property, so nothing is generated at run time. Everything runs
// on the thread that owns the window.
#pragma once

#include "atlbase.h"

// Reflected messages (OCM_*): a parent sends the child its own notification, shifted by OCM__BASE.
#include <olectl.h>

#include <utility>

// A window handle with a few of the calls made on it.
class CWindow
{
public:
    CWindow(HWND window = nullptr) : m_hWnd(window) {}
    operator HWND() const { return m_hWnd; }

    LRESULT SendMessage(UINT message, WPARAM w = 0, LPARAM l = 0) const
    {
        return ::SendMessageA(m_hWnd, message, w, l);
    }
    BOOL PostMessage(UINT message, WPARAM w = 0, LPARAM l = 0) const { return ::PostMessageA(m_hWnd, message, w, l); }
    HWND GetDlgItem(int id) const { return ::GetDlgItem(m_hWnd, id); }
    BOOL IsWindow() const { return ::IsWindow(m_hWnd); }
    BOOL ShowWindow(int command) const { return ::ShowWindow(m_hWnd, command); }
    BOOL Invalidate(BOOL erase = TRUE) const { return m_hWnd && ::InvalidateRect(m_hWnd, nullptr, erase); }
    BOOL GetClientRect(RECT* rect) const { return ::GetClientRect(m_hWnd, rect); }
    BOOL GetWindowRect(RECT* rect) const { return ::GetWindowRect(m_hWnd, rect); }
    DWORD GetStyle() const { return ::GetWindowLongA(m_hWnd, GWL_STYLE); }
    BOOL SetWindowText(const char* text) const { return ::SetWindowTextA(m_hWnd, text); }
    HWND SetFocus() const { return ::SetFocus(m_hWnd); }

    HWND m_hWnd;
};

template <DWORD style = 0, DWORD exStyle = 0>
class CWinTraits
{
public:
    static DWORD GetWndStyle(DWORD given) { return given ? given : style; }
    static DWORD GetWndExStyle(DWORD given) { return given ? given : exStyle; }
};

using CControlWinTraits = CWinTraits<WS_CHILD | WS_VISIBLE | WS_CLIPCHILDREN | WS_CLIPSIBLINGS, 0>;

// The one function into which a message map compiles. TRUE when the map took the message; `result` is its answer.
class CMessageMap
{
public:
    virtual BOOL ProcessWindowMessage(HWND window, UINT message, WPARAM w, LPARAM l, LRESULT& result,
                                      DWORD mapId = 0) = 0;

protected:
    ~CMessageMap() = default;
};

// What a window object shares with a dialog object: the message being handled, and reflection.
template <class TBase = CWindow>
class CWindowImplRoot : public TBase, public CMessageMap
{
public:
    virtual ~CWindowImplRoot() = default;

    // For a parent: sends the child that a notification comes from the reflected form of it. `handled` is cleared
    // where no child can be named.
    LRESULT ReflectNotifications(UINT message, WPARAM w, LPARAM l, BOOL& handled)
    {
        const HWND child = SenderOf(message, w, l);
        if (!child)
        {
            handled = FALSE;
            return 1;
        }
        return ::SendMessageA(child, OCM__BASE + message, w, l);
    }

    // For a child: what the control itself would answer to a reflected message that no handler took.
    static BOOL DefaultReflectionHandler(HWND window, UINT message, WPARAM w, LPARAM l, LRESULT& result)
    {
        switch (message)
        {
        case OCM_COMMAND:
        case OCM_NOTIFY:
        case OCM_PARENTNOTIFY:
        case OCM_DRAWITEM:
        case OCM_MEASUREITEM:
        case OCM_COMPAREITEM:
        case OCM_DELETEITEM:
        case OCM_VKEYTOITEM:
        case OCM_CHARTOITEM:
        case OCM_HSCROLL:
        case OCM_VSCROLL:
        case OCM_CTLCOLORBTN:
        case OCM_CTLCOLORDLG:
        case OCM_CTLCOLOREDIT:
        case OCM_CTLCOLORLISTBOX:
        case OCM_CTLCOLORMSGBOX:
        case OCM_CTLCOLORSCROLLBAR:
        case OCM_CTLCOLORSTATIC:
            break;
        default:
            return FALSE;
        }
        result = ::DefWindowProcA(window, message - OCM__BASE, w, l);
        return TRUE;
    }

protected:
    // An exception cannot pass through the system's frames; a message whose handler throws is left to the default.
    static BOOL Dispatch(CMessageMap& map, HWND window, UINT message, WPARAM w, LPARAM l, LRESULT& result) noexcept
    {
        try
        {
            return map.ProcessWindowMessage(window, message, w, l, result, 0);
        }
        catch (...)
        {
            result = 0;
            return FALSE;
        }
    }

    // With the message as the current one while its handler runs.
    BOOL DispatchAsCurrent(HWND window, UINT message, WPARAM w, LPARAM l, LRESULT& result)
    {
        MSG current{window, message, w, l, 0, {}};
        const MSG* const outer = std::exchange(m_pCurrentMsg, &current);
        const BOOL handled = Dispatch(*this, window, message, w, l, result);
        m_pCurrentMsg = outer;
        return handled;
    }

    const MSG* m_pCurrentMsg = nullptr;

    static constexpr char kObjectProperty[] = "QuillexAtlObject";

private:
    HWND SenderOf(UINT message, WPARAM w, LPARAM l) const
    {
        switch (message)
        {
        case WM_COMMAND:
            return reinterpret_cast<HWND>(l);
        case WM_NOTIFY:
            return reinterpret_cast<const NMHDR*>(l)->hwndFrom;
        case WM_PARENTNOTIFY:
            switch (LOWORD(w))
            {
            case WM_CREATE:
            case WM_DESTROY:
                return reinterpret_cast<HWND>(l);
            default:
                return ::GetDlgItem(this->m_hWnd, HIWORD(w));
            }
        case WM_DRAWITEM:
            return w ? reinterpret_cast<const DRAWITEMSTRUCT*>(l)->hwndItem : nullptr;
        case WM_MEASUREITEM:
            return w ? ::GetDlgItem(this->m_hWnd, reinterpret_cast<const MEASUREITEMSTRUCT*>(l)->CtlID) : nullptr;
        case WM_COMPAREITEM:
            return w ? reinterpret_cast<const COMPAREITEMSTRUCT*>(l)->hwndItem : nullptr;
        case WM_DELETEITEM:
            return w ? reinterpret_cast<const DELETEITEMSTRUCT*>(l)->hwndItem : nullptr;
        case WM_VKEYTOITEM:
        case WM_CHARTOITEM:
        case WM_HSCROLL:
        case WM_VSCROLL:
        case WM_CTLCOLORBTN:
        case WM_CTLCOLORDLG:
        case WM_CTLCOLOREDIT:
        case WM_CTLCOLORLISTBOX:
        case WM_CTLCOLORMSGBOX:
        case WM_CTLCOLORSCROLLBAR:
        case WM_CTLCOLORSTATIC:
            return reinterpret_cast<HWND>(l);
        default:
            return nullptr;
        }
    }
};

// A window object over an existing control: SubclassWindow puts it in front of the control's own procedure, to which
// DefWindowProc passes what the map does not take.
template <class TBase = CWindow, class TWinTraits = CControlWinTraits>
class CWindowImplBaseT : public CWindowImplRoot<TBase>
{
public:
    using CWindowImplRoot<TBase>::kObjectProperty;

    CWindowImplBaseT() = default;
    // A copy is not attached to the window of the original.
    CWindowImplBaseT(const CWindowImplBaseT&) : CWindowImplRoot<TBase>() {}
    CWindowImplBaseT& operator=(const CWindowImplBaseT&) { return *this; }
    ~CWindowImplBaseT() override { UnsubclassWindow(); }

    static DWORD GetWndStyle(DWORD style) { return TWinTraits::GetWndStyle(style); }
    static DWORD GetWndExStyle(DWORD exStyle) { return TWinTraits::GetWndExStyle(exStyle); }

    BOOL SubclassWindow(HWND window)
    {
        if (this->m_hWnd || !::IsWindow(window) || ::GetPropA(window, kObjectProperty))
            return FALSE;
        if (!::SetPropA(window, kObjectProperty, this))
            return FALSE;
        const auto previous = reinterpret_cast<WNDPROC>(
            ::SetWindowLongPtrA(window, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(GetWindowProc())));
        if (!previous)
        {
            ::RemovePropA(window, kObjectProperty);
            return FALSE;
        }
        m_pfnSuperWindowProc = previous;
        this->m_hWnd = window;
        return TRUE;
    }

    // Gives the control back its own procedure. Null when another has been put in front since.
    HWND UnsubclassWindow()
    {
        const HWND window = this->m_hWnd;
        if (!window || !::IsWindow(window))
        {
            this->m_hWnd = nullptr;
            return nullptr;
        }
        if (reinterpret_cast<WNDPROC>(::GetWindowLongPtrA(window, GWLP_WNDPROC)) != GetWindowProc())
            return nullptr;
        ::SetWindowLongPtrA(window, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(m_pfnSuperWindowProc));
        ::RemovePropA(window, kObjectProperty);
        m_pfnSuperWindowProc = ::DefWindowProcA;
        this->m_hWnd = nullptr;
        return window;
    }

    LRESULT DefWindowProc(UINT message, WPARAM w, LPARAM l)
    {
        return ::CallWindowProcA(m_pfnSuperWindowProc, this->m_hWnd, message, w, l);
    }
    LRESULT DefWindowProc()
    {
        const MSG* const current = this->m_pCurrentMsg;
        return current ? DefWindowProc(current->message, current->wParam, current->lParam) : 0;
    }

    virtual WNDPROC GetWindowProc() { return WindowProc; }
    virtual void OnFinalMessage(HWND) {}

    static LRESULT CALLBACK WindowProc(HWND window, UINT message, WPARAM w, LPARAM l)
    {
        auto* const self = static_cast<CWindowImplBaseT*>(::GetPropA(window, kObjectProperty));
        if (!self)
            return ::DefWindowProcA(window, message, w, l);
        LRESULT result = 0;
        const BOOL handled = self->DispatchAsCurrent(window, message, w, l, result);
        if (!handled)
            result = self->DefWindowProc(message, w, l);
        if (message == WM_NCDESTROY)
        {
            // The window goes; the object stays its owner's.
            const WNDPROC super = self->m_pfnSuperWindowProc;
            ::SetWindowLongPtrA(window, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(super));
            ::RemovePropA(window, kObjectProperty);
            self->m_pfnSuperWindowProc = ::DefWindowProcA;
            self->m_hWnd = nullptr;
            self->OnFinalMessage(window);
        }
        return result;
    }

protected:
    WNDPROC m_pfnSuperWindowProc = ::DefWindowProcA;
};

template <class T, class TBase = CWindow, class TWinTraits = CControlWinTraits>
class CWindowImpl : public CWindowImplBaseT<TBase, TWinTraits>
{};

// A dialog object. The system's dialog code creates the window; the object is attached at the first message that
// reaches the dialog procedure.
template <class TBase = CWindow>
class CDialogImplBaseT : public CWindowImplRoot<TBase>
{
public:
    using CWindowImplRoot<TBase>::kObjectProperty;

    virtual DLGPROC GetDialogProc() { return DialogProc; }
    virtual void OnFinalMessage(HWND) {}

    BOOL EndDialog(int result) { return ::EndDialog(this->m_hWnd, result); }

    // Runs an in-memory template modally; -1 when the dialog cannot be made.
    INT_PTR DoModalIndirect(HINSTANCE module, const DLGTEMPLATE* dialogTemplate, HWND owner, LPARAM initParam = 0)
    {
        CreatingObject() = this;
        const INT_PTR result = ::DialogBoxIndirectParamA(module, dialogTemplate, owner, StartDialogProc, initParam);
        CreatingObject() = nullptr;
        return result;
    }

    static INT_PTR CALLBACK StartDialogProc(HWND window, UINT message, WPARAM w, LPARAM l)
    {
        CDialogImplBaseT* const self = std::exchange(CreatingObject(), nullptr);
        if (!self)
            return FALSE;
        self->m_hWnd = window;
        ::SetPropA(window, kObjectProperty, self);
        const DLGPROC procedure = self->GetDialogProc();
        ::SetWindowLongPtrA(window, DWLP_DLGPROC, reinterpret_cast<LONG_PTR>(procedure));
        return procedure(window, message, w, l);
    }

    static INT_PTR CALLBACK DialogProc(HWND window, UINT message, WPARAM w, LPARAM l)
    {
        auto* const self = static_cast<CDialogImplBaseT*>(::GetPropA(window, kObjectProperty));
        if (!self)
            return FALSE;
        LRESULT result = 0;
        const BOOL handled = self->DispatchAsCurrent(window, message, w, l, result);
        if (message == WM_NCDESTROY)
        {
            ::RemovePropA(window, kObjectProperty);
            self->m_hWnd = nullptr;
            self->OnFinalMessage(window);
            return FALSE;
        }
        if (!handled)
            return FALSE;
        switch (message)
        {
        // These answer through the procedure's own result.
        case WM_COMPAREITEM:
        case WM_VKEYTOITEM:
        case WM_CHARTOITEM:
        case WM_INITDIALOG:
        case WM_QUERYDRAGICON:
        case WM_CTLCOLORMSGBOX:
        case WM_CTLCOLOREDIT:
        case WM_CTLCOLORLISTBOX:
        case WM_CTLCOLORBTN:
        case WM_CTLCOLORDLG:
        case WM_CTLCOLORSCROLLBAR:
        case WM_CTLCOLORSTATIC:
            return result;
        default:
            ::SetWindowLongPtrA(window, DWLP_MSGRESULT, result);
            return TRUE;
        }
    }

private:
    static CDialogImplBaseT*& CreatingObject()
    {
        static thread_local CDialogImplBaseT* object = nullptr;
        return object;
    }
};

template <class T, class TBase = CWindow>
class CDialogImpl : public CDialogImplBaseT<TBase>
{};

// Message maps. Each handler has the form LRESULT Handler(UINT message, WPARAM w, LPARAM l, BOOL& handled); it
// finds `handled` set and clears it to let the message go on.
#define BEGIN_MSG_MAP(Class)                                                                                           \
public:                                                                                                                \
    BOOL ProcessWindowMessage(HWND hWnd, UINT uMsg, WPARAM wParam, LPARAM lParam, LRESULT& lResult,                    \
                              DWORD dwMsgMapID = 0) override                                                           \
    {                                                                                                                  \
        BOOL bHandled = TRUE;                                                                                          \
        (void)hWnd;                                                                                                    \
        (void)dwMsgMapID;                                                                                              \
        (void)bHandled;

#define MESSAGE_HANDLER(message, handler)                                                                              \
    if (uMsg == (message))                                                                                             \
    {                                                                                                                  \
        bHandled = TRUE;                                                                                               \
        lResult = handler(uMsg, wParam, lParam, bHandled);                                                             \
        if (bHandled)                                                                                                  \
            return TRUE;                                                                                               \
    }

#define MESSAGE_RANGE_HANDLER(first, last, handler)                                                                    \
    if (uMsg >= (first) && uMsg <= (last))                                                                             \
    {                                                                                                                  \
        bHandled = TRUE;                                                                                               \
        lResult = handler(uMsg, wParam, lParam, bHandled);                                                             \
        if (bHandled)                                                                                                  \
            return TRUE;                                                                                               \
    }

#define NOTIFY_CODE_HANDLER(notifyCode, handler)                                                                       \
    if (uMsg == WM_NOTIFY && reinterpret_cast<const NMHDR*>(lParam)->code == UINT(notifyCode))                         \
    {                                                                                                                  \
        bHandled = TRUE;                                                                                               \
        lResult = handler(int(wParam), reinterpret_cast<NMHDR*>(lParam), bHandled);                                    \
        if (bHandled)                                                                                                  \
            return TRUE;                                                                                               \
    }

#define REFLECT_NOTIFICATIONS()                                                                                        \
    {                                                                                                                  \
        bHandled = TRUE;                                                                                               \
        lResult = this->ReflectNotifications(uMsg, wParam, lParam, bHandled);                                          \
        if (bHandled)                                                                                                  \
            return TRUE;                                                                                               \
    }

#define DEFAULT_REFLECTION_HANDLER()                                                                                   \
    if (this->DefaultReflectionHandler(hWnd, uMsg, wParam, lParam, lResult))                                           \
        return TRUE;

#define END_MSG_MAP()                                                                                                  \
    return FALSE;                                                                                                      \
    }
