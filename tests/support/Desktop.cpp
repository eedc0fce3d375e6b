/*
 * Drives real windows from a test on a single thread. Input and posted commands take effect only
 * when messages are pumped, so the helpers pump after what they send, and WaitUntil pumps until
 * its condition holds. During a modal loop that loop does the pumping, and a timer lets
 * ModalDriver run its steps from within it.
 */
#include "Support.h"

namespace test
{

namespace
{

constexpr UINT kPollInterval = 10;

// A timer callback gets no pointer of its own, so the timer's id has to lead to the driver.
std::map<UINT_PTR, ModalDriver*> g_drivers;

std::vector<HWND> VisibleWindows()
{
    std::vector<HWND> windows;
    const WNDENUMPROC collect = [](HWND window, LPARAM list) CALLBACK {
        char className[32] = "";
        ::GetClassNameA(window, className, sizeof className);
        // Tooltips come and go by themselves and must not use up a step.
        if (::IsWindowVisible(window) && ::lstrcmpiA(className, TOOLTIPS_CLASSA) != 0)
            reinterpret_cast<std::vector<HWND>*>(list)->push_back(window);
        return TRUE;
    };
    ::EnumThreadWindows(::GetCurrentThreadId(), collect, reinterpret_cast<LPARAM>(&windows));
    return windows;
}

void Send(INPUT input)
{
    EXPECT_EQ(::SendInput(1, &input, sizeof input), 1u);
    PumpMessages();
}

} // namespace

void PumpMessages()
{
    // A window that invalidates itself while it paints would keep the queue from ever emptying.
    MSG message;
    // The message is only looked at here, because AfxPumpMessage fetches it itself and would block
    // on an empty queue.
    for (int count = 0; count < 1000 && ::PeekMessageA(&message, nullptr, 0, 0, PM_NOREMOVE); ++count)
        AfxPumpMessage();
}

bool WaitUntil(const std::function<bool()>& condition, DWORD milliseconds)
{
    for (const DWORD start = ::GetTickCount();;)
    {
        PumpMessages();
        if (condition())
            return true;
        // The condition is tested before the time, so it gets a chance even with 0 ms. The
        // unsigned difference survives the wrap of the tick count: from 0xFFFFFFF0 to 0x10 is 32
        // ms.
        if (::GetTickCount() - start > milliseconds)
            return false;
        ::MsgWaitForMultipleObjects(0, nullptr, FALSE, 2, QS_ALLINPUT);
    }
}

// Windows already visible are noted before the timer starts, so they are not taken for dialogs.
ModalDriver::ModalDriver(std::vector<Step> steps)
    : m_steps(std::move(steps)), m_known(VisibleWindows()), m_timer(::SetTimer(nullptr, 0, kPollInterval, Poll))
{
    g_drivers[m_timer] = this;
}

ModalDriver::~ModalDriver()
{
    ::KillTimer(nullptr, m_timer);
    g_drivers.erase(m_timer);
    EXPECT_EQ(m_next, m_steps.size()) << "A dialog did not show up";
}

void ModalDriver::Poll(HWND, UINT, UINT_PTR timer, DWORD)
{
    const auto found = g_drivers.find(timer);
    // A timer message that was already queued can still arrive after KillTimer.
    if (found == g_drivers.end())
        return;
    ModalDriver& self = *found->second;
    for (const HWND window : VisibleWindows())
    {
        if (self.m_next < self.m_steps.size() && std::ranges::count(self.m_known, window) == 0)
        {
            // The window is noted and m_next moved on before the step runs. If the step opens
            // another dialog, the timer fires in that inner loop and the next step gets it.
            self.m_known.push_back(window);
            EXPECT_TRUE(AfxCallGuarded([&] { self.m_steps[self.m_next++](window); })) << "A step threw";
            return;
        }
    }
}

void PressButton(HWND dialog, int id)
{
    ::PostMessageA(dialog, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), reinterpret_cast<LPARAM>(::GetDlgItem(dialog, id)));
}

CString TextOf(HWND window)
{
    CString text;
    if (window)
        CWnd::FromHandle(window)->GetWindowText(text);
    return text;
}

HostWindow::HostWindow(const CRect& rect)
{
    const char* const className =
        AfxRegisterWndClass(CS_DBLCLKS, ::LoadCursorA(nullptr, IDC_ARROW), ::GetSysColorBrush(COLOR_BTNFACE));
    EXPECT_TRUE(CreateEx(0, className, "Host", WS_POPUP | WS_VISIBLE | WS_CLIPCHILDREN, rect, nullptr, 0));
    SetForegroundWindow();
    PumpMessages();
}

HostWindow::~HostWindow()
{
    // Destroyed here, while the override and the two lists still exist to take the last messages.
    DestroyWindow();
}

LRESULT HostWindow::WindowProc(UINT message, WPARAM w, LPARAM l)
{
    // The data behind WM_NOTIFY is valid only during the call, so its header is copied.
    if (message == WM_COMMAND || message >= WM_USER)
        messages.push_back({m_hWnd, message, w, l});
    else if (message == WM_NOTIFY)
        notifications.push_back(*reinterpret_cast<NMHDR*>(l));
    return CWnd::WindowProc(message, w, l);
}

void MoveMouse(HWND window, CPoint point)
{
    ::ClientToScreen(window, &point);
    ::SetCursorPos(point.x, point.y);
    // A relative move by 0 leaves the pointer in place but produces a real input event.
    MouseButton(MOUSEEVENTF_MOVE);
}

void MouseButton(DWORD event)
{
    Send({.type = INPUT_MOUSE, .mi = {.dwFlags = event}});
}

void Click(HWND window, CPoint point)
{
    MoveMouse(window, point);
    // Together, because a control may wait for the release in a loop of its own.
    INPUT press{.type = INPUT_MOUSE, .mi = {.dwFlags = MOUSEEVENTF_LEFTDOWN}};
    ::SendInput(1, &press, sizeof press);
    MouseButton(MOUSEEVENTF_LEFTUP);
}

void Key(WORD virtualKey, bool down)
{
    const WORD scanCode = static_cast<WORD>(::MapVirtualKeyA(virtualKey, MAPVK_VK_TO_VSC));
    Send(
        {.type = INPUT_KEYBOARD, .ki = {.wVk = virtualKey, .wScan = scanCode, .dwFlags = down ? 0u : KEYEVENTF_KEYUP}});
}

void PressKey(WORD virtualKey)
{
    Key(virtualKey, true);
    Key(virtualKey, false);
}

} // namespace test
