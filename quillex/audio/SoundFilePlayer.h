#pragma once

#include <quillex/audio/PlaybackManager.h>
#include <quillex/audio/PlayerStatus.h>
#include <quillex/audio/SoundFile.h>

#include <array>
#include <optional>

class CGraphHelper;

// Plays a range of a sound file through a playback manager, from a thread of its own. One host thread gives the
// commands, each of which returns when it has been carried out. The manager, the file, its lock and the companion
// graph stay the host's, and must outlive the playing.
class QUILLEX_API CSoundFilePlayer
{
public:
    // As a start or an end, this means that of the file.
    static constexpr __int64 kWholeFile = -1;

    CSoundFilePlayer();
    virtual ~CSoundFilePlayer();

    void SetPlaybackManager(CPlaybackManager* manager) { m_pManager = manager; }
    void SetSoundFile(CSoundFile* file) { m_pFile = file; }
    CSoundFile* GetSoundFile() const { return m_pFile; }
    // For a file with other readers: the player holds it for each read. Do not hold it while giving a command.
    void SetSoundFileLock(CSingleLockEx* lock) { m_pFileLock = lock; }
    // Scales the reported position only, for a file that delivers its sound at another speed.
    void SetSpeedChange(double factor) { m_dSpeedChange = factor; }

    // `end` is the frame after the last one. False when the manager is somebody else's or cannot play the format.
    bool PlayFile(__int64 start, __int64 end, bool loop);
    bool Stop();
    // Pauses or resumes. What is on the device already plays out.
    bool Pause();
    // The range grows to take in the new position.
    bool SetPosition(__int64 frame);
    bool SetPositionInSeconds(double seconds);
    void UpdatePlaybackLoop(__int64 start, __int64 end);

    // A PlayerStatus.
    int GetStatus() const { return m_state; }
    // What has been heard, in steps of one buffer. When stopped, the next frame that would have been read.
    __int64 GetPosition();
    double GetPositionInSeconds();

    // Optional: a graph, such as a video, that is run, paused and positioned with the sound.
    CGraphHelper* m_pCompanionGraph = nullptr;

private:
    enum Command
    {
        kStart = 1,
        kStop,
        kPauseOrResume,
        kQuit,
        kSeek
    };

    static constexpr int kTransferBytes = 4096;

    int SendPlayerThreadCommand(int command, bool wait);
    void CleanUp();
    void PauseCompanion();

    static UINT StaticPlayerThread(void* player);
    UINT PlayerThread();
    bool CarryOut(int command);
    bool StartPlayback();
    bool StopPlayback();
    bool TogglePause();
    void MoveToPositionBase();
    int PlayNextBuffer();
    int FillTransferBuffer();
    int ReadFrames(int byteOffset, int frames);

    std::atomic<PlayerStatus> m_state = kPlayerStopped;
    std::atomic<__int64> m_nLoopStart = 0;
    std::atomic<__int64> m_nLoopEnd = 0;
    std::atomic<bool> m_bLoop = false;
    std::atomic<__int64> m_nReadPosition = 0;
    // Where the last start or seek went.
    std::atomic<__int64> m_nPositionBase = 0;
    // The file gave out before the end of the range.
    bool m_bFileEnded = false;
    std::array<BYTE, kTransferBytes> m_transferBuffer;
    std::atomic<CPlaybackManager*> m_pManager = nullptr;
    std::atomic<CSoundFile*> m_pFile = nullptr;

    CCriticalSection m_commandSection;
    CSingleLockEx m_commandLock{&m_commandSection};
    CCriticalSection m_replySection;
    CSingleLockEx m_replyLock{&m_replySection};
    std::deque<int> m_commands;
    std::deque<int> m_replies;

    std::atomic<CSingleLockEx*> m_pFileLock = nullptr;
    // The thread clears this as its last act.
    std::atomic<CWinThread*> m_pThread = nullptr;
    std::atomic<double> m_dSpeedChange = 1.0;
};
