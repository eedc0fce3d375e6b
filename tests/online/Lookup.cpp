#include "Server.h"

#include <quillex/resources/resource.h>

using namespace test;

namespace
{

constexpr int kOffsets[] = {0, 23290, 42610, 63225};

void Select(HWND dialog, int line, WORD notification)
{
    const HWND list = ::GetDlgItem(dialog, IDC_CD_LIST);
    ::SendMessageA(list, LB_SETCURSEL, line, 0);
    ::SendMessageA(dialog, WM_COMMAND, MAKEWPARAM(IDC_CD_LIST, notification), reinterpret_cast<LPARAM>(list));
}

TEST(Lookup, ReadsTheMatchThatTheUserPicks)
{
    const Server::Reply three = Ok("211 close\r\nrock 1 A / First\r\njazz 2 B / Second\r\nmisc 3 C / Third\r\n.\r\n");
    Server server({three, Ok("210 jazz\r\n" + DiscText() + ".\r\n"), three});
    CCDDB client;
    client.SetProxyDetails("127.0.0.1", server.Port(), "", "");
    const ModalDriver driver({[](HWND dialog) {
                                  EXPECT_EQ(TextOf(dialog), "Select CD");
                                  EXPECT_EQ(::SendDlgItemMessageA(dialog, IDC_CD_LIST, LB_GETCOUNT, 0, 0), 3);
                                  EXPECT_FALSE(::IsWindowEnabled(::GetDlgItem(dialog, IDOK)));
                                  EXPECT_FALSE(::IsWindowVisible(::GetDlgItem(dialog, IDC_CD_REMEMBER)));
                                  Select(dialog, -1, LBN_DBLCLK);
                                  Select(dialog, 1, LBN_SELCHANGE);
                                  Snapshot("select-cd", CaptureWindow(dialog));
                                  Click(::GetDlgItem(dialog, IDOK), {5, 5});
                              },
                              [](HWND dialog) { PressButton(dialog, IDCANCEL); }});

    EXPECT_EQ(client.ReadFreeDBInfo("cd.invalid", kDiscId, kOffsets, 3, nullptr), "cd.invalid");
    EXPECT_NE(server.Request(0).find("+3+150+23440+42760+845&"), std::string::npos);
    EXPECT_NE(server.Request(1).find("cddb+read+jazz+00000002&"), std::string::npos);
    EXPECT_EQ(client.m_strCDTitle, "Album");
    EXPECT_EQ(Listed(client.m_vecTrackTitles), std::vector<CString>{"One"});

    client.ReadFreeDBInfo("cd.invalid", kDiscId, kOffsets, 3, nullptr);
    EXPECT_TRUE(client.m_strCDTitle.IsEmpty() && client.m_vecTrackTitles.IsEmpty());
}

TEST(Lookup, NamesTheHostThatAnsweredThroughWinInet)
{
    Server server({Ok("200 rock 1 A / Only\r\n"), Ok("210 rock\r\n" + DiscText() + ".\r\n")});
    const qx::ScopedValue retired(CCDDB::c_strRetiredHosts[0], "old"),
        replacement(CCDDB::c_strReplacementHost, server.Host());
    CCDDB client;
    client.SetTimeout(kDeadline);
    client.SetProxyDetails("127.0.0.1", ClosedPort(), "", "");
    EXPECT_EQ(client.ReadFreeDBInfo("old.invalid", kDiscId, kOffsets, 3, "no database"), server.Host());
    EXPECT_EQ(client.m_strCDTitle, "Album");
}

TEST(Lookup, GoesOnThroughWinInetOnceAndLetsNoExceptionOut)
{
    Server server({{Server::kStaySilent}}, true);
    CCDDB client;
    client.SetTimeout(250);
    client.SetProxyDetails("127.0.0.1", server.Port(), "", "");
    const qx::ScopedValue retired(CCDDB::c_strRetiredHosts[0], "old"),
        replacement(CCDDB::c_strReplacementHost, server.Host());
    EXPECT_EQ(client.ReadFreeDBInfo("old.invalid", kDiscId, kOffsets, 3, nullptr), "old.invalid");
    EXPECT_TRUE(client.m_vecTrackTitles.IsEmpty());
    EXPECT_EQ(client.GetLastError(), 10043u);
    // Once over the own socket, and once through WinINet.
    EXPECT_EQ(server.Requests(), 2u);
}

TEST(Picker, RemembersOnlyAChoiceFromTheLocalDatabase)
{
    constexpr char kKey[] = "Software\\Tallowin\\StoredLocalFreeDBDiscs";
    const auto tracks = [](std::vector<int> offsets) { return DiscRecord("", 0, offsets).m_arrFrameOffsets; };
    for (const auto& [local, candidates, remembered] : {std::tuple{false, 3, -1}, {true, 2, -1}, {true, 3, 2}})
    {
        ::RegDeleteTreeA(HKEY_CURRENT_USER, kKey);
        CFreeDBSelectCDDialog picker(nullptr, local);
        picker.m_vecEntries.SetSize(3);
        picker.m_vecDiscTracks = tracks({150, 20000});
        for (int i = 0; i < candidates; ++i)
            picker.m_vecCandidateTracks.Add(tracks({-i}));
        const ModalDriver driver([](HWND dialog) { Select(dialog, 2, LBN_DBLCLK); });
        EXPECT_EQ(picker.DoModal(), IDOK);
        EXPECT_EQ(picker.FindCDInRegistry(picker.m_vecDiscTracks), remembered);
    }
    char stored[32] = "";
    DWORD size = sizeof stored;
    ::RegGetValueA(HKEY_CURRENT_USER, kKey, "18240", RRF_RT_REG_SZ, nullptr, stored, &size);
    EXPECT_STREQ(stored, "9223372036854775806");
}

} // namespace
