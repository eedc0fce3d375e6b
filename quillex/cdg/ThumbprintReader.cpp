// Reads BitMagic's serialised bit vectors (the form of its version 6, as its serializer writes them on this
// platform) with every count, index and length checked, and without ever reading past the stored bytes.
#include "ThumbprintReader.h"

#include <algorithm>
#include <array>
#include <bit>
#include <climits>
#include <cstdint>
#include <optional>
#include <vector>

namespace CDG
{
namespace
{

// Header flags.
constexpr std::uint8_t kResized = 1 << 1;
constexpr std::uint8_t kIdList = 1 << 2;
constexpr std::uint8_t kNoByteOrder = 1 << 3;
constexpr std::uint8_t kNoGapLevels = 1 << 4;
constexpr std::uint8_t k64Bit = 1 << 5;
constexpr std::uint8_t kLittleEndian = 1;
constexpr int kGapLevels = 4;

// Block kinds.
enum : std::uint8_t
{
    // The values are bytes of the stored form, so they cannot be renumbered. A byte below 0x80
    // that has no enumerator reaches ReadBlock's default and makes the vector invalid. The kSync
    // values must stay consecutive, because ReadSkip uses them to index a table of widths.
    kEnd = 0,
    kOneZero = 1,
    kOneFull = 2,
    kZeros8 = 3,
    kFull8 = 4,
    kZeros16 = 5,
    kFull16 = 6,
    kZeros32 = 7,
    kFull32 = 8,
    kRestZero = 9,
    kRestFull = 10,
    kPlainBits = 11,
    kGap = 14,
    kGapBits = 15,
    kBitList = 16,
    kBitInterval = 17,
    kGapList = 18,
    kOneBit = 19,
    kGapGamma = 20,
    kGapListGamma = 21,
    kZeroRuns = 22,
    kGapListGammaInverted = 23,
    kGapListInverted = 24,
    kGapInterpolated = 27,
    kGapListInterpolated = 28,
    kGapListInterpolatedInverted = 29,
    kClearedBitList = 30,
    kBitsInterpolated = 31,
    kBitsInterpolatedInverted = 32,
    kBitGapsInterpolated = 33,
    kDigestWaves = 34,
    kGapInterpolated2 = 43,
    kGapListInterpolated2 = 44,
    kGapListInterpolatedInverted2 = 45,
    kBookmark16 = 47,
    kBookmark24 = 48,
    kBookmark32 = 49,
    kSync8 = 50,
    kSync16 = 51,
    kSync24 = 52,
    kSync32 = 53,
    kSync48 = 54,
    kSync64 = 55,
};
// With this bit set, the other seven bits are the number of zero blocks to skip: 0x85 skips five.
constexpr std::uint8_t kShortZeroRun = 0x80;

// 65536 blocks of 65536 bits cover the 2^32 positions that a 32-bit index can name.
constexpr std::uint32_t kTotalBlocks = 65536;
constexpr unsigned kBlockBits = 65536;
constexpr unsigned kLastBit = kBlockBits - 1;
constexpr unsigned kBlockWords = 2048;
constexpr unsigned kWaves = 64;
constexpr unsigned kWaveWords = kBlockWords / kWaves;

using Block = std::array<std::uint32_t, kBlockWords>;

// Anything that is not a vector ends the reading.
struct Invalid
{};

// Throwing keeps error paths out of the decoders; CompareThumbprints catches Invalid and answers
// -1.
void Require(bool condition)
{
    if (!condition)
        throw Invalid{};
}

class Stream
{
public:
    explicit Stream(qx::Bytes bytes) : m_reader(bytes) {}

    template <class T>
    T Get()
    {
        const T value = m_reader.Read<T>();
        // Checked before the value is handed out, so no decoder works with the result of a failed
        // read.
        Require(m_reader.Ok());
        return value;
    }

    std::uint8_t U8() { return Get<std::uint8_t>(); }
    std::uint16_t U16() { return Get<std::uint16_t>(); }
    std::uint32_t U32() { return Get<std::uint32_t>(); }
    std::uint64_t U64() { return Get<std::uint64_t>(); }

