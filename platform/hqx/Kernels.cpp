/*
 * Enlarges a picture by 2, 3 or 4. A source pixel and its eight neighbours form a window, which is
 * reduced to a 12-bit neighbourhood; that selects a plan from the rules, and the plan's weights
 * blend the window into a square block of target pixels. Plain areas skip all this, and repeated
 * windows are copied from a cache that lives for one call. The colour table must be filled
 * beforehand, since comparisons read it.
 */
#include "Rules.h"
#include "hqx.h"

#include <algorithm>
#include <cstdlib>

namespace hqx
{

namespace
{

using Pixel = std::uint32_t;

// Differences up to these count as alike.
constexpr int kYTolerance = 48;
constexpr int kUTolerance = 7;
constexpr int kVTolerance = 6;

// Two channels are weighted at a time, with room between them.
constexpr Pixel kEvenBytes = 0x00FF00FF;

struct Window
{
    Pixel centre;
    // Clockwise from the top-left.
    Pixel ring[kNeighbours];

    // The names hold for corner 0 and turn clockwise with the others. For corner 1, the top-right
    // one, Diagonal is ring[2], Above is ring[3], the pixel on the right, and Left is ring[1], the
    // pixel on top.
    Pixel Diagonal(int corner) const { return ring[2 * corner]; }
    Pixel Above(int corner) const { return ring[2 * corner + 1]; }
    Pixel Left(int corner) const { return ring[(2 * corner + kNeighbours - 1) % kNeighbours]; }
};

[[gnu::always_inline]] inline bool Differ(Pixel a, Pixel b)
{
    if (a == b)
        return false;
    // The mask drops the fourth byte, which would otherwise index past the table. Pixels that
    // differ only there count as alike.
    const std::uint32_t p = g_yuvTable[a & kColourMask], q = g_yuvTable[b & kColourMask];
    const auto distance = [=](int shift) { return std::abs(int(p >> shift & 0xFF) - int(q >> shift & 0xFF)); };
    return (distance(16) > kYTolerance) | (distance(8) > kUTolerance) | (distance(0) > kVTolerance);
}

[[gnu::always_inline]] inline unsigned NeighbourhoodOf(const Window& window)
{
    // With two clearly different colours and only the top neighbour unlike the centre, bit 1 is
    // set, and so are bits 8 and 9 because the top one touches corners 0 and 1: 0x302.
    unsigned bits = 0;
#pragma GCC unroll 8
    for (int n = 0; n < kNeighbours; ++n)
        bits |= Differ(window.centre, window.ring[n]) << n;
#pragma GCC unroll 4
    for (int corner = 0; corner < kSides; ++corner)
        bits |= Differ(window.Above(corner), window.Left(corner)) << (kNeighbours + corner);
    return bits;
}

[[gnu::always_inline]] inline Pixel Mix(const Window& window, int corner, Blend blend)
{
    // The three weights must not exceed 16 together, or this unsigned difference wraps around. {0,
    // 4, 4} leaves the centre 8.
    const Pixel centreWeight = kWholeWeight - blend.diagonal - blend.above - blend.left;
    const auto mixBytes = [&](int shift) {
        // A channel's sum is at most 255 * 16 = 4080, which takes 12 bits and so stays clear of
        // the channel 16 bits higher. The mask after the shift removes the fraction that the upper
        // channel drops into the gap.
        const Pixel sum = (window.centre >> shift & kEvenBytes) * centreWeight +
                          (window.Diagonal(corner) >> shift & kEvenBytes) * blend.diagonal +
                          (window.Above(corner) >> shift & kEvenBytes) * blend.above +
                          (window.Left(corner) >> shift & kEvenBytes) * blend.left;
        return (sum >> kWeightBits & kEvenBytes) << shift;
    };
    return mixBytes(0) | mixBytes(8);
}

// The square of target pixels that one source pixel becomes.
template <int Factor>
struct Block
{
    Pixel* first;
    std::ptrdiff_t pitch;

    // The place in the top-left corner, turned to the given one.
    Pixel& At(int corner, int row, int column) const
    {
        constexpr int kLast = Factor - 1;
        // With Factor 3, row 0 and column 1, the middle of the top edge, become (1, 2), (2, 1) and
        // (1, 0) for corners 1 to 3: the middles of the right, bottom and left edges.
        const int rows[] = {row, column, kLast - row, kLast - column};
        const int columns[] = {column, kLast - row, kLast - column, row};
        return first[rows[corner] * pitch + columns[corner]];
    }

