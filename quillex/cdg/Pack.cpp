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
    DWORD words[CDG::kPackBytes / sizeof(DWORD)];
    std::memcpy(words, source, sizeof words);
    for (DWORD& word : words)
        word &= CDG::kSymbolMask * 0x01010101u;
    std::memcpy(SymbolsOf(*this), words, sizeof words);
}

void CCDGEmulatorPack::GetMem(BYTE* target) const
{
    std::memcpy(target, SymbolsOf(*this), CDG::kPackBytes);
}
