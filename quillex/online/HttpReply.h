// Reading an HTTP reply as its bytes arrive, for the roads that speak HTTP themselves. Not exported.
#pragma once

#include "HTTPSocket.h"

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace web
{

// More header bytes than any server sends, interim replies and trailers included; a peer that goes on beyond them is
// cut off. A chunk's size line may be as long.
constexpr size_t kLongestHeaders = 64 * 1024;
// As many redirects as browsers follow.
constexpr int kMostRedirects = 20;

// Tells from the bytes of a reply whether it has arrived whole: its status line and headers, and then a body of the
// length that it gives, or in whole chunks, or up to the end of the connection. Interim replies (1xx) before it are
// passed over, and lines may end in LF alone. The body goes to the sink as it comes, without its chunk framing.
class ReplyReader
{
public:
    enum class State
    {
        kHeaders,
        kBody,
        kWhole,
        kBroken
    };

    struct Options
    {
        // A body that is, or says it will be, longer than this breaks the reply.
        std::optional<unsigned long long> longestBody;
        // Also the body of an error page or a redirect, which otherwise ends the reply with its headers.
        bool everyBody = false;
    };

    using Sink = std::function<void(std::string_view)>;
    explicit ReplyReader(Sink sink) : m_sink(std::move(sink)) {}
    ReplyReader(Sink sink, const Options& options) : m_sink(std::move(sink)), m_options(options) {}

    State Take(std::string_view bytes);
    // The peer ended the connection; `cleanly` is false after a reset or a failed receive.
    State End(bool cleanly);
    State Current() const { return m_state; }

    // Known once the headers have arrived.
    int Status() const { return m_status; }
    bool Succeeded() const { return m_status >= 200 && m_status < 300; }
    bool Redirects() const;
    // The value of the first header of that name, or nothing. A folded header is one value.
    std::optional<std::string> Header(std::string_view name) const;
    std::optional<unsigned long long> Length() const { return m_length; }
    bool Chunked() const { return m_chunked; }
    unsigned long long BodyBytes() const { return m_bodyBytes; }
    // The status line and the headers of the final reply as they came, with the blank line that ends them.
    const std::string& Headers() const { return m_headers; }

private:
    State TakeHeaders(std::string_view bytes);
    // Of one block of header lines: false when it cannot be read.
    bool ReadBlock(std::string_view block);
    State Frame();
    State ReadBody(std::string_view bytes);
    State ReadChunks();
    State DecodeChunks(size_t& used);
    bool Deliver(std::string_view bytes);
    bool TooLong(unsigned long long bodyBytes) const
    {
        return m_options.longestBody && bodyBytes > *m_options.longestBody;
    }

    Sink m_sink;
    const Options m_options;
    State m_state = State::kHeaders;
    // Header bytes not yet read, and those of the interim replies already passed over.
    std::string m_raw;
    size_t m_interimBytes = 0;
    std::string m_headers;
    std::vector<std::pair<std::string, std::string>> m_fields;
    // Bytes of a chunked body not yet decoded.
    std::string m_pending;
    int m_status = 0;
    bool m_chunked = false;
    std::optional<unsigned long long> m_length;
    unsigned long long m_bodyBytes = 0;
    // Left of the current chunk; none while a size line is awaited. At 0 the line end after its data is awaited.
    std::optional<unsigned long long> m_chunkLeft;
    bool m_inTrailer = false;
    size_t m_trailerBytes = 0;
};

// Connects a new socket to the host, a name or an address of either family, trying each of its addresses in turn for
// up to the time-out. A failure leaves its reason in the last error; an unknown host is WSAEINVAL.
bool ConnectToHost(CHTTPSocket& socket, const char* host, int port, DWORD timeoutMs);

// Receives into the buffer, waiting up to the time-out. Gives the bytes received, 0 when the peer closed the
// connection, or SOCKET_ERROR with the reason in the last error: WSAETIMEDOUT after the wait, WSAECONNRESET when the
// peer broke the connection off.
int ReceiveWithin(CHTTPSocket& socket, char* buffer, int length, DWORD timeoutMs);

// Where a redirect leads, resolved against the address that gave it as a browser does, with a fragment dropped and
// bytes that do not belong in an address percent-encoded.
std::string RedirectTarget(std::string_view from, std::string_view location);

} // namespace web
