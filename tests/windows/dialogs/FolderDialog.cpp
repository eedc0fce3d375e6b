/*
 * Drives real folder dialogs through their modal loops and checks the path they give back, the
 * typed paths they refuse and what they leave in the profile. All but the cancel test hand a step
 * to RunFolderDialog, which runs it against the file dialog and its child while DoModal blocks.
 * Paths and profile entries are read after DoModal has returned, because closing the dialog is
 * what settles them. The sections FolderHistory and XFolderDialog carry state from one dialog to
 * the next, so entries that a dialog should find are written before it is made.
 */
#include "Dialogs.h"

#include <quillex/resources/resource.h>
#include <quillex/windows/dialogs/XFolderDialog.h>

using namespace test;

namespace
{

constexpr int kShellDetailsCommand = 28716;

// A folder dialog whose driver step gets the file dialog and its child.
INT_PTR RunFolderDialog(CXFolderDialog& dialog, std::function<void(HWND fileDialog, HWND child)> step)
{
    // The driver must exist before DoModal, which returns only once the dialog has closed. The
    // step therefore has to end with a button that closes it. Capturing the step by reference is
    // enough because the driver is a local of the same call.
    const ModalDriver driver([&](HWND fileDialog) { step(fileDialog, ChildDialog(fileDialog)); });
    return dialog.DoModal();
}

} // namespace

// Two runs share one history. The first types two bad paths and then the good one, the second
// takes the good one again, so the profile at the end shows both that refusals leave nothing
// behind and that a repeated folder is stored once.
TEST(XFolderDialog, TakesATypedFolderOnlyWhenItIsOne)
{
    const TempFolder root;
    const CString songs = MakeFolder(root, "songs");
    WriteBytes(root / "plain.txt", "not a folder");
    // Declared outside the loop so that the count at the end covers both runs: two refusals in run
    // 0 and none in run 1.
    MessageBoxes boxes;
    for (int run = 0; run < 2; ++run)
    {
        CXFolderDialog dialog(root.Path());
        EXPECT_EQ(RunFolderDialog(dialog,
                                  [&](HWND fileDialog, HWND child) {
                                      EXPECT_EQ(TextOf(fileDialog), "Select Folder");
                                      const HWND combo = ::GetDlgItem(child, IDC_FOLDER_HISTORY);
                                      if (run == 0)
                                      {
                                          // The first name does not exist and the second exists
                                          // but is a file; both have to end in the same message.
                                          for (const char* refused : {"missing", "plain.txt"})
                                          {
                                              Type(combo, root / refused);
                                              ClickItem(child, IDOK);
                                              // A failed ASSERT leaves this lambda, so back() is
                                              // not called on an empty vector.
                                              ASSERT_FALSE(boxes.texts.empty());
                                              EXPECT_EQ(boxes.texts.back(),
                                                        "The folder '" + (root / refused) + "' isn't accessible.");
                                              // A refused OK keeps the dialog open, which is why
                                              // the same run can go on to type the next path.
                                              EXPECT_TRUE(::IsWindowVisible(fileDialog));
                                          }
                                          Snapshot("folder-dialog", CaptureWindow(fileDialog));
                                      }
                                      Type(combo, songs);
                                      if (run == 1)
                                      {
                                          // Leaving the combo goes into the typed folder.
                                          ::SetFocus(ShellList(fileDialog));
                                          // The shell may still be changing folders when SetFocus
                                          // returns, so the folder is polled and not read just
                                          // once.
                                          EXPECT_TRUE(WaitUntil([&] {
                                              // The buffer starts empty, so a call that fails
                                              // compares unequal to the folder and the wait goes
                                              // on.
                                              char shown[MAX_PATH] = "";
                                              ::SendMessageA(fileDialog, CDM_GETFOLDERPATH, sizeof shown,
                                                             LPARAM(shown));
                                              return CString(shown) == songs;
                                          }));
                                      }
                                      ClickItem(child, IDOK);
                                  }),
                  IDOK);
        EXPECT_EQ(dialog.GetPath(), songs);
    }
    EXPECT_EQ(boxes.texts.size(), 2u);
    // Both runs took the same folder, yet it stands in Folder0000 alone and Folder0001 stays
    // empty. The entry without a number holds the current text, apart from the numbered list.
    EXPECT_EQ(Profile("FolderHistory", "Folder0000"), songs);
    EXPECT_EQ(Profile("FolderHistory", "Folder0001"), "");
    EXPECT_EQ(Profile("FolderHistory", "Folder"), songs);
}

