// Where the entries and the directory of an archive lie, and whether they keep apart.
#include "ZipItemReader.h"

#include <algorithm>

namespace
{

constexpr DWORD kEndSignature = 0x06054B50;
constexpr DWORD kEnd64LocatorSignature = 0x07064B50;
constexpr DWORD kEnd64Signature = 0x06064B50;
constexpr DWORD kDirectorySignature = 0x02014B50;
constexpr ULONGLONG kEndBytes = 22;
constexpr ULONGLONG kLongestComment = 0xFFFF;
constexpr ULONGLONG kEnd64LocatorBytes = 20;
constexpr ULONGLONG kEnd64Bytes = 56;

// Of the end records: the disk numbers and the entry counts come before the directory's size and offset.
constexpr ULONGLONG kEndSizeOffset = 12;
constexpr ULONGLONG kEnd64LocatorOffsetOffset = 8;
constexpr ULONGLONG kEnd64SizeOffset = 40;

constexpr WORD kLargeValuesBlock = 0x0001;

#pragma pack(push, 1)
struct DirectoryRecord
{
    DWORD signature;
    WORD versionMadeBy;
    ZipEntryFields fields;
    WORD commentLength;
    WORD firstDisk;
    WORD internalAttributes;
    DWORD externalAttributes;
    DWORD localOffset;
};
#pragma pack(pop)

// One read brings in this much at most, unless a single record is longer.
constexpr size_t kBufferBytes = 65536;

// Reads records at rising offsets through one buffer: records that lie close together cost one read between them,
// and one that lies far ahead costs no more than its own bytes.
class ForwardReader
{
public:
    explicit ForwardReader(CFile& source) : m_source(source) {}

    // The count bytes at the offset, read together with what follows up to `until` as far as the buffer allows;
    // empty where the source ends first.
    qx::Bytes Read(ULONGLONG at, size_t count, ULONGLONG until)
    {
        if (at < m_start || at + count > m_start + m_buffer.size())
        {
            const ULONGLONG wanted = until > at ? until - at : 0;
            m_buffer.resize(static_cast<size_t>(std::clamp<ULONGLONG>(wanted, count, std::max(count, kBufferBytes))));
            m_source.Seek(at, CFile::begin);
            m_buffer.resize(m_source.Read(m_buffer.data(), static_cast<UINT>(m_buffer.size())));
            m_start = at;
        }
        if (at + count > m_start + m_buffer.size())
            return {};
        return qx::Bytes(m_buffer).subspan(static_cast<size_t>(at - m_start), count);
    }

private:
    CFile& m_source;
    std::vector<BYTE> m_buffer;
    ULONGLONG m_start = 0;
};

// What the directory says of an entry, in the form that the local header is compared with.
struct Listed
{
    ULONGLONG localOffset;
    unz_file_info64 entry;
};

// The 64-bit sizes and offset stand in the extra field, each only where the 32-bit field is full.
bool ReadLargeValues(qx::Bytes extraField, Listed& listed)
{
    qx::ByteReader blocks(extraField);
    while (blocks.Remaining() >= 2 * sizeof(WORD))
    {
        const WORD id = blocks.U16();
        qx::ByteReader block(blocks.Take(blocks.U16()));
        if (!blocks.Ok() || id != kLargeValuesBlock)
            continue;
        for (ZPOS64_T* value : {&listed.entry.uncompressed_size, &listed.entry.compressed_size, &listed.localOffset})
        {
            if (*value == kZipLargeValue)
                *value = block.Read<std::uint64_t>();
        }
        return block.Ok();
    }
    return true;
}

} // namespace

struct ZipItemReader::Directory
{
    // The offsets of where the directory is, and of where the end record says it is; the difference is what lies
    // before the archive (a self-extractor's program, say), and it shifts every offset that the directory gives.
    ULONGLONG begin, statedBegin, size;
};

