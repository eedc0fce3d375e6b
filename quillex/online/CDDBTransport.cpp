// The commands, over the client's own socket and through WinINet.
#include "Fetch.h"
#include "HttpReply.h"

#include <quillex/foundation/Shell.h>

#include <afxinet.h>

#include <cstring>

using namespace cddb;

namespace
{

// A view of a literal, so its data ends in a null and can be handed to strstr.
constexpr std::string_view kEndOfHeaders = "\r\n\r\n";
constexpr int kReceiveStep = 4096;
// ReadResponse treats the two modes alike: both also accept a reply of one line without a
// terminator.
constexpr DWORD kAlsoSingleLine = 1;
constexpr DWORD kAlsoSingleLineToo = 2;
constexpr DWORD kPauseBeforeReading = 500;

// Of a reply with a status line in the 2xx range.
bool Succeeded(const char* text)
{
    // The reader gets no receiver for the body, as only the status matters. A text whose headers
    // are not complete does not succeed, whatever its status line says.
    web::ReplyReader reader(nullptr);
    reader.Take(text);
    return reader.Current() != web::ReplyReader::State::kHeaders && reader.Status() >= 200 && reader.Status() < 300;
}

CString DiscIdText(DWORD discId)
{
    return Formatted("%08x", discId);
}

// The last position is the end of the disc, so it gives the seconds and not an offset. Three
// positions with frames 150, 15000 and 30000, the last at 400 seconds, end the command in
// "+2+150+15000+400". Without the length the final field stays and holds 0; no positions give 0
// tracks.
CString FullQuery(DWORD discId, const CCDDB::Positions& positions, bool withoutLength)
{
    const int tracks = std::max<int>(positions.GetSize() - 1, 0);
    CString offsets;
    for (int track = 0; track < tracks; ++track)
        offsets.AppendFormat(track > 0 ? "+%d" : "%d", positions[track].Frames());
    const int seconds = withoutLength || positions.IsEmpty() ? 0 : positions[tracks].Seconds();
    return Formatted("cddb+query+%s+%d+%s+%d", DiscIdText(discId), tracks, offsets, seconds);
}

CString QueryCommand(DWORD discId, const CCDDB::Positions& positions, bool discIdOnly)
{
    return discIdOnly ? "cddb+query+" + DiscIdText(discId) : FullQuery(discId, positions, false);
}

// The category comes from a server's reply.
CString ReadCommand(const CString& category, DWORD discId)
{
    CString encoded;
    // Taken as an unsigned byte, since a negative value would be out of range for isalnum and
    // print more than two hex digits. A blank becomes %20 and an ampersand %26, so a category
    // cannot add a parameter to the request.
    for (const BYTE character : category.View())
    {
        const bool plain =
            (isascii(character) && std::isalnum(character)) || character == '-' || character == '_' || character == '.';
        encoded.AppendFormat(plain ? "%c" : "%%%02X", character);
    }
    return Formatted("cddb+read+%s+%s", encoded, DiscIdText(discId));
}

CCDDBSite QuerySite(const CString& host, const CString& path, int port)
{
    CCDDBSite site(TRUE);
    site.m_strAddress = host;
    site.m_strPath = path;
    site.m_nPort = port;
    return site;
}

} // namespace

char* CCDDB::FindHTTPBody(const char* text)
{
    char* const end = std::strstr(text, kEndOfHeaders.data());
    return end ? end + kEndOfHeaders.size() : nullptr;
}

