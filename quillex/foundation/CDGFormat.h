// The CD+G format, which the graphics player, the karaoke containers and disc images share.
#pragma once

#include <afx.h>

namespace CDG
{

constexpr int kPackBytes = 24;
constexpr int kPacksPerSecond = 300;
constexpr int kPacksPerSector = 4;
constexpr int kSubcodeBytesPerSector = kPacksPerSector * kPackBytes;
// In a disc image the sector's audio comes first.
constexpr int kAudioBytesPerSector = 2352;
constexpr int kImageBytesPerSector = kAudioBytesPerSector + kSubcodeBytesPerSector;

constexpr int kScreenWidth = 300;
constexpr int kScreenHeight = 216;
constexpr int kTileWidth = 6;
constexpr int kTileHeight = 12;
// The visible window leaves a border of one tile.
constexpr int kWindowWidth = kScreenWidth - 2 * kTileWidth;
constexpr int kWindowHeight = kScreenHeight - 2 * kTileHeight;
constexpr int kColours = 16;

constexpr BYTE kSymbolMask = 0x3F;
constexpr BYTE kGraphicsCommand = 9;

enum Instruction : BYTE
{
    kIdle = 0,
    kMemoryPreset = 1,
    kBorderPreset = 2,
    kTileBlock = 6,
    kScrollPreset = 20,
    kScrollCopy = 24,
    kDefineTransparency = 28,
    kLoadLowColours = 30,
    kLoadHighColours = 31,
    kTileBlockXor = 38
};

} // namespace CDG