    // Puts the lowest byte first, for widths that have no type of their own, such as 3 or 6 bytes.
    // The bytes 01 02 00 give 0x000201, or 513. More than 8 bytes would shift too far.
    std::uint64_t Unsigned(int bytes)
    {
        std::uint64_t value = 0;
        for (int i = 0; i < bytes; ++i)
            value |= std::uint64_t{U8()} << (8 * i);
        return value;
    }

private:
    qx::ByteReader m_reader;
};

constexpr std::uint32_t LowBits(unsigned count)
{
    // Shifting a 32-bit value by 32 is undefined, so a full word needs its own case. LowBits(3) is
    // 7.
    return count >= 32 ? ~0u : (1u << count) - 1;
}

// Bits taken from 32-bit words, lowest first; what is left of the last word is dropped with the reader.
class BitStream
{
public:
    explicit BitStream(Stream& stream) : m_stream(stream) {}

    std::uint32_t Get(unsigned count)
    {
        // m_word holds its unread bits at the bottom with zeros above them, and m_used counts
        // those already taken. With 30 used, Get(5) takes the last 2 bits of the old word and 3 of
        // the next, which go above them.
        const unsigned free = 32 - m_used;
        if (count > free && m_used < 32)
        {
            std::uint32_t value = m_word;
            m_word = m_stream.U32();
            m_used = count - free;
            value |= (m_word & LowBits(m_used)) << free;
            m_word >>= m_used;
            return value;
        }
        // Reached with a count above zero only when the word is used up. The path above would then
        // shift by the whole count, which is undefined for 32.
        if (count > free)
            Reload();
        const std::uint32_t value = m_word & LowBits(count);
        m_word = count >= 32 ? 0 : m_word >> count;
        m_used += count;
        return value;
    }

    // Elias gamma: as many zeros as the value has bits after its leading one, then the value.
    std::uint32_t Gamma()
    {
        if (m_used == 32)
            Reload();
        unsigned zeros = 0;
        // Spent bits have been shifted out, so a zero word means that the unread rest is zeros
        // too. These count towards the prefix, which may go on in the next word.
        while (m_word == 0)
        {
            zeros += 32 - m_used;
            Require(zeros < 32);
            Reload();
        }
        const unsigned skipped = std::countr_zero(m_word);
        zeros += skipped;
        Require(zeros < 32);
        m_word >>= skipped;
        m_used += skipped;
        // The leading one.
        m_word >>= 1;
        ++m_used;
        // The bits 0 0 1 0 1, in reading order, give two zeros, the leading one as 4, and then 2
        // from the last two bits: 6. The smallest result is 1, so writers of positions that may be
        // 0 store them one higher.
        return (1u << zeros) | Get(zeros);
    }

private:
    void Reload()
    {
        m_word = m_stream.U32();
        m_used = 0;
    }

