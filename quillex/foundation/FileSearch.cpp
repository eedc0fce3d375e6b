#include "FileSearch.h"

#include "Paths.h"
#include "ProgressDialog.h"
#include "Text.h"

#include <boost/filesystem/directory.hpp>
#include <boost/filesystem/operations.hpp>

#include <climits>

namespace fs = boost::filesystem;

namespace QV
{

namespace
{

constexpr int kFilesPerReport = 100;
constexpr int kFilesPerRecursiveReport = 500;
constexpr double kOnlyTheTextIsNew = -1.0;
constexpr int kMostPartsShown = 4;

bool ProgressDialogCallback(void* user, double fraction, const char* text)
{
    auto* const dialog = static_cast<CProgressDialog*>(user);
    if (!dialog)
        return false;
    if (fraction >= 0)
        dialog->SetPerc(fraction);
    if (text)
        dialog->SetStatus(text);
    return dialog->CheckCancelButton();
}

struct Search
{
    // A folder's failure ends only the walk of that folder, and an entry's only that entry.
    void Walk(const fs::path& folder)
    {
        AfxCallGuarded([&] {
            for (fs::directory_iterator entry(folder), end; !stopped && entry != end; ++entry)
                AfxCallGuarded([&] { Visit(*entry); });
        });
    }

    void Visit(const fs::directory_entry& entry)
    {
        if (!fs::is_directory(entry.status()))
            Consider(entry.path());
        // A link could lead round in a circle.
        else if (recursive && fs::is_directory(entry.symlink_status()))
            Walk(entry.path());
    }

    void Consider(const fs::path& file)
    {
        std::string extension = file.extension().string();
        if (recursive)
            std::ranges::transform(extension, extension.begin(),
                                   [](BYTE character) { return std::tolower(character); });
        if (!extensions.contains(extension))
            return;

        files.push_back(file.string());
        if (++count % (recursive ? kFilesPerRecursiveReport : kFilesPerReport) != 0 || !callback)
            return;
        CString text;
        text.Format("Adding folder %s", CompactFileName(files.back().c_str()));
        stopped = callback(user, kOnlyTheTextIsNew, text);
    }

    std::list<std::string>& files;
    const std::set<std::string>& extensions;
    bool recursive;
    ProgressCallback callback;
    void* user;
    int count = 0;
    bool stopped = false;
};

} // namespace

void GetFilesRecursive(std::list<std::string>& files, CString folder, std::set<std::string> extensions, bool recursive,
                       ProgressCallback callback, void* user)
{
    AfxCallGuarded([&] { Search{files, extensions, recursive, callback, user}.Walk(folder.GetString()); });
}

void GetFilesRecursiveWithProgress(std::list<std::string>& files, CString folder, std::set<std::string> extensions,
                                   bool recursive, CProgressDialog& dialog)
{
    GetFilesRecursive(files, folder, std::move(extensions), recursive, ProgressDialogCallback, &dialog);
}

CString CompactFileName(CString path)
{
    std::vector<CString> parts;
    const int count = SplitCString(path, '\\', parts, INT_MAX);
    if (count <= kMostPartsShown)
        return path;
    CString compact;
    for (const CString& part : {parts[0], parts[1], CString("..."), parts[count - 2], parts[count - 1]})
        compact = JoinPaths(compact, part);
    return compact;
}

} // namespace QV
