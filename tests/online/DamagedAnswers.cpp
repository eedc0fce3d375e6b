// Thousands of cut-off and damaged answers: every reader gives its failure, and none crashes, hangs or grows without
// bound.
#include "Damage.h"
#include "Server.h"

#include <afxinet.h>

#include <functional>

using namespace test;

namespace
{

// How many damaged copies each reader gets, besides every cut of its seeds.
constexpr size_t kParsedCopies = 3000;
// DamagedCopies adds the cuts to the parsed and received counts. The tests with the next three
// counts damage their seeds directly and run just that many cases.
constexpr size_t kReceivedCopies = 300;
constexpr size_t kServedCopies = 120;
constexpr size_t kFetchedCopies = 80;
constexpr size_t kSubmittedCopies = 30;
constexpr DWORD kReceiveTimeout = 300;
// What client.GetLastError() must give after a refusal, for the readers and commands marked
// refusesWithError.
constexpr DWORD kWrongAnswer = WSAEPROTONOSUPPORT;

// Makes the parsers callable from the tests, so that bodies can be parsed without a connection.
struct Exposed : CCDDB
{
    using CCDDB::FindHTTPBody;
    using CCDDB::ParseCategoriesBody;
    using CCDDB::ParseMessageBody;
    using CCDDB::ParseQueryBody;
    using CCDDB::ParseRecordBody;
    using CCDDB::ParseRecordBodyHelper;
    using CCDDB::ParseSitesBody;
    using CCDDB::ParseStatusBody;
    using CCDDB::ParseSubmitBody;