    Stream& m_stream;
    std::uint32_t m_word = 0;
    // 32 means that no word is loaded. A word is fetched only when a bit is needed, so a list
    // without middle values takes nothing from the stream.
    unsigned m_used = 32;
};

// Binary interpolative coding: `count` rising values strictly inside [low, high], the middle one first.
template <class Put>
void DecodeInterpolated(BitStream& bits, unsigned count, unsigned low, unsigned high, unsigned offset, Put put)
{
    // The later subtractions rely on this: there must be room for `count` different values from
    // low to high. It also refuses crossed bounds when count is 0.
    Require(low <= high && count <= high - low + 1);
    while (count)
    {
        // The middle value has `middle` values below it and the rest above, which leaves range + 1
        // places for it. One value from 5 to 9 has range 4, and both 5 and 9 can come out. With
        // range 0 the value is already known and no bits are read.
        const unsigned range = high - low - count + 1;
        unsigned value = 0;
        if (range)
        {
            const unsigned log = std::bit_width(range + 1) - 1;
            const unsigned spare = static_cast<unsigned>((1ull << (log + 1)) - range - 1);
            // Places near the centre take `log` bits and the outer ones a bit more. For range 4,
            // log is 2, spare 3, shortFrom 0 and shortTo 4: 1, 2 and 3 take two bits, while a 0
            // needs a third bit to tell 0 from 4. The type is signed because shortFrom can be
            // negative, as for range 3, where it is -1.
            const std::int64_t halfSpare = spare >> 1, halfRange = range >> 1;
            const std::int64_t shortFrom = halfRange - halfSpare - ((range + 1) & 1);
            const std::int64_t shortTo = halfRange + halfSpare + 1;
            value = bits.Get(log);
            if (value <= shortFrom || value >= shortTo)
                value += bits.Get(1) << log;
            Require(value <= range);
        }
        const unsigned middle = count >> 1;
        value += low + middle;
        put(offset + middle, value);
        if (count == 1)
            return;
        // The lower half comes first in the stream, so it must be decoded before the upper one.
        // Only this half recurses, with at most half the count, which keeps the stack shallow; the
        // loop goes on with the upper half.
        DecodeInterpolated(bits, middle, low, value - 1, offset, put);
        offset += middle + 1;
        count -= middle + 1;
        low = value + 1;
    }
}

void SetBit(Block& block, unsigned bit)
{
    // The index is not checked here: callers pass 16-bit values or ones already held to kLastBit.
    block[bit / 32] |= 1u << (bit % 32);
}

void ClearBit(Block& block, unsigned bit)
{
    block[bit / 32] &= ~(1u << (bit % 32));
}

void SetRange(Block& block, unsigned first, unsigned last)
{
    for (unsigned bit = first; bit <= last;)
    {
        // Whole words are written at once. For 30 to 70, bits 30 and 31 go singly, 32 to 63 as one
        // word, and 64 to 70 singly again.
        if (bit % 32 == 0 && last - bit >= 31)
        {
            block[bit / 32] = ~0u;
            bit += 32;
        }
        else
            SetBit(block, bit++);
    }
}

void Invert(Block& block)
{
    for (std::uint32_t& word : block)
        word = ~word;
}

// A GAP block: runs of equal bits, the first of them `firstValue`, each given by its last bit.
void FillRuns(Block& block, bool firstValue, const std::vector<unsigned>& runEnds)
{
    Require(!runEnds.empty() && runEnds.back() == kLastBit);
    unsigned start = 0;
    bool value = firstValue;
    for (const unsigned end : runEnds)
    {
        // Because start is one past the previous end, this refuses repeated or falling ends,
        // including those that the interpolative decoder allows at its bounds.
        Require(end >= start && end <= kLastBit);
        if (value)
            SetRange(block, start, end);
        start = end + 1;
        value = !value;
    }
}

std::vector<unsigned> RunEndsOf(unsigned header)
{
    // The bits above the lowest three hold the number of runs, so a 16-bit header asks for at most
    // 8191. Bit 0 is the value of the first run.
    return std::vector<unsigned>(header >> 3);
}

void ReadGap(Stream& stream, std::uint8_t kind, Block& block)
{
    const unsigned header = stream.U16();
    std::vector<unsigned> ends = RunEndsOf(header);
    Require(!ends.empty());
    // The last end is not stored, since the runs must fill the block. Header 25 with ends 9 and 19
    // means three runs, the first set: 0 to 9 set, 10 to 19 clear, 20 to 65535 set.
    ends.back() = kLastBit;
    const unsigned count = static_cast<unsigned>(ends.size());
    if (kind == kGap || kind == kGapBits)
    {
        for (unsigned i = 0; i + 1 < count; ++i)
            ends[i] = stream.U16();
    }
    else if (kind == kGapGamma)
    {
        BitStream bits(stream);
        // The writer puts a first value even where the block has only its last run.
        if (count == 1)
            bits.Gamma();
        unsigned sum = 0;
        for (unsigned i = 0; i + 1 < count; ++i)
        {
            // The first end is stored one higher because gamma has no zero: 10 and then 5 give the
            // ends 9 and 14. If a huge step wraps the sum, it comes out lower than before and
            // FillRuns refuses it.
            sum += bits.Gamma() - (i == 0 ? 1 : 0);
            Require(sum < kLastBit);
            ends[i] = sum;
        }
    }
    else if (kind == kGapInterpolated)
    {
        Require(count >= 2);
        ends[0] = stream.U16();
        BitStream bits(stream);
        DecodeInterpolated(bits, count - 2, ends[0], kLastBit, 1,
                           [&](unsigned at, unsigned value) { ends[at] = value; });
    }
    else
    {
        Require(count >= 3);
        // Bits 1 and 2 of the header tell whether the first end and the tail take one byte or two.
        // Header 30 with bytes 9 and 5 gives the ends 9, 65530 and 65535, so 10 to 65530 are set.
        ends[0] = (header & (1 << 1)) ? stream.U8() : stream.U16();
        const unsigned tail = (header & (1 << 2)) ? stream.U8() : stream.U16();
        ends[count - 2] = kLastBit - tail;
        BitStream bits(stream);
        DecodeInterpolated(bits, count - 3, ends[0], ends[count - 2], 1,
                           [&](unsigned at, unsigned value) { ends[at] = value; });
    }
    FillRuns(block, header & 1, ends);
}

// A list of the bits that are set, or with `inverted`, of those that are clear.
void ReadGapList(Stream& stream, std::uint8_t kind, Block& block)
{
    std::vector<unsigned> list;
    if (kind == kGapList || kind == kGapListInverted)
    {
        list.resize(stream.U16());
        for (unsigned& bit : list)
            bit = stream.U16();
    }
    else if (kind == kGapListGamma || kind == kGapListGammaInverted)
    {
        BitStream bits(stream);
        const std::uint32_t count = bits.Gamma();
        Require(count <= kBlockBits);
        unsigned previous = 0;
        for (std::uint32_t i = 0; i < count; ++i)
        {
            // Steps are added up as in ReadGap; a sum that wraps falls, and the check for rising
            // order below catches it.
            previous += bits.Gamma() - (i == 0 ? 1 : 0);
            Require(previous <= kLastBit);
            list.push_back(previous);
        }
    }
    else
    {
        unsigned count = 0, low = 0, high = 0;
        if (kind == kGapListInterpolated || kind == kGapListInterpolatedInverted)
        {
            low = stream.U16();
            high = stream.U16();
            BitStream bits(stream);
            // Count and values share one bit stream, so the values go on in the middle of a word;
            // a second BitStream would start at the wrong place.
            count = bits.Gamma() + 4;
            Require(count <= kBlockBits);
            list.resize(count);
            DecodeInterpolated(bits, count - 2, low, high, 1, [&](unsigned at, unsigned value) { list[at] = value; });
        }
        else
        {
            // Bit 0 says that low takes one byte, bit 1 the same for the distance to high, and the
            // rest is the count. 15 with bytes 10 and 20 means three bits from 10 to 30, one of
            // them still to decode. The sum can pass the block's end, hence the check of high.
            const unsigned lengthAndFlags = stream.U16();
            low = (lengthAndFlags & 1) ? stream.U8() : stream.U16();
            high = low + ((lengthAndFlags & 2) ? stream.U8() : stream.U16());
            count = lengthAndFlags >> 2;
            Require(count >= 2 && high <= kLastBit);
            list.resize(count);
            BitStream bits(stream);
            DecodeInterpolated(bits, count - 2, low, high, 1, [&](unsigned at, unsigned value) { list[at] = value; });
        }
        list.front() = low;
        list.back() = high;
    }
    // Strictly rising, so duplicates are refused as well as falling values. An empty list passes,
    // and its inverted form is a full block.
    Require(std::ranges::adjacent_find(list, std::greater_equal<>()) == list.end());
    for (const unsigned bit : list)
        SetBit(block, bit);
    if (kind == kGapListInverted || kind == kGapListGammaInverted || kind == kGapListInterpolatedInverted ||
        kind == kGapListInterpolatedInverted2)
        Invert(block);
}

void ReadWords(Stream& stream, Block& block, unsigned from, unsigned count)
{
    // Written as a subtraction so that a large count cannot wrap the sum and slip past the end of
    // the block.
    Require(from <= block.size() && count <= block.size() - from);
    for (unsigned i = 0; i < count; ++i)
        block[from + i] = stream.U32();
}

void ReadZeroRuns(Stream& stream, Block& block)
{
    // The first byte says whether the first run has stored words; after that, runs of words and of
    // zeros take turns. Zero runs write nothing and rely on the block being cleared beforehand. A
    // length of 0 still uses two bytes, so the loop cannot outlast the input.
    bool words = stream.U8() != 0;
    for (unsigned at = 0; at < block.size(); words = !words)
    {
        const unsigned length = stream.U16();
        if (words)
            ReadWords(stream, block, at, length);
        at += length;
    }
}

void ReadInterpolatedBits(Stream& stream, Block& block)
{
    // Declarators are evaluated from left to right, so the fields are read in stored order. As
    // arguments of one call they would have no fixed order. The count includes low and high
    // themselves.
    const unsigned low = stream.U16(), high = stream.U16(), count = stream.U16();
    Require(count >= 2);
    SetBit(block, low);
    SetBit(block, high);
    BitStream bits(stream);
    DecodeInterpolated(bits, count - 2, low, high, 0, [&](unsigned, unsigned value) { SetBit(block, value); });
}

void ReadInterpolatedBitGaps(Stream& stream, Block& block)
{
    const unsigned header = stream.U8(), count = stream.U16(), first = stream.U16();
    Require(count >= 2);
    std::vector<unsigned> ends(count);
    ends[0] = first;
    ends.back() = kLastBit;
    BitStream bits(stream);
    DecodeInterpolated(bits, count - 2, first, kLastBit, 1, [&](unsigned at, unsigned value) { ends[at] = value; });
    FillRuns(block, header & 1, ends);
}

void ReadDigestWaves(Stream& stream, Block& block)
{
    const std::uint64_t waves = stream.U64();
    for (unsigned wave = 0; wave < kWaves; ++wave)
    {
        // Each of the 64 waves is 32 words. A mask of 5 means that words 0 to 31 and 64 to 95
        // follow, and the others stay zero.
        if (waves >> wave & 1)
            ReadWords(stream, block, wave * kWaveWords, kWaveWords);
    }
}

// One block of bits of any kind; false for a kind that is no block.
bool ReadBlock(Stream& stream, std::uint8_t kind, Block& block)
{
    // The block must be all zeros on entry: most kinds only add bits, and the inverted ones flip
    // the whole block.
    switch (kind)
    {
    case kPlainBits:
        ReadWords(stream, block, 0, kBlockWords);
        return true;
    case kOneBit:
        SetBit(block, stream.U16());
        return true;
    case kZeroRuns:
        ReadZeroRuns(stream, block);
        return true;
    case kBitInterval:
    {
        const unsigned head = stream.U16(), tail = stream.U16();
        // Both ends are included: 10 and 12 mean three words. Without this check, a head just past
        // the tail would count as zero words and be accepted.
        Require(head <= tail);
        ReadWords(stream, block, head, tail - head + 1);
        return true;
    }
    case kBitList:
        for (unsigned count = stream.U16(); count; --count)
            SetBit(block, stream.U16());
        return true;
    case kClearedBitList:
        Invert(block);
        for (unsigned count = stream.U16(); count; --count)
            ClearBit(block, stream.U16());
        return true;
    case kBitsInterpolated:
        ReadInterpolatedBits(stream, block);
        return true;
    case kBitsInterpolatedInverted:
        ReadInterpolatedBits(stream, block);
        Invert(block);
        return true;
    case kBitGapsInterpolated:
        ReadInterpolatedBitGaps(stream, block);
        return true;
    case kDigestWaves:
        ReadDigestWaves(stream, block);
        return true;
    case kGap:
    case kGapBits:
    case kGapGamma:
    case kGapInterpolated:
    case kGapInterpolated2:
        ReadGap(stream, kind, block);
        return true;
    case kGapList:
    case kGapListInverted:
    case kGapListGamma:
    case kGapListGammaInverted:
    case kGapListInterpolated:
    case kGapListInterpolatedInverted:
    case kGapListInterpolated2:
    case kGapListInterpolatedInverted2:
        ReadGapList(stream, kind, block);
        return true;
    default:
        return false;
    }
}

const Block& FullBlock()
{
    // Shared by both vectors and recognised by its address, which lets the counting functions skip
    // its words. A stored block that happens to be full is simply counted.
    static const Block full = [] {
        Block block;
        block.fill(~0u);
        return block;
    }();
    return full;
}

// The blocks of one serialised vector in rising order, one at a time, so that no input makes it hold more than one.
class VectorReader
{
public:
    explicit VectorReader(qx::Bytes stored) : m_stream(stored)
    {
        const std::uint8_t flags = m_stream.U8();
        Require(!(flags & k64Bit));
        if (!(flags & kNoByteOrder))
            Require(m_stream.U8() == kLittleEndian);
        // The id list has its own layout, without gap levels, so it must branch off before they
        // are skipped.
        if (flags & kIdList)
        {
            ReadIdList(flags);
            return;
        }
        if (!(flags & kNoGapLevels))
        {
            for (int level = 0; level < kGapLevels; ++level)
                m_stream.U16();
        }
        // The stored size is passed over, since missing blocks count as zeros in the comparison
        // anyway.
        if (flags & kResized)
            m_stream.U32();
    }

