#pragma once

#include <optional>
#include <vector>

// Frames that follow one another in the file without a gap.
struct Mp3Run
{
    __int64 fileStart;
    // Where the run begins among the frames alone.
    __int64 viewStart;
    __int64 bytes;
};

// The sound of an MP3 file in sample frames, counted without decoding it: from its Xing or VBRI frame, or else by
// walking its frame headers, less the silence that the encoder says it added. Nothing when the file holds no MPEG
// audio frame.
struct Mp3Extent
{
    __int64 frames;
    int sampleRate;
    // More than the file can hold, even where the walk ended early at bytes that are no frames.
    __int64 mostFrames;
    int samplesPerFrame;
    // The samples before the sound that the encoder noted, its own padding and the delay of the decoder's synthesis,
    // which a decoder leaves out.
    int delay;
    // The file is made of frames, and not of other bytes that here and there look like one.
    bool mostlyFrames;
    // The frames were counted up to the end of the file, so the sound ends where they say.
    bool wholeFile;
    // Where each frame of sound begins in the file, as far as the walk came. A Xing or VBRI frame is none.
    std::vector<__int64> frameStarts;
    // Every whole frame of sound, and nothing else: no tag, no damage between frames, no frame that the file cuts.
    std::vector<Mp3Run> runs;
    // The frames begin right behind the tags and hold no sound, so that whatever the graph decodes is no sound either.
    bool soundless = false;
};

std::optional<Mp3Extent> MeasureMp3(const char* path);
