/*
 * Plays a sound file on a thread of its own, which lives as long as the player. The host's methods
 * set the shared positions and the loop, put a command in m_commands and wait for the answer in
 * m_replies. The player thread carries out one command per turn and, while playing, reads one
 * buffer from the file and hands it to the playback manager. An optional companion graph is
 * positioned, run and paused along with the sound.
 */
#include "SoundFilePlayer.h"

#include "GraphHelper.h"
#include "HelperThreads.h"

#include <algorithm>

namespace
{

constexpr DWORD kIdleMilliseconds = 10;
constexpr DWORD kReplyPollMilliseconds = 1;
// Negative, so that callers testing for a result above zero take it as a failure.
constexpr int kNoReply = -1;

void Append(std::deque<int>& queue, CSingleLockEx& queueLock, int value)
{
    const qx::ScopedLock lock(queueLock);
    queue.push_back(value);
}

std::optional<int> TakeOldest(std::deque<int>& queue, CSingleLockEx& queueLock)
{
    const qx::ScopedLock lock(queueLock);
    if (queue.empty())
        return std::nullopt;
    const int value = queue.front();
    queue.pop_front();
    return value;
}

} // namespace

CSoundFilePlayer::CSoundFilePlayer()
{
    // The thread may run before the constructor returns, so the members it uses must have their
    // initial values by now.
    m_pThread = AfxBeginThread(StaticPlayerThread, this, THREAD_PRIORITY_ABOVE_NORMAL);
}

CSoundFilePlayer::~CSoundFilePlayer()
{
    CleanUp();
}

void CSoundFilePlayer::CleanUp()
{
    // Must not be called on the player thread, which would wait for its own reply. Once the thread
    // has ended, calling this again returns at once.
    SendPlayerThreadCommand(kQuit, true);
    // The reply to kQuit comes before the thread leaves its loop, so the members must live on
    // until PlayerThread clears m_pThread.
    while (m_pThread)
        ::Sleep(kIdleMilliseconds);
}

// The host's thread

int CSoundFilePlayer::SendPlayerThreadCommand(int command, bool wait)
{
    if (!m_pThread)
        return kNoReply;
    // Every command is answered, and a reply does not say which command it belongs to. Senders
    // must therefore take turns and wait for their own reply, as all the calls here do.
    Append(m_commands, m_commandLock, command);
    while (wait)
    {
        if (const auto reply = TakeOldest(m_replies, m_replyLock))
            return *reply;
        ::Sleep(kReplyPollMilliseconds);
    }
    return kNoReply;
}

void CSoundFilePlayer::PauseCompanion()
{
    if (m_pCompanionGraph)
        m_pCompanionGraph->Pause();
}

bool CSoundFilePlayer::PlayFile(__int64 start, __int64 end, bool loop)
{
    // With playback stopped, the thread does not read or advance the positions while they are set
    // anew.
    SendPlayerThreadCommand(kStop, true);
    if (!m_pFile || !m_pManager)
        return false;
    UpdatePlaybackLoop(start, end);
    m_bLoop = loop;
    m_nReadPosition = m_nPositionBase = m_nLoopStart.load();
    // An empty range counts as played, without opening the device.
    if (m_nLoopStart == m_nLoopEnd)
        return true;

    // The graph is set going first, so a start that is then refused has to pause it again.
    if (m_pCompanionGraph)
    {
        m_pCompanionGraph->SetPosition(GetSoundFile()->SampleToTime(m_nLoopStart));
        m_pCompanionGraph->Run(true);
    }
    const bool started = SendPlayerThreadCommand(kStart, true) > 0;
    if (!started)
        PauseCompanion();
    return started;
}

bool CSoundFilePlayer::Stop()
{
    PauseCompanion();
    return SendPlayerThreadCommand(kStop, true) > 0;
}

bool CSoundFilePlayer::Pause()
{
    // Decided before the command is sent, because the thread then flips m_state. A stopped player
    // only pauses the graph and returns false.
    if (m_pCompanionGraph && m_state == kPlayerPaused)
        m_pCompanionGraph->Run(true);
    else
        PauseCompanion();
    return SendPlayerThreadCommand(kPauseOrResume, true) > 0;
}