    // The next block that may hold a set bit; false after the last.
    bool Next(std::uint32_t& index, const Block*& block)
    {
        // The presence of the list decides, not its length: an empty one ends the vector instead
        // of being read on as blocks.
        if (m_ids)
            return NextFromIds(index, block);
        for (;;)
        {
            // A pending full run is given out before m_ended is looked at, because kRestFull sets
            // both.
            if (m_index < std::min<std::uint64_t>(m_fullEnd, kTotalBlocks))
            {
                index = static_cast<std::uint32_t>(m_index++);
                block = &FullBlock();
                return true;
            }
            m_index = std::max(m_index, m_fullEnd);
            if (m_ended || m_index >= kTotalBlocks)
                return false;
            const std::uint8_t kind = m_stream.U8();
            if (ReadSkip(kind))
                continue;
            // Clears what the previous block left, so a pointer from an earlier call holds good
            // only until the next one.
            m_block.fill(0);
            Require(ReadBlock(m_stream, kind, m_block));
            index = static_cast<std::uint32_t>(m_index++);
            block = &m_block;
            return true;
        }
    }

private:
    // Kinds that hold no bits of their own, or only full blocks; false for the others.
    bool ReadSkip(std::uint8_t kind)
    {
        if (kind & kShortZeroRun)
        {
            m_index += kind & ~kShortZeroRun;
            return true;
        }
        switch (kind)
        {
        case kEnd:
        case kRestZero:
            m_ended = true;
            return true;
        case kRestFull:
            SetFullRun(kTotalBlocks - m_index);
            m_ended = true;
            return true;
        case kOneZero:
            ++m_index;
            return true;
        case kZeros8:
            m_index += m_stream.U8();
            return true;
        case kZeros16:
            m_index += m_stream.U16();
            return true;
        case kZeros32:
            m_index += m_stream.U32();
            return true;
        case kOneFull:
            SetFullRun(1);
            return true;
        case kFull8:
            SetFullRun(m_stream.U8());
            return true;
        case kFull16:
            SetFullRun(m_stream.U16());
            return true;
        case kFull32:
            SetFullRun(m_stream.U32());
            return true;
        case kBookmark16:
        case kBookmark24:
        case kBookmark32:
            m_bookmark = m_index;
            m_stream.Unsigned(kind == kBookmark16 ? 2 : kind == kBookmark24 ? 3 : 4);
            return true;
        case kSync8:
        case kSync16:
        case kSync24:
        case kSync32:
        case kSync48:
        case kSync64:
        {
            constexpr int kBytes[] = {1, 2, 3, 4, 6, 8};
            // The distance is counted from the last bookmark, or from block 0 if there was none.
            // After a bookmark at block 10, a stored 4 is right only at block 14.
            Require(m_index == m_bookmark + m_stream.Unsigned(kBytes[kind - kSync8]));
            return true;
        }
        default:
            return false;
        }
    }

