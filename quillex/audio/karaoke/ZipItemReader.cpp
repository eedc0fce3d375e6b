/*
 * Reads entries through minizip and writes them to files, checking more than minizip does by
 * itself. minizip gets its bytes from m_source through callbacks, and some steps read m_source
 * directly. GetItem finds an entry, compares its directory record with its local header and leaves
 * the result in m_entry, m_item and m_dataOffset. Unzip calls it first, because CheckPassword and
 * Decompress work on that state. CFile's exceptions are caught in the callbacks; those from direct
 * reads go up to the caller.
 */
#include "ZipItemReader.h"

#include <quillex/foundation/Paths.h>

#include <minizip/crypt.h>

#include <algorithm>
#include <climits>
#include <span>

namespace
{

constexpr WORD kEncrypted = 0x0001;
constexpr int kEncryptionHeaderBytes = 12;
constexpr UINT kPieceBytes = 16384;

bool IsAbsolute(std::string_view path)
{
    // A path with a drive but no separator after it, such as "C:song.mp3", counts too, so no base
    // folder is put before it.
    return path.starts_with('\\') || path.starts_with('/') || (path.size() >= 2 && path[1] == ':');
}

void EnsureFolderPath(const CString& base, const CString& path)
{
    CreateFolderPath(base + path);
}

} // namespace

bool MatchesZipLocalHeader(const ZipLocalHeader& local, const unz_file_info64& entry)
{
    // A local size equal to kZipLargeValue is a marker that the real size is kept elsewhere, so it
    // matches any listed size.
    const auto sameSize = [](DWORD stored, ZPOS64_T listed) { return stored == kZipLargeValue || stored == listed; };
    const ZipEntryFields& fields = local.fields;
    // With kZipSizesFollow the checksum and sizes come after the data, so the header's own values
    // are not compared. Of the name just the length is compared here; ReadLocalHeader compares the
    // text.
    return local.signature == kZipLocalSignature && fields.method == entry.compression_method &&
           fields.nameLength == entry.size_filename &&
           ((fields.flags & kZipSizesFollow) ||
            (fields.crc == entry.crc && sameSize(fields.compressedSize, entry.compressed_size) &&
             sameSize(fields.uncompressedSize, entry.uncompressed_size)));
}

ZipItemReader::ZipItemReader(const char* password)
{
    // Null leaves m_password unset, and CheckPassword then refuses encrypted entries without
    // trying to decrypt them.
    if (password)
        m_password = password;
}

ZipResult ZipItemReader::OpenSource(const void* source, UINT size, DWORD kind)
{
    void* const writable = const_cast<void*>(source);
    switch (kind)
    {
    case kZipFromHandle:
        // Moves by nothing; it just tests that the handle can seek, which reading a directory at
        // the end of the archive needs.
        if (!::SetFilePointerEx(writable, {}, nullptr, FILE_CURRENT))
            return kZipCannotSeek;
        m_source = std::make_unique<CFile>(writable);
        return kZipOk;
    case kZipFromFileName:
        // Others may not write to the file while it is open, so offsets taken from the directory
        // stay valid.
        m_source = std::make_unique<CFile>();
        return m_source->Open(static_cast<const char*>(source), CFile::modeRead | CFile::shareDenyWrite) ? kZipOk
                                                                                                         : kZipNoFile;
    case kZipFromMemory:
        // Works on the caller's block without copying it. A null block counts as empty whatever
        // size was given, and Open then finds no directory in it.
        m_source = std::make_unique<CMemFile>(static_cast<BYTE*>(writable), source ? size : 0);
        return kZipOk;
    default:
        return kZipBadArgument;
    }
}

// minizip reads every kind of source through m_source. Its "stream" is this reader.
zlib_filefunc64_def ZipItemReader::FileFunctions()
{
    static constexpr auto readerOf = [](voidpf stream) { return static_cast<ZipItemReader*>(stream); };
    static_assert(ZLIB_FILEFUNC_SEEK_SET == CFile::begin && ZLIB_FILEFUNC_SEEK_CUR == CFile::current &&
                  ZLIB_FILEFUNC_SEEK_END == CFile::end);
    // Opening hands back the opaque pointer, this reader, as the stream, so the path given to
    // minizip is ignored. Closing does nothing, because m_source belongs to the reader and is
    // still read directly.
    return {.zopen64_file = [](voidpf reader, const void*, int) { return reader; },
            .zread_file =
                [](voidpf, voidpf stream, void* buffer, uLong size) {
                    // A CFile exception must not pass through minizip's C code, so it becomes a
                    // read of 0 bytes here and an error value in the next two callbacks.
                    return AfxCallGuarded(uLong{0}, [&] { return readerOf(stream)->m_source->Read(buffer, size); });
                },
            .ztell64_file =
                [](voidpf, voidpf stream) {
                    return AfxCallGuarded(ZPOS64_T(-1), [&] { return readerOf(stream)->m_source->GetPosition(); });
                },
            .zseek64_file =
                [](voidpf, voidpf stream, ZPOS64_T offset, int origin) {
                    ZipItemReader& reader = *readerOf(stream);
                    // Keeps the first offset since the last reset; later seeks do not replace it.
                    // ReadLocalHeader depends on this.
                    reader.m_firstSeek = reader.m_firstSeek.value_or(offset);
                    return AfxCallGuarded([&] { reader.m_source->Seek(offset, origin); }) ? 0L : -1L;
                },
            .zclose_file = [](voidpf, voidpf) { return 0; },
            .zerror_file = [](voidpf, voidpf) { return 0; },
            .opaque = this};
}

