#include "hqx.h"

namespace hqx
{

std::uint32_t g_yuvTable[kColourMask + 1];

namespace
{

constexpr int kLevels = 256;
constexpr int kChromaZero = 128;
constexpr int kThousand = 1000;

// The table is defined by truncated sums of doubles. Integers are quicker and give the same, except where the true sum
// is a whole number: there the rounding of the doubles decides.
template <int Red, int Green, int Blue>
int Component(int r, int g, int b)
{
    const int thousandths = Red * r + Green * g + Blue * b;
    if (thousandths % kThousand != 0)
        return thousandths / kThousand;
    constexpr double kUnit = kThousand;
    return static_cast<int>(Red / kUnit * r + Green / kUnit * g + Blue / kUnit * b);
}

std::uint32_t PackedYuv(int r, int g, int b)
{
    const int y = Component<299, 587, 114>(r, g, b);
    const int u = Component<-169, -331, 500>(r, g, b) + kChromaZero;
    const int v = Component<500, -419, -81>(r, g, b) + kChromaZero;
    return y << 16 | u << 8 | v;
}

} // namespace

void ComputeYuvTable()
{
    // The published table stops short of white, and the processes that share it expect that.
    for (std::uint32_t colour = 0; colour < kColourMask; ++colour)
        g_yuvTable[colour] = PackedYuv(colour >> 16, (colour >> 8) % kLevels, colour % kLevels);
    g_yuvTable[kColourMask] = 0;
}

} // namespace hqx
