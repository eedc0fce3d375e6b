#pragma once

#include <support/Sound.h>

#include <gtest/gtest.h>

namespace test
{

// Records what the sound device plays, as CD audio.
class Recorder
{
public:
    // Returns once the recording runs.
    Recorder();
    ~Recorder();

    // What has been played so far. Silent frames are left out, because a busy machine adds some anywhere.
    Samples Sound();

private:
    ULONGLONG RecordedBytes() const;

    TempFolder m_folder;
    std::string m_process;
};

// Stereo frames that tell their own number, none of them silent.
Samples NumberedFrames(int count);
// The unbroken stretches of such frames, as "0-1499 0-99".
std::string StretchesOf(const Samples& samples);
// Those frames and no others. The sound server hands a buffer back a moment before it has played it, so closing the
// device may cut off the very end.
testing::AssertionResult IsStretch(const Samples& samples, int first, int last);

} // namespace test
