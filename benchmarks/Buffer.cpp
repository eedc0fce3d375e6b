/*
 * Measures how fast 4 KB blocks pass through CCyclicBuffer.
 */
#include "Benchmark.h"

#include <quillex/foundation/Buffer.h>

int main()
{
    constexpr int kBlock = 4096;
    constexpr int kBlocks = 64 * 1024;
    CCyclicBuffer ring(10 * kBlock + 1);
    BYTE block[kBlock] = {};
    const double seconds = bench::BestSeconds(3, [&] {
        for (int i = 0; i < kBlocks; ++i)
        {
            ring.Write(block, kBlock);
            ring.SetCurPos(0);
            ring.Read(block, kBlock);
            // Releasing each block as soon as it is read keeps the ring from filling over the
            // 65,536 rounds.
            ring.ReleaseFromFront(kBlock);
        }
    });
    bench::Report("Ring buffer, 4 KB blocks in and out", kBlock / 1e6 * kBlocks / seconds, "MB/s");
}
