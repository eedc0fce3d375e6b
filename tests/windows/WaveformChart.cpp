#include "Waveform.h"

using namespace waveform;
using test::CountPixels;

TEST(WaveformContainer, LaysOutStripAndChartInsideItsFrame)
{
    View view;
    EXPECT_EQ(CClientRect(&view.view).Size(), CSize(300, 220));
    EXPECT_EQ(PlaceIn(view.view, view.overview()), CRect(0, 0, 20, 220));
    EXPECT_EQ(PlaceIn(view.view, view.chart()), CRect(20, 0, 300, 220));
    // The frame painter has drawn the border, which is no part of the client area.
    const CDib whole = test::CaptureWindow(view.view);
    EXPECT_NE(whole.GetPixel(0, 100), whole.GetPixel(2, 100));

    view.view.MoveWindow(10, 10, 204, 124);
    EXPECT_EQ(PlaceIn(view.view, view.overview()), CRect(0, 0, 20, 120));
    EXPECT_EQ(PlaceIn(view.view, view.chart()), CRect(20, 0, 200, 120));
    test::Snapshot("waveform-small", test::CaptureClient(view.view));
}

TEST(WaveformContainer, ConvertsSecondsAndDoesNothingWithoutItsChart)
{
    TestWaveFileWnd unmade;
    CWaveFile never;
    EXPECT_FALSE(unmade.SetSoundFile(&never));
    unmade.SetPointerPos(100, true);
    unmade.SetPointerPosInSeconds(1.5, true);
    EXPECT_EQ(unmade.GetPointerPos(), 0);
    EXPECT_EQ(unmade.GetPointerPosInSeconds(), 0.0);

    View view;
    view.view.SetPointerPosInSeconds(1.5, false);
    EXPECT_EQ(view.view.GetPointerPos(), 66150);
    EXPECT_DOUBLE_EQ(view.view.GetPointerPosInSeconds(), 1.5);

    CSoundFile rateless;
    WAVEFORMATEX format = test::PcmFormat();
    format.nSamplesPerSec = 0;
    rateless.SetFormat(format);
    view.view.SetSoundFile(&rateless);
    view.view.SetPointerPosInSeconds(1.5, false);
    EXPECT_EQ(view.view.GetPointerPos(), 0);
    EXPECT_EQ(view.view.GetPointerPosInSeconds(), 0.0);
    view.view.SetSoundFile(nullptr);
    EXPECT_EQ(view.view.GetPointerPosInSeconds(), 0.0);
}

TEST(WaveformChart, DrawsLinesSpansAndBarsByDensity)
{
    View view;
    view.chart().m_bPaintPointer = false;
    const int row = kSamplesTop + 40;

    // Spans of the left channel; the silent right channel shows its zero line alone.
    std::vector<int> spans = Range(43, 106);
    spans.push_back(kRightZero);
    EXPECT_EQ(ColumnsOf(view.Chart(), row, kWave), spans);

    // At density 1 the samples are points joined by lines, the positive ones left of the zero line.
    view.chart().SetDensity(1, false);
    CDib lines = view.Chart();
    EXPECT_EQ(lines.GetPixel(43, kSamplesTop), kWave);
    EXPECT_EQ(lines.GetPixel(107, kSamplesTop + 1), kWave);
    EXPECT_EQ(lines.GetPixel(43, kSamplesTop + 2), kWave);
    EXPECT_GT(CountPixels(lines, kWave, {44, kSamplesTop + 1, 107, kSamplesTop + 2}), 20);

    // Above 100 frames a row the spans become shaded bars, lightest in the middle.
    view.chart().SetDensity(101, false);
    CDib bars = view.Chart();
    const COLORREF end = bars.GetPixel(44, row), middle = bars.GetPixel(75, row);
    EXPECT_TRUE(GetRValue(end) == GetGValue(end) && GetRValue(middle) == GetBValue(middle));
    EXPECT_LT(GetRValue(end), 185);
    EXPECT_GT(GetRValue(middle), 225);
    EXPECT_EQ(bars.GetPixel(42, row), kBlack);
    EXPECT_EQ(bars.GetPixel(107, row), kBlack);

    // The host can ask for lines at any density.
    CWaveFileChartWnd::c_bUseSimplePaintMode = true;
    view.chart().SetDensity(101, true);
    const std::vector<int> simple = ColumnsOf(view.Chart(), row, kWave, 0, 140);
    CWaveFileChartWnd::c_bUseSimplePaintMode = false;
    EXPECT_EQ(simple, Range(43, 106));
}

