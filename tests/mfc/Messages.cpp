/*
 * Drives real windows and checks what their message maps do. SelfDeleting writes the steps of its
 * life to a log that the test owns, so their order can still be read once the object is gone.
 * Reflecting and Parent count clicks on either side of a control's notification, which shows who
 * handled it. Parent also answers command updates for a popup menu.
 */
#include <support/Support.h>

namespace
{

using Log = std::vector<std::string>;

constexpr UINT kButtonId = 5;
constexpr UINT kDestroySelf = WM_APP;
constexpr UINT kThrow = WM_APP + 1;
// Wraps round to 4294964296, since notification codes are unsigned but counted down from zero.
constexpr UINT kNotification = 0u - 3000u;

class SelfDeleting : public CWnd
{
public:
    explicit SelfDeleting(Log& log, bool failCreation = false) : m_log(log), m_failCreation(failCreation) {}
    ~SelfDeleting() override { m_log.push_back("deleted"); }

private:
    void PreSubclassWindow() override { m_log.push_back("subclass"); }
    // Runs after the window's last message, so objects of this class must come from new and may
    // not be touched once the window is gone.
    void PostNcDestroy() override { delete this; }
    void OnGetMinMaxInfo(MINMAXINFO*) { m_log.push_back("minmax"); }

    int OnCreate(CREATESTRUCTA*)
    {
        m_log.push_back("create");
        return m_failCreation ? -1 : 0;
    }

    // DestroyWindow deletes this object before it returns, so the result is built without any
    // member: TRUE + 10 gives 11.
    LRESULT OnDestroySelf(WPARAM, LPARAM) { return DestroyWindow() + 10; }
    LRESULT OnThrow(WPARAM, LPARAM) { AfxThrowFileException(CFileException::fileNotFound, -1, "song.cdg"); }

    LRESULT OnSetText(WPARAM, LPARAM)
    {
        // Sends WM_GETTEXTLENGTH while WM_SETTEXT is still being handled. The outer message must
        // be current again afterwards, because Default passes on whatever is current.
        GetWindowTextLength();
        EXPECT_EQ(GetCurrentMessage()->message, UINT{WM_SETTEXT});
        return Default();
    }