TEST(XFolderDialog, OffersTheSavedFoldersAndGoesIntoTheChosenOne)
{
    const TempFolder root;
    const CString first = MakeFolder(root, "first"), second = MakeFolder(root, "second");
    CWinApp* const app = AfxGetApp();
    // The entries must be there before the dialog loads its history. Their numbers give the order
    // of the list, and the folder of the middle one is never created.
    app->WriteProfileString("FolderHistory", "Folder0000", first);
    app->WriteProfileString("FolderHistory", "Folder0001", root / "gone");
    app->WriteProfileString("FolderHistory", "Folder0002", second);

    CXFolderDialog dialog(root.Path());
    dialog.SetTitle("Choose the song folder");
    EXPECT_EQ(RunFolderDialog(dialog,
                              [&](HWND fileDialog, HWND child) {
                                  EXPECT_EQ(TextOf(fileDialog), "Choose the song folder");
                                  // CB_SETCURSEL does not notify the parent, so the step itself
                                  // sends the CBN_SELENDOK that a user's choice would bring. Index
                                  // 1 is the second folder: the missing one was left out, and the
                                  // first sits at 0.
                                  const HWND combo = ::GetDlgItem(child, IDC_FOLDER_HISTORY);
                                  // A folder that has gone is not offered.
                                  EXPECT_EQ(::SendMessageA(combo, CB_GETCOUNT, 0, 0), 2);
                                  ::SendMessageA(combo, CB_SETCURSEL, 1, 0);
                                  ::SendMessageA(child, WM_COMMAND, MAKEWPARAM(IDC_FOLDER_HISTORY, CBN_SELENDOK),
                                                 LPARAM(combo));
                                  // Read with no wait, so the dialog has to be in the chosen
                                  // folder by the time the notification has been handled.
                                  char folder[MAX_PATH] = "";
                                  ::SendMessageA(fileDialog, CDM_GETFOLDERPATH, sizeof folder, LPARAM(folder));
                                  EXPECT_EQ(CString(folder), second);
                                  ClickItem(child, IDOK);
                              }),
              IDOK);
    EXPECT_EQ(dialog.GetPath(), second);
    // The chosen folder moves to the top: first, second becomes second, first. Folder0002 held the
    // second folder before and has to be emptied, or that folder would stand in the profile twice.
    EXPECT_EQ(Profile("FolderHistory", "Folder0000"), second);
    EXPECT_EQ(Profile("FolderHistory", "Folder0001"), first);
    EXPECT_EQ(Profile("FolderHistory", "Folder0002"), "");
}

TEST(XFolderDialog, GivesTheInitialFolderWhenCancelled)
{
    const TempFolder root;
    // BrowseForFolderEx makes and runs its own dialog, so the driver is used directly here. It
    // cancels at once.
    const ModalDriver driver([](HWND fileDialog) { PressButton(fileDialog, IDCANCEL); });
    // A cancelled call gives back the path it was started with, not an empty string.
    EXPECT_EQ(CXFolderDialog::BrowseForFolderEx(root.Path(), "Pick", nullptr), root.Path());
}

// A host that gives its own filter lets files show, and OK takes any existing path.
TEST(XFolderDialog, WithTheHostsFilterTakesAnExistingFile)
{
    const TempFolder root;
    const CString lyrics = root / "lyrics.txt";
    WriteBytes(lyrics, "la la");
    MessageBoxes boxes;
    // The filter pairs a label with a pattern, separated by bars, and ends with two bars. Without
    // a filter argument, the first test has a text file refused with a message.
    CXFolderDialog dialog(root.Path(), 0, nullptr, "Lyrics (*.txt)|*.txt||");
    EXPECT_EQ(RunFolderDialog(dialog,
                              [&](HWND, HWND child) {
                                  Type(::GetDlgItem(child, IDC_FOLDER_HISTORY), lyrics);
                                  ClickItem(child, IDOK);
                              }),
              IDOK);
    EXPECT_TRUE(boxes.texts.empty());
    EXPECT_EQ(dialog.GetPath(), lyrics);
    EXPECT_EQ(Profile("FolderHistory", "Folder0000"), lyrics);
}

