/*
 * Opens a file dialog in a given view mode, checks how its list looks and reads the mode left
 * after closing. The driver must wait for the list view to be attached before it uses it, because
 * the shell's list is not there from the start.
 */
#include "Dialogs.h"

#include <quillex/windows/dialogs/PersistOpenDlg.h>

using namespace test;

namespace
{

constexpr int kShellListCommand = 28715;

} // namespace

TEST(PersistOpenDlg, OpensInItsModeAndReportsTheOneLeft)
{
    const TempFolder root;
    WriteBytes(root / "song.cdg", "");
    const struct
    {
        int mode;
        int shown;
    } cases[] = {{28716, LV_VIEW_DETAILS}, {0, LV_VIEW_LIST}};
    for (const auto& [mode, shown] : cases)
    {
        CPersistOpenDlg dialog(TRUE, nullptr, nullptr, OFN_HIDEREADONLY, "Songs (*.cdg)|*.cdg||");
        dialog.m_ofn.lpstrInitialDir = root.Path();
        dialog.m_nViewMode = mode;
        const ModalDriver driver([&](HWND fileDialog) {
            EXPECT_TRUE(WaitUntil([&] { return dialog.m_wndListView.m_hWnd != nullptr; }));
            EXPECT_EQ(ShellListView(fileDialog), shown) << mode;
            // The mode is switched to list and back, so the one left at closing is the one asked
            // for.
            if (mode)
            {
                Snapshot("persist-open-dialog", CaptureWindow(fileDialog));
                EXPECT_EQ(dialog.m_wndListView.GetViewMode(), mode);
                EXPECT_TRUE(dialog.m_wndListView.SetViewMode(kShellListCommand));
                EXPECT_EQ(ShellListView(fileDialog), LV_VIEW_LIST);
                EXPECT_TRUE(dialog.m_wndListView.SetViewMode(mode));
            }
            else
            {
                // Zero is no command and is refused, leaving the view unchanged.
                EXPECT_FALSE(dialog.m_wndListView.SetViewMode(0));
            }
            PressButton(fileDialog, IDCANCEL);
        });
        EXPECT_EQ(dialog.DoModal(), IDCANCEL);
        // Opened with 0, the dialog reports the list mode it really showed, 28715.
        EXPECT_EQ(dialog.m_wndListView.m_nLastViewMode, mode ? mode : kShellListCommand);
    }
}
