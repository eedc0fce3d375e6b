/*
 * Moves the mouse over a child button and follows its tip from the request for text to its
 * disappearance. TipHost answers the request and records who asked, and VisibleTipOf finds the
 * resulting popup by its owner. The test then switches tips off and expects no further request.
 */
#include <support/Support.h>

#include <afxcmn.h>

namespace
{

constexpr UINT kButtonId = 5;

// Names its controls' tips after their ids.
struct TipHost : test::HostWindow
{
    BOOL OnNotify(WPARAM w, LPARAM l, LRESULT* result) override
    {
        auto* const tip = reinterpret_cast<NMTTDISPINFOA*>(l);
        if (tip->hdr.code != UINT(TTN_NEEDTEXTA))
            return HostWindow::OnNotify(w, l, result);
        // Here idFrom carries the control's window handle, not its id, so GetDlgCtrlID turns it
        // into 5.
        asked.push_back(tip->hdr.idFrom);
        std::snprintf(tip->szText, sizeof tip->szText, "Control %d", ::GetDlgCtrlID(HWND(tip->hdr.idFrom)));
        // Points into the structure itself, so the text lives as long as the request.
        tip->lpszText = tip->szText;
        return TRUE;
    }
    std::vector<UINT_PTR> asked;
};

HWND VisibleTipOf(HWND owner)
{
    for (HWND tip = ::FindWindowA(TOOLTIPS_CLASSA, nullptr); tip;
         tip = ::FindWindowExA(nullptr, tip, TOOLTIPS_CLASSA, nullptr))
        if (::IsWindowVisible(tip) && ::GetWindow(tip, GW_OWNER) == owner)
            return tip;
    return nullptr;
}

} // namespace

TEST(ToolTips, ShowAChildControlsTipUntilAKeyIsPressed)
{
    TipHost host;
    CButton button;
    ASSERT_TRUE(button.Create("Button", WS_CHILD | WS_VISIBLE, CRect(20, 20, 120, 50), &host, kButtonId));
    // Starts outside the button, so that the next move enters it.
    test::MoveMouse(host, {300, 300});
    EXPECT_TRUE(host.EnableToolTips());
    test::MoveMouse(button, {50, 15});
    HWND tip = nullptr;
    ASSERT_TRUE(test::WaitUntil([&] { return (tip = VisibleTipOf(host)) != nullptr; }));
    EXPECT_EQ(host.asked, std::vector<UINT_PTR>{UINT_PTR(button.m_hWnd)});
    EXPECT_EQ(test::TextOf(tip), "Control 5");

    test::PressKey(VK_SHIFT);
    EXPECT_TRUE(test::WaitUntil([&] { return !::IsWindowVisible(tip); }));
    EXPECT_TRUE(host.EnableToolTips(FALSE));
    host.asked.clear();
    test::MoveMouse(host, {300, 300});
    test::MoveMouse(button, {40, 10});
    // Expects nothing to happen, so it waits out the full 1500 ms.
    EXPECT_FALSE(test::WaitUntil([&] { return !host.asked.empty(); }, 1500));
}
