// Thumbprints: one bit for each pixel of the window, at every 20 seconds of a song, in BitMagic's serialised form.
#include "MaskPlayer.h"
#include "ThumbprintReader.h"

#include <bm/bm.h>
#include <bm/bmserial.h>

using namespace CDG;

namespace
{

using Bits = bm::bvector<>;

// Stored thumbprints depend on this step, and on the bits going row by row from the top left.
constexpr int kPacksPerSnapshot = 20 * kPacksPerSecond;
constexpr Bits::size_type kBitsPerSnapshot = kWindowWidth * kWindowHeight;

Bits CollectSnapshots(MaskPlayer& player)
{
    Bits bits;
    Bits::size_type next = 0;
    while (player.ReadPack())
    {
        if (player.PackCounts())
            player.ProcessCommand(player.Pack());
        if (player.PacksRead() % kPacksPerSnapshot != 0 || next > bm::id_max - kBitsPerSnapshot)
            continue;
        player.Mask().ForEach(WindowRect(), [&](BYTE level, int, int) {
            if (level)
                bits.set(next);
            ++next;
        });
    }
    bits.resize(next);
    return bits;
}

} // namespace

bool CCDGScanner::GetCDGThumbprint(const char* name, BYTE*& buffer, int& size)
{
    MaskPlayer player;
    if (!player.Open(name))
        return false;

    Bits bits = CollectSnapshots(player);
    Bits::statistics statistics;
    bits.optimize(nullptr, Bits::opt_compress);
    bits.calc_stat(&statistics);
    auto serialised = std::make_unique<BYTE[]>(statistics.max_serialize_mem);
    size = bm::serializer<Bits>().serialize(bits, serialised.get(), statistics.max_serialize_mem);
    buffer = serialised.release();
    return true;
}

int CCDGScanner::GetCDGThumbprintDiff(const BYTE* first, int firstSize, const BYTE* second, int secondSize)
{
    if (!first || !second || firstSize < 0 || secondSize < 0)
        return -1;
    return CompareThumbprints(qx::AsBytes(first, firstSize), qx::AsBytes(second, secondSize));
}
