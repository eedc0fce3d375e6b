#include "Recorder.h"

#include <examples/song/SongWriter.h>
#include <quillex/quillex.h>
#include <support/Support.h>

using namespace test;

namespace
{

constexpr COLORREF kGreen = RGB(0, 255, 0);
// Where the player's skin puts its parts.
const CPoint kPlayButton(36, 504), kStopButton(84, 504);
constexpr int kTrackLeft = 129, kTrackRight = 654, kTrackMiddle = 503;
const CRect kWaveform(660, 45, 780, 465);

CDib Face(const char* name)
{
    CDib face;
    EXPECT_TRUE(LoadDibFromFile(&face, nullptr, BesideProgram("player-skin\\") + name));
    return face;
}

bool SamePixel(const CDib& one, const CDib& other, CPoint point)
{
    return one.GetPixel(point.x, point.y) == other.GetPixel(point.x, point.y);
}

// Of the track: where the slider shows the selected face, up to the thumb.
double FilledPart(const CDib& shot)
{
    const CDib selected = Face("selected.png"), normal = Face("normal.png");
    int filled = 0;
    for (int x = kTrackLeft; x <= kTrackRight; ++x)
        filled += SamePixel(shot, selected, {x, kTrackMiddle}) && !SamePixel(shot, normal, {x, kTrackMiddle});
    return double(filled) / (kTrackRight - kTrackLeft + 1);
}

class ExamplePlayer : public testing::Test
{
protected:
    void Start(const char* song)
    {
        SECURITY_ATTRIBUTES inherited{sizeof inherited, nullptr, TRUE};
        const qx::UniqueHandle errors(
            ::CreateFileA(folder / "errors", GENERIC_WRITE, FILE_SHARE_READ, &inherited, CREATE_ALWAYS, 0, nullptr));
        STARTUPINFOA startup{.cb = sizeof startup, .dwFlags = STARTF_USESTDHANDLES, .hStdError = errors.Get()};
        std::string line = std::string("player --screenshot shot.png ") + song;
        PROCESS_INFORMATION started{};
        ASSERT_TRUE(::CreateProcessA(BesideProgram("player.exe"), line.data(), nullptr, nullptr, TRUE, DETACHED_PROCESS,
                                     nullptr, folder.Path(), &startup, &started));
        process.Reset(started.hProcess);
        const qx::UniqueHandle thread(started.hThread);
        threadId = started.dwThreadId;
    }

    DWORD Finish()
    {
        if (::WaitForSingleObject(process.Get(), 2 * kDeadline) != WAIT_OBJECT_0)
            ::TerminateProcess(process.Get(), STILL_ACTIVE);
        DWORD code = STILL_ACTIVE;
        ::GetExitCodeProcess(process.Get(), &code);
        return code;
    }

    // The player's window, once its title has that text.
    HWND AwaitTitle(const char* text)
    {
        HWND window = nullptr;
        EXPECT_TRUE(WaitUntil([&] {
            window = ::GetForegroundWindow();
            return ::GetWindowThreadProcessId(window, nullptr) == threadId && TextOf(window).Find(text) >= 0;
        })) << text;
        return window;
    }

    CDib Screenshot()
    {
        CDib picture;
        EXPECT_TRUE(LoadDibFromFile(&picture, nullptr, folder / "shot.png"));
        return picture;
    }

    // Red, and green from that second on.
    static std::string Graphics(double greenFrom)
    {
        demo::SongWriter song;
        song.Colours(0, {RGB(255, 0, 0), kGreen}).Preset(0).IdleUntil(greenFrom * CDG::kPacksPerSecond).Preset(1);
        return song.IdleUntil(30 * CDG::kPacksPerSecond).Bytes();
    }

    void Click(HWND window, CPoint point)
    {
        for (const UINT message : {WM_MOUSEMOVE, WM_LBUTTONDOWN, WM_LBUTTONUP})
            ::PostMessageA(window, message, message == WM_LBUTTONDOWN ? MK_LBUTTON : 0, MAKELPARAM(point.x, point.y));
    }

    bool ShowedGreen()
    {
        const COLORREF pixel = Screenshot().GetPixel(200, 200);
        return GetGValue(pixel) > 200 && GetRValue(pixel) == 0;
    }

