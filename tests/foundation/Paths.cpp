/*
 * Checks the path helpers on literal names first and then against real folders. The string tests
 * compare results directly, without touching the disk. The others work in a temporary folder,
 * since they ask whether a file or folder exists or is created. Names are narrow strings in the
 * system's code page, which is why several cases use characters outside ASCII.
 */
#include <support/Support.h>

#include <quillex/foundation/Paths.h>

namespace
{

using Strings = std::vector<CString>;

TEST(Paths, AreTakenApartAndPutTogether)
{
    // Longer than MAX_PATH, so a buffer of that size would not hold it.
    const CString longName('n', 600);
    // JoinPaths adds a backslash only when neither side brings a separator, and leaves two in
    // place when both do. The flag of ExtractFolderPath appends a backslash even to an empty
    // folder. An extension starts at the last dot of the last component, so the dot in C:\a.b\song
    // does not count.
    const std::pair<CString, CString> cases[] = {
        {JoinPaths("C:\\data\\", "file.txt"), "C:\\data\\file.txt"},
        {JoinPaths("C:\\data", "file.txt"), "C:\\data\\file.txt"},
        {JoinPaths("C:\\data\\", "\\file.txt"), "C:\\data\\\\file.txt"},
        {JoinPaths("a", "/b"), "a/b"},
        {JoinPaths("", "file.txt"), "file.txt"},
        {ExtractFolderPath("C:\\a\\b.txt", true), "C:\\a\\"},
        {ExtractFolderPath("C:/a/b.txt", false), "C:/a"},
        {ExtractFolderPath("b.txt", true), "\\"},
        {ExtractFolderPath("b.txt", false), ""},
        {BuildPathString("C:", "data", "file", "txt"), "C:\\data\\file.txt"},
        {BuildPathString(nullptr, "C:\\data\\", "file", ".txt"), "C:\\data\\file.txt"},
        {ReplaceFileExtension("C:\\a\\song.mp3", "wav"), "C:\\a\\song.wav"},
        {ReplaceFileExtension("C:\\a.b\\song", ".wav"), "C:\\a.b\\song.wav"},
        {ReplaceFileExtension("song..mp3", "wav"), "song..wav"},
        {ReplaceFileExtension("C:\\a\\song.mp3", ""), "C:\\a\\song"},
        {GetFileExtension("C:\\a\\Song.1.MP3", true), "mp3"},
        {GetFileExtension("C:\\a.b\\Song", false), ""},
        {GetFileTitleExt("C:/a/" + longName + ".cdg"), longName + ".cdg"},
        {AddFileNameSuffix("C:\\a\\song.mp3", "_1"), "C:\\a\\song_1.mp3"},
        {GetModuleFolderPath(), test::BesideProgram("")},
    };
    for (const auto& [actual, expected] : cases)
        EXPECT_EQ(actual, expected);
}

TEST(Paths, SplitIntoComponents)
{
    Strings parts;
    // The two leading backslashes stay with the server name, and the trailing one adds no empty
    // part. The return value is the number of parts.
    EXPECT_EQ(SplitPathComponents("\\\\server\\share\\dir\\", parts, FALSE), 3);
    EXPECT_EQ(parts, (Strings{"\\\\server", "share", "dir"}));
    // TRUE makes the slash a separator too. The list is not cleared between the calls, so each
    // call has to replace its contents.
    SplitPathComponents("C:/a//b", parts, TRUE);
    EXPECT_EQ(parts, (Strings{"C:", "a", "b"}));
    SplitPathComponents("C:/a\\b", parts, FALSE);
    EXPECT_EQ(parts, (Strings{"C:/a", "b"}));
}

TEST(Paths, ExistenceTestsTakeAnsiNames)
{
    const test::TempFolder folder;
    EXPECT_TRUE(FolderHasAnyFile(folder.Path()));
    EXPECT_FALSE(FolderHasAnyFile(folder / "missing"));
    // In code page 1252 the bytes E9 and 80 are é and €, the characters in the name the shell
    // creates below.
    EXPECT_FALSE(PathExists(folder / "caf\xE9 \x80.cdg"));
    folder.Run("touch 'café €.cdg'");
    EXPECT_TRUE(PathExists(folder / "caf\xE9 \x80.cdg"));
    EXPECT_TRUE(PathExists(folder.Path()));
    EXPECT_FALSE(PathExists(""));
}

TEST(Paths, FolderChainsAreCreatedFromAnyStart)
{
    const test::TempFolder folder;
    // The relative cases are created below the current directory. The test moves away again at the
    // end, because Windows does not remove a directory that is the current one of a process.
    ASSERT_TRUE(::SetCurrentDirectoryA(folder.Path()));
    const std::pair<CString, const char*> cases[] = {{folder / "a/b\\c\\", "a\\b\\c"},
                                                     {"relative", "relative"},
                                                     {"x\\y", "x\\y"},
                                                     {(folder / "r\\s").Mid(2), "r\\s"}};
    for (const auto& [path, created] : cases)
    {
        EXPECT_TRUE(CreateFolderPath(path)) << path;
        EXPECT_TRUE(test::FileExists(folder / created)) << path;
    }
    // A plain file blocks both a folder of its own name and one below it.
    test::WriteBytes("file", "");
    for (const char* path : {"file", "file\\below", "", "Q:"})
        EXPECT_FALSE(CreateFolderPath(path)) << path;
    ::SetCurrentDirectoryA(GetModuleFolderPath());
}

// In the system's code page, as names from outside come.
CString Narrow(const wchar_t* name)
{
    // Starts empty, so a failed conversion gives an empty name.
    char narrow[MAX_PATH] = "";
    ::WideCharToMultiByte(CP_ACP, 0, name, -1, narrow, MAX_PATH, nullptr, nullptr);
    return narrow;
}

TEST(Paths, NamesStayInTheirFolderUnlessTheyNameADevice)
{
    // A device name counts in any folder and letter case, also with an extension or with spaces
    // before it, and the superscript digits 1 to 3 count as port numbers. The last three names
    // lead out through the parent, a drive or the root.
    for (const wchar_t* name : {L"CONIN$", L"a/conout$.txt", L"CONIN$ .log", L"COM\u00B9", L"lpt\u00B3.mp3",
                                L"b\\Com\u00B2 .x", L"LPT\u00B9", L"NUL", L"com1.db", L"../x", L"C:x", L"\\x"})
        EXPECT_FALSE(StaysInItsFolder(Narrow(name))) << Narrow(name);
    // One more character makes a plain name: LPT10 is no port, and ..x is not the parent folder.
    for (const wchar_t* name : {L"CONIN", L"CONOUT$x", L"COM\u00B9\u00B9", L"LPT10", L"a/song.cdg", L"..x"})
        EXPECT_TRUE(StaysInItsFolder(Narrow(name))) << Narrow(name);
}

TEST(Paths, TemporaryNamesAreFreeOrEmpty)
{
    const test::TempFolder folder;
    // Without an extension the file itself is created; with one, as below, just a free name comes
    // back.
    EXPECT_TRUE(test::FileExists(MakeTempFileName(nullptr, folder.Path())));

    const CString name = MakeTempFileName(".cdg");
    EXPECT_EQ(name.Find(GetTempFolderPath() + "tmp"), 0);
    EXPECT_EQ(name.Right(4), ".cdg");
    EXPECT_FALSE(test::FileExists(name));

    EXPECT_EQ(MakeTempFileName(".cdg", folder / "missing"), "");
}

} // namespace
