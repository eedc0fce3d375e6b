/*
 * Runs the emulated task dialog and checks its notifications, results, layout and painting. A
 * typical test sets up a dialog, creates a ModalDriver with a callback, and then enters the modal
 * call, which blocks until the dialog closes. The driver therefore has to exist first: its
 * callback receives the dialog's window, inspects or operates it, and ends by pressing a button so
 * that the call can return. Results such as the clicked button, the radio choice and the recorded
 * codes are read after that.
 */
#include "TaskDialogTest.h"
#include "resource.h"

namespace
{

constexpr COLORREF kWhite = RGB(255, 255, 255), kFooter = RGB(240, 240, 240), kLine = RGB(233, 233, 233);

// On a command link, the text after the line break is the note shown under the title. The second
// link has none, so both forms are covered.
const TASKDIALOG_BUTTON kLinks[] = {{100, L"First answer\nWith a note below it"}, {101, L"Second answer"}};
const TASKDIALOG_BUTTON kRadios[] = {{200, L"Radio one"}, {201, L"Radio two"}};

// The colours down one column of the picture, each run counted once.
std::vector<COLORREF> ColourRuns(const CDib& picture, int x)
{
    std::vector<COLORREF> runs;
    // A colour is added just when it differs from the last one, so the result lists bands from top
    // to bottom whatever their heights: three white rows and one line row give {white, line}.
    for (int y = 0; y < picture.GetHeight(); ++y)
        if (const COLORREF colour = picture.GetPixel(x, y); runs.empty() || runs.back() != colour)
            runs.push_back(colour);
    return runs;
}

// The shared setup with every kind of part these tests look at: texts, links, radio buttons, check
// box, footer and icon. No radio button is chosen here, so the dialog falls back to the first,
// 200.
void Configure(CXTaskDialogMFCClient& dialog)
{
    dialog.SetWindowTitle("Choose");
    dialog.SetMainInstructionText("Which answer?", 0);
    dialog.SetContentText("Pick one of the answers below.");
    dialog.SetButtons(kLinks, 2);
    dialog.SetRadioButtons(kRadios, 2);
    dialog.SetVerificationText("Remember my answer");
    dialog.SetFooterText("A footer line");
    // The system constant is a resource number dressed up as a pointer; LOWORD takes the number
    // out again for the overload that accepts a UINT.
    dialog.SetMainIcon(UINT(LOWORD(TD_INFORMATION_ICON)));
    // The first argument names flags to remove and the second flags to add.
    dialog.ModifyFlags(0, TDF_USE_COMMAND_LINKS);
}

// Plays the messages that wait for the dialog's own loop, until the condition holds.
bool WaitInDialog(const std::function<bool()>& condition)
{
    return test::WaitUntil(condition, 5000);
}

// Sets the system-wide animation setting for one test and puts the old value back at the end of
// the scope. It has to be created before the dialog runs, because the expando tests expect either
// an immediate change or a gradual one.
struct AnimationSetting
{
    explicit AnimationSetting(BOOL on)
    {
        ::SystemParametersInfoA(SPI_GETCLIENTAREAANIMATION, 0, &previous, 0);
        ::SystemParametersInfoA(SPI_SETCLIENTAREAANIMATION, 0, reinterpret_cast<void*>(INT_PTR(on)), 0);
        // Starts as the opposite of what is wanted, so that a failed read is reported as well as a
        // failed change.
        BOOL now = !on;
        ::SystemParametersInfoA(SPI_GETCLIENTAREAANIMATION, 0, &now, 0);
        EXPECT_EQ(now, on) << "The animation setting cannot be changed";
    }
    ~AnimationSetting()
    {
        ::SystemParametersInfoA(SPI_SETCLIENTAREAANIMATION, 0, reinterpret_cast<void*>(INT_PTR(previous)), 0);
    }
    // The setting is restored from here. TRUE stands in if the first read fails.
    BOOL previous = TRUE;
};

// A top-level window that notes the help requests it is sent.
struct HelpOwner
{
    // The window member is created by its initialiser before this body runs, so there is already a
    // handle whose procedure can be replaced. The record is cleared because it is static and would
    // otherwise keep the request of an earlier owner.
    HelpOwner()
    {
        received = {};
        original = reinterpret_cast<WNDPROC>(
            ::SetWindowLongPtrA(window, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&HelpOwner::Procedure)));
    }
    ~HelpOwner() { ::DestroyWindow(window); }

    // Windows calls this without an object, which is why the record and the earlier procedure are
    // static. Two owners alive at the same time would share them.
    static LRESULT CALLBACK Procedure(HWND handle, UINT message, WPARAM w, LPARAM l)
    {
        if (message == WM_HELP)
        {
            // The structure belongs to the sender and is valid only during the message, so its
            // contents are copied.
            received = *reinterpret_cast<const HELPINFO*>(l);
            return TRUE;
        }
        // Whatever is not a help request goes on to the control's own procedure, without which the
        // window could not handle its ordinary messages.
        return ::CallWindowProcA(original, handle, message, w, l);
    }

    HWND window =
        ::CreateWindowExA(0, "Static", "", WS_POPUP | WS_VISIBLE, 0, 0, 40, 40, nullptr, nullptr, nullptr, nullptr);
    static inline HELPINFO received{};
    static inline WNDPROC original = nullptr;
};

} // namespace

TEST(TaskDialogEmulation, PassesHelpRequestsOnToItsOwner)
{
    const HelpOwner owner;
    CXTaskDialogMFCClient dialog;
    dialog.SetParent(CWnd::FromHandle(owner.window));
    HWND shown = nullptr;
    const test::ModalDriver driver([&](HWND handle) {
        shown = handle;
        // Only the size is filled in and the other fields are zero. The owner is nevertheless
        // expected to receive a window context and the dialog's handle, so the dialog must build
        // its own request instead of passing this one on.
        HELPINFO request{sizeof request};
        ::SendMessageA(handle, WM_HELP, 0, reinterpret_cast<LPARAM>(&request));
        test::PressButton(handle, IDOK);
    });
    EXPECT_EQ(dialog.DoModalEmulatedStatic(), S_OK);
    // 28 is the size of HELPINFO with 4-byte handles: five fields of 4 bytes and a point of 8. The
    // expectation therefore holds for a 32-bit build.
    EXPECT_EQ(HelpOwner::received.cbSize, 28u);
    EXPECT_EQ(HelpOwner::received.iContextType, HELPINFO_WINDOW);
    EXPECT_EQ(HelpOwner::received.iCtrlId, 0);
    EXPECT_EQ(HelpOwner::received.hItemHandle, shown);
    EXPECT_EQ(HelpOwner::received.dwContextId, 0u);
}

