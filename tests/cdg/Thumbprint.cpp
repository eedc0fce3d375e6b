/*
 * Checks GetCDGThumbprintDiff against BitMagic itself and against damaged input. Shapes builds bit
 * vectors, Serialised stores them at several compression levels, and the difference must equal the
 * bit count of BitMagic's own XOR. For cut-off and random bytes, AgainstAnInaccessiblePage puts
 * the input directly before memory that cannot be read, so that a read past the end faults instead
 * of going unnoticed.
 */
#include "Songs.h"

#include <bm/bm.h>
#include <bm/bmserial.h>

#include <random>

namespace
{

using Bits = bm::bvector<>;
using Stored = std::vector<BYTE>;

// Takes a copy, as optimize changes how the blocks are held. The order matters: the statistics
// must describe the optimised vector, because max_serialize_mem sizes the buffer, and the last
// resize cuts it to the bytes written.
Stored Serialised(Bits bits, unsigned level)
{
    Bits::statistics statistics;
    bits.optimize(nullptr, Bits::opt_compress);
    bits.calc_stat(&statistics);
    Stored stored(statistics.max_serialize_mem);
    bm::serializer<Bits> serializer;
    serializer.set_compression_level(level);
    stored.resize(serializer.serialize(bits, stored.data(), stored.size()));
    return stored;
}

int Difference(const Stored& first, const Stored& second)
{
    return CCDGScanner::GetCDGThumbprintDiff(first.data(), first.size(), second.data(), second.size());
}

// Vectors whose blocks BitMagic writes in each of its forms.
std::vector<Bits> Shapes()
{
    std::mt19937 random(7);
    const auto sprinkled = [&](Bits::size_type size, unsigned every) {
        Bits bits;
        // The steps are 1 to every bits long, so 3 sets about half of the bits and 3000 leaves
        // some 1,500 between two set ones.
        for (Bits::size_type bit = 0; bit < size; bit += 1 + random() % every)
            bits.set(bit);
        bits.resize(size);
        return bits;
    };
    const auto runs = [&](Bits::size_type size, unsigned length) {
        Bits bits;
        // For a length of 20, starts lie 40 to 59 bits apart and runs have 11 to 20 bits, so runs
        // never touch. The length must be at least 2, or the last remainder would divide by zero.
        for (Bits::size_type bit = random() % length; bit + length < size; bit += 2 * length + random() % length)
            bits.set_range(bit, bit + length - 1 - random() % (length / 2));
        bits.resize(size);
        return bits;
    };
    // BitMagic keeps its bits in blocks of 65,536, so 663,552 bits take ten whole blocks and part
    // of an eleventh.
    std::vector<Bits> shapes = {Bits(),
                                Bits(55'296),
                                sprinkled(663'552, 3),
                                sprinkled(663'552, 40),
                                sprinkled(663'552, 3000),
                                sprinkled(200, 5),
                                runs(663'552, 20),
                                runs(663'552, 300),
                                runs(663'552, 9000)};
    Bits single;
    // Bit 70,000 is in the second block, behind an empty first one.
    single.set(70'000);
    Bits full;
    // Five full blocks and 100 bits of a sixth.
    full.set_range(0, 5 * 65'536 + 99);
    Bits inverted;
    inverted.set_range(0, 663'551);
    for (int i = 0; i < 200; ++i)
        inverted.set(random() % 663'552, false);
    Bits words;
    // Only the second block is used. Each 64 bits begin with a run of 25 to 32 and end with at
    // least 32 zeros, so filled and empty 32-bit words alternate.
    for (unsigned bit = 65'536; bit < 2 * 65'536; bit += 64)
        words.set_range(bit, bit + 31 - random() % 8);
    Bits mixed = runs(663'552, 40);
    mixed |= sprinkled(663'552, 500);
    shapes.insert(shapes.end(), {single, full, inverted, words, mixed});
    return shapes;
}

TEST(Thumbprints, CountDifferencesAsBitMagicDoesForEveryFormItWrites)
{
    const std::vector<Bits> shapes = Shapes();
    for (const unsigned level : {1u, 3u, 4u, 5u})
    {
        for (size_t i = 0; i < shapes.size(); ++i)
        {
            // The step of 3 keeps it to 14 x 5 pairs a level, while i still goes through all the
            // shapes.
            for (size_t j = 0; j < shapes.size(); j += 3)
            {
                const int expected = static_cast<int>((shapes[i] ^ shapes[j]).count());
                EXPECT_EQ(Difference(Serialised(shapes[i], level), Serialised(shapes[j], level)), expected)
                    << level << ' ' << i << ' ' << j;
            }
        }
    }
}

// Bytes that end where readable memory ends.
class AgainstAnInaccessiblePage
{
public:
    AgainstAnInaccessiblePage()
    {
        SYSTEM_INFO system;
        ::GetSystemInfo(&system);
        m_page = system.dwPageSize;
        m_memory = static_cast<BYTE*>(::VirtualAlloc(nullptr, 2 * kPages * m_page, MEM_COMMIT, PAGE_READWRITE));
        // The upper 16 pages become unreadable, and the lower 16 stay open for Place.
        DWORD previous = 0;
        ::VirtualProtect(m_memory + kPages * m_page, kPages * m_page, PAGE_NOACCESS, &previous);
    }
    ~AgainstAnInaccessiblePage() { ::VirtualFree(m_memory, 0, MEM_RELEASE); }

    // There is room for one input of at most 16 pages, and the next call writes over it. For a
    // count of 0 the result points at the first unreadable byte, so reading even one byte would
    // fault.
    const BYTE* Place(const BYTE* bytes, size_t count)
    {
        BYTE* const start = m_memory + kPages * m_page - count;
        std::copy_n(bytes, count, start);
        return start;
    }

private:
    static constexpr DWORD kPages = 16;
    DWORD m_page = 0;
    BYTE* m_memory = nullptr;
};

TEST(Thumbprints, GiveMinusOneForCutOffOrRandomBytes)
{
    const test::TempFolder folder;
    test::WriteBytes(folder / "song.cdg", demo::MakeLyricSong(65));
    BYTE* buffer = nullptr;
    int size = 0;
    ASSERT_TRUE(CCDGScanner::GetCDGThumbprint(folder / "song.cdg", buffer, size));
    const Stored thumbprint(buffer, buffer + size);
    delete[] buffer;
    // Makes sure that the thumbprint has real content; a nearly empty one would make the cuts
    // below say little.
    ASSERT_GT(Difference(thumbprint, Serialised(Bits(), 5)), 1000);

    AgainstAnInaccessiblePage memory;
    // Each length from 0 to the whole is tried on both sides, and the full length is the control
    // that must give 0.
    for (int cut = 0; cut <= size; ++cut)
    {
        const BYTE* const placed = memory.Place(thumbprint.data(), cut);
        EXPECT_EQ(CCDGScanner::GetCDGThumbprintDiff(placed, cut, thumbprint.data(), size), cut == size ? 0 : -1) << cut;
        EXPECT_EQ(CCDGScanner::GetCDGThumbprintDiff(thumbprint.data(), size, placed, cut), cut == size ? 0 : -1) << cut;
    }
    EXPECT_EQ(CCDGScanner::GetCDGThumbprintDiff(nullptr, 0, thumbprint.data(), size), -1);
    // Hosts may have kept the whole buffer that they were given, with whatever lies after the end of the vector.
    Stored padded = thumbprint;
    const std::string after = test::RandomBytes(200, 1);
    padded.insert(padded.end(), after.begin(), after.end());
    EXPECT_EQ(Difference(padded, thumbprint), 0);

    for (unsigned seed = 0; seed < 2000; ++seed)
    {
        const std::string random = test::RandomBytes(1 + seed % 300, seed);
        const BYTE* const placed = memory.Place(reinterpret_cast<const BYTE*>(random.data()), random.size());
        // Random bytes may happen to form a valid vector, so a count is accepted as well as -1;
        // the point is that no read goes past the end.
        EXPECT_GE(CCDGScanner::GetCDGThumbprintDiff(placed, random.size(), thumbprint.data(), size), -1);
    }
}

} // namespace
