/*
 * Tests CSoundFilePlayer by ear: the fixture writes a two-second file of numbered frames, the
 * player plays it through a shared playback manager, and a Recorder tells which frames came out
 * and in what order. Playing runs on while the test goes on, so the tests poll status and position
 * with WaitUntil before they compare. A Recorder has to exist before the sound that it is to
 * catch.
 */
#include "Recorder.h"

#include <quillex/quillex.h>
#include <support/Support.h>

#include <random>

using namespace test;

namespace
{

constexpr int kLength = 2 * kCdRate;

// Claims more frames than it has, and hands them out a few at a time.
class ShortFile : public CWaveFile
{
public:
    __int64 GetLength() override { return CWaveFile::GetLength() + 5000; }
    int Read(void* buffer, int frames) override { return CWaveFile::Read(buffer, std::min(frames, 300)); }
};

class FilePlayer : public testing::Test
{
protected:
    void SetUp() override
    {
        WriteWav(path, NumberedFrames(kLength));
        Use(wave);
        player.SetPlaybackManager(&manager);
    }

    void Use(CSoundFile& file, const char* name = nullptr)
    {
        // Sharing lets several readers hold numbered.wav open at once. If opening fails, the
        // assertion leaves only this function, and the player keeps the file it had.
        ASSERT_TRUE(file.Open(name ? name : path.GetString(), CFile::modeRead | CFile::shareDenyNone));
        player.SetSoundFile(&file);
    }

    bool Stops()
    {
        return WaitUntil([this] { return player.GetStatus() == kPlayerStopped; });
    }

    bool Reaches(__int64 frame)
    {
        return WaitUntil([&] { return player.GetPosition() >= frame; });
    }

