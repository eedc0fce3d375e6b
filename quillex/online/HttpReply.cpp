#include "HttpReply.h"

#include <algorithm>
#include <cctype>
#include <charconv>

namespace web
{

namespace
{

constexpr std::string_view kLineEnd = "\r\n";
constexpr std::string_view kEndOfHeaders = "\r\n\r\n";
// A chunk-size line holds a number and perhaps an extension; nothing sound is longer.
constexpr size_t kLongestChunkLine = 1024;
constexpr int kHex = 16;

bool SameText(std::string_view a, std::string_view b)
{
    return std::ranges::equal(a, b, [](char x, char y) {
        return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
    });
}

std::string_view Trimmed(std::string_view text)
{
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t'))
        text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t'))
        text.remove_suffix(1);
    return text;
}

// "HTTP/1.1 200 OK" gives 200; anything else nothing.
std::optional<int> StatusOf(std::string_view line)
{
    constexpr std::string_view kVersion = "HTTP/";
    if (!line.starts_with(kVersion))
        return std::nullopt;
    const size_t blank = line.find(' ');
    if (blank == line.npos || line.size() < blank + 4)
        return std::nullopt;
    const std::string_view code = line.substr(blank + 1, 3);
    if (!std::ranges::all_of(code, [](char c) { return std::isdigit(static_cast<unsigned char>(c)); }) ||
        (line.size() > blank + 4 && line[blank + 4] != ' '))
        return std::nullopt;
    return (code[0] - '0') * 100 + (code[1] - '0') * 10 + (code[2] - '0');
}

std::optional<unsigned long long> NumberOf(std::string_view text, int base = 10)
{
    unsigned long long number = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), number, base);
    if (text.empty() || error != std::errc() || end != text.data() + text.size())
        return std::nullopt;
    return number;
}

} // namespace

ReplyReader::State ReplyReader::Take(std::string_view bytes)
{
    if (m_state == State::kHeaders)
    {
        const size_t before = m_headers.size();
        m_headers.append(bytes);
        const size_t end = m_headers.find(kEndOfHeaders, before < 3 ? 0 : before - 3);
        if (end == m_headers.npos)
            return m_state = m_headers.size() > kLongestHeaders ? State::kBroken : State::kHeaders;
        const std::string rest = m_headers.substr(end + kEndOfHeaders.size());
        m_headers.resize(end + kEndOfHeaders.size());
        if (ReadHeaders() != State::kBody)
            return m_state;
        return ReadBody(rest);
    }
    if (m_state == State::kBody)
        return ReadBody(bytes);
    // Bytes after a whole reply make it longer than it said.
    if (m_state == State::kWhole && !bytes.empty())
        m_state = State::kBroken;
    return m_state;
}

ReplyReader::State ReplyReader::End(bool cleanly)
{
    const bool delimitedByEnd = m_state == State::kBody && !m_chunked && !m_length;
    if (m_state != State::kWhole)
        m_state = delimitedByEnd && cleanly ? State::kWhole : State::kBroken;
    return m_state;
}

ReplyReader::State ReplyReader::ReadHeaders()
{
    const std::string_view all = m_headers;
    const std::optional<int> status = StatusOf(all.substr(0, all.find(kLineEnd)));
    if (!status || m_headers.size() > kLongestHeaders)
        return m_state = State::kBroken;
    m_status = *status;
    if (const std::optional<std::string> coding = Header("Transfer-Encoding"))
    {
        // Only chunking is asked for; a body in another coding cannot be told whole.
        if (!SameText(Trimmed(*coding), "chunked"))
            return m_state = State::kBroken;
        m_chunked = true;
    }
    else if (const std::optional<std::string> length = Header("Content-Length"))
    {
        if (!(m_length = NumberOf(Trimmed(*length))))
            return m_state = State::kBroken;
    }
    m_state = State::kBody;
    // A reply to be followed or refused is not read on; neither are these, which have no body.
    if (!Succeeded() || m_status == 204 || (m_length && *m_length == 0 && !m_chunked))
        m_state = State::kWhole;
    return m_state;
}

