#include "FileVersionInfo.h"

#include <platform/base/ByteReader.h>

#include <cstdlib>

namespace
{

// A version resource is a tree of nodes: a length, the length of the value, in the 32-bit form a type, a key of
// zero-terminated characters, then the value and the children, each on a four-byte boundary. The system's lookups
// trust these lengths, so a damaged file could send them past the copy; the tree is checked before they walk it.
constexpr size_t kAlignment = 4;
// The root, a table of strings and the strings in it: a sound tree is not deeper than this.
constexpr int kDeepestNode = 8;
// A node's length is a word, and the system asks for room to convert the tree's texts as well.
constexpr size_t kLongestTree = 0xFFFF;
constexpr size_t kRoom = 2 * kLongestTree + 2 * kAlignment;
// In the 16-bit form the key starts where the 32-bit form keeps the type, a small number. The system reads it as a
// signed character.
constexpr size_t kFormMark = 4;
constexpr signed char kFirstKeyCharacter = ' ';

size_t Aligned(size_t offset)
{
    return (offset + kAlignment - 1) & ~(kAlignment - 1);
}

bool NodeFits(qx::Bytes tree, size_t at, size_t end, bool wide, int depth)
{
    qx::ByteReader reader(tree.first(end));
    reader.Seek(at);
    const size_t length = reader.U16(), valueLength = reader.U16();
    const bool text = wide && reader.U16() != 0;
    const size_t nodeEnd = at + length;
    if (!reader.Ok() || depth > kDeepestNode || nodeEnd > end || nodeEnd < reader.Position())
        return false;

    qx::ByteReader key(tree.first(nodeEnd));
    key.Seek(reader.Position());
    while (key.Ok() && (wide ? key.U16() : key.U8()) != 0)
    {}
    const size_t valueEnd = Aligned(key.Position()) + valueLength * (text ? 2 : 1);
    if (!key.Ok() || (valueLength && valueEnd > nodeEnd))
        return false;
    for (size_t child = Aligned(valueEnd); child < nodeEnd;
         child = Aligned(child + tree[child] + (tree[child + 1] << 8)))
    {
        if (!NodeFits(tree, child, nodeEnd, wide, depth + 1))
            return false;
    }
    return true;
}

bool IsWellFormed(qx::Bytes tree)
{
    const bool wide = tree.size() <= kFormMark || static_cast<signed char>(tree[kFormMark]) < kFirstKeyCharacter;
    return NodeFits(tree, 0, tree.size(), wide, 0);
}

size_t ConversionRoom(qx::Bytes tree)
{
    return 2 * qx::ByteReader(tree).U16() + 2 * kAlignment;
}

} // namespace

CFileVersionInfo::CFileVersionInfo() = default;
CFileVersionInfo::~CFileVersionInfo() = default;

void CFileVersionInfo::Reset()
{
    m_FileInfo = {};
    m_pTranslations = nullptr;
    m_nTranslations = 0;
    m_bValid = FALSE;
    m_pVersionData.reset();
}

bool CFileVersionInfo::ReadResource(LPCSTR path)
{
    const DWORD size = ::GetFileVersionInfoSizeA(path, nullptr);
    // A larger size comes from a resource directory that lies. Zeros after the copy end a tree that was cut off.
    m_pVersionData.reset(size && size <= kRoom ? static_cast<BYTE*>(std::calloc(size, 1)) : nullptr);
    void* value = nullptr;
    UINT length = 0;
    if (!m_pVersionData || !::GetFileVersionInfoA(path, 0, size, m_pVersionData.get()) ||
        !IsWellFormed(qx::AsBytes(m_pVersionData.get(), size)) || !MakeRoomToConvert(size) ||
        !::VerQueryValueA(m_pVersionData.get(), "\\", &value, &length) || length < sizeof m_FileInfo)
        return false;

    m_FileInfo = *static_cast<VS_FIXEDFILEINFO*>(value);
    m_bValid = m_FileInfo.dwSignature == VS_FFI_SIGNATURE;
    if (!m_bValid || !::VerQueryValueA(m_pVersionData.get(), "\\VarFileInfo\\Translation", &value, &length))
        return false;
    m_pTranslations = static_cast<Translation*>(value);
    m_nTranslations = length / sizeof(Translation);
    return true;
}

// The lookup writes converted texts after the tree, into as much room again as the tree takes.
bool CFileVersionInfo::MakeRoomToConvert(size_t size)
{
    const size_t needed = ConversionRoom(qx::AsBytes(m_pVersionData.get(), size));
    if (needed <= size)
        return true;
    auto* const grown = static_cast<BYTE*>(std::realloc(m_pVersionData.get(), needed));
    if (!grown)
        return false;
    m_pVersionData.release();
    m_pVersionData.reset(grown);
    std::fill(grown + size, grown + needed, BYTE{0});
    return true;
}

BOOL CFileVersionInfo::Create(LPCSTR path)
{
    if (!path)
        return FALSE;
    if (ReadResource(path))
        return TRUE;
    Reset();
    return FALSE;
}

BOOL CFileVersionInfo::Create(HMODULE module)
{
    if (!module)
        return FALSE;
    char path[MAX_PATH + 1] = "";
    ::GetModuleFileNameA(module, path, MAX_PATH);
    return Create(path);
}