TEST(TaskDialogEmulation, ReportsRealClicksOnRadiosTheBoxAndLinks)
{
    RecordingDialog dialog;
    Configure(dialog);
    const test::ModalDriver driver([&](HWND handle) {
        EXPECT_EQ(test::TextOf(handle), "Choose");
        const CDib picture = test::CaptureClient(handle);
        test::Snapshot("task-dialog-emulated", picture);
        // White body, a line, the grey band with the box, then a line and a white row above the footer's band.
        EXPECT_EQ(ColourRuns(picture, 2), (std::vector<COLORREF>{kWhite, kLine, kFooter, kLine, kWhite, kFooter}));

        // The link comes last because clicking it closes the dialog; the radio button and the box
        // have to be clicked while it is still open.
        ClickCentre(::GetDlgItem(handle, 201));
        ClickCentre(CheckBoxOf(handle));
        ClickCentre(::GetDlgItem(handle, 101));
    });
    EXPECT_EQ(dialog.DoModalEmulatedStatic(), S_OK);
    // Each of the three clicks gives one code, in the order of the clicks, between the codes for
    // creation and destruction.
    EXPECT_EQ(dialog.codes, (std::vector<int>{TDN_DIALOG_CONSTRUCTED, TDN_CREATED, TDN_RADIO_BUTTON_CLICKED,
                                              TDN_VERIFICATION_CLICKED, TDN_BUTTON_CLICKED, TDN_DESTROYED}));
    EXPECT_EQ(dialog.GetButtonClicked(), 101);
    EXPECT_EQ(dialog.GetRadioButtonChecked(), 201);
    EXPECT_TRUE(dialog.GetVerificationFlagChecked());
    // Once the modal call has returned, the object no longer holds a window handle.
    EXPECT_EQ(dialog.m_hWnd, nullptr);
}

TEST(TaskDialogEmulation, TakesClicksSentAsMessagesWithoutNotifying)
{
    RecordingDialog dialog;
    Configure(dialog);
    const test::ModalDriver driver([&](HWND handle) {
        // Changing the choice by message also moves the keyboard focus to the chosen radio button,
        // and the check box below behaves the same way.
        dialog.ClickRadioButton(201);
        EXPECT_EQ(::IsDlgButtonChecked(handle, 201), BST_CHECKED);
        EXPECT_EQ(::IsDlgButtonChecked(handle, 200), BST_UNCHECKED);
        EXPECT_EQ(::GetFocus(), ::GetDlgItem(handle, 201));
        const HWND box = CheckBoxOf(handle);
        // The first argument is the new check state and the second asks for the focus.
        dialog.ClickVerification(TRUE, TRUE);
        EXPECT_EQ(::SendMessageA(box, BM_GETCHECK, 0, 0), BST_CHECKED);
        EXPECT_EQ(::GetFocus(), box);
        dialog.EnableButton(100, FALSE);
        dialog.EnableRadioButton(200, FALSE);
        EXPECT_FALSE(::IsWindowEnabled(::GetDlgItem(handle, 100)));
        EXPECT_FALSE(::IsWindowEnabled(::GetDlgItem(handle, 200)));
        dialog.ClickButton(101);
    });
    EXPECT_EQ(dialog.DoModalEmulatedStatic(), S_OK);
    // The radio button and the box changed without a code. The button click still sends one, since
    // that is how the dialog asks whether it may close.
    EXPECT_EQ(dialog.codes, (std::vector<int>{TDN_DIALOG_CONSTRUCTED, TDN_CREATED, TDN_BUTTON_CLICKED, TDN_DESTROYED}));
    EXPECT_EQ(dialog.GetButtonClicked(), 101);
    // The final results include what was set by message, even though no notification reported it.
    EXPECT_EQ(dialog.GetRadioButtonChecked(), 201);
    EXPECT_TRUE(dialog.GetVerificationFlagChecked());
}

TEST(TaskDialogEmulation, LooksLikeTheSystemsDialog)
{
    // Both show the same pieces in the same places; the system's dialog needs the host's common-controls manifest.
    for (const bool native : {false, true})
    {
        SCOPED_TRACE(native ? "native" : "emulated");
        CXTaskDialogMFCClient dialog;
        Configure(dialog);
        const test::ModalDriver driver([&](HWND handle) {
            const CDib picture = test::CaptureClient(handle);
            test::Snapshot(native ? "task-dialog-native" : "task-dialog-emulated-plain", picture);
            // Counts the pixels of an area that pass a test. The area is clipped to the picture
            // first, so rectangles that reach past the edge are allowed; right and bottom are
            // exclusive.
            const auto count = [&](const CRect& area, auto&& test) {
                int found = 0;
                for (int y = std::max(0L, area.top); y < std::min<LONG>(area.bottom, picture.GetHeight()); ++y)
                    for (int x = std::max(0L, area.left); x < std::min<LONG>(area.right, picture.GetWidth()); ++x)
                        found += test(picture.GetPixel(x, y));
                return found;
            };
            // White, grey and black have equal channels and fail this, so the white disc or
            // background around the icon is not counted.
            const auto blue = [](COLORREF c) { return GetBValue(c) > GetRValue(c) + 60; };
            // True when the three channels average less than 128, which picks out text on a white
            // or light grey ground.
            const auto dark = [](COLORREF c) { return GetRValue(c) + GetGValue(c) + GetBValue(c) < 3 * 128; };
            // Looks at the distance between the strongest and the weakest channel, so an arrow
            // passes whatever its hue, while grey text and backgrounds do not.
            const auto coloured = [](COLORREF c) {
                return std::max({GetRValue(c), GetGValue(c), GetBValue(c)}) -
                           std::min({GetRValue(c), GetGValue(c), GetBValue(c)}) >
                       80;
            };
            // The information icon at the top left, and the main instruction beside it.
            EXPECT_GT(count({0, 0, 50, 50}, blue), 200);
            const CRect links[] = {RectIn(handle, ::GetDlgItem(handle, 100)),
                                   RectIn(handle, ::GetDlgItem(handle, 101))};
            // The instruction's text may be drawn dark or blue depending on which dialog is shown,
            // so both counts are added up.
            EXPECT_GT(count({50, 0, picture.GetWidth(), 30}, dark) + count({50, 0, picture.GetWidth(), 30}, blue), 40);
            // Each command link has its coloured arrow on the left and its title beside it, under the radio buttons.
            for (const CRect& link : links)
            {
                // The arrow is searched in the columns 5 to 32 of the link and the title from 35
                // on, so neither can make up for the other being absent.
                EXPECT_GT(count({link.left + 5, link.top, link.left + 32, link.bottom}, coloured), 15) << link.top;
                EXPECT_GT(count({link.left + 35, link.top, link.right, link.bottom},
                                [&](COLORREF c) { return dark(c) || coloured(c); }),
                          60)
                    << link.top;
            }
            const CRect radio = RectIn(handle, ::GetDlgItem(handle, 200));
            EXPECT_LT(radio.bottom, links[0].top);
            // The bottom edge is exclusive, so adding one allows two links that touch but not two
            // that overlap.
            EXPECT_LT(links[0].bottom, links[1].top + 1);
            // The check box and the footer below them, each with its text.
            const HWND box = ChildWithText(handle, "Remember my answer");
            ASSERT_TRUE(box);
            const CRect boxRect = RectIn(handle, box);
            EXPECT_GT(boxRect.top, links[1].bottom - 1);
            EXPECT_GT(count(boxRect, dark), 60);
            EXPECT_GT(count({0, boxRect.bottom, picture.GetWidth(), picture.GetHeight()}, dark), 60);
            // Exact colours are checked for the emulated dialog alone, because the system's dialog
            // takes its colours from the current theme.
            if (!native)
            {
                // A white main band, and the grey footer band under its separator line.
                const std::vector<COLORREF> runs = ColourRuns(picture, 2);
                ASSERT_GE(runs.size(), 3u);
                EXPECT_EQ(runs.front(), kWhite);
                EXPECT_EQ(runs[1], kLine);
                EXPECT_EQ(runs[2], kFooter);
                EXPECT_EQ(picture.GetPixel(2, boxRect.top - 2), kFooter);
                EXPECT_GT(test::CountPixels(picture, RGB(0, 51, 153)), 40);
            }
            test::PressButton(handle, 100);
        });
        EXPECT_EQ(native ? dialog.DoModalNative() : dialog.DoModalEmulatedStatic(), S_OK);
        EXPECT_EQ(dialog.GetButtonClicked(), 100);
        // Nobody touched the radio buttons, so the first one is reported as the choice.
        EXPECT_EQ(dialog.GetRadioButtonChecked(), 200);
    }
}