bool ReplyReader::Redirects() const
{
    return (m_status == 301 || m_status == 302 || m_status == 303 || m_status == 307 || m_status == 308) &&
           Header("Location");
}

std::optional<std::string> ReplyReader::Header(std::string_view name) const
{
    std::string_view rest = m_headers;
    rest.remove_prefix(std::min(rest.size(), rest.find(kLineEnd)));
    for (size_t end; (end = rest.find(kLineEnd, kLineEnd.size())) != rest.npos; rest.remove_prefix(end))
    {
        const std::string_view line = rest.substr(kLineEnd.size(), end - kLineEnd.size());
        const size_t colon = line.find(':');
        if (colon != line.npos && SameText(Trimmed(line.substr(0, colon)), name))
            return std::string(Trimmed(line.substr(colon + 1)));
    }
    return std::nullopt;
}

ReplyReader::State ReplyReader::ReadBody(std::string_view bytes)
{
    if (m_chunked)
    {
        m_pending.append(bytes);
        return ReadChunks();
    }
    if (m_length && m_bodyBytes + bytes.size() > *m_length)
        return m_state = State::kBroken;
    Deliver(bytes);
    if (m_length && m_bodyBytes == *m_length)
        m_state = State::kWhole;
    return m_state;
}

ReplyReader::State ReplyReader::ReadChunks()
{
    size_t used = 0;
    const State state = DecodeChunks(used);
    m_pending.erase(0, used);
    return m_state = state;
}

ReplyReader::State ReplyReader::DecodeChunks(size_t& used)
{
    for (;;)
    {
        const std::string_view rest = std::string_view(m_pending).substr(used);
        if (m_chunkLeft && *m_chunkLeft > 0)
        {
            const size_t taken = static_cast<size_t>(std::min<unsigned long long>(*m_chunkLeft, rest.size()));
            Deliver(rest.substr(0, taken));
            *m_chunkLeft -= taken;
            used += taken;
            if (*m_chunkLeft > 0)
                return State::kBody;
            continue;
        }
        const size_t end = rest.find(kLineEnd);
        if (end == rest.npos)
            return rest.size() > kLongestChunkLine ? State::kBroken : State::kBody;
        const std::string_view line = rest.substr(0, end);
        used += end + kLineEnd.size();
        if (m_inTrailer)
        {
            if (line.empty())
                return State::kWhole;
            continue;
        }
        if (m_chunkLeft)
        {
            // The data of a chunk ends with a line end, and a chunk longer than its size has none there.
            if (!line.empty())
                return State::kBroken;
            m_chunkLeft.reset();
            continue;
        }
        const std::optional<unsigned long long> size = NumberOf(Trimmed(line.substr(0, line.find(';'))), kHex);
        if (!size)
            return State::kBroken;
        m_inTrailer = *size == 0;
        if (!m_inTrailer)
            m_chunkLeft = *size;
    }
}

void ReplyReader::Deliver(std::string_view bytes)
{
    m_bodyBytes += bytes.size();
    if (!bytes.empty() && m_sink)
        m_sink(bytes);
}

std::string RedirectTarget(std::string_view from, std::string_view location)
{
    if (location.find("://") != location.npos)
        return std::string(location);
    const size_t hostStart = from.find("://");
    const size_t pathStart = from.find('/', hostStart == from.npos ? 0 : hostStart + 3);
    const std::string_view origin = from.substr(0, pathStart);
    if (location.starts_with('/'))
        return std::string(origin) + std::string(location);
    std::string_view folder = pathStart == from.npos ? "/" : from.substr(pathStart);
    folder = folder.substr(0, folder.find('?'));
    folder = folder.substr(0, folder.rfind('/') + 1);
    return std::string(origin) + std::string(folder) + std::string(location);
}

} // namespace web
