/*
 * Drives the buttons, the static image, the theme wrapper and the task dialog through real
 * windows, with simulated mouse and keyboard input, and checks messages and pixels. Typed tests
 * and generic lambdas run the same steps on the CButtonVE and CButtonVE2 families. Fades are
 * advanced by sending the timer message instead of waiting. Several hosts destroy a button in the
 * middle of its own notification, and FreedObjects then tells whether the button's code went on
 * using the deleted object.
 */
#include "ControlTest.h"

#include <quillex/resources/resource.h>

#include <vssym32.h>

#include <new>

namespace
{

constexpr UINT kButtonsDialog = 100, kMenuResource = 101;
// The button is 120 by 50 and the points count from the window they are used with, so (300, 300)
// is off the button whether it is taken from the button or from the host.
const CRect kRect(10, 10, 130, 60);
const CPoint kInside(20, 20), kOutside(300, 300);

// Gives a 16 by 16 bitmap with a 12 by 12 red square two pixels in from the edges. Detach keeps
// the CBitmap's destructor from deleting the handle, so it passes to the caller.
HBITMAP RedSquare()
{
    CBitmapDC dc(16, 16);
    dc.FillSolidRect(2, 2, 12, 12, kRed);
    return static_cast<HBITMAP>(std::unique_ptr<CBitmap>(dc.Close())->Detach());
}

// Gives the smallest rectangle around the pixels of exactly this colour, or an empty one if there
// are none, as a union with an empty rectangle gives the other one.
CRect BoundsOf(const CDib& picture, COLORREF colour)
{
    CRect bounds;
    for (int y = 0; y < picture.GetHeight(); ++y)
        for (int x = 0; x < picture.GetWidth(); ++x)
            if (picture.GetPixel(x, y) == colour)
                bounds |= CRect(x, y, x + 1, y + 1);
    return bounds;
}

// The button's picture once its fading has run its course.
CDib Settled(CWnd& button)
{
    // Must be the identifier that the buttons use for their own timer, or the messages below would
    // advance nothing.
    constexpr UINT kEffectsTimer = 200;
    button.Invalidate();
    // 25 ticks are more than the twenty that a fade takes. Each is followed by UpdateWindow, so
    // that a step is painted before the next one.
    for (int tick = 0; tick < 25; ++tick)
    {
        button.SendMessage(WM_TIMER, kEffectsTimer);
        button.UpdateWindow();
    }
    return test::CaptureClient(button);
}

// The button is not deleted by any test. Those that destroy its window copy the HWND first and do
// not use the reference afterwards.
template <class Button>
Button& Make(CWnd& host, const char* text = "Text", DWORD style = 0)
{
    auto* button = new Button;
    EXPECT_TRUE(button->Create(text, kChild | style, kRect, &host, kId));
    return *button;
}

struct CommandHost : test::HostWindow
{
    BOOL OnCmdMsg(UINT id, int code, void*, AFX_CMDHANDLERINFO* info) override
    {
        // MFC passes an info structure when it only asks whether a handler exists, so without this
        // check the mere question would destroy the window. The exchange clears doomed before the
        // call, so a nested message cannot destroy it twice.
        if (id == kId && code == CN_COMMAND && !info && doomed)
            ::DestroyWindow(std::exchange(doomed, nullptr));
        // Only kId has a handler here. MFC greys a menu item without one, which the menu test
        // relies on.
        return id == kId && code == CN_COMMAND;
    }
    HWND doomed = nullptr;
};

// Notes any read or write of a deleted object: its pages are kept, and guarded, instead of being reused.
class FreedObjects
{
public:
    // TRUE puts the handler first in the chain, before others could deal with the exception.
    FreedObjects() : m_handler(::AddVectoredExceptionHandler(TRUE, NoteTouch)) {}
    ~FreedObjects()
    {
        ::RemoveVectoredExceptionHandler(m_handler);
        // The blocks are released only here. Until then their addresses cannot be given to a new
        // object, whose use would look like a touch of the old one.
        for (const auto& [block, size] : s_blocks)
            ::VirtualFree(block, 0, MEM_RELEASE);
        // The records are static, so they are emptied for the next test, and only one FreedObjects
        // may exist at a time.
        s_blocks.clear();
        s_touched = false;
    }

