/*
 * Compares file, archive and profile calls with what they leave behind: error causes, exact bytes
 * and stored values. File tests work in a temporary folder, archives in memory, and the profile
 * test in the registry of the current user.
 */
#include <support/Support.h>

namespace
{

TEST(File, ReportsCausesAndKeepsTheLastError)
{
    const test::TempFolder folder;
    const CString path = folder / "song.bin";
    EXPECT_EQ(test::CauseThrownBy<CFileException>([&] { CFile(path, CFile::modeRead); }), CFileException::fileNotFound);

    // Stays open to the end of the test, and its share mode makes the second open for writing
    // fail.
    CFile file(path, CFile::modeCreate | CFile::modeWrite | CFile::shareDenyWrite);
    EXPECT_EQ(file.GetFileName(), "song.bin");
    EXPECT_EQ(test::CauseThrownBy<CFileException>([&] { file.Seek(-1, CFile::begin); }), CFileException::badSeek);

    CFileException error;
    // The temporary CFile is destroyed before the last error is read, so its destructor must not
    // change that error.
    EXPECT_FALSE(CFile().Open(path, CFile::modeWrite, &error));
    EXPECT_EQ(::GetLastError(), DWORD{ERROR_SHARING_VIOLATION});
    EXPECT_EQ(error.m_cause, CFileException::sharingViolation);
}

TEST(File, TextLinesAndFolderSearch)
{
    const test::TempFolder folder;
    CStdioFile(folder / "a.txt", CFile::modeCreate | CFile::modeWrite).WriteString("one\n\ntwo");
    EXPECT_EQ(test::ReadBytes(folder / "a.txt"), "one\r\n\r\ntwo");

    CFileFind find;
    ASSERT_TRUE(find.FindFile(folder / "*.txt"));
    // FALSE here means that no further file follows, while the one just found is still valid. The
    // call has to come before GetFilePath.
    EXPECT_FALSE(find.FindNextFile());
    EXPECT_EQ(find.GetFilePath(), folder / "a.txt");

    CStdioFile file(find.GetFilePath(), CFile::modeRead);
    // The lengths are 3 + 2 + 2 + 3, as each newline was written as two bytes.
    EXPECT_EQ(file.GetLength(), 10u);
    std::vector<CString> lines;
    for (CString line; file.ReadString(line);)
        lines.push_back(line);
    EXPECT_EQ(lines, (std::vector<CString>{"one", "", "two"}));
}

TEST(Archive, KeepsTheStreamFormOfStringsAndCounts)
{
    // Lengths below 255 take one byte. Longer ones take 0xFF and a low-byte-first word, and from
    // 0xFFFE on the word is 0xFFFF and four more bytes follow. Prefixes holding zero bytes need an
    // explicit size, or the string would stop at the first zero.
    const std::pair<int, std::string> cases[] = {
        {254, "\xFE"}, {255, {"\xFF\xFF\0", 3}}, {0xFFFD, "\xFF\xFD\xFF"}, {0xFFFE, {"\xFF\xFF\xFF\xFE\xFF\0\0", 7}}};
    for (const auto& [length, prefix] : cases)
    {
        CMemFile file;
        {
            // The inner scope destroys the archive, which writes its buffer to the file before the
            // bytes are read.
            CArchive out(&file, CArchive::store);
            (out << CString('x', length)).WriteCount(0x10000);
        }
        std::string bytes(file.GetLength(), '\0');
        file.SeekToBegin();
        file.Read(bytes.data(), bytes.size());
        EXPECT_TRUE(bytes == prefix + std::string(length, 'x') + std::string("\xFF\xFF\0\0\1\0", 6)) << length;

        file.SeekToBegin();
        CArchive in(&file, CArchive::load);
        CString text;
        (in >> text).Flush();
        EXPECT_EQ(text.GetLength(), length);
        // Flush moves the file back over what was read ahead, so the first case stands at 1 + 254
        // = 255.
        EXPECT_EQ(file.GetPosition(), prefix.size() + length);
        EXPECT_EQ(in.ReadCount(), 0x10000u);
        EXPECT_EQ(test::CauseThrownBy<CArchiveException>([&] { in >> text; }), CArchiveException::endOfFile);
    }
}

TEST(Profile, LivesUnderTheCurrentUser)
{
    CWinApp& app = *AfxGetApp();
    EXPECT_TRUE(app.WriteProfileInt("Section", "Number", -5));
    EXPECT_TRUE(app.WriteProfileString("Section", "Text", "words"));
    EXPECT_EQ(static_cast<int>(app.GetProfileInt("Section", "Number", 0)), -5);
    EXPECT_EQ(app.GetProfileString("Section", "Text"), "words");
    // The entry holds text, not a number, so the default is returned.
    EXPECT_EQ(app.GetProfileInt("Section", "Text", 3), 3u);

    // A null text deletes the entry.
    EXPECT_TRUE(app.WriteProfileString("Section", "Text", nullptr));
    EXPECT_EQ(app.GetProfileString("Section", "Text", "gone"), "gone");
    EXPECT_EQ(::RegDeleteTreeA(HKEY_CURRENT_USER, test::ProfileKey()), ERROR_SUCCESS);
    EXPECT_EQ(app.GetProfileInt("Section", "Number", 9), 9u);
    // Writing must create the deleted key again.
    EXPECT_TRUE(app.WriteProfileInt("Section", "Number", 1));
}

} // namespace
