/*
 * Joins the player, the skin and the song's picture and waveform in one dialog. Play starts the
 * sound and pumps messages until the song stops, its time is up or m_closed is set. Meanwhile a
 * timer calls ShowPosition, which brings the whole display to the player's position. Keys, slider,
 * waveform and the stop button change that position through Seek, so the player alone holds it.
 */
#include "PlayerWindow.h"

#include "resource.h"

#include <shlwapi.h>

#include <stdexcept>

namespace
{

constexpr UINT_PTR kFrameTimer = 100;
// About 33 updates a second.
constexpr UINT kFrameMilliseconds = 30;
constexpr double kSkipSeconds = 5.0;
constexpr double kWaveformSecondsPerRow = 0.02;

// The skin lies in a folder beside the program.
CString SkinFolder()
{
    char path[MAX_PATH] = "";
    ::GetModuleFileNameA(nullptr, path, MAX_PATH);
    ::PathRemoveFileSpecA(path);
    return CString(path) + "\\player-skin";
}

CString Minutes(double seconds)
{
    CString text;
    // Fractions are dropped and minutes run on past an hour: 125.9 gives 2:05 and 3,725 gives
    // 62:05.
    text.Format("%d:%02d", static_cast<int>(seconds) / 60, static_cast<int>(seconds) % 60);
    return text;
}

} // namespace

BEGIN_MESSAGE_MAP(PlayerWindow, CSkinDialog)
    ON_WM_TIMER()
    ON_MESSAGE(CWaveFileWnd::kNotifyMessage, OnWaveformNotify)
END_MESSAGE_MAP()

PlayerWindow::PlayerWindow(Song& song) : CSkinDialog(IDD_PLAYER), m_song(song)
{
    m_player.SetPlaybackManager(&m_device);
    m_player.SetSoundFile(song.sound.get());

    // Ties the names in player.xml to the ids used in this class, so it has to be filled before
    // the skin is loaded.
    m_mapNameIds = {{"caption", kCaption}, {"title", kTitle},       {"close", kClose},
                    {"picture", kPicture}, {"waveform", kWaveform}, {"play", kPlay},
                    {"stop", kStop},       {"position", kPosition}, {"time", kTime}};
    const CString folder = SkinFolder();
    _tagXMLNode skin;
    if (!skin.LoadFile(folder + "\\player.xml") || !LoadFromXML(&skin, folder, "player"))
        throw std::runtime_error("cannot read the skin in " + std::string(folder));
    // The items must know their windows before Create, which runs OnInitDialog and with it the
    // layout.
    m_items[kPicture].m_pControl = &m_picture;
    m_items[kWaveform].m_pControl = &m_waveform;
    if (!Create(IDD_PLAYER))
        throw std::runtime_error("cannot open a window");
    // Only now has the window the skin's size.
    CenterWindow();
    ShowWindow(SW_SHOW);
}

PlayerWindow::~PlayerWindow()
{
    // While the handlers of this class are still there for the window's last messages.
    DestroyWindow();
}

BOOL PlayerWindow::OnInitDialog()
{
    // The items place the two windows when the skin is laid out.
    m_picture.Create(nullptr, nullptr, WS_CHILD | WS_VISIBLE, CRect(), this, kPicture);
    m_waveform.Create(nullptr, nullptr, WS_CHILD | WS_VISIBLE, CRect(), this, kWaveform);
    // SetSecondsPerRow below asks this sound file for its sample rate, so the file has to be set
    // first.
    m_waveform.SetSoundFile(m_song.waveform.get());
    CSkinDialog::OnInitDialog();
    m_waveform.SetSecondsPerRow(kWaveformSecondsPerRow);
    m_items[kTitle].SetText("Quillex");
    return TRUE;
}

// Runs its own message loop and returns with the window still open, so that a screenshot can
// follow.
void PlayerWindow::Play(double seconds)
{
    if (!m_player.PlayFile(CSoundFilePlayer::kWholeFile, CSoundFilePlayer::kWholeFile, false))
        throw std::runtime_error("the sound device cannot play this song");
    SetTimer(kFrameTimer, kFrameMilliseconds, nullptr);
    // AfxPumpMessage waits for a message, and the frame timer makes sure that one comes soon, so
    // the conditions are checked even when the user does nothing. It returns FALSE on WM_QUIT. A
    // paused song keeps the loop going.
    while (!m_closed && m_player.GetStatus() != kPlayerStopped && m_player.GetPositionInSeconds() < seconds)
        m_closed |= !AfxPumpMessage();
    // The loop ended without the user closing the window, yet no sound was played.
    if (!m_closed && m_player.GetPosition() == 0)
        throw std::runtime_error("the song's sound cannot be decoded");
}

