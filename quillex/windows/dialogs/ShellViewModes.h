// The view modes of the file dialog's shell view, as the commands that choose them. Not exported.
#pragma once

#include <windows.h>

namespace qx::shellview
{

// The shell view's own control in the file dialog.
constexpr int kShellViewId = 1121;
// Sent to the file dialog after a mode command, so that it takes the new view into account.
constexpr int kRefreshCommand = 40966;

// The commands of Windows XP and Server 2003.
constexpr int kXpLargeIcons = 28713;
constexpr int kXpList = 28715;
constexpr int kXpDetails = 28716;
constexpr int kXpThumbnails = 28717;
constexpr int kXpTiles = 28718;
// Those of Windows Vista and later.
constexpr int kVistaDetails = 28747;
constexpr int kVistaTiles = 28748;
constexpr int kVistaExtraLargeIcons = 28749;
constexpr int kVistaMediumIcons = 28750;
constexpr int kVistaLargeIcons = 28751;
constexpr int kVistaSmallIcons = 28752;
constexpr int kVistaList = 28753;

// Which of the two sets of commands the shell understands; None on older systems.
enum class Commands
{
    None,
    WindowsXP,
    WindowsVista
};
Commands SystemCommands();

// The command of the list view of that set; 0 for None.
int ListCommand(Commands set);
// The mode that the shell view's list shows, in that set's commands; 0 without a list or for None.
int ReadViewMode(HWND shellView, Commands set);
// Sends the mode command to the shell view, and the refresh to the file dialog. Nothing for a mode of 0.
void ApplyViewMode(HWND shellView, HWND fileDialog, int mode);

} // namespace qx::shellview