    // Members are destroyed in reverse order, so the player goes first, while the manager, files
    // and companion graph that it was given pointers to still exist, and com goes last.
    CMedia com;
    TempFolder folder;
    CString path = folder / "numbered.wav";
    CWaveFile wave;
    ShortFile shortFile;
    CMediaFile decoded;
    CGraphHelper companion;
    CPlaybackManager manager;
    CSoundFilePlayer player;
};

TEST_F(FilePlayer, PlaysADecodedFileToItsLastFrameAndReportsWholeBuffers)
{
    Use(decoded);
    Recorder recorder;
    const DWORD started = ::GetTickCount();
    ASSERT_TRUE(player.PlayFile(-1, -1, false));
    std::vector<__int64> positions;
    ASSERT_TRUE(WaitUntil([&] {
        positions.push_back(player.GetPosition());
        // Allows 100 ms of slack: one second after the start the position may be at most 48,510.
        EXPECT_LE(positions.back(), (::GetTickCount() - started + 100.0) * kCdRate / 1000) << "ahead of the sound";
        return player.GetStatus() == kPlayerStopped;
    }));

    EXPECT_TRUE(std::ranges::is_sorted(positions));
    // Positions move by buffers of 1024 frames; 86 of them make 88,064, so the last step to 88,200
    // is a shorter one.
    EXPECT_TRUE(std::ranges::all_of(positions, [](__int64 at) { return at % 1024 == 0 || at == kLength; }));
    EXPECT_GT(std::set(positions.begin(), positions.end()).size(), 10u);
    EXPECT_EQ(player.GetPositionInSeconds(), 2.0);
    EXPECT_EQ(manager.GetOwner(), nullptr);
    EXPECT_TRUE(IsStretch(recorder.Sound(), 0, 88199));
}

TEST_F(FilePlayer, LoopsWithoutAGapHoweverShortTheRange)
{
    // One range is longer than a buffer of 1024 frames, the other fits into it many times.
    for (const int end : {1500, 100})
    {
        Recorder recorder;
        ASSERT_TRUE(player.PlayFile(0, end, true));
        std::string expected;
        for (int round = 0; round < 3000 / end; ++round)
            expected += "0-" + std::to_string(end - 1) + ' ';
        // The expected text, two rounds of "0-1499 " or thirty of "0-99 ", ends in a space.
        // Waiting for more than that makes sure that its last stretch is complete and another has
        // followed.
        EXPECT_TRUE(WaitUntil([&] { return StretchesOf(recorder.Sound()).size() > expected.size(); }));
        EXPECT_EQ(StretchesOf(recorder.Sound()).substr(0, expected.size()), expected);
        EXPECT_EQ(player.GetStatus(), kPlayerPlaying);
        // An empty range ends the loop.
        player.UpdatePlaybackLoop(500, 500);
        EXPECT_TRUE(Stops());
    }
}

TEST_F(FilePlayer, FollowsALoopThatIsMovedBehindIt)
{
    ASSERT_TRUE(player.PlayFile(40'000, -1, true));
    ASSERT_TRUE(Reaches(41'000));
    // The player is already past the new end at 2000, so it has to go back into the new range
    // without stopping.
    player.UpdatePlaybackLoop(-1, 2000);
    EXPECT_TRUE(WaitUntil([&] { return player.GetPosition() < 4000; }));
    EXPECT_EQ(player.GetStatus(), kPlayerPlaying);
}

TEST_F(FilePlayer, PlaysOnlyWhatWasRead)
{
    // The file claims 93,200 frames but holds 88,200, and gives at most 300 for a read. The player
    // must carry on after a short read and stop at an empty one.
    Use(shortFile);
    Recorder recorder;
    ASSERT_TRUE(player.PlayFile(80'000, -1, false));
    EXPECT_TRUE(Stops());
    EXPECT_TRUE(IsStretch(recorder.Sound(), 80000, 88199));

    // Each pass would start at the real end and read nothing, so looping on would never finish.
    ASSERT_TRUE(player.PlayFile(kLength, -1, true));
    EXPECT_TRUE(Stops()) << "a loop without a frame";
}

TEST_F(FilePlayer, PausesAndResumesWithoutLosingAFrame)
{
    Recorder recorder;
    ASSERT_TRUE(player.PlayFile(0, 60'000, false));
    ASSERT_TRUE(player.Pause());
    EXPECT_EQ(player.GetStatus(), kPlayerPaused);
    // Buffers still out would move the position when they come back, so it is compared with the
    // sound only once none is left. At position 3072, the last frame played is 3071.
    ASSERT_TRUE(WaitUntil([&] { return !manager.HasBuffersOut(); }));
    // A paused device may still hold the last frames it handed back; they come after the resume.
    EXPECT_TRUE(IsStretch(recorder.Sound(), 0, static_cast<int>(player.GetPosition()) - 1));
    // A second Pause resumes.
    ASSERT_TRUE(player.Pause());
    EXPECT_TRUE(Stops());
    EXPECT_TRUE(IsStretch(recorder.Sound(), 0, 59999));
}

TEST_F(FilePlayer, SeeksOutsideTheRangeAndScalesThePosition)
{
    ASSERT_TRUE(player.PlayFile(50'000, 80'100, false));
    player.Pause();
    ASSERT_TRUE(player.SetPositionInSeconds(1.0));
    EXPECT_EQ(player.GetPosition(), 44'100);
    player.SetSpeedChange(1.25);
    Recorder recorder;
    player.Pause();
    EXPECT_TRUE(Stops());
    // Looks for the start of a stretch anywhere, since frames from before the seek may come first.
    EXPECT_NE(StretchesOf(recorder.Sound()).find("44100-"), std::string::npos);
    // The 36,000 frames from 44,100 to 80,100 count as 45,000 at a speed of 1.25, added to the
    // place of the seek. The result may therefore lie past the end of the file.
    EXPECT_EQ(player.GetPosition(), 44'100 + 45'000);

    ASSERT_TRUE(player.PlayFile(0, 40'000, false));
    // Beyond the end of the range no frame is left to play, so the position stays where it was
    // set, unscaled.
    ASSERT_TRUE(player.SetPosition(70'000));
    EXPECT_TRUE(Stops());
    EXPECT_EQ(player.GetPosition(), 70'000);
}

TEST_F(FilePlayer, ASecondPlayerLeavesTheFirstOnesSoundWhole)
{
    CSoundFilePlayer second;
    second.SetPlaybackManager(&manager);
    second.SetSoundFile(&wave);
    Recorder recorder;
    ASSERT_TRUE(player.PlayFile(0, 50'000, false));
    // The first player owns the manager, so the second is refused. Both read the same wave, and a
    // seek or stop by the second that reached the file or the device would break the first one's
    // stretch.
    EXPECT_FALSE(second.PlayFile(60'000, 70'000, false));
    second.SetPosition(65'000);
    second.Stop();
    EXPECT_TRUE(Stops());
    EXPECT_TRUE(IsStretch(recorder.Sound(), 0, 49999));
    EXPECT_TRUE(second.PlayFile(60'000, 70'000, false));
}

TEST_F(FilePlayer, StartsNothingWithoutAFileAManagerOrARange)
{
    // An empty range counts as success, even for a loop, but leaves the player stopped.
    EXPECT_TRUE(player.PlayFile(500, 500, true));
    EXPECT_EQ(player.GetStatus(), kPlayerStopped);
    EXPECT_FALSE(player.Pause());
    EXPECT_TRUE(player.Stop());

    player.SetSoundFile(nullptr);
    EXPECT_FALSE(player.PlayFile(-1, -1, false));
    EXPECT_FALSE(player.SetPositionInSeconds(1.0));
    EXPECT_EQ(player.GetPositionInSeconds(), 0.0);
    // The file is put back so that the calls below can fail only for want of a manager.
    player.SetSoundFile(&wave);
    player.SetPlaybackManager(nullptr);
    EXPECT_FALSE(player.PlayFile(-1, -1, false));
    EXPECT_FALSE(player.SetPosition(10));
}

TEST_F(FilePlayer, KeepsTheCompanionGraphInStep)
{
    companion.CreateGraph();
    ASSERT_HRESULT_SUCCEEDED(companion.AddFileSource(path, true));
    player.m_pCompanionGraph = &companion;

    ASSERT_TRUE(player.PlayFile(kCdRate, -1, true));
    EXPECT_EQ(companion.UpdateFilterState(), State_Running);
    // The graph runs on by itself between the start and this check, so its position can only be
    // bounded from below.
    EXPECT_GE(companion.GetCurrentPosition(), 1.0);
    player.Pause();
    EXPECT_EQ(companion.UpdateFilterState(), State_Paused);
    player.SetPositionInSeconds(1.5);
    player.Pause();
    EXPECT_EQ(companion.UpdateFilterState(), State_Running);
    EXPECT_GE(companion.GetCurrentPosition(), 1.5);
    player.Stop();

    // The test itself takes the manager, so the player cannot start, and the companion must not be
    // left running without it.
    ASSERT_TRUE(manager.Open(PcmFormat(), this));
    EXPECT_FALSE(player.PlayFile(-1, -1, false));
    EXPECT_EQ(companion.UpdateFilterState(), State_Paused);
    companion.Unload(true);
}

TEST_F(FilePlayer, TakesCommandsInAnyOrderWhileAnMp3Decodes)
{
    folder.Run("lame --quiet numbered.wav song.mp3");
    const qx::ScopedValue restored(CMediaFile::c_bUseZO3Rizura, false);
    decoded.ResizeBuffers(100'000, 20'000);
    Use(decoded, folder / "song.mp3");
    // Static, so that a repeated run tries other orders; --gtest_shuffle with a seed chooses others again.
    static std::mt19937 random(testing::UnitTest::GetInstance()->random_seed() + 1);
    for (int round = 0; round < 3; ++round)
    {
        // Destroyed at the end of each round in whatever state the last command left it, perhaps
        // while playing; the check for no owner at the end covers that.
        CSoundFilePlayer victim;
        victim.SetPlaybackManager(&manager);
        victim.SetSoundFile(&decoded);
        for (int step = 0; step < 16; ++step)
        {
            const int frame = random() % kLength;
            // Each round starts with a play; after that half of the draws are seeks. Odd frames
            // make a play loop. The result of Pause is not checked, because it fails on a stopped
            // player.
            switch (step == 0 ? 0 : random() % 6)
            {
            case 0:
                EXPECT_TRUE(victim.PlayFile(frame, -1, frame % 2));
                break;
            case 1:
                victim.Pause();
                break;
            case 2:
                EXPECT_TRUE(victim.Stop());
                break;
            default:
                EXPECT_TRUE(victim.SetPosition(frame));
            }
        }
    }
    EXPECT_EQ(manager.GetOwner(), nullptr);
}

} // namespace
