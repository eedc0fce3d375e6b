#include "Protocol.h"

#include <algorithm>
#include <cctype>

using namespace cddb;

namespace
{

constexpr int kMinutesPerDegree = 60;

// The numbers by which a trace line tells how far a match line got.
enum ParseStep
{
    kNoBlankAfterCategory = 378,
    kNothingAfterCategory = 392,
    kNoBlankAfterDiscId = 403,
    kNothingAfterDiscId = 417
};

// As in "N037.21": a letter, three digits of degrees, a point and two digits of minutes.
bool ParseAngle(const CString& word, char positive, char negative, BOOL& isPositive, int& minutes)
{
    const auto digits = [&word](int first, int count) {
        const std::string_view part = word.View().substr(first, count);
        return part.size() == size_t(count) && std::ranges::all_of(part, [](BYTE c) { return std::isdigit(c) != 0; });
    };
    if (word.GetLength() != 7 || (word[0] != positive && word[0] != negative) || !digits(1, 3) || word[4] != '.' ||
        !digits(5, 2))
        return false;
    isPositive = word[0] == positive;
    minutes = std::atoi(word.Mid(1, 3)) * kMinutesPerDegree + std::atoi(word.Right(2));
    return true;
}

// The address and the path go into later requests.
bool HasControlCharacter(const CString& text)
{
    return std::ranges::any_of(text.View(), [](BYTE character) { return character < ' '; });
}

BOOL FailAt(ParseStep step)
{
    CCDDB::WriteLog(Formatted("Parse failed at %d\n", int{step}));
    return FALSE;
}

} // namespace

CCDDBTrackPosition CCDDBTrackPosition::FromFrames(int frames)
{
    const int seconds = frames / kFramesPerSecond;
    return {seconds / kSecondsPerMinute, seconds % kSecondsPerMinute, frames % kFramesPerSecond};
}

int CCDDBTrackPosition::Seconds() const
{
    return m_nMinute * kSecondsPerMinute + m_nSecond;
}

int CCDDBTrackPosition::Frames() const
{
    return Seconds() * kFramesPerSecond + m_nFrame;
}

CCDDBSite::CCDDBSite(BOOL queryScript) : m_strPath(queryScript ? "/~cddb/cddb.cgi" : "/~cddb/submit.cgi") {}

BOOL CCDDBSite::Parse(const char* line)
{
    CString rest = line;
    m_strAddress = TakeWord(rest);
    if (TakeWord(rest).CompareNoCase("http") != 0)
        return FALSE;
    m_nPort = std::atoi(TakeWord(rest));
    m_strPath = TakeWord(rest);
    if (!ParseAngle(TakeWord(rest), 'N', 'S', m_bNorth, m_nLatitude) ||
        !ParseAngle(TakeWord(rest), 'E', 'W', m_bEast, m_nLongitude))
        return FALSE;
    m_strDescription = rest;
    return !rest.IsEmpty() && !HasControlCharacter(m_strAddress + m_strPath);
}

BOOL CCDDBQueryResult::Parse(const char* line)
{
    CString rest = line;
    if (rest.Find(' ') < 0)
        return FailAt(kNoBlankAfterCategory);
    m_strCategory = TakeWord(rest);
    if (rest.IsEmpty())
        return FailAt(kNothingAfterCategory);
    if (rest.Find(' ') < 0)
        return FailAt(kNoBlankAfterDiscId);
    m_dwDiscID = HexNumber(TakeWord(rest));
    if (rest.IsEmpty())
        return FailAt(kNothingAfterDiscId);

    m_strTitle = SplitLines(rest.View()).front();
    const int spaced = m_strTitle.Find(kArtistSeparator);
    if (const int slash = spaced >= 0 ? spaced + 1 : m_strTitle.Find('/'); slash >= 0)
    {
        m_strArtist = m_strTitle.Left(slash).Trim();
        m_strTitle = m_strTitle.Mid(slash + 1).Trim();
    }
    return TRUE;
}

void CCDDBRecord::FillQueryResult(CCDDBQueryResult& result) const
{
    result.m_dwDiscID = m_dwDiscID;
    result.m_strArtist = m_strArtist;
    result.m_strTitle = m_strTitle;
    result.m_strCategory = m_strGenre;
}
