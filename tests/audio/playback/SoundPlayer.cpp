#include "Recorder.h"

#include <platform/dshow/Lookups.h>
#include <quillex/audio/GraphTools.h>
#include <quillex/quillex.h>
#include <support/Support.h>
#include <support/TestFilter.h>

#include <random>

using namespace test;

namespace
{

class GraphPlayer : public testing::Test
{
protected:
    void SetUp() override
    {
        // Half a second of 440 Hz, then 880 Hz.
        folder.Run("ffmpeg -v error -f lavfi -i 'aevalsrc=0.5*sin(2*PI*t*if(lt(t\\,0.5)\\,440\\,880)):d=6' -ac 2 "
                   "-ar 44100 long.wav && ffmpeg -v error -i long.wav -t 0.4 short.wav && lame --quiet short.wav "
                   "short.MP3");
        player.m_pCompletionUser = this;
        player.m_pCompletionCallback = [](long event, long param1, long param2, void* user) {
            EXPECT_TRUE(event == EC_COMPLETE && param1 == 0 && param2 == 0);
            auto& self = *static_cast<GraphPlayer*>(user);
            if (self.onCompletion)
                self.onCompletion();
            ++self.completions;
        };
    }

    bool Load(const char* name) { return player.Load(folder / name); }

    bool Becomes(int status)
    {
        return WaitUntil([&] { return player.GetStatus() == status; });
    }

    bool Has(const char* name)
    {
        CComPtr<IBaseFilter> filter;
        filter.Attach(CMedia::FindFilterInGraph(name, player.m_graph.m_pGraph));
        return filter;
    }

    std::string Chain()
    {
        CComPtr<IBaseFilter> renderer;
        FindAudioRenderer(player.m_graph.m_pGraph, &renderer);
        return renderer ? ChainTo(renderer).GetString() : "";
    }

    CMedia com;
    qx::ScopedValue<bool> useSource{CSoundPlayer::c_bUseZO3Rizura, true};
    TempFolder folder;
    std::function<void()> onCompletion;
    std::atomic<int> completions = 0;
    CSoundPlayer player;
};

TEST_F(GraphPlayer, PlaysARangeOnceOrUntilStopped)
{
    // What the player hands on is counted before the renderer, because Wine's renderer drops the late start of every
    // pass after the first, and drops more the busier the machine is.
    std::atomic<int> bytesPassed = 0;
    ASSERT_EQ(player.InsertExtraFilter(MakeFilter({.process = [&](BYTE*, int bytes) { bytesPassed += bytes; }})), S_OK);
    ASSERT_TRUE(Load("long.wav"));
    EXPECT_NEAR(player.GetLength(), 6.0, 0.01);
    Recorder recorder;
    const DWORD started = ::GetTickCount();
    ASSERT_TRUE(player.PlayRange(1.0, 1.5, true));
    ASSERT_TRUE(WaitUntil([&] { return completions >= 3; }));
    EXPECT_GE(::GetTickCount() - started, 1200u);
    EXPECT_TRUE(player.IsPlaying());
    EXPECT_TRUE(player.Stop());
    EXPECT_EQ(player.GetStatus(), kPlayerStopped);
    // Each completion ends one whole pass, and the next may have begun before the stop.
    const double passed = bytesPassed / 4.0 / kCdRate;
    EXPECT_GE(passed, 0.5 * completions - 0.01);
    EXPECT_LE(passed, 0.5 * (completions + 1) + 0.01);
    const Samples sound = recorder.Sound();
    EXPECT_NEAR(MeasureFrequency(sound), 880, 30);
    const double heard = sound.size() / 2.0 / kCdRate;
    EXPECT_GT(heard, 0.4);
    EXPECT_LE(heard, passed + 0.05);

    ASSERT_TRUE(player.PlayRange(5.5, -1, false));
    const int before = completions;
    EXPECT_TRUE(Becomes(kPlayerStopped));
    EXPECT_EQ(completions, before + 1);
}

TEST_F(GraphPlayer, TheCallbackMayStartTheNextFile)
{
    const CComPtr<IBaseFilter> extra = MakeFilter();
    player.InsertExtraFilter(extra);
    onCompletion = [&] {
        if (completions == 0)
        {
            EXPECT_TRUE(Load("long.wav") && player.PlayRange(-5, 1.0, false));
        }
    };
    ASSERT_TRUE(Load("short.wav") && player.Play(true));
    ASSERT_TRUE(WaitUntil([&] { return completions == 1; }));
    EXPECT_TRUE(player.IsPlaying());
    EXPECT_NEAR(player.GetLength(), 6.0, 0.01);
    EXPECT_TRUE(Becomes(kPlayerStopped));
    EXPECT_EQ(completions, 2);
}

// Runs an action on the completion thread just after it has seen the end of the stream and before it calls back, where
// it lets go of the graph's event interface that it waited on. The action stands for what another thread may do at
// that moment. The interface's functions are Wine's, shared by every graph, and come back when this ends.
class AtTheEndOfTheStream
{
public:
    AtTheEndOfTheStream(IMediaEventEx* events, std::function<void()> action)
        : m_table(*reinterpret_cast<void***>(events)),
          m_getEvent(m_table[kGetEventSlot], reinterpret_cast<void*>(TakeEvent)),
          m_release(m_table[kReleaseSlot], reinterpret_cast<void*>(Release))
    {
        s_action = std::move(action);
        s_originalGetEvent = reinterpret_cast<GetEventFunction>(m_getEvent.Old());
        s_originalRelease = reinterpret_cast<ReleaseFunction>(m_release.Old());
        s_testThread = ::GetCurrentThreadId();
        s_endingThread = 0;
        s_armed = true;
    }
    ~AtTheEndOfTheStream()
    {
        s_armed = false;
        s_action = nullptr;
        if (const HANDLE thread = s_actedOn.exchange(nullptr))
            ::CloseHandle(thread);
    }

