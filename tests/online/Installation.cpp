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
    folder.Run("seq 9999 > x && 7z a good.7z x && head -c 999 good.7z > cut.7z");
    std::string damaged = ReadBytes(folder / "good.7z");
    damaged[100] ^= 1;
    WriteBytes(folder / "damaged.7z", damaged);
    std::vector<std::string> archives = {"cut.7z", "damaged.7z", "missing.7z"};
    // A device name writes elsewhere in any folder, with any extension.
    for (const char* outside : {"../escaped", "a/../../escaped", "/escaped", "C:escaped", "a\\..\\..\\escaped",
                                "rock/NUL", "nul.txt", "NUL /x", "a/Nul .db"})
    {
        archives.push_back("up" + std::to_string(archives.size()) + ".7z");
        folder.Run("cp good.7z " + archives.back() + " && 7z rn " + archives.back() + " x '" + outside + "'");
    }
    for (const std::string& name : archives)
        EXPECT_FALSE(CCDDB::UnpackLocalDB(folder / name.c_str(), target)) << name;
    EXPECT_FALSE(FileExists(folder / "installed"));
    for (const char* place : {"\\escaped", "C:\\escaped", "escaped"})
        EXPECT_FALSE(FileExists(place)) << place;

    const ModalDriver cancel([](HWND dialog) { ::SendMessageA(dialog, WM_COMMAND, IDCANCEL, 0); });
    // The driver's timer must be due by the time that the first item is reached.
    ::MsgWaitForMultipleObjects(0, nullptr, FALSE, kDeadline, QS_TIMER);
    EXPECT_FALSE(CCDDB::UnpackLocalDB(folder / "good.7z", target));
    EXPECT_EQ(CCDDB::GetLocalDBPath(), "");

    EXPECT_EQ(CCDDB::DownloadLocalDB(), "");
    EXPECT_EQ(boxes.texts, std::vector<CString>{"Database download failed."});
}

TEST_F(Installation, FailsWhenTheFolderCannotBeRecorded)
{
    folder.Run("seq 9 > x && 7z a good.7z x");
    // Below a volatile key no lasting key can be made, so the library cannot store the folder there.
    constexpr char kScratch[] = "Software\\Quillex tests\\volatile";
    qx::UniqueKey scratch;
    ASSERT_EQ(::RegCreateKeyExA(HKEY_CURRENT_USER, kScratch, 0, nullptr, REG_OPTION_VOLATILE, KEY_ALL_ACCESS, nullptr,
                                scratch.Put(), nullptr),
              ERROR_SUCCESS);
    ASSERT_EQ(::RegOverridePredefKey(HKEY_CURRENT_USER, scratch.Get()), ERROR_SUCCESS);
    const bool installed = CCDDB::UnpackLocalDB(folder / "good.7z", target);
    ::RegOverridePredefKey(HKEY_CURRENT_USER, nullptr);
    ::RegDeleteTreeA(HKEY_CURRENT_USER, kScratch);

    EXPECT_FALSE(installed);
    EXPECT_TRUE(FileExists(target + "\\x"));
    EXPECT_EQ(CCDDB::GetLocalDBPath(), "");
}

