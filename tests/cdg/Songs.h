#pragma once

#include <support/Support.h>

#include <examples/song/SongWriter.h>
#include <quillex/quillex.h>

namespace test
{

using demo::SongWriter;
using Lines = std::vector<std::pair<int, int>>;

constexpr COLORREF kBlue = RGB(0, 0, 128), kWhite = RGB(240, 240, 240), kRed = RGB(240, 0, 0);

// A song that starts with blue, white and red as colours 0 to 2.
inline SongWriter Coloured()
{
    return SongWriter().Colours(0, {kBlue, kWhite, kRed});
}

// Gives the result for the last pack.
inline bool Play(CCDGEmulatorBase& emulator, std::string_view song)
{
    bool result = false;
    for (; song.size() >= CDG::kPackBytes; song.remove_prefix(CDG::kPackBytes))
        result = emulator.ProcessCommand(reinterpret_cast<const BYTE*>(song.data()));
    return result;
}

inline bool Play(CCDGEmulatorBase& emulator, const SongWriter& song)
{
    return Play(emulator, song.Bytes());
}

// Graphics packs with random symbols, mostly tiles.
inline std::string RandomSong(int packs, unsigned seed)
{
    constexpr BYTE kRare[] = {1, 2, 20, 24, 28, 30, 31, 63};
    std::string song = RandomBytes(packs * CDG::kPackBytes, seed);
    for (size_t at = 0; at < song.size(); at += CDG::kPackBytes)
    {
        const BYTE choice = song[at + 1];
        song[at] = CDG::kGraphicsCommand;
        song[at + 1] =
            choice < std::size(kRare) ? kRare[choice] : BYTE{choice % 2 ? CDG::kTileBlock : CDG::kTileBlockXor};
        song[at + 4] &= 0x0F;
        song[at + 5] &= choice == 0 ? 0x01 : choice < std::size(kRare) ? 0x3F : 0x1F;
    }
    return song;
}

inline std::string AsDiscImage(std::string_view song)
{
    std::string image;
    for (; !song.empty(); song.remove_prefix(CDG::kSubcodeBytesPerSector))
        image.append(CDG::kAudioBytesPerSector, '\x09').append(song.substr(0, CDG::kSubcodeBytesPerSector));
    return image;
}

// The colour bytes of the visible window of a 24-bit picture, top row first.
inline std::string WindowOf(const CDib& picture, CPoint corner = {6, 12})
{
    std::string bytes;
    for (int y = 0; y < 192; ++y)
        bytes.append(reinterpret_cast<const char*>(picture.GetPixelAddress(corner.x, corner.y + y)), 288 * 3);
    return bytes;
}

inline int IndexAt(const CCDGEmulatorBase& emulator, int x, int y)
{
    return *emulator.m_dibScreen.GetPixelAddress(x, y);
}

} // namespace test