void PlayerWindow::OnTimer(UINT_PTR id)
{
    if (id == kFrameTimer)
        ShowPosition();
    else
        CSkinDialog::OnTimer(id);
}

void PlayerWindow::ShowPosition()
{
    const double seconds = m_player.GetPositionInSeconds();
    const bool paused = m_player.GetStatus() == kPlayerPaused;
    const CString title = "Quillex  " + Minutes(seconds) + (paused ? " (paused)" : "") +
                          "  -  Space pauses, Left and Right seek, Esc ends";
    // The title is compared with the last one shown, so the window text is set about once a second
    // during play, not with each tick.
    if (std::exchange(m_title, title) != title)
        SetWindowText(title);

    m_picture.SetDib(m_song.graphics.GetFrame(seconds));
    m_waveform.SetPointerPosInSeconds(seconds, true);
    m_items[kTime].SetText(Minutes(seconds) + " / " + Minutes(m_song.sound->SampleToTime(m_song.sound->GetLength())));
    // Leave the thumb to the user while it is dragged.
    if (!m_bPressed)
        m_items[kPosition].SetSliderValue(double(m_player.GetPosition()) / m_song.sound->GetLength());
    // Paints now, which SaveScreenshot relies on before it copies the window.
    UpdateWindow();
}

BOOL PlayerWindow::PreTranslateMessage(MSG* message)
{
    // Before the dialog's own use of these keys, and whichever of its windows has the focus.
    if (message->message == WM_KEYDOWN && OnKey(message->wParam))
        return TRUE;
    return CSkinDialog::PreTranslateMessage(message);
}

// Returns whether the key was used; others go on to the dialog.
bool PlayerWindow::OnKey(WPARAM key)
{
    if (key == VK_SPACE)
        m_player.Pause();
    else if (key == VK_LEFT)
        Skip(-kSkipSeconds);
    else if (key == VK_RIGHT)
        Skip(kSkipSeconds);
    else if (key == VK_ESCAPE)
        m_closed = true;
    else
        return false;
    return true;
}

// The window is not destroyed here: the close button only sets the flag that ends the loop in
// Play.
void PlayerWindow::ButtonClicked(int id)
{
    if (id == kPlay)
        m_player.Pause();
    else if (id == kStop)
        Stop();
    else if (id == kClose)
        m_closed = true;
}

void PlayerWindow::SliderPositionChanged(int, double value)
{
    // The slider's value is a share of the song, so 0.5 in a song of 240 s seeks to 120 s.
    Seek(static_cast<__int64>(value * m_song.sound->GetLength()));
}

LRESULT PlayerWindow::OnWaveformNotify(WPARAM code, LPARAM)
{
    if (code == CWaveFileChartWnd::kPointerPlaced)
        Seek(m_waveform.GetPointerPos());
    return 0;
}

void PlayerWindow::Skip(double seconds)
{
    // May fall outside the song, which Seek corrects: three seconds in, Left asks for -2 s and
    // lands at 0.
    Seek(m_player.GetPosition() + m_song.sound->TimeToSample(seconds));
}

void PlayerWindow::Seek(__int64 frame)
{
    m_player.SetPosition(std::clamp<__int64>(frame, 0, m_song.sound->GetLength()));
    // Shows the new place at once, without waiting for the next tick.
    ShowPosition();
}

// Waits at the start, so that the song does not end the player.
void PlayerWindow::Stop()
{
    // The play button uses the same Pause call to go on, so a song that is already paused is left
    // alone.
    if (m_player.GetStatus() == kPlayerPlaying)
        m_player.Pause();
    Seek(0);
}

bool PlayerWindow::SaveScreenshot(const char* path)
{
    ShowPosition();
    const CClientRect area(this);
    CClientDC window(this);
    CBitmapDC copy(area.Width(), area.Height(), &window, RGB(0, 0, 0));
    copy.BitBlt(0, 0, area.Width(), area.Height(), &window, 0, 0, SRCCOPY);
    CDib picture;
    // Close hands over the bitmap, and the unique_ptr deletes it once the picture has been made
    // from it.
    picture.CreateFromBitmap(*std::unique_ptr<CBitmap>(copy.Close()));
    return SaveDibToPNG(&picture, nullptr, path);
}
