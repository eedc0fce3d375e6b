#pragma once

#include <quillex/cdg/Pack.h>

#include <array>
#include <span>
#include <string>
#include <vector>

namespace demo
{

// Twelve rows of six pixels, the leftmost in bit 5.
using TileBits = std::array<BYTE, CDG::kTileHeight>;

constexpr TileBits kFullTile = {63, 63, 63, 63, 63, 63, 63, 63, 63, 63, 63, 63};

// Writes the bytes of a .cdg file, one pack a call.
class SongWriter
{
public:
    SongWriter& Pack(BYTE instruction, std::span<const BYTE> data = {}, BYTE command = CDG::kGraphicsCommand);
    SongWriter& Preset(BYTE colour, BYTE repeat = 0);
    SongWriter& Border(BYTE colour);
    // Up to eight colours from entry 0 or 8 on. Only the high four bits of a channel count.
    SongWriter& Colours(int firstEntry, std::initializer_list<COLORREF> colours);
    // Places are counted in tiles.
    SongWriter& Tile(int column, int row, BYTE off, BYTE on, const TileBits& bits = kFullTile);
    SongWriter& XorTile(int column, int row, BYTE off, BYTE on, const TileBits& bits = kFullTile);
    // Each direction is 16 x its command (1 right or down, 2 left or up) plus its fine offset.
    SongWriter& Scroll(bool copy, BYTE fill, BYTE horizontal, BYTE vertical);
    // Idle packs, until the song has that many.
    SongWriter& IdleUntil(int packs);

    int PackCount() const { return static_cast<int>(m_bytes.size()) / CDG::kPackBytes; }
    const std::string& Bytes() const { return m_bytes; }

private:
    SongWriter& TilePack(BYTE instruction, int column, int row, BYTE off, BYTE on, const TileBits& bits);

    std::string m_bytes;
};

// The lyric song's timing: each page is drawn in a lead-in, and then its lines are sung one after the other.
constexpr int kLeadInSeconds = 2;
constexpr int kSecondsPerLine = 3;
constexpr int kLinesPerPage = 4;
constexpr int kSecondsPerPage = kLeadInSeconds + kLinesPerPage * kSecondsPerLine;

// A .cdg file of that length: pages of lyrics that are highlighted as they are sung and then scrolled away.
std::string MakeLyricSong(int seconds);

// The tune that goes with it, as 16-bit mono.
constexpr int kMelodyRate = 44'100;
std::vector<short> MakeMelody(int seconds);

} // namespace demo
