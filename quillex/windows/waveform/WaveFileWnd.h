#pragma once

#include <quillex/Export.h>
#include <quillex/windows/FramePainter.h>
#include <quillex/windows/waveform/WaveFileChartWnd.h>
#include <quillex/windows/waveform/WaveFileOverviewWnd.h>

#include <afxwin.h>

class CSoundFile;

// The window that hosts place in their own to show a sound file: an overview strip down the left side and a
// waveform chart beside it, wired together, inside a thin skinned frame. It passes the chart's notifications to the
// host as one message. The sound file is borrowed, as for the chart. For the thread that owns the window.
class QUILLEX_API CWaveFileWnd : public CWnd
{
public:
    // Sent to the notify window, or else the parent, with a CWaveFileChartWnd::Notification in wParam and 0 in
    // lParam. Read the pointer with GetPointerPos when it says the user placed it.
    static constexpr UINT kNotifyMessage = WM_APP + 10;

    CWaveFileWnd();
    ~CWaveFileWnd() override;

    // Until the window is created there is no chart: these then do nothing, give 0, or false.
    bool SetSoundFile(CSoundFile* file);
    void SetPointerPos(LONGLONG pos, bool ensureVisible);
    LONGLONG GetPointerPos() const;
    void SetPointerPosInSeconds(double seconds, bool ensureVisible);
    // 0 without a sound file or its rate.
    double GetPointerPosInSeconds() const;

    // The strip's place for a client area of that size; a size of width 0 takes the client area's height.
    CRect GetOverviewRect(CSize size);
    // The rest, right of the strip; an empty strip rectangle is worked out first.
    CRect GetChartRect(CSize size, CRect overview);

protected:
    int OnCreate(CREATESTRUCTA* creation);
    void OnSize(UINT type, int cx, int cy);
    LRESULT OnChartMessage(WPARAM code, LPARAM);

    DECLARE_MESSAGE_MAP()

    CWaveFileChartWnd* m_pChart = nullptr;
    CWaveFileOverviewWnd m_wndOverview;
    CFramePainter m_framePainter;

public:
    // Null means the parent.
    CWnd* m_pNotifyWnd = nullptr;

private:
    // A derived container gives a chart of its own class here. The container owns it.
    virtual CWaveFileChartWnd* CreateChart();
    void Notify(int code, CWnd* target);
    // The chart's sound file, when the chart and the file's rate are there.
    int SampleRate() const;
};