bool CSoundFilePlayer::SetPosition(__int64 frame)
{
    // The graph is positioned in seconds, and only the file can convert frames to those.
    if (!m_pManager || (m_pCompanionGraph && !m_pFile))
        return false;
    // A command carries no argument, so kSeek picks up its target from here.
    m_nPositionBase = std::max<__int64>(frame, 0);
    if (m_pCompanionGraph)
        m_pCompanionGraph->SetPosition(GetSoundFile()->SampleToTime(m_nPositionBase));
    return SendPlayerThreadCommand(kSeek, true) > 0;
}

bool CSoundFilePlayer::SetPositionInSeconds(double seconds)
{
    return m_pFile && SetPosition(GetSoundFile()->TimeToSample(seconds));
}

void CSoundFilePlayer::UpdatePlaybackLoop(__int64 start, __int64 end)
{
    m_nLoopStart = std::max<__int64>(start, 0);
    // Any other end is taken as given. One at or before the read position leaves
    // FillTransferBuffer nothing to read.
    m_nLoopEnd = end == kWholeFile && m_pFile ? GetSoundFile()->GetLength() : end;
}

__int64 CSoundFilePlayer::GetPosition()
{
    CPlaybackManager* const manager = m_pManager;
    // While playing or paused, this is what has been heard; m_nReadPosition is ahead of it by
    // whatever is still queued.
    const __int64 position =
        manager && m_state != kPlayerStopped ? manager->GetLastPlayedSampleIndex() : m_nReadPosition.load();
    const double speed = m_dSpeedChange;
    if (speed == 1.0)
        return position;
    const __int64 base = m_nPositionBase;
    // Only the distance from the base is scaled: base 1,000, position 3,000 and speed 1.5 give
    // 4,000.
    return base + static_cast<int>(static_cast<int>(position - base) * speed);
}

double CSoundFilePlayer::GetPositionInSeconds()
{
    return m_pFile ? GetSoundFile()->SampleToTime(GetPosition()) : 0.0;
}

// The player thread

UINT CSoundFilePlayer::StaticPlayerThread(void* player)
{
    const CHelperThreadCom com;
    return static_cast<CSoundFilePlayer*>(player)->PlayerThread();
}

UINT CSoundFilePlayer::PlayerThread()
{
    std::optional<int> command;
    // An empty command differs from kQuit too, so the loop goes on when nothing was sent.
    while (command != kQuit)
    {
        command = TakeOldest(m_commands, m_commandLock);
        if (command)
            Append(m_replies, m_replyLock, AfxCallGuarded(false, [&] { return CarryOut(*command); }));
        // While there is sound to queue, the device sets the pace.
        const bool queued = m_state == kPlayerPlaying && AfxCallGuarded(0, [&] { return PlayNextBuffer(); }) > 0;
        // This also spaces out the checks made after the last frames, while the device is still
        // playing them.
        if (!command && !queued)
            ::Sleep(kIdleMilliseconds);
    }
    // Must remain the last use of a member, since CleanUp is waiting for it and the player may be
    // destroyed right after.
    m_pThread = nullptr;
    return 0;
}

bool CSoundFilePlayer::CarryOut(int command)
{
    switch (command)
    {
    case kStart:
        return StartPlayback();
    case kStop:
    case kQuit:
        return StopPlayback();
    case kPauseOrResume:
        return TogglePause();
    case kSeek:
        MoveToPositionBase();
        return true;
    default:
        return false;
    }
}

bool CSoundFilePlayer::StartPlayback()
{
    CPlaybackManager* const manager = m_pManager;
    if (!manager->Open(GetSoundFile()->GetFormat(), this))
        return false;
    // Makes the manager report the starting frame until the first buffer has been played. It comes
    // before m_state changes, because from then on GetPosition asks the manager.
    manager->Flush(m_nReadPosition);
    m_bFileEnded = false;
    m_state = kPlayerPlaying;
    return true;
}

bool CSoundFilePlayer::StopPlayback()
{
    // The device may belong to another player by now, so a stopped one leaves the manager alone.
    if (m_state == kPlayerStopped)
        return true;
    CPlaybackManager* const manager = m_pManager;
    const bool closed = manager && manager->Close(false);
    PauseCompanion();
    // Last, because a host that sees this may destroy the manager and the graph.
    m_state = kPlayerStopped;
    return closed;
}

