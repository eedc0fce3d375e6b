// Where the entries and the directory of an archive lie, and whether they keep apart.
#include "ZipItemReader.h"

#include <algorithm>
#include <climits>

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
constexpr ULONGLONG kEndCountOffset = 10;
constexpr ULONGLONG kEnd64LocatorOffsetOffset = 8;
constexpr ULONGLONG kEnd64CountOffset = 32;

constexpr WORD kLargeValuesBlock = 0x0001;
constexpr WORD kEncrypted = 0x0001;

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
    std::string name;
};

// A stored entry holds its bytes as they are: where its sizes differ, a reader that trusts one of them gives a
// part of the data for the whole, or data that the checksum never saw.
bool HasHonestSizes(const unz_file_info64& entry)
{
    return entry.compression_method != Z_NO_COMPRESSION || (entry.flag & kEncrypted) ||
           entry.compressed_size == entry.uncompressed_size;
}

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
    // The number of records that the end record gives.
    ULONGLONG count;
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
        end.Seek(kEndCountOffset);
        ULONGLONG count = end.U16(), size = end.U32(), statedBegin = end.U32(), endAt = tailStart + at;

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
            end64.Seek(kEnd64CountOffset);
            count = end64.Read<std::uint64_t>();
            size = end64.Read<std::uint64_t>();
            statedBegin = end64.Read<std::uint64_t>();
            endAt = end64At;
            if (!end64.Ok())
                return std::nullopt;
        }
        if (size > endAt || statedBegin > endAt - size)
            return std::nullopt;
        return Directory{endAt - size, statedBegin, size, count};
    }
    return std::nullopt;
}

namespace
{

// Walks the directory's records from its start, at most `limit` of them, and hands each to `visit` with its name,
// its extra field and its offset within the directory. False where a record is damaged, runs past the directory,
// or `visit` refuses it.
template <class Visit>
bool WalkRecords(ForwardReader& source, const ZipItemReader::Directory& directory, ULONGLONG limit, Visit visit)
{
    const ULONGLONG directoryEnd = directory.begin + directory.size;
    for (ULONGLONG at = directory.begin, walked = 0; at < directoryEnd && walked < limit; ++walked)
    {
        qx::ByteReader fixed(source.Read(at, sizeof(DirectoryRecord), directoryEnd));
        const auto record = fixed.Read<DirectoryRecord>();
        const ZipEntryFields& fields = record.fields;
        const ULONGLONG nameAt = at + sizeof record, extraAt = nameAt + fields.nameLength,
                        next = extraAt + fields.extraLength + record.commentLength;
        if (!fixed.Ok() || record.signature != kDirectorySignature || next > directoryEnd)
            return false;
        const qx::Bytes name = source.Read(nameAt, fields.nameLength + fields.extraLength, directoryEnd);
        if (name.size() != size_t{fields.nameLength} + fields.extraLength ||
            !visit(record, std::string_view(reinterpret_cast<const char*>(name.data()), fields.nameLength),
                   name.subspan(fields.nameLength), at - directory.begin))
            return false;
        at = next;
    }
    return true;
}

Listed ListedFrom(const DirectoryRecord& record, std::string_view name)
{
    const ZipEntryFields& fields = record.fields;
    Listed listed{.localOffset = record.localOffset, .name = std::string(name)};
    listed.entry.flag = fields.flags;
    listed.entry.compression_method = fields.method;
    listed.entry.crc = fields.crc;
    listed.entry.compressed_size = fields.compressedSize;
    listed.entry.uncompressed_size = fields.uncompressedSize;
    listed.entry.size_filename = fields.nameLength;
    return listed;
}

} // namespace

// UnZip reads every record within the directory's size, and checks their number against the end record's only
// modulo 65,536; minizip lists as many as the end record counts. So the whole directory is walked by its size, and
// a record that the count leaves out makes the archive one that the two would read differently.
// Then one pass over the local headers in the order in which they lie, so that an archive of many entries costs
// about one reading of its directory.
ZipResult ZipItemReader::CheckLayout()
{
    const std::optional<Directory> directory = FindDirectory();
    if (!directory)
        return kZipCorrupt;
    const ULONGLONG shift = directory->begin - directory->statedBegin;
    ForwardReader source(*m_source);

    std::vector<Listed> entries;
    entries.reserve(
        static_cast<size_t>(std::min<ULONGLONG>(directory->count, directory->size / sizeof(DirectoryRecord))));
    const bool walked =
        WalkRecords(source, *directory, ULLONG_MAX,
                    [&](const DirectoryRecord& record, std::string_view name, qx::Bytes extraField, ULONGLONG) {
                        const Listed& listed = entries.emplace_back(ListedFrom(record, name));
                        return ReadLargeValues(extraField, entries.back()) &&
                               listed.localOffset <= directory->statedBegin &&
                               listed.entry.compressed_size <= directory->begin && HasHonestSizes(listed.entry);
                    });
    if (!walked || entries.size() != directory->count)
        return kZipCorrupt;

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
        qx::ByteReader header(source.Read(at, sizeof(ZipLocalHeader) + next->name.size(),
                                          ahead->localOffset + shift + sizeof(ZipLocalHeader)));
        const auto local = header.Read<ZipLocalHeader>();
        const qx::Bytes localName = header.Take(next->name.size());
        // A local header of another name would have UnZip write the entry under a name that no check here saw.
        if (at < covered || !header.Ok() || !MatchesZipLocalHeader(local, next->entry) ||
            !std::ranges::equal(localName, next->name, {}, {}, [](char c) { return static_cast<BYTE>(c); }))
            return kZipCorrupt;
        covered = at + sizeof local + local.fields.nameLength + local.fields.extraLength + next->entry.compressed_size;
        if (covered > directory->begin)
            return kZipCorrupt;
    }
    return kZipOk;
}

// The names as the directory spells them, whole, and where minizip finds each record.
ZipResult ZipItemReader::ListNames(std::vector<std::string>& names)
{
    names.clear();
    const std::optional<Directory> directory = FindDirectory();
    if (!directory)
        return kZipReadFailed;
    ForwardReader source(*m_source);
    m_recordOffsets.clear();
    m_recordOffsets.reserve(m_count);
    const bool walked = WalkRecords(source, *directory, m_count,
                                    [&](const DirectoryRecord&, std::string_view name, qx::Bytes, ULONGLONG offset) {
                                        names.emplace_back(name);
                                        m_recordOffsets.push_back(directory->statedBegin + offset);
                                        return true;
                                    });
    return walked ? kZipOk : kZipReadFailed;
}

ZipResult ZipItemReader::FindNamePlaces(int index, ZipNamePlaces& places)
{
    const std::optional<Directory> directory = FindDirectory();
    if (!directory || index < 0)
        return kZipBadArgument;
    ForwardReader source(*m_source);
    std::optional<Listed> found;
    ULONGLONG recordOffset = 0;
    int walked = 0;
    const bool read =
        WalkRecords(source, *directory, ULONGLONG(index) + 1,
                    [&](const DirectoryRecord& record, std::string_view name, qx::Bytes extraField, ULONGLONG offset) {
                        found = ListedFrom(record, name);
                        recordOffset = offset;
                        ++walked;
                        return ReadLargeValues(extraField, *found);
                    });
    if (!read || walked != index + 1)
        return kZipReadFailed;
    const ULONGLONG shift = directory->begin - directory->statedBegin;
    places = {directory->begin + recordOffset + sizeof(DirectoryRecord),
              found->localOffset + shift + sizeof(ZipLocalHeader)};
    return kZipOk;
}
