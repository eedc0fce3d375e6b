/*
 * Tests window hooks that chain in front of a window's own procedure. Each hook and the window
 * append a character to one shared trail when a probe message arrives, so the string shows who saw
 * it and in which order. Probe clears the trail, sends the message and adds its result.
 */
#include <support/Support.h>

#include <quillex/quillex.h>

namespace
{

constexpr UINT kProbe = WM_APP;
constexpr UINT kNested = WM_APP + 1;

std::string g_trail;

// Writes its letter on the trail for a probe, and '!' for the end of its window.
struct Hook : CSubclassWnd
{
    explicit Hook(char name) : letter(name) {}

    LRESULT WindowProc(UINT message, WPARAM, LPARAM) override
    {
        if (message == WM_NCDESTROY)
            g_trail += '!';
        if (message != kProbe)
            return Default();
        g_trail += letter;
        // Default must still mean the probe afterwards.
        ::SendMessageA(m_hWnd, kNested, 0, 0);
        return swallows ? 0 : Default();
    }

    char letter;
    // When set, the probe ends at this hook with result 0.
    bool swallows = false;
};

struct Window : CWnd
{
    Window() { CreateEx(0, nullptr, "", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr); }

    LRESULT WindowProc(UINT message, WPARAM w, LPARAM l) override
    {
        if (message == kProbe || message == WM_NCDESTROY)
            g_trail += message == kProbe ? 'w' : '.';
        // Returns the probe's WPARAM, so the 5 that Probe sends comes back if no hook stops the
        // message.
        return message == kProbe ? w : CWnd::WindowProc(message, w, l);
    }

    std::string Probe()
    {
        g_trail.clear();
        const LRESULT result = SendMessage(kProbe, 5);
        return g_trail + std::to_string(result);
    }
};

TEST(SubclassWnd, ChainsTheLatestFirstAndUnhooksInAnyOrder)
{
    Window window;
    const LONG_PTR own = ::GetWindowLongPtrA(window, GWLP_WNDPROC);
    {
        Hook a('A'), b('B'), c('C');
        for (Hook* hook : {&a, &b, &c})
            EXPECT_TRUE(hook->HookWindow(&window));
        // The hook set last is asked first, and the window answers at the end.
        EXPECT_EQ(window.Probe(), "CBAw5");
        b.swallows = true;
        EXPECT_EQ(window.Probe(), "CB0");
        // A null window unhooks, here from the middle of the chain.
        EXPECT_TRUE(b.HookWindow(nullptr));
        EXPECT_EQ(window.Probe(), "CAw5");
        // Hooking the same window again moves A to the front.
        a.HookWindow(&window);
        EXPECT_EQ(window.Probe(), "ACw5");
    }
    EXPECT_EQ(::GetWindowLongPtrA(window, GWLP_WNDPROC), own);
}

TEST(SubclassWnd, EndsWithItsWindowAndMovesToAnother)
{
    Window first, second, third;
    Hook a('A'), b('B');
    // Saved now, because the object loses its handle when the window is destroyed.
    const HWND dead = first;
    a.HookWindow(dead);
    b.HookWindow(dead);
    g_trail.clear();
    first.DestroyWindow();
    // No '!' appears: the hooks' WindowProc does not see WM_NCDESTROY, only the window does.
    EXPECT_EQ(g_trail, ".");
    EXPECT_FALSE(a.IsHooked() || b.IsHooked());

    a.HookWindow(&second);
    b.HookWindow(&second);
    // Hooking another window takes B off the second one.
    b.HookWindow(&third);
    EXPECT_FALSE(a.HookWindow(dead));
    EXPECT_EQ(second.Probe(), "Aw5");
    EXPECT_EQ(third.Probe(), "Bw5");
}

} // namespace
