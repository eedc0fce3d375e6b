#include "Server.h"

#include <quillex/resources/resource.h>

using namespace test;

namespace
{

std::string HeadersFor(size_t length)
{
    return "HTTP/1.0 200 OK\r\nCache-Control: no-store\r\nContent-Length: " + std::to_string(length) + "\r\n\r\n";
}

struct Installation : testing::Test
{
    Installation() { ::RegDeleteKeyValueA(HKEY_CURRENT_USER, "Software\\Tallowin\\FreeDB", "LocalDBPath"); }

    const TempFolder folder;
    const CString target = folder / "installed\\here";
    MessageBoxes boxes;
};

TEST_F(Installation, DownloadsAndUnpacksTheDatabase)
{
    folder.Run("mkdir -p rock empty");
    WriteBytes(folder / "rock\\14034B03", DiscText());
    const std::string archive = folder.Run("7z a db.7z rock empty >&2 && cat db.7z");
    Server server({{HeadersFor(archive.size()) + archive}});
    const qx::ScopedValue address(CCDDB::c_strLocalDBAddress, "http://" + server.Host() + "/db.7z");

    EXPECT_FALSE(CCDDB::CheckForLocalDB());
    const CString downloaded = CCDDB::DownloadLocalDB();
    ASSERT_TRUE(CCDDB::UnpackLocalDB(downloaded, target));
    EXPECT_TRUE(::DeleteFileA(downloaded));
    EXPECT_EQ(CCDDB::GetLocalDBPath(), target);
    EXPECT_TRUE(CCDDB::CheckForLocalDB());
    EXPECT_TRUE(FileExists(target + "\\empty"));

    CCDDBRecord record;
    CString category;
    EXPECT_TRUE(CCDDB().Read(target, kDiscId, TRUE, record, category));
    EXPECT_EQ(category + record.m_strTitle, "rockAlbum");
    folder.Run("rm -r installed/here/*");
    EXPECT_FALSE(CCDDB::CheckForLocalDB());
}

TEST_F(Installation, RefusesDamageAndWritesNothingOutside)
{
    folder.Run(
        "seq 9999 > x && 7z a good.7z x && cp good.7z up.7z && 7z rn up.7z x ../x && head -c 999 good.7z > cut.7z");
    std::string damaged = ReadBytes(folder / "good.7z");
    damaged[100] ^= 1;
    WriteBytes(folder / "damaged.7z", damaged);
    for (const char* name : {"up.7z", "cut.7z", "damaged.7z", "missing.7z"})
        EXPECT_FALSE(CCDDB::UnpackLocalDB(folder / name, target)) << name;
    EXPECT_FALSE(FileExists(folder / "installed"));

    const ModalDriver cancel([](HWND dialog) { ::SendMessageA(dialog, WM_COMMAND, IDCANCEL, 0); });
    // The driver's timer must be due by the time that the first item is reached.
    ::MsgWaitForMultipleObjects(0, nullptr, FALSE, kDeadline, QS_TIMER);
    EXPECT_FALSE(CCDDB::UnpackLocalDB(folder / "good.7z", target));
    EXPECT_EQ(CCDDB::GetLocalDBPath(), "");

    EXPECT_EQ(CCDDB::DownloadLocalDB(), "");
    EXPECT_EQ(boxes.texts, std::vector<CString>{"Database download failed."});
}

TEST_F(Installation, ADownloadFailsOrIsCancelled)
{
    HostWindow owner;
    Server server({{HeadersFor(1000) + "cut off"}, {HeadersFor(1'000'000'000), Server::kGoOnForEver}});
    const CString closed = ("http://127.0.0.1:" + std::to_string(ClosedPort())).c_str();
    EXPECT_EQ(DownloadFile(closed, folder / "file", true, &owner), E_FAIL);
    EXPECT_EQ(DownloadFile("http://" + server.Host() + "/cut", folder / "file", true, &owner), E_FAIL);

    const ModalDriver cancel([&](HWND dialog) {
        EXPECT_EQ(TextOf(dialog), "Downloading file");
        EXPECT_FALSE(owner.IsWindowEnabled());
        PressButton(dialog, IDCANCEL);
    });
    EXPECT_EQ(DownloadFile("http://" + server.Host() + "/endless", folder / "file", true, &owner), E_ABORT);
    EXPECT_TRUE(owner.IsWindowEnabled());
}

} // namespace
