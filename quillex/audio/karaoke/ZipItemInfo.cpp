// The name, attributes and times of a ZIP entry.
#include "ZipItemReader.h"

#include <algorithm>
#include <climits>

namespace
{

// The systems that store MS-DOS attributes: MS-DOS, Macintosh, NTFS and VFAT. The others store a Unix mode.
constexpr BYTE kDosHosts[] = {0, 7, 11, 14};
// Keeps five bits of external_fa, 0x37 together, so that other bits stored there do not reach
// CreateFileA through item.attributes.
constexpr DWORD kDosAttributes = FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM |
                                 FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_ARCHIVE;
// The Unix mode is in the upper 16 bits: owner write, octal 200, is bit 7 and so 16 + 7 = 23; the
// directory type, octal 40000, is bit 14 and so 30.
constexpr DWORD kUnixOwnerWrite = 1u << 23;
constexpr DWORD kUnixDirectory = 1u << 30;

constexpr WORD kUnixTimesBlock = 0x5455; // "UT"
constexpr LONGLONG kSecondsFrom1601To1970 = 11'644'473'600;
constexpr LONGLONG kFileTimeUnitsPerSecond = 10'000'000;

// How much of the name's start must go next; 0 when the name is clean.
size_t UnsafePrefixOf(std::string_view name)
{
    if (name.size() >= 2 && name[1] == ':')
        return 2;
    if (name.starts_with('\\') || name.starts_with('/'))
        return 1;
    // All up to and including the way up goes: in "a/../b.mp3" it is found at 1, so 1 + 4 = 5
    // characters are dropped and "b.mp3" is left. One removal can expose another prefix, which is
    // why CleanZipName repeats this until it gets 0.
    for (const std::string_view wayUp : {"\\..\\", "\\../", "/../", "/..\\"})
    {
        if (const size_t at = name.find(wayUp); at != name.npos)
            return at + wayUp.size();
    }
    return name.starts_with("..\\") || name.starts_with("../") ? 3 : 0;
}

DWORD AttributesOf(const unz_file_info64& entry)
{
    // The high byte is the system that made the entry: 0x031E gives 3, which is not listed, so the
    // Unix mode is read.
    if (std::ranges::count(kDosHosts, HIBYTE(entry.version)) > 0)
        return entry.external_fa & kDosAttributes;
    return FILE_ATTRIBUTE_ARCHIVE | (entry.external_fa & kUnixOwnerWrite ? 0 : FILE_ATTRIBUTE_READONLY) |
           (entry.external_fa & kUnixDirectory ? FILE_ATTRIBUTE_DIRECTORY : 0);
}

FILETIME FromDosTime(DWORD dateAndTime)
{
    FILETIME local{}, utc{};
    // The stored time is local. If it is no valid date, the result stays zero.
    if (::DosDateTimeToFileTime(HIWORD(dateAndTime), LOWORD(dateAndTime), &local))
        ::LocalFileTimeToFileTime(&local, &utc);
    return utc;
}

FILETIME FromUnixTime(int seconds)
{
    // The constant makes the sum 64 bits wide before it is multiplied. Negative seconds, before
    // 1970, still give a positive sum.
    const ULARGE_INTEGER units{.QuadPart = ULONGLONG((seconds + kSecondsFrom1601To1970) * kFileTimeUnitsPerSecond)};
    return {units.LowPart, units.HighPart};
}

// A byte of flags, from bit 0 on, tells which of the times follow.
void ReadUnixTimes(qx::ByteReader block, ZipItemInfo& item)
{
    BYTE flags = block.U8();
    for (FILETIME* time : {&item.modificationTime, &item.accessTime, &item.creationTime})
    {
        // A time without its flag takes no bytes: flags 5 means modification time, then creation
        // time. Times that are flagged but cut off keep their earlier value.
        if ((flags & 1) && block.Remaining() >= sizeof(int))
            *time = FromUnixTime(block.Read<int>());
        flags >>= 1;
    }
}

int AsInt(ZPOS64_T size)
{
    // An entry of 3 GB is reported as 2147483647; Decompress therefore checks against the size in
    // m_entry.
    return static_cast<int>(std::min<ZPOS64_T>(size, INT_MAX));
}

} // namespace

std::string_view CleanZipName(std::string_view name)
{
    // The result is a view into the caller's characters, so these must outlive it.
    while (const size_t unsafe = UnsafePrefixOf(name))
        name.remove_prefix(unsafe);
    return name;
}

ZipItemInfo DescribeZipItem(int index, const unz_file_info64& entry, std::string_view name, qx::Bytes extraField)
{
    const FILETIME dosTime = FromDosTime(entry.dosDate);
    ZipItemInfo item{index,
                     "",
                     AttributesOf(entry),
                     dosTime,
                     dosTime,
                     dosTime,
                     AsInt(entry.compressed_size),
                     AsInt(entry.uncompressed_size),
                     static_cast<int>(entry.compression_method)};

    // Copies at most 259 characters; the rest of the array is already zero, so the name stays
    // terminated.
    CleanZipName(name).copy(item.name, sizeof item.name - 1);

    for (qx::ByteReader blocks(extraField); !blocks.AtEnd();)
    {
        const WORD id = blocks.U16();
        const size_t size = blocks.U16();
        // A block that claims more than is left is cut to the rest. Taking it whole also steps
        // over blocks with other ids.
        const qx::Bytes block = blocks.Take(std::min(size, blocks.Remaining()));
        if (id == kUnixTimesBlock)
            ReadUnixTimes(qx::ByteReader(block), item);
    }
    return item;
}
