#pragma once

#include <quillex/foundation/BitmapProgressCtrl.h>

// A modeless window for a long job on the UI thread: a status line, a bar, the time spent and left, and a Cancel button
// that the job polls. Its owner is disabled while it is up. Moving the bar and polling dispatch the messages of every
// window of the thread.
class QUILLEX_API CProgressDialog : public CDialog
{
public:
    // No window yet. A caption id of 0, like an empty caption, stands for the product's name.
    explicit CProgressDialog(UINT captionId = 0);
    // These two create and show the window.
    CProgressDialog(CWnd* parent, const char* caption);
    CProgressDialog(CWnd* parent, UINT captionId);
    ~CProgressDialog() override;

    BOOL Create(CWnd* parent = nullptr);
    BOOL DestroyWindow() override;

    void SetStatus(const char* text);
    // Also makes the whole range the slot.
    void SetRange(int lower, int upper);
    // The part of the range that the job's next stage covers; -1 is that end of the range.
    void SetSlots(int lower, int upper);
    // Gives the previous step.
    int SetStep(int step);

    // These give the previous position.

    // A position in the range, but a percentage of the slot when that is not the whole range.
    int SetPos(int value);
    // 0 to 1 of the slot.
    int SetPerc(double fraction);
    int OffsetPos(int distance);
    int StepIt();

    // TRUE once after Cancel has been pressed. The window stays up.
    BOOL CheckCancelButton();
    // TRUE ever after.
    BOOL GetCancelSticky() const { return m_bCancelSticky; }

protected:
    void DoDataExchange(CDataExchange* exchange) override;
    BOOL OnInitDialog() override;
    void OnOK() override;
    void OnCancel() override;

    void ReEnableParent();
    void PumpMessages();
    CString GetProgressString();
    void UpdatePercent(int) {}

    // A derived class may set these two before Create. A template of -1 is the library's own.
    int m_nTemplateId = -1;
    BOOL m_bPlainBar = TRUE;
    CBitmapProgressCtrl m_paintedBar;
    CProgressCtrl m_plainBar;
    CProgressCtrl* m_pBar = &m_plainBar;
    // The time base of the estimate.
    DWORD m_dwStartTick = 0;
    int m_nLastPosition = 0;

    DECLARE_MESSAGE_MAP()

private:
    bool SlotIsWholeRange() const { return m_nSlotLower == m_nLower && m_nSlotUpper == m_nUpper; }

    CString m_caption;
    UINT m_nCaptionId;
    int m_nLower = 0;
    int m_nUpper = 100;
    int m_nSlotLower = 0;
    int m_nSlotUpper = 100;
    int m_nStep = 1;
    BOOL m_bCancelPressed = FALSE;
    BOOL m_bCancelSticky = FALSE;
    // A handle, because the owner's object may be a temporary one.
    HWND m_hDisabledOwner = nullptr;
};
