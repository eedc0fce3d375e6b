/*
 * Tests how the library reads version resources and how its version checker uses them. Damaged
 * copies of modules go to CFileVersionInfo, which has to refuse them and drop what it read before.
 * The checker then runs with its dialog, which a ModalDriver answers from inside the modal loop,
 * while a recording browser catches the link. What one checker stores in the profile is what the
 * next one starts from.
 */
#include "Damage.h"

#include <support/Browser.h>
#include <support/Support.h>

#include <quillex/quillex.h>
#include <quillex/resources/resource.h>

using namespace test;

namespace
{

TEST(FileVersionInfo, NeedsTheFixedBlockAndTheTranslations)
{
    CFileVersionInfo info;
    ASSERT_TRUE(info.Create(AfxGetInstanceHandle()));
    // A null module fails without touching the earlier result, so the version is still 3.2 below.
    // The damaged file at the end does clear it.
    EXPECT_FALSE(info.Create(HMODULE{}));
    EXPECT_EQ(info.m_FileInfo.dwFileVersionMS, 0x00030002u);
    ASSERT_EQ(info.m_nTranslations, 2u);
    EXPECT_EQ(info.m_pTranslations[1].language, 0x0407);

    const TempFolder folder;
    std::string library = ReadBytes(BesideProgram("quillex.dll"));
    // The key is UTF-16, so the length is given to keep the zeros: 11 letters and the 10 zeros
    // between them make 21 bytes.
    library[library.rfind(std::string("T\0r\0a\0n\0s\0l\0a\0t\0i\0o\0n", 21))] = 'X';
    WriteBytes(folder / "untranslated.dll", library);
    EXPECT_FALSE(info.Create(folder / "untranslated.dll"));
    EXPECT_EQ(info.m_FileInfo.dwFileVersionMS, 0u);
}

TEST(FileVersionInfo, RefusesAResourceWhoseLengthsLie)
{
    const TempFolder folder;
    const CString copy = folder / "module.dll";
    // A small module that ships with the library, copied so that it is not the one that is loaded.
    const std::string module = ReadBytes(BesideProgram("libwinpthread-1.dll"));
    WriteBytes(copy, module);
    const VersionPlace place = FindVersion(copy);
    ASSERT_GT(place.length, 0u);
    const auto word = [](WORD value) { return std::string(reinterpret_cast<const char*>(&value), sizeof value); };
    // A node has three words before its key: its length, its value's length and its type. So the
    // value's length lies 4 bytes before the key.
    const size_t translation = module.find(std::string("T\0r\0a\0n\0s\0l\0a\0t\0i\0o\0n", 21), place.block);
    const struct
    {
        const char* fault;
        size_t at;
        std::string bytes;
    } cases[] = {{"a directory that gives no length", place.sizeField, std::string(4, '\0')},
                 {"a directory that cuts the tree", place.sizeField, word(100) + word(0)},
                 {"a tree longer than the resource", place.block, word(0xFFFF)},
                 {"a value longer than its node", translation - 4, word(0xFFF0)}};
    CFileVersionInfo info;
    for (const auto& [fault, at, bytes] : cases)
    {
        std::string damaged = module;
        damaged.replace(at, bytes.size(), bytes);
        WriteBytes(copy, damaged);
        EXPECT_FALSE(info.Create(copy)) << fault;
        EXPECT_EQ(info.m_nTranslations, 0u) << fault;
    }
    // The same object must recover once the bytes are whole, which shows that the damage alone
    // caused the refusals.
    WriteBytes(copy, module);
    EXPECT_TRUE(info.Create(copy));
}

TEST(VersionChecker, SpellsTheVersion)
{
    CVersionChecker checker;
    EXPECT_EQ(checker.GetVersionString(), "1.0.1");
    EXPECT_EQ(checker.GetVersionCheckLink(), "");
    checker.GetVersionFromResource();
    // For 3.2.15 the first number is 3 * 65536 + 2 * 256 + 15, and the second is 3 * 1000000 + 2 *
    // 10000 + 15 * 100, with the QFE of 0 in the last two digits.
    EXPECT_EQ(std::pair(checker.GetVersionNumber(), checker.GetVersionNumberV2()), std::pair(197'135, 3'021'500));
    checker.m_nBuild = 0;
    EXPECT_EQ(checker.GetVersionString(), "3.2");
    // A build of 0 is left out at the end, but spelled when a QFE follows it.
    checker.m_nQFE = 4;
    EXPECT_EQ(checker.GetVersionString(), "3.2.0.4");
}

TEST(VersionChecker, PromptsOnceAndOpensThePage)
{
    const qx::ScopedValue automatic(CVersionChecker::m_bAutoRegistry, true);
    const qx::ScopedValue host(CVersionChecker::c_strCheckHost, "host.invalid"),
        site(CVersionChecker::c_strSiteName, "site.invalid");
    const RecordingBrowser browser;
    MessageBoxes boxes;
    {
        const ModalDriver driver([](HWND dialog) {
            Snapshot("version-check", CaptureWindow(dialog));
            EXPECT_GT(TextOf(::GetDlgItem(dialog, IDC_VERSION_QUESTION)).Find("site.invalid"), 0);
            // 0 days brings up the one message box and leaves the dialog open; 30 ends it. Each
            // command is sent, not posted, so it is handled before the next text is set.
            for (const char* days : {"0", "30"})
            {
                ::SetDlgItemTextA(dialog, IDC_VERSION_DAYS, days);
                ::SendMessageA(dialog, WM_COMMAND, IDC_VERSION_GO, 0);
            }
        });
        CVersionChecker checker;
        // With a scheme that nothing handles, the link reaches the recording browser.
        ASSERT_EQ(checker.m_strCheckURL.Replace("http:", "qxunknown:"), 1);
        checker.CheckVersion();
    }
    EXPECT_EQ(boxes.texts.size(), 1u);
    // The registered command ends in "--dropped", yet only the link may arrive. Here 3.2.15 is
    // written as 302015.
    EXPECT_EQ(browser.WaitForArguments(),
              "qxunknown://host.invalid/src/versioncheck.php?product=cantivo&version=302015&versionQFE=0\n");

    CVersionChecker next;
    // No driver waits here: the check is not due yet, so no dialog may come up.
    next.CheckVersion();
    EXPECT_EQ(next.m_nIntervalDays, 30);
    // The value is beyond the largest int, 0x7FFFFFFF, and must not come back negative.
    AfxGetApp()->WriteProfileInt("VersionCheck", "LastVersionCheck", 0x90000000);
    next.LoadFromRegistry();
    EXPECT_EQ(next.m_tLastCheck, 0x90000000);
}

TEST(VersionChecker, KeepsItsValuesAfterEscapeAndCanBeSwitchedOff)
{
    MessageBoxes boxes;
    for (const auto& [days, enabled] : {std::pair{"1001", 1u}, {"7", 0u}})
    {
        const ModalDriver driver([&](HWND dialog) {
            ::CheckDlgButton(dialog, IDC_VERSION_CHECK_EVERY, BST_UNCHECKED);
            ::SetDlgItemTextA(dialog, IDC_VERSION_DAYS, days);
            // Both commands are posted and handled in turn. 1001 days is refused, so the cancel
            // ends the dialog and the check stays enabled; with 7 the OK already counts.
            PressButton(dialog, IDOK);
            PressButton(dialog, IDCANCEL);
        });
        CVersionChecker().CheckVersion();
        EXPECT_EQ(AfxGetApp()->GetProfileInt("VersionCheck", "EnableVersionCheck", 9), enabled);
        EXPECT_EQ(AfxGetApp()->GetProfileInt("VersionCheck", "VersionCheckInterval", 9), 7u);
    }
}

} // namespace
