#include "Pack.h"

#include <cstring>

namespace
{

// The symbols lie in the object as they do in a file, so they can be moved as one block.
BYTE* SymbolsOf(const CCDGEmulatorPack& pack)
{
    static_assert(sizeof pack == sizeof(void*) + CDG::kPackBytes);
    return reinterpret_cast<BYTE*>(const_cast<CCDGEmulatorPack*>(&pack)) + sizeof(void*);
}

} // namespace

CCDGEmulatorPack::CCDGEmulatorPack(const BYTE* source)
{
    Clear();
    GetFromMem(source);
}

CCDGEmulatorPack::~CCDGEmulatorPack() = default;

void CCDGEmulatorPack::Clear()
{
    std::memset(SymbolsOf(*this), 0, CDG::kPackBytes);
}

void CCDGEmulatorPack::GetFromMem(const BYTE* source)
{
    if (!source)
        return;
    // Four symbols at a time, straight into place: a copy masked in memory would be read back before it is written.
    BYTE* const symbols = SymbolsOf(*this);
    for (size_t at = 0; at < CDG::kPackBytes; at += sizeof(DWORD))
    {
        DWORD four;
        std::memcpy(&four, source + at, sizeof four);
        four &= CDG::kSymbolMask * 0x01010101u;
        std::memcpy(symbols + at, &four, sizeof four);
    }
}

void CCDGEmulatorPack::GetMem(BYTE* target) const
{
    std::memcpy(target, SymbolsOf(*this), CDG::kPackBytes);
}