    static bool Touched() { return s_touched; }

    template <class Object>
    struct Watched : Object
    {
        // VirtualAlloc hands out whole pages, so the guard set later covers this object and no
        // neighbour on the heap.
        static void* operator new(size_t size)
        {
            void* const block = ::VirtualAlloc(nullptr, size, MEM_RESERVE | MEM_COMMIT, PAGE_READWRITE);
            if (!block)
                throw std::bad_alloc();
            return block;
        }

        // Runs after the destructors, so from here on any access counts as a touch. The size lets
        // NoteTouch tell which addresses belonged to the object.
        static void operator delete(void* block, size_t size)
        {
            DWORD old;
            ::VirtualProtect(block, size, PAGE_READWRITE | PAGE_GUARD, &old);
            s_blocks.emplace_back(block, size);
        }
    };

private:
    static LONG CALLBACK NoteTouch(EXCEPTION_POINTERS* pointers)
    {
        const EXCEPTION_RECORD& record = *pointers->ExceptionRecord;
        if (record.ExceptionCode != STATUS_GUARD_PAGE_VIOLATION)
            return EXCEPTION_CONTINUE_SEARCH;
        // For a guard page violation the second parameter holds the address that was accessed.
        const auto address = static_cast<const char*>(reinterpret_cast<void*>(record.ExceptionInformation[1]));
        for (const auto& [block, size] : s_blocks)
            if (address >= block && address < static_cast<const char*>(block) + size)
            {
                // The page is no longer guarded, so the access can now go ahead.
                s_touched = true;
                return EXCEPTION_CONTINUE_EXECUTION;
            }
        // Guard pages that belong to somebody else are left to the next handler.
        return EXCEPTION_CONTINUE_SEARCH;
    }

    // Static because operator delete and the exception handler are called without a FreedObjects
    // instance.
    static inline std::vector<std::pair<void*, size_t>> s_blocks;
    static inline bool s_touched = false;
    void* m_handler;
};

// Destroys a window when it hears that a button took the focus, or when the button asks about a menu item.
struct DoomingHost : test::HostWindow
{
    LRESULT WindowProc(UINT message, WPARAM w, LPARAM l) override
    {
        // Needs a button with BS_NOTIFY, since a button without that style does not report the
        // focus.
        if (message == WM_COMMAND && HIWORD(w) == BN_SETFOCUS && doomed)
            ::DestroyWindow(std::exchange(doomed, nullptr));
        return HostWindow::WindowProc(message, w, l);
    }

    BOOL OnCmdMsg(UINT id, int code, void* extra, AFX_CMDHANDLERINFO* info) override
    {
        // This question comes while the button prepares its menu, before the menu is shown.
        if (id == kDoomingItem && code == CN_UPDATE_COMMAND_UI && doomed)
            ::DestroyWindow(std::exchange(doomed, nullptr));
        return HostWindow::OnCmdMsg(id, code, extra, info);
    }

    static constexpr UINT kDoomingItem = 600;
    HWND doomed = nullptr;
};

template <class Button>
struct EitherFamily : testing::Test
{};
using Families = testing::Types<CButtonVE, CButtonVE2>;
// Each TYPED_TEST of this suite runs once with CButtonVE and once with CButtonVE2.
TYPED_TEST_SUITE(EitherFamily, Families);

} // namespace

