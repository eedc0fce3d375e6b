// The sectors of a raw disc image, which follow each other without a header: the audio, then its CD+G subcode.
#pragma once

#include <quillex/foundation/CDGFormat.h>

namespace bin
{

constexpr int kFrameBytes = 4;
constexpr int kFramesPerSector = 588;
constexpr int kAudioBytes = CDG::kAudioBytesPerSector;
constexpr int kSubcodeBytes = CDG::kSubcodeBytesPerSector;
constexpr int kSectorBytes = CDG::kImageBytesPerSector;
static_assert(kFramesPerSector * kFrameBytes == kAudioBytes);

} // namespace bin
