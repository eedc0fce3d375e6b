// The hq2x, hq3x and hq4x pixel-art filters, for 32-bit pixels.
#pragma once

#include <cstddef>
#include <cstdint>

namespace hqx
{

constexpr int kLeastFactor = 2;
constexpr int kMostFactor = 4;
constexpr std::uint32_t kColourMask = 0xFFFFFF;

// Y << 16 | U << 8 | V for every colour 0xRRGGBB. It must be filled before anything is enlarged.
extern std::uint32_t g_yuvTable[kColourMask + 1];

void ComputeYuvTable();

// The pitch is in pixels, from a row to the next, and may be negative.
template <class Pixel>
struct Rows
{
    Pixel* first;
    std::ptrdiff_t pitch;
};

// Width and height are the source's. The fourth byte is blended like the colours, but never compared.
void Enlarge(int factor, Rows<const std::uint32_t> source, int width, int height, Rows<std::uint32_t> target);

} // namespace hqx
