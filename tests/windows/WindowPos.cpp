/*
 * Checks that a window's rectangle survives a trip through the application's profile, and that a
 * stored rectangle which does not qualify leaves the window where it was. Windows here start at
 * (100, 100, 300, 200) unless told otherwise, so an untouched one is easy to tell from a moved
 * one. Store writes the profile entries directly to set up odd rectangles, and the last test runs
 * a helper program so that the values must pass between processes.
 */
#include <quillex/imaging/DCHelpers.h>
#include <quillex/windows/Monitors.h>
#include <quillex/windows/WindowPos.h>

#include <platform/base/Scoped.h>
#include <support/Support.h>

namespace
{

constexpr char kSection[] = "Windows";

struct Window : CWnd
{
    explicit Window(const CRect& rect = {100, 100, 300, 200})
    {
        EXPECT_TRUE(CreateEx(WS_EX_TOOLWINDOW, nullptr, "", WS_POPUP, rect, nullptr, 0));
    }
    ~Window() override { DestroyWindow(); }

    CRect Rect() const { return CWindowRect(this); }
};

// The value -9999 leaves its entry unwritten. An entry from an earlier call with the same name
// would then remain, so each case needs its own name.
void Store(const char* name, int left, int top, int right, int bottom)
{
    const int values[] = {left, top, right, bottom};
    const char* const sides[] = {"_left", "_top", "_right", "_bottom"};
    for (int side = 0; side < 4; ++side)
        if (values[side] != -9999)
            AfxGetApp()->WriteProfileInt(kSection, CString(name) + sides[side], values[side]);
}

// The command is taken by value because CreateProcessA wants a writable buffer. A program that
// does not start gives DWORD(-1), and one still running at the deadline gives STILL_ACTIVE, so
// neither passes for success.
DWORD ExitCodeOf(CString command)
{
    STARTUPINFOA startup{sizeof startup};
    PROCESS_INFORMATION started{};
    if (!::CreateProcessA(nullptr, command.GetBuffer(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup,
                          &started))
        return DWORD(-1);
    const qx::UniqueHandle process(started.hProcess), thread(started.hThread);
    ::WaitForSingleObject(process.Get(), test::kDeadline);
    DWORD code = STILL_ACTIVE;
    ::GetExitCodeProcess(process.Get(), &code);
    return code;
}

} // namespace

TEST(WindowPos, StoresTheRectangleAndRestoresItInTheWorkArea)
{
    const Window stored({50, 60, 350, 260});
    StoreWindowPos(kSection, "Main", const_cast<Window*>(&stored));
    EXPECT_EQ(AfxGetApp()->GetProfileInt(kSection, "Main_right", 0), 350u);
    EXPECT_EQ(AfxGetApp()->GetProfileInt(kSection, "Main_bottom", 0), 260u);

    Window restored;
    RestoreWindowPos(kSection, "Main", &restored, 0);
    EXPECT_EQ(restored.Rect(), CRect(50, 60, 350, 260));

    // The caller's flags come on top.
    Window moved;
    RestoreWindowPos(kSection, "Main", &moved, SWP_NOSIZE);
    // SWP_NOSIZE keeps the default size of 200 by 100, so only the corner moves: 50 + 200 = 250
    // and 60 + 100 = 160.
    EXPECT_EQ(moved.Rect(), CRect(50, 60, 250, 160));
}

TEST(WindowPos, LeavesTheWindowAloneForRectanglesThatDoNotQualify)
{
    CRect work;
    CMonitors::GetPrimaryMonitor().GetWorkAreaRect(&work);
    // Right and bottom may touch the edges of the work area but not pass them: PastRight and
    // PastBottom go one pixel beyond.
    const struct
    {
        const char* name;
        int left, top, right, bottom;
    } cases[] = {
        {"Nothing", -9999, -9999, -9999, -9999},
        {"NoWidth", 100, 100, 100, 200},
        {"NoBottom", 100, 100, 300, -9999},
        {"Upside", 100, 200, 300, 100},
        {"NoLeft", -9999, 100, 300, 200},
        {"PastRight", work.right - 100, 100, work.right + 1, 200},
        {"PastBottom", 100, work.bottom - 50, 300, work.bottom + 1},
        {"LeftOfIt", work.left - 1, 100, 200, 200},
        {"Secondary", work.right + 100, 100, work.right + 300, 200},
    };
    for (const auto& [name, left, top, right, bottom] : cases)
    {
        Store(name, left, top, right, bottom);
        Window window;
        RestoreWindowPos(kSection, name, &window, 0);
        EXPECT_EQ(window.Rect(), CRect(100, 100, 300, 200)) << name;
    }

    // The whole work area still qualifies.
    Store("Whole", work.left, work.top, work.right, work.bottom);
    Window whole;
    RestoreWindowPos(kSection, "Whole", &whole, 0);
    EXPECT_EQ(whole.Rect(), work);
}

TEST(WindowPos, ReachesAnotherProcessThroughTheProfile)
{
    const CString key = "Software\\QuillexTests\\WindowPosHost";
    ::RegDeleteTreeA(HKEY_CURRENT_USER, key);
    const qx::ScopeExit clean([&] { ::RegDeleteTreeA(HKEY_CURRENT_USER, key); });
    const CString host = '"' + test::BesideProgram("window_pos_host.exe") + "\" ";

    EXPECT_EQ(ExitCodeOf(host + "store 50 60 350 260"), 0u);
    EXPECT_EQ(ExitCodeOf(host + "restore 50 60 350 260"), 0u);
    // This rectangle lies left of the primary monitor, so the restore leaves the helper's window
    // at the (0, 0, 10, 10) it was made with.
    EXPECT_EQ(ExitCodeOf(host + "store -400 60 -100 260"), 0u);
    EXPECT_EQ(ExitCodeOf(host + "restore 0 0 10 10"), 0u);
}
