// The bodies of a server's replies.
#include "Protocol.h"

#include <cstring>

using namespace cddb;

namespace
{

constexpr int kCodeLength = 3;
// Cannot be mistaken for a code that was read: a body of three characters that are not digits
// gives 0 instead.
constexpr int kNoCode = -1;
constexpr int kExactMatch = 200;
constexpr int kNoMatch = 202;
constexpr int kLastAcceptance = 209;

using StatusField = std::pair<const char*, int CCDDBStatus::*>;

// Names are compared exactly, case included. A new numeric field needs only a row here, as
// SetStatusField walks the table.
constexpr StatusField kStatusNumbers[] = {{"current proto", &CCDDBStatus::m_nCurrentProto},
                                          {"max proto", &CCDDBStatus::m_nMaxProto},
                                          {"current users", &CCDDBStatus::m_nCurrentUsers},
                                          {"max users", &CCDDBStatus::m_nMaxUsers},
                                          {"Database entries", &CCDDBStatus::m_nDatabaseEntries}};

constexpr StatusField kStatusSwitches[] = {{"gets", &CCDDBStatus::m_bGets},
                                           {"updates", &CCDDBStatus::m_bUpdates},
                                           {"posting", &CCDDBStatus::m_bPosting},
                                           {"quotes", &CCDDBStatus::m_bQuotes},
                                           {"strip ext", &CCDDBStatus::m_bStripExt}};

// False for a switch that is neither on nor off.
bool SetStatusField(CCDDBStatus& status, const CString& key, const CString& value)
{
    // A key in neither table changes nothing and is no error, so a server may report more than is
    // known here.
    for (const auto& [name, field] : kStatusNumbers)
    {
        if (key == name)
            status.*field = std::atoi(value);
    }
    for (const auto& [name, field] : kStatusSwitches)
    {
        if (key == name && value != "yes" && value != "no")
            return false;
        if (key == name)
            status.*field = value == "yes";
    }
    return true;
}

// Where the indented lines of a status reply go.
struct StatusSection
{
    // Both are set or both are null. They grow together, so a name and its count share an index.
    CStringArray* names = nullptr;
    CArray<int, int>* counts = nullptr;
};

StatusSection SectionStartedBy(const CString& line, CCDDBStatus& status)
{
    if (line == "Database entries by category:")
        return {&status.m_saCategories, &status.m_arrCategoryEntries};
    if (line == "Pending File transmissions:")
        return {&status.m_saPendingSites, &status.m_arrPendingFiles};
    return {};
}

// The end of the first line and the start of the second; nulls when there is no line end.
std::pair<char*, char*> FirstLineEnd(char* text)
{
    // A carriage return with line feed is looked for in the whole text before a lone line feed is
    // considered.
    for (const char* lineEnd : {"\r\n", "\n"})
    {
        if (char* const end = std::strstr(text, lineEnd))
            return {end, end + std::strlen(lineEnd)};
    }
    return {};
}

} // namespace

char* CCDDB::SkipToNextLine(char* text)
{
    return FirstLineEnd(text).second;
}

// Cuts the text in place: afterwards it holds the first line alone. Whoever needs the whole reply
// has to copy it first, as ParseMessageBody does.
char* CCDDB::GetNextLine(char* text)
{
    const auto [end, next] = FirstLineEnd(text);
    if (end)
        *end = '\0';
    return next;
}

// Looks at no more than three characters, so a longer number is cut to its first three digits.
int CCDDB::GetCDDBReponseCode(const char* body)
{
    return strnlen(body, kCodeLength) < kCodeLength ? kNoCode : std::atoi(CString(body, kCodeLength));
}

// Nothing at all means that the code announces no lines, which differs from an empty list. The
// status line is dropped, and the whole reply is kept as the last response in either case.
std::optional<std::vector<CString>> CCDDB::LinesOfReply(const char* body)
{
    m_strLastResponse = body;
    if (!AnnouncesLines(GetCDDBReponseCode(body)))
        return {};
    const std::vector<CString> lines = SplitLines(body);
    return std::vector(lines.begin() + 1, lines.end());
}