// Collects a reply until it is whole, the time is up or the connection ends. The buffer is
// allocated on every normal return, also when the result is FALSE, and belongs to the caller, who
// frees it with delete[]. The initial size is only the size of one receive, not a limit.
BOOL CCDDB::ReadResponse(CHTTPSocket& socket, char* terminator, char*& buffer, int initialSize, DWORD mode)
{
    using State = web::ReplyReader::State;
    // The body without its framing, which is read whatever the status, up to the cap on every framing. The bytes of a
    // reply whose headers never came whole are kept as they came.
    std::string raw, body;
    web::ReplyReader reader([&](std::string_view bytes) { body.append(bytes); },
                            {.longestBody = kLongestText, .everyBody = true});
    const std::string_view end = terminator ? terminator : "";
    // Answers like "202 No match" come without a terminating dot. They are whole at the first line
    // feed or at the end of the reply, but not when their code announces lines, since those must
    // still follow.
    const auto isSingleLineReply = [&](bool closed) {
        return (mode == kAlsoSingleLine || mode == kAlsoSingleLineToo) && (closed || body.find('\n') != body.npos) &&
               !AnnouncesLines(GetCDDBReponseCode(body.c_str()));
    };

    // A server that sends a byte now and then would otherwise hold the caller for as long as it likes.
    const Deadline deadline(WholeReply(m_dwTimeout));
    bool whole = false;
    size_t endAt = body.npos;
    for (std::vector<char> piece(std::max(initialSize, 1));;)
    {
        // The limit covers the whole reply, while the wait further down covers one piece. The
        // error is set by hand because no socket call failed here.
        if (deadline.Passed())
        {
            ::SetLastError(WSAETIMEDOUT);
            break;
        }
        const int received =
            web::ReceiveWithin(socket, piece.data(), int(piece.size()), std::max<DWORD>(deadline.Left(m_dwTimeout), 1));
        // A timeout leaves before the reader is told of an end, so what has arrived so far is kept
        // but does not count as whole.
        if (received == SOCKET_ERROR && ::WSAGetLastError() == WSAETIMEDOUT)
            break;
        const std::string_view bytes(piece.data(), std::max(received, 0));
        // Asked before the reader takes the piece, since taking it may finish the headers and
        // change the state.
        if (reader.Current() == State::kHeaders)
            raw.append(bytes);
        // Must be worked out before the reader makes the body longer. The search steps back by the
        // length of the terminator, so one split between two pieces is found: with 100 bytes there
        // and a terminator of 5, it starts at 95.
        const size_t searched = body.size() - std::min(body.size(), end.size());
        const State state = received > 0 ? reader.Take(bytes) : reader.End(received == 0);
        if (state == State::kBroken)
            break;
        if (state == State::kHeaders)
            continue;
        // A reply of a length or in chunks ends there; one that the connection ends may end at the terminator.
        const bool framed = reader.Length() || reader.Chunked();
        // In a framed reply the terminator is not looked for until all has come; then the search
        // covers the body from its start, as earlier pieces were never searched.
        if (framed && state != State::kWhole)
            continue;
        endAt = end.empty() ? body.npos : body.find(end, framed ? 0 : searched);
        // A body that arrived completely but has no terminator is still not whole, unless it is a
        // reply of one line. That is how a list broken off by the server is noticed.
        whole = endAt != body.npos || isSingleLineReply(state == State::kWhole);
        if (whole || state == State::kWhole || received <= 0)
            break;
    }

    // The headers stay in front because Succeeded and FindHTTPBody read them from this text. The
    // terminator is left out; when none was found, the minimum gives the whole body.
    const std::string text = reader.Current() == State::kHeaders || reader.Headers().empty()
                                 ? raw
                                 : reader.Headers() + body.substr(0, std::min(endAt, body.size()));
    buffer = new char[text.size() + 1];
    std::copy_n(text.c_str(), text.size() + 1, buffer);
    if (!whole)
    {
        m_dwMCIError = 0;
        m_strLastResponse = buffer;
    }
    return whole;
}

CString CCDDB::FormAddress(const CCDDBSite& site, const CString& command)
{
    return Formatted("http://%s%s?cmd=%s&%s", HostAndPort(site), site.m_strPath, command, GetHelloCommand());
}

// A direct request names only the path, as the connection already leads to the server. A proxy
// needs the full address to know where to send it.
CString CCDDB::FormRequest(const CCDDBSite& site, const CString& command)
{
    if (m_strProxyHost.IsEmpty())
        return Formatted("GET %s?cmd=%s&%s HTTP/1.0\r\n\r\n", site.m_strPath, command, GetHelloCommand());
    return Formatted("GET %s HTTP/1.0\r\n%s\r\n\r\n", FormAddress(site, command), GetProxyHeader(HostAndPort(site)));
}

