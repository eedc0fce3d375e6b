#include "PlayerWindow.h"

#include <algorithm>
#include <stdexcept>

namespace
{

constexpr int kZoom = 3;
constexpr UINT_PTR kFrameTimer = 1;
constexpr UINT kFrameMilliseconds = 30;
constexpr double kSkipSeconds = 5.0;

} // namespace

BEGIN_MESSAGE_MAP(PlayerWindow, CWnd)
    ON_WM_CLOSE()
    ON_WM_KEYDOWN()
    ON_WM_PAINT()
    ON_WM_TIMER()
END_MESSAGE_MAP()

PlayerWindow::PlayerWindow(Song& song) : m_song(song)
{
    m_player.SetPlaybackManager(&m_device);
    m_player.SetSoundFile(song.sound.get());

    CRect frame(0, 0, kZoom * CDG::kScreenWidth, kZoom * CDG::kScreenHeight);
    ::AdjustWindowRect(&frame, WS_OVERLAPPEDWINDOW, FALSE);
    const char* const windowClass = AfxRegisterWndClass(CS_HREDRAW | CS_VREDRAW, ::LoadCursorA(nullptr, IDC_ARROW));
    if (!CreateEx(0, windowClass, "Quillex", WS_OVERLAPPEDWINDOW | WS_VISIBLE, CW_USEDEFAULT, CW_USEDEFAULT,
                  frame.Width(), frame.Height(), nullptr, nullptr))
        throw std::runtime_error("cannot open a window");
}

void PlayerWindow::Play(double seconds)
{
    if (!m_player.PlayFile(CSoundFilePlayer::kWholeFile, CSoundFilePlayer::kWholeFile, false))
        throw std::runtime_error("the sound device cannot play this song");
    SetTimer(kFrameTimer, kFrameMilliseconds, nullptr);
    while (!m_closed && m_player.GetStatus() != kPlayerStopped && m_player.GetPositionInSeconds() < seconds)
        m_closed |= !AfxPumpMessage();
    if (!m_closed && m_player.GetPosition() == 0)
        throw std::runtime_error("the song's sound cannot be decoded");
}

void PlayerWindow::OnTimer(UINT_PTR)
{
    const int seconds = static_cast<int>(m_player.GetPositionInSeconds());
    CString title;
    title.Format("Quillex  %d:%02d%s  -  Space pauses, Left and Right seek, Esc ends", seconds / 60, seconds % 60,
                 m_player.GetStatus() == kPlayerPaused ? " (paused)" : "");
    if (std::exchange(m_title, title) != title)
        SetWindowText(title);
    Invalidate(FALSE);
    UpdateWindow();
}

void PlayerWindow::OnPaint()
{
    CPaintDC dc(this);
    const CDib* const picture = m_song.graphics.GetFrame(m_player.GetPositionInSeconds());
    picture->Paint(&dc, CClientRect(this), CRect(0, 0, CDG::kScreenWidth, CDG::kScreenHeight));
}

void PlayerWindow::OnKeyDown(UINT key, UINT, UINT)
{
    if (key == VK_SPACE)
        m_player.Pause();
    else if (key == VK_LEFT)
        Skip(-kSkipSeconds);
    else if (key == VK_RIGHT)
        Skip(kSkipSeconds);
    else if (key == VK_ESCAPE)
        OnClose();
}

void PlayerWindow::Skip(double seconds)
{
    const __int64 target = m_player.GetPosition() + m_song.sound->TimeToSample(seconds);
    m_player.SetPosition(std::clamp<__int64>(target, 0, m_song.sound->GetLength()));
}

bool PlayerWindow::SaveScreenshot(const char* path)
{
    OnTimer(kFrameTimer);
    const CClientRect area(this);
    CClientDC window(this);
    CBitmapDC copy(area.Width(), area.Height(), &window, RGB(0, 0, 0));
    copy.BitBlt(0, 0, area.Width(), area.Height(), &window, 0, 0, SRCCOPY);
    CDib picture;
    picture.CreateFromBitmap(*std::unique_ptr<CBitmap>(copy.Close()));
    return SaveDibToPNG(&picture, nullptr, path);
}
