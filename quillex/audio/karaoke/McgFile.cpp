#include "McgFile.h"

#include <quillex/foundation/CDGFormat.h>

#include <algorithm>
#include <array>
#include <span>

using namespace CDG;

namespace
{

// The file is a Header and then records.
struct Header
{
    BYTE unused[12];
    // Not to be trusted: 0 or too much means "up to the end".
    int payloadBytes;
};

using Record = std::array<BYTE, 16>;

// In a stored record:
constexpr int kEndMarkOffset = 1;
constexpr std::string_view kEndMark = std::string_view("CAVSUSA999999").substr(0, 12);
constexpr int kPositionOffset = 14;
// In an unscrambled one:
constexpr int kTypeOffset = 2;
constexpr int kParametersOffset = 3;

// All that the unscrambling depends on, in the order in which it is applied.
constexpr struct
{
    WORD firstCounter = 0x1D2B;
    // Each of these bytes takes the value of the next, and the last that of the first.
    int cycle[3] = {0, 2, 4};
    std::pair<int, BYTE> masks[2] = {{1, 0x5A}, {7, 0xC3}};
    int rotation = 2;
} kScrambling;

enum RecordType
{
    kPresetRecord,
    kBorderRecord,
    kLowColoursRecord,
    kHighColoursRecord,
    kTileRecord,
    kXorTileRecord,
    kScrollPresetRecord,
    kScrollCopyRecord
};

constexpr Instruction kInstructionOfType[] = {kMemoryPreset, kBorderPreset, kLoadLowColours, kLoadHighColours,
                                              kTileBlock,    kTileBlockXor, kScrollPreset,   kScrollCopy};

constexpr int kBufferPacks = 480'000;
constexpr int kSectorsWithoutRecords = 60'000;
// How far behind its position a record looks for a free pack.
constexpr int kLongestSearch = 100;
constexpr int kPresetRepeats = 16;
static_assert(MAXWORD * kPacksPerSector + kLongestSearch + kPresetRepeats <= kBufferPacks, "every position fits");

struct RawPack
{
    BYTE command;
    BYTE instruction;
    BYTE parityQ[2];
    BYTE data[16];
    BYTE parityP[4];
};
static_assert(sizeof(RawPack) == kPackBytes);

bool IsEndRecord(const Record& stored)
{
    return std::equal(kEndMark.begin(), kEndMark.end(), stored.begin() + kEndMarkOffset);
}

Record Unscrambled(Record record)
{
    std::swap(record[kScrambling.cycle[0]], record[kScrambling.cycle[1]]);
    std::swap(record[kScrambling.cycle[1]], record[kScrambling.cycle[2]]);
    for (const auto& [offset, mask] : kScrambling.masks)
        record[offset] ^= mask;
    std::ranges::rotate(record, record.end() - kScrambling.rotation);
    return record;
}

// Every three bytes give four symbols, high bits first.
void UnpackSymbols(const BYTE* bytes, std::span<BYTE> symbols)
{
    for (size_t i = 0; i < symbols.size(); i += 4, bytes += 3)
    {
        const int bits = bytes[0] << 16 | bytes[1] << 8 | bytes[2];
        for (int symbol = 0; symbol < 4; ++symbol)
            symbols[i + symbol] = bits >> 6 * (3 - symbol) & kSymbolMask;
    }
}

RawPack PackOf(const Record& record)
{
    const BYTE type = record[kTypeOffset];
    const BYTE* const parameters = &record[kParametersOffset];
    RawPack pack{kGraphicsCommand, type < std::size(kInstructionOfType) ? kInstructionOfType[type] : kIdle};
    switch (type)
    {
    case kBorderRecord:
        pack.data[0] = parameters[0];
        break;
    case kLowColoursRecord:
    case kHighColoursRecord:
        UnpackSymbols(parameters, pack.data);
        break;
    case kTileRecord:
    case kXorTileRecord:
        pack.data[2] = parameters[1];
        pack.data[3] = parameters[2];
        UnpackSymbols(parameters + 3, std::span(pack.data).last(kTileHeight));
        [[fallthrough]];
    case kPresetRecord:
        pack.data[0] = parameters[0] & 0x0F;
        pack.data[1] = parameters[0] >> 4;
        break;
    case kScrollPresetRecord:
    case kScrollCopyRecord:
        for (const int symbol : {0, 1, 2, 4, 5})
            pack.data[symbol] = parameters[symbol];
        break;
    }
    return pack;
}

// Stores the pack at or soon after the sector, and gives the number of the pack that follows it.
int Place(std::vector<RawPack>& packs, int sector, RawPack pack)
{
    const auto first = packs.begin() + sector * kPacksPerSector;
    auto slot = std::find_if(first, first + kLongestSearch, [](const RawPack& taken) { return taken.command == 0; });
    if (pack.instruction != kMemoryPreset)
        *slot++ = pack;
    else if (BYTE& repeat = pack.data[1]; repeat == 0)
    {
        // The first record of a preset stands for all its repeats, and the others for nothing.
        for (; repeat < kPresetRepeats; ++repeat)
            *slot++ = pack;
    }
    return slot - packs.begin();
}

LONGLONG RecordCount(const Header& header, ULONGLONG fileLength)
{
    const LONGLONG available = fileLength - sizeof header;
    const LONGLONG declared = header.payloadBytes;
    return (declared == 0 || declared >= available ? available : declared) / LONGLONG{sizeof(Record)};
}

std::vector<RawPack> DecodeRecords(CArchive& input, LONGLONG count)
{
    std::vector<RawPack> packs(kBufferPacks);
    int sectors = kSectorsWithoutRecords;
    WORD counter = kScrambling.firstCounter;
    for (Record stored; count-- > 0; ++counter)
    {
        if (input.Read(stored.data(), stored.size()) != stored.size())
            AfxThrowFileException(CFileException::endOfFile);
        if (IsEndRecord(stored))
            break;
        const int sector = MAKEWORD(stored[kPositionOffset], stored[kPositionOffset + 1]) ^ counter;
        // The last record sets the length, even when an earlier one lies further on.
        sectors = (Place(packs, sector, PackOf(Unscrambled(stored))) + kPacksPerSector - 1) / kPacksPerSector;
    }
    packs.resize(sectors * kPacksPerSector);
    return packs;
}

} // namespace

int DecodeMCGFile(CString mcgPath, CString& cdgPath)
{
    return AfxCallGuarded(0, [&] {
        CFile file(mcgPath, CFile::modeRead | CFile::shareDenyWrite);
        CArchive input(&file, CArchive::load);
        Header header;
        if (input.Read(&header, sizeof header) != sizeof header)
            return 0;

        const std::vector<RawPack> packs = DecodeRecords(input, RecordCount(header, file.GetLength()));
        CFile(cdgPath, CFile::modeCreate | CFile::modeReadWrite).Write(packs.data(), packs.size() * sizeof(RawPack));
        return 1;
    });
}
