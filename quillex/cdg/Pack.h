#pragma once

#include <quillex/Export.h>

#include <afx.h>

// The CD+G format.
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

// One pack of 24 six-bit symbols. The parity symbols are carried along and never checked.
class QUILLEX_API CCDGEmulatorPack
{
public:
    CCDGEmulatorPack(const BYTE* source = nullptr);
    CCDGEmulatorPack(const CCDGEmulatorPack&) = default;
    CCDGEmulatorPack& operator=(const CCDGEmulatorPack&) = default;
    virtual ~CCDGEmulatorPack();

    void Clear();
    // Keeps the low six bits of 24 bytes. A null source changes nothing.
    void GetFromMem(const BYTE* source);
    void GetMem(BYTE* target) const;

    BYTE m_command;
    BYTE m_instruction;
    BYTE m_parityQ[2];
    BYTE m_data[16];
    BYTE m_parityP[4];
};
