// What the waveform tests share: a container showing a 10-second stereo file.
#pragma once

#include <quillex/audio/WaveFile.h>
#include <quillex/imaging/DCHelpers.h>
#include <quillex/windows/waveform/WaveFileWnd.h>

#include <support/Sound.h>
#include <support/Support.h>

#include <vector>

namespace waveform
{

constexpr int kRate = test::kCdRate;
constexpr int kFrames = 10 * kRate;
constexpr COLORREF kWave = RGB(192, 192, 192), kYellow = RGB(255, 255, 0), kBlack = RGB(0, 0, 0);
constexpr UINT kHostMessage = WM_APP + 10;
// In the chart's client area of 280 x 220: the samples area has margins of 10, and each channel a column 130 wide.
constexpr int kSamplesTop = 10, kLeftZero = 75, kRightZero = 205;

// The left channel alternates between -16,384 and 16,384, starting high; the right one is silent.
inline test::Samples Alternating(int frames)
{
    test::Samples samples(2 * frames);
    for (int frame = 0; frame < frames; ++frame)
        samples[2 * frame] = frame % 2 ? -16384 : 16384;
    return samples;
}

class TestWaveFileWnd : public CWaveFileWnd
{
public:
    CWaveFileChartWnd& Chart() { return *m_pChart; }
    CWaveFileOverviewWnd& Overview() { return m_wndOverview; }
};

// A container with a client area of 300 x 220 in a host window, showing a 10-second stereo file.
struct View
{
    View()
    {
        test::WriteWav(folder / "wave.wav", Alternating(kFrames));
        EXPECT_TRUE(file.Open(folder / "wave.wav", CFile::modeRead));
        // The frame takes two pixels a side.
        EXPECT_TRUE(view.Create(nullptr, nullptr, WS_CHILD | WS_VISIBLE, CRect(10, 10, 314, 234), &host, 1));
        EXPECT_TRUE(view.SetSoundFile(&file));
        chart().SetDensity(100, false);
        test::PumpMessages();
    }
    ~View()
    {
        if (view.m_hWnd)
            view.SetSoundFile(nullptr);
    }

    CWaveFileChartWnd& chart() { return view.Chart(); }
    CWaveFileOverviewWnd& overview() { return view.Overview(); }
    CDib Chart() { return test::CaptureClient(chart()); }
    std::vector<WPARAM> HostMessages()
    {
        std::vector<WPARAM> codes;
        for (const MSG& message : host.messages)
            if (message.message == kHostMessage)
                codes.push_back(message.wParam);
        host.messages.clear();
        return codes;
    }

    test::TempFolder folder;
    CWaveFile file;
    test::HostWindow host;
    TestWaveFileWnd view;
};

inline CRect PlaceIn(CWnd& parent, CWnd& child)
{
    CRect rect = CWindowRect(&child);
    parent.ScreenToClient(rect);
    return rect;
}

// The pixels of one row that have the colour, as x coordinates.
inline std::vector<int> ColumnsOf(const CDib& picture, int y, COLORREF colour, int from = 0, int to = 0)
{
    std::vector<int> columns;
    for (int x = from; x < (to ? to : picture.GetWidth()); ++x)
        if (picture.GetPixel(x, y) == colour)
            columns.push_back(x);
    return columns;
}

inline std::vector<int> Range(int from, int to)
{
    std::vector<int> values;
    for (int value = from; value <= to; ++value)
        values.push_back(value);
    return values;
}

} // namespace waveform