// Runs one command on a socket of its own and reports how far it got. The body in the result
// points into the text that the result owns, so the exchange must live as long as the body is
// used. The first three failures return before anything was received and leave the last response
// alone.
CCDDB::Exchange CCDDB::Ask(const CCDDBSite& site, const CString& command, DWORD mode)
{
    m_dwMCIError = 0;
    CHTTPSocket socket;
    if (!socket.Create())
        return {Exchange::kNoSocket};
    const bool direct = m_strProxyHost.IsEmpty();
    // A server that takes no more connections would otherwise hold the caller for minutes.
    if (!socket.Connect(direct ? site.m_strAddress : m_strProxyHost, direct ? site.m_nPort : m_nProxyPort, m_dwTimeout))
        return {Exchange::kNotConnected};
    if (const CString request = FormRequest(site, command); !socket.Send(request, request.GetLength()))
        return {Exchange::kNotSent};

    char* text = nullptr;
    char terminator[] = "\r\n.\r\n";
    BOOL arrived = FALSE;
    // A host's own ReadResponse may throw too; no exception leaves a command.
    try
    {
        arrived = ReadResponse(socket, terminator, text, kReceiveStep, mode);
    }
    catch (const std::exception&)
    {
        // Sets the pointer to null as well, because the exchange below takes ownership of it and
        // would otherwise free the buffer a second time.
        delete[] std::exchange(text, nullptr);
    }
    catch (CException* exception)
    {
        exception->Delete();
        delete[] std::exchange(text, nullptr);
    }
    // An error page is no answer, however much its body looks like one.
    Exchange exchange{Exchange::kAnswered, std::unique_ptr<char[]>(text),
                      arrived && text && Succeeded(text) ? FindHTTPBody(text) : nullptr};
    if (!exchange.body)
    {
        // Query depends on this difference: no whole answer sends it on through WinINet, while a
        // whole reply with a bad status does not.
        exchange.outcome = arrived ? Exchange::kNoBody : Exchange::kNoAnswer;
        // The exchange already owns the buffer, but the pointer is still valid here. After an
        // exception it is null, which leaves an empty last response.
        m_strLastResponse = text;
        Refuse();
    }
    return exchange;
}

BOOL CCDDB::MessageOfTheDay(CCDDBSite& site, CString& text)
{
    UpdateServer(site);
    const Exchange exchange = Ask(site, "motd");
    return exchange.body && ParseMessageBody(exchange.body, text);
}

BOOL CCDDB::MessageOfTheDay(CString& text, const CString& host, const CString& path, int port)
{
    CCDDBSite site = QuerySite(host, path, port);
    return MessageOfTheDay(site, text);
}

BOOL CCDDB::Categories(CCDDBSite& site, CStringArray& names)
{
    const Exchange exchange = Ask(site, "cddb+lscat");
    return exchange.body && ParseCategoriesBody(exchange.body, names);
}

BOOL CCDDB::Sites(SiteList& sites, const CCDDBSite& site)
{
    const Exchange exchange = Ask(site, "sites");
    return exchange.body && ParseSitesBody(exchange.body, sites);
}

BOOL CCDDB::Sites(SiteList& sites, const CString& host, const CString& path, int port)
{
    return Sites(sites, QuerySite(host, path, port));
}

BOOL CCDDB::Status(CCDDBSite& site, CCDDBStatus& status)
{
    UpdateServer(site);
    const Exchange exchange = Ask(site, "stat");
    return exchange.body && ParseStatusBody(exchange.body, status);
}

BOOL CCDDB::Query(CCDDBSite& site, DWORD discId, const Positions& positions, Matches& results, bool discIdOnly)
{
    bool throughWinInet = false;
    return Query(site, discId, positions, results, discIdOnly, throughWinInet);
}

BOOL CCDDB::Query(CCDDBSite& site, DWORD discId, const Positions& positions, Matches& results, bool discIdOnly,
                  bool& throughWinInet)
{
    UpdateServer(site);
    // Through a proxy the full query is sent even when only the id is wanted; the flag then just
    // turns the length into 0.
    const CString command = m_strProxyHost.IsEmpty() ? QueryCommand(discId, positions, discIdOnly)
                                                     : FullQuery(discId, positions, discIdOnly);
    const Exchange exchange = Ask(site, command, kAlsoSingleLine);
    // Read at once, before logging or another call can change it.
    const DWORD error = GetLastError();
    switch (exchange.outcome)
    {
    case Exchange::kAnswered:
        return ParseQueryBody(exchange.body, DiscIdText(discId), results);
    case Exchange::kNoAnswer:
        // Set before the call, so the caller learns of the change of route even when WinINet
        // throws.
        throughWinInet = true;
        return QueryHTTP(site, discId, positions, results, discIdOnly);
    case Exchange::kNoSocket:
        WriteLog("Create socket failed.");
        break;
    case Exchange::kNotConnected:
        WriteLog(Formatted("Could not connect to the FreeDB HTTP server %s, GetLastError:%d, %s", site.m_strAddress,
                           error, GetErrorMessage()));
        break;
    case Exchange::kNotSent:
        WriteLog(Formatted("An unexpected error occurred while sending the HTTP query request, GetLastError:%d, %s\n",
                           error, GetErrorMessage()));
        break;
    case Exchange::kNoBody:
        break;
    }
    return FALSE;
}

