/*
 * Tests the CDDB client against a local server that plays back scripted replies. A test sets up
 * its replies, calls the client on that server's site, and then checks the result, the last error,
 * the recorded requests and often the time spent. Requests travel by two roads, the client's own
 * socket and WinINet, and several tests run the same reply over both. The client's log callback is
 * shared by the whole program, so the fixture installs it before each test and removes it
 * afterwards. Time limits add a margin to the client's deadline, and stalling servers stall for
 * longer than that.
 */
#include "Server.h"

#include <afxinet.h>

using namespace test;
using Strings = std::vector<CString>;

namespace
{

// Fixes the user and host names, so the hello part of a request is the same on any machine.
struct NamedClient : CCDDB
{
    CString GetUserNameA() override { return "u"; }
    CString GetHostName() override { return "h"; }
};

// Keeps one client, one server at a time and the outputs that calls fill in. Serve replaces the
// server, which restarts the numbering of requests at 0, and overwrites site, so a change to site
// lasts only until the next Serve.
struct Client : testing::Test
{
    Client()
    {
        trace.clear();
        client.SetTimeout(kDeadline);
        CCDDB::c_pWriteLogCallback = [](const char* text) { trace += text; };
    }

    ~Client() override { CCDDB::c_pWriteLogCallback = nullptr; }

    // The site of a new server with these replies.
    CCDDBSite& Serve(std::vector<Server::Reply> replies) { return site = server.emplace(std::move(replies)).Site(); }