TEST_F(Installation, ADownloadFailsOrIsCancelled)
{
    HostWindow owner;
    Server server({{HeadersFor(1000) + "cut off"},
                   {"HTTP/1.0 404 Not Found\r\nContent-Length: 9\r\n\r\nNot found"},
                   {"no status line"},
                   {""},
                   {HeadersFor(1'000'000'000), Server::kGoOnForEver}});
    const CString closed = ("http://127.0.0.1:" + std::to_string(ClosedPort())).c_str();
    EXPECT_EQ(DownloadFile(closed, folder / "file", true, &owner), E_FAIL);
    EXPECT_EQ(DownloadFile("http://" + server.Host() + "/cut", folder / "file", true, &owner), E_FAIL);
    // An error page is not the file.
    EXPECT_EQ(DownloadFile("http://" + server.Host() + "/missing", folder / "file", true, &owner), E_FAIL);
    // Nor is a reply without a status line, or none at all.
    EXPECT_EQ(DownloadFile("http://" + server.Host() + "/bare", folder / "file", true, &owner), E_FAIL);
    EXPECT_EQ(DownloadFile("http://" + server.Host() + "/nothing", folder / "file", true, &owner), E_FAIL);

    const ModalDriver cancel([&](HWND dialog) {
        EXPECT_EQ(TextOf(dialog), "Downloading file");
        EXPECT_FALSE(owner.IsWindowEnabled());
        PressButton(dialog, IDCANCEL);
    });
    EXPECT_EQ(DownloadFile("http://" + server.Host() + "/endless", folder / "file", true, &owner), E_ABORT);
    EXPECT_TRUE(owner.IsWindowEnabled());
}

} // namespace

namespace
{

// What a download shows in its dialog: the bar's positions and the status texts, as they are set.
class ShownProgress
{
public:
    ShownProgress() : m_hook(::SetWindowsHookExA(WH_CALLWNDPROCRET, &Record, nullptr, ::GetCurrentThreadId()))
    {
        s_shown = &m_shown;
    }

    ~ShownProgress() { s_shown = nullptr; }

    // Whether these came in this order, with others between them.
    bool Showed(const std::vector<std::string>& expected) const
    {
        auto next = expected.begin();
        for (const std::string& shown : m_shown)
            next += next != expected.end() && shown == *next;
        return next == expected.end();
    }

    const std::vector<std::string>& All() const { return m_shown; }

private:
    static LRESULT CALLBACK Record(int code, WPARAM w, LPARAM l)
    {
        const auto& message = *reinterpret_cast<const CWPRETSTRUCT*>(l);
        const int id = ::GetDlgCtrlID(message.hwnd);
        if (s_shown && message.message == PBM_SETPOS && id == IDC_PROGRESS_BAR)
            s_shown->push_back(std::to_string(message.wParam));
        if (s_shown && message.message == WM_SETTEXT && id == IDC_PROGRESS_STATUS)
            s_shown->push_back(reinterpret_cast<const char*>(message.lParam));
        return ::CallNextHookEx(nullptr, code, w, l);
    }

    static inline std::vector<std::string>* s_shown = nullptr;
    std::vector<std::string> m_shown;
    qx::UniqueHook m_hook;
};

TEST_F(Installation, ADownloadShowsItsProgress)
{
    // The system reports the first few kilobytes as the start of the data, once it has seen what kind they are.
    const std::string body = RandomBytes(4000);
    const auto reply = [&](const std::string& headers) {
        return Server::Reply{headers + body.substr(0, 2500), Server::Silence(300), body.substr(2500, 500),
                             Server::Silence(300), body.substr(3000)};
    };
    Server server({reply(HeadersFor(body.size())), reply("HTTP/1.0 200 OK\r\nCache-Control: no-store\r\n\r\n")});
    for (const bool announced : {true, false})
    {
        const ShownProgress shown;
        EXPECT_EQ(DownloadFile("http://" + server.Host() + "/file", folder / "file", true, nullptr), S_OK);
        EXPECT_EQ(ReadBytes(folder / "file"), body);
        const std::vector<std::string> expected =
            announced
                ? std::vector<std::string>{"Initializing download", "Download in progress", "75", "100",
                                           "Finalizing download"}
                : std::vector<std::string>{"Initializing download", "Download in progress", "Finalizing download"};
        EXPECT_TRUE(shown.Showed(expected)) << testing::PrintToString(shown.All());
        // Without a length the bar stays at 0.
        const bool moved = std::ranges::any_of(shown.All(), [](const std::string& text) {
            return std::isdigit(static_cast<unsigned char>(text[0])) && text != "0";
        });
        EXPECT_EQ(moved, announced) << testing::PrintToString(shown.All());
    }
}

TEST_F(Installation, ADownloadFailsAfterASilenceButNotWhileBytesCome)
{
    constexpr DWORD kTimeout = 1000;
    // For a loaded machine; far shorter than the servers' stalls.
    constexpr DWORD kMargin = 3000, kStall = 12'000;
    const qx::ScopedValue timeout(g_dwDownloadTimeout, kTimeout);
    // Header bytes that drip are news too, but all of them must be there within four time-outs.
    const struct
    {
        const char* stall;
        Server::Reply reply;
        DWORD limit;
    } stalls[] = {
        {"silent from the start", {Server::Silence(kStall)}, kTimeout},
        {"silent midway", {HeadersFor(1000) + std::string(500, 'x'), Server::Silence(kStall), "end"}, kTimeout},
        {"never ends its headers",
         {"HTTP/1.0 200 OK\r\nX-Slow: ", Server::Drip(kStall)},
         CCDDB::kReplyTimeouts * kTimeout}};
    for (const auto& [stall, reply, limit] : stalls)
    {
        Server server({reply});
        const ULONGLONG start = ::GetTickCount64();
        EXPECT_EQ(DownloadFile("http://" + server.Host() + "/file", folder / "file", true, nullptr), E_FAIL) << stall;
        EXPECT_LT(::GetTickCount64() - start, limit + kMargin) << stall;
    }

    // Cancel pressed while the server says nothing.
    Server silent({{Server::Silence(kStall)}});
    const std::jthread user([&] {
        HWND dialog = nullptr;
        if (WaitUntil(
                [&] { return !silent.Request(0).empty() && (dialog = ::FindWindowA(nullptr, "Downloading file")); }))
            PressButton(dialog, IDCANCEL);
    });
    EXPECT_EQ(DownloadFile("http://" + silent.Host() + "/file", folder / "file", true, nullptr), E_ABORT);

    // Many times the time-out in all.
    const std::string body = RandomBytes(40'000);
    Server::Reply slow = {HeadersFor(body.size())};
    for (size_t at = 0; at < body.size(); at += 1000)
        slow.insert(slow.end(), {Server::Silence(kTimeout / 10), body.substr(at, 1000)});
    Server server({slow});
    EXPECT_EQ(DownloadFile("http://" + server.Host() + "/file", folder / "file", true, nullptr), S_OK);
    EXPECT_EQ(ReadBytes(folder / "file"), body);
}

} // namespace