TEST(TaskDialogEmulation, FallsBackToOneOkAndTheProgramName)
{
    CXTaskDialogMFCClient dialog;
    const test::ModalDriver driver([&](HWND handle) {
        // Without a window title, the name of the executable is used, here that of the test
        // program.
        EXPECT_EQ(test::TextOf(handle), "task_dialogs_tests.exe");
        EXPECT_EQ(test::TextOf(::GetDlgItem(handle, IDOK)), "OK");
        // The low word of the answer is the id of the default button; the high word merely says
        // that there is one.
        EXPECT_EQ(LOWORD(::SendMessageA(handle, DM_GETDEFID, 0, 0)), IDOK);
        // Return goes through the default button, so this also proves that OK reacts to the
        // keyboard.
        PostKey(handle, VK_RETURN);
    });
    EXPECT_EQ(dialog.DoModalEmulatedStatic(), S_OK);
    EXPECT_EQ(dialog.GetButtonClicked(), IDOK);
    // A dialog without radio buttons reports -1.
    EXPECT_EQ(dialog.GetRadioButtonChecked(), -1);
}

TEST(TaskDialogEmulation, CancelsOnEscapeOnlyWhereAllowed)
{
    // The same steps run without and with permission to cancel; flags is zero in the first round,
    // which the expectation below uses as its condition.
    for (const DWORD flags : {0ul, DWORD(TDF_ALLOW_DIALOG_CANCELLATION)})
    {
        RecordingDialog dialog;
        dialog.SetCommonButtons(TDCBF_YES_BUTTON | TDCBF_NO_BUTTON);
        dialog.ModifyFlags(0, flags);
        const test::ModalDriver driver([&](HWND handle) {
            // Escape is tried first and No second. If cancelling is allowed, Escape closes the
            // dialog with IDCANCEL; otherwise it has no effect and No decides.
            PostKey(handle, VK_ESCAPE);
            test::PressButton(handle, IDNO);
        });
        EXPECT_EQ(dialog.DoModalEmulatedStatic(), S_OK);
        EXPECT_EQ(dialog.GetButtonClicked(), flags ? IDCANCEL : IDNO);
        // There are two attempts to close but a single click is reported: a refused Escape sends
        // nothing, and nothing follows an accepted one.
        EXPECT_EQ(std::ranges::count(dialog.codes, TDN_BUTTON_CLICKED), 1) << flags;
    }
}

TEST(TaskDialogEmulation, LeavesOutTheBandsWithOnlyCommandLinks)
{
    CXTaskDialogMFCClient dialog;
    dialog.SetMainInstructionText("Only links", 0);
    dialog.SetButtons(kLinks, 2);
    dialog.ModifyFlags(0, TDF_USE_COMMAND_LINKS | TDF_USE_COMMAND_LINKS_NO_ICON);
    const test::ModalDriver driver([&](HWND handle) {
        // Own buttons replace the fallback, so no OK is added here.
        EXPECT_EQ(::GetDlgItem(handle, IDOK), nullptr);
        // With the flag for links without icons, the button holds no arrow image at all.
        EXPECT_EQ(::SendDlgItemMessageA(handle, 100, BM_GETIMAGE, IMAGE_ICON, 0), 0);
        const CDib picture = test::CaptureClient(handle);
        // With no check box, footer or push buttons, the column is white from top to bottom,
        // without separator lines or grey bands.
        EXPECT_EQ(ColourRuns(picture, 2), std::vector<COLORREF>{kWhite});
        test::PressButton(handle, 101);
    });
    EXPECT_EQ(dialog.DoModalEmulatedStatic(), S_OK);
    EXPECT_EQ(dialog.GetButtonClicked(), 101);
}

TEST(TaskDialogEmulation, MakesRoomForRadioCaptionsAndTheIndentedFooter)
{
    // The caption is much longer than the instruction, so a dialog sized by its instruction alone
    // would cut it off.
    const TASKDIALOG_BUTTON radios[] = {{200, L"A radio caption far wider than the main instruction above it"}};
    CXTaskDialogMFCClient dialog;
    dialog.SetMainInstructionText("Short", 0);
    dialog.SetRadioButtons(radios, 1);
    dialog.SetFooterIcon(UINT(LOWORD(TD_WARNING_ICON)));
    dialog.SetFooterText("A footer a little wider than the rest");
    dialog.SetVerificationText("A check box caption that is wider still, by far");
    const test::ModalDriver driver([&](HWND handle) {
        test::Snapshot("task-dialog-wide-captions", test::CaptureClient(handle));
        // One control each for the radio caption, the check box and the footer next to its icon.
        // Each is measured by itself, as any of them could be the one that is too narrow.
        for (const HWND control : {::GetDlgItem(handle, 200), CheckBoxOf(handle),
                                   ChildWithText(handle, "A footer a little wider than the rest")})
        {
            ASSERT_TRUE(control);
            const CString text = test::TextOf(control);
            CClientDC dc(CWnd::FromHandle(control));
            // The text is measured with the font the control really uses; a fresh device context
            // would have the system font and give a different width.
            const HGDIOBJ previous = dc.SelectObject(HGDIOBJ(::SendMessageA(control, WM_GETFONT, 0, 0)));
            CRect needed(0, 0, 0, 0);
            ::DrawTextA(dc, text, text.GetLength(), needed, DT_CALCRECT | DT_SINGLELINE);
            ::SelectObject(dc, previous);
            // The radio button and the check box need room for their mark beside the text, and the
            // width of a menu check mark serves as the lower bound for it. The footer is plain
            // text and gets no such allowance.
            const bool button = test::TextOf(control) != "A footer a little wider than the rest";
            EXPECT_GE(RectIn(handle, control).Width(),
                      needed.Width() + (button ? ::GetSystemMetrics(SM_CXMENUCHECK) : 0))
                << text;
        }
        test::PressButton(handle, IDOK);
    });
    EXPECT_EQ(dialog.DoModalEmulatedStatic(), S_OK);
}

