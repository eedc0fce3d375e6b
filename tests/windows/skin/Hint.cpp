/*
 * Shows the skin's hint, whose ShowCBT blocks in its own loop until a link is clicked, and runs
 * checks from inside that loop. Run posts a mouse move at a marked position before the call, the
 * loop takes it from the queue, and WindowProc runs the stored action instead of passing it on.
 * The action posts clicks or ends the loop some other way, and ShowCBT's result is then checked.
 */
#include "Skins.h"

namespace
{

// Runs an action from inside the hint's loop, once the hint is up.
struct Hinting : Skinned
{
    // Any other mouse move to this exact point would run the action too, so tests keep away from
    // it.
    static constexpr LPARAM kCue = MAKELPARAM(299, 199);

    Hinting()
    {
        Open("<item id='2'><rect>0,0,299,199</rect></item>");
        for (int i = 0; i < kHintLinks; ++i)
        {
            m_dibHints[i] = Plain(120, 80, RGB(255, 255, 0));
            // The links lie side by side along the bottom, each 40 wide: link 1 covers 40 to 80.
            m_rcHintLinks[i] = {i * 40, 60, i * 40 + 40, 80};
        }
        m_rcHintText = {5, 0, 115, 60};
    }

    int Run(int kind, CRect target, std::function<void()> action)
    {
        whileShown = std::move(action);
        PostMessage(WM_MOUSEMOVE, 0, kCue);
        return ShowCBT(kind, "Press this to play a song", target, GetFont());
    }

    void PostClick(int link)
    {
        // The hint's place is known only while it is up, so this is called from an action. For
        // link 1 with the hint at 10,112 the click goes to 70,182.
        const CPoint at = m_rcHint.TopLeft() + m_rcHintLinks[link].CenterPoint();
        PostMessage(WM_LBUTTONDOWN, 0, MAKELPARAM(at.x, at.y));
        PostMessage(WM_LBUTTONUP, 0, MAKELPARAM(at.x, at.y));
    }

    LRESULT WindowProc(UINT message, WPARAM w, LPARAM l) override
    {
        if (message != WM_MOUSEMOVE || l != kCue)
            return Skinned::WindowProc(message, w, l);
        whileShown();
        return 0;
    }

    std::function<void()> whileShown;
};

} // namespace

TEST(SkinHint, WaitsForALiveLinkAndRestoresThePicture)
{
    Hinting dialog;
    dialog.Mouse(WM_MOUSEMOVE, 5, 5);
    const CDib before = dialog.m_dibBack;
    const auto answer = [&] {
        // The hint is 120 by 80 and starts 12 below the target's bottom edge: 100 + 12 = 112.
        EXPECT_EQ(dialog.m_rcHint, CRect(10, 112, 130, 192));
        EXPECT_EQ(dialog.At(11, 90), RGB(255, 0, 0));
        EXPECT_EQ(dialog.At(12, 90), kHigh);
        EXPECT_EQ(dialog.At(10, 191), RGB(229, 249, 0));
        CPoint cursor;
        ::GetCursorPos(&cursor);
        dialog.ScreenToClient(&cursor);
        // The pointer was moved to the middle of link 0: 10 + 20 and 112 + 70.
        EXPECT_EQ(cursor, CPoint(30, 182));
        test::Snapshot("skin-hint", dialog.m_dibBack);
        // Link 1 is dead in kind 1, so its click is passed over and link 2 gives the answer.
        dialog.PostClick(1);
        dialog.PostClick(2);
    };
    EXPECT_EQ(dialog.Run(1, {10, 80, 40, 100}, answer), 2);
    EXPECT_TRUE(test::SamePixels(dialog.m_dibBack, before));
    // A click left in the queue would reach the item that fills the skin, so the queue is emptied
    // before the check.
    test::PumpMessages();
    EXPECT_TRUE(dialog.clicks.empty());

    EXPECT_EQ(dialog.Run(0, {280, 100, 900, 108}, [&] { dialog.PostClick(1); }), 1);
    // No room is left below, so the hint ends 12 above the target, at 88, and its right edge stops
    // at 290.
    EXPECT_EQ(dialog.m_rcHint, CRect(170, 8, 290, 88));
}

TEST(SkinHint, GivesUpWhenNoAnswerCanCome)
{
    Hinting dialog;
    EXPECT_EQ(dialog.ShowCBT(3, "", {}, nullptr), -1);
    EXPECT_EQ(dialog.ShowCBT(-1, "", {}, nullptr), -1);
    // With both of these empty, kind 1 has no live link, and waiting would never end.
    dialog.m_rcHintLinks[0] = dialog.m_rcHintLinks[2] = CRect();
    EXPECT_EQ(dialog.ShowCBT(1, "", {}, nullptr), -1);

    // The loop has to hand the quit message back to the queue with its code, so that the outer
    // loop can end as well.
    EXPECT_EQ(dialog.Run(0, {}, [] { ::PostQuitMessage(7); }), -1);
    MSG quit{};
    EXPECT_TRUE(::PeekMessageA(&quit, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE));
    EXPECT_EQ(quit.wParam, 7u);
    EXPECT_EQ(::GetCapture(), nullptr);

    // Only the window is destroyed; the object lives on, so its flag can still be read.
    EXPECT_EQ(dialog.Run(0, {}, [&] { dialog.DestroyWindow(); }), -1);
    EXPECT_FALSE(dialog.m_bHintShown);
}

// A stock cursor stands in for the hand, which not every system has.
TEST(SkinHint, TheLinkCursorIsTheClassCursor)
{
    Hinting dialog;
    dialog.m_hLinkCursor = ::CopyIcon(::LoadCursor(nullptr, IDC_CROSS));
    dialog.SetLinkCursor(true);
    EXPECT_EQ(::GetCursor(), dialog.m_hLinkCursor);
    // The class cursor has to change as well, or default handling would bring the old one back at
    // the next mouse move.
    EXPECT_EQ(HCURSOR(::GetClassLongPtrA(dialog, GCLP_HCURSOR)), dialog.m_hLinkCursor);
    dialog.SetLinkCursor(false);
    EXPECT_EQ(::GetCursor(), ::LoadCursor(nullptr, IDC_ARROW));
}
