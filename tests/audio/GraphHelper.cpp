/*
 * Exercises the graph helper with real sound files, made by command-line tools, and with small
 * test filters. The fixture gives each test a fresh graph, an empty folder and three filters that
 * are not yet in the graph. Some tests play sound and wait for events or states, others edit a
 * chain and compare its description. The last one lets a second thread jump about while the graph
 * is played and let go.
 */
#include <support/Support.h>
#include <support/TestFilter.h>

#include <platform/dshow/Lookups.h>
#include <quillex/audio/GraphHelper.h>
#include <quillex/audio/Media.h>

#include <algorithm>
#include <atomic>
#include <random>
#include <thread>

namespace
{

class GraphHelper : public testing::Test
{
protected:
    // An ASSERT cannot be used in a constructor, so a failure here is recorded and the test still
    // runs.
    GraphHelper() { EXPECT_EQ(helper.CreateGraph(), S_OK); }
    ~GraphHelper() override { helper.Unload(true); }

    HRESULT RenderThreeSeconds()
    {
        folder.Run("ffmpeg -v error -f lavfi -i sine=440:d=3 -ac 2 tone.wav");
        return helper.AddFileSource(folder / "tone.wav", true);
    }

    // The source has no input and the sink no output, so the order of these calls makes the chain:
    // Filter 1 > Filter 2 > Filter 3.
    void BuildChain()
    {
        helper.AddFilter(source, true);
        helper.AddFilter(middle, true);
        helper.AddFilter(sink, true);
    }

    bool WaitForCompletion()
    {
        bool complete = false;
        // The lambda captures nothing and gets at the flag through the user pointer. With |= a
        // later event cannot clear the flag again.
        const auto note = [](long code, long, long, void* user) { *static_cast<bool*>(user) |= code == EC_COMPLETE; };
        return test::WaitUntil([&] { return helper.ProcessEvents(note, &complete) == S_OK && complete; });
    }

    // Declared first, so it is there before the graph and the filters are made and is destroyed
    // after them.
    const CMedia com;
    const test::TempFolder folder;
    CGraphHelper helper;
    const CComPtr<IBaseFilter> source = test::MakeFilter({.input = false});
    const CComPtr<IBaseFilter> middle = test::MakeFilter();
    const CComPtr<IBaseFilter> sink = test::MakeFilter({.output = false});
};

} // namespace

TEST_F(GraphHelper, RendersAFileAndDescribesItsGraph)
{
    EXPECT_EQ(helper.GetLength(), 0.0);
    ASSERT_EQ(RenderThreeSeconds(), S_OK);
    EXPECT_EQ(helper.GetLength(), 3.0);

    CComPtr<IBaseFilter> filter;
    // Attach takes over the reference that the call returned. An assignment would add another and
    // leak one.
    filter.Attach(helper.GetLastFilter());
    EXPECT_TRUE(CComQIPtr<IBasicAudio>(filter));
    for (CComPtr<IBaseFilter> previous; helper.GetPreviousFilter(filter, &previous) == S_OK;)
        filter = previous;
    EXPECT_EQ(helper.GetFilterName(filter), "FileSource");

    CString text;
    // A null graph is allowed and gives the first line alone.
    CGraphHelper::SaveGraphToString(nullptr, text);
    EXPECT_EQ(text, "Graph starting\n");
    CGraphHelper::SaveGraphToString(helper.m_pGraph, text);
    CString expected;
    expected.Format("Graph starting\nDumpGraph [%x]\n", helper.m_pGraph.p);
    // Found at 0, so the second call replaced the earlier text and did not append to it.
    EXPECT_EQ(text.Find(expected), 0);
    IPin* const output = CGraphHelper::GetPinByName(filter, "Output");
    expected.Format("\n    Filter [%x]  'FileSource'\n          Pin [%x]  'Output' [Output]  Connected to pin [%x]\n",
                    filter.p, output, qx::PeerOf(output).p);
    EXPECT_GT(text.Find(expected), 0) << text.View();
}

