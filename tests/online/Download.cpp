// Downloads against servers that misbehave: each fails on time, leaves the host's file as it was, and leaves nothing
// running behind it.
#include "Server.h"

#include <support/Imports.h>

#include <ws2tcpip.h>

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

std::string Repeated(const std::string& text, size_t times)
{
    std::string repeated;
    while (times-- > 0)
        repeated += text;
    return repeated;
}

std::string Chunked(const std::string& body, size_t step, const char* lineEnd = "\r\n")
{
    std::string chunks;
    for (size_t at = 0; at < body.size(); at += step)
    {
        const std::string piece = body.substr(at, step);
        char size[16];
        std::snprintf(size, sizeof size, "%zX", piece.size());
        chunks += size + std::string(lineEnd) + piece + lineEnd;
    }
    return chunks;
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

std::vector<std::string> g_deleted;

// Notes every file that the library asks the system to delete.
BOOL WINAPI NotedDeletion(LPCSTR name)
{
    g_deleted.emplace_back(name ? name : "");
    return ::DeleteFileA(name);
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
        {"two lengths that differ",
         {{"HTTP/1.1 200 OK\r\nContent-Length: 100\r\nContent-Length: 200\r\n\r\n" + body.substr(0, 100)}}},
        {"a reset", {{HeadersFor(body.size()) + body.substr(0, 20'000), Server::kReset}}},
        {"a reset that ends a body without a length", {{"HTTP/1.0 200 OK\r\n\r\n" + body, Server::kReset}}},
        {"interim replies without end", {{Repeated("HTTP/1.1 100 Continue\r\nX-Pad: 1234567890\r\n\r\n", 3000)}}},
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
        WriteBytes(target, kHostsFile);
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

TEST_F(Download, TakesEveryReplyThatCurlTakes)
{
    const std::string body = RandomBytes(20'000, 3);
    const std::string length = "Content-Length: " + std::to_string(body.size());
    const std::string ok = "HTTP/1.1 200 OK\r\n" + length + "\r\n\r\n" + body;
    const std::string trailer = "X-Long: " + std::string(4000, 't') + "\r\n\r\n";
    const std::pair<const char*, Server::Reply> servers[] = {
        {"after 100 Continue", {"HTTP/1.1 100 Continue\r\n\r\n" + ok}},
        {"after 102 and 103 with headers",
         {"HTTP/1.1 102 Processing\r\n\r\nHTTP/1.1 103 Early Hints\r\nLink: </a>; rel=preload\r\n\r\n", ok}},
        {"with lines that end in LF alone", {"HTTP/1.1 200 OK\n" + length + "\nX-A: b\n\n" + body}},
        {"in chunks with lines that end in LF alone",
         {"HTTP/1.1 200 OK\nTransfer-Encoding: chunked\n\n" + Chunked(body, 7000, "\n") + "0\n\n"}},
        {"with the same length twice", {"HTTP/1.1 200 OK\r\n" + length + "\r\n" + length + "\r\n\r\n" + body}},
        {"with a list of equal lengths",
         {"HTTP/1.1 200 OK\r\n" + length + ", " + std::to_string(body.size()) + "\r\n\r\n" + body}},
        {"with a folded header that names a length",
         {"HTTP/1.1 200 OK\r\nX-Note: a\r\n Content-Length: 5\r\n" + length + "\r\n\r\n" + body}},
        {"with a long trailer line that comes in two pieces",
         {kChunked + Chunked(body, 7000) + "0\r\n" + trailer.substr(0, 2000), trailer.substr(2000)}},
        {"with a stray line end after the last chunk", {kChunked + Chunked(body, 7000) + "0\r\n\r\n\r\n"}},
        {"with a long chunk line that comes in two pieces",
         {kChunked + Chunked(body.substr(0, 100), 100) + "4DBC;" + std::string(1500, 'e'),
          std::string(1500, 'e') + "\r\n" + body.substr(100) + "\r\n0\r\n\r\n"}}};
    for (const auto& [how, reply] : servers)
    {
        Server server({reply});
        WriteBytes(target, kHostsFile);
        EXPECT_EQ(DownloadFile("http://" + server.Host() + "/file", target, true, nullptr), S_OK) << how;
        EXPECT_TRUE(ReadBytes(target) == body) << how;
    }
}

TEST_F(Download, FollowsARelativeRedirectWhereABrowserWould)
{
    Server elsewhere({Ok("elsewhere")}, true);
    const std::string network = "//" + std::string(elsewhere.Host()) + "/c";
    const struct
    {
        const char* from;
        std::string location;
        const char* request;
    } cases[] = {{"/dir/a?x=1", "?q=2", "GET /dir/a?q=2 "},
                 {"/dir/a?x=1", network, nullptr},
                 {"/a", "/b?next=http://elsewhere/", "GET /b?next=http://elsewhere/ "},
                 {"/dir/sub/a", "../up", "GET /dir/up "},
                 {"/dir/a", "./p/../q#part", "GET /dir/q "},
                 {"/a", "/fi nal?a b\xE9", "GET /fi%20nal?a+b%e9 "}};
    for (const auto& [from, location, request] : cases)
    {
        Server server({{"HTTP/1.1 302 Found\r\nLocation: " + location + "\r\nContent-Length: 0\r\n\r\n"}, Ok("here")});
        const size_t before = elsewhere.Requests();
        EXPECT_EQ(DownloadFile("http://" + server.Host() + from, target, true, nullptr), S_OK) << location;
        if (request)
        {
            EXPECT_TRUE(server.Request(1).starts_with(request)) << location << ": " << server.Request(1);
            EXPECT_EQ(ReadBytes(target), "here") << location;
        }
        else
        {
            EXPECT_TRUE(
                elsewhere.Request(before).starts_with("GET /c HTTP/1.1\r\nHost: " + std::string(elsewhere.Host())))
                << elsewhere.Request(before);
            EXPECT_EQ(ReadBytes(target), "elsewhere");
        }
    }
}

// The examples of RFC 3986 that stay on the server, from its base http://a/b/c/d;p?q; a fragment goes no further.
TEST_F(Download, ResolvesARedirectAsTheExamplesOfTheAddressStandard)
{
    const std::pair<const char*, const char*> cases[] = {{"g", "/b/c/g"},
                                                         {"./g", "/b/c/g"},
                                                         {"g/", "/b/c/g/"},
                                                         {"/g", "/g"},
                                                         {"?y", "/b/c/d;p?y"},
                                                         {"g?y", "/b/c/g?y"},
                                                         {"#s", "/b/c/d;p?q"},
                                                         {"g#s", "/b/c/g"},
                                                         {"g?y#s", "/b/c/g?y"},
                                                         {";x", "/b/c/;x"},
                                                         {"g;x", "/b/c/g;x"},
                                                         {"g;x?y#s", "/b/c/g;x?y"},
                                                         {".", "/b/c/"},
                                                         {"./", "/b/c/"},
                                                         {"..", "/b/"},
                                                         {"../", "/b/"},
                                                         {"../g", "/b/g"},
                                                         {"../..", "/"},
                                                         {"../../", "/"},
                                                         {"../../g", "/g"},
                                                         {"../../../g", "/g"},
                                                         {"../../../../g", "/g"},
                                                         {"/./g", "/g"},
                                                         {"/../g", "/g"},
                                                         {"g.", "/b/c/g."},
                                                         {".g", "/b/c/.g"},
                                                         {"g..", "/b/c/g.."},
                                                         {"..g", "/b/c/..g"},
                                                         {"./../g", "/b/g"},
                                                         {"./g/.", "/b/c/g/"},
                                                         {"g/./h", "/b/c/g/h"},
                                                         {"g/../h", "/b/c/h"},
                                                         {"g;x=1/./y", "/b/c/g;x=1/y"},
                                                         {"g;x=1/../y", "/b/c/y"},
                                                         {"g?y/./x", "/b/c/g?y/./x"},
                                                         {"g?y/../x", "/b/c/g?y/../x"},
                                                         {"g#s/./x", "/b/c/g"},
                                                         {"g#s/../x", "/b/c/g"}};
    for (const auto& [location, path] : cases)
    {
        Server server({{"HTTP/1.1 302 Found\r\nLocation: " + std::string(location) + "\r\nContent-Length: 0\r\n\r\n"},
                       Ok("here")});
        EXPECT_EQ(DownloadFile("http://" + server.Host() + "/b/c/d;p?q", target, true, nullptr), S_OK) << location;
        EXPECT_TRUE(server.Request(1).starts_with("GET " + std::string(path) + " HTTP/1.1\r\n"))
            << location << ": " << server.Request(1);
    }
}

// Node sends its interim replies through writeContinue and writeEarlyHints.
TEST_F(Download, TakesTheInterimRepliesOfANodeServer)
{
    const std::string pid = folder.Run(
        "node -e \"require('http').createServer((q, r) => { r.writeContinue(); "
        "r.writeEarlyHints({link: '</a>; rel=preload'}); r.writeHead(200, {'Content-Length': 2}); r.end('ok'); })"
        ".listen(0, '127.0.0.1', function () { require('fs').writeFileSync('port', String(this.address().port)); })\" "
        ">/dev/null 2>&1 & echo $!");
    std::string port;
    EXPECT_TRUE(WaitUntil([&] { return !(port = folder.Run("cat port 2>/dev/null || true")).empty(); }));
    EXPECT_EQ(DownloadFile(("http://127.0.0.1:" + port + "/file").c_str(), target, true, nullptr), S_OK);
    folder.Run("kill " + pid);
    EXPECT_EQ(ReadBytes(target), "ok");
}

// A host name, a port and a query reach the server as given; a redirect to https goes on there through the system's
// own transfer, and one to a local file is not followed.
TEST_F(Download, FollowsARedirectToHttpsButNotToAFile)
{
    WSADATA winsock;
    ASSERT_EQ(::WSAStartup(MAKEWORD(2, 2), &winsock), 0);
    // Takes the connection that the redirect leads to, and keeps what it sends.
    const SOCKET secure = ::socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
    sockaddr_in address{.sin_family = AF_INET};
    address.sin_addr.s_addr = ::htonl(INADDR_LOOPBACK);
    int length = sizeof address;
    ASSERT_EQ(::bind(secure, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    ASSERT_EQ(::listen(secure, 1), 0);
    ASSERT_EQ(::getsockname(secure, reinterpret_cast<sockaddr*>(&address), &length), 0);
    WriteBytes(folder / "local", "a local file");
    const std::string toSecure = "https://127.0.0.1:" + std::to_string(::ntohs(address.sin_port)) + "/b";
    const std::string toFile = "file:///" + std::string(folder / "local");
    for (const std::string& location : {toSecure, toFile})
    {
        Server server({{"HTTP/1.0 302 Found\r\nLocation: " + location + "\r\nContent-Length: 0\r\n\r\n"}});
        const CString host = ("localhost:" + std::to_string(server.Port())).c_str();
        EXPECT_EQ(DownloadFile("http://" + host + "/file?x=1#part", target, true, nullptr), E_FAIL) << location;
        EXPECT_TRUE(server.Request(0).starts_with("GET /file?x=1 HTTP/1.1\r\nHost: " + std::string(host) + "\r\n"))
            << server.Request(0);
        EXPECT_TRUE(ReadBytes(target) == kHostsFile) << location;
    }
    fd_set waiting{1, {secure}};
    timeval wait{kMargin / 1000, 0};
    ASSERT_EQ(::select(0, &waiting, nullptr, nullptr, &wait), 1) << "the redirect to https was not followed";
    const SOCKET reached = ::accept(secure, nullptr, nullptr);
    ASSERT_NE(reached, INVALID_SOCKET);
    char first = 0;
    // The TLS handshake begins with a record of type 22.
    EXPECT_EQ(::recv(reached, &first, 1, 0), 1);
    EXPECT_EQ(first, 0x16);
    ::closesocket(reached);
    ::closesocket(secure);
    ::WSACleanup();
}

// The system names a local source as the copy that it keeps; the library never deletes it, and takes the copy.
TEST_F(Download, CopiesALocalSourceAndLeavesItAsItWas)
{
    const CString source = folder / "source";
    const std::string bytes = RandomBytes(50'000, 5);
    WriteBytes(source, bytes);
    g_deleted.clear();
    {
        const qx::ScopedValue noted(ImportOf(NotedDeletion, "kernel32.dll", "DeleteFileA"), NotedDeletion);
        EXPECT_EQ(DownloadFile("file:///" + source, target, true, nullptr), S_OK);
    }
    EXPECT_TRUE(ReadBytes(target) == bytes);
    for (const std::string& name : g_deleted)
        EXPECT_FALSE(CString(name.c_str()).Right(7).CompareNoCase("\\source") == 0) << name;
    // Once the system has let go of it, nothing holds it open any more.
    EXPECT_TRUE(WaitUntil(
        [&] {
            const qx::UniqueHandle file(
                ::CreateFileA(source, GENERIC_READ, 0, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
            return file.Get() != INVALID_HANDLE_VALUE;
        },
        kMargin));
    EXPECT_EQ(ReadBytes(source), bytes);
}

TEST_F(Download, ReachesAnIpv6Address)
{
    WSADATA winsock;
    ASSERT_EQ(::WSAStartup(MAKEWORD(2, 2), &winsock), 0);
    const SOCKET listener = ::socket(AF_INET6, SOCK_STREAM, IPPROTO_TCP);
    sockaddr_in6 address{.sin6_family = AF_INET6, .sin6_addr = in6addr_loopback};
    int length = sizeof address;
    ASSERT_EQ(::bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    ASSERT_EQ(::listen(listener, 1), 0);
    ASSERT_EQ(::getsockname(listener, reinterpret_cast<sockaddr*>(&address), &length), 0);
    std::string request;
    std::thread server([&] {
        const SOCKET client = ::accept(listener, nullptr, nullptr);
        char piece[4096];
        while (request.find("\r\n\r\n") == request.npos)
        {
            const int received = ::recv(client, piece, sizeof piece, 0);
            if (received <= 0)
                break;
            request.append(piece, received);
        }
        const std::string reply = HeadersFor(2) + "ok";
        ::send(client, reply.data(), int(reply.size()), 0);
        ::closesocket(client);
    });
    const std::string host = "[::1]:" + std::to_string(::ntohs(address.sin6_port));
    EXPECT_EQ(DownloadFile(("http://" + host + "/v6").c_str(), target, true, nullptr), S_OK);
    // Should no connection have come, this ends the wait for one.
    ::closesocket(listener);
    server.join();
    ::WSACleanup();
    EXPECT_EQ(ReadBytes(target), "ok");
    EXPECT_TRUE(request.starts_with("GET /v6 HTTP/1.1\r\nHost: " + host + "\r\n")) << request;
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
