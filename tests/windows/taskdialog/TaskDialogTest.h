#pragma once

#include <quillex/quillex.h>
#include <support/Support.h>

#include <functional>
#include <vector>

// A client that notes what the dialog tells it, and lets a test act on the running dialog.
class RecordingDialog : public CXTaskDialogMFCClient
{
public:
    std::vector<int> codes;
    std::vector<DWORD> timerValues;
    CString href;
    // The answers to OnButtonClicked and OnTimer, one per call; 0 when they run out.
    std::vector<int> buttonAnswers, timerAnswers;
    std::function<void(RecordingDialog&)> onTimer;

    void OnDialogConstructed() override { codes.push_back(TDN_DIALOG_CONSTRUCTED); }
    void OnCreated() override { codes.push_back(TDN_CREATED); }
    int OnButtonClicked(int) override
    {
        codes.push_back(TDN_BUTTON_CLICKED);
        return Next(buttonAnswers);
    }
    void OnRadioButtonClicked(int) override { codes.push_back(TDN_RADIO_BUTTON_CLICKED); }
    void OnHyperlinkClicked(const char* link) override
    {
        codes.push_back(TDN_HYPERLINK_CLICKED);
        href = link;
    }
    void OnExpandoButtonClicked(bool) override { codes.push_back(TDN_EXPANDO_BUTTON_CLICKED); }
    void OnVerificationClicked(bool) override { codes.push_back(TDN_VERIFICATION_CLICKED); }
    int OnTimer(DWORD milliseconds) override
    {
        timerValues.push_back(milliseconds);
        if (onTimer)
            onTimer(*this);
        return Next(timerAnswers);
    }
    void OnDestroyed() override { codes.push_back(TDN_DESTROYED); }

private:
    static int Next(std::vector<int>& answers)
    {
        if (answers.empty())
            return 0;
        const int answer = answers.front();
        answers.erase(answers.begin());
        return answer;
    }
};

// The first child of the dialog for which the test holds; null when there is none.
inline HWND FindChild(HWND dialog, const std::function<bool(HWND)>& test)
{
    for (HWND child = ::GetWindow(dialog, GW_CHILD); child; child = ::GetWindow(child, GW_HWNDNEXT))
        if (test(child))
            return child;
    return nullptr;
}

inline HWND ChildWithText(HWND dialog, const char* text)
{
    return FindChild(dialog, [text](HWND child) { return test::TextOf(child) == text; });
}

inline HWND CheckBoxOf(HWND dialog)
{
    return FindChild(dialog,
                     [](HWND child) { return (::GetWindowLongA(child, GWL_STYLE) & BS_TYPEMASK) == BS_AUTOCHECKBOX; });
}

// A control's rectangle in its dialog's client coordinates.
inline CRect RectIn(HWND dialog, HWND control)
{
    CRect rect;
    ::GetWindowRect(control, rect);
    ::MapWindowPoints(nullptr, dialog, reinterpret_cast<POINT*>(&rect), 2);
    return rect;
}

inline void ClickCentre(HWND control)
{
    CRect rect;
    ::GetClientRect(control, rect);
    test::Click(control, rect.CenterPoint());
}

// For the dialog's own loop, which the test's message pump would bypass: a key for the focused control.
inline void PostKey(HWND dialog, WORD virtualKey)
{
    HWND focus = ::GetFocus();
    if (!focus || (focus != dialog && !::IsChild(dialog, focus)))
        focus = dialog;
    ::PostMessageA(focus, WM_KEYDOWN, virtualKey, 1);
    ::PostMessageA(focus, WM_KEYUP, virtualKey, 0xC0000001);
}
