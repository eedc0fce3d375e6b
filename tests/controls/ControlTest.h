#pragma once

#include <quillex/quillex.h>
#include <support/Support.h>

constexpr DWORD kChild = WS_CHILD | WS_VISIBLE;
constexpr int kId = 77;
constexpr COLORREF kRed = RGB(255, 0, 0), kWhite = RGB(255, 255, 255);

// The codes of the commands that the control kId has sent since the last call.
inline std::vector<int> TakeCodes(test::HostWindow& host)
{
    std::vector<int> codes;
    for (const MSG& message : std::exchange(host.messages, {}))
        if (message.message == WM_COMMAND && LOWORD(message.wParam) == kId)
            codes.push_back(HIWORD(message.wParam));
    return codes;
}

inline void ExpectRepaintsLeakNothing(CWnd& window)
{
    const auto repaint = [&] {
        window.RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ALLCHILDREN);
    };
    repaint();
    const int before = test::CountGdiObjects();
    for (int pass = 0; pass < 5; ++pass)
        repaint();
    EXPECT_LE(test::CountGdiObjects(), before);
}

// Answers the next popup menu with its last item, and notes the state of its first.
struct MenuChooser
{
    MenuChooser() { firstState.reset(); }
    ~MenuChooser() { ::KillTimer(nullptr, timer); }

    static void CALLBACK Poll(HWND, UINT, UINT_PTR, DWORD)
    {
        const HWND popup = ::FindWindowA("#32768", nullptr);
        if (firstState || !::IsWindowVisible(popup))
            return;
        firstState = ::GetMenuState(HMENU(::SendMessageA(popup, MN_GETHMENU, 0, 0)), 0, MF_BYPOSITION);
        ::PostMessageA(popup, WM_KEYDOWN, VK_END, 0);
        ::PostMessageA(popup, WM_KEYDOWN, VK_RETURN, 0);
    }

    static inline std::optional<UINT> firstState;
    UINT_PTR timer = ::SetTimer(nullptr, 0, 50, Poll);
};
