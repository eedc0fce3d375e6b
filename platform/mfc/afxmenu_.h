/*
 * Wraps a Win32 menu handle in an object whose inline methods pass m_hMenu on to the matching
 * Win32 calls. CreatePopupMenu puts its new handle in through Attach, and DestroyMenu takes the
 * handle out through Detach. The item methods return the Win32 result unchanged and do not check
 * for a missing handle first.
 */
#pragma once

#include <afx.h>

class CWnd;

// Owns its menu, unless FromHandle made it as a temporary.
class AFX_API CMenu : public CObject
{
    DECLARE_DYNCREATE(CMenu)
public:
    CMenu() = default;
    ~CMenu() override;

    static CMenu* FromHandle(HMENU menu);
    operator HMENU() const { return m_hMenu; }
    // May be called on a null pointer.
    HMENU GetSafeHmenu() const;

    BOOL Attach(HMENU menu);
    HMENU Detach();
    BOOL CreatePopupMenu() { return Attach(::CreatePopupMenu()); }
    BOOL LoadMenu(const char* name);
    BOOL LoadMenu(UINT id) { return LoadMenu(MAKEINTRESOURCEA(id)); }
    // Going through Detach takes the handle out of the object before the menu is destroyed.
    // Without a menu the result is FALSE and nothing is called.
    BOOL DestroyMenu() { return m_hMenu && ::DestroyMenu(Detach()); }

    BOOL AppendMenu(UINT flags, UINT_PTR id = 0, const char* text = nullptr)
    {
        return ::AppendMenuA(m_hMenu, flags, id, text);
    }
    // The flags decide how position is read: as a command id by default, as a zero-based position
    // with MF_BYPOSITION.
    BOOL InsertMenu(UINT position, UINT flags, UINT_PTR id = 0, const char* text = nullptr)
    {
        return ::InsertMenuA(m_hMenu, position, flags, id, text);
    }
    BOOL DeleteMenu(UINT position, UINT flags) { return ::DeleteMenu(m_hMenu, position, flags); }
    UINT CheckMenuItem(UINT item, UINT flags) { return ::CheckMenuItem(m_hMenu, item, flags); }
    UINT EnableMenuItem(UINT item, UINT flags) { return ::EnableMenuItem(m_hMenu, item, flags); }

    int GetMenuItemCount() const { return ::GetMenuItemCount(m_hMenu); }
    // An item that opens a submenu has no id and gives UINT(-1).
    UINT GetMenuItemID(int position) const { return ::GetMenuItemID(m_hMenu, position); }
    UINT GetMenuState(UINT item, UINT flags) const { return ::GetMenuState(m_hMenu, item, flags); }
    int GetMenuString(UINT item, CString& text, UINT flags) const;
    CMenu* GetSubMenu(int position) const { return FromHandle(::GetSubMenu(m_hMenu, position)); }
    // The caller fills in cbSize and fMask of info before the call.
    BOOL GetMenuItemInfo(UINT item, MENUITEMINFOA* info, BOOL byPosition = FALSE) const
    {
        return ::GetMenuItemInfoA(m_hMenu, item, byPosition, info);
    }
    BOOL SetMenuItemInfo(UINT item, const MENUITEMINFOA* info, BOOL byPosition = FALSE)
    {
        return ::SetMenuItemInfoA(m_hMenu, item, byPosition, info);
    }

    BOOL TrackPopupMenu(UINT flags, int x, int y, CWnd* owner, const RECT* unused = nullptr);
    BOOL TrackPopupMenuEx(UINT flags, int x, int y, CWnd* owner, TPMPARAMS* parameters);

    HMENU m_hMenu = nullptr;
};