    void SetFullRun(std::uint64_t count)
    {
        Require(count > 0);
        // m_index stays where it is; Next moves it on as it hands out the run. 64 bits hold the
        // sum even for a 32-bit count.
        m_fullEnd = m_index + count;
    }

    void ReadIdList(std::uint8_t flags)
    {
        if (flags & kResized)
            m_stream.U32();
        m_ids.emplace();
        // Grown id by id, not reserved from the count, so a false count runs out of input before
        // it can claim much memory.
        for (std::uint32_t count = m_stream.U32(); count; --count)
            m_ids->push_back(m_stream.U32());
        // NextFromIds gathers neighbours of the same block, and CompareThumbprints needs rising
        // indexes. Repeated ids just set the same bit again.
        std::ranges::sort(*m_ids);
    }

    bool NextFromIds(std::uint32_t& index, const Block*& block)
    {
        if (m_nextId == m_ids->size())
            return false;
        // The ids 5, 70000 and 70001 give block 0 with bit 5, then block 1 with bits 4464 and
        // 4465.
        index = (*m_ids)[m_nextId] / kBlockBits;
        m_block.fill(0);
        for (; m_nextId < m_ids->size() && (*m_ids)[m_nextId] / kBlockBits == index; ++m_nextId)
            SetBit(m_block, (*m_ids)[m_nextId] % kBlockBits);
        block = &m_block;
        return true;
    }