ZipResult ZipItemReader::Open(const void* source, UINT size, DWORD kind)
{
    if (m_zip)
        return kZipAlreadyOpen;
    // Remembered now, so that a later change of the current folder does not move relative
    // destinations. With size 0 the call gives the length including the terminator.
    const DWORD length = ::GetCurrentDirectoryA(0, nullptr);
    ::GetCurrentDirectoryA(length, m_baseFolder.GetBuffer(length));
    m_baseFolder.ReleaseBuffer();
    // Leaves exactly one backslash at the end, also for a root: "C:\" becomes "C:" and then "C:\"
    // again.
    m_baseFolder.TrimRight('\\') += '\\';
    if (const ZipResult result = OpenSource(source, size, kind))
        return result;

    zlib_filefunc64_def functions = FileFunctions();
    m_zip.Reset(unzOpen2_64("", &functions));
    unz_global_info64 directory{};
    if (!m_zip || unzGetGlobalInfo64(m_zip.Get(), &directory) != UNZ_OK)
        return kZipNoFile;
    // The count is what the end record claims, cut to what an int index can reach. An index below
    // it can therefore still fail when its record is read.
    m_count = static_cast<int>(std::min<ZPOS64_T>(directory.number_entry, INT_MAX));
    return kZipOk;
}

bool ZipItemReader::GoTo(int index)
{
    // Where the record's offset is known, one jump replaces the walk. The index goes along with it
    // so that minizip's own entry number stays right.
    if (index >= 0 && static_cast<size_t>(index) < m_recordOffsets.size())
    {
        unz64_file_pos place{m_recordOffsets[index], static_cast<ZPOS64_T>(index)};
        m_position = unzGoToFilePos64(m_zip.Get(), &place) == UNZ_OK ? index : -1;
        return m_position == index;
    }
    // The directory can be walked forward only. From position 5, entry 7 takes two steps, while
    // entry 3 means going back to the first and taking three. A failure leaves -1, so the next
    // walk starts from the first entry.
    if (m_position < 0 || index < m_position)
        m_position = unzGoToFirstFile(m_zip.Get()) == UNZ_OK ? 0 : -1;
    while (m_position >= 0 && m_position < index)
        m_position = unzGoToNextFile(m_zip.Get()) == UNZ_OK ? m_position + 1 : -1;
    return m_position == index;
}

// minizip refuses the local header of an entry that it cannot decompress, and does not tell where that header is.
// But it goes there first when it is asked to open the entry.
ZipResult ZipItemReader::ReadLocalHeader(std::string_view name, std::vector<BYTE>& extraField)
{
    // Must come right before the open call, or m_firstSeek would still hold an offset from earlier
    // work.
    m_firstSeek.reset();
    // The result does not matter beyond closing what was opened; what counts is the seek that the
    // call causes.
    if (unzOpenCurrentFile2(m_zip.Get(), nullptr, nullptr, TRUE) == UNZ_OK)
        unzCloseCurrentFile(m_zip.Get());
    if (!m_firstSeek)
        return kZipReadFailed;

    ZipLocalHeader local{};
    m_source->Seek(*m_firstSeek, CFile::begin);
    // Reading m_source behind minizip's back is possible because minizip seeks before it reads
    // records or data.
    if (m_source->Read(&local, sizeof local) != sizeof local || !MatchesZipLocalHeader(local, m_entry))
        return kZipCorrupt;
    std::string localName(local.fields.nameLength, '\0');
    if (m_source->Read(localName.data(), localName.size()) != localName.size())
        return kZipReadFailed;
    if (localName != name)
        return kZipCorrupt;
    extraField.resize(local.fields.extraLength);
    // Where the entry's data begins, taken before the extra field is read. A header at 1000 with
    // its 30 fixed bytes, a name of 8 and an extra field of 28 gives 1066.
    m_dataOffset = m_source->GetPosition() + extraField.size();
    return m_source->Read(extraField.data(), extraField.size()) == extraField.size() ? kZipOk : kZipReadFailed;
}