TEST(VisualStyles, NarrowsStructuresAndSurvivesCopies)
{
    // The copy is destroyed at the end of the inner block, after styles has been assigned from it.
    // If that released something both still use, the calls below would fail.
    CVisualStylesXP styles;
    {
        const CVisualStylesXP other(styles);
        styles = other;
    }
    ASSERT_TRUE(styles.IsAppThemed());
    const HTHEME theme = styles.OpenThemeData(nullptr, L"Button");
    // The members follow one another, so a result written in its wide form would run into the next
    // one: LOGFONTW has 92 bytes and LOGFONTA only 60. The metrics still being 0 after the font
    // calls, and the guard still being 7, show that nothing spilled over.
    struct
    {
        LOGFONTA font{};
        TEXTMETRICA metrics{};
        int guard = 7;
    } out;
    EXPECT_EQ(styles.GetThemeSysFont(theme, TMT_MSGBOXFONT, &out.font), S_OK);
    // A wide name copied without conversion would have a zero as its second byte and so a length
    // of 1.
    EXPECT_GT(strlen(out.font.lfFaceName), 1u);
    EXPECT_EQ(styles.GetThemeFont(theme, nullptr, BP_COMMANDLINK, CMDLS_NORMAL, TMT_FONT, &out.font), S_OK);
    EXPECT_EQ(out.metrics.tmHeight, 0);
    EXPECT_EQ(styles.GetThemeTextMetrics(theme, CClientDC(nullptr), BP_COMMANDLINK, CMDLS_NORMAL, &out.metrics), S_OK);
    EXPECT_EQ(out.metrics.tmBreakChar, ' ');
    EXPECT_EQ(out.guard, 7);
    EXPECT_EQ(styles.CloseThemeData(theme), S_OK);
}

TEST(VEHelper, ShadowsAndKeysPictures)
{
    CButtonVE_Helper helper;
    CBitmapDC target(40, 40), image(16, 16, nullptr, kRed);
    // The shadow of the 16 by 16 image at (10, 10) takes up 20 by 20 pixels, from 10 to 30 each
    // way, and is mid-grey in its centre. The two counts show that nothing outside that square was
    // painted and that nothing inside it stayed white.
    helper.DrawBlurredShadowImage(target, image, {10, 10}, {16, 16}, kWhite);
    const CDib shadow = test::CaptureDC(target, {0, 0, 40, 40});
    EXPECT_EQ(shadow.GetPixel(20, 20), RGB(128, 128, 128));
    EXPECT_EQ(test::CountPixels(shadow, kWhite), 40 * 40 - 20 * 20);
    EXPECT_EQ(test::CountPixels(shadow, kWhite, {10, 10, 30, 30}), 0);

    {
        // The buffer takes the target's coordinates and hands its picture over when it goes out of
        // scope, so the pixels are checked after the block.
        CDCBitmap buffer(target, CRect(5, 5, 30, 30));
        buffer.FillSolidRect(5, 5, 25, 25, RGB(0, 0, 255));
        // GDI draws monochrome bitmaps in the text and background colours of the target. White
        // text would spoil a mask that counted on black.
        buffer.SetTextColor(kWhite);
        // This one pixel has the key colour, so the blue below shows at (10, 10), while its red
        // neighbour is drawn.
        image.SetPixel(0, 0, kWhite);
        helper.DrawTransparentImage(buffer, image, {10, 10}, {16, 16}, kWhite);
    }
    EXPECT_EQ(target.GetPixel(10, 10), RGB(0, 0, 255));
    EXPECT_EQ(target.GetPixel(11, 10), kRed);
}

TYPED_TEST(EitherFamily, ClicksOnlyWhenReleasedOverTheButton)
{
    test::HostWindow host;
    auto& button = Make<TypeParam>(host, "Text", BS_PUSHLIKE);
    // Pressed on the button and released off it: there must be no click.
    test::MoveMouse(button, kInside);
    test::MouseButton(MOUSEEVENTF_LEFTDOWN);
    test::MoveMouse(button, kOutside);
    test::MouseButton(MOUSEEVENTF_LEFTUP);
    EXPECT_EQ(TakeCodes(host), std::vector<int>{});

    test::Click(button, {60, 30});
    EXPECT_EQ(TakeCodes(host), std::vector{BN_CLICKED});
    // One full click gives 1, so the press released outside did not toggle the button; otherwise
    // this click would have set it back to 0.
    EXPECT_EQ(button.SendMessage(BM_GETCHECK), 1);
    test::PressKey(VK_SPACE);
    EXPECT_EQ(TakeCodes(host), std::vector{BN_CLICKED});

    button.SendMessage(BM_SETSTYLE, BS_DEFPUSHBUTTON);
    EXPECT_EQ(button.SendMessage(WM_GETDLGCODE), DLGC_BUTTON | DLGC_DEFPUSHBUTTON);
    // A disabled button no longer reports itself as the default one.
    button.EnableWindow(FALSE);
    EXPECT_EQ(button.SendMessage(WM_GETDLGCODE), DLGC_BUTTON);
}