TEST(WaveformChart, ClampsPositionsAndKeepsThePointerInView)
{
    View view;
    CWaveFileChartWnd& chart = view.chart();
    EXPECT_EQ(chart.GetSamplesOnScreen(), 200 * 100);

    chart.SetPointerPos(kFrames + 500, false);
    EXPECT_EQ(chart.GetPointerPos(), kFrames - 1);
    EXPECT_EQ(chart.GetStartPos(), 0) << "not brought into view";
    chart.SetPointerPos(-5, false);
    EXPECT_EQ(chart.GetPointerPos(), 0);

    // Into the middle of the view, or near the end the last screenful, aligned to the density.
    const struct
    {
        LONGLONG pointer, start;
    } cases[] = {{100'050, 90'000}, {kFrames - 3, (kFrames - 20'000) / 100 * 100}, {5, 0}};
    for (const auto& [pointer, start] : cases)
    {
        chart.SetStartPos(kFrames / 2);
        chart.SetPointerPos(pointer, true);
        EXPECT_EQ(chart.GetStartPos(), start) << pointer;
        EXPECT_TRUE(chart.IsSampleVisible(pointer)) << pointer;
    }

    chart.SetStartPos(12'345);
    EXPECT_EQ(chart.GetStartPos(), 12'300);
    EXPECT_EQ(chart.ScreenToFile(3), 12'600);
    EXPECT_EQ(chart.FileToScreen(12'299), 0);
    chart.SetDensity(0, false);
    EXPECT_EQ(chart.GetDensity(), 1);
    chart.SetDensity(-7, false);
    EXPECT_EQ(chart.GetDensity(), 1);
    EXPECT_EQ(chart.GetStartPos(), 12'300) << "not re-aligned";

    CSoundFile empty;
    chart.SetSoundFile(&empty);
    chart.SetPointerPos(1000, true);
    chart.SetStartPos(1000);
    EXPECT_EQ(chart.GetPointerPos(), 0);
    EXPECT_EQ(chart.GetStartPos(), 0);
}

TEST(WaveformChart, DrawsThePointerOnItsRowAndOneBelowTheArea)
{
    View view;
    CWaveFileChartWnd& chart = view.chart();
    chart.SetStartPos(10'000);
    const struct
    {
        LONGLONG pointer;
        int row; // in the chart, or 0 for none
    } cases[] = {{10'000 - 99, kSamplesTop},
                 {10'000 + 4'250, kSamplesTop + 42},
                 {10'000 + 200 * 100, kSamplesTop + 200},
                 {10'000 + 201 * 100, 0},
                 {10'000 - 100, 0}};
    for (const auto& [pointer, row] : cases)
    {
        chart.SetPointerPos(pointer, false);
        const CDib shown = view.Chart();
        EXPECT_EQ(CountPixels(shown, kYellow), row ? 260 : 0) << pointer;
        if (row)
        {
            EXPECT_EQ(CountPixels(shown, kYellow, {10, row, 270, row + 1}), 260) << pointer;
        }
    }
}

TEST(WaveformChart, ClickPlacesThePointerAndTellsTheHost)
{
    View view;
    view.HostMessages();
    test::Click(view.chart(), {100, 60});
    EXPECT_EQ(view.chart().GetPointerPos(), 5000);
    EXPECT_EQ(CountPixels(view.Chart(), kYellow, {10, 60, 270, 61}), 260);
    EXPECT_EQ(view.HostMessages(), std::vector<WPARAM>{0});

    // The margins take no clicks.
    for (const CPoint margin : {CPoint(100, 5), CPoint(5, 60), CPoint(275, 60), CPoint(100, 215)})
    {
        test::Click(view.chart(), margin);
        EXPECT_EQ(view.chart().GetPointerPos(), 5000);
    }
    EXPECT_TRUE(view.HostMessages().empty());

    // A notify window of the host's takes the place of the parent.
    test::HostWindow other(CRect(0, 0, 10, 10));
    view.view.m_pNotifyWnd = &other;
    view.host.SetForegroundWindow();
    test::Click(view.chart(), {100, 70});
    EXPECT_TRUE(view.HostMessages().empty());
    ASSERT_EQ(other.messages.size(), 1u);
    EXPECT_EQ(other.messages[0].message, kHostMessage);
    EXPECT_EQ(other.messages[0].lParam, 0);
}

TEST(WaveformChart, ShowsANewSoundInTheSameObject)
{
    View view;
    EXPECT_EQ(ColumnsOf(view.Chart(), 50, kWave, 0, 140).size(), 64u);

    view.file.Close();
    test::WriteWav(view.folder / "silent.wav", test::Samples(2 * kFrames));
    ASSERT_TRUE(view.file.Open(view.folder / "silent.wav", CFile::modeRead));
    view.view.SetSoundFile(&view.file);
    EXPECT_EQ(ColumnsOf(view.Chart(), 50, kWave, 0, 140), std::vector{kLeftZero});

    // Without a file, or with one of no channels, the chart is plain black.
    view.chart().m_bPaintPointer = false;
    CSoundFile channelless;
    WAVEFORMATEX format = test::PcmFormat();
    format.nChannels = 0;
    channelless.SetFormat(format);
    for (CSoundFile* const shown : {static_cast<CSoundFile*>(nullptr), &channelless})
    {
        view.view.SetSoundFile(shown);
        const CDib none = view.Chart();
        EXPECT_EQ(CountPixels(none, kBlack), none.GetWidth() * none.GetHeight()) << shown;
    }
    view.view.SetSoundFile(nullptr);
}

TEST(WaveformChart, RegistersItsClassAgainForALaterChart)
{
    test::HostWindow host;
    for (int round = 0; round < 2; ++round)
    {
        CWaveFileChartWnd chart;
        EXPECT_TRUE(chart.Create(nullptr, nullptr, WS_CHILD | WS_VISIBLE, CRect(0, 0, 100, 100), &host, 1)) << round;
    }

    // Also after the host unregisters the class itself.
    CWaveFileChartWnd first;
    CWaveFileOverviewWnd strip;
    CWaveFileChartWnd::UnregisterClass();
    CWaveFileOverviewWnd::UnregisterClass();
    EXPECT_TRUE(CWaveFileChartWnd::c_szClassName.IsEmpty() && CWaveFileOverviewWnd::c_szClassName.IsEmpty());
    CWaveFileChartWnd::RegisterClass();
    CWaveFileOverviewWnd::RegisterClass();
    EXPECT_TRUE(first.Create(nullptr, nullptr, WS_CHILD | WS_VISIBLE, CRect(0, 0, 100, 100), &host, 1));
    EXPECT_TRUE(strip.Create(nullptr, nullptr, WS_CHILD | WS_VISIBLE, CRect(0, 0, 20, 100), &host, 2));
    // The system deleted the class brush with the class, so the chart made it anew.
    EXPECT_EQ(::GetObjectType(CWaveFileChartWnd::c_Brush), OBJ_BRUSH);
    EXPECT_EQ(::GetClassLongPtrA(first, GCLP_HBRBACKGROUND), LONG_PTR(CWaveFileChartWnd::c_Brush.m_hObject));
}

TEST(WaveformContainer, ShowsAWholeSongAtAGlance)
{
    test::TempFolder folder;
    // Plucks every half second that grow louder on the left, and a steady quicker beat on the right.
    folder.Run("ffmpeg -v error -f lavfi -i \"aevalsrc=0.9*sin(2*PI*330*t)*exp(-6*mod(t\\,0.5))*(0.2+0.8*t/20)|"
               "0.5*sin(2*PI*523*t)*exp(-9*mod(t\\,0.25)):s=44100:d=20\" -c:a pcm_s16le song.wav");
    CWaveFile song;
    ASSERT_TRUE(song.Open(folder / "song.wav", CFile::modeRead));
    test::HostWindow host;
    TestWaveFileWnd view;
    ASSERT_TRUE(view.Create(nullptr, nullptr, WS_CHILD | WS_VISIBLE, CRect(10, 10, 314, 234), &host, 1));
    view.SetSoundFile(&song);
    view.Chart().SetDensity(song.GetLength() / 200, false);
    view.SetPointerPosInSeconds(7.25, true);
    test::PumpMessages();

    // Each row is a tenth of a second: the rows where a pluck starts are far wider than those before the next one.
    const CDib shown = test::CaptureClient(view.Chart());
    const auto width = [&](int row) { return 140 - CountPixels(shown, kBlack, {10, row, 140, row + 1}); };
    for (const int pluck : {50, 100, 150})
        EXPECT_GT(width(kSamplesTop + pluck), 3 * width(kSamplesTop + pluck - 1)) << pluck;
    EXPECT_EQ(CountPixels(shown, kYellow, {10, kSamplesTop + 72, 270, kSamplesTop + 73}), 260);
    test::Snapshot("waveform-song", test::CaptureWindow(view));
    view.SetSoundFile(nullptr);
}
