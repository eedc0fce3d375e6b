#include <support/Imports.h>
#include <support/Support.h>

#include <quillex/quillex.h>

#include <random>

namespace
{

// Gives a variable of the environment another value for the length of a scope.
auto WithVariable(const char* name, const char* value)
{
    char previous[4096] = "";
    ::GetEnvironmentVariableA(name, previous, sizeof previous);
    ::SetEnvironmentVariableA(name, value);
    return qx::ScopeExit([name, text = CString(previous)] { ::SetEnvironmentVariableA(name, text); });
}

struct Unzipper : testing::Test
{
    Unzipper()
    {
        test::WriteBytes(folder / "SONG.CDG", graphics);
        test::WriteBytes(folder / "song.MP3", sound);
    }

    bool Unzip(bool skipCdg = false, bool skipMp3 = false)
    {
        const auto redirected = WithVariable("TMP", temp.Path());
        return CCDGUnzipper().UnzipZIP(zipPath, cdgPath, mp3Path, skipCdg, skipMp3);
    }

    void ExpectTheSongAndNothingElse()
    {
        EXPECT_TRUE(test::ReadBytes(cdgPath) == graphics);
        EXPECT_TRUE(test::ReadBytes(mp3Path) == sound);
        EXPECT_EQ(temp.Run("ls | wc -l"), "2\n");
    }

    // What the bridge prints when it fails with that result.
    std::string BridgeOutput(const char* searchPath, int expected)
    {
        const auto searched = WithVariable("PATH", searchPath);
        testing::internal::CaptureStdout();
        const int result = unzip32unzip(zipPath, "*", temp.Path());
        const std::string output = testing::internal::GetCapturedStdout();
        EXPECT_EQ(result, expected);
        return output;
    }

    static std::string Hostile(const std::string& arguments) { return "python3 " HOSTILE_ZIP " " + arguments; }