    Log& m_log;
    bool m_failCreation;
    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(SelfDeleting, CWnd)
    ON_WM_GETMINMAXINFO()
    ON_WM_CREATE()
    ON_MESSAGE(kDestroySelf, &SelfDeleting::OnDestroySelf)
    ON_MESSAGE(kThrow, &SelfDeleting::OnThrow)
    ON_MESSAGE(WM_SETTEXT, &SelfDeleting::OnSetText)
END_MESSAGE_MAP()

TEST(Window, IsAttachedFromItsFirstMessageAndMayDeleteItself)
{
    Log log;
    auto* const window = new SelfDeleting(log);
    ASSERT_TRUE(window->CreateEx(0, nullptr, "", WS_OVERLAPPEDWINDOW, CRect(0, 0, 200, 200), nullptr, 0));
    const HWND handle = *window;
    EXPECT_EQ(CWnd::FromHandle(handle), window);

    window->SetWindowText("after a nested message");
    EXPECT_EQ(test::TextOf(handle), "after a nested message");
    {
        test::MessageBoxes boxes;
        window->SendMessage(kThrow);
        EXPECT_EQ(boxes.texts, std::vector<CString>{"song.cdg was not found."});
    }
    EXPECT_EQ(::SendMessageA(handle, kDestroySelf, 0, 0), 11);
    EXPECT_EQ(log, (Log{"subclass", "minmax", "create", "deleted"}));
    EXPECT_EQ(CWnd::FromHandlePermanent(handle), nullptr);
}

TEST(Window, ThatFailsToBeCreatedIsDeletedOnce)
{
    Log refused, unknownClass;
    // A result of -1 from OnCreate destroys the window, and PostNcDestroy then deletes the object.
    // With an unknown class no window appears, so "subclass" is missing, yet the object is still
    // deleted once.
    EXPECT_FALSE((new SelfDeleting(refused, true))->CreateEx(0, nullptr, "", WS_POPUP, CRect(), nullptr, 0));
    EXPECT_FALSE((new SelfDeleting(unknownClass))->CreateEx(0, "NoSuchClass", "", WS_POPUP, CRect(), nullptr, 0));
    EXPECT_EQ(refused, (Log{"subclass", "create", "deleted"}));
    EXPECT_EQ(unknownClass, Log{"deleted"});
}

class Reflecting : public CButton
{
public:
    BOOL keepClicks = TRUE;
    int clicks = 0;

private:
    // The count is nonzero after the increment, so the result is keepClicks: TRUE ends the
    // notification at the button, FALSE lets it go on to the parent.
    BOOL OnClicked() { return ++clicks && keepClicks; }
    void OnNotification(NMHDR*, LRESULT* result) { *result = 42; }
    void DrawItem(DRAWITEMSTRUCT* item) override
    {
        CDC::FromHandle(item->hDC)->FillSolidRect(&item->rcItem, RGB(255, 0, 0));
    }
    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(Reflecting, CButton)
    ON_CONTROL_REFLECT_EX(BN_CLICKED, &Reflecting::OnClicked)
    ON_NOTIFY_REFLECT(kNotification, &Reflecting::OnNotification)
END_MESSAGE_MAP()

class Parent : public test::HostWindow
{
public:
    int clicks = 0;

private:
    void OnButton() { ++clicks; }
    void OnUpdateButton(CCmdUI* ui) { ui->SetCheck(); }
    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(Parent, test::HostWindow)
    ON_BN_CLICKED(kButtonId, &Parent::OnButton)
    ON_UPDATE_COMMAND_UI(kButtonId, &Parent::OnUpdateButton)
END_MESSAGE_MAP()

TEST(Window, ControlsSeeTheirNotificationsBeforeTheParent)
{
    Parent parent;
    Reflecting button;
    ASSERT_TRUE(button.Create("", WS_VISIBLE | BS_OWNERDRAW, CRect(10, 10, 60, 30), &parent, kButtonId));
    const CDib picture = test::CaptureClient(parent);
    test::Snapshot("owner-drawn-button", picture);
    // The button is 60 - 10 wide and 30 - 10 high, and DrawItem fills all of it.
    EXPECT_EQ(test::CountPixels(picture, RGB(255, 0, 0)), 50 * 20);

    test::Click(button, CPoint(5, 5));
    ASSERT_TRUE(test::WaitUntil([&] { return button.clicks == 1; }));
    EXPECT_EQ(parent.clicks, 0);
    button.keepClicks = FALSE;
    test::PressKey(VK_SPACE);
    EXPECT_TRUE(test::WaitUntil([&] { return parent.clicks == 1; }));

    NMHDR header{button, kButtonId, kNotification};
    // Goes to the parent, is reflected to the button, and brings its 42 back as the result.
    EXPECT_EQ(parent.SendMessage(WM_NOTIFY, kButtonId, LPARAM(&header)), 42);
}

TEST(Window, UpdatesMenuItemsFromItsMap)
{
    Parent parent;
    CMenu menu;
    menu.CreatePopupMenu();
    CCmdUI ui;
    ui.m_pMenu = &menu;
    for (const UINT id : {kButtonId, kButtonId + 1})
    {
        menu.AppendMenu(MF_STRING, ui.m_nID = id, "item");
        ui.DoUpdate(&parent, TRUE);
        ++ui.m_nIndex;
    }
    EXPECT_EQ(menu.GetMenuState(0, MF_BYPOSITION), UINT{MF_CHECKED});
    // Parent has no handler for id 6, and the TRUE given to DoUpdate disables such items.
    EXPECT_TRUE(menu.GetMenuState(1, MF_BYPOSITION) & MF_GRAYED);
    EXPECT_EQ(parent.clicks, 0);
}

} // namespace
