#include "HttpReply.h"

#include <wininet.h>

#include <algorithm>
#include <cctype>
#include <charconv>

namespace web
{

namespace
{

constexpr int kHex = 16;

bool SameText(std::string_view a, std::string_view b)
{
    return std::ranges::equal(a, b, [](char x, char y) {
        return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
    });
}

bool IsBlank(char c)
{
    return c == ' ' || c == '\t';
}

std::string_view Trimmed(std::string_view text)
{
    while (!text.empty() && IsBlank(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && IsBlank(text.back()))
        text.remove_suffix(1);
    return text;
}

// Lines end in LF, with or without a CR before it.
std::string_view WithoutCr(std::string_view line)
{
    if (line.ends_with('\r'))
        line.remove_suffix(1);
    return line;
}

// Just past the blank line that ends a block of header lines, or npos. A line end may begin at `from`.
size_t EndOfBlock(std::string_view text, size_t from)
{
    for (size_t lf = text.find('\n', from); lf != text.npos; lf = text.find('\n', lf + 1))
    {
        if (lf + 1 < text.size() && text[lf + 1] == '\n')
            return lf + 2;
        if (lf + 2 < text.size() && text[lf + 1] == '\r' && text[lf + 2] == '\n')
            return lf + 3;
    }
    return text.npos;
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

// The items of a list that may be spread over several headers, each a list of its own.
std::vector<std::string_view> Items(const std::vector<std::pair<std::string, std::string>>& fields,
                                    std::string_view name)
{
    std::vector<std::string_view> items;
    for (const auto& [field, value] : fields)
    {
        if (!SameText(field, name))
            continue;
        std::string_view rest = value;
        for (size_t comma; !rest.empty(); rest.remove_prefix(comma == rest.npos ? rest.size() : comma + 1))
        {
            comma = rest.find(',');
            items.push_back(Trimmed(rest.substr(0, comma)));
        }
    }
    return items;
}

} // namespace

ReplyReader::State ReplyReader::Take(std::string_view bytes)
{
    if (m_state == State::kHeaders)
        return TakeHeaders(bytes);
    if (m_state == State::kBody)
        return ReadBody(bytes);
    // Bytes after a whole body of a given length make it longer than it said. After the last chunk, or a body that
    // was not read, they are no part of the reply.
    if (m_state == State::kWhole && !bytes.empty() && m_length && !m_chunked && m_bodyBytes > 0)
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

ReplyReader::State ReplyReader::TakeHeaders(std::string_view bytes)
{
    const size_t before = m_raw.size();
    m_raw.append(bytes);
    for (size_t from = before < 2 ? 0 : before - 2;; from = 0)
    {
        const size_t end = EndOfBlock(m_raw, from);
        if (m_interimBytes + std::min(end, m_raw.size()) > kLongestHeaders)
            return m_state = State::kBroken;
        if (end == m_raw.npos)
            return m_state;
        if (!ReadBlock(std::string_view(m_raw).substr(0, end)))
            return m_state = State::kBroken;
        m_raw.erase(0, end);
        // An interim reply tells that the final one is coming; protocol switching was never asked for.
        if (m_status >= HTTP_STATUS_CONTINUE && m_status < HTTP_STATUS_OK && m_status != HTTP_STATUS_SWITCH_PROTOCOLS)
        {
            m_interimBytes += end;
            continue;
        }
        const std::string rest = std::move(m_raw);
        m_raw.clear();
        if (Frame() != State::kBody)
            return m_state;
        return ReadBody(rest);
    }
}

bool ReplyReader::ReadBlock(std::string_view block)
{
    m_fields.clear();
    size_t lineEnd = block.find('\n');
    const std::string_view statusLine = WithoutCr(block.substr(0, lineEnd));
    const std::optional<int> status = StatusOf(statusLine);
    if (!status)
        return false;
    m_status = *status;
    for (size_t start = lineEnd + 1; (lineEnd = block.find('\n', start)) != block.npos; start = lineEnd + 1)
    {
        const std::string_view line = WithoutCr(block.substr(start, lineEnd - start));
        if (line.empty())
            break;
        // An obsolete folded line goes on with the header before it.
        if (IsBlank(line.front()))
        {
            if (!m_fields.empty() && !Trimmed(line).empty())
                m_fields.back().second.append(" ").append(Trimmed(line));
            continue;
        }
        const size_t colon = line.find(':');
        if (colon != line.npos)
            m_fields.emplace_back(Trimmed(line.substr(0, colon)), Trimmed(line.substr(colon + 1)));
    }
    m_headers.assign(block);
    return true;
}

ReplyReader::State ReplyReader::Frame()
{
    if (const std::vector<std::string_view> codings = Items(m_fields, "Transfer-Encoding"); !codings.empty())
    {
        // Only chunking is asked for; a body in another coding cannot be told whole.
        if (!std::ranges::all_of(codings, [](std::string_view coding) { return SameText(coding, "chunked"); }))
            return m_state = State::kBroken;
        m_chunked = true;
    }
    else
    {
        // Several lengths are one length when they are equal; otherwise the reply cannot be told whole.
        for (const std::string_view item : Items(m_fields, "Content-Length"))
        {
            const std::optional<unsigned long long> length = NumberOf(item);
            if (!length || (m_length && *m_length != *length))
                return m_state = State::kBroken;
            m_length = length;
        }
    }
    const bool read = Succeeded() || m_options.everyBody;
    if (read && m_length && TooLong(*m_length))
        return m_state = State::kBroken;
    m_state = State::kBody;
    // A reply to be followed or refused is not read on, unless asked; these have no body.
    if (!read || m_status == HTTP_STATUS_NO_CONTENT || m_status == HTTP_STATUS_NOT_MODIFIED ||
        m_status < HTTP_STATUS_OK || (m_length && *m_length == 0 && !m_chunked))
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
    for (const auto& [field, value] : m_fields)
    {
        if (SameText(field, name))
            return value;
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
    if (!Deliver(bytes))
        return m_state = State::kBroken;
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
            if (!Deliver(rest.substr(0, taken)))
                return State::kBroken;
            *m_chunkLeft -= taken;
            used += taken;
            if (*m_chunkLeft > 0)
                return State::kBody;
            continue;
        }
        if (m_chunkLeft)
        {
            // The data of a chunk ends with a line end, and a chunk longer than its size has none there.
            const size_t lineEnd = rest.starts_with('\n') ? 1 : rest.starts_with("\r\n") ? 2 : 0;
            if (lineEnd == 0)
                return rest.empty() || rest == "\r" ? State::kBody : State::kBroken;
            used += lineEnd;
            m_chunkLeft.reset();
            continue;
        }
        const size_t end = rest.find('\n');
        if (end == rest.npos)
            return rest.size() > kLongestHeaders || m_trailerBytes + rest.size() > kLongestHeaders ? State::kBroken
                                                                                                   : State::kBody;
        const std::string_view line = WithoutCr(rest.substr(0, end));
        used += end + 1;
        if (m_inTrailer)
        {
            if (line.empty())
                return State::kWhole;
            if ((m_trailerBytes += end + 1) > kLongestHeaders)
                return State::kBroken;
            continue;
        }
        if (end > kLongestHeaders)
            return State::kBroken;
        const std::optional<unsigned long long> size = NumberOf(Trimmed(line.substr(0, line.find(';'))), kHex);
        if (!size || TooLong(m_bodyBytes + *size))
            return State::kBroken;
        m_inTrailer = *size == 0;
        if (!m_inTrailer)
            m_chunkLeft = *size;
    }
}

bool ReplyReader::Deliver(std::string_view bytes)
{
    if (TooLong(m_bodyBytes + bytes.size()))
        return false;
    m_bodyBytes += bytes.size();
    if (!bytes.empty() && m_sink)
        m_sink(bytes);
    return true;
}

namespace
{

// The parts of an address or of a reference to one; a part that is not there is nothing, which differs from empty.
struct Reference
{
    std::optional<std::string_view> scheme;
    std::optional<std::string_view> authority;
    std::string_view path;
    std::optional<std::string_view> query;
};

bool IsSchemeCharacter(char c, bool first)
{
    const bool letter = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
    return letter || (!first && ((c >= '0' && c <= '9') || c == '+' || c == '-' || c == '.'));
}

// A scheme is there only when the text begins with one and a colon; "://" later on may be part of a query.
Reference Parsed(std::string_view text)
{
    Reference parts;
    text = text.substr(0, text.find('#'));
    if (const size_t colon = text.find_first_of(":/?");
        colon != text.npos && colon > 0 && text[colon] == ':' && IsSchemeCharacter(text[0], true) &&
        std::all_of(text.begin() + 1, text.begin() + colon, [](char c) { return IsSchemeCharacter(c, false); }))
    {
        parts.scheme = text.substr(0, colon);
        text.remove_prefix(colon + 1);
    }
    if (text.starts_with("//"))
    {
        text.remove_prefix(2);
        const size_t end = std::min(text.find_first_of("/?"), text.size());
        parts.authority = text.substr(0, end);
        text.remove_prefix(end);
    }
    const size_t question = text.find('?');
    parts.path = text.substr(0, question);
    if (question != text.npos)
        parts.query = text.substr(question + 1);
    return parts;
}

// Takes "." and ".." segments out of a path.
std::string WithoutDotSegments(std::string_view input)
{
    std::string output;
    const auto dropLastSegment = [&] { output.erase(std::min(output.size(), output.rfind('/'))); };
    while (!input.empty())
    {
        if (input.starts_with("../"))
            input.remove_prefix(3);
        else if (input.starts_with("./"))
            input.remove_prefix(2);
        else if (input.starts_with("/./"))
            input.remove_prefix(2);
        else if (input == "/.")
            input = "/";
        else if (input.starts_with("/../"))
        {
            input.remove_prefix(3);
            dropLastSegment();
        }
        else if (input == "/..")
        {
            input = "/";
            dropLastSegment();
        }
        else if (input == "." || input == "..")
            input = {};
        else
        {
            const size_t end = std::min(input.find('/', 1), input.size());
            output.append(input.substr(0, end));
            input.remove_prefix(end);
        }
    }
    return output;
}

// Spaces, control characters and bytes beyond ASCII go out as curl sends them: percent-encoded, but a space in the
// query as a plus.
std::string Encoded(std::string_view text)
{
    constexpr char kDigits[] = "0123456789abcdef";
    std::string encoded;
    bool inQuery = false;
    for (const char c : text)
    {
        const auto byte = static_cast<unsigned char>(c);
        inQuery |= c == '?';
        if (byte > ' ' && byte < 0x7F)
            encoded += c;
        else if (c == ' ' && inQuery)
            encoded += '+';
        else
            encoded.append({'%', kDigits[byte >> 4], kDigits[byte & 0xF]});
    }
    return encoded;
}

} // namespace

std::string RedirectTarget(std::string_view from, std::string_view location)
{
    const std::string reference = Encoded(Trimmed(location));
    const Reference base = Parsed(from), relative = Parsed(reference);
    Reference target = relative;
    std::string path;
    if (relative.scheme || relative.authority)
    {
        target.scheme = relative.scheme ? relative.scheme : base.scheme;
        path = WithoutDotSegments(relative.path);
    }
    else
    {
        target.scheme = base.scheme;
        target.authority = base.authority;
        if (relative.path.empty())
        {
            path = base.path;
            target.query = relative.query ? relative.query : base.query;
        }
        else if (relative.path.starts_with('/'))
            path = WithoutDotSegments(relative.path);
        else
        {
            const std::string merged =
                base.authority && base.path.empty()
                    ? "/" + std::string(relative.path)
                    : std::string(base.path.substr(0, base.path.rfind('/') + 1)) + std::string(relative.path);
            path = WithoutDotSegments(merged);
        }
    }
    std::string resolved;
    if (target.scheme)
        resolved.append(*target.scheme).append(":");
    if (target.authority)
        resolved.append("//").append(*target.authority);
    resolved.append(path);
    if (target.query)
        resolved.append("?").append(*target.query);
    return resolved;
}

} // namespace web
