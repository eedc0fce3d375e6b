#pragma once

#include "Song.h"

// Plays a song, and shows the picture that belongs to the position of the sound.
class PlayerWindow : public CWnd
{
public:
    explicit PlayerWindow(Song& song);

    // Returns at the end of the song, once `seconds` of it have been played, or when the user closes the window.
    void Play(double seconds);
    bool SaveScreenshot(const char* path);

private:
    void OnPaint();
    void OnTimer(UINT_PTR);
    void OnKeyDown(UINT key, UINT, UINT);
    void OnClose() { m_closed = true; }
    void Skip(double seconds);

    Song& m_song;
    CPlaybackManager m_device;
    CSoundFilePlayer m_player;
    CString m_title;
    bool m_closed = false;

    DECLARE_MESSAGE_MAP()
};
