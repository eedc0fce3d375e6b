#pragma once

#include <support/Support.h>

#include <quillex/quillex.h>

#include <atomic>
#include <mutex>
#include <thread>

namespace test
{

// A web server on the loopback address that answers each connection with the next of its replies.
class Server
{
public:
    // The pieces are sent one by one, and then the connection is closed. These two stand for something else.
    using Reply = std::vector<std::string>;
    static inline const std::string kStaySilent = "<silence>";
    static inline const std::string kGoOnForEver = "<endless>";
    // Header lines without end.
    static inline const std::string kHeadersForEver = "<endless headers>";
    // Chunks of a megabyte without end.
    static inline const std::string kChunksForEver = "<endless chunks>";
    // Breaks the connection off with a reset rather than closing it.
    static inline const std::string kReset = "<reset>";
    // Says nothing for so long, or sends a byte every 30 ms for so long, and then goes on with the next piece.
    static std::string Silence(DWORD milliseconds) { return "<silence:" + std::to_string(milliseconds) + ">"; }
    static std::string Drip(DWORD milliseconds) { return "<drip:" + std::to_string(milliseconds) + ">"; }

    // With `repeatLast`, the last reply answers every further connection.
    explicit Server(std::vector<Reply> replies, bool repeatLast = false);
    ~Server();

    int Port() const { return m_port; }
    CString Host() const { return ("127.0.0.1:" + std::to_string(m_port)).c_str(); }
    CCDDBSite Site(BOOL queryScript = TRUE) const;
    std::string Request(size_t index);
    size_t Requests();
    // The connections that are still being answered: one that the client leaves is given up at its next send.
    int Open() const { return m_open; }

private:
    void Answer(SOCKET client, const Reply& reply);
    // False when the server stops first, or the client leaves.
    bool Wait(DWORD milliseconds, SOCKET client = INVALID_SOCKET) const;

    SOCKET m_listener;
    int m_port = 0;
    std::atomic<bool> m_stopping = false;
    std::atomic<int> m_open = 0;
    std::mutex m_mutex;
    std::vector<std::string> m_requests;
    std::thread m_thread;
};

// A listener on the loopback address that accepts nobody and whose queue is full, so that a further connection is
// never answered.
class FullListener
{
public:
    FullListener();
    ~FullListener();

    int Port() const { return m_port; }

private:
    SOCKET m_listener;
    int m_port = 0;
    std::vector<SOCKET> m_waiting;
};

inline const std::string kHeaders = "HTTP/1.0 200 OK\r\nContent-Type: text/plain\r\n\r\n";

inline Server::Reply Ok(const std::string& body)
{
    return {kHeaders + body};
}

// Whether WinINet's cache holds a copy of what the address gave.
bool Cached(const CString& address);

// The threads of this process that began in the library's own code.
int ThreadsOfTheLibrary();

// A port that nothing listens on.
int ClosedPort();

// The test disc has tracks at the frames 150, 23440 and 42760, and its lead-out at 63375.
constexpr DWORD kDiscId = 0x14034B03;
CCDDB::Positions DiscPositions();
CCDDBRecord DiscRecord(const char* title, DWORD id = kDiscId, std::vector<int> offsets = {150, 23440, 42760});
// Its xmcd text, with these lines at the end.
std::string DiscText(const std::string& lines = "DTITLE=Artist / Album\r\nTTITLE0=One\r\n");

template <class Element, class Argument>
std::vector<Element> Listed(const CArray<Element, Argument>& array)
{
    return {array.begin(), array.end()};
}

} // namespace test