BOOL CCDDB::Read(CCDDBSite& site, DWORD discId, const CString& category, CCDDBRecord& record)
{
    UpdateServer(site);
    const Exchange exchange = Ask(site, ReadCommand(category, discId));
    if (!exchange.body)
        return FALSE;
    // The parser keeps only the body, and changes it.
    const CString received = m_strLastResponse = exchange.text.get();
    const BOOL parsed = ParseRecordBody(exchange.body, record);
    // On failure the last response goes back to the full reply, headers included, in place of the
    // body that the parser left there.
    if (!parsed)
        m_strLastResponse = received;
    // The id that was asked for wins over the one in the record's text, and it is set even when
    // parsing failed.
    record.m_dwDiscID = discId;
    return parsed;
}

// WinINet cannot tell a reply that the server broke off from a whole one, but the reply's last line can.
BOOL CCDDB::ParseFetched(CString& text, const std::function<BOOL(char*)>& parse)
{
    WriteLog(text);
    WriteLog("\n");
    m_strLastResponse = text;
    // A reply that announces lines must end in a line with a single dot. Blanks and line ends are
    // trimmed from a copy, so the parser still gets the text as it came.
    const bool cutOff = AnnouncesLines(GetCDDBReponseCode(text)) && !CString(text).TrimRight().View().ends_with("\n.");
    const BOOL parsed = cutOff ? Refuse() : parse(text.GetBuffer());
    WriteLog(parsed ? "Parsed correctly\n" : "Not parsed correctly\n");
    // Some parsers return a plain FALSE, for example when there is no match; here that becomes a
    // refusal too.
    return parsed || Refuse();
}

BOOL CCDDB::QueryHTTP(CCDDBSite& site, DWORD discId, const Positions& positions, Matches& results, bool discIdOnly)
{
    UpdateServer(site);
    const CString address = FormAddress(site, QueryCommand(discId, positions, discIdOnly));
    for (const char* trace : {"CDDB request: ", address.GetString(), "\n"})
        WriteLog(trace);

    // The pause before reading is added to the overall limit, so it does not shorten the time the
    // reply has.
    CString text =
        Fetch(address, m_dwTimeout, WholeReply(m_dwTimeout) + kPauseBeforeReading, kPauseBeforeReading).Text();
    if (text.IsEmpty())
    {
        WriteLog("CDDB server did not respond correctly to the query command\n");
        return Refuse();
    }
    WriteLog(Formatted("CDDB response (%d): \n", text.GetLength()));
    // The parser works directly in the buffer of the fetched text and may cut it up; ParseFetched
    // has stored the last response before that.
    return ParseFetched(text, [&](char* body) { return ParseQueryBody(body, DiscIdText(discId), results); });
}

BOOL CCDDB::ReadHTTP(CCDDBSite& site, DWORD discId, const CString& category, CCDDBRecord& record)
{
    UpdateServer(site);
    const CString address = FormAddress(site, ReadCommand(category, discId));
    for (const char* trace : {"Request: ", address.GetString(), "\n"})
        WriteLog(trace);

    CString text = Fetch(address, m_dwTimeout, WholeReply(m_dwTimeout)).Text();
    WriteLog("FreeDB session opened\n");
    if (text.IsEmpty())
    {
        ShowErrorBox("Cannot connect to FreeDB server.");
        return Refuse();
    }
    WriteLog("FreeDB read:\n");
    const BOOL parsed = ParseFetched(text, [&](char* body) { return ParseRecordBody(body, record); });
    // A failed parse can leave another id or none, so this also runs then, and the record leaves
    // with the id that was asked for, as in Read.
    if (record.m_dwDiscID != discId)
    {
        WriteLog(Formatted("Returned DiscID from CDDB read (%x) is different than the computed value (%x), using the "
                           "computed value\n",
                           record.m_dwDiscID, discId));
        record.m_dwDiscID = discId;
    }
    return parsed;
}
