#pragma once

#include <quillex/Export.h>

#include <afxwin.h>

#include <concepts>

// Lets an object that is no CWnd see, change or swallow the messages of a window. Several hooks on one window form a
// chain, the latest first. A hook ends with its object or its window, and never sees WM_NCDESTROY. For the UI thread
// only: the process shares the record of the chains.
class QUILLEX_API CSubclassWnd : public CObject
{
    DECLARE_DYNAMIC(CSubclassWnd)
public:
    CSubclassWnd();
    ~CSubclassWnd() override;

    // Leaves the window hooked so far; null does only that. FALSE, and no change, for a handle that is no window.
    BOOL HookWindow(HWND window);
    // A template, so that a plain null still means the handle.
    template <std::derived_from<CWnd> Window>
    BOOL HookWindow(const Window* window)
    {
        return HookWindow(window->GetSafeHwnd());
    }
    BOOL IsHooked() const { return m_hWnd != nullptr; }

    // Passes the message on to the next hook or, after the last, to the window's own procedure.
    virtual LRESULT WindowProc(UINT message, WPARAM w, LPARAM l);

protected:
    // Passes on the message being handled, as it came.
    LRESULT Default();

    HWND m_hWnd = nullptr;

private:
    void AddSubclassWndToChain(HWND window);
    void UnhookSubclassWnd();
    static LRESULT CALLBACK SubclassHookWndProc(HWND window, UINT message, WPARAM w, LPARAM l);

    // The window's procedure before its first hook.
    WNDPROC m_pOldWndProc = nullptr;
    CSubclassWnd* m_pNext = nullptr;
};
