#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <span>
#include <type_traits>

namespace qx
{

using Bytes = std::span<const std::uint8_t>;

inline Bytes AsBytes(const void* data, std::size_t size)
{
    return {static_cast<const std::uint8_t*>(data), size};
}

// The checked reader for bytes that come from outside. A step past the end yields zeros or an empty span and makes
// Ok() false for good, so a parser may read a whole record and check once. Counts are 64-bit so that a product of
// two stored 32-bit numbers cannot wrap on its way in.
class ByteReader
{
public:
    explicit ByteReader(Bytes bytes) : m_bytes(bytes) {}

    bool Ok() const { return m_ok; }
    std::size_t Size() const { return m_bytes.size(); }
    std::size_t Position() const { return m_position; }
    std::size_t Remaining() const { return m_bytes.size() - m_position; }
    bool AtEnd() const { return Remaining() == 0; }
    Bytes Rest() const { return m_bytes.subspan(m_position); }

    bool Seek(std::uint64_t position)
    {
        m_ok = m_ok && position <= m_bytes.size();
        m_position = m_ok ? static_cast<std::size_t>(position) : m_bytes.size();
        return m_ok;
    }

    bool Skip(std::uint64_t count) { return Seek(count <= Remaining() ? m_position + count : UINT64_MAX); }

    Bytes Take(std::uint64_t count)
    {
        const std::size_t start = m_position;
        return Skip(count) ? m_bytes.subspan(start, m_position - start) : Bytes{};
    }

    // A number or record as it lies in memory, that is, little-endian.
    template <class T>
    T Read()
    {
        static_assert(std::is_trivially_copyable_v<T>);
        T value{};
        if (const Bytes bytes = Take(sizeof(T)); !bytes.empty())
            std::memcpy(&value, bytes.data(), sizeof(T));
        return value;
    }

    std::uint8_t U8() { return Read<std::uint8_t>(); }
    std::uint16_t U16() { return Read<std::uint16_t>(); }
    std::uint32_t U32() { return Read<std::uint32_t>(); }
    std::uint16_t U16BigEndian() { return __builtin_bswap16(U16()); }
    std::uint32_t U32BigEndian() { return __builtin_bswap32(U32()); }

private:
    Bytes m_bytes;
    std::size_t m_position = 0;
    bool m_ok = true;
};

} // namespace qx
