#include "ShellViewModes.h"

#include <commctrl.h>

namespace qx::shellview
{

Commands SystemCommands()
{
    OSVERSIONINFOA version{};
    version.dwOSVersionInfoSize = sizeof version;
    if (!::GetVersionExA(&version) || version.dwPlatformId != VER_PLATFORM_WIN32_NT)
        return Commands::None;
    if (version.dwMajorVersion >= 6)
        return Commands::WindowsVista;
    return version.dwMajorVersion == 5 && version.dwMinorVersion >= 1 ? Commands::WindowsXP : Commands::None;
}

int ListCommand(Commands set)
{
    switch (set)
    {
    case Commands::WindowsXP:
        return kXpList;
    case Commands::WindowsVista:
        return kVistaList;
    default:
        return 0;
    }
}

namespace
{

// Icons and thumbnails share the icon view; only their spacing tells them apart.
int IconMode(Commands set, int spacing, int standard)
{
    if (set == Commands::WindowsXP)
        return spacing > standard ? kXpThumbnails : kXpLargeIcons;
    if (spacing > 2 * standard)
        return kVistaExtraLargeIcons;
    return spacing == standard ? kVistaMediumIcons : kVistaLargeIcons;
}

} // namespace

int ReadViewMode(HWND shellView, Commands set)
{
    const HWND list = shellView ? ::FindWindowExA(shellView, nullptr, WC_LISTVIEWA, nullptr) : nullptr;
    if (!list || set == Commands::None)
        return 0;
    const bool xp = set == Commands::WindowsXP;
    switch (::SendMessageA(list, LVM_GETVIEW, 0, 0))
    {
    case LV_VIEW_ICON:
        return IconMode(set, LOWORD(::SendMessageA(list, LVM_GETITEMSPACING, FALSE, 0)),
                        ::GetSystemMetrics(SM_CXICONSPACING));
    case LV_VIEW_DETAILS:
        return xp ? kXpDetails : kVistaDetails;
    case LV_VIEW_SMALLICON:
        return xp ? 0 : kVistaSmallIcons;
    case LV_VIEW_LIST:
        return xp ? kXpList : kVistaList;
    case LV_VIEW_TILE:
        return xp ? kXpTiles : kVistaTiles;
    default:
        return 0;
    }
}

void ApplyViewMode(HWND shellView, HWND fileDialog, int mode)
{
    if (!mode)
        return;
    ::SendMessageA(shellView, WM_COMMAND, mode, 0);
    ::SendMessageA(fileDialog, WM_COMMAND, kRefreshCommand, 0);
}

} // namespace qx::shellview
