// Which blend each part of an enlarged pixel gets. The filters have all the symmetries of a square, so the rules are
// stated for the top-left corner and the top edge, and turned for the others.
#pragma once

#include <array>
#include <cstdint>

namespace hqx
{

// Corners and edges are numbered clockwise from the top-left corner and the top edge.
constexpr int kSides = 4;
constexpr int kNeighbours = 8;

// A neighbourhood is a set of bits. Bit n: neighbour n, clockwise from the top-left one, differs from the centre.
// Bit kNeighbours + n: the two neighbours that touch at corner n differ from each other.
constexpr int kNeighbourhoods = 1 << (kNeighbours + kSides);

constexpr int kWeightBits = 4;
constexpr int kWholeWeight = 1 << kWeightBits;

// Sixteenths of three neighbours of the top-left corner. The centre pixel has the rest.
struct Blend
{
    std::uint8_t diagonal, above, left;
};

struct CornerBlends
{
    Blend twice;
    Blend thrice;
    // The 2 x 2 pixels of the quarter, by row and column.
    Blend fourfold[2][2];
};

struct Plan
{
    const CornerBlends* corners[kSides];
    // For hq3x: the sixteenths that the middle of each edge takes from the neighbour beyond it.
    std::uint8_t edges[kSides];
};

using Plans = std::array<Plan, kNeighbourhoods>;

const Plans& PlansByNeighbourhood();

} // namespace hqx
