/*
 * Drives the system's file dialog from a ModalDriver callback while DoModal runs. One test has a
 * name refused and then accepted, and compares the notifications and the parts of the chosen path.
 * The other cancels and checks that the owner is disabled only meanwhile.
 */
#include <afxdlgs.h>
#include <support/Support.h>

using namespace test;

namespace
{

// Refuses the first file name, and counts what the dialog told it.
struct Picky : CFileDialog
{
    Picky() : CFileDialog(TRUE, "txt", nullptr, OFN_HIDEREADONLY, "Texts (*.txt)|*.txt|All|*.*") {}

    void OnInitDone() override { ++initDone; }
    void OnFolderChange() override { folders.push_back(GetFolderPath()); }
    // A nonzero result keeps the dialog open, so the first call refuses and the second, returning
    // 0, accepts.
    BOOL OnFileNameOK() override { return ++checks == 1; }

    int initDone = 0, checks = 0;
    std::vector<CString> folders;
};

// The file dialog's own name box, whichever form it has.
void TypeName(HWND fileDialog, const char* name)
{
    ::SendMessageA(fileDialog, CDM_SETCONTROLTEXT, ::GetDlgItem(fileDialog, 1148) ? 1148 : 1152, LPARAM(name));
}

} // namespace

TEST(FileDialog, NotifiesTheObjectAndGivesTheChosenName)
{
    const TempFolder folder;
    WriteBytes(folder / "song.txt", "words");
    Picky dialog;
    // The structure keeps only the pointer, so the text must last until DoModal returns.
    dialog.m_ofn.lpstrInitialDir = folder.Path();
    const ModalDriver driver([&](HWND fileDialog) {
        // The object is attached to a child window inside the dialog, so the dialog itself is its
        // parent.
        EXPECT_EQ(dialog.GetParent()->GetSafeHwnd(), fileDialog);
        TypeName(fileDialog, "song.txt");
        PressButton(fileDialog, IDOK);
        // Waits for the refusal, so that the second press counts as a new attempt.
        EXPECT_TRUE(WaitUntil([&] { return dialog.checks == 1; }));
        EXPECT_TRUE(::IsWindowVisible(fileDialog)) << "the first name was refused";
        PressButton(fileDialog, IDOK);
    });
    EXPECT_EQ(dialog.DoModal(), IDOK);
    EXPECT_EQ(dialog.initDone, 1);
    EXPECT_EQ(dialog.folders, std::vector<CString>{folder.Path()});
    EXPECT_EQ(dialog.GetPathName(), folder / "song.txt");
    EXPECT_EQ(dialog.GetFileName(), "song.txt");
    EXPECT_EQ(dialog.GetFileExt(), "txt");
    EXPECT_EQ(dialog.GetFileTitle(), "song");
    EXPECT_FALSE(dialog.m_hWnd);
}

TEST(FileDialog, GivesCancelAndEnablesTheOwnerAgain)
{
    HostWindow owner;
    CFileDialog dialog(FALSE, nullptr, "draft.txt", OFN_OVERWRITEPROMPT, nullptr, &owner);
    const ModalDriver driver([&](HWND fileDialog) {
        EXPECT_EQ(::GetWindow(fileDialog, GW_OWNER), owner.m_hWnd);
        EXPECT_FALSE(owner.IsWindowEnabled());
        PressButton(fileDialog, IDCANCEL);
    });
    // The owner can be checked for being enabled only once DoModal has returned.
    EXPECT_EQ(dialog.DoModal(), IDCANCEL);
    EXPECT_TRUE(owner.IsWindowEnabled());
}