TYPED_TEST(EitherFamily, MayBeDestroyedByItsOwnersHandler)
{
    CommandHost owner;
    test::HostWindow host;
    auto& button = Make<TypeParam>(host);
    // The handle is copied now, because the button object may not be used once the click has
    // destroyed its window.
    const HWND handle = owner.doomed = button;
    // The click goes to the owner instead of the parent, and the owner destroys the button while
    // the button is still handling the mouse.
    button.SetOwner(&owner);
    test::Click(handle, kInside);
    EXPECT_FALSE(::IsWindow(handle));
    EXPECT_EQ(TakeCodes(owner), std::vector{BN_CLICKED});
}

TEST(ButtonsVE, MayBeDestroyedByTheParentWhenTheyTakeTheFocus)
{
    // The type_identity argument carries the button class, as a lambda cannot simply be called
    // with an explicit template argument.
    const auto check = []<class Button>(std::type_identity<Button>) {
        // The second press of a double click may find the focus gone elsewhere.
        for (const bool secondPress : {false, true})
        {
            SCOPED_TRACE(testing::Message() << typeid(Button).name() << (secondPress ? " double click" : " click"));
            // Declared before the host so that it is destroyed last: its pages must outlive all
            // use and deletion of the button.
            const FreedObjects freed;
            DoomingHost host;
            auto& button = Make<FreedObjects::Watched<Button>>(host, "Text", BS_NOTIFY);
            const HWND handle = host.doomed = button;
            // Only the second press is sent, without a first, so the button takes the focus while
            // it handles the double click.
            if (secondPress)
                ::SendMessageA(handle, WM_LBUTTONDBLCLK, MK_LBUTTON, MAKELPARAM(kInside.x, kInside.y));
            else
                test::Click(handle, kInside);
            EXPECT_FALSE(::IsWindow(handle));
            EXPECT_FALSE(FreedObjects::Touched());
            ::ReleaseCapture();
        }
    };
    check(std::type_identity<CButtonVE>());
    check(std::type_identity<CButtonVE_Menu>());
    check(std::type_identity<CButtonVE2>());
    check(std::type_identity<CButtonVE2_Menu>());
}

TYPED_TEST(EitherFamily, FadesFromHotToNormalInTwentyTicks)
{
    // The low byte is the major version of Windows, and 6 is Vista.
    ASSERT_GE(LOBYTE(::GetVersion()), 6);
    test::HostWindow host;
    test::MoveMouse(host, kOutside);
    // With no text, only the button's face can differ between the pictures.
    auto& button = Make<TypeParam>(host, "");
    const CDib normal = test::CaptureClient(button);
    constexpr UINT kEffectsTimer = 200;
    // Succeeds only if the timer is running. Without it, the ticks that after() sends are the ones
    // that count.
    ASSERT_TRUE(button.KillTimer(kEffectsTimer));
    const auto after = [&](int ticks) {
        for (; ticks > 0; --ticks)
        {
            button.SendMessage(WM_TIMER, kEffectsTimer);
            button.UpdateWindow();
        }
        return test::CaptureClient(button);
    };

    test::MoveMouse(button, kInside);
    // Four ticks bring the button to its hot look. 11 of the twenty ticks back must then show a
    // mixture, and ten more, 21 in all, the normal look again.
    const CDib hot = after(4);
    test::MoveMouse(host, kOutside);
    const CDib between = after(11);
    EXPECT_FALSE(test::SamePixels(between, hot) || test::SamePixels(between, normal));
    EXPECT_TRUE(test::SamePixels(after(10), normal));
}

