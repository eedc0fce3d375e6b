#pragma once

#include "Song.h"

#include <algorithm>

// The sound's waveform, at a scale for following the song: each row stands for some milliseconds.
class Waveform : public CWaveFileWnd
{
public:
    void SetSecondsPerRow(double seconds)
    {
        m_pChart->SetDensity(std::max<LONGLONG>(1, m_pChart->GetSoundFile()->TimeToSample(seconds)), false);
    }
};

// Plays a song in a skinned dialog: the picture that belongs to the position of the sound, the sound's waveform with
// a pointer at that position, a button that pauses, one that stops, and a slider that shows and sets the position.
class PlayerWindow : public CSkinDialog
{
public:
    explicit PlayerWindow(Song& song);
    ~PlayerWindow() override;

    // Returns at the end of the song, once `seconds` of it have been played, or when the user closes the window.
    void Play(double seconds);
    bool SaveScreenshot(const char* path);

private:
    // The skin's items, by the names that it uses.
    enum Item
    {
        kCaption = 100,
        kTitle,
        kClose,
        kPicture,
        kWaveform,
        kPlay,
        kStop,
        kPosition,
        kTime
    };

    BOOL OnInitDialog() override;
    BOOL PreTranslateMessage(MSG* message) override;
    void ButtonClicked(int id) override;
    void SliderPositionChanged(int id, double value) override;
    void OnCancel() override { m_closed = true; }
    void OnTimer(UINT_PTR id);
    LRESULT OnWaveformNotify(WPARAM code, LPARAM);

    bool OnKey(WPARAM key);

    void ShowPosition();
    void Skip(double seconds);
    void Seek(__int64 frame);
    void Stop();

    Song& m_song;
    CPlaybackManager m_device;
    CSoundFilePlayer m_player;
    CDibWnd m_picture;
    Waveform m_waveform;
    CString m_title;
    bool m_closed = false;

    DECLARE_MESSAGE_MAP()
};
