/*
 * Puts ZipItemReader behind plain functions that take a handle and mostly answer with result
 * codes. Opening makes the reader and a record that owns it. The other calls on a handle go
 * through WithReader, which checks the handle and its mode and turns an exception into the code
 * chosen by the calling function. CloseZipArchive deletes both objects, so the handle must not be
 * used afterwards.
 */
#include "ZipItemReader.h"

namespace
{

template <class Action>
ZipResult WithReader(ZipArchiveHandle archive, ZipResult onException, Action action)
{
    if (!archive)
        return kZipBadArgument;
    if (archive->mode != ZipArchiveRecord::kUnzipping)
        return kZipWrongMode;
    return AfxCallGuarded(onException, [&] { return action(*archive->reader); });
}

} // namespace

ZipArchiveHandle OpenZipArchive(const char* path, const char* password)
{
    return OpenZipArchiveSource(path, 0, kZipFromFileName, password);
}

ZipArchiveHandle OpenZipArchiveSource(const void* source, UINT size, DWORD kind, const char* password)
{
    return AfxCallGuarded(ZipArchiveHandle{}, [&]() -> ZipArchiveHandle {
        auto reader = std::make_unique<ZipItemReader>(password);
        if (reader->Open(source, size, kind) != kZipOk)
            return nullptr;
        // The allocation comes before release() is evaluated, so if it throws, the unique_ptr
        // still owns the reader and frees it.
        return new ZipArchiveRecord{ZipArchiveRecord::kUnzipping, reader.release()};
    });
}

ZipResult GetZipArchiveItem(ZipArchiveHandle archive, int index, ZipItemInfo* item)
{
    // Checked before the item is cleared. From then on a failure leaves zeros in it, not the data
    // of an earlier entry.
    if (!item)
        return kZipBadArgument;
    *item = {};
    return WithReader(archive, kZipReadFailed, [&](ZipItemReader& reader) { return reader.GetItem(index, *item); });
}

ZipResult UnzipArchiveItem(ZipArchiveHandle archive, int index, const char* destination)
{
    return WithReader(archive, kZipReadFailed, [&](ZipItemReader& reader) { return reader.Unzip(index, destination); });
}

ZipResult CloseZipArchive(ZipArchiveHandle archive)
{
    return WithReader(archive, kZipOk, [&](ZipItemReader& reader) {
        delete &reader;
        delete archive;
        return kZipOk;
    });
}

ZipResult ListZipArchiveNames(ZipArchiveHandle archive, std::vector<std::string>& names)
{
    // Cleared before the handle is checked, so a refused call leaves no names from an earlier one.
    names.clear();
    return WithReader(archive, kZipReadFailed, [&](ZipItemReader& reader) { return reader.ListNames(names); });
}

ZipResult FindZipArchiveNamePlaces(ZipArchiveHandle archive, int index, ZipNamePlaces& places)
{
    return WithReader(archive, kZipReadFailed,
                      [&](ZipItemReader& reader) { return reader.FindNamePlaces(index, places); });
}

ZipResult CheckZipArchiveLayout(ZipArchiveHandle archive)
{
    return WithReader(archive, kZipCorrupt, [&](ZipItemReader& reader) { return reader.CheckLayout(); });
}

bool IsZipMethodSupported(int method)
{
    return method == Z_NO_COMPRESSION || method == Z_DEFLATED;
}