TEST_F(GraphHelper, PlaysItsRangeAndTellsTheWindow)
{
    ASSERT_EQ(RenderThreeSeconds(), S_OK);
    test::HostWindow window;
    EXPECT_EQ(helper.SetEventWindow(window.m_hWnd), S_OK);
    // The ends are given the wrong way round on purpose. Playback has to start at 1 s and end near
    // 2 s all the same.
    helper.SetRange(2, 1);
    const DWORD started = ::GetTickCount();
    ASSERT_TRUE(SUCCEEDED(helper.Run(false)));
    EXPECT_GE(helper.GetCurrentPosition(), 1.0);
    ASSERT_TRUE(WaitForCompletion());
    // One second of sound has to take about that long. A completion that came at once would fail
    // here.
    EXPECT_GE(::GetTickCount() - started, 800u);
    EXPECT_NEAR(helper.GetPosition(), 2.0, 0.5);
    // The window gets its messages through the queue, which has to be emptied before they are
    // looked for.
    test::PumpMessages();
    EXPECT_TRUE(std::ranges::any_of(window.messages, [&](const MSG& message) {
        return message.message == 0x8001 && message.lParam == reinterpret_cast<LPARAM>(&helper);
    }));

    EXPECT_TRUE(SUCCEEDED(helper.Stop()));
    // The graph may still be on its way to the stopped state when Stop returns, so the state is
    // polled.
    EXPECT_TRUE(test::WaitUntil([&] { return helper.UpdateFilterState() == State_Stopped; }));
    EXPECT_EQ(helper.GetCurrentPosition(), 0.0);
}

TEST_F(GraphHelper, StopsAnMp3InEveryWayWhileItIsDecoded)
{
    folder.Run("ffmpeg -v error -f lavfi -i sine=440:d=20 -ac 2 -write_xing 0 tone.mp3");
    ASSERT_EQ(helper.AddFileSource(folder / "tone.mp3", true), S_OK);
    // Nine rounds cover all four mixtures: paused with ForceStop (0 and 6), paused with Stop (3),
    // playing with Stop (1, 5, 7) and playing with ForceStop (2, 4, 8).
    for (int round = 0; round < 9; ++round)
    {
        ASSERT_TRUE(SUCCEEDED(helper.Run(false)));
        // Waits until sound has been played, so that the stop falls into the decoding.
        ASSERT_TRUE(test::WaitUntil([&] { return helper.GetCurrentPosition() > 0.02; }));
        if (round % 3 == 0)
            helper.Pause();
        EXPECT_TRUE(SUCCEEDED(round % 2 ? helper.Stop() : helper.ForceStop()));
        ASSERT_TRUE(test::WaitUntil([&] { return helper.UpdateFilterState() == State_Stopped; }));
    }
    // Left playing, so that the fixture's destructor has to unload a running graph.
    helper.Run(false);
}

TEST_F(GraphHelper, PositionsOnlyTheSidesOfTheRangeThatAreSet)
{
    ASSERT_EQ(RenderThreeSeconds(), S_OK);
    const struct
    {
        // The order of the cases matters. An end of 0.01 counts as not set, so the stop stays at 3
        // s. A start of -1 leaves the position where the case before put it, at 1 s. Equal ends
        // give a range of 0.02 s and not an empty one.
        double a, b;
        double current, stop;
    } cases[] = {{0, 0.01, 0, 3}, {1, CGraphHelper::kToTheEnd, 1, 3}, {-1, 2, 1, 2}, {0.5, 0.5, 0.5, 0.52}};
    for (const auto& [a, b, current, stop] : cases)
    {
        helper.SetRange(a, b);
        helper.UpdateRanges();
        REFERENCE_TIME reached = 0;
        helper.m_pSeeking->GetStopPosition(&reached);
        EXPECT_NEAR(helper.GetPosition(), current, 1e-6) << a << ' ' << b;
        EXPECT_NEAR(CMedia::CnvTimeSec(reached), stop, 1e-6) << a << ' ' << b;
    }
}

