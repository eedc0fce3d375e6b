#include "TaskDialogTest.h"

TEST(TaskDialogProvider, IsUsedOnlyWhenAskedForAndPresent)
{
    CXTaskDialogMFCClient dialog;
    dialog.SetDefaultButton(42);
    dialog.SetDefaultRadioButton(43);
    EXPECT_EQ(dialog.DoModalEmulatedDLL(), HRESULT_FROM_WIN32(ERROR_MOD_NOT_FOUND));
    EXPECT_EQ(dialog.GetButtonClicked(), 0);

    char folder[MAX_PATH] = "";
    ::GetModuleFileNameA(nullptr, folder, MAX_PATH);
    *std::strrchr(folder, '\\') = '\0';
    ASSERT_TRUE(::SetDllDirectoryA(CString(folder) + "\\provider"));
    const qx::ScopeExit restore([] { ::SetDllDirectoryA(nullptr); });
    EXPECT_EQ(dialog.DoModalEmulatedDLL(), S_FALSE);
    EXPECT_EQ(dialog.GetButtonClicked(), 42);
    EXPECT_EQ(dialog.GetRadioButtonChecked(), 43);
    EXPECT_TRUE(dialog.GetVerificationFlagChecked());
}
