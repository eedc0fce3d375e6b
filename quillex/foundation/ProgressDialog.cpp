#include "ProgressDialog.h"

#include "ProgressFraction.h"

#include <quillex/resources/resource.h>

#include <algorithm>
#include <chrono>

namespace
{

constexpr int kUnset = -1;
// Early on, the estimate assumes that this much is done.
constexpr double kLeastFraction = 0.01;

CString DurationText(long long milliseconds)
{
    const std::chrono::hh_mm_ss time{std::chrono::milliseconds(milliseconds)};
    const int hours = time.hours().count(), minutes = time.minutes().count(), seconds = time.seconds().count();
    CString text;
    if (hours != 0)
        text.Format("%d:%02d:%02d", hours, minutes, seconds);
    else if (minutes != 0)
        text.Format("%d min %02d sec", minutes, seconds);
    else
        text.Format("%d sec", seconds);
    return text;
}

int PositionAt(double fraction, int lower, int upper)
{
    return int(static_cast<long long>(fraction * (double(upper) - lower)) + lower);
}

} // namespace

BEGIN_MESSAGE_MAP(CProgressDialog, CDialog)
END_MESSAGE_MAP()

CProgressDialog::CProgressDialog(UINT captionId) : m_nCaptionId(captionId ? captionId : IDS_PROGRESS_CAPTION)
{
    m_caption.LoadString(m_nCaptionId);
}

CProgressDialog::CProgressDialog(CWnd* parent, const char* caption) : CProgressDialog()
{
    m_caption = caption;
    if (Create(parent))
        ShowWindow(SW_SHOW);
}

CProgressDialog::CProgressDialog(CWnd* parent, UINT captionId) : CProgressDialog(captionId)
{
    if (Create(parent))
        ShowWindow(SW_SHOW);
}

CProgressDialog::~CProgressDialog()
{
    CProgressDialog::DestroyWindow();
}

BOOL CProgressDialog::Create(CWnd* parent)
{
    m_pBar = m_bPlainBar ? &m_plainBar : &m_paintedBar;
    m_pParentWnd = GetSafeOwner(parent);
    if (m_pParentWnd && m_pParentWnd->IsWindowEnabled())
    {
        m_hDisabledOwner = m_pParentWnd->m_hWnd;
        m_pParentWnd->EnableWindow(FALSE);
    }
    if (CDialog::Create(m_nTemplateId == kUnset ? IDD_PROGRESS : m_nTemplateId, m_pParentWnd))
        return TRUE;
    ReEnableParent();
    return FALSE;
}

BOOL CProgressDialog::DestroyWindow()
{
    // The owner comes first, or the system would activate another program's window.
    ReEnableParent();
    return CDialog::DestroyWindow();
}

void CProgressDialog::ReEnableParent()
{
    if (const HWND owner = std::exchange(m_hDisabledOwner, nullptr))
        ::EnableWindow(owner, TRUE);
}

void CProgressDialog::DoDataExchange(CDataExchange* exchange)
{
    CDialog::DoDataExchange(exchange);
    DDX_Control(exchange, IDC_PROGRESS_BAR, *m_pBar);
}

BOOL CProgressDialog::OnInitDialog()
{
    CDialog::OnInitDialog();
    m_pBar->SetRange32(m_nLower, m_nUpper);
    m_pBar->SetStep(m_nStep);
    m_pBar->SetPos(m_nLower);
    if (m_caption.IsEmpty())
        m_caption.LoadString(m_nCaptionId);
    SetWindowText(m_caption);
    m_dwStartTick = ::GetTickCount();
    m_nLastPosition = m_nLower;
    return TRUE;
}

// Enter must not close the window under the job.
void CProgressDialog::OnOK() {}

void CProgressDialog::OnCancel()
{
    m_bCancelPressed = m_bCancelSticky = TRUE;
}

BOOL CProgressDialog::CheckCancelButton()
{
    PumpMessages();
    return std::exchange(m_bCancelPressed, FALSE);
}

void CProgressDialog::PumpMessages()
{
    MSG message;
    while (::PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE))
    {
        // That one is for the host's own loop.
        if (message.message == WM_QUIT)
            return ::PostQuitMessage(int(message.wParam));
        if (m_hWnd && IsDialogMessage(&message))
            continue;
        ::TranslateMessage(&message);
        ::DispatchMessageA(&message);
    }
}

void CProgressDialog::SetStatus(const char* text)
{
    CString shown;
    GetDlgItemText(IDC_PROGRESS_STATUS, shown);
    if (shown != text)
        SetDlgItemText(IDC_PROGRESS_STATUS, text);
}

void CProgressDialog::SetRange(int lower, int upper)
{
    m_nSlotLower = m_nLower = lower;
    m_nSlotUpper = m_nUpper = upper;
    m_pBar->SetRange32(lower, upper);
}

void CProgressDialog::SetSlots(int lower, int upper)
{
    m_nSlotLower = lower == kUnset ? m_nLower : lower;
    m_nSlotUpper = upper == kUnset ? m_nUpper : upper;
}

int CProgressDialog::SetStep(int step)
{
    m_nStep = step;
    return m_pBar->SetStep(step);
}

int CProgressDialog::OffsetPos(int distance)
{
    PumpMessages();
    return m_pBar->OffsetPos(distance);
}

int CProgressDialog::StepIt()
{
    PumpMessages();
    return m_pBar->StepIt();
}

int CProgressDialog::SetPos(int value)
{
    PumpMessages();
    const int position = SlotIsWholeRange() ? value : PositionAt(value / 100.0, m_nSlotLower, m_nSlotUpper);
    const int previous = m_pBar->GetPos();
    m_pBar->SetPos(position);
    if (position != previous)
    {
        m_pBar->Invalidate(FALSE);
        SetDlgItemText(IDC_PROGRESS_TIME, GetProgressString());
    }
    return previous;
}

int CProgressDialog::SetPerc(double fraction)
{
    return SetPos(SlotIsWholeRange() ? PositionAt(fraction, m_nLower, m_nUpper) : int(fraction * 100.0));
}

CString CProgressDialog::GetProgressString()
{
    const int position = m_pBar->GetPos();
    const DWORD now = ::GetTickCount();
    if (position < std::exchange(m_nLastPosition, position))
        m_dwStartTick = now;

    const DWORD elapsed = std::max<DWORD>(now - m_dwStartTick, 1);
    const double fraction = qx::ProgressFraction(position, m_nLower, m_nUpper);
    const auto total = static_cast<long long>(elapsed / std::max(fraction, kLeastFraction));
    CString text;
    text.Format("Completed: %d%% (%s). To go: %s", int(fraction * 100), DurationText(elapsed),
                DurationText(total - elapsed));
    return text;
}
