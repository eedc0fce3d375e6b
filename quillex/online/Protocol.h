// What the files of the CD database client share. Not exported.
#pragma once

#include "CDDB.h"

#include <array>
#include <span>

namespace cddb
{

constexpr int kFramesPerSecond = 75;
constexpr int kSecondsPerMinute = 60;
// A disc's first track starts this far in.
constexpr int kLeadInFrames = 150;
constexpr int kHttpPort = 80;
// No reply or record file comes near this; a peer that goes on beyond it is cut off.
constexpr int kLongestText = 4 * 1024 * 1024;
constexpr char kArtistSeparator[] = " / ";

// The moment by which something must be done.
class Deadline
{
public:
    explicit Deadline(ULONGLONG length) : m_end(::GetTickCount64() + length) {}

    bool Passed() const { return ::GetTickCount64() >= m_end; }
    // What is left, and no more than `most`.
    DWORD Left(DWORD most = INFINITE) const
    {
        const ULONGLONG now = ::GetTickCount64();
        return static_cast<DWORD>(std::min<ULONGLONG>(now < m_end ? m_end - now : 0, most));
    }

private:
    ULONGLONG m_end;
};

inline ULONGLONG WholeReply(DWORD timeout)
{
    return ULONGLONG{CCDDB::kReplyTimeouts} * timeout;
}

// A reply with such a code goes on in further lines.
inline bool AnnouncesLines(int code)
{
    return code >= 210 && code <= 219;
}

template <class... Arguments>
CString Formatted(const char* format, const Arguments&... arguments)
{
    CString text;
    text.Format(format, arguments...);
    return text;
}

inline DWORD HexNumber(const char* text)
{
    return std::strtoul(text, nullptr, 16);
}

// Takes the text up to the first blank, and the blanks after it.
inline CString TakeWord(CString& text)
{
    const CString word = text.SpanExcluding(" ");
    text = text.Mid(word.GetLength()).TrimLeft(' ');
    return word;
}

// Lines end at CR LF for as long as one follows, and then at LF. After a last line end comes an empty line.
inline std::vector<CString> SplitLines(std::string_view text)
{
    std::vector<CString> lines;
    for (const std::string_view lineEnd : {"\r\n", "\n"})
    {
        for (size_t end; (end = text.find(lineEnd)) != text.npos; text.remove_prefix(end + lineEnd.size()))
            lines.emplace_back(text.substr(0, end));
    }
    lines.emplace_back(text);
    return lines;
}

inline CString HostAndPort(const CCDDBSite& site)
{
    return site.m_nPort == kHttpPort ? site.m_strAddress : Formatted("%s:%d", site.m_strAddress, site.m_nPort);
}

// Pressings of one disc differ a little in their track starts, and with those in the id's top byte.
inline std::array<DWORD, 33> CandidateIds(DWORD discId)
{
    std::array<DWORD, 33> ids;
    for (size_t i = 0; i < ids.size(); ++i)
        ids[i] = discId + ((i - ids.size() / 2) << 24);
    return ids;
}

// The sum of the squared differences, with `shift` added to each given offset. The counts are equal.
inline LONGLONG Distance(std::span<const int> given, const CCDDBRecord& record, int shift = 0)
{
    // Far beyond any disc, and small enough that the sum cannot overflow.
    constexpr LONGLONG kFarthest = 1 << 24;
    LONGLONG sum = 0;
    for (size_t track = 0; track < given.size(); ++track)
    {
        const LONGLONG apart =
            std::min(std::abs(LONGLONG{given[track]} + shift - record.m_arrFrameOffsets[track]), kFarthest);
        sum += apart * apart;
    }
    return sum;
}

} // namespace cddb
