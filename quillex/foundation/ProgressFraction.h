#pragma once

namespace qx
{

// How far a position is through a range; 0 for a range that is empty or reversed.
inline double ProgressFraction(int position, int lower, int upper)
{
    return upper > lower ? (double(position) - lower) / (double(upper) - lower) : 0.0;
}

} // namespace qx
