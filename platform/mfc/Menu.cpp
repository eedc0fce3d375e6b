#include "State.h"

IMPLEMENT_DYNCREATE(CMenu, CObject)

CMenu::~CMenu()
{
    DestroyMenu();
}

CMenu* CMenu::FromHandle(HMENU menu)
{
    return HandleMap<CMenu>::Instance().FromHandle(menu, [](CMenu& object, HMENU value) { object.m_hMenu = value; });
}

HMENU CMenu::GetSafeHmenu() const
{
    return IsNull(this) ? nullptr : m_hMenu;
}

BOOL CMenu::Attach(HMENU menu)
{
    if (!menu)
        return FALSE;
    if (menu != m_hMenu)
        DestroyMenu();
    HandleMap<CMenu>::Instance().Set(m_hMenu = menu, this);
    return TRUE;
}

HMENU CMenu::Detach()
{
    HandleMap<CMenu>::Instance().Remove(m_hMenu, this);
    return std::exchange(m_hMenu, nullptr);
}

BOOL CMenu::LoadMenu(const char* name)
{
    return Attach(::LoadMenuA(AfxFindResourceHandle(name, RT_MENU), name));
}

int CMenu::GetMenuString(UINT item, CString& text, UINT flags) const
{
    const int length = ::GetMenuStringA(m_hMenu, item, nullptr, 0, flags);
    text.ReleaseBuffer(::GetMenuStringA(m_hMenu, item, text.GetBuffer(length), length + 1, flags));
    return text.GetLength();
}

BOOL CMenu::TrackPopupMenu(UINT flags, int x, int y, CWnd* owner, const RECT*)
{
    return TrackPopupMenuEx(flags, x, y, owner, nullptr);
}

BOOL CMenu::TrackPopupMenuEx(UINT flags, int x, int y, CWnd* owner, TPMPARAMS* parameters)
{
    return ::TrackPopupMenuEx(m_hMenu, flags, x, y, owner->GetSafeHwnd(), parameters);
}