bool CSoundFilePlayer::TogglePause()
{
    if (m_state == kPlayerStopped)
        return false;
    // Only the queueing stops or resumes. The player stays the owner, and buffers already handed
    // over are not dropped.
    m_state = m_state == kPlayerPlaying ? kPlayerPaused : kPlayerPlaying;
    return true;
}

void CSoundFilePlayer::MoveToPositionBase()
{
    const __int64 position = m_nPositionBase;
    m_nReadPosition = position;
    m_bFileEnded = false;
    CPlaybackManager* const manager = m_pManager;
    // With another owner, a flush would drop that owner's sound.
    if (const void* owner = manager->GetOwner(); !owner || owner == this)
        manager->Flush(position);
    // The loop is stretched to take in the new position: with 1,000 to 5,000, seeking to 500 moves
    // its start there, and seeking to 6,000 moves its end.
    if (position < m_nLoopStart)
        m_nLoopStart = position;
    if (position > m_nLoopEnd)
        m_nLoopEnd = position;
}

// Gives the number of frames queued. After the last ones it stops the playback only when they have been heard.
int CSoundFilePlayer::PlayNextBuffer()
{
    CPlaybackManager* const manager = m_pManager;
    // Taken before FillTransferBuffer moves the read position on, as the manager wants the
    // buffer's first frame.
    const __int64 start = m_nReadPosition;
    const int frames = FillTransferBuffer();
    const bool goesOn =
        manager && (frames > 0 ? manager->AddBuffer(m_transferBuffer.data(), frames, start) : manager->HasBuffersOut());
    if (!goesOn)
        StopPlayback();
    return frames;
}

// One buffer may hold the end of a loop followed by its start, several times over.
int CSoundFilePlayer::FillTransferBuffer()
{
    const CSoundFile* const file = m_pFile;
    const int blockAlign = file ? file->GetBlockAlign() : 0;
    // Whole frames only. Without a file the capacity is 0, and playback ends once nothing is
    // queued.
    const int capacity = blockAlign > 0 ? kTransferBytes / blockAlign : 0;
    int filled = 0;
    while (filled < capacity && !m_bFileEnded)
    {
        // The host may move the loop at any time.
        const __int64 loopStart = m_nLoopStart;
        const __int64 loopEnd = m_nLoopEnd;
        // With room for 400 frames and the loop's end 100 away, this asks for 100, and after the
        // jump to the start for up to 300.
        const int wanted = static_cast<int>(std::clamp<__int64>(loopEnd - m_nReadPosition, 0, capacity - filled));
        const int read = wanted > 0 ? ReadFrames(filled * blockAlign, wanted) : 0;
        filled += read;
        m_nReadPosition += read;
        if (read > 0 && m_nReadPosition < loopEnd)
            continue;

        // Still being at the start means that nothing could be read there, and jumping back would
        // go round forever.
        const bool canRepeat = m_bLoop && loopStart < loopEnd && m_nReadPosition != loopStart;
        if (m_bLoop)
            m_nReadPosition = loopStart;
        if (!canRepeat)
        {
            // Reaching the loop's end does not set this, so reading resumes if the host moves the
            // end further on in time.
            m_bFileEnded = wanted > 0 && read == 0;
            break;
        }
    }
    return filled;
}

int CSoundFilePlayer::ReadFrames(int byteOffset, int frames)
{
    // Held until the return, so that nobody else who takes the lock can move the file between Seek
    // and Read.
    std::optional<qx::ScopedLock<CSingleLockEx>> lock;
    if (CSingleLockEx* const fileLock = m_pFileLock)
        lock.emplace(*fileLock);
    return AfxCallGuarded(0, [&] {
        // Fetched under the lock, since the file may have changed during the wait for it.
        CSoundFile* const file = m_pFile;
        if (!file)
            return 0;
        file->Seek(m_nReadPosition, CFile::begin);
        // The limits keep a negative or excessive count from upsetting the caller's fill level.
        return std::clamp(file->Read(m_transferBuffer.data() + byteOffset, frames), 0, frames);
    });
}