TEST(TaskDialogEmulation, FailsWithTheErrorWhenTheDialogCannotBeMade)
{
    // The window is destroyed at once to obtain a handle that no longer names a window. Used as
    // the parent, it makes the creation of the dialog fail.
    const HWND gone = ::CreateWindowExA(0, "Static", "", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
    ::DestroyWindow(gone);
    TASKDIALOGCONFIG config{sizeof config};
    config.hwndParent = gone;
    // Starting from 5, a value that is not a result of this call, shows which outputs are written
    // on failure: the button becomes -1 while the radio choice and the check state stay as they
    // were.
    int button = 5, radio = 5;
    BOOL checked = 5;
    CXTaskDialog dialog;
    const HRESULT result = dialog.TaskDialogIndirect(&config, &button, &radio, &checked);
    EXPECT_TRUE(FAILED(result)) << std::hex << result;
    EXPECT_EQ(button, -1);
    EXPECT_EQ(radio, 5);
    EXPECT_EQ(checked, 5);
}

TEST(TaskDialogEmulation, FailsOnAMissingMainIconButNotOnAMissingFooterIcon)
{
    {
        CXTaskDialogMFCClient dialog;
        // A main icon that cannot be loaded ends the call before a dialog is shown, so no driver
        // is needed here. The footer case below does open a dialog and needs one to close it.
        dialog.SetMainIcon(UINT(4321));
        // This host has no icons at all, so the system names the missing type.
        const HRESULT result = dialog.DoModalEmulatedStatic();
        EXPECT_TRUE(result == HRESULT_FROM_WIN32(ERROR_RESOURCE_TYPE_NOT_FOUND) ||
                    result == HRESULT_FROM_WIN32(ERROR_RESOURCE_NAME_NOT_FOUND))
            << std::hex << result;
    }
    CXTaskDialogMFCClient dialog;
    dialog.SetFooterIcon(UINT(4321));
    dialog.SetFooterText("Footer");
    const test::ModalDriver driver([](HWND handle) { test::PressButton(handle, IDOK); });
    EXPECT_EQ(dialog.DoModalEmulatedStatic(), S_OK);
}

TEST(TaskDialogEmulation, MeasuresLinksWithoutTheirUpperCaseTags)
{
    // A pair of an upper-case opening tag and its closing tag is removed and its text kept, also
    // when there are several. Lower-case tags and an anchor that is not closed count as ordinary
    // text and come back unchanged.
    const struct
    {
        const char* text;
        const char* measured;
    } cases[] = {{"See <A HREF=\"http://a/\">the page</A> now", "See the page now"},
                 {"<A HREF=x>one</A> and <A HREF=y>two</A>", "one and two"},
                 {"lower <a href=\"x\">case</a>", "lower <a href=\"x\">case</a>"},
                 {"open <A HREF=x never closed", "open <A HREF=x never closed"}};
    for (const auto& [text, measured] : cases)
        EXPECT_EQ(CXTaskDialog::StripAnchors(text), measured) << text;
}

TEST(TaskDialogEmulation, TogglesTheExpandoAtOnceWithoutAnimation)
{
    // With animation off, the toggle is complete when SendMessage returns, so the positions can be
    // compared without waiting.
    const AnimationSetting animation(FALSE);
    RecordingDialog dialog;
    dialog.SetContentText("Content");
    dialog.SetExpandedInformationText("Details that show\non two lines");
    const test::ModalDriver driver([&](HWND handle) {
        const HWND expando = ChildWithText(handle, "See &details >>");
        ASSERT_TRUE(expando);
        // The details exist as a hidden window from the start; toggling shows or hides them and
        // moves what lies below.
        const HWND details = ChildWithText(handle, "Details that show\non two lines");
        EXPECT_FALSE(::IsWindowVisible(details));
        // Short texts leave the body narrower than the button.
        EXPECT_LE(RectIn(handle, expando).right, CClientRect(CWnd::FromHandle(handle)).right);
        // The window and the position of OK before the first toggle, against which both the
        // expanded and the collapsed layout are compared.
        const CRect window = CWindowRect(CWnd::FromHandle(handle));
        const int okTop = RectIn(handle, ::GetDlgItem(handle, IDOK)).top;

        ::SendMessageA(handle, WM_COMMAND, ::GetDlgCtrlID(expando), LPARAM(expando));
        EXPECT_EQ(test::TextOf(expando), "Hide &details <<");
        EXPECT_TRUE(::IsWindowVisible(details));
        const int moved = CWindowRect(CWnd::FromHandle(handle)).bottom - window.bottom;
        // The dialog grows by the height of the details and a gap of 10: details of 26 would move
        // the bottom edge by about 36.
        EXPECT_NEAR(moved, RectIn(handle, details).Height() + 10, 2);
        // OK moves down by exactly as much as the window grows, so the space below it stays the
        // same.
        EXPECT_EQ(RectIn(handle, ::GetDlgItem(handle, IDOK)).top - okTop, moved);
        EXPECT_NEAR(RectIn(handle, ::GetDlgItem(handle, IDOK)).top - RectIn(handle, details).bottom, 20, 2);

        ::SendMessageA(handle, WM_COMMAND, ::GetDlgCtrlID(expando), LPARAM(expando));
        EXPECT_EQ(test::TextOf(expando), "See &details >>");
        // Collapsing has to restore the exact rectangle. Even one pixel of difference would add up
        // over repeated toggles.
        EXPECT_EQ(CWindowRect(CWnd::FromHandle(handle)), window);
        EXPECT_EQ(RectIn(handle, ::GetDlgItem(handle, IDOK)).top, okTop);
        test::PressButton(handle, IDOK);
    });
    EXPECT_EQ(dialog.DoModalEmulatedStatic(), S_OK);
    // Both directions are reported, one code for each toggle.
    EXPECT_EQ(std::ranges::count(dialog.codes, TDN_EXPANDO_BUTTON_CLICKED), 2);
}

TEST(TaskDialogEmulation, AnimatesTheExpandoAndFinishesOneToggleBeforeTheNext)
{
    const AnimationSetting animation(TRUE);
    CXTaskDialogMFCClient dialog;
    dialog.SetContentText("Content");
    dialog.SetExpandedInformationText("Details");
    const test::ModalDriver driver([&](HWND handle) {
        const HWND expando = ChildWithText(handle, "See &details >>");
        const HWND ok = ::GetDlgItem(handle, IDOK);
        const HWND details = ChildWithText(handle, "Details");
        ASSERT_TRUE(expando && ok && details);
        const CRect window = CWindowRect(CWnd::FromHandle(handle));
        const int okTop = RectIn(handle, ok).top;
        // Sends what a click on the button would send, but returns as soon as the toggle has
        // begun; the rest is done by later messages.
        const auto toggle = [&] { ::SendMessageA(handle, WM_COMMAND, ::GetDlgCtrlID(expando), LPARAM(expando)); };

        toggle();
        // The buttons are hidden while the animation runs, so OK becoming visible again serves as
        // the sign that it has finished.
        EXPECT_FALSE(::IsWindowVisible(ok));
        // The driver's callback runs on the dialog's thread. The wait has to process messages, or
        // the animation would not advance.
        ASSERT_TRUE(WaitInDialog([&] { return ::IsWindowVisible(ok) != FALSE; }));
        const int total = RectIn(handle, details).Height() + 10;
        EXPECT_NEAR(RectIn(handle, ok).top - okTop, total, 2);
        // The window grows in steps and may overshoot the shift of OK by less than one step. With
        // a total of 40, the step is 40 / 10 = 4, so up to 3 extra pixels are accepted; max keeps
        // the bound at 1 for very small totals.
        const int grown = CWindowRect(CWnd::FromHandle(handle)).Height() - window.Height();
        EXPECT_GE(grown, RectIn(handle, ok).top - okTop);
        EXPECT_LT(grown, RectIn(handle, ok).top - okTop + std::max(1, total / 10));
        test::Snapshot("task-dialog-expanded", test::CaptureClient(handle));

        // Back, and forth again half-way through.
        const CRect expanded = CWindowRect(CWnd::FromHandle(handle));
        toggle();
        // Waits until the window has lost some height, so that the next toggle arrives while the
        // collapse is still under way.
        ASSERT_TRUE(WaitInDialog([&] { return CWindowRect(CWnd::FromHandle(handle)).Height() < expanded.Height(); }));
        // The running collapse has to be completed before the expansion starts from there.
        // Starting from a half-way position would leave a window that differs from the expanded
        // rectangle saved above.
        toggle();
        ASSERT_TRUE(WaitInDialog([&] { return ::IsWindowVisible(ok) != FALSE; }));
        EXPECT_EQ(CWindowRect(CWnd::FromHandle(handle)), expanded);
        toggle();
        ASSERT_TRUE(WaitInDialog([&] { return ::IsWindowVisible(ok) != FALSE; }));
        EXPECT_EQ(test::TextOf(expando), "See &details >>");
        // After four toggles the dialog is back at its first rectangle, which shows that neither
        // the overshoot nor the interruption left a remainder.
        EXPECT_EQ(CWindowRect(CWnd::FromHandle(handle)), window);
        EXPECT_EQ(RectIn(handle, ok).top, okTop);
        EXPECT_FALSE(::IsWindowVisible(details));
        test::PressButton(handle, IDOK);
    });
    EXPECT_EQ(dialog.DoModalEmulatedStatic(), S_OK);
}

TEST(TaskDialogEmulation, CountsTimeAndObeysItsMessages)
{
    const TASKDIALOG_BUTTON buttons[] = {{300, L"Keep"}};
    RecordingDialog dialog;
    dialog.SetContentText("Go to <A HREF=\"http://example.test/page\">the page</A>");
    dialog.SetFooterText("Footer");
    dialog.SetButtons(buttons, 1);
    dialog.ModifyFlags(0, TDF_CALLBACK_TIMER | TDF_SHOW_PROGRESS_BAR | TDF_ENABLE_HYPERLINKS);
    // The first button click will be answered with 1, which keeps the dialog open. The list is
    // used up as answers are given.
    dialog.buttonAnswers = {1};
    const test::ModalDriver driver([&](HWND handle) {
        // The count grows by about the interval, and starts again after an answer of 1.
        ASSERT_TRUE(WaitInDialog([&] { return dialog.timerValues.size() >= 3; }));
        dialog.timerAnswers = {1};
        // Points at the first value after the restart. With 3 values so far, the value at index 3
        // is the one answered with 1 and still counts on; index 4 is the first small one, so reset
        // is 4.
        const size_t reset = dialog.timerValues.size() + 1;
        ASSERT_TRUE(WaitInDialog([&] { return dialog.timerValues.size() > reset; }));
        // A busy machine may run the timer late, never early.
        EXPECT_GE(dialog.timerValues[1] - dialog.timerValues[0], 150u);
        EXPECT_LT(dialog.timerValues[1] - dialog.timerValues[0], 1000u);
        // Compares the first value after the restart with the one that was answered with 1.
        EXPECT_LT(dialog.timerValues[reset], dialog.timerValues[reset - 1]);

        dialog.SetProgressBarRange(0, 100);
        dialog.SetProgressBarPos(40);
        const HWND bar = FindChild(handle, [](HWND child) {
            char name[32] = "";
            ::GetClassNameA(child, name, sizeof name);
            // Compared without regard to case, because window class names are not case-sensitive.
            return CString(name).CompareNoCase(PROGRESS_CLASSA) == 0;
        });
        EXPECT_EQ(::SendMessageA(bar, PBM_GETPOS, 0, 0), 40);

        const HWND footer = ChildWithText(handle, "Footer");
        // An element's text can be given as a string or, as in the next message, as the number of
        // a string resource. A number that does not exist leaves the previous text in place.
        dialog.SetElementText(TDE_FOOTER, "New footer");
        EXPECT_EQ(test::TextOf(footer), "New footer");
        ::SendMessageA(handle, TDM_SET_ELEMENT_TEXT, TDE_FOOTER, LPARAM(MAKEINTRESOURCEW(IDS_HOST_ELEMENT)));
        EXPECT_EQ(test::TextOf(footer), "From the string table");
        ::SendMessageA(handle, TDM_SET_ELEMENT_TEXT, TDE_FOOTER, LPARAM(MAKEINTRESOURCEW(4321)));
        EXPECT_EQ(test::TextOf(footer), "From the string table");

        // The shield, and back to no image on a push button.
        dialog.SetButtonElevationRequiredState(300, TRUE);
        EXPECT_NE(::SendDlgItemMessageA(handle, 300, BM_GETIMAGE, IMAGE_ICON, 0), 0);
        // Taking the shield away from an ordinary push button leaves it without an image; a
        // command link would get its arrow back instead.
        dialog.SetButtonElevationRequiredState(300, FALSE);
        EXPECT_EQ(::SendDlgItemMessageA(handle, 300, BM_GETIMAGE, IMAGE_ICON, 0), 0);

        const HWND link = FindChild(handle, [](HWND child) {
            char name[32] = "";
            ::GetClassNameA(child, name, sizeof name);
            return CString(name) == "SysLink";
        });
        ASSERT_TRUE(link);
        CRect box;
        ::SendMessageA(link, WM_GETTEXT, 0, 0);
        ::GetClientRect(link, box);
        CClientDC dc(CWnd::FromHandle(link));
        const HGDIOBJ previous = dc.SelectObject(HGDIOBJ(::SendMessageA(link, WM_GETFONT, 0, 0)));
        // The link's text is "the page", so measuring "Go to the " ends just before its second
        // word. Eight pixels further lies inside "page", and thus on the link.
        const CSize before = dc.GetTextExtent("Go to the ", 10);
        ::SelectObject(dc, previous);
        test::Click(link, CPoint(before.cx + 8, box.Height() / 2));
        EXPECT_EQ(dialog.href, "http://example.test/page");

        // Escape does nothing without cancellation; the first click on the button is answered with "stay".
        PostKey(handle, VK_ESCAPE);
        dialog.ClickButton(300);
        dialog.ClickButton(300);
    });
    EXPECT_EQ(dialog.DoModalEmulatedStatic(), S_OK);
    EXPECT_EQ(dialog.GetButtonClicked(), 300);
    // Escape contributes no click. The first ClickButton is answered with "stay" and the second
    // closes the dialog, which makes two.
    EXPECT_EQ(std::ranges::count(dialog.codes, TDN_BUTTON_CLICKED), 2);
    EXPECT_TRUE(dialog.buttonAnswers.empty());
    EXPECT_EQ(std::ranges::count(dialog.codes, TDN_HYPERLINK_CLICKED), 1);
}

TEST(TaskDialogEmulation, GivesCommandLinksTheirArrowBackAndCopiesMakeTheirOwnPens)
{
    CXTaskDialogMFCClient dialog;
    dialog.SetButtons(kLinks, 2);
    dialog.ModifyFlags(0, TDF_USE_COMMAND_LINKS);
    const test::ModalDriver driver([&](HWND handle) {
        // The handle of the normal arrow is kept, since later checks compare with this very handle
        // and not with what the image looks like.
        const LRESULT arrow = ::SendDlgItemMessageA(handle, 101, BM_GETIMAGE, IMAGE_ICON, 0);
        EXPECT_NE(arrow, 0);
        dialog.SetButtonElevationRequiredState(101, TRUE);
        EXPECT_NE(::SendDlgItemMessageA(handle, 101, BM_GETIMAGE, IMAGE_ICON, 0), arrow);
        dialog.SetButtonElevationRequiredState(101, FALSE);
        EXPECT_EQ(::SendDlgItemMessageA(handle, 101, BM_GETIMAGE, IMAGE_ICON, 0), arrow);

        // The arrow turns hot under the mouse, and back when it leaves.
        const auto image = [&] { return ::SendDlgItemMessageA(handle, 101, BM_GETIMAGE, IMAGE_ICON, 0); };
        test::MoveMouse(::GetDlgItem(handle, 101), CPoint(30, 10));
        // The image changes by way of messages, so it has to be waited for. Zero is excluded,
        // because losing the image altogether would also differ from the arrow.
        EXPECT_TRUE(WaitInDialog([&] { return image() != arrow && image() != 0; }));
        // Moving to the other link is what makes the mouse leave this one.
        test::MoveMouse(::GetDlgItem(handle, 100), CPoint(30, 10));
        EXPECT_TRUE(WaitInDialog([&] { return image() == arrow; }));
        test::PressButton(handle, 100);
    });
    EXPECT_EQ(dialog.DoModalEmulatedStatic(), S_OK);

    // Counted after the dialog has closed, so that its own objects do not enter into the
    // comparison.
    const int before = test::CountGdiObjects();
    {
        CXTaskDialogCommandLink link;
        ASSERT_TRUE(link.Init(nullptr, nullptr, nullptr, nullptr, nullptr));
        // One link is copied by construction and one by assignment, the two ways in which handles
        // could end up shared between objects.
        const CXTaskDialogCommandLink copy(link);
        CXTaskDialogCommandLink assigned;
        assigned = copy;
        // Three links own three drawing objects each, which makes 9. If the copies shared handles,
        // the count would be lower and the same objects would be deleted more than once.
        EXPECT_EQ(test::CountGdiObjects(), before + 9);
    }
    EXPECT_EQ(test::CountGdiObjects(), before);
}

TEST(TaskDialogEmulation, SetsThePromptContextOfItsHelpIdWhileItRuns)
{
    CWinApp& app = *AfxGetApp();
    // Gives the program's help context a recognisable value for this test and puts the former one
    // back at the end.
    const qx::ScopedValue<DWORD> context(app.m_dwPromptContext, 7);
    CXTaskDialogMFCClient dialog;
    // The instruction comes from a string resource here, and its number also becomes the basis of
    // the help context.
    dialog.SetMainInstructionText(UINT(IDS_HOST_ELEMENT));
    DWORD during = 0;
    const test::ModalDriver driver([&](HWND handle) {
        during = app.m_dwPromptContext;
        EXPECT_TRUE(ChildWithText(handle, "From the string table"));
        test::PressButton(handle, IDOK);
    });
    EXPECT_EQ(dialog.DoModalEmulatedStatic(), S_OK);
    // While the dialog runs, the context is 0x30000 plus the number of the instruction's string;
    // afterwards the 7 set above has to be back.
    EXPECT_EQ(during, 0x30000u + IDS_HOST_ELEMENT);
    EXPECT_EQ(app.m_dwPromptContext, 7u);
}

TEST(TaskDialogEmulation, ChangesIconsAndTheMarqueeWhileItRuns)
{
    CXTaskDialogMFCClient dialog;
    dialog.SetMainIcon(UINT(LOWORD(TD_WARNING_ICON)));
    dialog.SetMainInstructionText("Icons", 0);
    dialog.ModifyFlags(0, TDF_SHOW_PROGRESS_BAR);
    const test::ModalDriver driver([&](HWND handle) {
        // The square of 32 x 32 in which the main icon is drawn.
        const CRect iconArea(10, 14, 42, 46);
        // Everything is invalidated, erased and painted before the call returns, so the captured
        // picture shows the current icon without waiting for paint messages.
        const auto iconPicture = [&] {
            ::RedrawWindow(handle, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN | RDW_UPDATENOW);
            return test::CaptureClient(handle);
        };
        // The number of pixels in the square that are not white: 1024 when it is fully covered and
        // 0 when just the background is left.
        const auto painted = [&](const CDib& picture) {
            return iconArea.Width() * iconArea.Height() - test::CountPixels(picture, kWhite, iconArea);
        };
        const CDib warning = iconPicture();
        EXPECT_GT(painted(warning), 100);
        dialog.UpdateIcon(TDIE_ICON_MAIN, MAKEINTRESOURCEA(LOWORD(TD_ERROR_ICON)));
        const CDib error = iconPicture();
        EXPECT_GT(painted(error), 100);
        EXPECT_FALSE(test::SamePixels(warning, error));
        // A null icon removes the picture. The cast is needed to choose the overload that takes an
        // icon handle instead of a resource name.
        dialog.UpdateIcon(TDIE_ICON_MAIN, static_cast<HICON>(nullptr));
        EXPECT_EQ(painted(iconPicture()), 0);

        const HWND bar = FindChild(handle, [](HWND child) {
            char name[32] = "";
            ::GetClassNameA(child, name, sizeof name);
            return CString(name).CompareNoCase(PROGRESS_CLASSA) == 0;
        });
        dialog.SetMarqueeProgressBar(TRUE);
        EXPECT_TRUE(::GetWindowLongA(bar, GWL_STYLE) & PBS_MARQUEE);
        dialog.SetMarqueeProgressBar(FALSE);
        EXPECT_FALSE(::GetWindowLongA(bar, GWL_STYLE) & PBS_MARQUEE);
        // This changes the animation of a marquee but not the kind of bar: the style was removed
        // just before and stays off, and the answer is 0.
        EXPECT_EQ(dialog.SetProgressBarMarquee(TRUE, 30), 0);
        EXPECT_FALSE(::GetWindowLongA(bar, GWL_STYLE) & PBS_MARQUEE);
        test::PressButton(handle, IDOK);
    });
    EXPECT_EQ(dialog.DoModalEmulatedStatic(), S_OK);
}

TEST(TaskDialogEmulation, PaintsAChangedIconAsAFullRepaintWould)
{
    CXTaskDialogMFCClient dialog;
    dialog.SetMainIcon(UINT(LOWORD(TD_WARNING_ICON)));
    dialog.SetMainInstructionText("Icons", 0);
    dialog.SetFooterIcon(UINT(LOWORD(TD_INFORMATION_ICON)));
    dialog.SetFooterText("Footer");
    const test::ModalDriver driver([&](HWND handle) {
        // Without RDW_INVALIDATE this paints merely what is already marked as outdated. That is
        // the point of the test: UpdateIcon itself has to mark enough of the window.
        const auto processPaints = [&] {
            ::RedrawWindow(handle, nullptr, nullptr, RDW_UPDATENOW | RDW_ALLCHILDREN);
            return test::CaptureClient(handle);
        };
        // Gets the pending first paint out of the way; otherwise it would cover the whole window
        // and hide an update that marks too little.
        processPaints();
        dialog.UpdateIcon(TDIE_ICON_MAIN, MAKEINTRESOURCEA(LOWORD(TD_ERROR_ICON)));
        dialog.UpdateIcon(TDIE_ICON_FOOTER, MAKEINTRESOURCEA(LOWORD(TD_SHIELD_ICON)));
        const CDib updated = processPaints();
        ::RedrawWindow(handle, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN);
        // The whole window has been invalidated by now, so this picture is the reference for what
        // the two icon changes should have produced.
        const CDib repainted = processPaints();
        test::Snapshot("task-dialog-icons-updated", updated);
        EXPECT_TRUE(test::SamePixels(updated, repainted));
        test::PressButton(handle, IDOK);
    });
    EXPECT_EQ(dialog.DoModalEmulatedStatic(), S_OK);
}

TEST(TaskDialogEmulation, MeasuresTheVerificationTextWithItsPrefixes)
{
    CXTaskDialogMFCClient dialog;
    // Two ampersands in a button's text are drawn as one, so 60 of them show as 30. This makes the
    // two ways of measuring differ by about half.
    const CString ampersands('&', 60);
    dialog.SetVerificationText(ampersands);
    const test::ModalDriver driver([&](HWND handle) {
        const HWND box = CheckBoxOf(handle);
        ASSERT_TRUE(box);
        CClientDC dc(CWnd::FromHandle(box));
        const HGDIOBJ previous = dc.SelectObject(HGDIOBJ(::SendMessageA(box, WM_GETFONT, 0, 0)));
        // One rectangle is measured as the button draws the text, the other with each ampersand
        // counted as a character.
        CRect shown(0, 0, 0, 0), unprefixed(0, 0, 0, 0);
        ::DrawTextA(dc, ampersands, ampersands.GetLength(), shown, DT_CALCRECT | DT_SINGLELINE);
        ::DrawTextA(dc, ampersands, ampersands.GetLength(), unprefixed, DT_CALCRECT | DT_SINGLELINE | DT_NOPREFIX);
        ::SelectObject(dc, previous);
        const int width = RectIn(handle, box).Width();
        // The box must hold the 30 visible characters and its mark, yet stay narrower than all 60
        // would be.
        EXPECT_GE(width, shown.Width() + ::GetSystemMetrics(SM_CXMENUCHECK));
        EXPECT_LT(width, unprefixed.Width());
        test::PressButton(handle, IDOK);
    });
    EXPECT_EQ(dialog.DoModalEmulatedStatic(), S_OK);
}

TEST(TaskDialogEmulation, ShowsFooterInformationBelowTheFooter)
{
    // Without animation the expanded layout can be measured and captured right after the toggle.
    const AnimationSetting animation(FALSE);
    CXTaskDialogMFCClient dialog;
    dialog.SetMainInstructionText("Footer details", 0);
    dialog.SetContentText("See <A HREF=\"x\">a link</A> in the content.");
    dialog.SetFooterText("The footer");
    dialog.SetExpandedInformationText("Details below the footer");
    // The first flag moves the details from under the content to a band of their own below the
    // footer; the second turns the texts into link controls.
    dialog.ModifyFlags(0, TDF_EXPAND_FOOTER_AREA | TDF_ENABLE_HYPERLINKS);
    const test::ModalDriver driver([&](HWND handle) {
        const HWND expando = ChildWithText(handle, "See &details >>");
        const HWND details = ChildWithText(handle, "Details below the footer");
        ASSERT_TRUE(expando && details);
        const CRect client = CClientRect(CWnd::FromHandle(handle));
        ::SendMessageA(handle, WM_COMMAND, ::GetDlgCtrlID(expando), LPARAM(expando));
        EXPECT_TRUE(::IsWindowVisible(details));
        const CRect grown = CClientRect(CWnd::FromHandle(handle));
        // Besides the details themselves, the new band has its line, a white row and margins, so
        // the growth must exceed the height of the text.
        EXPECT_GT(grown.Height(), client.Height() + RectIn(handle, details).Height());
        EXPECT_LE(RectIn(handle, details).bottom, grown.bottom);
        const CDib picture = test::CaptureClient(handle);
        test::Snapshot("task-dialog-footer-details", picture);
        // A line and a white row start the details' band.
        EXPECT_EQ(ColourRuns(picture, 2),
                  (std::vector<COLORREF>{kWhite, kLine, kFooter, kLine, kWhite, kFooter, kLine, kWhite, kFooter}));
        // The links keep the band's colour behind their texts through later paints too.
        for (int paint = 0; paint < 2; ++paint)
            ::RedrawWindow(handle, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN | RDW_UPDATENOW);
        // Captured after two complete repaints, since a background colour that is right once could
        // be lost when the control is painted again.
        const CDib repainted = test::CaptureClient(handle);
        for (const char* text : {"The footer", "Details below the footer"})
            EXPECT_EQ(test::CountPixels(repainted, kWhite, RectIn(handle, ChildWithText(handle, text))), 0) << text;
        test::PressButton(handle, IDOK);
    });
    EXPECT_EQ(dialog.DoModalEmulatedStatic(), S_OK);
}

TEST(TaskDialogEmulation, WrapsAtTheWidthItIsGivenInEighthsOfTheBaseUnit)
{
    const CString content = "A long content text that has to wrap over several lines, because the width given to the "
                            "dialog is far smaller than the text is long.";
    CXTaskDialogMFCClient dialog;
    dialog.SetContentText(content);
    dialog.SetWidth(200);
    // The width counts eighths of the horizontal base unit, and 20 pixels go to the margins: with
    // a base unit of 8, 200 * 8 / 8 - 20 leaves 180 for the text.
    const int limit = 200 * LOWORD(::GetDialogBaseUnits()) / 8 - 20;
    const test::ModalDriver driver([&](HWND handle) {
        const HWND control = ChildWithText(handle, content);
        const CRect text = RectIn(handle, control);
        // The text has to fit the limit, give or take 3 pixels, and also use more than three
        // quarters of it, so that a dialog wrapping far too early fails as well.
        EXPECT_LE(text.Width(), limit + 3);
        EXPECT_GT(text.Width(), limit * 3 / 4);
        CClientDC dc(CWnd::FromHandle(control));
        const HGDIOBJ previous = dc.SelectObject(HGDIOBJ(::SendMessageA(control, WM_GETFONT, 0, 0)));
        TEXTMETRICA metrics{};
        ::GetTextMetricsA(dc, &metrics);
        ::SelectObject(dc, previous);
        // At least three lines of the control's own font prove that the text was wrapped and not
        // cut off.
        EXPECT_GE(text.Height(), 3 * metrics.tmHeight);
        test::PressButton(handle, IDOK);
    });
    EXPECT_EQ(dialog.DoModalEmulatedStatic(), S_OK);
}

TEST(TaskDialogEmulation, StartsExpandedWhenAskedAndCollapsesBySameAmount)
{
    const AnimationSetting animation(FALSE);
    CXTaskDialogMFCClient dialog;
    dialog.SetContentText("Content");
    dialog.SetExpandedInformationText("Details shown at the start");
    dialog.SetExpandedControlText("Fewer");
    dialog.SetCollapsedControlText("More");
    dialog.ModifyFlags(0, TDF_EXPANDED_BY_DEFAULT);
    const test::ModalDriver driver([&](HWND handle) {
        // As the dialog starts expanded, the button already carries the text for the expanded
        // state.
        const HWND expando = ChildWithText(handle, "Fewer");
        const HWND details = ChildWithText(handle, "Details shown at the start");
        ASSERT_TRUE(expando && details);
        EXPECT_TRUE(::IsWindowVisible(details));
        const CRect window = CWindowRect(CWnd::FromHandle(handle));
        const int okTop = RectIn(handle, ::GetDlgItem(handle, IDOK)).top;
        EXPECT_NEAR(okTop - RectIn(handle, details).bottom, 20, 2);
        ::SendMessageA(handle, WM_COMMAND, ::GetDlgCtrlID(expando), LPARAM(expando));
        EXPECT_EQ(test::TextOf(expando), "More");
        EXPECT_FALSE(::IsWindowVisible(details));
        // The old edge minus the new one, since the window shrinks here. The amount equals the
        // growth in the test that starts collapsed: the details and a gap of 10.
        const int moved = window.bottom - CWindowRect(CWnd::FromHandle(handle)).bottom;
        EXPECT_NEAR(moved, RectIn(handle, details).Height() + 10, 2);
        // OK moves up by exactly the height that the window loses.
        EXPECT_EQ(okTop - RectIn(handle, ::GetDlgItem(handle, IDOK)).top, moved);
        test::PressButton(handle, IDOK);
    });
    EXPECT_EQ(dialog.DoModalEmulatedStatic(), S_OK);
}

TEST(TaskDialogEmulation, LeavesNoDrawingObjectsBehind)
{
    // One complete life of a dialog with icons, a shield in the footer and hidden details. The
    // object is destroyed at the end of each run, so whatever it still owned would show up in the
    // count.
    const auto run = [] {
        CXTaskDialogMFCClient dialog;
        Configure(dialog);
        // Wine's button loses drawing objects each time it is given a new image, as a hovered link is.
        dialog.ModifyFlags(TDF_USE_COMMAND_LINKS, 0);
        dialog.SetFooterIcon(UINT(LOWORD(TD_SHIELD_ICON)));
        dialog.SetExpandedInformationText("Details");
        const test::ModalDriver driver([](HWND handle) { test::PressButton(handle, 101); });
        EXPECT_EQ(dialog.DoModalEmulatedStatic(), S_OK);
    };
    // The first runs fill the system's caches.
    for (int warmUp = 0; warmUp < 3; ++warmUp)
        run();
    // Taken after the warm-up. Two further runs must leave the number unchanged, and an object
    // lost in each run would raise it by two.
    const int before = test::CountGdiObjects();
    run();
    run();
    EXPECT_EQ(test::CountGdiObjects(), before);
}