    Exposed() { SetTimeout(kReceiveTimeout); }
    // Fixed names keep the account and the machine that run the test out of the requests.
    CString GetUserNameA() override { return "u"; }
    CString GetHostName() override { return "h"; }
};

// The title is spread over two DTITLE lines, which join to "Artist / Al", and the second track
// holds an escaped line end and an escaped backslash, so both the joining and the unescaping see
// damage.
const std::string kRecordLines = "DTITLE=Ar\r\nDTITLE=tist / Al\r\nDYEAR=1999\r\nDGENRE=Rock\r\nTTITLE0=One\r\n"
                                 "TTITLE1=Two\\nx\\\\\r\nEXTD=e\r\nEXTT0=x\r\nEXTT1=y\r\nPLAYORDER=1,0\r\n";
// The line "junk" has no count, which puts the pairing of names and counts to the test even before
// any damage; the last line has no line end.
const std::string kStatusBody = "210 ok\r\nServer status:\r\n current proto: 5\r\n max proto: 6\r\n gets: yes\r\n"
                                "Database entries by category:\r\n rock: 12\r\n junk\r\nPending File transmissions:\r\n"
                                " site: 3\r\nDatabase entries: 99\r\nstrip ext: no\r\nend";
// The two sites differ in the case of the protocol, the number of blanks and the hemispheres of
// their coordinates.
const std::string kSitesBody = "210 ok\r\nb  HTTP 8080 /cgi S037.21 E001.05  Some where\r\n"
                               "a.b http 80 /~cddb/cddb.cgi N037.21 W121.55 Near\r\n";
// The lines differ on purpose in their blanks: doubled ones and a trailing one in the second, and
// in the third a title without a slash and no line end.
const std::string kQueryBody = "211 close\r\nrock 14034b03 A/B / Song\r\njazz  0a0b0c0d  X/Y \r\nmisc 1 Title";

// Pieces of the protocol, so that damage also lands where the readers look for words. TTITLE-1 and
// TTITLE4294967296 aim at the track index: the second becomes 0 when cut to 32 bits. The literals
// last for the whole program, as the views in Damage need.
const std::vector<std::string_view> kReplyTokens = {"210 ",
                                                    "211 ",
                                                    "200 ",
                                                    "202 ",
                                                    "TTITLE",
                                                    "EXTT",
                                                    "DTITLE=",
                                                    "DISCID=",
                                                    "# Track frame offsets:",
                                                    "# Disc length:",
                                                    "# Submitted via:",
                                                    "# xmcd",
                                                    "PLAYORDER=,",
                                                    "TTITLE-1=",
                                                    "TTITLE4294967296=",
                                                    "Database entries by category:",
                                                    " x: 1"};

std::string RecordBody()
{
    return "210 rock 14034b03\r\n" + DiscText(kRecordLines);
}

std::string Served(const std::string& body)
{
    // The first CR LF ends the body's last line, so that the dot stands alone on its line and ends
    // the reply.
    return kHeaders + body + "\r\n.\r\n";
}

// A NUL-terminated copy that a parser may change.
std::vector<char> Writable(std::string_view text)
{
    // The added NUL gives an empty input a valid empty string as well, and the string that the
    // witness and the later checks use stays unchanged.
    std::vector<char> copy(text.begin(), text.end());
    copy.push_back('\0');
    return copy;
}

std::string FirstText(std::string_view input)
{
    // A parser that takes a C string sees nothing behind the first NUL, so "ab", NUL, "cd" counts
    // as "ab". Without a NUL the whole input is taken.
    return std::string(input.substr(0, input.find('\0')));
}

using test::FaultOf;

// This overload would hide the one for records from unqualified calls in this namespace; the using
// declaration above keeps both in reach.
std::string FaultOf(const CCDDBSite& site)
{
    const CString sent = site.m_strAddress + site.m_strPath;
    // A control character in the address or the path could break up the request line. The byte is
    // taken as unsigned, since characters from 0x80 on would otherwise be negative and count as
    // less than a blank.
    if (std::ranges::any_of(sent.View(), [](BYTE c) { return c < ' '; }) || site.m_strDescription.IsEmpty())
        return "a site that cannot be asked";
    return {};
}

// A reader of reply bodies: it parses one and tells what went wrong.
struct BodyReader
{
    const char* name;
    std::vector<std::string> seeds;
    // Gets a fresh client and a text it may change, sets whether the text was accepted, and
    // returns the fault it found or an empty string.
    std::function<std::string(Exposed&, char*, BOOL&)> read;
    // A refusal of this reader always comes with the error of a wrong answer.
    bool refusesWithError;
};

std::vector<BodyReader> BodyReaders()
{
    return {
        {"the message of the day",
         {"210 motd\r\nHello\r\nthere", "210 x"},
         [](Exposed& client, char* body, BOOL& parsed) {
             // There is nothing to check in free text, so only FaultAfter judges this reader.
             CString text;
             parsed = client.ParseMessageBody(body, text);
             return std::string();
         },
         false},
        {"categories",
         {"210 ok\r\nrock\r\njazz"},
         [](Exposed& client, char* body, BOOL& parsed) {
             CStringArray names;
             parsed = client.ParseCategoriesBody(body, names);
             return std::string();
         },
         true},
        {"sites",
         {kSitesBody},
         [](Exposed& client, char* body, BOOL& parsed) {
             CCDDB::SiteList sites;
             parsed = client.ParseSitesBody(body, sites);
             // Looks at the list even after a refusal, so sites gathered before the bad line must
             // be sound too.
             for (const CCDDBSite& site : sites)
             {
                 if (const std::string fault = FaultOf(site); !fault.empty())
                     return fault;
             }
             return std::string();
         },
         true},
        {"the status",
         {kStatusBody},
         [](Exposed& client, char* body, BOOL& parsed) {
             CCDDBStatus status;
             parsed = client.ParseStatusBody(body, status);
             // Names and counts stand in parallel arrays and are matched by index, so their sizes
             // must agree whether the body was accepted or not.
             return status.m_saCategories.GetSize() == status.m_arrCategoryEntries.GetSize() &&
                            status.m_saPendingSites.GetSize() == status.m_arrPendingFiles.GetSize()
                        ? std::string()
                        : "names and counts that do not pair";
         },
         false},
        {"query matches",
         {kQueryBody, "200 rock 14034b03 A / Song\r\n", "202 No match"},
         [](Exposed& client, char* body, BOOL& parsed) {
             CCDDB::Matches matches;
             parsed = client.ParseQueryBody(body, "14034b03", matches);
             // Acceptance has to bring at least one match; a reply such as "202 No match" must
             // therefore come back as a refusal.
             return parsed && matches.IsEmpty() ? "a match found without a match" : std::string();
         },
         false},
        {"records",
         {RecordBody()},
         [](Exposed& client, char* body, BOOL& parsed) {
             CCDDBRecord record;
             parsed = client.ParseRecordBody(body, record);
             // A refused record may be half filled, so only an accepted one is judged.
             return parsed ? FaultOf(record) : std::string();
         },
         true},
        {"submission replies",
         {"200 OK", "500 No\r\n"},
         [](Exposed& client, char* body, BOOL& parsed) {
             parsed = client.ParseSubmitBody(body);
             return std::string();
         },
         false},
    };
}

// What a command or parser that saw the input left behind, beyond what its reader checks itself.
std::string FaultAfter(const Exposed& client, std::string_view stored, BOOL parsed, bool refusesWithError)
{
    // The last response tells the two outcomes apart: empty after an accepted answer, the whole
    // text after a refused one.
    if (parsed && !client.GetLastCommandResponse().IsEmpty())
        return "an accepted answer kept as the last response";
    // Compared with the input and not with the parser's buffer, which the parser may have changed.
    if (!parsed && client.GetLastCommandResponse() != FirstText(stored).c_str())
        return "a refused answer not kept as the last response";
    if (!parsed && refusesWithError && client.GetLastError() != kWrongAnswer)
        return "a refusal with the error " + std::to_string(client.GetLastError());
    return {};
}

TEST(DamagedAnswers, EveryBodyParserRefusesOrAcceptsSoundly)
{
    unsigned seed = 1;
    for (const BodyReader& reader : BodyReaders())
    {
        // The readers take the seeds from 1 on, and the other tests start at 11 and above, so no
        // two of them share their damage.
        Damage damage(seed++, kReplyTokens);
        // Lives for one reader only, so each one gets its own counts and memory limit, and the
        // crash filter is put back before the next is set.
        Witness witness(reader.name, 50);
        for (const std::string& input : DamagedCopies(reader.seeds, kParsedCopies, damage))
        {
            witness.Begin(input);
            // New for every case, so that a last response cannot come from the case before.
            Exposed client;
            std::vector<char> body = Writable(input);
            // The error is set to 0 before the parse as well, so that one left by an earlier case
            // cannot pass for this one's.
            BOOL parsed = FALSE;
            ::SetLastError(0);
            std::string fault = reader.read(client, body.data(), parsed);
            if (fault.empty())
                fault = FaultAfter(client, input, parsed, reader.refusesWithError);
            if (!fault.empty())
                witness.Fail(fault);
            // A damaged heap makes further cases worthless. The break leaves this reader only, and
            // the next one still runs.
            if (!witness.End(parsed))
                break;
        }
    }
}

TEST(DamagedAnswers, TheRecordParserTakesEveryLine)
{
    Damage damage(11, kReplyTokens);
    Witness witness("record texts", 50);
    // The seed has no reply line in front, so damage and cuts fall on the record's own lines and
    // none of them ends at the check of the reply code.
    for (const std::string& input : DamagedCopies({DiscText(kRecordLines)}, kParsedCopies, damage))
    {
        witness.Begin(input);
        Exposed client;
        CCDDBRecord record;
        std::vector<char> text = Writable(input);
        // Called directly, without ParseRecordBody around it, so the last response and the error
        // are not checked here.
        const BOOL parsed = client.ParseRecordBodyHelper(text.data(), record);
        if (parsed && !FaultOf(record).empty())
            witness.Fail(FaultOf(record));
        if (!witness.End(parsed))
            break;
    }
}

// A connection on the loopback address whose far end sends a reply and hangs up, gently or by a reset.
class Peer
{
public:
    Peer()
    {
        WSADATA winsock;
        ::WSAStartup(MAKEWORD(2, 2), &winsock);
        m_listener.Reset(::socket(AF_INET, SOCK_STREAM, 0));
        // The port stays 0, which lets the system choose a free one; getsockname reads it back
        // below, so runs side by side do not collide.
        sockaddr_in address{.sin_family = AF_INET};
        address.sin_addr.s_addr = ::htonl(INADDR_LOOPBACK);
        int size = sizeof address;
        EXPECT_EQ(::bind(m_listener.Get(), reinterpret_cast<sockaddr*>(&address), size), 0);
        // From here on the system completes connections by itself, which lets Connect play both
        // ends on one thread.
        EXPECT_EQ(::listen(m_listener.Get(), SOMAXCONN), 0);
        ::getsockname(m_listener.Get(), reinterpret_cast<sockaddr*>(&address), &size);
        m_port = ::ntohs(address.sin_port);
    }

