/*
 * Runs two small name dialogs with real button presses and checks their texts and the name each
 * gives back. The driver is set up before DoModal and works on the window while that call blocks;
 * the members are read after it returns.
 */
#include <quillex/resources/resource.h>
#include <quillex/windows/dialogs/NameDialogs.h>
#include <support/Support.h>

using namespace test;

TEST(AddNewDialog, NamesTheKindInCaptionAndLabel)
{
    const struct
    {
        const char* kind;
        const char* caption;
        const char* label;
    } cases[] = {{"singer", "Add new singer", "New singer name:"}, {"", "Add new", "New name:"}};
    // An empty kind drops its word from both texts together with the extra space.
    for (const auto& [kind, caption, label] : cases)
    {
        CAddNewDialog dialog;
        // Set before DoModal, since the caption and label are made from it when the window comes
        // up.
        dialog.m_strKind = kind;
        const ModalDriver driver([&](HWND window) {
            EXPECT_EQ(TextOf(window), caption);
            EXPECT_EQ(TextOf(::GetDlgItem(window, IDC_ADD_NEW_LABEL)), label);
            ::SetDlgItemTextA(window, IDC_ADD_NEW_NAME, "Ella");
            if (*kind)
                Snapshot("add-new-dialog", CaptureWindow(window));
            PressButton(window, IDOK);
        });
        EXPECT_EQ(dialog.DoModal(), IDOK) << kind;
        EXPECT_EQ(dialog.m_strName, "Ella");
    }
}

TEST(PresetNameDialog, RefusesOnlyAnEmptyName)
{
    MessageBoxes boxes;
    CPresetNameDialog dialog;
    const ModalDriver driver([&](HWND window) {
        EXPECT_EQ(TextOf(window), "Preset name");
        PressButton(window, IDOK);
        // The refusal is waited for, because the checks below need the message box to have come
        // and gone.
        EXPECT_TRUE(WaitUntil([&] { return !boxes.texts.empty(); }));
        EXPECT_TRUE(::IsWindowVisible(window));
        EXPECT_EQ(::GetFocus(), ::GetDlgItem(window, IDC_PRESET_NAME));
        Snapshot("preset-name-dialog", CaptureWindow(window));
        ::SetDlgItemTextA(window, IDC_PRESET_NAME, "   ");
        // Three blanks count as a name and come back untrimmed.
        PressButton(window, IDOK);
    });
    EXPECT_EQ(dialog.DoModal(), IDOK);
    EXPECT_EQ(dialog.m_strName, "   ");
    ASSERT_EQ(boxes.texts.size(), 1u);
    EXPECT_EQ(boxes.texts[0], "Preset name cannot be empty");
    EXPECT_EQ(boxes.types[0] & MB_ICONMASK, UINT(MB_ICONERROR));
}
