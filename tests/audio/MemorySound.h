/*
 * Serves frames from a string in memory to code that takes a CSoundFile. Read and Seek share one
 * position, while the length is worked out from the bytes at each call, so a test may change the
 * string between reads.
 */
#pragma once

#include <quillex/audio/SoundFile.h>
#include <support/Sound.h>

#include <algorithm>
#include <functional>

// A host's own kind of sound file, whose content a test can edit and whose reads it can make fail.
class MemorySound : public CSoundFile
{
public:
    explicit MemorySound(std::string content, const WAVEFORMATEX& format = test::PcmFormat())
        : bytes(std::move(content))
    {
        SetFormat(format);
    }

    int Read(void* buffer, int frames) override
    {
        if (beforeRead && !beforeRead())
            return -1;
        // An edit can leave the position past the end; the difference is then negative and the
        // clamp gives zero frames.
        frames = std::clamp(Frames() - m_position, 0, frames);
        if (frames > 0)
            bytes.copy(static_cast<char*>(buffer), frames * GetBlockAlign(), m_position * GetBlockAlign());
        m_position += frames;
        return frames;
    }

    __int64 Seek(__int64 frame, int) override { return m_position = static_cast<int>(frame); }
    __int64 GetPosition() override { return m_position; }
    __int64 GetLength() override { return Frames() + overstatedBy; }

    std::string bytes;
    int overstatedBy = 0;
    std::function<bool()> beforeRead;

private:
    int Frames() const { return bytes.size() / GetBlockAlign(); }

    int m_position = 0;
};