    // True once the action has run.
    bool Acted() const
    {
        return WaitUntil([] { return s_actedOn.load() != nullptr; });
    }

    // True once the thread that the action ran on has ended.
    bool ActedAndEnded() const
    {
        return WaitUntil([] { return s_actedOn && ::WaitForSingleObject(s_actedOn, 0) == WAIT_OBJECT_0; });
    }

private:
    using GetEventFunction = HRESULT(STDMETHODCALLTYPE*)(IMediaEventEx*, LONG*, LONG_PTR*, LONG_PTR*, LONG);
    using ReleaseFunction = ULONG(STDMETHODCALLTYPE*)(IMediaEventEx*);
    // After IUnknown's three and IDispatch's four.
    static constexpr int kReleaseSlot = 2;
    static constexpr int kGetEventSlot = 8;

    // The table lies in memory that is read-only.
    class Slot
    {
    public:
        Slot(void*& slot, void* replacement) : m_slot(slot), m_old(slot)
        {
            ::VirtualProtect(&m_slot, sizeof m_slot, PAGE_READWRITE, &m_protection);
            m_slot = replacement;
        }
        ~Slot()
        {
            m_slot = m_old;
            ::VirtualProtect(&m_slot, sizeof m_slot, m_protection, &m_protection);
        }
        void* Old() const { return m_old; }

    private:
        void*& m_slot;
        void* const m_old;
        DWORD m_protection = 0;
    };

    static HRESULT STDMETHODCALLTYPE TakeEvent(IMediaEventEx* events, LONG* code, LONG_PTR* first, LONG_PTR* second,
                                               LONG milliseconds)
    {
        const HRESULT result = s_originalGetEvent(events, code, first, second, milliseconds);
        if (result == S_OK && *code == EC_COMPLETE && ::GetCurrentThreadId() != s_testThread)
            s_endingThread = ::GetCurrentThreadId();
        return result;
    }

    static ULONG STDMETHODCALLTYPE Release(IMediaEventEx* events)
    {
        if (::GetCurrentThreadId() == s_endingThread && s_armed.exchange(false))
        {
            s_action();
            s_actedOn = ::OpenThread(SYNCHRONIZE, FALSE, ::GetCurrentThreadId());
        }
        return s_originalRelease(events);
    }

    void** const m_table;
    Slot m_getEvent, m_release;

