/*
 * Tests the helpers for links, message boxes, message pumping and application data folders. Links
 * go to a recording browser registered for the test, and boxes are either recorded or answered by
 * a driver. The pump is measured by the messages that reach a host window.
 */
#include <support/Browser.h>
#include <support/Support.h>

#include <quillex/foundation/Links.h>
#include <quillex/foundation/Shell.h>

namespace
{

// The id of the text in a system message box.
constexpr int kMessageBoxText = 0xFFFF;

TEST(Links, ReachTheRegisteredBrowserAsOneArgument)
{
    // The command quotes its placeholder, leaves it bare or has none; the browser must get the
    // same single argument each time.
    for (const char* registered : {" \"%1\" --dropped", " %1", ""})
    {
        const test::RecordingBrowser browser(registered);
        EXPECT_GT(OpenUrlInBrowser("qxunknown://a b\" --evil\t\\", SW_HIDE), 32u);
        EXPECT_EQ(browser.WaitForArguments(), "qxunknown://a%20b%22%20--evil%09\\\n") << registered;
    }
}

TEST(Links, StartNothingForASwitchOrWithoutACommand)
{
    {
        const test::RecordingBrowser browser;
        // When nothing is started, the third argument comes back as the result.
        EXPECT_EQ(OpenUrlWithHtmlHandler("--evil", SW_HIDE, 2), 2u);
        EXPECT_EQ(OpenUrlWithHtmlHandler("/evil", SW_HIDE, 2), 2u);
    }
    const test::RecordingBrowser withoutCommand(nullptr);
    EXPECT_EQ(OpenUrlWithHtmlHandler("cmd", SW_HIDE, 31), 31u);

    // Starts filled, to show that a failed read empties the buffer.
    char value[MAX_PATH] = "old";
    EXPECT_EQ(ReadRegDefault(HKEY_CLASSES_ROOT, "QuillexTestPage\\shell", value), ERROR_FILE_NOT_FOUND);
    EXPECT_STREQ(value, "");
}

TEST(MessageBoxes, DefaultToTheErrorIcon)
{
    test::MessageBoxes boxes(IDNO);
    // A type of -1 asks for the default; a given type is used unchanged, so MB_YESNO gets no icon.
    ShowErrorBox("first", -1);
    EXPECT_EQ(ShowErrorBox("second", MB_YESNO), IDNO);
    ShowMessageBoxId(1, UINT(-1));
    EXPECT_EQ(boxes.texts, (std::vector<CString>{"first", "second", ""}));
    EXPECT_EQ(boxes.types, (std::vector<UINT>{MB_ICONERROR, MB_YESNO, MB_ICONERROR}));
}

TEST(MessageBoxes, ShowAFileExceptionWithTheSystemsText)
{
    CString shown;
    // The box is modal, so it has to be read and closed from a callback while the call below
    // waits.
    const test::ModalDriver driver([&](HWND box) {
        shown = test::TextOf(::GetDlgItem(box, kMessageBoxText));
        test::PressButton(box, IDOK);
    });
    CFileException exception(CFileException::fileNotFound, ERROR_FILE_NOT_FOUND, "song.cdg");
    ShowFileExceptionBox(&exception);
    EXPECT_EQ(shown.Trim(), "song.cdg\nFile not found.");
}

TEST(PumpPendingMessages, HandlesOneMoreThanItsCountAndLeavesAQuitRequest)
{
    test::HostWindow host;
    for (int i = 0; i < 5; ++i)
        host.PostMessage(WM_APP);
    // A count of 0 handles one message and a count of 2 handles three, which makes four of the
    // five.
    PumpPendingMessages(0);
    EXPECT_EQ(host.messages.size(), 1u);
    PumpPendingMessages(2);
    EXPECT_EQ(host.messages.size(), 4u);

    host.Invalidate();
    PumpPendingMessages(100);
    EXPECT_FALSE(host.GetUpdateRect(nullptr));
    EXPECT_EQ(SetTimerFreeId(&host, 60'000), 1u);

    ::PostQuitMessage(7);
    PumpPendingMessages(100);
    MSG message{};
    // The quit message must still be queued for the main loop. Removing it here also keeps it from
    // later tests.
    EXPECT_TRUE(::PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE));
    EXPECT_EQ(message.message, UINT{WM_QUIT});
}

TEST(ShellFolders, CreateOneLevelBelowApplicationData)
{
    EXPECT_EQ(GetAppDataPath(), std::getenv("APPDATA"));
    // The order matters: the deep folder cannot be made while its parent is missing, and removing
    // the parent succeeds only if the last call made it.
    EXPECT_FALSE(test::FileExists(GetAppDataSubfolderPath("QuillexTest", false)));
    EXPECT_FALSE(test::FileExists(GetAppDataSubfolderPath("QuillexTest\\deep", true)));
    EXPECT_TRUE(::RemoveDirectoryA(GetAppDataSubfolderPath("QuillexTest", true)));
    EXPECT_TRUE(IsWinNT());
}

} // namespace