    Stream m_stream;
    std::uint64_t m_index = 0, m_bookmark = 0, m_fullEnd = 0;
    bool m_ended = false;
    Block m_block;
    std::optional<std::vector<std::uint32_t>> m_ids;
    std::size_t m_nextId = 0;
};

std::uint64_t CountBits(const Block& block)
{
    if (&block == &FullBlock())
        return kBlockBits;
    std::uint64_t count = 0;
    for (const std::uint32_t word : block)
        count += std::popcount(word);
    return count;
}

std::uint64_t CountDifferentBits(const Block& first, const Block& second)
{
    // A vector may claim all the blocks there are as full ones.
    if (&first == &FullBlock())
        return kBlockBits - CountBits(second);
    if (&second == &FullBlock())
        return kBlockBits - CountBits(first);
    std::uint64_t count = 0;
    for (unsigned i = 0; i < kBlockWords; ++i)
        count += std::popcount(first[i] ^ second[i]);
    return count;
}

} // namespace

int CompareThumbprints(qx::Bytes first, qx::Bytes second)
{
    // The readers are built inside the try, since their constructors read the headers and may
    // throw. An error found late discards the count so far.
    try
    {
        VectorReader mine(first), theirs(second);
        std::uint32_t myIndex = 0, theirIndex = 0;
        const Block *myBlock = nullptr, *theirBlock = nullptr;
        bool myMore = mine.Next(myIndex, myBlock), theirMore = theirs.Next(theirIndex, theirBlock);
        std::uint64_t count = 0;
        while (myMore || theirMore)
        {
            // A merge by block index: a block that one side lacks counts in full. With blocks 0
            // and 2 against 0 and 3, block 0 is compared and 2 and 3 are counted alone. The flags
            // are tested first because a finished reader leaves its last index behind.
            if (!theirMore || (myMore && myIndex < theirIndex))
            {
                count += CountBits(*myBlock);
                myMore = mine.Next(myIndex, myBlock);
            }
            else if (!myMore || theirIndex < myIndex)
            {
                count += CountBits(*theirBlock);
                theirMore = theirs.Next(theirIndex, theirBlock);
            }
            else
            {
                count += CountDifferentBits(*myBlock, *theirBlock);
                myMore = mine.Next(myIndex, myBlock);
                theirMore = theirs.Next(theirIndex, theirBlock);
            }
        }
        // Two vectors can differ in up to 2^32 bits, more than an int holds; a plain cast could
        // even yield -1 or another negative number.
        return static_cast<int>(std::min<std::uint64_t>(count, INT_MAX));
    }
    catch (const Invalid&)
    {
        return -1;
    }
}

} // namespace CDG