    static inline std::function<void()> s_action;
    static inline GetEventFunction s_originalGetEvent = nullptr;
    static inline ReleaseFunction s_originalRelease = nullptr;
    static inline DWORD s_testThread = 0;
    static inline std::atomic<DWORD> s_endingThread = 0;
    static inline std::atomic<bool> s_armed = false;
    static inline std::atomic<HANDLE> s_actedOn = nullptr;
};

// An end of the stream that the completion thread has seen just before a Play or an Unload belongs to the run that
// they ended: it is never called back.
TEST_F(GraphPlayer, CallsBackNoRunThatHasBeenEnded)
{
    const std::function<void()> commands[] = {[&] { player.Play(false); }, [&] { player.Unload(); }};
    for (int command = 0; command < 2; ++command)
    {
        ASSERT_TRUE(Load("short.wav"));
        completions = 0;
        const AtTheEndOfTheStream atTheEnd(player.m_graph.m_pEvent, commands[command]);
        ASSERT_TRUE(player.Play(false));
        ASSERT_TRUE(atTheEnd.ActedAndEnded()) << command;
        EXPECT_TRUE(Becomes(kPlayerStopped));
        // Only the run that the Play began ends with a callback.
        EXPECT_EQ(completions, command == 0 ? 1 : 0) << command;
    }
}

// The same when the end is seen on another thread than the one that plays: a callback that starts the next run and
// then ends it, while that run's end has been seen on the completion thread that the next run started.
TEST_F(GraphPlayer, CallsBackNoRunThatACallbackHasEnded)
{
    const std::function<void()> commands[] = {[&] { player.Play(false); }, [&] { player.Unload(); }};
    for (int command = 0; command < 2; ++command)
    {
        ASSERT_TRUE(Load("short.wav"));
        completions = 0;
        std::atomic<DWORD> firstThread = 0;
        std::atomic<bool> overlapped = false;
        std::atomic<bool> commanded = false;
        onCompletion = [&] {
            if (firstThread.exchange(::GetCurrentThreadId()) != 0)
            {
                overlapped = overlapped || !commanded;
                return;
            }
            const AtTheEndOfTheStream atTheEnd(player.m_graph.m_pEvent, [] {});
            EXPECT_TRUE(player.Play(false));
            // The next run's completion thread has seen its end and is about to call back, which it may not do
            // while this callback runs.
            EXPECT_TRUE(atTheEnd.Acted()) << command;
            EXPECT_FALSE(WaitUntil([&] { return overlapped.load(); }, 300)) << command;
            commands[command]();
            commanded = true;
        };
        ASSERT_TRUE(player.Play(false));
        ASSERT_TRUE(WaitUntil([&] { return commanded.load(); }));
        EXPECT_TRUE(Becomes(kPlayerStopped));
        // The first run and the one that the second Play began end with a callback; the run between never does.
        EXPECT_FALSE(WaitUntil([&] { return completions > (command == 0 ? 2 : 1); }, 300)) << command;
        EXPECT_EQ(completions, command == 0 ? 2 : 1) << command;
        EXPECT_FALSE(overlapped) << command;
    }
}

TEST_F(GraphPlayer, WithoutSoundALoopEndsAfterOneCallback)
{
    EXPECT_EQ(player.Seek(1.0), E_FAIL);
    EXPECT_FALSE(player.Play(true) || player.Pause() || player.Stop());
    player.FadeIn(0);
    EXPECT_EQ(player.RemoveExtraFilter(), S_OK);

    WriteBytes(folder / "damaged.wav", std::string(5000, 'x'));
    EXPECT_FALSE(Load("missing.wav"));
    EXPECT_FALSE(Load("damaged.wav"));
    player.Play(true);
    EXPECT_TRUE(WaitUntil([&] { return completions > 0; }));
    EXPECT_FALSE(WaitUntil([&] { return completions > 1; }, 200));
    EXPECT_EQ(player.GetStatus(), kPlayerStopped);
}

TEST_F(GraphPlayer, FadesOutToAPauseAndInFromThere)
{
    player.SetVolume(0.5);
    ASSERT_TRUE(Load("long.wav"));
    const double volume = player.m_graph.GetVolume();
    EXPECT_NEAR(volume, 0.933, 0.001);
    Recorder recorder;
    ASSERT_TRUE(player.Play(false));
    ASSERT_TRUE(WaitUntil([&] { return player.GetPosition() > 0.3; }));
    player.FadeOut(1.0);
    EXPECT_EQ(player.GetStatus(), kPlayerPaused);
    EXPECT_EQ(player.m_graph.GetVolume(), volume);
    const Samples sound = recorder.Sound();
    std::vector<double> levels;
    for (size_t at = 0; at + 4000 <= sound.size(); at += 4000)
        levels.push_back(MeasureLevel(std::span(sound).subspan(at, 4000)));
    ASSERT_GT(levels.size(), 10u);
    EXPECT_LT(*std::min_element(levels.end() - 8, levels.end()), 0.6 * levels[1]);

    ASSERT_TRUE(player.SetPosition(88'200));
    EXPECT_NEAR(player.GetPosition(), 2.0, 0.01);
    player.FadeInNoWait(0.5);
    EXPECT_TRUE(Becomes(kPlayerPlaying));
    EXPECT_GE(player.GetPosition(), 2.0);
    EXPECT_TRUE(WaitUntil([&] { return player.m_graph.GetVolume() == volume; }));

    player.FadeOut(0);
    player.FadeIn(0);
    EXPECT_LT(player.GetPosition(), 1.5) << "the blocking fade starts over";
    EXPECT_EQ(player.m_graph.GetVolume(), volume);
}

TEST_F(GraphPlayer, ANewFadeOrTheDestructorEndsARunningFade)
{
    CSoundPlayer fading;
    ASSERT_TRUE(fading.Load(folder / "long.wav") && fading.Play(true));
    fading.FadeOutNoWait(0.6);
    fading.FadeInNoWait(0.1);
    EXPECT_FALSE(WaitUntil([&] { return fading.IsPaused(); }, 900));
    EXPECT_EQ(fading.m_graph.GetVolume(), 1.0);
    fading.FadeOutNoWait(3600);
    fading.FadeOutNoWait(3600);
}

TEST_F(GraphPlayer, KeepsOneExtraFilterInFrontOfTheRenderer)
{
    std::atomic<int> firstBytes = 0, secondBytes = 0;
    const auto first = MakeFilter({.process = [&](BYTE*, int bytes) { firstBytes += bytes; }});
    const auto second = MakeFilter({.process = [&](BYTE*, int bytes) { secondBytes += bytes; }});
    ASSERT_TRUE(Load("short.wav"));
    const std::string plain = Chain();
    for (IBaseFilter* filter : {first, first, second})
        EXPECT_EQ(player.InsertExtraFilter(filter), S_OK);
    const std::string extended = Chain();
    EXPECT_EQ(extended, std::string(plain).insert(plain.rfind(" > "), " > Extra filter"));
    EXPECT_EQ(qx::InfoOf(first)->pGraph, nullptr);

    ASSERT_TRUE(Load("short.wav") && player.Play(false));
    EXPECT_TRUE(Becomes(kPlayerStopped));
    EXPECT_EQ(firstBytes, 0);
    EXPECT_GT(secondBytes, 0);
    player.Stop();
    EXPECT_EQ(player.RemoveExtraFilter(), S_OK);
    EXPECT_EQ(Chain(), plain);

    player.Unload();
    player.InsertExtraFilter(MakeFilter({.inputSubtype = MEDIASUBTYPE_RGB24}));
    EXPECT_FALSE(Load("short.wav"));
}

TEST_F(GraphPlayer, TriesTheMp3SourceUntilItFails)
{
    player.m_bPreloadDecoder = true;
    const struct
    {
        FilterOptions source;
        bool plays, stays, preloads;
    } cases[] = {{{.input = false}, true, true, false},
                 {{.input = false, .loadResult = E_FAIL}, false, false, true},
                 {{.input = false, .connectsOutput = false}, false, false, false}};
    for (const auto& [options, plays, stays, preloads] : cases)
    {
        CSoundPlayer::c_bUseZO3Rizura = true;
        const RegisteredFilter source(kMp3Source.classId, options);
        ASSERT_TRUE(Load("short.MP3") && (!plays || Load("short.MP3")));
        EXPECT_EQ(Chain().starts_with("ZO3Rizura"), plays);
        EXPECT_EQ(Has("ZO3Rizura"), stays);
        EXPECT_EQ(Has("MP3 Decoder") && Has("MPEG Splitter"), preloads);
        ASSERT_TRUE(Load("short.MP3"));
        EXPECT_EQ(source.created, plays ? 3 : 1);
        player.Unload();
    }
}

TEST_F(GraphPlayer, PlaysAnMp3WithAndWithoutThePreloadedDecoder)
{
    for (const bool preload : {false, true})
    {
        player.m_bPreloadDecoder = preload;
        Recorder recorder;
        ASSERT_TRUE(Load("short.MP3") && player.Play(false));
        EXPECT_FALSE(CSoundPlayer::c_bUseZO3Rizura);
        EXPECT_TRUE(Becomes(kPlayerStopped));
        const Samples sound = recorder.Sound();
        ASSERT_GT(sound.size(), 20'000u);
        EXPECT_NEAR(MeasureFrequency(std::span(sound).subspan(8000, 12'000)), 440, 20);
    }
}

// At a variable rate and without a frame that counts the others, DirectShow guesses the length of an MP3 from its first
// frames: too short for one that starts loud, too long for one that starts quiet.
TEST_F(GraphPlayer, KnowsTheLengthOfAVariableRateMp3AndPlaysItToTheEnd)
{
    constexpr double kMp3Frame = 1152.0 / kCdRate;
    std::atomic<int> bytesPassed = 0;
    ASSERT_EQ(player.InsertExtraFilter(MakeFilter({.process = [&](BYTE*, int bytes) { bytesPassed += bytes; }})), S_OK);
    for (const char* order : {"[0][1]", "[1][0]"})
    {
        folder.Run(std::string("ffmpeg -v error -y -f lavfi -i sine=440:d=2 -f lavfi -i anullsrc=r=44100:d=2 "
                               "-filter_complex '") +
                   order + "concat=v=0:a=1' -ac 2 vbr.wav && lame --quiet -V 2 -t vbr.wav vbr.mp3");
        const double decoded =
            std::stoll("0" + folder.Run("ffmpeg -v error -i vbr.mp3 -f s16le - | wc -c")) / 4.0 / kCdRate;
        ASSERT_TRUE(Load("vbr.mp3"));
        EXPECT_NEAR(player.GetLength(), decoded, kMp3Frame) << order;
        // From the start, and from past the short guess to the end.
        for (const double start : {0.0, 3.5})
        {
            bytesPassed = 0;
            const int before = completions;
            ASSERT_TRUE(start == 0 ? player.Play(false) : player.PlayRange(start, -1, false));
            ASSERT_TRUE(WaitUntil([&] { return completions > before; })) << order << start;
            EXPECT_NEAR(bytesPassed / 4.0 / kCdRate, decoded - start, kMp3Frame) << order << start;
        }
        player.Unload();
    }
}

TEST_F(GraphPlayer, OffersFFDShowAndDropsTheVideo)
{
    folder.Run("ffmpeg -v error -f lavfi -i color=s=32x32:d=0.4 -i short.wav -c:v rawvideo -pix_fmt bgr24 "
               "-c:a pcm_s16le film.avi");
    // Without OpenGL, Wine's own video renderer crashes as it connects.
    const RegisteredFilter screen(CLSID_VideoRendererDefault, {.output = false, .inputSubtype = MEDIASUBTYPE_YV12});
    const RegisteredFilter ffdshow(kFFDShowAudio.classId, {});
    player.m_pLoadUser = this;
    player.m_pLoadCallback = [](CSoundPlayer* loading, void* user) {
        EXPECT_TRUE(user && qx::FiltersOf(loading->m_graph.m_pGraph).empty());
        loading->m_graph.AddFilter(MakeFilter({.inputSubtype = MEDIASUBTYPE_MJPG}), false, "Host's");
    };
    ASSERT_TRUE(Load("film.avi"));
    EXPECT_TRUE(Has("FFDSHow Audio Decoder") && Has("Host's"));
    CComPtr<IBaseFilter> video;
    FindVideoRenderer(player.m_graph.m_pGraph, &video);
    EXPECT_GT(screen.created, 0);
    EXPECT_FALSE(video || Chain().empty());

    player.m_bInsertFFDShow = false;
    ASSERT_TRUE(Load("short.wav"));
    EXPECT_FALSE(Has("FFDSHow Audio Decoder"));
}

TEST_F(GraphPlayer, TakesCommandsInAnyOrder)
{
    const std::function<void()> commands[] = {[&] { Load("short.wav") && player.Play(true); },
                                              [&] { player.PlayRange(0.1, 0.15, true); },
                                              [&] { player.Play(false); },
                                              [&] { player.Pause(); },
                                              [&] { player.Stop(); },
                                              [&] { player.Seek(0.3); },
                                              [&] { player.FadeInNoWait(0.2); },
                                              [&] { player.FadeOutNoWait(0.2); }};
    // Static, so that a repeated run tries other orders; --gtest_shuffle with a seed chooses others again.
    static std::mt19937 random(testing::UnitTest::GetInstance()->random_seed() + 1);
    commands[0]();
    for (int step = 0; step < 60; ++step)
    {
        commands[random() % std::size(commands)]();
        ::Sleep(random() % 40);
    }
    player.KillFadeThread();
    const int before = completions;
    ASSERT_TRUE(player.PlayRange(0, 0.2, false));
    EXPECT_TRUE(Becomes(kPlayerStopped));
    EXPECT_GT(completions, before);
}

} // namespace

// Pink noise, so that any stretch of the sound can be told from any other. The splitter alone would start by its own
// guess of where the time lies, seconds away in a long variable-rate file.
// A jump while an MP3 plays moves the file under the splitter; the positions still count from the start of the song.
TEST_F(GraphPlayer, TellsThePlaceOfAJumpIntoAnMp3AndRewindsItOnStop)
{
    folder.Run("ffmpeg -v error -f lavfi -i anoisesrc=c=pink:d=60:a=0.4:seed=3 -ac 2 -ar 44100 noise.wav && "
               "lame --quiet -V 2 noise.wav noise.mp3");
    ASSERT_TRUE(Load("noise.mp3"));
    ASSERT_TRUE(player.Play(false));
    ASSERT_TRUE(WaitUntil([&] { return player.GetPosition() > 0.3; }));
    ASSERT_TRUE(player.SetPosition(40.0));
    EXPECT_NEAR(player.GetPosition(), 40.0, 0.05);
    ASSERT_TRUE(WaitUntil([&] { return player.GetPosition() > 40.5; }));
    EXPECT_LT(player.GetPosition(), 45.0);
    EXPECT_NEAR(player.GetLength(), 60.0, 0.05);

    EXPECT_TRUE(player.Stop());
    EXPECT_EQ(player.GetPosition(), 0.0);
    ASSERT_TRUE(player.Play(false));
    ASSERT_TRUE(WaitUntil([&] { return player.GetPosition() > 0.2; }));
    EXPECT_LT(player.GetPosition(), 5.0);
}

TEST_F(GraphPlayer, StartsARangeOfALongMp3WhereItAsks)
{
    folder.Run("ffmpeg -v error -f lavfi -i anoisesrc=c=pink:d=360:a=0.4:seed=3 -ac 2 -ar 44100 noise.wav && "
               "lame --quiet -V 2 noise.wav noise.mp3 && ffmpeg -v error -i noise.mp3 -af 'pan=mono|c0=c0' "
               "-f s16le left.raw");
    const Samples reference = SamplesOf(ReadBytes(folder / "left.raw"));
    ASSERT_TRUE(Load("noise.mp3"));
    EXPECT_NEAR(player.GetLength() * kCdRate, static_cast<double>(reference.size()), 1152);
    constexpr double kStart = 300.0;
    Recorder recorder;
    ASSERT_TRUE(player.PlayRange(kStart, kStart + 1.0, false));
    EXPECT_TRUE(Becomes(kPlayerStopped));
    EXPECT_NEAR(player.GetPosition(), kStart + 1.0, 0.1);
    const Samples sound = recorder.Sound();
    constexpr int kCompared = 1024;
    ASSERT_GT(sound.size(), 2u * kCompared);

    // Where the first sound that was played lies in FFmpeg's decoding, within five seconds either way.
    const auto at = static_cast<__int64>(kStart * kCdRate);
    int best = 0;
    double bestError = 1e300;
    for (int offset = -5 * kCdRate; offset <= 5 * kCdRate; ++offset)
    {
        double error = 0;
        for (int index = 0; index < kCompared && error < bestError; ++index)
            error += std::abs(sound[2 * index] - reference[at + offset + index]);
        if (error < bestError)
            best = offset, bestError = error;
    }
    // Playing starts with the frame that holds the place.
    EXPECT_GE(best, -1152);
    EXPECT_LE(best, 2 * 1152) << "the first frames may lack the data that the frames before them hold for them";
}
