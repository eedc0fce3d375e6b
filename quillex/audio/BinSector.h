// The sectors of a raw disc image, which follow each other without a header: the audio, then its CD+G subcode.
#pragma once

namespace bin
{

constexpr int kFrameBytes = 4;
constexpr int kFramesPerSector = 588;
constexpr int kAudioBytes = kFramesPerSector * kFrameBytes;
constexpr int kSubcodeBytes = 96;
constexpr int kSectorBytes = kAudioBytes + kSubcodeBytes;

} // namespace bin
