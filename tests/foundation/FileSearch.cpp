/*
 * Builds folder trees with shell commands and checks which files the recursive search collects,
 * how often it reports and how it stops. Search starts from an empty list and hands its counter
 * and stop flag to the callback through the user pointer. The search itself appends to the list,
 * so direct calls add to what an earlier search left there.
 */
#include <support/Support.h>

#include <quillex/quillex.h>

namespace
{

struct FileSearch : testing::Test
{
    // Gives the number of progress reports.
    int Search(bool recursive, bool stop = false)
    {
        files.clear();
        std::pair state(0, stop);
        const QV::ProgressCallback count = [](void* user, double fraction, const char*) {
            EXPECT_EQ(fraction, -1.0);
            auto& [reports, stops] = *static_cast<std::pair<int, bool>*>(user);
            // The raised count is never zero here, so the callback returns just the stop flag.
            return ++reports && stops;
        };
        QV::GetFilesRecursive(files, folder.Path(), {".mp3"}, recursive, count, &state);
        return state.first;
    }

    const test::TempFolder folder;
    std::list<std::string> files;
};

TEST_F(FileSearch, FindsByExtensionAndReportsOnItsWay)
{
    folder.Run("mkdir -p a/b.mp3 && touch x.txt LOUD.MP3 $(seq -f %g.mp3 200) $(seq -f a/b.mp3/%g.mp3 799)");
    EXPECT_EQ(Search(true), 2);
    EXPECT_EQ(files.size(), 1000u);
    EXPECT_EQ(std::ranges::count(files, (folder / "a\\b.mp3\\7.mp3").GetString()), 1);
    EXPECT_EQ(Search(false), 2);
    EXPECT_EQ(files.size(), 200u);
    // A nonzero return ends the search at its first report; the 500 files found by then stay in
    // the list.
    EXPECT_EQ(Search(true, true), 1);
    EXPECT_EQ(files.size(), 500u);

    CProgressDialog dialog(nullptr, "Searching");
    test::PressButton(dialog, IDCANCEL);
    // Cancel stops this search at its first report as well: 500 files from before and 500 new ones
    // make 1000.
    QV::GetFilesRecursiveWithProgress(files, folder.Path(), {".mp3"}, true, dialog);
    EXPECT_EQ(files.size(), 1000u);
    EXPECT_EQ(test::TextOf(::GetDlgItem(dialog, 1005)), "Adding folder " + QV::CompactFileName(files.back().c_str()));
}

TEST_F(FileSearch, GoesOnAfterAFolderThatCannotBeRead)
{
    folder.Run("mkdir a locked z && touch a/1.mp3 locked/2.mp3 z/3.mp3");
    // Share mode 0 keeps others from opening the folder while the handle lives, so it must outlast
    // the search. The folder z comes after it and must still be reached.
    const qx::UniqueHandle lock(
        ::CreateFileA(folder / "locked", GENERIC_READ, 0, nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr));
    Search(true);
    EXPECT_EQ(files.size(), 2u);
    QV::GetFilesRecursive(files, folder / "missing", {".mp3"}, true, nullptr, nullptr);
    EXPECT_EQ(files.size(), 2u);
}

TEST(CompactFileName, KeepsBothEnds)
{
    EXPECT_EQ(QV::CompactFileName("C:\\a\\b\\c"), "C:\\a\\b\\c");
    EXPECT_EQ(QV::CompactFileName("C:\\Music\\Artist\\Album\\CD1\\track01.mp3"), "C:\\Music\\...\\CD1\\track01.mp3");
}

} // namespace
