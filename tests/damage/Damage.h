// Feeds readers of outside bytes with cut-off and mutated copies of good inputs. Each case has a deadline, the heaps
// are checked after it, and an allocation larger than any good input needs is refused and fails it, so that one sized
// by a damaged length shows where it is made. A case that crashes or hangs names its reader and number, and its
// bytes are kept in damage-case.bin beside the program.
#pragma once

#include <support/Support.h>

#include <functional>
#include <string>
#include <vector>

namespace damage
{

struct Plan
{
    // Mutated inputs made from each seed, beside its cut-off ones.
    int mutations;
    // Texts that the mutations also insert, such as the markup's brackets.
    std::vector<std::string> tokens = {};
    // More than any of the small inputs needs; what a damaged length field asks for is larger.
    size_t largestAllocation = 64u << 20;
};

// Every cut-off copy of the seed that is worth a try: each length up to 64 bytes, then 64 spread over the rest, and
// the last few.
std::vector<std::string> CutOff(const std::string& seed);

// A copy with one to three damages: flipped bits, bytes set to 0x00, 0x7F, 0x80 or 0xFF, runs inserted or deleted,
// a slice repeated, a token inserted, or a length field made huge. The same random state gives the same copy.
std::string Mutated(const std::string& seed, const std::vector<std::string>& tokens, unsigned& state);

// Feeds read with each seed, which it must take as good (read gives true), and with its cut-off and mutated copies.
// The reader is to answer with the failure that it documents, so read catches that; anything else that it throws
// fails the case. Gives the number of cases.
int Feed(const char* reader, const std::vector<std::string>& seeds, const Plan& plan,
         const std::function<bool(const std::string&)>& read);

// Bytes that end where a page that may not be touched begins, so that a read or write past them crashes at once.
// Text ends with its terminating zero there.
class Guarded
{
public:
    explicit Guarded(const std::string& bytes, bool text = false);
    Guarded(const Guarded&) = delete;
    ~Guarded();

    const BYTE* data() const { return m_data; }
    BYTE* data() { return m_data; }
    const char* text() const { return reinterpret_cast<const char*>(m_data); }
    size_t size() const { return m_size; }

private:
    void* m_block = nullptr;
    BYTE* m_data = nullptr;
    size_t m_size = 0;
};

} // namespace damage
