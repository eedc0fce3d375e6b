/*
 * Hosts an overview strip and a waveform chart side by side and passes pointer requests on to the
 * chart. Creation and resizing take both rectangles from the same two functions, so the children
 * meet at the strip's right edge either way. Creation also links the chart to the strip and makes
 * this window its message sink. Chart messages then come back through the message map, and two
 * kinds go on to the host. Until creation the chart pointer is null, which the forwarding methods
 * test for.
 */
#include "WaveFileWnd.h"

#include <quillex/audio/SoundFile.h>
#include <quillex/imaging/DCHelpers.h>

namespace
{

constexpr UINT kChildId = 0xFFFFFFFF;
constexpr DWORD kChildStyle = WS_CHILD | WS_VISIBLE;

} // namespace

BEGIN_MESSAGE_MAP(CWaveFileWnd, CWnd)
    ON_WM_CREATE()
    ON_WM_SIZE()
    ON_MESSAGE(CWaveFileChartWnd::kNotifyMessage, &CWaveFileWnd::OnChartMessage)
END_MESSAGE_MAP()

CWaveFileWnd::CWaveFileWnd() = default;

CWaveFileWnd::~CWaveFileWnd()
{
    // The chart holds a pointer to the strip. Members are destroyed after this body, so the chart
    // goes while the strip still exists.
    delete m_pChart;
}

CWaveFileChartWnd* CWaveFileWnd::CreateChart()
{
    return new CWaveFileChartWnd;
}

bool CWaveFileWnd::SetSoundFile(CSoundFile* file)
{
    return m_pChart && m_pChart->SetSoundFile(file);
}

void CWaveFileWnd::SetPointerPos(LONGLONG pos, bool ensureVisible)
{
    if (m_pChart)
        m_pChart->SetPointerPos(pos, ensureVisible);
}

LONGLONG CWaveFileWnd::GetPointerPos() const
{
    return m_pChart ? m_pChart->GetPointerPos() : 0;
}

int CWaveFileWnd::SampleRate() const
{
    CSoundFile* const file = m_pChart ? m_pChart->GetSoundFile() : nullptr;
    return file ? file->GetSamplesPerSec() : 0;
}

void CWaveFileWnd::SetPointerPosInSeconds(double seconds, bool ensureVisible)
{
    const int rate = SampleRate();
    // The product is cut to a whole position: 1.5 s at 44,100 Hz gives 66,150. Without a rate the
    // pointer goes to 0.
    SetPointerPos(rate ? static_cast<LONGLONG>(rate * seconds) : 0, ensureVisible);
}

double CWaveFileWnd::GetPointerPosInSeconds() const
{
    const int rate = SampleRate();
    // A rate other than 0 proves that the chart exists, so the pointer needs no test of its own
    // here.
    return rate ? double(m_pChart->GetPointerPos()) / rate : 0.0;
}

CRect CWaveFileWnd::GetOverviewRect(CSize size)
{
    // Only the width decides: a size with a width but height 0 gives a strip of height 0.
    const int height = size.cx == 0 ? CClientRect(this).Height() : size.cy;
    return {0, 0, CWaveFileOverviewWnd::GetOptimumWidth(), height};
}

CRect CWaveFileWnd::GetChartRect(CSize size, CRect overview)
{
    if (overview.IsRectEmpty())
        overview = GetOverviewRect(size);
    return {overview.right, 0, size.cx, size.cy};
}

void CWaveFileWnd::Notify(int code, CWnd* target)
{
    // An explicit target comes first, then the notify window, then the parent.
    if (!target)
        target = m_pNotifyWnd ? m_pNotifyWnd : GetParent();
    if (target)
        target->SendMessage(kNotifyMessage, code, 0);
}

int CWaveFileWnd::OnCreate(CREATESTRUCTA* creation)
{
    m_framePainter.HookWindow(this);
    // Returning -1 from here makes the creation of the window fail.
    if (CWnd::OnCreate(creation) == -1)
        return -1;
    // A window made again after the first was destroyed gets a chart of its own.
    delete m_pChart;
    m_pChart = CreateChart();
    if (!m_pChart)
        return -1;

    const CSize size = CClientRect(this).Size();
    const CRect overview = GetOverviewRect(size);
    m_wndOverview.Create(nullptr, nullptr, kChildStyle, overview, this, kChildId);
    m_pChart->Create(nullptr, nullptr, kChildStyle, GetChartRect(size, overview), this, kChildId);
    m_pChart->SetMessageSink(this);
    m_pChart->m_pOverview = &m_wndOverview;
    return 0;
}

void CWaveFileWnd::OnSize(UINT type, int cx, int cy)
{
    CWnd::OnSize(type, cx, cy);
    const CSize size(cx, cy);
    const CRect overview = GetOverviewRect(size);
    const CRect chart = GetChartRect(size, overview);
    constexpr UINT kFlags = SWP_NOZORDER | SWP_NOACTIVATE;
    if (m_wndOverview.m_hWnd)
        m_wndOverview.SetWindowPos(nullptr, overview.left, overview.top, overview.Width(), overview.Height(), kFlags);
    // The chart object exists before its window does, so both the pointer and the handle are
    // tested.
    if (m_pChart && m_pChart->m_hWnd)
        m_pChart->SetWindowPos(nullptr, chart.left, chart.top, chart.Width(), chart.Height(), kFlags);
}

LRESULT CWaveFileWnd::OnChartMessage(WPARAM code, LPARAM)
{
    // Other codes end here and do not reach the host. These two pass on unchanged.
    if (code == CWaveFileChartWnd::kPointerPlaced || code == CWaveFileChartWnd::kDensityChanged)
        Notify(static_cast<int>(code), nullptr);
    return 0;
}