    const test::TempFolder folder, temp;
    const CString zipPath = folder / "song.zip";
    const std::string sound = test::RandomBytes(40'000), graphics = std::string(9'000, '\x09') + sound + sound;
    CString cdgPath, mp3Path;
};

TEST_F(Unzipper, ExtractsTheSongUnderNumberedNames)
{
    folder.Run("echo old > first.cdg && zip -q -n .MP3 song.zip first.cdg SONG.CDG song.MP3");
    EXPECT_TRUE(CCDGUnzipper().IsValidZIP(zipPath));
    ASSERT_TRUE(Unzip(true, true));
    const int number = std::atoi(cdgPath.Right(8));
    EXPECT_EQ(temp.Run("ls"), "");

    ASSERT_TRUE(Unzip());
    EXPECT_EQ(std::atoi(cdgPath.Right(8)), number + 1);
    EXPECT_EQ(mp3Path, cdgPath.Left(cdgPath.GetLength() - 3) + "mp3");
    ExpectTheSongAndNothingElse();
}

TEST_F(Unzipper, LeavesNothingBehindWhenItFails)
{
    EXPECT_FALSE(CCDGUnzipper().IsValidZIP(zipPath));
    folder.Run("chmod 444 SONG.CDG && zip -q song.zip SONG.CDG");
    EXPECT_FALSE(CCDGUnzipper().IsValidZIP(zipPath));
    EXPECT_FALSE(Unzip());

    folder.Run("zip -q0 song.zip song.MP3");
    std::string archive = test::ReadBytes(zipPath);
    archive[archive.size() - 1000] ^= 1;
    test::WriteBytes(zipPath, archive);
    EXPECT_FALSE(Unzip());
    EXPECT_EQ(temp.Run("ls"), "");
    EXPECT_TRUE(Unzip(false, true));
}

TEST_F(Unzipper, ADamagedArchiveGivesTheWholeSongOrFails)
{
    folder.Run("yes | head -300 > a.cdg && yes no | head -30 > a.mp3 && zip -q song.zip a.cdg a.mp3");
    const std::string good = test::ReadBytes(zipPath), packs = test::ReadBytes(folder / "a.cdg");
    std::mt19937 random;
    for (int round = 0; round < 400; ++round)
    {
        std::string damaged = good;
        damaged[random() % good.size()] = static_cast<char>(random());
        test::WriteBytes(zipPath, damaged);
        EXPECT_TRUE(!Unzip() || test::ReadBytes(cdgPath) == packs) << round;
    }
}

TEST_F(Unzipper, HandsDeflate64AndBzip2ToTheUnzipLibrary)
{
    folder.Run("mkdir album && mv SONG.CDG 'album/Song [1].cdg'");
    for (const char* const method : {"Deflate64", "BZip2"})
    {
        folder.Run(std::string("rm -f song.zip && 7z a -tzip -mm=") + method + " song.zip album song.MP3");
        EXPECT_TRUE(CCDGUnzipper().IsValidZIP(zipPath));
        {
            const auto nowhere = WithVariable("PATH", temp.Path());
            EXPECT_FALSE(Unzip());
        }

        const auto searched = WithVariable("PATH", DEPENDENCY_DLLS);
        ASSERT_TRUE(Unzip()) << method;
        ExpectTheSongAndNothingElse();
        temp.Run("rm -f *");
    }

    const auto searched = WithVariable("PATH", DEPENDENCY_DLLS);
    EXPECT_FALSE(unzip32unzip_smart(zipPath, "song.MP3", folder / "missing\\copy.mp3"));
    EXPECT_FALSE(unzip32unzip_smart(zipPath, "other.mp3", folder / "copy.mp3"));
}

// The library's own reader extracts to the path that it is given, and UnZip drops what leads to the root or up.
TEST_F(Unzipper, GivesOneAnswerOnBothRoadsToNamesThatLeadOut)
{
    const char* const names[][2] = {{"xx/song.cdg", "../song.cdg"},
                                    {"xa/song.mp3", "/a/song.mp3"},
                                    {"Cx_song.cdg", "C:\\song.cdg"},
                                    {"a_xx_xx_song.mp3", "a\\..\\..\\song.mp3"}};
    folder.Run("mkdir xx xa");
    for (const auto& [made, stored] : names)
        test::WriteBytes(folder / made, CString(made).Right(3) == "cdg" ? graphics : sound);
    const auto searched = WithVariable("PATH", DEPENDENCY_DLLS);
    for (const char* const method : {"Copy", "Deflate", "Deflate64"})
    {
        for (const auto& pair : {std::pair(0, 1), std::pair(2, 3)})
        {
            folder.Run(std::string("rm -f plain.zip && 7z a -tzip -mm=") + method + " plain.zip " +
                       names[pair.first][0] + " " + names[pair.second][0] + " && " +
                       Hostile(std::string("rename plain.zip song.zip '") + names[pair.first][0] + "=" +
                               names[pair.first][1] + "' '" + names[pair.second][0] + "=" + names[pair.second][1] +
                               "'"));
            ASSERT_TRUE(Unzip()) << method << ' ' << names[pair.first][1] << ' ' << names[pair.second][1];
            ExpectTheSongAndNothingElse();
            temp.Run("rm -f *");
        }
    }
}

// UnZip spells a UTF-8 name in the system's code page, and leaves out a name that names a device or leads up. The
// bridge has it write each under a name of the bridge's own, as the song's own reader writes to names of its own.
TEST_F(Unzipper, TheUnzipRoadTakesTheNamesThatTheOtherTakes)
{
    const struct
    {
        const char *graphics, *sound, *renamed;
    } songs[] = {{"S\xC3\xB8ng.cdg", "S\xC3\xB8ng.mp3", ""},
                 {"AUX.cdg", "AUX.mp3", ""},
                 {"abc/song.cdg", "song.mp3", "abc/song.cdg=.. /song.cdg"}};
    folder.Run("mkdir abc");
    const auto searched = WithVariable("PATH", DEPENDENCY_DLLS);
    for (const auto& [graphicsName, soundName, renamed] : songs)
    {
        // The names go to the file system in UTF-8 only from the shell, and from Windows a device name would not
        // even be deleted.
        for (const char* const method : {"BZip2", "Deflate64"})
        {
            test::WriteBytes(folder / "graphics", graphics);
            test::WriteBytes(folder / "sound", sound);
            folder.Run(std::string("mv graphics '") + graphicsName + "' && mv sound '" + soundName +
                       "' && rm -f plain.zip song.zip && LC_ALL=C.UTF-8 7z a -tzip -mcu=on -mm=" + method +
                       " plain.zip '" + graphicsName + "' '" + soundName + "' && rm '" + graphicsName + "' '" +
                       soundName + "' && " +
                       (*renamed ? Hostile(std::string("rename plain.zip song.zip '") + renamed + "'")
                                 : std::string("mv plain.zip song.zip")));
            EXPECT_TRUE(Unzip()) << method << ' ' << graphicsName;
            ExpectTheSongAndNothingElse();
            temp.Run("rm -f *");
        }
    }
}

// As a self-extractor's program, or bytes that a download put in front, where the archive's offsets were not moved.
TEST_F(Unzipper, TheUnzipRoadTakesASongBehindBytesThatItsOffsetsDoNotCount)
{
    const auto searched = WithVariable("PATH", DEPENDENCY_DLLS);
    folder.Run("head -c 30000 /dev/urandom > stub.exe && head -c 16 /dev/urandom > bytes");
    for (const char* const method : {"BZip2", "Deflate64"})
    {
        for (const char* const prefix : {"stub.exe", "bytes"})
        {
            folder.Run(std::string("rm -f plain.zip && 7z a -tzip -mm=") + method +
                       " plain.zip SONG.CDG song.MP3 && cat " + prefix + " plain.zip > song.zip");
            EXPECT_TRUE(Unzip()) << method << ' ' << prefix;
            ExpectTheSongAndNothingElse();
            temp.Run("rm -f *");
            // UnZip itself warns of the bytes, and unpacks.
            testing::internal::CaptureStdout();
            EXPECT_EQ(unzip32unzip(zipPath, "*", temp.Path()), 1) << method << ' ' << prefix;
            testing::internal::GetCapturedStdout();
            EXPECT_TRUE(test::ReadBytes(temp / "SONG.CDG") == graphics) << method << ' ' << prefix;
            EXPECT_TRUE(test::ReadBytes(temp / "song.MP3") == sound) << method << ' ' << prefix;
            temp.Run("rm -f *");
        }
    }
}

TEST_F(Unzipper, TheBridgeMovesNothingFromOutsideItsFolder)
{
    folder.Run("mkdir ab && echo inside > ab/song.MP3 && zip -q song.zip ab/song.MP3 && " +
               Hostile("rename song.zip song.zip ab/song.MP3=../song.MP3"));
    const auto searched = WithVariable("PATH", DEPENDENCY_DLLS);
    const auto redirected = WithVariable("TMP", folder.Path());
    EXPECT_TRUE(unzip32unzip_smart(zipPath, "../song.MP3", temp / "unpacked"));
    EXPECT_EQ(test::ReadBytes(temp / "unpacked"), "inside\n");
    for (const char* const entry : {"ab/NUL", "ab/com1.mp3", "Aux .txt/song.MP3"})
        EXPECT_FALSE(unzip32unzip_smart(zipPath, entry, temp / "stolen")) << entry;
    EXPECT_TRUE(test::ReadBytes(folder / "song.MP3") == sound);
}

// Other extractors can be made to unpack overlapping entries over and over, and UnZip 6.0 of 2009 crashed on such a
// record. The bytes of such an archive do not reach UnZip at all: it is not even looked for.
TEST_F(Unzipper, RefusesEntriesThatOverlapOrRunIntoTheDirectory)
{
    folder.Run("7z a -tzip -mm=Deflate64 plain.zip SONG.CDG song.MP3 && " + Hostile("crash plain.zip crash.zip") +
               " && " + Hostile("overlap overlap.zip"));
    const auto nowhere = WithVariable("PATH", temp.Path());
    // The overlapping record of the sound finds a local header of the graphics' name, and is not the song's.
    for (const auto& [archive, holdsSong] : {std::pair("overlap.zip", false), std::pair("crash.zip", true)})
    {
        EXPECT_EQ(CCDGUnzipper().IsValidZIP(folder / archive), holdsSong) << archive;
        testing::internal::CaptureStdout();
        EXPECT_FALSE(CCDGUnzipper().UnzipZIP(folder / archive, cdgPath, mp3Path)) << archive;
        EXPECT_EQ(testing::internal::GetCapturedStdout(), "") << archive;
    }
    EXPECT_EQ(temp.Run("ls"), "");
}

// Each archive is one that UnZip or minizip reads otherwise than the layout check, or that gives a part of an entry
// for the whole. None of them reaches UnZip, which is not even looked for, and none gives a song.
TEST_F(Unzipper, RefusesArchivesThatReadersWouldTakeDifferently)
{
    folder.Run("7z a -tzip -mm=BZip2 bzip2.zip SONG.CDG song.MP3 && zip -q deflated.zip SONG.CDG song.MP3");
    const char* const cases[][2] = {{"a record past the count", "past bzip2.zip song.zip 1"},
                                    {"65,536 records past the count", "past bzip2.zip song.zip 65536"},
                                    {"the crashing record past the count", "crash bzip2.zip song.zip uncounted"},
                                    {"a local header of another name", "local deflated.zip song.zip SONG.CDG=EVIL.EXE"},
                                    {"a stored entry that holds more than it says", "hide song.zip stored"},
                                    {"a deflated stream that goes on past its size", "hide song.zip deflated"}};
    const auto nowhere = WithVariable("PATH", temp.Path());
    for (const auto& [form, arguments] : cases)
    {
        folder.Run(Hostile(arguments));
        testing::internal::CaptureStdout();
        EXPECT_FALSE(Unzip()) << form;
        EXPECT_EQ(testing::internal::GetCapturedStdout(), "") << form;
        EXPECT_EQ(temp.Run("ls"), "") << form;
    }
}

// UnZip itself reads on for ever where a bzip2 entry claims almost 4 GB.
TEST_F(Unzipper, ThePatternCallsCheckTheLayoutFirst)
{
    folder.Run(Hostile("endless song.zip") + " && " + Hostile("overlap overlap.zip"));
    const auto searched = WithVariable("PATH", DEPENDENCY_DLLS);
    for (const CString& archive : {zipPath, folder / "overlap.zip"})
    {
        testing::internal::CaptureStdout();
        EXPECT_EQ(unzip32unzip(archive, "*", temp.Path()), 3) << archive;
        EXPECT_FALSE(unzip32unzip_smart(archive, "song.cdg", folder / "unpacked.cdg")) << archive;
        EXPECT_NE(testing::internal::GetCapturedStdout().find("(error/warning code 3)"), std::string::npos);
    }
    EXPECT_EQ(temp.Run("ls"), "");
    EXPECT_FALSE(test::FileExists(folder / "unpacked.cdg"));
}

// The entry record holds 259 characters of a name.
TEST_F(Unzipper, TakesTheSongByWholeNames)
{
    const std::string cut = std::string(255, 'a') + ".cdg" + std::string(40, 'x') + ".txt";
    test::WriteBytes(folder / "make.py", "from zipfile import *\n"
                                         "with ZipFile('song.zip', 'w', ZIP_DEFLATED) as z:\n"
                                         " z.write('SONG.CDG')\n"
                                         " z.writestr('" +
                                             cut +
                                             "', 'not the song')\n"
                                             " z.write('song.MP3')\n"
                                             "with ZipFile('alone.zip', 'w') as z:\n"
                                             " z.writestr('" +
                                             cut +
                                             "', 'not the song')\n"
                                             " z.write('song.MP3')\n");
    folder.Run("python3 make.py");
    EXPECT_FALSE(CCDGUnzipper().IsValidZIP(folder / "alone.zip"));
    ASSERT_TRUE(Unzip());
    ExpectTheSongAndNothingElse();
}

// An archive of more than 65,535 entries has a 64-bit end record, which says where the directory starts.
TEST_F(Unzipper, FindsTheDirectoryThroughA64BitEndRecord)
{
    test::WriteBytes(folder / "make.py", "import zipfile\n"
                                         "zipfile.ZIP_FILECOUNT_LIMIT = 1\n"
                                         "with zipfile.ZipFile('song.zip', 'w', zipfile.ZIP_DEFLATED) as z:\n"
                                         " z.write('SONG.CDG')\n"
                                         " z.write('song.MP3')\n");
    folder.Run("python3 make.py");
    ASSERT_NE(test::ReadBytes(zipPath).find("PK\x06\x06"), std::string::npos);
    ASSERT_TRUE(Unzip());
    ExpectTheSongAndNothingElse();
}

// Windows opens a device for such a name in any folder, and UnZip asks the file system whether a name is one.
TEST_F(Unzipper, ThePatternCallWritesNoDeviceAndNothingOutsideItsFolder)
{
    test::WriteBytes(folder / "make.py",
                     "from zipfile import *\n"
                     "with ZipFile('song.zip', 'w', ZIP_DEFLATED) as z:\n"
                     " for name in ['COM1.cdg', 'sub/aux .mp3', '.. /up.cdg', 'ok.cdg', 'sub_aux .mp3']:\n"
                     "  z.writestr(name, name * 100)\n");
    folder.Run("python3 make.py");
    const auto searched = WithVariable("PATH", DEPENDENCY_DLLS);
    testing::internal::CaptureStdout();
    EXPECT_EQ(unzip32unzip(zipPath, "*", temp.Path()), 1);
    const std::string output = testing::internal::GetCapturedStdout();
    EXPECT_EQ(temp.Run("find . -type f | sort"), "./ok.cdg\n./sub_aux .mp3\n");
    for (const char* const name : {"COM1.cdg", "sub/aux .mp3", ".. /up.cdg"})
        EXPECT_NE(output.find(std::string("skipping: ") + name), std::string::npos) << output;

    // The one-entry call writes to the caller's own name, and takes no other entry that the name's pattern matches.
    for (const std::string name : {"ok.cdg", "COM1.cdg", "sub/aux .mp3"})
    {
        std::string expected;
        for (int copy = 0; copy < 100; ++copy)
            expected += name;
        EXPECT_TRUE(unzip32unzip_smart(zipPath, name.c_str(), folder / "unpacked")) << name;
        EXPECT_EQ(test::ReadBytes(folder / "unpacked"), expected) << name;
        ::DeleteFileA(folder / "unpacked");
    }
}

// As when the library was replaced or locked after its version resource was sized; Wine reads every resource that
// it can size.
BOOL WINAPI CannotReadVersion(const char*, DWORD, DWORD, void*)
{
    ::SetLastError(ERROR_ACCESS_DENIED);
    return FALSE;
}

TEST_F(Unzipper, TheBridgeSaysWhyItFails)
{
    EXPECT_TRUE(BridgeOutput(folder.Path(), -1).starts_with("Cannot find UNZIP32.DLL. The Dll must be in"));
    ::CopyFileA(test::BesideProgram("quillex.dll"), folder / "UNZIP32.DLL", FALSE);
    EXPECT_TRUE(BridgeOutput(folder.Path(), -1).starts_with("UNZIP32.DLL has the wrong version number."));
    EXPECT_TRUE(BridgeOutput(DEPENDENCY_DLLS, 9).ends_with("Error unzipping (error/warning code 9)...\n"));
    {
        const qx::ScopedValue unreadable(test::ImportOf(CannotReadVersion, "version.dll", "GetFileVersionInfoA"),
                                         CannotReadVersion);
        EXPECT_TRUE(BridgeOutput(DEPENDENCY_DLLS, -1).starts_with("UNZIP32.DLL has the wrong version number."));
    }
}

// The library's messages are not always ended by a zero.
TEST_F(Unzipper, TheBridgePrintsWhatTheLibraryPrintsAtItsLength)
{
    folder.Run("zip -q song.zip SONG.CDG");
    ASSERT_TRUE(::CopyFileA(test::BesideProgram("unzip\\unzip_stand_in.dll"), folder / "UNZIP32.DLL", FALSE));
    EXPECT_EQ(BridgeOutput(folder.Path(), 0), "  inflating: song.cdg\n");
}

TEST_F(Unzipper, TheBridgeLoadsNoLibraryFromTheCurrentFolder)
{
    // As after a file dialog opened a song in a folder that came with a library of its own.
    ASSERT_TRUE(::CopyFileA(CString(DEPENDENCY_DLLS) + "\\UNZIP32.DLL", folder / "UNZIP32.DLL", FALSE));
    char previous[MAX_PATH] = "";
    ::GetCurrentDirectoryA(MAX_PATH, previous);
    ASSERT_TRUE(::SetCurrentDirectoryA(folder.Path()));
    const qx::ScopeExit back([&] { ::SetCurrentDirectoryA(previous); });
    EXPECT_TRUE(BridgeOutput(temp.Path(), -1).starts_with("Cannot find UNZIP32.DLL."));
    EXPECT_TRUE(BridgeOutput(folder.Path(), 9).ends_with("(error/warning code 9)...\n"));
}

} // namespace