TYPED_TEST(EitherFamily, GlowAsTheDefaultAndStayItAfterAPaintWhileDisabled)
{
    ASSERT_GE(LOBYTE(::GetVersion()), 6);
    test::HostWindow host;
    test::MoveMouse(host, kOutside);
    auto& button = Make<TypeParam>(host, "Text");
    const auto settled = [&] { return Settled(button); };
    const auto enable = [&](BOOL on) {
        button.EnableWindow(on);
        return settled();
    };
    // The order matters: normal is taken before the button is disabled for the second picture.
    const CDib normal = settled(), disabled = enable(FALSE);
    enable(TRUE);
    button.SendMessage(BM_SETSTYLE, BS_DEFPUSHBUTTON, TRUE);
    const CDib glowing = settled();
    EXPECT_FALSE(test::SamePixels(glowing, normal));
    // While disabled, the default button looks like any disabled one. Having been painted that way
    // must not make it forget that it is the default, so the glow returns once it is enabled.
    EXPECT_TRUE(test::SamePixels(enable(FALSE), disabled));
    EXPECT_TRUE(test::SamePixels(enable(TRUE), glowing));
    EXPECT_EQ(button.SendMessage(WM_GETDLGCODE), DLGC_BUTTON | DLGC_DEFPUSHBUTTON);
}

template <class Button>
struct CommandLinkFrames : testing::Test
{};
using TaskFamilies = testing::Types<CButtonVE_Task, CButtonVE2_Task>;
TYPED_TEST_SUITE(CommandLinkFrames, TaskFamilies);

TYPED_TEST(CommandLinkFrames, ShowOnlyWhileHotThemedAndClassic)
{
    ASSERT_GE(LOBYTE(::GetVersion()), 6);
    const CVisualStylesXP styles;
    for (const bool themed : {true, false})
    {
        SCOPED_TRACE(themed ? "themed" : "classic");
        test::HostWindow host;
        test::MoveMouse(host, kOutside);
        auto& link = Make<TypeParam>(host, "Title\nA note", BS_MULTILINE);
        // A theme name of one space switches visual styles off for this window alone, which gives
        // the classic look on a themed desktop.
        if (!themed)
            styles.SetWindowTheme(link, L" ", L" ");
        const int middle = kRect.Height() / 2, right = kRect.Width() - 1;
        const CDib normal = Settled(link);
        // The corner serves as the sample of the background, as in the normal state no frame may
        // be there.
        const COLORREF background = normal.GetPixel(0, 0);
        EXPECT_EQ(normal.GetPixel(0, middle), background);
        EXPECT_EQ(normal.GetPixel(right, middle), background);

        test::MoveMouse(link, kInside);
        const CDib hot = Settled(link);
        test::Snapshot(themed ? "command-link-hot-themed" : "command-link-hot-classic", hot);
        // The frame lies inside the outermost pixel, which the themed look leaves to the background.
        EXPECT_NE(hot.GetPixel(1, middle), background);
        // The last column is 119: the themed frame has its right edge at 118, the classic one at
        // 119.
        EXPECT_NE(hot.GetPixel(themed ? right - 1 : right, middle), background);
        EXPECT_NE(hot.GetPixel(kRect.Width() / 2, 1), background);
        if (!themed)
        {
            // The classic frame is a raised edge, light on the left and dark on the right.
            EXPECT_EQ(hot.GetPixel(1, middle), ::GetSysColor(COLOR_3DHILIGHT));
            EXPECT_EQ(hot.GetPixel(right, middle), ::GetSysColor(COLOR_3DSHADOW));
        }
        test::MoveMouse(host, kOutside);
        EXPECT_TRUE(test::SamePixels(Settled(link), normal));
    }
}