ZipResult ZipItemReader::GetItem(int index, ZipItemInfo& item)
{
    if (index < -1 || index >= m_count)
        return kZipBadArgument;
    // The entry described last is answered from m_item, so Unzip right after GetItem for the same
    // index does not read the headers again.
    if (index == -1 || index == m_item.index)
    {
        item = index == -1 ? ZipItemInfo{.index = m_count} : m_item;
        return kZipOk;
    }

    // From here m_entry may be overwritten. Without this, a failure halfway would leave the old
    // index valid beside another entry's data.
    m_item.index = -1;
    if (!GoTo(index) || unzGetCurrentFileInfo64(m_zip.Get(), &m_entry, nullptr, 0, nullptr, 0, nullptr, 0) != UNZ_OK)
        return kZipReadFailed;
    // The first call gave the length and the second fetches the text, so the name is compared
    // whole, however long. DescribeZipItem shortens only its own copy.
    std::string name(m_entry.size_filename, '\0');
    if (unzGetCurrentFileInfo64(m_zip.Get(), nullptr, name.data(), name.size(), nullptr, 0, nullptr, 0) != UNZ_OK)
        return kZipReadFailed;
    std::vector<BYTE> extraField;
    if (const ZipResult result = ReadLocalHeader(name, extraField))
        return result;
    item = m_item = DescribeZipItem(index, m_entry, name, extraField);
    return kZipOk;
}

// minizip would go on with any password. The last byte of the decrypted header tells nearly every wrong one.
ZipResult ZipItemReader::CheckPassword()
{
    if (!(m_entry.flag & kEncrypted))
        return kZipOk;
    if (!m_password)
        return kZipWrongPassword;
    BYTE header[kEncryptionHeaderBytes];
    m_source->Seek(m_dataOffset, CFile::begin);
    if (m_source->Read(header, sizeof header) != sizeof header)
        return kZipDecompressionFailed;

    unsigned long keys[3];
    const z_crc_t* const table = get_crc_table();
    // These keys are separate from minizip's, which sets up its own when Decompress opens the
    // entry.
    init_keys(*m_password, keys, table);
    // Each decrypted byte changes the keys for the next, so all twelve must be run through in
    // order to get the last one.
    for (BYTE& byte : header)
        zdecode(keys, table, byte);
    // Normally the top byte of the checksum: 0xA1B2C3D4 gives 0xA1. If the checksum follows the
    // data, it is the top byte of the DOS time instead: 0x5A8F7C20 gives 0x7C. About one wrong
    // password in 256 passes, and is left for the checksum in Decompress to catch.
    const BYTE expected = HIBYTE(m_entry.flag & kZipSizesFollow ? LOWORD(m_entry.dosDate) : HIWORD(m_entry.crc));
    return header[kEncryptionHeaderBytes - 1] == expected ? kZipOk : kZipWrongPassword;
}

namespace
{

// Writes what came out of the entry, and keeps its checksum and its length.
struct Output
{
    HANDLE file;
    uLong crc = crc32(0, nullptr, 0);
    ZPOS64_T length = 0;

    bool Write(const BYTE* data, size_t size)
    {
        DWORD written = 0;
        crc = crc32(crc, data, static_cast<uInt>(size));
        length += size;
        // A write that stores fewer bytes than asked, as on a full disk, counts as failed.
        return size == 0 || (::WriteFile(file, data, static_cast<DWORD>(size), &written, nullptr) && written == size);
    }
};

// Inflates a raw deflated stream, piece by piece of its input, into the output.
class Inflater
{
public:
    // Negative window bits mean deflated data without a zlib header, as ZIP stores it. m_stream
    // must stay declared before m_ready, so that it is zeroed before this call uses it.
    Inflater() : m_ready(inflateInit2(&m_stream, -MAX_WBITS) == Z_OK) {}
    ~Inflater()
    {
        if (m_ready)
            inflateEnd(&m_stream);
    }
    // zlib's state points back to its z_stream, so a copy would not work and would free the state
    // twice.
    Inflater(const Inflater&) = delete;
    Inflater& operator=(const Inflater&) = delete;

    bool IsReady() const { return m_ready; }
    bool HasEnded() const { return m_ended; }