    TempFolder folder;
    qx::UniqueHandle process;
    DWORD threadId = 0;
};

TEST_F(ExamplePlayer, PlaysItsDemo)
{
    Recorder recorder;
    Start("");
    ASSERT_EQ(Finish(), 0u) << ReadBytes(folder / "errors");
    EXPECT_GT(MeasureLevel(recorder.Sound()), 0.2);

    // The skin's buttons, the song's picture, its waveform, and a slider at the position.
    const CDib shot = Screenshot(), normal = Face("normal.png");
    for (const CPoint button : {kPlayButton, kStopButton, kPlayButton + CSize(-12, 0), kStopButton + CSize(-8, -8)})
        EXPECT_TRUE(SamePixel(shot, normal, button)) << button.x << "," << button.y;
    EXPECT_NE(shot.GetPixel(300, 250), normal.GetPixel(300, 250));
    int drawn = 0;
    for (int y = kWaveform.top; y < kWaveform.bottom; ++y)
        for (int x = kWaveform.left; x < kWaveform.right; ++x)
            drawn += shot.GetPixel(x, y) != RGB(0, 0, 0);
    EXPECT_GT(drawn, kWaveform.Width() * kWaveform.Height() / 20);
    const double played = 4.0 / (2 * demo::kSecondsPerPage);
    EXPECT_NEAR(FilledPart(shot), played, 0.05);
    Snapshot("example_player", shot);
}

TEST_F(ExamplePlayer, ThePictureFollowsAnMp3ThroughPauseAndSeek)
{
    folder.Run("ffmpeg -v error -f lavfi -i sine=440:d=30 -ac 2 song.mp3");
    WriteBytes(folder / "song.cdg", Graphics(5.0));
    Recorder recorder;
    Start("song.mp3");
    const HWND window = AwaitTitle("0:01");
    ::PostMessageA(window, WM_KEYDOWN, VK_SPACE, 0);
    AwaitTitle("(paused)");
    ::PostMessageA(window, WM_KEYDOWN, VK_RIGHT, 0);
    ASSERT_EQ(Finish(), 0u) << ReadBytes(folder / "errors");
    EXPECT_TRUE(ShowedGreen());
    EXPECT_NEAR(MeasureFrequency(recorder.Sound()), 440, 20);
}

TEST_F(ExamplePlayer, StopsAndSeeksThroughItsButtonWaveformAndSlider)
{
    folder.Run("ffmpeg -v error -f lavfi -i sine=440:d=30 -ac 2 song.mp3");
    WriteBytes(folder / "song.cdg", Graphics(5.0));
    Recorder recorder;
    Start("song.mp3");
    const HWND window = AwaitTitle("0:01");
    Click(window, kStopButton);
    AwaitTitle("0:00 (paused)");
    // The waveform's chart is a window of its own. This is some two seconds in, before the player's screenshot.
    CPoint onChart(720, 140);
    ::ClientToScreen(window, &onChart);
    const HWND chart = ::WindowFromPoint(onChart);
    ::ScreenToClient(chart, &onChart);
    Click(chart, onChart);
    EXPECT_TRUE(WaitUntil([&] {
        const CString title = TextOf(window);
        return title.Find("(paused)") >= 0 && title.Find("0:00") < 0;
    })) << TextOf(window);
    // The middle of the track, which is shorter than the slider by the thumb.
    Click(window, {(kTrackLeft + kTrackRight) / 2 + 1, kTrackMiddle});
    AwaitTitle("0:15 (paused)");
    Click(window, kPlayButton);
    ASSERT_EQ(Finish(), 0u) << ReadBytes(folder / "errors");
    EXPECT_TRUE(ShowedGreen());
    EXPECT_NEAR(FilledPart(Screenshot()), 0.5, 0.05);
    EXPECT_NEAR(MeasureFrequency(recorder.Sound()), 440, 20);
}

TEST_F(ExamplePlayer, PlaysADiscImageToItsEnd)
{
    constexpr int kSectors = 60, kAudioBytes = 2352, kSubcodeBytes = 96;
    const std::string sound = BytesOf(NumberedFrames(kSectors * kAudioBytes / 4)), graphics = Graphics(0.5);
    std::string image;
    for (int sector = 0; sector < kSectors; ++sector)
        image +=
            sound.substr(sector * kAudioBytes, kAudioBytes) + graphics.substr(sector * kSubcodeBytes, kSubcodeBytes);
    WriteBytes(folder / "disc.bin", image);
    Recorder recorder;
    Start("disc.bin");
    ASSERT_EQ(Finish(), 0u) << ReadBytes(folder / "errors");
    EXPECT_TRUE(ShowedGreen());
    EXPECT_TRUE(IsStretch(recorder.Sound(), 0, 35279));
}

TEST_F(ExamplePlayer, PlaysAZippedSong)
{
    WriteBytes(folder / "a.cdg", Graphics(0.3));
    folder.Run("ffmpeg -v error -f lavfi -i sine=440:d=1 -ac 2 a.mp3 && zip -qm song.zip a.cdg a.mp3");
    Start("song.zip");
    ASSERT_EQ(Finish(), 0u) << ReadBytes(folder / "errors");
    EXPECT_TRUE(ShowedGreen());
}

TEST_F(ExamplePlayer, SaysInOneLineWhatIsWrongWithASong)
{
    for (const char* name : {"alone.cdg", "damaged.cdg"})
        WriteBytes(folder / name, Graphics(1));
    WriteBytes(folder / "damaged.mp3", std::string(5000, 'x'));
    WriteBytes(folder / "empty.cdg", "");
    WriteWav(folder / "empty.wav", Tone(440, 5000));
    const std::pair<const char*, std::string> cases[] = {{"missing.cdg", "cannot find missing.cdg"},
                                                         {"alone.cdg", "there is no .mp3 or .wav beside alone.cdg"},
                                                         {"damaged.cdg", "there is no playable sound in damaged.mp3"},
                                                         {"empty.wav", "there are no graphics in empty.cdg"}};
    for (const auto& [song, message] : cases)
    {
        Start(song);
        EXPECT_EQ(Finish(), 1u);
        EXPECT_EQ(ReadBytes(folder / "errors"), "error: " + message + "\r\n");
    }
}

} // namespace
