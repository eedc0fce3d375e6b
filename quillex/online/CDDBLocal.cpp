// Looking discs up in the local database, and adding to it.
#include "Protocol.h"

#include <quillex/foundation/Paths.h>
#include <quillex/foundation/SafeWrite.h>

#include <algorithm>

using namespace cddb;

namespace
{

// A disc has a file of its own, named by its id, or a place in a range file such as "40to7f", which holds the discs
// whose top bytes lie between the two numbers.
constexpr char kRangeFiles[] = "??to??";
constexpr char kRecordSeparator[] = "#FILENAME";
// Among records that fit about equally well, one from this category wins.
constexpr char kFavouredCategory[] = "karaoke";
constexpr int kFavouredBonus = 10;

std::vector<CString> Entries(const CString& folder, const char* pattern, bool folders)
{
    std::vector<CString> paths;
    CFileFind find;
    for (BOOL more = !folder.IsEmpty() && find.FindFile(JoinPaths(folder, pattern)); more;)
    {
        more = find.FindNextFile();
        if (!find.IsDots() && !!find.IsDirectory() == folders)
            paths.push_back(find.GetFilePath());
    }
    return paths;
}

std::vector<CString> CategoryFolders(const CString& dbPath)
{
    return Entries(dbPath, "*.*", true);
}

CString DiscFile(const CString& folder, DWORD discId)
{
    return Formatted("%s\\%08X", folder, discId);
}

std::vector<CString> RangeFilesFor(const CString& folder, DWORD discId)
{
    std::vector<CString> files = Entries(folder, kRangeFiles, false);
    std::erase_if(files, [top = discId >> 24](const CString& path) {
        const CString name = GetFileTitleExt(path);
        return top < HexNumber(name.Left(2)) || top > HexNumber(name.Mid(4, 2));
    });
    return files;
}

std::optional<CString> ReadWholeFile(const CString& path)
{
    CFile file(path, CFile::modeRead | CFile::shareDenyWrite);
    if (file.GetLength() > kLongestText)
        return {};
    CString text;
    text.ReleaseBuffer(file.Read(text.GetBuffer(file.GetLength()), file.GetLength()));
    return text;
}

std::optional<CString> ReadFromRangeFile(const CString& path, DWORD discId)
{
    CStdioFile file(path, CFile::modeRead | CFile::typeText | CFile::shareDenyWrite);
    const CString separator = Formatted("#FILENAME=%08X", discId);
    CString line, text;
    do
    {
        if (!file.ReadString(line))
            return {};
    } while (line.GetLength() != separator.GetLength() || line.MakeUpper() != separator);

    while (file.ReadString(line) && line.Find(kRecordSeparator) < 0)
    {
        text += line + "\r\n";
        // A file that was cut or damaged can run on without the next separator for as long as it is.
        if (text.GetLength() > kLongestText)
            return {};
    }
    return text;
}

// A category can come from a server. Windows drops the blanks and dots at the end of a name, so one made only of
// those names the root, where no lookup looks.
bool IsFolderName(const CString& category)
{
    return !CString(category).TrimRight(". ").IsEmpty() && category.FindOneOf("\\/") < 0 && StaysInItsFolder(category);
}

} // namespace

BOOL CCDDB::ParseRecordBodyFromFile(DWORD discId, const CString& path, int singleRecordFile, CCDDBRecord& record)
{
    auto text = AfxCallGuarded(std::optional<CString>(), [&] {
        return singleRecordFile ? ReadWholeFile(path) : ReadFromRangeFile(path, discId);
    });
    return text && ParseRecordBodyHelper(text->GetBuffer(), record);
}

BOOL CCDDB::Read(const CString& dbPath, DWORD discId, int oneFilePerDisc, CCDDBRecord& record, CString& category)
{
    for (const CString& folder : CategoryFolders(dbPath))
    {
        for (const CString& file :
             oneFilePerDisc ? std::vector{DiscFile(folder, discId)} : RangeFilesFor(folder, discId))
        {
            if (ParseRecordBodyFromFile(discId, file, oneFilePerDisc, record))
            {
                category = GetFileTitleExt(folder);
                return TRUE;
            }
        }
    }
    return FALSE;
}

BOOL CCDDB::QueryLocal(const char* dbPath, DWORD discId, const CArray<int, int>& offsets, Records& results)
{
    struct Found
    {
        DWORD id;
        LONGLONG score;
        CCDDBRecord record;
    };
    std::vector<Found> found;
    for (const CString& folder : CategoryFolders(dbPath))
    {
        const int bonus = GetFileTitleExt(folder).CompareNoCase(kFavouredCategory) == 0 ? kFavouredBonus : 0;
        for (const DWORD id : CandidateIds(discId))
        {
            CCDDBRecord record;
            if (const CString file = DiscFile(folder, id); PathExists(file) &&
                                                           ParseRecordBodyFromFile(id, file, TRUE, record) &&
                                                           record.m_arrFrameOffsets.GetSize() == offsets.GetSize())
                found.push_back({id, Distance({offsets.begin(), offsets.end()}, record) - bonus, record});
        }
    }
    if (found.empty())
        return FALSE;

    Found& best = *std::ranges::min_element(found, {}, &Found::score);
    results.RemoveAll();
    results.Add(best.record);
    for (Found& other : found)
    {
        if (&other != &best && (other.id == best.id || other.id == discId))
            results.Add(other.record);
    }
    KeepTitles(best.record);
    return TRUE;
}

BOOL CCDDB::WriteLocal(const CString& dbPath, const CString& category, CCDDBRecord& record)
{
    const CString folder = JoinPaths(dbPath, category);
    if (!IsFolderName(category) || !CreateFolderPath(folder))
        return FALSE;
    const CString text = FormRecordText(record);
    return AfxCallGuarded([&] {
        WriteFileSafely(DiscFile(folder, record.m_dwDiscID), [&](CFile& file) { file.Write(text, text.GetLength()); });
    });
}
