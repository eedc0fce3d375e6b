#pragma once

#include <afxwin.h>

#include <functional>
#include <vector>

namespace test
{

constexpr DWORD kDeadline = 20'000;

// Handles the messages that wait, through PreTranslateMessage as a host's loop would.
void PumpMessages();
// Pumps until the condition holds; false when the time runs out first.
[[nodiscard]] bool WaitUntil(const std::function<bool()>& condition, DWORD milliseconds = kDeadline);

// Drives modal dialogs and message boxes of this thread. Each step is called once, from inside the modal loop, with
// the next top-level window that shows up, and normally ends it. A step that is never reached fails the test.
class ModalDriver
{
public:
    using Step = std::function<void(HWND dialog)>;

    explicit ModalDriver(Step step) : ModalDriver(std::vector<Step>{std::move(step)}) {}
    explicit ModalDriver(std::vector<Step> steps);
    ModalDriver(const ModalDriver&) = delete;
    ~ModalDriver();

private:
    static void CALLBACK Poll(HWND, UINT, UINT_PTR timer, DWORD);

    std::vector<Step> m_steps;
    size_t m_next = 0;
    std::vector<HWND> m_known;
    UINT_PTR m_timer;
};

// Posts the command of a dialog's button.
void PressButton(HWND dialog, int id);
CString TextOf(HWND window);

// A visible, active top-level window without a frame, to hold controls. It records what they tell it.
class HostWindow : public CWnd
{
public:
    explicit HostWindow(const CRect& rect = CRect(100, 100, 700, 500));
    ~HostWindow() override;

    // The WM_COMMAND messages and those from WM_USER on.
    std::vector<MSG> messages;
    std::vector<NMHDR> notifications;

protected:
    LRESULT WindowProc(UINT message, WPARAM w, LPARAM l) override;
};

// The real pointer and keyboard. Points are in the window's client coordinates. Each pumps the messages it causes.
void MoveMouse(HWND window, CPoint point);
void MouseButton(DWORD event);
void Click(HWND window, CPoint point);
void Key(WORD virtualKey, bool down);
void PressKey(WORD virtualKey);

} // namespace test