    // kZipOk means that this piece was used up, not that the stream is complete; HasEnded tells
    // that. Input behind the stream's end is ignored.
    ZipResult Take(const BYTE* input, int size, std::span<BYTE> inflated, Output& output)
    {
        m_stream.next_in = const_cast<BYTE*>(input);
        m_stream.avail_in = static_cast<uInt>(size);
        // A full piece of output may leave more pending without any input left.
        while (!m_ended && (m_stream.avail_in > 0 || m_stream.avail_out == 0))
        {
            m_stream.next_out = inflated.data();
            m_stream.avail_out = static_cast<uInt>(inflated.size());
            const int result = inflate(&m_stream, Z_NO_FLUSH);
            // No progress was possible, so more input is needed. This happens when a piece fills
            // the output exactly: the extra round finds nothing pending.
            if (result == Z_BUF_ERROR)
                break;
            if (result != Z_OK && result != Z_STREAM_END)
                return kZipDecompressionFailed;
            m_ended = result == Z_STREAM_END;
            if (!output.Write(inflated.data(), inflated.size() - m_stream.avail_out))
                return kZipWriteFailed;
        }
        return kZipOk;
    }

private:
    z_stream m_stream{};
    bool m_ready = false, m_ended = false;
};

} // namespace

// The entry's bytes come raw from minizip, which would stop inflating at the declared size and so take a part of a
// longer stream for the whole, with the checksum of that part. Here the stream must end, at the declared size.
ZipResult ZipItemReader::Decompress(HANDLE file)
{
    // One half takes input from minizip, the other what is inflated from it.
    m_buffer.resize(2 * kPieceBytes);
    BYTE* const input = m_buffer.data();
    const std::span<BYTE> inflated(input + kPieceBytes, kPieceBytes);
    // Needs CheckPassword to have passed, since m_password may otherwise be unset here.
    const char* const password = m_entry.flag & kEncrypted ? m_password->GetString() : nullptr;
    int method = 0, level = 0;
    qx::ScopeExit closeEntry([this] { unzCloseCurrentFile(m_zip.Get()); });
    // Opening raw turns off minizip's inflating but not its decryption, so the password is still
    // passed.
    if (!IsZipMethodSupported(m_item.compressionMethod) ||
        unzOpenCurrentFile3(m_zip.Get(), &method, &level, TRUE, password) != UNZ_OK)
        return kZipDecompressionFailed;

    std::optional<Inflater> inflater;
    if (method == Z_DEFLATED && !inflater.emplace().IsReady())
        return kZipDecompressionFailed;
    Output output{file};
    for (bool ended = false; !ended;)
    {
        const int piece = unzReadCurrentFile(m_zip.Get(), input, kPieceBytes);
        // Input that runs out before the deflated stream has ended is a failure. For a stored
        // entry, an empty read is the normal end.
        if (piece < 0 || (piece == 0 && inflater))
            return kZipDecompressionFailed;
        if (inflater)
        {
            if (const ZipResult result = inflater->Take(input, piece, inflated, output))
                return result;
            ended = inflater->HasEnded();
        }
        else
        {
            ended = piece == 0;
            if (!output.Write(input, piece))
                return kZipWriteFailed;
        }
        // Tested after each piece, so a stream that runs past its declared size is stopped early
        // and not written to its end.
        if (output.length > m_entry.uncompressed_size)
            return kZipDecompressionFailed;
    }
    return output.length == m_entry.uncompressed_size && output.crc == m_entry.crc ? kZipOk : kZipDecompressionFailed;
}

ZipResult ZipItemReader::Unzip(int index, const char* destination)
{
    // GetItem accepts -1 as a question for the count, so it has to be refused here.
    if (index < 0 || !destination)
        return kZipBadArgument;
    ZipItemInfo item;
    if (const ZipResult result = GetItem(index, item))
        return result;

    const CString base = IsAbsolute(destination) ? CString() : m_baseFolder;
    if (item.attributes & FILE_ATTRIBUTE_DIRECTORY)
    {
        EnsureFolderPath(base, destination);
        return kZipOk;
    }
    // Before an existing file is replaced.
    if (const ZipResult result = CheckPassword())
        return result;

    EnsureFolderPath(base, ExtractFolderPath(destination, false));
    // An existing file is emptied. A read-only attribute does not hinder writing through this
    // handle, only later opens.
    const qx::UniqueHandle file(
        ::CreateFileA(base + destination, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, item.attributes, nullptr));
    if (!file)
        return kZipNoFile;
    // On failure the partly written file stays, and the caller has to remove it, as UnzipZIP does.
    const ZipResult result = Decompress(file.Get());
    // Set after the last write, which would otherwise change the modification time again.
    if (result == kZipOk)
        ::SetFileTime(file.Get(), &item.creationTime, &item.accessTime, &item.modificationTime);
    return result;
}
