// Reading an HTTP reply as its bytes arrive, for the roads that speak HTTP themselves. Not exported.
#pragma once

#include "HTTPSocket.h"

#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace web
{

// More header bytes than any server sends; a peer that goes on beyond them is cut off.
constexpr size_t kLongestHeaders = 64 * 1024;
// As many redirects as browsers follow.
constexpr int kMostRedirects = 20;

// Tells from the bytes of a reply whether it has arrived whole: its status line and headers, and then a body of the
// length that it gives, or in whole chunks, or up to the end of the connection. The body goes to the sink as it comes,
// without its chunk framing.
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

    using Sink = std::function<void(std::string_view)>;
    explicit ReplyReader(Sink sink) : m_sink(std::move(sink)) {}

    State Take(std::string_view bytes);
    // The peer ended the connection; `cleanly` is false after a reset or a failed receive.
    State End(bool cleanly);
    State Current() const { return m_state; }

    // Known once the headers have arrived.
    int Status() const { return m_status; }
    bool Succeeded() const { return m_status >= 200 && m_status < 300; }
    bool Redirects() const;
    // The value of the first header of that name, or nothing.
    std::optional<std::string> Header(std::string_view name) const;
    std::optional<unsigned long long> Length() const { return m_length; }
    unsigned long long BodyBytes() const { return m_bodyBytes; }
    // The status line and the headers, with the blank line that ends them.
    const std::string& Headers() const { return m_headers; }

private:
    State ReadHeaders();
    State ReadBody(std::string_view bytes);
    State ReadChunks();
    State DecodeChunks(size_t& used);
    void Deliver(std::string_view bytes);

    Sink m_sink;
    State m_state = State::kHeaders;
    std::string m_headers;
    // Bytes of a chunked body not yet decoded.
    std::string m_pending;
    int m_status = 0;
    bool m_chunked = false;
    std::optional<unsigned long long> m_length;
    unsigned long long m_bodyBytes = 0;
    // Left of the current chunk; none while a size line is awaited.
    std::optional<unsigned long long> m_chunkLeft;
    bool m_inTrailer = false;
};

// Connects a new socket to the host, a name or an address of either family, trying each of its addresses in turn for
// up to the time-out. A failure leaves its reason in the last error; an unknown host is WSAEINVAL.
bool ConnectToHost(CHTTPSocket& socket, const char* host, int port, DWORD timeoutMs);

// Where a redirect leads: an absolute address, or a path on the same scheme and host.
std::string RedirectTarget(std::string_view from, std::string_view location);

} // namespace web
