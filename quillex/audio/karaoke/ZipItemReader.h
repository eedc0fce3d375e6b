#pragma once

#include "ZipArchive.h"

#include <platform/base/ByteReader.h>

#include <minizip/unzip.h>

#include <optional>

// One open archive, behind the functions of ZipArchive.h. An entry is open for decompression only inside Unzip.
class ZipItemReader
{
public:
    explicit ZipItemReader(const char* password);

    ZipResult Open(const void* source, UINT size, DWORD kind);
    ZipResult GetItem(int index, ZipItemInfo& item);
    ZipResult Unzip(int index, const char* destination);
    ZipResult CheckLayout();
    // Every name that the directory lists, whole, in its order; a damaged record ends the list with kZipReadFailed.
    ZipResult ListNames(std::vector<std::string>& names);
    ZipResult FindNamePlaces(int index, ZipNamePlaces& places);

    struct Directory;

private:
    ZipResult OpenSource(const void* source, UINT size, DWORD kind);
    zlib_filefunc64_def FileFunctions();
    bool GoTo(int index);
    ZipResult ReadLocalHeader(std::string_view name, std::vector<BYTE>& extraField);
    ZipResult CheckPassword();
    ZipResult Decompress(HANDLE file);
    std::optional<Directory> FindDirectory();

    std::optional<CString> m_password;
    CString m_baseFolder;
    std::unique_ptr<CFile> m_source;
    // The first place that minizip has gone to since this was cleared.
    std::optional<ULONGLONG> m_firstSeek;
    qx::Unique<unzFile, unzClose> m_zip;
    int m_count = 0;
    // The entry that minizip stands at; -1 after a failed step.
    int m_position = 0;
    // Where minizip finds each entry's record, once the names were listed.
    std::vector<ULONGLONG> m_recordOffsets;

    // Of the entry last asked for, which is the one that minizip stands at. The index is -1 when there is none.
    ZipItemInfo m_item{.index = -1};
    unz_file_info64 m_entry{};
    ULONGLONG m_dataOffset = 0;
    std::vector<BYTE> m_buffer;
};

#pragma pack(push, 1)
// What an entry's local header and its directory record both hold, in this order.
struct ZipEntryFields
{
    WORD versionNeeded;
    WORD flags;
    WORD method;
    DWORD dosTime;
    DWORD crc;
    DWORD compressedSize;
    DWORD uncompressedSize;
    WORD nameLength;
    WORD extraLength;
};

struct ZipLocalHeader
{
    DWORD signature;
    ZipEntryFields fields;
};
#pragma pack(pop)

constexpr DWORD kZipLocalSignature = 0x04034B50;
// The checksum and the sizes were not known when the local header was written.
constexpr WORD kZipSizesFollow = 0x0008;
// The real size or offset is in a 64-bit field elsewhere.
constexpr DWORD kZipLargeValue = 0xFFFFFFFF;

bool MatchesZipLocalHeader(const ZipLocalHeader& local, const unz_file_info64& entry);

// What the directory's entry and the local header's extra field say.
ZipItemInfo DescribeZipItem(int index, const unz_file_info64& entry, std::string_view name, qx::Bytes extraField);
