// The cipher and its three modes.
#include "Blowfish.h"

#include <algorithm>
#include <cstring>
#include <span>

namespace
{

constexpr int kRounds = 16;
constexpr size_t kBlockBytes = 8;
constexpr size_t kLongestKey = 56;

// Hosts catch a char*, which would miss a const char*.
[[noreturn]] void ThrowText(const char* text)
{
    throw const_cast<char*>(text);
}

// Replaces each block of the input by what `transform` makes of it.
template <class Transform>
void ForEachBlock(const unsigned char* in, unsigned char* out, size_t length, Transform transform)
{
    if (length == 0 || length % kBlockBytes != 0)
        ThrowText("Incorrect buffer length");
    for (size_t at = 0; at < length; at += kBlockBytes)
    {
        unsigned int halves[2];
        std::memcpy(halves, in + at, kBlockBytes);
        SBlock block(__builtin_bswap32(halves[0]), __builtin_bswap32(halves[1]));
        transform(block);
        halves[0] = __builtin_bswap32(block.left);
        halves[1] = __builtin_bswap32(block.right);
        std::memcpy(out + at, halves, kBlockBytes);
    }
}

} // namespace

inline unsigned int CBlowFish::F(unsigned int half) const
{
    return ((m_auiS[0][half >> 24] + m_auiS[1][half >> 16 & 0xFF]) ^ m_auiS[2][half >> 8 & 0xFF]) +
           m_auiS[3][half & 0xFF];
}

// Two rounds at a time, so that the halves need not change places.
void CBlowFish::Encrypt(SBlock& block) const
{
    unsigned int left = block.left ^ m_auiP[0], right = block.right;
#pragma GCC unroll 8
    for (int round = 1; round < kRounds; round += 2)
    {
        right ^= m_auiP[round] ^ F(left);
        left ^= m_auiP[round + 1] ^ F(right);
    }
    block = {right ^ m_auiP[kRounds + 1], left};
}

void CBlowFish::Decrypt(SBlock& block) const
{
    unsigned int left = block.left ^ m_auiP[kRounds + 1], right = block.right;
#pragma GCC unroll 8
    for (int round = kRounds; round > 0; round -= 2)
    {
        right ^= m_auiP[round] ^ F(left);
        left ^= m_auiP[round - 1] ^ F(right);
    }
    block = {right ^ m_auiP[0], left};
}

CBlowFish::CBlowFish(const unsigned char* key, size_t keyLength, const SBlock& chain)
    : m_blkInitChain(chain), m_blkChain(chain)
{
    if (keyLength == 0)
        ThrowText("Incorrect key length");
    keyLength = std::min(keyLength, kLongestKey);
    std::memcpy(m_auiP, scm_auiInitP, sizeof m_auiP);
    std::memcpy(m_auiS, scm_auiInitS, sizeof m_auiS);

    for (size_t byte = 0; byte < sizeof m_auiP; ++byte)
        m_auiP[byte / 4] ^= unsigned{key[byte % keyLength]} << 8 * (3 - byte % 4);

    SBlock block;
    const auto refill = [&](std::span<unsigned int> table) {
        for (size_t i = 0; i < table.size(); i += 2)
        {
            Encrypt(block);
            table[i] = block.left;
            table[i + 1] = block.right;
        }
    };
    refill(m_auiP);
    std::ranges::for_each(m_auiS, refill);
}

void CBlowFish::Encrypt(unsigned char* buffer, size_t length, int mode) const
{
    Encrypt(buffer, buffer, length, mode);
}

void CBlowFish::Decrypt(unsigned char* buffer, size_t length, int mode) const
{
    Decrypt(buffer, buffer, length, mode);
}

void CBlowFish::Encrypt(const unsigned char* in, unsigned char* out, size_t length, int mode) const
{
    ForEachBlock(in, out, length, [this, mode, chain = m_blkChain](SBlock& block) mutable {
        if (mode == CBC)
            Encrypt(block ^= chain);
        else if (mode == CFB)
        {
            Encrypt(chain);
            block ^= chain;
        }
        else
            return Encrypt(block);
        chain = block;
    });
}

void CBlowFish::Decrypt(const unsigned char* in, unsigned char* out, size_t length, int mode) const
{
    ForEachBlock(in, out, length, [this, mode, chain = m_blkChain](SBlock& block) mutable {
        SBlock previous = std::exchange(chain, block);
        if (mode == CFB)
            Encrypt(previous);
        else
            Decrypt(block);
        if (mode == CBC || mode == CFB)
            block ^= previous;
    });
}