    void Fill(Pixel pixel) const
    {
#pragma GCC unroll 4
        for (int row = 0; row < Factor; ++row)
#pragma GCC unroll 4
            for (int column = 0; column < Factor; ++column)
                first[row * pitch + column] = pixel;
    }
};

template <int Factor>
[[gnu::noinline]] void Interpolate(const Window& window, Block<Factor> block)
{
    const Plan& plan = PlansByNeighbourhood()[NeighbourhoodOf(window)];
#pragma GCC unroll 4
    for (int corner = 0; corner < kSides; ++corner)
    {
        // The four turns cover the block without overlap: one pixel per corner for 2, a corner and
        // an edge pixel for 3 with the middle left over, and a 2 x 2 quarter for 4.
        const CornerBlends& blends = *plan.corners[corner];
        if constexpr (Factor == 2)
            block.At(corner, 0, 0) = Mix(window, corner, blends.twice);
        else if constexpr (Factor == 3)
        {
            block.At(corner, 0, 0) = Mix(window, corner, blends.thrice);
            block.At(corner, 0, 1) = Mix(window, corner, {.above = plan.edges[corner]});
        }
        else
            for (int row = 0; row < 2; ++row)
                for (int column = 0; column < 2; ++column)
                    block.At(corner, row, column) = Mix(window, corner, blends.fourfold[row][column]);
    }
    if constexpr (Factor == 3)
        block.At(0, 1, 1) = window.centre;
}

// Lettering shows the same few windows again and again, so each slot remembers the last one that fell to it. The zeros
// that it starts with are true: a black window gives a black block.
template <int Factor>
class BlockCache
{
public:
    [[gnu::always_inline]] void Write(const Window& window, Block<Factor> block)
    {
        Slot& slot = m_slots[SlotOf(window)];
        // Different windows can share a slot, so the whole window is compared, fourth bytes
        // included, because these are blended too. A mismatch overwrites the slot.
        if (!Same(slot.window, window))
        {
            slot.window = window;
            Interpolate<Factor>(slot.window, {slot.pixels, Factor});
        }
#pragma GCC unroll 16
        for (int i = 0; i < Factor * Factor; ++i)
            block.first[i / Factor * block.pitch + i % Factor] = slot.pixels[i];
    }

private:
    static constexpr int kSlotBits = 10;

    struct Slot
    {
        Window window;
        Pixel pixels[Factor * Factor];
    };

    [[gnu::always_inline]] static unsigned SlotOf(const Window& window)
    {
        constexpr std::uint32_t kScatter = 0x9E3779B1;
        std::uint32_t hash = window.centre * kScatter;
#pragma GCC unroll 8
        for (const Pixel pixel : window.ring)
            hash = (hash + pixel) * kScatter;
        // Multiplication carries differences upwards, so the top ten bits are the best mixed ones.
        // They give a slot from 0 to 1023.
        return hash >> (32 - kSlotBits);
    }

    [[gnu::always_inline]] static bool Same(const Window& a, const Window& b)
    {
        Pixel difference = a.centre ^ b.centre;
#pragma GCC unroll 8
        for (int n = 0; n < kNeighbours; ++n)
            difference |= a.ring[n] ^ b.ring[n];
        return difference == 0;
    }

    // For factor 4 a slot has 9 + 16 pixels, or 100 bytes, so the cache takes about 100 KB of the
    // stack in EnlargeBy.
    Slot m_slots[1 << kSlotBits] = {};
};

// Beyond the picture, the pixels of its border repeat.
template <int Factor>
void EnlargeRow(const Pixel* above, const Pixel* row, const Pixel* below, int width, Rows<Pixel> target,
                BlockCache<Factor>& cache)
{
    const auto columnIs = [=](int x, Pixel pixel) {
        return ((above[x] ^ pixel) | (row[x] ^ pixel) | (below[x] ^ pixel)) == 0;
    };
    const auto blockAt = [=](int x) { return Block<Factor>{target.first + x * Factor, target.pitch}; };

    for (int x = 0; x < width;)
    {
        const int left = std::max(x - 1, 0), right = std::min(x + 1, width - 1);
        const Pixel centre = row[x];
        // Nine equal pixels would blend to the centre anyway, as the weights add up to 16. The run
        // below stops short of the last column, which has no column to its right; the outer loop
        // then tests it with right clamped to x itself.
        if (columnIs(x, centre) && columnIs(left, centre) && columnIs(right, centre))
        {
            // Most of a lyric screen is plain, and there only the column that comes into view needs a look.
            do
                blockAt(x++).Fill(centre);
            while (x + 1 < width && columnIs(x + 1, centre));
            continue;
        }
        const Window window{
            centre, {above[left], above[x], above[right], row[right], below[right], below[x], below[left], row[left]}};
        cache.Write(window, blockAt(x++));
    }
}

template <int Factor>
void EnlargeBy(Rows<const Pixel> source, int width, int height, Rows<Pixel> target)
{
    BlockCache<Factor> cache;
    const auto sourceRow = [&](int y) { return source.first + std::clamp(y, 0, height - 1) * source.pitch; };
    for (int y = 0; y < height; ++y)
        EnlargeRow(sourceRow(y - 1), sourceRow(y), sourceRow(y + 1), width,
                   {target.first + y * Factor * target.pitch, target.pitch}, cache);
}

} // namespace

// A factor other than 2 or 3 is taken as 4. The target needs room for width * factor by height *
// factor pixels and must not overlap the source, whose rows are still read as neighbours after
// blocks have been written.
void Enlarge(int factor, Rows<const Pixel> source, int width, int height, Rows<Pixel> target)
{
    (factor == 2 ? EnlargeBy<2> : factor == 3 ? EnlargeBy<3> : EnlargeBy<4>)(source, width, height, target);
}

} // namespace hqx