TEST(StaticImageVE, KeysItsPictureAndShadowsItOnItsBackground)
{
    constexpr COLORREF kGreen = RGB(0, 255, 0);
    test::HostWindow host;
    CStaticImageVE image;
    ASSERT_TRUE(image.Create("", kChild | SS_BITMAP | SS_CENTERIMAGE, CRect(10, 10, 60, 60), &host, kId));
    image.SetBitmap(RedSquare());
    image.SetTransparentColor(kWhite);
    image.SetBackgroundColor(kGreen);
    const auto picture = [&] {
        image.Invalidate();
        image.UpdateWindow();
        return test::CaptureClient(image);
    };
    // It paints the picture's own place and the room for its shadow, at the top left.
    const CRect own(0, 0, 17, 17);
    const CDib shadowed = picture();
    test::Snapshot("static-image", shadowed);
    constexpr int kSquare = 12 * 12;
    // The same count of 144 in the picture's own place, in the 12 by 12 square and in the whole
    // control shows that the square is neither moved, stretched nor drawn twice.
    EXPECT_EQ(test::CountPixels(shadowed, kRed, own), kSquare);
    EXPECT_EQ(test::CountPixels(shadowed, kRed, CRect(2, 2, 14, 14)), kSquare);
    EXPECT_EQ(test::CountPixels(shadowed, kRed), kSquare);
    EXPECT_EQ(test::CountPixels(shadowed, kWhite, own), 0);
    image.SetImageShadow(FALSE);
    const CDib plain = picture();
    // Without a shadow, what is not red is background: 17 x 17 - 144 = 145 pixels. The shadow must
    // then cover more than 50 of these.
    EXPECT_EQ(test::CountPixels(plain, kGreen, own), own.Width() * own.Height() - kSquare);
    EXPECT_LT(test::CountPixels(shadowed, kGreen, own) + 50, test::CountPixels(plain, kGreen, own));
    image.EnableWindow(FALSE);
    // A disabled image must not keep its pure red.
    EXPECT_EQ(test::CountPixels(picture(), kRed, own), 0);
}

TEST(ButtonsVE, OpenFromATemplateThemedAndClassic)
{
    const CVisualStylesXP styles;
    for (const bool themed : {false, true})
    {
        // The two controls are declared before the dialog and so outlive it, and the windows they
        // are attached to are destroyed at the end of each round.
        CButtonVE_Menu system;
        CCoolButton split;
        CDialog dialog;
        ASSERT_TRUE(dialog.Create(kButtonsDialog));
        // The condition on themed makes the loop do nothing in the themed round. The themes are
        // removed before the controls are subclassed and drawn.
        for (int id = 11; id <= 16 && !themed; ++id)
            styles.SetWindowTheme(::GetDlgItem(dialog, id), L" ", L" ");
        system.SubclassDlgItem(15, &dialog);
        split.SubclassDlgItem(16, &dialog);
        split.SetButtonImage(IDB_PROGRESS_HIGHLIGHT, kWhite);
        // A cast to a reference throws if the template did not create a control of this class, so
        // the cast is itself a check.
        dynamic_cast<CButtonVE2_Image&>(*dialog.GetDlgItem(12)).SetImage(RedSquare());
        auto& link = dynamic_cast<CButtonVE2_Task&>(*dialog.GetDlgItem(14));
        link.SetImage(::LoadIconA(nullptr, IDI_INFORMATION));
        EXPECT_EQ(test::TextOf(::GetDlgItem(dialog, 11)), "&Plain");
        dialog.ShowWindow(SW_SHOW);
        test::MoveMouse(link, kInside);
        link.Invalidate();

        const CString name = themed ? "buttons-themed" : "buttons-classic";
        test::Snapshot(name, test::CaptureClient(dialog));
        const CDib menuButton = test::CaptureClient(::GetDlgItem(dialog, 13));
        // The top right corner has the dark edge of a classic button only in the classic round.
        EXPECT_EQ(menuButton.GetPixel(menuButton.GetWidth() - 1, 0) == ::GetSysColor(COLOR_3DDKSHADOW), !themed);
        ExpectRepaintsLeakNothing(dialog);
        for (int id = 11; id <= 16; ++id)
            dialog.GetDlgItem(id)->EnableWindow(FALSE);
        test::Snapshot(name + "-disabled", test::CaptureClient(dialog));
        dialog.DestroyWindow();
    }
}

