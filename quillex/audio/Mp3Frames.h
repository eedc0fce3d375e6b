#pragma once

#include <optional>

// The sound of an MP3 file in sample frames, counted without decoding it: from its Xing or VBRI frame, or else by
// walking its frame headers, less the silence that the encoder says it added. Nothing when the file holds no MPEG
// audio frame.
struct Mp3Extent
{
    __int64 frames;
    int sampleRate;
    // More than the file can hold, even where the walk ended early at bytes that are no frames.
    __int64 mostFrames;
};

std::optional<Mp3Extent> MeasureMp3(const char* path);
