#include "Unzipper.h"

#include "UnzipBridge.h"
#include "ZipArchive.h"

#include <quillex/foundation/Paths.h>

#include <atomic>
#include <optional>

namespace
{

struct SongEntry
{
    ZipItemInfo item;
    // UnZip finds an entry by this name, not by the cleaned one.
    CString storedName;
};

struct SongEntries
{
    std::optional<SongEntry> graphics;
    std::optional<SongEntry> sound;
    bool needsBridge = false;

    bool IsComplete() const { return graphics && sound; }
};

// The latest entry of each kind, up to where both have been seen. The names come from one pass over the directory;
// only an entry that may be the song's is looked at further.
SongEntries FindSongEntries(const UniqueZipArchive& archive)
{
    SongEntries song;
    std::vector<std::string> names;
    // Behind a damaged directory there is nothing more to find.
    ListZipArchiveNames(archive.Get(), names);
    for (int index = 0; index < static_cast<int>(names.size()) && !song.IsComplete(); ++index)
    {
        const std::string_view name = CleanZipName(names[index]);
        // The entry record would hold such a name cut short, perhaps to a song's extension.
        if (name.size() >= std::size(ZipItemInfo{}.name))
            continue;
        const CString extension = GetFileExtension(CString(name.data(), static_cast<int>(name.size())), true);
        if (extension != "cdg" && extension != "mp3")
            continue;
        // One damaged entry need not be the song's, but behind an unreadable one there is nothing more to find.
        ZipItemInfo item;
        if (const ZipResult result = GetZipArchiveItem(archive.Get(), index, &item); result == kZipReadFailed)
            break;
        else if (result != kZipOk)
            continue;
        (extension == "cdg" ? song.graphics : song.sound) =
            SongEntry{item, CString(names[index].data(), static_cast<int>(names[index].size()))};
        song.needsBridge |= !IsZipMethodSupported(item.compressionMethod);
    }
    return song;
}

CString NewGraphicsPath()
{
    static std::atomic<int> counter = 0;
    CString suffix;
    suffix.Format("%04d", counter++);
    const CString name = MakeTempFileName(".cdg");
    return name.IsEmpty() ? name : AddFileNameSuffix(name, suffix);
}

// The entry's attributes may have made the file read-only.
void Discard(const CString& path)
{
    ::SetFileAttributesA(path, FILE_ATTRIBUTE_NORMAL);
    ::DeleteFileA(path);
}

} // namespace

bool CCDGUnzipper::IsValidZIP(CString zipPath)
{
    return FindSongEntries(UniqueZipArchive(OpenZipArchive(zipPath, nullptr))).IsComplete();
}

bool CCDGUnzipper::UnzipZIP(CString zipPath, CString& cdgPath, CString& mp3Path, bool skipCdg, bool skipMp3)
{
    UniqueZipArchive archive(OpenZipArchive(zipPath, nullptr));
    const SongEntries song = FindSongEntries(archive);
    // Such bytes do not reach UnZip at all, and the two roads give one answer.
    if (!song.IsComplete() || CheckZipArchiveLayout(archive.Get()) != kZipOk || (cdgPath = NewGraphicsPath()).IsEmpty())
        return false;
    mp3Path = ReplaceFileExtension(cdgPath, "mp3");

    if (song.needsBridge)
        archive.Reset();
    const auto extract = [&](const SongEntry& entry, const CString& path) {
        if (song.needsBridge)
            return unzip32unzip_smart(zipPath, entry.storedName, path);
        // For an entry that is marked as a folder the reader would make one, and call that a success.
        return !(entry.item.attributes & FILE_ATTRIBUTE_DIRECTORY) &&
               UnzipArchiveItem(archive.Get(), entry.item.index, path) == kZipOk;
    };
    if ((skipCdg || extract(*song.graphics, cdgPath)) && (skipMp3 || extract(*song.sound, mp3Path)))
        return true;

    if (!skipCdg)
        Discard(cdgPath);
    if (!skipMp3)
        Discard(mp3Path);
    return false;
}