// The directory ends where the end record starts, or the 64-bit end record where there is one. minizip, which lists
// the entries, takes the last end record in the file, and so does this.
std::optional<ZipItemReader::Directory> ZipItemReader::FindDirectory()
{
    const ULONGLONG length = m_source->GetLength();
    const ULONGLONG tailStart = length > kEndBytes + kLongestComment ? length - kEndBytes - kLongestComment : 0;
    std::vector<BYTE> tail(static_cast<size_t>(length - tailStart));
    m_source->Seek(tailStart, CFile::begin);
    if (tail.size() < kEndBytes || m_source->Read(tail.data(), tail.size()) != tail.size())
        return std::nullopt;

    for (size_t at = tail.size() - kEndBytes + 1; at-- > 0;)
    {
        qx::ByteReader end(qx::Bytes(tail).subspan(at));
        if (end.U32() != kEndSignature)
            continue;
        end.Seek(kEndSizeOffset);
        ULONGLONG size = end.U32(), statedBegin = end.U32(), endAt = tailStart + at;

        qx::ByteReader locator(qx::Bytes(tail).subspan(at >= kEnd64LocatorBytes ? at - kEnd64LocatorBytes : at));
        if (at >= kEnd64LocatorBytes && locator.U32() == kEnd64LocatorSignature)
        {
            locator.Seek(kEnd64LocatorOffsetOffset);
            const ULONGLONG end64At = locator.Read<std::uint64_t>();
            BYTE record[kEnd64Bytes];
            if (end64At > length - kEnd64Bytes)
                return std::nullopt;
            m_source->Seek(end64At, CFile::begin);
            qx::ByteReader end64(qx::AsBytes(record, m_source->Read(record, sizeof record)));
            if (end64.U32() != kEnd64Signature)
                return std::nullopt;
            end64.Seek(kEnd64SizeOffset);
            size = end64.Read<std::uint64_t>();
            statedBegin = end64.Read<std::uint64_t>();
            endAt = end64At;
            if (!end64.Ok())
                return std::nullopt;
        }
        if (size > endAt || statedBegin > endAt - size)
            return std::nullopt;
        return Directory{endAt - size, statedBegin, size};
    }
    return std::nullopt;
}

// One pass over the directory and one over the local headers in the order in which they lie, so that an archive of
// many entries costs about one reading of its directory.
ZipResult ZipItemReader::CheckLayout()
{
    const std::optional<Directory> directory = FindDirectory();
    if (!directory)
        return kZipCorrupt;
    const ULONGLONG shift = directory->begin - directory->statedBegin,
                    directoryEnd = directory->begin + directory->size;
    ForwardReader source(*m_source);

    std::vector<Listed> entries;
    entries.reserve(static_cast<size_t>(std::min<ULONGLONG>(m_count, directory->size / sizeof(DirectoryRecord))));
    for (ULONGLONG at = directory->begin; entries.size() < static_cast<size_t>(m_count);)
    {
        qx::ByteReader fixed(source.Read(at, sizeof(DirectoryRecord), directoryEnd));
        const auto record = fixed.Read<DirectoryRecord>();
        const ZipEntryFields& fields = record.fields;
        const ULONGLONG extraAt = at + sizeof record + fields.nameLength;
        if (!fixed.Ok() || record.signature != kDirectorySignature)
            return kZipCorrupt;
        at = extraAt + fields.extraLength + record.commentLength;
        if (at > directoryEnd)
            return kZipCorrupt;

        Listed& listed = entries.emplace_back(Listed{.localOffset = record.localOffset});
        listed.entry.flag = fields.flags;
        listed.entry.compression_method = fields.method;
        listed.entry.crc = fields.crc;
        listed.entry.compressed_size = fields.compressedSize;
        listed.entry.uncompressed_size = fields.uncompressedSize;
        listed.entry.size_filename = fields.nameLength;
        if (!ReadLargeValues(source.Read(extraAt, fields.extraLength, directoryEnd), listed) ||
            listed.localOffset > directory->statedBegin || listed.entry.compressed_size > directory->begin)
            return kZipCorrupt;
    }

    std::ranges::sort(entries, {}, &Listed::localOffset);
    ULONGLONG covered = 0;
    for (auto next = entries.begin(), ahead = next; next != entries.end(); ++next)
    {
        const ULONGLONG at = next->localOffset + shift;
        // The headers that follow within one buffer's reach come in with this one.
        ahead = std::max(ahead, next);
        while (ahead + 1 != entries.end() &&
               (ahead + 1)->localOffset + sizeof(ZipLocalHeader) <= next->localOffset + kBufferBytes)
            ++ahead;
        qx::ByteReader header(
            source.Read(at, sizeof(ZipLocalHeader), ahead->localOffset + shift + sizeof(ZipLocalHeader)));
        const auto local = header.Read<ZipLocalHeader>();
        if (at < covered || !header.Ok() || !MatchesZipLocalHeader(local, next->entry))
            return kZipCorrupt;
        covered = at + sizeof local + local.fields.nameLength + local.fields.extraLength + next->entry.compressed_size;
        if (covered > directory->begin)
            return kZipCorrupt;
    }
    return kZipOk;
}