    bool Connect(CHTTPSocket& socket, std::string_view reply, bool reset)
    {
        // Returns before anyone accepts, because the finished connection waits in the listener's
        // queue.
        if (!socket.Create() || !socket.Connect("127.0.0.1", m_port))
            return false;
        // Closed on return, so the reader finds the reply in its buffers and then the end of the
        // connection.
        const qx::Unique<SOCKET, ::closesocket> sender(::accept(m_listener.Get(), nullptr, nullptr));
        if (reset)
        {
            // Lingering for zero seconds turns the close into a reset. The reader may then lose
            // bytes that were already sent, which is why the test accepts a shorter text.
            const linger abrupt{1, 0};
            ::setsockopt(sender.Get(), SOL_SOCKET, SO_LINGER, reinterpret_cast<const char*>(&abrupt), sizeof abrupt);
        }
        return ::send(sender.Get(), reply.data(), static_cast<int>(reply.size()), 0) == static_cast<int>(reply.size());
    }

private:
    qx::Unique<SOCKET, ::closesocket> m_listener;
    int m_port = 0;
};

TEST(DamagedAnswers, ReceivingStopsAtTheEndOfEveryReply)
{
    // Small enough to wait in the socket's buffers before anything is read.
    constexpr size_t kLongestSent = 48 * 1024;
    Damage damage(21, kReplyTokens);
    Witness witness("received replies", 20);
    Peer peer;
    const std::vector<std::string> seeds = {Served(kQueryBody), Served(RecordBody()),
                                            Served("200 rock 14034b03 A / Song"), kHeaders + "202 No match\r\n"};
    for (const std::string& input : DamagedCopies(seeds, kReceivedCopies, damage))
    {
        // Repeated lines can make a reply very long. It is sent in full before this same thread
        // starts to read, so one that overfills the buffers would block for ever.
        const std::string reply = input.substr(0, kLongestSent);
        // Also chooses the parser further down: 0 reads the body as a record, 1 and 2 read it as a
        // query answer.
        const DWORD mode = damage.Below(3);
        witness.Begin(reply);
        Exposed client;
        CHTTPSocket socket;
        // One connection in four ends with a reset. A failed connection leaves the test at once.
        ASSERT_TRUE(peer.Connect(socket, reply, damage.Below(4) == 0));
        char* received = nullptr;
        char terminator[] = "\r\n.\r\n";
        const BOOL whole = client.ReadResponse(socket, terminator, received, damage.Below(2) ? 4096 : 7, mode);
        // Takes over the array, whether the reply was whole or broken off; the raw pointer stays
        // usable until the end of this round.
        const std::unique_ptr<char[]> owned(received);
        const std::string text = received ? received : "";
        // What arrived must be a beginning of what was sent: for "210 ok" the text "210" will do,
        // but "10 ok" will not. Text that holds a NUL is compared up to there. A null pointer is a
        // fault even for a broken-off reply.
        if (!received || text.size() > reply.size() || !reply.starts_with(text))
            witness.Fail("a received text that was not sent");
        else if (!whole && client.GetLastCommandResponse() != text.c_str())
            witness.Fail("a broken-off reply not kept as the last response");
        else if (char* const body = whole ? client.FindHTTPBody(received) : nullptr)
        {
            // Reached only with a whole reply in which a body was found; a reply without one is no
            // fault.
            CCDDB::Matches matches;
            CCDDBRecord record;
            if (mode == 0 && client.ParseRecordBody(body, record) && !FaultOf(record).empty())
                witness.Fail(FaultOf(record));
            if (mode != 0 && client.ParseQueryBody(body, "", matches) && matches.IsEmpty())
                witness.Fail("a match found without a match");
        }
        if (!witness.End(whole))
            break;
    }
}

// A reply in one to three pieces, and sometimes a silence or an endless stream after it instead of the end of the
// connection.
Server::Reply InPieces(const std::string& reply, Damage& damage)
{
    Server::Reply pieces;
    size_t at = 0;
    // Cuts off up to two pieces and leaves the rest for the last. The test of the place matters
    // for an empty reply, which becomes one empty piece.
    for (size_t count = 1 + damage.Below(3); count > 1 && at < reply.size(); --count)
    {
        // Always less than what is left, so the last piece of a reply that is not empty has at
        // least one byte, while an earlier one may be empty. A reply of 100 bytes may go out as
        // 30, 0 and 70.
        const size_t length = damage.Below(reply.size() - at);
        pieces.push_back(reply.substr(at, length));
        at += length;
    }
    pieces.push_back(reply.substr(at));
    // Of sixteen numbers, 0 adds the silence and 1 the endless stream; the other fourteen let the
    // connection end after the reply.
    if (const size_t ending = damage.Below(16); ending < 2)
        pieces.push_back(ending == 0 ? Server::kStaySilent : Server::kGoOnForEver);
    return pieces;
}

// The pieces one after the other, as the witness names them.
std::string Described(const Server::Reply& pieces)
{
    std::string text;
    // The mark is left out while the text is still empty, so an empty first piece does not show.
    for (const std::string& piece : pieces)
        text += (text.empty() ? "" : "<then>") + piece;
    return text;
}

// The commands of the client's own socket, each with the seed of its reply, and whether a refusal always comes with
// the error of a wrong answer.
struct Command
{
    std::string seed;
    // Runs the command against the site and returns whether it succeeded; the results themselves
    // are dropped.
    std::function<BOOL(Exposed&, CCDDBSite&)> run;
    bool refusesWithError;
};

std::vector<Command> Commands()
{
    return {{Served(RecordBody()),
             [](Exposed& client, CCDDBSite& site) {
                 CCDDBRecord record;
                 const BOOL read = client.Read(site, kDiscId, "rock", record);
                 // A faulty record counts as a refusal here, and the test then asks for the error
                 // of a wrong answer, which a successful read has no reason to leave.
                 return read && FaultOf(record).empty();
             },
             true},
            {Served("210 ok\r\nrock\r\njazz"),
             [](Exposed& client, CCDDBSite& site) {
                 CStringArray names;
                 return client.Categories(site, names);
             },
             true},
            {Served(kSitesBody),
             [](Exposed& client, CCDDBSite& site) {
                 CCDDB::SiteList sites;
                 return client.Sites(sites, site);
             },
             true},
            {Served(kStatusBody),
             [](Exposed& client, CCDDBSite& site) {
                 CCDDBStatus status;
                 return client.Status(site, status);
             },
             false},
            {Served("210 motd\r\nHello"),
             [](Exposed& client, CCDDBSite& site) {
                 CString text;
                 return client.MessageOfTheDay(site, text);
             },
             false}};
}

TEST(DamagedAnswers, TheCommandsOfTheOwnSocketEndWithTheirAnswer)
{
    Damage damage(31, kReplyTokens);
    Witness witness("answers over the own socket", 10);
    const std::vector<Command> commands = Commands();
    for (size_t i = 0; i < kServedCopies; ++i)
    {
        // Takes the commands in turn, so each of the five gets 24 of the 120 cases.
        const Command& command = commands[i % commands.size()];
        const std::string reply = damage(command.seed);
        // Drawn from the same Damage as the reply, so both the bytes and the way they are cut up
        // come back with the same seed.
        const Server::Reply pieces = InPieces(reply, damage);
        witness.Begin(Described(pieces));
        // A new server for each case, ready before the command runs and alive until the round
        // ends.
        Server server({pieces});
        Exposed client;
        CCDDBSite site = server.Site();
        const BOOL done = command.run(client, site);
        // Commands whose refusal may carry another error are not held to this one; for them the
        // case shows only that the call returns in time and leaves the heaps sound.
        if (!done && command.refusesWithError && client.GetLastError() != kWrongAnswer)
            witness.Fail("a refusal with the error " + std::to_string(client.GetLastError()));
        if (!witness.End(done))
            break;
    }
}

TEST(DamagedAnswers, SubmissionRepliesEndWithTheTransfer)
{
    Damage damage(61, kReplyTokens);
    Witness witness("submission replies over the wire", 5);
    // The second seed states a length of 6, which fits "500 No" exactly, so damage can make the
    // stated length too long, too short or no number at all.
    const std::vector<std::string> seeds = {kHeaders + "200 OK, added\r\n",
                                            "HTTP/1.1 200 OK\r\nContent-Length: 6\r\n\r\n500 No"};
    // Made once and sent in every case; only the replies are damaged.
    CCDDBRecord record = DiscRecord("Album");
    for (size_t i = 0; i < kSubmittedCopies; ++i)
    {
        const std::string reply = damage(seeds[i % seeds.size()]);
        const Server::Reply pieces = InPieces(reply, damage);
        witness.Begin(Described(pieces));
        Server server({pieces});
        Exposed client;
        CCDDBSite site = server.Site(FALSE);
        const BOOL accepted = client.Submit(site, "rock", "a@b", record, "", 0);
        // An accepted submission must leave the last response empty, as FaultAfter demands of the
        // body parsers.
        if (accepted && !client.GetLastCommandResponse().IsEmpty())
            witness.Fail("an accepted reply kept as the last response");
        if (!witness.End(accepted))
            break;
    }
}

// The result of a call through WinINet, or nothing when it could not open the address, which it tells by throwing.
template <class Call>
std::optional<BOOL> Opened(const Call& call)
{
    // An empty result differs from both TRUE and FALSE, so a caller that compares with either
    // passes over an address that could not be opened.
    try
    {
        return call();
    }
    catch (CInternetException* exception)
    {
        // MFC throws this exception as a pointer, and whoever catches it must delete it.
        exception->Delete();
        return {};
    }
}

TEST(DamagedAnswers, TheQueryEndsOnBothRoads)
{
    Damage damage(41, kReplyTokens);
    Witness witness("query answers", 5);
    const std::vector<std::string> seeds = {Served(kQueryBody), kHeaders + "200 rock 14034b03 A / Song\r\n"};
    // The two seeds take turns, eight cases each.
    for (size_t i = 0; i < 16; ++i)
    {
        const std::string reply = damage(seeds[i % seeds.size()]);
        const Server::Reply pieces = InPieces(reply, damage);
        witness.Begin(Described(pieces));
        // The second answers the query through WinINet, after the own socket's answer broke off.
        Server server({pieces, {reply}});
        Exposed client;
        CCDDBSite site = server.Site();
        CCDDB::Matches matches;
        // Neither a refusal nor an address that could not be opened equals TRUE, so both count as
        // not found.
        const bool found = Opened([&] { return client.Query(site, kDiscId, DiscPositions(), matches, false); }) == TRUE;
        if (found && matches.IsEmpty())
            witness.Fail("a match found without a match");
        if (!witness.End(found))
            break;
    }
}

TEST(DamagedAnswers, WinInetAnswersEndWithTheirText)
{
    const std::vector<std::string> seeds = {
        Served(RecordBody()),
        "HTTP/1.1 200 OK\r\nContent-Length: 27\r\nConnection: close\r\n\r\n210 rock\r\n# xmcd\r\nDTITLE=a\r\n",
        "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n9\r\n210 rock\n\r\n5\r\n.\r\n\r\n0\r\n\r\n"};
    // These tokens aim at the framing of the reply: the largest 32-bit length in decimal, the same
    // value as a chunk size, and a last chunk that ends the body early.
    Damage damage(51, {"Content-Length: 4294967295\r\n", "Transfer-Encoding: chunked\r\n", "ffffffff\r\n", "0\r\n\r\n",
                       "HTTP/1.1 ", "\r\n\r\n"});
    Witness witness("answers through WinINet", 10);
    MessageBoxes boxes;
    for (size_t i = 0; i < kFetchedCopies; ++i)
    {
        const std::string reply = damage(seeds[i % seeds.size()]);
        const Server::Reply pieces = InPieces(reply, damage);
        witness.Begin(Described(pieces));
        Server server({pieces});
        Exposed client;
        CCDDBSite site = server.Site();
        CCDDBRecord record;
        const auto read = Opened([&] { return client.ReadHTTP(site, kDiscId, "rock", record); });
        // Only a record that was read is judged.
        if (read == TRUE && !FaultOf(record).empty())
            witness.Fail(FaultOf(record));
        // A call that threw is left out, because no answer was refused in it; a plain FALSE must
        // carry the error of a wrong answer.
        if (read == FALSE && client.GetLastError() != kWrongAnswer)
            witness.Fail("a refusal with the error " + std::to_string(client.GetLastError()));
        if (!witness.End(read == TRUE))
            break;
    }
}

} // namespace
