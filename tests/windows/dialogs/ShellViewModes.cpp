/*
 * Checks how a list view's view and icon spacing are turned into the menu commands of two system
 * generations. A plain window with the shell view's id takes the place of the shell's own, with a
 * real list view as its child; each row of the table sets the list up and reads it back for both
 * generations.
 */
#include <quillex/windows/dialogs/ShellViewModes.h>
#include <support/Support.h>

using namespace qx::shellview;
using namespace test;

TEST(ShellViewModes, ReadFromTheShellViewsList)
{
    HostWindow host;
    CWnd view;
    ASSERT_TRUE(view.Create(nullptr, "", WS_CHILD | WS_VISIBLE, CRect(0, 0, 400, 300), &host, kShellViewId));
    EXPECT_EQ(ReadViewMode(view, Commands::WindowsXP), 0) << "no list";
    const HWND list =
        ::CreateWindowExA(0, WC_LISTVIEWA, "", WS_CHILD | WS_VISIBLE, 0, 0, 400, 300, view, nullptr, nullptr, nullptr);
    ASSERT_TRUE(list);

    // The system's icon spacing is the yardstick, so the rows hold at any screen setting.
    const int c = ::GetSystemMetrics(SM_CXICONSPACING);
    // With c at 75, the newer generation gives large icons at 65, medium at exactly 75, large
    // again up to 150 and extra large at 151. The older one gives thumbnails for anything above
    // 75, and 0 for small icons.
    const struct
    {
        DWORD view;
        int spacing;
        int xp, vista;
    } cases[] = {
        {LV_VIEW_ICON, c, kXpLargeIcons, kVistaMediumIcons},
        {LV_VIEW_ICON, c - 10, kXpLargeIcons, kVistaLargeIcons},
        {LV_VIEW_ICON, c + 10, kXpThumbnails, kVistaLargeIcons},
        {LV_VIEW_ICON, 2 * c, kXpThumbnails, kVistaLargeIcons},
        {LV_VIEW_ICON, 2 * c + 1, kXpThumbnails, kVistaExtraLargeIcons},
        {LV_VIEW_DETAILS, c, kXpDetails, kVistaDetails},
        {LV_VIEW_SMALLICON, c, 0, kVistaSmallIcons},
        {LV_VIEW_LIST, c, kXpList, kVistaList},
    };
    // Wine's list view has no tile view, so that row of the table is not shown here.
    for (const auto& [mode, spacing, xp, vista] : cases)
    {
        ASSERT_EQ(::SendMessageA(list, LVM_SETVIEW, mode, 0), 1);
        ::SendMessageA(list, LVM_SETICONSPACING, 0, MAKELPARAM(spacing, 80));
        // Makes sure that the list took the spacing; otherwise the row would test another case.
        ASSERT_EQ(LOWORD(::SendMessageA(list, LVM_GETITEMSPACING, FALSE, 0)), spacing);
        EXPECT_EQ(ReadViewMode(view, Commands::WindowsXP), xp) << mode << " " << spacing;
        EXPECT_EQ(ReadViewMode(view, Commands::WindowsVista), vista) << mode << " " << spacing;
        EXPECT_EQ(ReadViewMode(view, Commands::None), 0);
    }
    EXPECT_EQ(ListCommand(Commands::WindowsXP), kXpList);
    EXPECT_EQ(ListCommand(Commands::WindowsVista), kVistaList);
    EXPECT_EQ(ListCommand(Commands::None), 0);
}
