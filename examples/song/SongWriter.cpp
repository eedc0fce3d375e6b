/*
 * Encodes drawing instructions as fixed-size packs at the end of one byte string. The public calls
 * arrange their data and hand it to Pack, while IdleUntil lengthens the string directly. Its
 * length therefore tells the time reached in the song.
 */
#include "SongWriter.h"

#include <algorithm>
#include <vector>

namespace demo
{

SongWriter& SongWriter::Pack(BYTE instruction, std::span<const BYTE> data, BYTE command)
{
    CCDGEmulatorPack pack;
    pack.m_command = command;
    pack.m_instruction = instruction;
    // Data beyond the pack's field is dropped without an error.
    std::ranges::copy(data.first(std::min(data.size(), sizeof pack.m_data)), pack.m_data);
    BYTE bytes[CDG::kPackBytes];
    pack.GetMem(bytes);
    m_bytes.append(std::begin(bytes), std::end(bytes));
    return *this;
}

SongWriter& SongWriter::Preset(BYTE colour, BYTE repeat)
{
    return Pack(CDG::kMemoryPreset, std::array{colour, repeat});
}

SongWriter& SongWriter::Border(BYTE colour)
{
    return Pack(CDG::kBorderPreset, std::array{colour});
}

SongWriter& SongWriter::Colours(int firstEntry, std::initializer_list<COLORREF> colours)
{
    std::vector<BYTE> data;
    for (const COLORREF colour : colours)
    {
        // Packs four bits a channel and splits them into two six-bit symbols: RGB(240, 192, 32)
        // becomes 0xFC2, sent as 0x3F and 0x02.
        const int twelveBits = GetRValue(colour) >> 4 << 8 | GetGValue(colour) >> 4 << 4 | GetBValue(colour) >> 4;
        data.push_back(static_cast<BYTE>(twelveBits >> 6));
        data.push_back(twelveBits & CDG::kSymbolMask);
    }
    // Any first entry other than 0 loads the upper eight.
    return Pack(firstEntry == 0 ? CDG::kLoadLowColours : CDG::kLoadHighColours, data);
}

SongWriter& SongWriter::TilePack(BYTE instruction, int column, int row, BYTE off, BYTE on, const TileBits& bits)
{
    // Four bytes of header and twelve of pixels fill the 16 exactly, so copying back from the end
    // lands right behind the column.
    std::array<BYTE, 16> data{off, on, static_cast<BYTE>(row), static_cast<BYTE>(column)};
    std::ranges::copy_backward(bits, data.end());
    return Pack(instruction, data);
}

SongWriter& SongWriter::Tile(int column, int row, BYTE off, BYTE on, const TileBits& bits)
{
    return TilePack(CDG::kTileBlock, column, row, off, on, bits);
}

SongWriter& SongWriter::XorTile(int column, int row, BYTE off, BYTE on, const TileBits& bits)
{
    return TilePack(CDG::kTileBlockXor, column, row, off, on, bits);
}

SongWriter& SongWriter::Scroll(bool copy, BYTE fill, BYTE horizontal, BYTE vertical)
{
    return Pack(copy ? CDG::kScrollCopy : CDG::kScrollPreset, std::array{fill, horizontal, vertical});
}

SongWriter& SongWriter::IdleUntil(int packs)
{
    // The max keeps a target already passed from cutting off packs. New bytes are zero, so their
    // command is not the graphics one and they only take up time.
    m_bytes.resize(std::max(packs, PackCount()) * CDG::kPackBytes);
    return *this;
}

} // namespace demo