TEST_F(GraphHelper, SetsAndReadsTheVolumeOnDifferentCurves)
{
    ASSERT_EQ(RenderThreeSeconds(), S_OK);
    for (const auto& [volume, level] : {std::pair{1.0, 0}, {0.0, -10'000}, {0.25, -1295}, {0.5, -670}})
    {
        EXPECT_EQ(helper.SetVolume(volume), S_OK);
        // Levels run from -10,000 to 0, so a 1 that is left here shows that nothing was read.
        LONG set = 1;
        CComQIPtr<IBasicAudio>(helper.m_pGraph)->get_Volume(&set);
        EXPECT_EQ(set, level);
    }
    // Reading is linear and does not undo the curve used for setting: 0.5 was stored as -670, and
    // 1 - 670 / 10,000 = 0.933.
    EXPECT_DOUBLE_EQ(helper.GetVolume(), 0.933);
}

TEST_F(GraphHelper, EditsTheChain)
{
    BuildChain();
    EXPECT_EQ(test::ChainTo(sink), "Filter 1 > Filter 2 > Filter 3");
    // The chain grows to 1 > 2 > Before > 3, then to 1 > After > 2 > Before > 3, and then the
    // replacement takes the place of Filter 2.
    EXPECT_EQ(helper.InsertBefore(test::MakeFilter(), L"Before", sink, false), S_OK);
    EXPECT_EQ(helper.InsertAfter(test::MakeFilter(), L"After", source, false), S_OK);
    const auto replacement = test::MakeFilter();
    EXPECT_EQ(helper.ReplaceFilter(middle, replacement, ""), S_OK);
    EXPECT_EQ(test::ChainTo(sink), "Filter 1 > After > Filter 4 > Before > Filter 3");
    // With true, the neighbours of the removed filter are joined to each other.
    EXPECT_EQ(helper.RemoveFilter(replacement, true), S_OK);
    EXPECT_EQ(test::ChainTo(sink), "Filter 1 > After > Before > Filter 3");

    CComPtr<IBaseFilter> previous;
    // The replaced filter has an input that is connected to nothing, which gives S_FALSE. The
    // source has no input at all, which is an error.
    EXPECT_EQ(helper.GetPreviousFilter(middle, &previous), S_FALSE);
    EXPECT_EQ(helper.GetPreviousFilter(source, &previous), E_FAIL);
    CComPtr<IPin> pin;
    EXPECT_EQ(CGraphHelper::GetOutputPin(sink, &pin), E_FAIL);
    // A name that is not found still gives S_OK, so a caller has to test the pin itself.
    EXPECT_EQ(CGraphHelper::GetPinByName(sink, "in", &pin), S_OK);
    EXPECT_FALSE(pin);
    EXPECT_EQ(CGraphHelper::GetPinCount(middle, PINDIR_INPUT), 1);
}

TEST_F(GraphHelper, ReportsAFailedConnectionAndRestoresTheChainBeforeAFilter)
{
    BuildChain();
    const test::FilterOptions refusesInput{.inputSubtype = MEDIASUBTYPE_RGB1};
    // One filter fails on its input side and the other on its output side. After either, the old
    // connection has to be back.
    for (const test::FilterOptions& options : {refusesInput, {.connectsOutput = false}})
    {
        const auto filter = test::MakeFilter(options);
        EXPECT_TRUE(FAILED(helper.InsertBefore(filter, L"Bad", sink, false)));
        EXPECT_EQ(test::ChainTo(sink), "Filter 1 > Filter 2 > Filter 3");
        helper.RemoveFilter(filter, false);
    }
    // For these two calls only the failure is checked, not the state of the chain afterwards.
    EXPECT_TRUE(FAILED(helper.InsertAfter(test::MakeFilter(refusesInput), L"Bad", middle, false)));
    EXPECT_TRUE(FAILED(helper.ReplaceFilter(middle, test::MakeFilter(refusesInput), "Worse")));
}

TEST_F(GraphHelper, ForgetsFiltersAndStateThatHaveGone)
{
    helper.AddFilter(source, false);
    helper.RemoveFilter(source, false);
    // This filter is to be connected, but the one added before has gone. The helper must not try
    // to join the two.
    helper.AddFilter(sink, true, "Sink");
    EXPECT_EQ(test::ChainTo(sink), "Sink");
    helper.RemoveAllFilters();

    helper.AddFilter(test::MakeFilter(), false);
    EXPECT_EQ(helper.Pause(), S_OK);
    EXPECT_EQ(helper.Pause(), S_FALSE);
    helper.Unload(false);
    EXPECT_EQ(helper.Run(false), E_UNEXPECTED);

    helper.CreateGraph();
    EXPECT_EQ(helper.AddFilter(sink, true), S_OK);
    // S_OK and not S_FALSE: the paused state of the unloaded graph must not carry over to the new
    // one.
    EXPECT_EQ(helper.Pause(), S_OK);
    EXPECT_EQ(helper.UpdateFilterState(), State_Paused);
}

// A host may jump and ask for the place from one thread while another plays, stops and unloads or detaches an MP3,
// whose graph, file view and frames the jumps use. Many short rounds give the other thread many chances to let go
// in the midst of a jump.
TEST_F(GraphHelper, TakesJumpsFromAnotherThreadWhileAnMp3IsPlayedAndLetGo)
{
    folder.Run("ffmpeg -v error -f lavfi -i sine=440:d=30 -ac 2 a.wav && lame --quiet -b 128 a.wav a.mp3");
    // The same seed gives the same jumps again, though not the same timing of the threads.
    std::mt19937 random(testing::UnitTest::GetInstance()->random_seed());
    for (int round = 0; round < 30; ++round)
    {
        ASSERT_EQ(helper.CreateGraph(), S_OK);
        ASSERT_EQ(helper.RenderMp3FromFileView(folder / "a.mp3"), S_OK);
        std::atomic<bool> done = false;
        std::atomic<double> wildest = 0;
        // Both threads call this, hence the atomic. The song lasts 30 s, and the limit leaves one
        // second for rounding and padding.
        const auto note = [&](double seconds) {
            if (seconds < 0 || seconds > 31)
                wildest = seconds;
        };
        // The seed is drawn here, on the main thread, so the generator is not shared. No ASSERT
        // may stand between this line and the join: it would return and destroy a thread that can
        // still be joined, which ends the program.
        std::thread jumper([&, seed = random()] {
            std::mt19937 steps(seed);
            while (!done)
            {
                // A jump in a stopped graph takes about a microsecond, so a burst of them holds the lock nearly all
                // the time. A lock is no queue: the pause after each burst lets the other thread take it.
                for (const ULONGLONG start = ::GetTickCount64(); !done && ::GetTickCount64() - start < 2;)
                {
                    // Jumps go to whole milliseconds from 0 to 28.999 s.
                    helper.SetPosition(steps() % 29'000 / 1000.0);
                    note(helper.GetPosition());
                    note(helper.GetCurrentPosition());
                }
                ::Sleep(1);
            }
        });
        // Each start and stop moves the view between the decoder's delay before frame 0 and 25 s in, so that both
        // halves of the 64-bit frame at which the view begins change: a torn read is far outside the song.
        for (int step = 0; step < 6; ++step)
        {
            helper.SetRange(step % 2 ? 25.0 : 0.0, 29.0);
            helper.Run(false);
            note(helper.GetPosition());
            helper.Stop();
        }
        // The graph is stopped, so the jumps are quick, and one is nearly always under way while a burst lasts.
        ::Sleep(random() % 3);
        // Or the host lets the graph go.
        if (round % 2)
            helper.SetFilterGraph(nullptr);
        else
            helper.Unload(false);
        // The jumps go on after the graph has gone, up to this point. The flag has to be set
        // before the join, which would otherwise wait forever.
        done = true;
        jumper.join();
        EXPECT_EQ(wildest, 0.0) << round;
        // Nothing is left of the song to be at.
        EXPECT_EQ(helper.GetPosition(), 0.0) << round;
    }
}
