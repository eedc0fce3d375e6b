// Downloads against servers that misbehave: each fails on time, leaves the host's file as it was, and leaves nothing
// running behind it.
#include "Server.h"

using namespace test;

namespace
{

constexpr DWORD kTimeout = 1000;
// For a loaded machine; far shorter than the servers' stalls.
constexpr DWORD kMargin = 3000, kStall = 12'000;
constexpr char kHostsFile[] = "the host's own file";
const std::string kChunked = "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n";

std::string HeadersFor(size_t length)
{
    return "HTTP/1.0 200 OK\r\nContent-Length: " + std::to_string(length) + "\r\n\r\n";
}

std::vector<std::string> FilesIn(const CString& folder)
{
    std::vector<std::string> names;
    WIN32_FIND_DATAA found;
    const HANDLE search = ::FindFirstFileA(folder + "\\*", &found);
    for (bool more = search != INVALID_HANDLE_VALUE; more; more = ::FindNextFileA(search, &found))
    {
        if (found.cFileName[0] != '.')
            names.emplace_back(found.cFileName);
    }
    if (search != INVALID_HANDLE_VALUE)
        ::FindClose(search);
    return names;
}

struct Download : testing::Test
{
    Download() { WriteBytes(target, kHostsFile); }

    const TempFolder folder;
    const CString target = folder / "file";
    const qx::ScopedValue<DWORD> timeout{g_dwDownloadTimeout, kTimeout};
};

TEST_F(Download, AFailureLeavesTheHostsFileAsItWasAndEndsOnTime)
{
    const std::string body = RandomBytes(64 * 1024);
    const Server::Reply redirect = {"HTTP/1.0 302 Found\r\nLocation: /again\r\nContent-Length: 0\r\n\r\n"};
    const std::pair<const char*, std::vector<Server::Reply>> servers[] = {
        {"an error page", {{"HTTP/1.0 500 Internal Server Error\r\nContent-Length: 9\r\n\r\nerror 500"}}},
        {"a missing file", {{"HTTP/1.0 404 Not Found\r\n\r\n210 ok\r\n"}}},
        {"a body shorter than its length", {{HeadersFor(body.size()) + body.substr(0, 1000)}}},
        {"a body longer than its length", {{HeadersFor(1000) + body.substr(0, 2000)}}},
        {"a reset", {{HeadersFor(body.size()) + body.substr(0, 20'000), Server::kReset}}},
        {"no status line", {{body}}},
        {"a chunk size that is not hex", {{kChunked + "zz\r\nabc\r\n0\r\n\r\n"}}},
        {"a short chunk", {{kChunked + "100\r\n" + body.substr(0, 50)}}},
        {"an overflowing chunk", {{kChunked + "a\r\n" + body.substr(0, 50) + "\r\n0\r\n\r\n"}}},
        {"a redirect loop", {redirect}},
        {"endless headers", {{"HTTP/1.0 200 OK\r\n", Server::kHeadersForEver}}},
        {"silence", {{Server::Silence(kStall)}}}};
    for (const auto& [behaviour, replies] : servers)
    {
        Server server(replies, true);
        const ULONGLONG start = ::GetTickCount64();
        EXPECT_EQ(DownloadFile("http://" + server.Host() + "/file", target, true, nullptr), E_FAIL) << behaviour;
        EXPECT_LT(::GetTickCount64() - start, kTimeout + kMargin) << behaviour;
        EXPECT_TRUE(ReadBytes(target) == kHostsFile) << behaviour;
        EXPECT_EQ(FilesIn(folder.Path()), std::vector<std::string>{"file"}) << behaviour;
        EXPECT_LE(server.Requests(), 21u) << behaviour;
        // The request itself has ended, so the server's next send finds the connection gone.
        EXPECT_TRUE(WaitUntil([&] { return server.Open() == 0; }, kMargin)) << behaviour;
    }
}

TEST_F(Download, ReplacesTheHostsFileOnlyWhenWhole)
{
    const std::string body = RandomBytes(40'000, 7);
    std::string chunks;
    for (size_t at = 0; at < body.size(); at += 9000)
    {
        const std::string piece = body.substr(at, 9000);
        char size[16];
        std::snprintf(size, sizeof size, "%zX;x=y\r\n", piece.size());
        chunks += size + piece + "\r\n";
    }
    const std::pair<const char*, Server::Reply> servers[] = {
        {"with a length", {HeadersFor(body.size()) + body}},
        {"in chunks", {kChunked + chunks.substr(0, 5000), chunks.substr(5000) + "0\r\nX-Trailer: 1\r\n\r\n"}},
        {"to the end of the connection", {"HTTP/1.0 200 OK\r\n\r\n" + body}},
        {"after a few redirects", {"HTTP/1.1 301 Moved\r\nLocation: /b\r\n\r\n"}}};
    Server server({servers[0].second, servers[1].second, servers[2].second, servers[3].second, servers[3].second,
                   servers[0].second});
    for (const auto& [how, reply] : servers)
    {
        WriteBytes(target, kHostsFile);
        EXPECT_EQ(DownloadFile("http://" + server.Host() + "/file", target, true, nullptr), S_OK) << how;
        EXPECT_EQ(ReadBytes(target), body) << how;
        EXPECT_EQ(FilesIn(folder.Path()), std::vector<std::string>{"file"}) << how;
        EXPECT_FALSE(Cached("http://" + server.Host() + "/file")) << how;
    }
    EXPECT_TRUE(server.Request(4).starts_with("GET /b HTTP/1.1\r\n"));
}

TEST_F(Download, BytesThatDripCountAsNews)
{
    constexpr DWORD kShortTimeout = 250;
    const qx::ScopedValue<DWORD> shorter(g_dwDownloadTimeout, kShortTimeout);
    // A byte every 30 ms from the first byte of the reply, headers and all.
    Server::Reply drip;
    for (const char c : "HTTP/1.0 200 OK\r\n\r\n" + std::string(40, 'd'))
        drip.emplace_back(1, c);
    Server server({drip});
    EXPECT_EQ(DownloadFile("http://" + server.Host() + "/file", target, true, nullptr), S_OK);
    EXPECT_EQ(ReadBytes(target), std::string(40, 'd'));
}

} // namespace
