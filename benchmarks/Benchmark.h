#pragma once

#include <algorithm>
#include <chrono>
#include <cstdio>

namespace bench
{

// The shortest of several runs, which is the one that other work on the machine has disturbed least.
template <class Action>
double BestSeconds(int runs, Action&& action)
{
    std::chrono::duration<double> best = std::chrono::hours(1);
    for (int run = 0; run < runs; ++run)
    {
        const auto start = std::chrono::steady_clock::now();
        action();
        best = std::min<decltype(best)>(best, std::chrono::steady_clock::now() - start);
    }
    return best.count();
}

inline void Report(const char* what, double value, const char* unit)
{
    std::printf("%-64s %12.3f %s\n", what, value, unit);
}

// A figure with a target. Falling short is reported, and is no error.
inline void Report(const char* what, double value, const char* unit, const char* target, bool met)
{
    std::printf("%-64s %12.3f %s (target %s: %s)\n", what, value, unit, target, met ? "met" : "MISSED");
}

} // namespace bench
