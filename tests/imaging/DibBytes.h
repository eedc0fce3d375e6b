// Small pictures written out as numbers.
#pragma once

#include <support/Support.h>

#include <quillex/quillex.h>

#include <algorithm>
#include <vector>

namespace test
{

using Levels = std::vector<int>;

// Each level, row by row from the top, fills all the bytes of its pixel.
inline CDib FromLevels(WORD bitCount, int width, const Levels& levels)
{
    CDib picture;
    picture.Create(bitCount, width, int(levels.size()) / width);
    for (int i = 0; i < std::ssize(levels); ++i)
        std::fill_n(picture.GetPixelAddress(i % width, i / width), bitCount / 8, levels[i]);
    return picture;
}

inline CDib Uniform(WORD bitCount, int width, int height, int level)
{
    return FromLevels(bitCount, width, Levels(width * height, level));
}

// One byte of each pixel.
inline Levels LevelsOf(const CDib& picture, int byte = 0)
{
    Levels levels;
    for (int y = 0; y < picture.GetHeight(); ++y)
        for (int x = 0; x < picture.GetWidth(); ++x)
            levels.push_back(picture.GetPixelAddress(x, y)[byte]);
    return levels;
}

inline int CountLevel(const CDib& mask, int level)
{
    return std::ranges::count(LevelsOf(mask), level);
}

} // namespace test
