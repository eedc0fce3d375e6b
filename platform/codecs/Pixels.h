// Ways of packing pixels that several formats share.
#pragma once

#include "Bitmap.h"

#include <platform/base/ByteReader.h>

namespace codecs
{

constexpr RGBQUAD kBlack{0, 0, 0, CBmp::kOpaque};
constexpr RGBQUAD kWhite{255, 255, 255, CBmp::kOpaque};

constexpr RGBQUAD Colour(BYTE red, BYTE green, BYTE blue, BYTE alpha = CBmp::kOpaque)
{
    return {blue, green, red, alpha};
}

// A level of 0 to most, as one of 0 to 255.
constexpr BYTE ScaleToByte(unsigned level, unsigned most)
{
    return (level * 255 + most / 2) / most;
}

// Five bits each, with blue the lowest.
RGBQUAD From555(unsigned word);

constexpr bool IsIndexDepth(int bits)
{
    return bits == 1 || bits == 2 || bits == 4 || bits == 8;
}

// The leftmost pixel lies in the highest bits of a byte.
inline BYTE IndexAt(qx::Bytes row, int bits, unsigned x)
{
    return row[x * bits / 8] >> (8 - bits - x * bits % 8) & ((1 << bits) - 1);
}

// Raises an error when the row is too short.
void UnpackIndices(qx::Bytes row, int bits, CBmp& bitmap, int y);

void MakeOpaque(CBmp& bitmap);
// For formats where the fourth byte is alpha in some files and zero padding in others.
void GuessWhetherAlphaIsMeant(CBmp& bitmap);

} // namespace codecs