    // Static because the log callback is a plain function pointer, whose lambda can capture
    // nothing.
    static inline std::string trace;
    const std::string hello = "&hello=u+h+ZidUDEZ+1.27&proto=5";
    NamedClient client;
    std::optional<Server> server;
    CCDDBSite site;
    CCDDB::Matches matches;
    CCDDBRecord record;
};

// The pieces are cut in awkward places: the code 211 arrives as "21" and "1", and the closing dot
// is parted from its line end. The server then falls silent, so the client must recognise the end
// of the list by itself.
TEST_F(Client, AQueryWaitsForAllPiecesOfItsAnswer)
{
    Serve({{kHeaders, "21", "1 close\r\nrock 14034b03 A/B / Song\r\nbroken\r\n",
            "jazz  0a0b0c0d  X/Y \r\nmisc 1 Title\r\n.", "\r\n", Server::kStaySilent}});
    ASSERT_TRUE(client.Query(site, kDiscId, DiscPositions(), matches, false));
    EXPECT_EQ(server->Request(0),
              "GET /~cddb/cddb.cgi?cmd=cddb+query+14034b03+3+150+23440+42760+845" + hello + " HTTP/1.0\r\n\r\n");
    Strings found;
    for (const CCDDBQueryResult& match : matches)
        found.push_back(match.m_strCategory + '|' + match.m_strArtist + '|' + match.m_strTitle);
    // " / " divides artist from title first, so "A/B / Song" keeps its slash; without it a bare
    // "/" divides "X/Y"; with neither, the whole text is the title. The line "broken" has no id
    // and is left out, so four lines give three matches.
    EXPECT_EQ(found, (Strings{"rock|A/B|Song", "jazz|X|Y", "misc||Title"}));
    EXPECT_EQ(matches[1].m_dwDiscID, 0x0A0B0C0Du);
    EXPECT_EQ(client.GetLastCommandResponse(), "");
    EXPECT_EQ(trace, "Response code: 211\nParse failed at 378\n");
}

TEST_F(Client, ASingleLineEndsAQuery)
{
    // Code 200 carries its one match on the status line, so the first line end completes the reply
    // even though the server then goes silent.
    Serve({{kHeaders, "200 rock 14034b03 A", " / Song\r\n", Server::kStaySilent},
           Ok("202 No match"),
           Ok("500 Error\r\n")});
    ASSERT_TRUE(client.Query(site, kDiscId, DiscPositions(), matches, true));
    EXPECT_EQ(server->Request(0), "GET /~cddb/cddb.cgi?cmd=cddb+query+14034b03" + hello + " HTTP/1.0\r\n\r\n");
    EXPECT_EQ(matches[0].m_strTitle, "Song");

    EXPECT_FALSE(client.Query(site, kDiscId, DiscPositions(), matches, false));
    EXPECT_EQ(client.GetLastCommandResponse(), "202 No match");
    EXPECT_FALSE(client.Query(site, kDiscId, DiscPositions(), matches, false));
    EXPECT_EQ(client.GetLastError(), 10043u);
}

TEST_F(Client, AQueryGoesOnThroughWinInetOnlyAfterASilence)
{
    // The first connection gets silence and the second the answer, so success means that the
    // client asked again.
    Serve({{Server::kStaySilent}, Ok("200 rock 14034b03 A / Song\r\n")});
    client.SetTimeout(1500);
    EXPECT_TRUE(client.Query(site, kDiscId, DiscPositions(), matches, false));
    EXPECT_TRUE(trace.starts_with("CDDB request: http://127.0.0.1:") && trace.ends_with("Parsed correctly\n")) << trace;

    trace.clear();
    // Nothing listens here. Query reports the refusal, 10061, as its error, while QueryHTTP
    // throws.
    site.m_nPort = ClosedPort();
    EXPECT_FALSE(client.Query(site, kDiscId, DiscPositions(), matches, false));
    EXPECT_EQ(client.GetLastError(), DWORD{WSAECONNREFUSED});
    EXPECT_TRUE(trace.starts_with("Could not connect to the FreeDB HTTP server 127.0.0.1, GetLastError:10061, "))
        << trace;
    EXPECT_THROW(client.QueryHTTP(site, kDiscId, DiscPositions(), matches, false), CInternetException*);
    Serve({{Server::kStaySilent}});
    EXPECT_THROW(client.QueryHTTP(site, kDiscId, DiscPositions(), matches, false), CInternetException*);
}

TEST_F(Client, BothRoadsReadALongRecord)
{
    // "Ar" and "tist / Al / bum" are joined before the split at the first " / ", which gives
    // "Artist" and "Al / bum". In TTITLE2 a doubled backslash becomes one, \n a newline, and the
    // unknown \x stays as it is. TTITLE2 comes before TTITLE0, and the missing TTITLE1 is left
    // empty.
    std::string lines =
        "DTITLE=Ar\r\nDTITLE=tist / Al / bum\r\nDYEAR=1999\r\nTTITLE2=C:\\\\new\\n\\x\r\nTTITLE0=One\r\n";
    for (int i = 0; i < 700; ++i)
        lines += "EXTD=" + std::string(100, 'x') + "\r\n";
    // EXTT5 names a track beyond the three on the disc and is dropped, so the extended data stays
    // at three entries. The play order "3," and "1" is joined before it is read.
    const Server::Reply reply =
        Ok("210 rock\r\n" + DiscText(lines + "EXTT5=cut\r\nPLAYORDER=3,\r\nPLAYORDER=1\r\n.\r\n"));
    Serve({reply, reply});
    for (const bool ownSocket : {true, false})
    {
        // Cleared so that the second road cannot pass with what the first one left behind.
        record = {};
        ASSERT_TRUE(ownSocket ? client.Read(site, 7, "a&b\r\n", record) : client.ReadHTTP(site, 7, "a&b\r\n", record));
        // The own socket goes first and makes request 0, WinINet request 1. The category is
        // percent-encoded, so its "&" and line end cannot change the shape of the request.
        EXPECT_TRUE(
            server->Request(!ownSocket).starts_with("GET /~cddb/cddb.cgi?cmd=cddb+read+a%26b%0D%0A+00000007" + hello));
        EXPECT_EQ(std::tuple(record.m_dwDiscID, record.m_nDiscLength, record.m_nRevision, record.m_nYear),
                  std::tuple(7u, 845, 7, 1999));
        EXPECT_EQ((Strings{record.m_strArtist, record.m_strTitle, record.m_strClientComment}),
                  (Strings{"Artist", "Al / bum", "comment"}));
        EXPECT_EQ(Listed(record.m_saTrackTitles), (Strings{"One", "", "C:\\new\n\\x"}));
        EXPECT_EQ(Listed(record.m_arrFrameOffsets), (std::vector{150, 23440, 42760}));
        EXPECT_EQ(Listed(record.m_arrPlayOrder), (std::vector{3, 1}));
        EXPECT_EQ(record.m_strExtendedData.GetLength(), 70'000);
        EXPECT_EQ(record.m_saTrackExtendedData.GetSize(), 3);
    }
    // Cuts out the path between "GET ", four characters, and " HTTP/", and looks that address up
    // in the cache, where the WinINet read must leave nothing.
    const std::string request = server->Request(1);
    EXPECT_FALSE(Cached("http://" + server->Host() + request.substr(4, request.find(" HTTP/") - 4).c_str()));
}

TEST_F(Client, BothRoadsRefuseABadRecord)
{
    // DiscText without an argument is a usable record, so "cut off" lacks just the closing dot.
    // Where an argument is given it replaces the end of the record, dot included, so those replies
    // are complete and fail on their contents. Indexes 256 and -1 are outside the range a track
    // may have.
    const std::pair<const char*, Server::Reply> cases[] = {
        {"an error", Ok("401 No such entry\r\n.\r\n")},
        {"cut off", Ok("210 rock\r\n" + DiscText())},
        {"no title", Ok("210 rock\r\n" + DiscText(".\r\n"))},
        {"a huge track", Ok("210 rock\r\n" + DiscText("DTITLE=a\r\nTTITLE256=a\r\n.\r\n"))},
        {"a negative track", Ok("210 rock\r\n" + DiscText("DTITLE=a\r\nEXTT-1=a\r\n.\r\n"))},
        {"no client version", Ok("210 rock\r\n" + DiscText("DTITLE=a\r\n# Submitted via: alone\r\n.\r\n"))},
        {"endless", {kHeaders + "210 rock\r\n", Server::kGoOnForEver}}};
    MessageBoxes boxes;
    for (const auto& [fault, reply] : cases)
    {
        Serve({reply, reply});
        EXPECT_FALSE(client.Read(site, kDiscId, "rock", record)) << fault;
        EXPECT_EQ(client.GetLastError(), 10043u) << fault;
        EXPECT_TRUE(client.GetLastCommandResponse().View().starts_with(kHeaders)) << fault;
        EXPECT_FALSE(client.ReadHTTP(site, kDiscId, "rock", record)) << fault;
        EXPECT_EQ(client.GetLastError(), 10043u) << fault;
    }
    EXPECT_EQ(boxes.texts, Strings{"Cannot connect to FreeDB server."});
}

TEST_F(Client, ASilentServerFailsWithinTheTimeOut)
{
    constexpr DWORD kTimeout = 1000;
    // Far shorter than the server's silence, which lasts until it is stopped.
    constexpr DWORD kMargin = 4000;
    client.SetTimeout(kTimeout);
    MessageBoxes boxes;
    for (const bool ownSocket : {true, false})
    {
        Serve({{kHeaders + "210 rock\r\n", Server::kStaySilent}});
        const ULONGLONG start = ::GetTickCount64();
        EXPECT_FALSE(ownSocket ? client.Read(site, kDiscId, "rock", record)
                               : client.ReadHTTP(site, kDiscId, "rock", record));
        const ULONGLONG waited = ::GetTickCount64() - start;
        EXPECT_EQ(client.GetLastError(), 10043u) << ownSocket;
        // At least 900 of the 1000 ms must pass, which shows that the time-out ended the wait; the
        // missing tenth leaves room for coarse ticks.
        EXPECT_GE(waited, kTimeout * 9 / 10) << ownSocket;
        EXPECT_LT(waited, kTimeout + kMargin) << ownSocket;
    }
}

// Each road's failure, or nothing when it could not open the address, which WinINet tells by throwing.
bool Fails(const std::function<BOOL()>& call)
{
    try
    {
        return !call();
    }
    catch (CInternetException* exception)
    {
        // MFC exceptions are thrown as pointers and belong to whoever catches them.
        exception->Delete();
        return true;
    }
}

TEST_F(Client, EveryRoadEndsWithinItsDeadlineHoweverTheServerBehaves)
{
    // A whole reply may take four time-outs; a query that goes on through WinINet takes two such waits and a pause.
    constexpr DWORD kTimeout = 250, kWholeReply = 4 * kTimeout, kQueryPause = 500;
    // For a loaded machine; far shorter than the servers' stalls.
    constexpr DWORD kMargin = 3000, kStall = 12'000;
    const std::pair<const char*, Server::Reply> servers[] = {
        {"drips its body", {kHeaders + "210 rock\r\n", Server::Drip(kStall)}},
        {"never sends its body", {kHeaders, Server::Silence(kStall)}},
        {"never ends its headers", {"HTTP/1.0 200 OK\r\nX-Slow: ", Server::Drip(kStall)}}};
    // Each lambda refers to the fixture's members, so it uses whatever site was set last, by Serve
    // or by the port change below. The limits come to 1000 ms for a single road and 2 * 1000 + 500
    // = 2500 ms for the query.
    const struct
    {
        const char* road;
        std::function<BOOL()> call;
        DWORD limit;
    } roads[] = {{"own socket", [&] { return client.Read(site, kDiscId, "rock", record); }, kWholeReply},
                 {"WinINet", [&] { return client.ReadHTTP(site, kDiscId, "rock", record); }, kWholeReply},
                 {"query", [&] { return client.Query(site, kDiscId, DiscPositions(), matches, false); },
                  2 * kWholeReply + kQueryPause},
                 {"submission", [&] { return client.Submit(site, "rock", "a@b", record, "", 0); }, kWholeReply}};
    client.SetTimeout(kTimeout);
    MessageBoxes boxes;
    for (const auto& [behaviour, reply] : servers)
    {
        for (const auto& [road, call, limit] : roads)
        {
            Serve({reply, reply});
            const ULONGLONG start = ::GetTickCount64();
            EXPECT_TRUE(Fails(call)) << road << ", " << behaviour;
            EXPECT_LT(::GetTickCount64() - start, limit + kMargin) << road << ", " << behaviour;
        }
    }

    // Connecting may take one time-out more on the own socket, and is part of the whole on the others.
    const FullListener full;
    // Keeps the address and changes just the port. The bound for the query becomes 2500 + 250 +
    // 3000 = 5750 ms.
    site.m_nPort = full.Port();
    for (const auto& [road, call, limit] : roads)
    {
        const ULONGLONG start = ::GetTickCount64();
        EXPECT_TRUE(Fails(call)) << road << ", takes no more connections";
        EXPECT_LT(::GetTickCount64() - start, limit + kTimeout + kMargin) << road << ", takes no more connections";
        if (road == std::string_view("own socket"))
        {
            EXPECT_EQ(client.GetLastError(), DWORD{WSAETIMEDOUT});
        }
    }
}

TEST_F(Client, TheWinInetRoadLeavesNothingRunningAfterItsDeadline)
{
    constexpr DWORD kTimeout = 250, kWholeReply = 4 * kTimeout, kQueryPause = 500;
    // For a loaded machine; far shorter than the servers' stalls.
    constexpr DWORD kMargin = 3000, kStall = 30'000;
    const std::pair<const char*, Server::Reply> servers[] = {
        {"drips its body", {kHeaders + "210 rock\r\n", Server::Drip(kStall)}},
        {"never ends a header line", {"HTTP/1.0 200 OK\r\nX-Slow: ", Server::Drip(kStall)}},
        {"sends header lines without end", {"HTTP/1.0 200 OK\r\n", Server::kHeadersForEver}},
        {"redirects to itself", {"HTTP/1.0 302 Found\r\nLocation: /again\r\nContent-Length: 0\r\n\r\n"}}};
    client.SetTimeout(kTimeout);
    MessageBoxes boxes;
    // Counted before the first call, so threads that existed earlier are not taken for leftovers.
    const int before = ThreadsOfTheLibrary();
    for (const auto& [behaviour, reply] : servers)
    {
        for (const bool query : {true, false})
        {
            server.emplace(std::vector<Server::Reply>{reply}, true);
            site = server->Site();
            const ULONGLONG start = ::GetTickCount64();
            EXPECT_TRUE(Fails([&] {
                return query ? client.QueryHTTP(site, kDiscId, DiscPositions(), matches, false)
                             : client.ReadHTTP(site, kDiscId, "rock", record);
            })) << behaviour;
            EXPECT_LT(::GetTickCount64() - start, kWholeReply + kQueryPause + kMargin) << behaviour;
            // The call may return slightly before its thread and connection are gone, so both are
            // polled for up to three seconds.
            EXPECT_TRUE(WaitUntil([&] { return ThreadsOfTheLibrary() <= before; }, kMargin)) << behaviour;
            EXPECT_TRUE(WaitUntil([&] { return server->Open() == 0; }, kMargin)) << behaviour;
            EXPECT_LE(server->Requests(), 21u) << behaviour;
        }
    }
}

// At its deadline a request's connection is shut, and only that one: the host's own connection to the same server,
// opened while the request waits, goes on.
TEST_F(Client, TheWinInetRoadShutsNoConnectionOfTheHosts)
{
    constexpr DWORD kTimeout = 250, kMargin = 3000, kStall = 30'000;
    server.emplace(std::vector<Server::Reply>{{kHeaders + "210 rock\r\n", Server::Drip(kStall)}}, true);
    site = server->Site();
    client.SetTimeout(kTimeout);
    const SOCKET own = ::socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
    ASSERT_NE(own, INVALID_SOCKET);
    // Connects after 500 ms, while the request is still inside its deadline of 4 * 250 ms.
    std::thread host([&] {
        ::Sleep(2 * kTimeout);
        sockaddr_in address{.sin_family = AF_INET, .sin_port = ::htons(USHORT(server->Port()))};
        address.sin_addr.s_addr = ::htonl(INADDR_LOOPBACK);
        const std::string request = "GET / HTTP/1.0\r\n\r\n";
        EXPECT_EQ(::connect(own, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
        EXPECT_EQ(::send(own, request.data(), int(request.size()), 0), int(request.size()));
    });
    MessageBoxes boxes;
    EXPECT_TRUE(Fails([&] { return client.ReadHTTP(site, kDiscId, "rock", record); }));
    host.join();
    // Of the two connections, the host's is the one that has to remain.
    EXPECT_TRUE(WaitUntil([&] { return server->Open() == 1; }, kMargin));
    char piece[256];
    const ULONGLONG start = ::GetTickCount64();
    int received = 0;
    // Reads for three seconds. A result of 0 or less from recv sets received to -1 and ends the
    // loop, so a closed connection fails the check below, while an open one leaves a positive
    // count.
    while (received >= 0 && ::GetTickCount64() - start < kMargin)
    {
        const int got = ::recv(own, piece, sizeof piece, 0);
        received = got > 0 ? received + got : -1;
    }
    EXPECT_GT(received, 0) << "the host's connection was shut";
    ::closesocket(own);
}

TEST_F(Client, AnErrorPageIsNoAnswerOnAnyRoad)
{
    // The body would pass as a success on its road if the status of 500 were ignored.
    const auto errorPage = [](const std::string& body) {
        return Server::Reply{"HTTP/1.0 500 Internal Server Error\r\nContent-Type: text/plain\r\n\r\n" + body};
    };
    CString text;
    const struct
    {
        const char* road;
        std::string body;
        std::function<BOOL()> call;
    } roads[] = {
        {"message of the day", "210 motd\r\nHello\r\n.\r\n", [&] { return client.MessageOfTheDay(site, text); }},
        {"read", "210 rock\r\n" + DiscText() + ".\r\n", [&] { return client.Read(site, kDiscId, "rock", record); }},
        {"query", "200 rock 14034b03 A / Song\r\n",
         [&] { return client.Query(site, kDiscId, DiscPositions(), matches, false); }},
        {"WinINet query", "200 rock 14034b03 A / Song\r\n",
         [&] { return client.QueryHTTP(site, kDiscId, DiscPositions(), matches, false); }},
        {"WinINet read", "210 rock\r\n" + DiscText() + ".\r\n",
         [&] { return client.ReadHTTP(site, kDiscId, "rock", record); }},
        {"submission", "200 OK", [&] { return client.Submit(site, "rock", "a@b", record, "", 0); }}};
    MessageBoxes boxes;
    for (const auto& [road, body, call] : roads)
    {
        Serve({errorPage(body)});
        EXPECT_FALSE(call()) << road;
        EXPECT_EQ(client.GetLastError(), 10043u) << road;
        // An error page is an answer, not a silence, so the query does not go on through WinINet.
        EXPECT_EQ(server->Requests(), 1u) << road;
    }
}

TEST_F(Client, AReplyThatDoesNotArriveWholeFailsWithTheErrorOfOne)
{
    const std::string body = "211 close\r\nrock 14034b03 A / Song\r\n.\r\n";
    const std::string chunked = "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n";
    const std::string lengthOf = "HTTP/1.0 200 OK\r\nContent-Length: ";
    // The reset leaves 20 of the body's 38 bytes; the chunk announces hexadecimal 100, which is
    // 256, and brings 30; the last has the complete body, closing dot included, but promises 1000.
    // The closing dot alone therefore does not make a reply whole.
    const std::pair<const char*, Server::Reply> replies[] = {
        {"a reset", {kHeaders + body.substr(0, 20), Server::kReset}},
        {"a short chunk", {chunked + "100\r\n" + body.substr(0, 30)}},
        {"shorter than its length", {lengthOf + "1000\r\n\r\n" + body}}};
    client.SetTimeout(500);
    for (const auto& [fault, reply] : replies)
    {
        server.emplace(std::vector<Server::Reply>{reply}, true);
        site = server->Site();
        EXPECT_FALSE(client.Query(site, kDiscId, DiscPositions(), matches, false)) << fault;
        EXPECT_EQ(client.GetLastError(), 10043u) << fault;
    }

    // Whole, in chunks or of its length, the same reply is read on the own socket.
    char size[16];
    // 38 - 10 = 28 bytes make the first chunk, announced as "1c"; the last ten follow as "a" in a
    // second piece.
    std::snprintf(size, sizeof size, "%zx\r\n", body.size() - 10);
    Serve({{chunked + size + body.substr(0, body.size() - 10) + "\r\n",
            "a\r\n" + body.substr(body.size() - 10) + "\r\n0\r\n\r\n"},
           {lengthOf + std::to_string(body.size()) + "\r\n\r\n" + body}});
    for (const char* how : {"in chunks", "of its length"})
    {
        EXPECT_TRUE(client.Query(site, kDiscId, DiscPositions(), matches, false)) << how;
        EXPECT_EQ(matches.GetSize(), 1) << how;
    }
    EXPECT_EQ(server->Requests(), 2u);

    site.m_nPort = ClosedPort();
    EXPECT_FALSE(client.Submit(site, "rock", "a@b", record, "", 0));
    EXPECT_NE(client.GetLastError(), 0u);
}

TEST_F(Client, PassesOverInterimRepliesOnItsOwnSocket)
{
    // Two interim replies in a row, the second with a header of its own. The client has to skip
    // each up to its blank line and take the status from the last reply. For the query the interim
    // reply is a piece by itself.
    const std::string interim = "HTTP/1.1 100 Continue\r\n\r\nHTTP/1.1 103 Early Hints\r\nLink: </a>\r\n\r\n";
    Serve({{interim + kHeaders + "210 motd\r\nHello\r\n.\r\n"},
           {"HTTP/1.1 102 Processing\r\n\r\n", kHeaders + "200 rock 14034b03 A / Song\r\n"}});
    CString text;
    EXPECT_TRUE(client.MessageOfTheDay(site, text)) << client.GetLastError();
    EXPECT_EQ(text, "Hello");
    EXPECT_TRUE(client.Query(site, kDiscId, DiscPositions(), matches, false)) << client.GetLastError();
    ASSERT_EQ(matches.GetSize(), 1);
    EXPECT_EQ(matches[0].m_strTitle, "Song");
    EXPECT_EQ(server->Requests(), 2u);
}

// However long the server goes on, a reply stops being read at its cap, or at once when it says it will be longer.
TEST_F(Client, AnEndlessAnswerFailsInTimeOnEveryFraming)
{
    // Each failure must come sooner than this, so it cannot be the time-out that ends the read.
    constexpr DWORD kTimeout = 3000;
    const std::pair<const char*, Server::Reply> replies[] = {
        {"chunks without end", {"HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n", Server::kChunksForEver}},
        {"a length of four gigabytes",
         {"HTTP/1.1 200 OK\r\nContent-Length: 4000000000\r\n\r\n210 motd\r\n", Server::kGoOnForEver}},
        {"a chunk of four gigabytes",
         {"HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\nFFFFFFFF\r\n210 motd\r\n", Server::kGoOnForEver}},
        {"no length", {kHeaders + "210 motd\r\n", Server::kGoOnForEver}}};
    client.SetTimeout(kTimeout);
    for (const auto& [how, reply] : replies)
    {
        Serve({reply});
        CString text;
        const ULONGLONG start = ::GetTickCount64();
        EXPECT_FALSE(client.MessageOfTheDay(site, text)) << how;
        EXPECT_EQ(client.GetLastError(), 10043u) << how;
        EXPECT_LT(::GetTickCount64() - start, kTimeout) << how;
    }
}

// With the signature that hosts are given, so that this overrides it.
struct ReceivingClient : NamedClient
{
    BOOL ReadResponse(CHTTPSocket& socket, char* terminator, char*& buffer, int initialSize, DWORD mode) override
    {
        // Notes the arguments and leaves the work to the base class, so the replies are still read
        // as usual.
        calls.push_back(terminator + std::string("|") + std::to_string(initialSize) + "|" + std::to_string(mode));
        return CCDDB::ReadResponse(socket, terminator, buffer, initialSize, mode);
    }

    std::vector<std::string> calls;
};

TEST_F(Client, AHostCanReceiveRepliesItself)
{
    ReceivingClient receiving;
    Serve({Ok("200 rock 14034b03 A / Song\r\n"), Ok("210 rock\r\n" + DiscText() + ".\r\n")});
    EXPECT_TRUE(receiving.Query(site, kDiscId, DiscPositions(), matches, false));
    EXPECT_TRUE(receiving.Read(site, kDiscId, "rock", record));
    EXPECT_EQ(receiving.calls, (std::vector<std::string>{"\r\n.\r\n|4096|1", "\r\n.\r\n|4096|0"}));
}

TEST(Hello, NamesOnlyLettersAndDigits)
{
    // A plain CCDDB, since NamedClient would hide the names under test.
    CCDDB client;
    char name[256] = "";
    ::GetEnvironmentVariableA("WINEUSERNAME", name, sizeof name);
    ASSERT_TRUE(::SetEnvironmentVariableA("WINEUSERNAME", "John Smith-2"));
    // Space and hyphen both become underscores. The fields of the hello command are parted by "+",
    // which stands for a space, so a space in a name would look like another field.
    EXPECT_EQ(client.GetUserNameA(), "John_Smith_2");
    EXPECT_EQ(client.GetHelloCommand(), "hello=John_Smith_2+" + client.GetHostName() + "+ZidUDEZ+1.27&proto=5");

    // Wine takes the user name from there; without it the system has none to give.
    ASSERT_TRUE(::SetEnvironmentVariableA("WINEUSERNAME", nullptr));
    EXPECT_EQ(client.GetUserNameA(), "Unknown");
    ::SetEnvironmentVariableA("WINEUSERNAME", name);
}

TEST_F(Client, SpeaksToAProxyAndReplacesRetiredHosts)
{
    // Both are static members that other tests share, so the change has to end with this scope.
    const qx::ScopedValue retired(CCDDB::c_strRetiredHosts[1], "old.invalid"),
        replacement(CCDDB::c_strReplacementHost, "new.invalid");
    Serve({Ok("210 motd\r\nHello\r\nthere\r\n.\r\n"), Ok("202 none\r\n")});
    // The proxy is the test server itself. User, colon and password are 62 bytes and encode to 84
    // characters, longer than the 76 at which base64 breaks its lines by default; the header must
    // stay on one line, hence -w0 below.
    client.SetProxyDetails("127.0.0.1", server->Port(), CString('u', 60), "p");
    CString text;
    ASSERT_TRUE(client.MessageOfTheDay(text, "www.old.invalid", "/cgi", 8880));
    EXPECT_EQ(text, "Hello\r\nthere");
    EXPECT_EQ(server->Request(0), "GET http://new.invalid:8880/cgi?cmd=motd" + hello +
                                      " HTTP/1.0\r\nProxy-Authorization: Basic " +
                                      TempFolder().Run("printf %s:p " + std::string(60, 'u') + " | base64 -w0") +
                                      "\r\nHost: new.invalid:8880\r\n\r\n");

    // With an empty user the Proxy-Authorization header is left out. The next host is not a
    // retired one and stays, and its request names no port.
    client.SetProxyUser("");
    site = {};
    site.m_strAddress = "kept.invalid";
    client.Query(site, kDiscId, DiscPositions(), matches, true);
    EXPECT_EQ(server->Request(1), "GET http://kept.invalid/~cddb/cddb.cgi?cmd=cddb+query+14034b03+3+150+23440+42760+0" +
                                      hello + " HTTP/1.0\r\nHost: kept.invalid\r\n\r\n");
}

TEST_F(Client, ListsCategoriesSitesAndStatus)
{
    // The second reply lists five sites, of which only b is kept: a speaks cddbp, c has too few
    // digits in its latitude, d has a bare newline in its path, and e has a malformed longitude.
    Serve({Ok("210 ok\r\nrock\r\njazz\r\n.\r\n"),
           Ok("210 ok\r\na cddbp 888 - N037.21 W121.55 No\r\nb  HTTP 8080 /cgi S037.21 E001.05  Some where\r\n"
              "c http 80 /cgi N37.2 E001.05 No\r\nd http 80 /x\nEvil: N037.21 E001.05 No\r\n"
              "e http 80 /cgi N037.21 E0x1,05 No\r\n.\r\n"),
           Ok("210 ok\r\nServer status:\r\n max proto: 6\r\n gets: yes\r\nDatabase entries by category:\r\n rock: "
              "12\r\n junk\r\n"
              "Pending File transmissions:\r\n site: 3\r\nDatabase entries: 99\r\nend\r\nmax users: 5\r\n.\r\n"),
           Ok("210 ok\r\nServer status:\r\ngets: maybe\r\n.\r\n")});
    CStringArray names;
    ASSERT_TRUE(client.Categories(site, names));
    EXPECT_EQ(Listed(names), (Strings{"rock", "jazz"}));

    CCDDB::SiteList sites;
    ASSERT_TRUE(client.Sites(sites, site));
    ASSERT_EQ(sites.GetSize(), 1);
    const CCDDBSite& b = sites[0];
    // South and east, in minutes: 37 * 60 + 21 = 2241 and 1 * 60 + 5 = 65.
    EXPECT_EQ(std::tuple(b.m_nPort, b.m_bNorth, b.m_nLatitude, b.m_bEast, b.m_nLongitude),
              std::tuple(8080, FALSE, 2241, TRUE, 65));
    EXPECT_EQ(b.m_strAddress + b.m_strPath + b.m_strDescription, "b/cgiSome where");

    CCDDBStatus status;
    ASSERT_TRUE(client.Status(site, status));
    EXPECT_EQ(std::tuple(status.m_nMaxProto, status.m_bGets, status.m_nDatabaseEntries, status.m_nMaxUsers),
              std::tuple(6, TRUE, 99, 0));
    EXPECT_EQ(Listed(status.m_arrCategoryEntries), std::vector{12});
    EXPECT_EQ(Listed(status.m_saPendingSites), Strings{"site"});
    EXPECT_FALSE(client.Status(site, status));
    EXPECT_EQ(client.GetLastError(), 10043u);
}

TEST_F(Client, SubmitsARecord)
{
    Serve({Ok("200 OK"), Ok("500 No")});
    site = server->Site(FALSE);
    record = DiscRecord("Album", 0x0A0B0C0D, {150});
    // 245 + 1 + 54 = 300 characters, which take two lines. "TTITLE0=" and 245 letters make 253,
    // and the doubled backslash moves to the next line as a pair, so no escape is cut in two.
    record.m_saTrackTitles[0] = CString('t', 245) + "\\" + CString('u', 54);
    // The line end inside the address becomes two spaces, so "Evil: 1" stays part of User-Email
    // and is no header of its own. The final 0 gives the mode "test", and the 1 further down gives
    // "submit".
    EXPECT_TRUE(client.Submit(site, "rock", "a@b\r\nEvil: 1", record, "", 0));
    const std::string request = server->Request(0);
    EXPECT_TRUE(request.starts_with("POST /~cddb/submit.cgi "));
    EXPECT_NE(
        request.find(
            "Category: rock\r\nDiscid: 0a0b0c0d\r\nUser-Email: a@b  Evil: 1\r\nSubmit-Mode: test\r\nX-Cddbd-Note:\r\n"),
        request.npos);
    EXPECT_EQ(request.substr(request.find("\r\n\r\n") + 4),
              "# xmcd\r\n#\r\n# Track frame offsets:\r\n# 150\r\n#\r\n# Disc length: 845 seconds\r\n#\r\n#\r\n# "
              "Revision: 0\r\n"
              "# Submitted via: client 1.0 \r\n#\r\nDISCID=0a0b0c0d\r\nDTITLE=Artist / "
              "Album\r\nDYEAR=\r\nDGENRE=\r\nTTITLE0=" +
                  std::string(245, 't') + "\r\nTTITLE0=\\\\" + std::string(54, 'u') + "\r\nEXTD=\r\nPLAYORDER=");

    EXPECT_FALSE(client.Submit(site, "rock", "a@b", record, "note", 1));
    EXPECT_NE(server->Request(1).find("Submit-Mode: submit\r\nX-Cddbd-Note: note\r\n"), request.npos);
    EXPECT_EQ(client.GetLastCommandResponse(), "500 No");
}

TEST_F(Client, ASubmissionEndsWithinFiveSecondsHoweverLongTheTimeOut)
{
    // For a loaded machine; far shorter than the server's stall.
    constexpr DWORD kLongest = 5000, kMargin = 3000, kStall = 20'000;
    // Four time-outs of 60 seconds would allow four minutes, so it takes the shorter cap to end
    // this call. The bound of 8000 ms is well below the stall of 20,000.
    client.SetTimeout(60'000);
    Serve({{kHeaders + "200 OK", Server::Drip(kStall)}});
    const ULONGLONG start = ::GetTickCount64();
    EXPECT_FALSE(client.Submit(site, "rock", "a@b", record, "", 0));
    EXPECT_LT(::GetTickCount64() - start, kLongest + kMargin);
}

} // namespace
