// Lists the entries of a ZIP archive and extracts the stored and deflated ones. Nothing here throws, and an archive
// belongs to one thread. Not exported.
#pragma once

#include <afx.h>

#include <string>
#include <string_view>
#include <vector>

enum ZipResult : DWORD
{
    kZipOk = 0,
    // The archive has no directory, or a file cannot be opened or created.
    kZipNoFile = 0x200,
    kZipWriteFailed = 0x400,
    // An entry's local header differs from the directory.
    kZipCorrupt = 0x700,
    kZipReadFailed = 0x800,
    kZipWrongPassword = 0x1000,
    kZipBadArgument = 0x10000,
    kZipWrongMode = 0x80000,
    kZipAlreadyOpen = 0x1000000,
    kZipCannotSeek = 0x2000000,
    kZipDecompressionFailed = 0x5000000
};

enum ZipSourceKind : DWORD
{
    kZipFromHandle = 1,
    kZipFromFileName = 2,
    kZipFromMemory = 3
};

struct ZipItemInfo
{
    int index;
    // Without a drive, a leading separator or any way up.
    char name[MAX_PATH];
    DWORD attributes;
    FILETIME accessTime;
    FILETIME creationTime;
    FILETIME modificationTime;
    int compressedSize;
    int uncompressedSize;
    int compressionMethod;
};

class ZipItemReader;

struct ZipArchiveRecord
{
    static constexpr DWORD kUnzipping = 1;

    DWORD mode;
    ZipItemReader* reader;
};

using ZipArchiveHandle = ZipArchiveRecord*;

// Null on failure. A file handle or memory block stays the caller's, and must outlive the archive.
ZipArchiveHandle OpenZipArchive(const char* path, const char* password);
ZipArchiveHandle OpenZipArchiveSource(const void* source, UINT size, DWORD kind, const char* password);
// Index -1 gives the number of entries in item->index.
ZipResult GetZipArchiveItem(ZipArchiveHandle archive, int index, ZipItemInfo* item);
// A relative destination is below the folder that was current when the archive was opened.
ZipResult UnzipArchiveItem(ZipArchiveHandle archive, int index, const char* destination);
ZipResult CloseZipArchive(ZipArchiveHandle archive);

// Every entry's name as the archive stores it, whole and in the directory's order, read in one pass. A damaged
// record ends the list.
ZipResult ListZipArchiveNames(ZipArchiveHandle archive, std::vector<std::string>& names);
// Where the name of an entry lies in the file: in its directory record and in its local header.
struct ZipNamePlaces
{
    ULONGLONG inDirectory, inLocalHeader;
};
ZipResult FindZipArchiveNamePlaces(ZipArchiveHandle archive, int index, ZipNamePlaces& places);
// What of a stored name GetZipArchiveItem reports: without a drive, a leading separator or any way up.
std::string_view CleanZipName(std::string_view name);
// kZipCorrupt unless every entry lies whole in the file, before the directory and apart from the others, under a
// local header of its own name, the directory holds the records that the end record counts and no more, and a
// stored entry's two sizes agree. Other extractors can be made to unpack overlapping entries over and
// over (the overlapping form of zip bombs), or to read a record on into the end record.
ZipResult CheckZipArchiveLayout(ZipArchiveHandle archive);

bool IsZipMethodSupported(int method);

using UniqueZipArchive = qx::Unique<ZipArchiveHandle, CloseZipArchive>;
