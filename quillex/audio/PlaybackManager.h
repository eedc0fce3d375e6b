#pragma once

#include <quillex/audio/WaveOut.h>

// Lends the sound device to one owner at a time, and tells how far the sound has been played. Any thread may call it.
// Copies share one device thread, so only one of them may be destroyed.
class QUILLEX_API CPlaybackManager
{
public:
    CPlaybackManager();
    CPlaybackManager(const CPlaybackManager& other);
    CPlaybackManager& operator=(const CPlaybackManager& other);
    virtual ~CPlaybackManager();

    // Refused while somebody else is the owner.
    bool Open(const WAVEFORMATEX& format, void* owner);
    // Drops what is queued and frees the manager for another owner. A later buffer opens the device again.
    bool Close(bool = false);
    // Returns once the device has had room for the frames.
    bool AddBuffer(void* data, int frames, __int64 firstSample);
    // Drops what is queued; the position counts as played until the next buffer has been.
    void Flush(__int64 position);

    // The frame after the last buffer played, so it moves in whole buffers. -1 until the manager has been opened.
    __int64 GetLastPlayedSampleIndex();
    bool HasBuffersOut() const;
    void* GetOwner() const { return m_pOwner; }

protected:
    std::atomic<void*> m_pOwner = nullptr;
    CWaveOut* m_pWaveOut;
    // Only a failed Open clears it.
    std::atomic<bool> m_bOpen = false;
};