// A file that the list shows selected wins over other text in the combo; with nothing selected the typed text wins,
// as the test of typed folders shows.
TEST(XFolderDialog, LetsTheSelectedItemWinOverTheTypedText)
{
    // Both files exist and either would be accepted, so the path that comes back shows which
    // source was used.
    const TempFolder root;
    const CString lyrics = root / "lyrics.txt", other = root / "other.txt";
    WriteBytes(lyrics, "la la");
    WriteBytes(other, "lo lo");
    MessageBoxes boxes;
    CXFolderDialog dialog(root.Path(), 0, nullptr, "Lyrics (*.txt)|*.txt||");
    EXPECT_EQ(RunFolderDialog(dialog,
                              [&](HWND fileDialog, HWND child) {
                                  const HWND list = ShellList(fileDialog),
                                             combo = ::GetDlgItem(child, IDC_FOLDER_HISTORY);
                                  // LVFI_STRING compares the whole item text, so the list has to
                                  // show names with their extension.
                                  LVFINDINFOA find{.flags = LVFI_STRING, .psz = "lyrics.txt"};
                                  // The start index -1 makes the search begin with the first item.
                                  const auto item = ::SendMessageA(list, LVM_FINDITEMA, WPARAM(-1), LPARAM(&find));
                                  // The mask names the state bits to change and the state gives
                                  // their new values; bits outside the mask stay as they are.
                                  LVITEMA selected{.state = LVIS_SELECTED | LVIS_FOCUSED,
                                                   .stateMask = LVIS_SELECTED | LVIS_FOCUSED};
                                  ::SendMessageA(list, LVM_SETITEMSTATE, item, LPARAM(&selected));
                                  // Selecting an item writes its full path into the combo. The
                                  // other path must be typed after this, or the selection would
                                  // overwrite it.
                                  EXPECT_EQ(TextOf(combo), lyrics);
                                  Type(combo, other);
                                  ClickItem(child, IDOK);
                                  // If OK did not close the dialog, Cancel does, so a failure
                                  // shows as a wrong result and DoModal does not block.
                                  if (::IsWindowVisible(fileDialog))
                                      PressButton(fileDialog, IDCANCEL);
                              }),
              IDOK);
    EXPECT_TRUE(boxes.texts.empty());
    EXPECT_EQ(dialog.GetPath(), lyrics);
    EXPECT_EQ(Profile("FolderHistory", "Folder0000"), lyrics);
}

TEST(XFolderDialog, KeepsTheViewModeOnlyWhenAskedTo)
{
    const TempFolder root;
    // The default -7 marks an entry that was never written and cannot be mistaken for 0, -1 or a
    // saved command.
    const auto viewMode = [] { return AfxGetApp()->GetProfileInt("XFolderDialog", "ViewMode", -7); };
    {
        CXFolderDialog dialog(root.Path());
        dialog.SetViewMode(-1);
        EXPECT_EQ(RunFolderDialog(dialog, [](HWND fileDialog, HWND) { PressButton(fileDialog, IDCANCEL); }), IDCANCEL);
    }
    // Read after the block, when the dialog object is gone and has had its chance to save. With -1
    // the profile stays untouched.
    EXPECT_EQ(viewMode(), -7);

    // The saved mode comes back at the first folder; the mode left is saved with the object.
    AfxGetApp()->WriteProfileInt("XFolderDialog", "ViewMode", kShellDetailsCommand);
    {
        CXFolderDialog dialog(root.Path());
        // Zero names no mode of its own, so the saved one is used and the list opens in details.
        dialog.SetViewMode(0);
        EXPECT_EQ(RunFolderDialog(dialog,
                                  [](HWND fileDialog, HWND) {
                                      EXPECT_EQ(ShellListView(fileDialog), LV_VIEW_DETAILS);
                                      ::SendMessageA(::GetDlgItem(fileDialog, 1121), WM_COMMAND, 28715, 0);
                                      EXPECT_EQ(ShellListView(fileDialog), LV_VIEW_LIST);
                                      // Cancel is enough here: the mode is kept even though no
                                      // folder was taken.
                                      PressButton(fileDialog, IDCANCEL);
                                  }),
                  IDCANCEL);
        // The step sent 28715 but 28753 comes back, so the mode reported is not simply the last
        // command sent.
        EXPECT_EQ(dialog.GetViewMode(), 28753) << "in the commands of this system's generation";
    }
    EXPECT_EQ(viewMode(), 28753);
}

TEST(XFolderDialog, RunsWithTheOlderStructureToo)
{
    const TempFolder root;
    // The child and its history combo have to come up under each of these settings, the detected
    // one included.
    for (const auto version : {XFILEDIALOG_OS_VERSION_4, XFILEDIALOG_OS_VERSION_5, XFILEDIALOG_AUTO_DETECT_OS_VERSION})
    {
        CXFolderDialog dialog(root.Path());
        dialog.SetOsVersion(version);
        EXPECT_EQ(RunFolderDialog(dialog,
                                  [&](HWND fileDialog, HWND child) {
                                      EXPECT_TRUE(::GetDlgItem(child, IDC_FOLDER_HISTORY));
                                      PressButton(fileDialog, IDCANCEL);
                                  }),
                  IDCANCEL)
            << version;
        // Whichever version was asked for, the member has the full structure size once DoModal has
        // returned.
        EXPECT_EQ(dialog.m_ofn.lStructSize, sizeof(OPENFILENAMEA));
    }
}