TEST(ImageButton, PlacesAndOwnsItsBitmap)
{
    test::HostWindow host;
    auto& button = Make<CButtonVE2_Image>(host);
    const HBITMAP bitmap = RedSquare();
    button.SetBitmap(bitmap);
    // Gives the distance from the button's centre to that of the red square. The 12 by 12 size
    // shows on the way that the image is neither scaled nor cut off.
    const auto offsetAt = [&](VEImagePlacementType placement) {
        button.SetImagePosition(placement);
        const CRect bounds = BoundsOf(test::CaptureClient(button), kRed);
        EXPECT_EQ(bounds.Size(), CSize(12, 12));
        return bounds.CenterPoint() - CClientRect(&button).CenterPoint();
    };
    EXPECT_LT(offsetAt(VEImageLeft).cx, -8);
    EXPECT_GT(offsetAt(VEImageRight).cx, 8);
    EXPECT_LT(offsetAt(VEImageTop).cy, -4);
    EXPECT_GT(offsetAt(VEImageBottom).cy, 4);
    // Without text there is nothing to stand beside, so the image is centred whatever its
    // placement.
    button.SetWindowText("");
    EXPECT_EQ(offsetAt(VEImageRight), CSize());

    // Setting the same bitmap again gives it back as the previous one and must not delete it.
    // Replacing it by an icon does delete it, so the caller may not use or delete it after that.
    EXPECT_EQ(button.SetBitmap(bitmap), bitmap);
    EXPECT_TRUE(::GetObjectType(bitmap));
    button.SetIcon(nullptr);
    EXPECT_FALSE(::GetObjectType(bitmap));
}

TEST(CommandLink, WrapsLinesAndMakesTheFirstBig)
{
    // The using declaration makes the inherited methods callable from the test.
    struct : CButtonVE2_Task
    {
        using CButtonVE2_Task::GetTextLine, CButtonVE2_Task::GetTextSize;
    } link;
    CClientDC dc(nullptr);
    CString lines, raw, shown;
    // Asks for line after line until there is none. In a width of 40, text breaks at the line feed
    // and between words, and a word too long for the width gets a line of its own. The raw text
    // keeps its ampersands, while the shown one drops the single ones and turns a double one into
    // one.
    for (int line = 0;
         link.GetTextLine(dc, "&A&&B\na b unbreakablelongword c", {0, 0, 40, 99}, DT_WORDBREAK, line, &raw, &shown);
         ++line)
        lines += raw + "=" + shown + "|";
    EXPECT_EQ(lines, "&A&&B=A&B|a b=a b|unbreakablelongword=unbreakablelongword|c=c|");

    // The second line adds less height than the first one has, so the title is in the larger font.
    const int first = link.GetTextSize(dc, "Title", {}, 0).cy;
    EXPECT_GT(first, link.GetTextSize(dc, "Title\nNote", {}, 0).cy - first);
}

TEST(MenuButtons, GreyUnhandledItemsAndSendTheChosenOne)
{
    const auto check = []<class Button>(std::type_identity<Button>) {
        CommandHost host;
        auto& button = Make<Button>(host);
        button.SetMenuResource(kMenuResource);
        for (const UINT id : {kId, 600, 600})
            button.AddMenuItem("Item", id);
        button.RemoveMenuItem(600);
        for (const bool withMouse : {true, false})
        {
            // Must exist before the click, because the menu runs its own message loop and has to
            // be answered from within.
            const MenuChooser chooser;
            withMouse ? test::Click(button, kInside) : test::PressKey(VK_SPACE);
            // The command may arrive after the click or key press has returned.
            ASSERT_TRUE(test::WaitUntil([&] { return !host.messages.empty(); }));
            EXPECT_EQ(TakeCodes(host).size(), 1u);
            // If no menu was seen, the state is empty and value_or makes the check fail.
            EXPECT_TRUE(chooser.firstState.value_or(0) & MF_GRAYED);
            EXPECT_EQ(::GetCapture(), nullptr);
        }
    };
    check(std::type_identity<CButtonVE_Menu>());
    check(std::type_identity<CButtonVE2_Menu>());
}