BOOL CCDDB::ParseMessageBody(char* body, CString& text)
{
    m_strLastResponse = body;
    const char* const message = GetNextLine(body);
    if (!AnnouncesLines(GetCDDBReponseCode(body)) || !message)
        return FALSE;
    text = message;
    return Accept();
}

BOOL CCDDB::ParseCategoriesBody(char* body, CStringArray& names)
{
    const auto lines = LinesOfReply(body);
    if (!lines)
        return Refuse();
    names.RemoveAll();
    for (const CString& line : *lines)
        names.Add(line);
    return Accept();
}

BOOL CCDDB::ParseSitesBody(char* body, SiteList& sites)
{
    const auto lines = LinesOfReply(body);
    if (!lines)
        return Refuse();
    sites.RemoveAll();
    for (const CString& line : *lines)
    {
        // A line that does not parse as a site is passed over and does not spoil the rest.
        if (CCDDBSite site(TRUE); site.Parse(line))
            sites.Add(site);
    }
    return Accept();
}

BOOL CCDDB::ParseStatusBody(char* body, CCDDBStatus& status)
{
    const auto lines = LinesOfReply(body);
    if (!lines)
        return FALSE;
    status.m_saCategories = status.m_saPendingSites = {};
    status.m_arrCategoryEntries = status.m_arrPendingFiles = {};

    StatusSection section;
    // The first line is only a heading.
    for (size_t i = 1; i < lines->size(); ++i)
    {
        const CString& line = (*lines)[i];
        CString key, value;
        // A heading such as "Pending File transmissions:" has nothing after its colon and so does
        // not split. That is why the headings are tested before a line that does not split ends
        // the loop.
        const bool splits = SplitSemiColonLine(line, key, value);
        // Indented lines belong to the section above them. The first line without a blank in front
        // ends it, because the assignment below replaces the section even when no new one starts.
        if (section.names && line[0] == ' ')
        {
            if (splits)
            {
                section.names->Add(key);
                section.counts->Add(std::atoi(value));
            }
        }
        else if ((section = SectionStartedBy(line, status)).names)
            continue;
        else if (!splits)
            break;
        else if (!SetStatusField(status, key, value))
            return Refuse();
    }
    return Accept();
}

BOOL CCDDB::ParseQueryBody(char* body, const CString&, Matches& results)
{
    results.RemoveAll();
    const int code = GetCDDBReponseCode(body);
    WriteLog(Formatted("Response code: %d\n", code));

    // An exact match stands in the first line, after the code and a blank.
    auto lines = LinesOfReply(body);
    // Replaces the missing list by one entry: from "200 rock 0a00c802 A / B" it takes everything
    // from index 4 on. The length test wants at least two characters after the blank.
    if (code == kExactMatch && std::strlen(body) > kCodeLength + 2)
        lines.emplace(1, body + kCodeLength + 1);
    // No match is a valid answer and gives a plain FALSE, while any other code without lines is
    // refused.
    if (!lines)
        return code == kNoMatch ? FALSE : Refuse();

    for (const CString& line : *lines)
    {
        if (CCDDBQueryResult match; match.Parse(line))
            results.Add(match);
    }
    return !results.IsEmpty() && Accept();
}

// Skips the status line without cutting it, so the code can still be read from the body
// afterwards.
BOOL CCDDB::ParseRecordBody(char* body, CCDDBRecord& record)
{
    m_strLastResponse = body;
    char* const text = SkipToNextLine(body);
    if (!AnnouncesLines(GetCDDBReponseCode(body)) || !text)
        return Refuse();
    return ParseRecordBodyHelper(text, record) && Accept();
}

BOOL CCDDB::ParseSubmitBody(char* body)
{
    m_strLastResponse = body;
    const int code = GetCDDBReponseCode(body);
    return code >= kExactMatch && code <= kLastAcceptance && Accept();
}

// "max users: 100" gives "max users" and "100". The line needs something before the colon and at
// least two characters after it, normally a blank and a value; otherwise key and value are left
// untouched.
BOOL CCDDB::SplitSemiColonLine(const char* line, CString& key, CString& value)
{
    const CString text = line;
    const int colon = text.Find(':');
    if (colon <= 0 || text.GetLength() - (colon + 1) < 2)
        return FALSE;
    key = text.Left(colon).Trim();
    value = text.Mid(colon + 1).Trim();
    return TRUE;
}
