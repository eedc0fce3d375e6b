// Where the entries and the directory of an archive lie, and whether they keep apart.
#include "ZipItemReader.h"

#include <algorithm>

namespace
{

constexpr DWORD kEndSignature = 0x06054B50;
constexpr DWORD kEnd64LocatorSignature = 0x07064B50;
constexpr DWORD kEnd64Signature = 0x06064B50;
constexpr ULONGLONG kEndBytes = 22;
constexpr ULONGLONG kLongestComment = 0xFFFF;
constexpr ULONGLONG kEnd64LocatorBytes = 20;
constexpr ULONGLONG kEnd64Bytes = 56;
constexpr ULONGLONG kDirectoryRecordBytes = 46;

// Of the end record: the disk numbers and the entry counts come before the directory's size.
constexpr ULONGLONG kEndSizeOffset = 12;
constexpr ULONGLONG kEnd64LocatorOffsetOffset = 8;
constexpr ULONGLONG kEnd64SizeOffset = 40;

struct Span
{
    ULONGLONG begin, end;
};

} // namespace

struct ZipItemReader::Directory
{
    ULONGLONG begin, size;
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
        ULONGLONG size = end.U32(), endAt = tailStart + at;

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
            endAt = end64At;
            if (!end64.Ok())
                return std::nullopt;
        }
        if (size > endAt)
            return std::nullopt;
        return Directory{endAt - size, size};
    }
    return std::nullopt;
}

ZipResult ZipItemReader::CheckLayout()
{
    const std::optional<Directory> directory = FindDirectory();
    if (!directory)
        return kZipCorrupt;

    std::vector<Span> spans;
    ULONGLONG records = 0;
    for (int index = 0; index < m_count; ++index)
    {
        ZipItemInfo item;
        if (GetItem(index, item) != kZipOk || !m_firstSeek || m_entry.compressed_size > directory->begin)
            return kZipCorrupt;
        records += kDirectoryRecordBytes + m_entry.size_filename + m_entry.size_file_extra + m_entry.size_file_comment;
        spans.push_back({*m_firstSeek, m_dataOffset + m_entry.compressed_size});
    }
    if (records > directory->size)
        return kZipCorrupt;

    std::ranges::sort(spans, {}, &Span::begin);
    ULONGLONG covered = 0;
    for (const Span& span : spans)
    {
        if (span.begin < covered || span.end > directory->begin)
            return kZipCorrupt;
        covered = span.end;
    }
    return kZipOk;
}