TEST(MenuButtons, MayBeDestroyedWhileTheirItemsAreUpdated)
{
    const auto check = []<class Button>(std::type_identity<Button>) {
        const FreedObjects freed;
        DoomingHost host;
        auto& button = Make<FreedObjects::Watched<Button>>(host);
        button.AddMenuItem("Item", DoomingHost::kDoomingItem);
        const HWND handle = host.doomed = button;
        const MenuChooser chooser;
        test::Click(handle, kInside);
        EXPECT_FALSE(::IsWindow(handle));
        EXPECT_FALSE(FreedObjects::Touched());
        // The button was destroyed before its menu could open, so the chooser has seen no item.
        EXPECT_FALSE(chooser.firstState);
    };
    check(std::type_identity<CButtonVE_Menu>());
    check(std::type_identity<CButtonVE2_Menu>());
}

TEST(TaskDialogVE, WritesItsButtonsAndGivesThePressedOne)
{
    const CString content('x', 5000);
    // DoModal blocks until the dialog closes, so the checks are set up first and run from inside
    // it.
    const test::ModalDriver driver([&](HWND dialog) {
        EXPECT_EQ(test::TextOf(dialog), "buttons_tests");
        EXPECT_EQ(test::TextOf(::GetDlgItem(dialog, 252)), content);
        EXPECT_EQ(test::TextOf(::GetDlgItem(dialog, IDNO)), "Never");
        int x = 6;
        for (const int id : {IDOK, IDYES, IDNO, IDCANCEL, IDRETRY, IDCLOSE})
        {
            // In dialog units the buttons start at 6 and lie 56 apart, and six of them reach 6 + 6
            // x 56 = 342, to which the dialog must have widened. MapDialogRect turns this into
            // pixels for the font in use.
            CRect expected(std::exchange(x, x + 56), 0, 342, 0),
                actual = CWindowRect(CWnd::FromHandle(::GetDlgItem(dialog, id)));
            ::MapDialogRect(dialog, expected);
            CWnd::FromHandle(dialog)->ScreenToClient(actual);
            EXPECT_EQ(actual.left, expected.left);
            EXPECT_EQ(CClientRect(CWnd::FromHandle(dialog)).right, expected.right);
        }
        test::PressButton(dialog, IDRETRY);
    });
    // 63 is the sum of all six common button flags: 1, 2, 4, 8, 16 and 32.
    EXPECT_EQ(CTaskDialogVE(nullptr, nullptr, nullptr, "Main", content, 63, nullptr).DoModal(), IDRETRY);
}

TEST(TaskDialogVE, GrowsToItsMainInstruction)
{
    // Gives the height of the dialog, followed by the distance of the bottom edges of controls
    // 253, 252 and OK from its top.
    const auto measure = [](const char* instruction) {
        std::vector<int> places;
        CTaskDialogVE dialog(nullptr, nullptr, "Title", instruction, "Content", 0, MAKEINTRESOURCEA(-1));
        const test::ModalDriver driver([&](HWND handle) {
            const CWindowRect frame(&dialog);
            places = {frame.Height()};
            for (const int id : {253, 252, IDOK})
                places.push_back(CWindowRect(dialog.GetDlgItem(id)).bottom - frame.top);
            const CDib picture = test::CaptureClient(handle);
            test::Snapshot("task-dialog-ve", picture);
            EXPECT_GT(test::CountPixels(picture, RGB(0, 50, 150)), 0);
            ExpectRepaintsLeakNothing(dialog);
            test::PressButton(handle, IDOK);
        });
        EXPECT_EQ(dialog.DoModal(), IDOK);
        return places;
    };
    const std::vector<int> small = measure("HELLO"), tall = measure("HELLO\n2\n3\n4\n5");
    EXPECT_GT(tall[0], small[0]);
    // Starts at 1, as entry 0 is the dialog itself. Whatever the taller instruction adds to the
    // dialog must move each of the three bottom edges down by the same amount.
    for (size_t index = 1; index < small.size(); ++index)
        EXPECT_EQ(tall[index] - small[index], tall[0] - small[0]);
}
