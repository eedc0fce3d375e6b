// A record's xmcd text, in both directions.
#include "Protocol.h"

#include <quillex/foundation/Text.h>

#include <climits>

using namespace cddb;

namespace
{

// Counts the keyword, the equals sign and the escaped value, but not the line end.
constexpr int kLongestLine = 254;
constexpr int kHighestTrack = 255;
constexpr int kDiscIdDigits = 8;
constexpr int kFirstProtocolWithYear = 5;

// What follows the prefix, when the text starts with it.
std::optional<CString> After(const CString& text, std::string_view prefix)
{
    if (!text.View().starts_with(prefix))
        return {};
    return text.Mid(prefix.size());
}

// Undoes PrepareTextForSubmit in a single pass from the left, so an escaped backslash followed by
// n gives a backslash and an n, not a line break. A backslash before any other character, or at
// the very end, stays as it is.
CString Unescaped(std::string_view text)
{
    CString plain;
    for (size_t at = 0; at < text.size(); ++at)
    {
        const char next = text[at] == '\\' && at + 1 < text.size() ? text[at + 1] : '\0';
        const char meant = next == 'n' ? '\n' : next == 't' ? '\t' : next == '\\' ? '\\' : '\0';
        plain += meant ? meant : text[at];
        at += meant != '\0';
    }
    return plain;
}

// The most of an escaped text that fits the room without parting a backslash from its partner.
size_t FittingLength(std::string_view escaped, size_t room)
{
    size_t length = 0;
    for (size_t next; length < escaped.size(); length = next)
    {
        // Relies on every backslash having a partner, which PrepareTextForSubmit provides; a lone
        // one at the end would make the length run past the text.
        next = length + (escaped[length] == '\\' ? 2 : 1);
        // The first character or pair is taken even when there is no room for it. Otherwise the
        // length could be 0 and the loop in FormSubmitLine would never end.
        if (next > room && length > 0)
            break;
    }
    return length;
}

// Grows the array as far as the track needs: number 4 on an array of 2 gives 5 entries, with 2 and
// 3 empty. The upper bound keeps a wild number in a record from asking for a huge array. False
// makes the whole record unsound.
bool AppendToTrack(CStringArray& texts, const CString& number, const CString& value)
{
    const long track = std::strtol(number, nullptr, 10);
    if (track < 0 || track > kHighestTrack)
        return false;
    if (track >= texts.GetSize())
        texts.SetSize(track + 1);
    texts[track] += value;
    return true;
}

// Gathers a record line by line. A keyword that comes again continues its value.
class RecordReader
{
public:
    // Empties the caller's record before binding to it, so nothing from an earlier parse is
    // continued. After a failed parse the record holds whatever was read up to then.
    explicit RecordReader(CCDDBRecord& record) : m_record(record = {}) {}

    // False only for a client line without a version. Bare numbers count as offsets only between
    // the offsets heading and the disc length, so they are tested last, after the comments that
    // have a name.
    bool TakeComment(const CString& text)
    {
        if (After(text, "xmcd"))
            m_isXmcd = true;
        else if (text.Find("Track frame offsets:") >= 0)
            m_inOffsets = true;
        else if (const auto length = After(text, "Disc length:"))
        {
            // Ends the list of offsets; without this a later free comment would be added as one
            // more offset.
            m_inOffsets = false;
            m_hasLength = true;
            m_record.m_nDiscLength = std::atoi(length->Mid(1));
        }
        else if (const auto revision = After(text, "Revision:"))
            m_record.m_nRevision = std::atoi(*revision);
        else if (const auto client = After(text, "Submitted via:"))
            return TakeClient(*client);
        else if (m_inOffsets && !text.IsEmpty())
            m_record.m_arrFrameOffsets.Add(std::atoi(text));
        return true;
    }

    // Texts are appended, because a long value is spread over several lines with the same keyword,
    // while a number is replaced by the later line. An unknown keyword is ignored and does not
    // spoil the record.
    bool TakeValue(const CString& keyword, const CString& value)
    {
        if (keyword == "DISCID" && value.GetLength() >= kDiscIdDigits)
        {
            m_hasDiscId = true;
            m_record.m_dwDiscID = HexNumber(value);
        }
        else if (keyword == "DTITLE")
            (m_discTitle ? *m_discTitle : m_discTitle.emplace()) += value;
        else if (keyword == "DYEAR")
            m_record.m_nYear = std::atoi(value);
        else if (keyword == "DGENRE")
            m_record.m_strGenre += value;
        else if (const auto titled = After(keyword, "TTITLE"))
            return AppendToTrack(m_record.m_saTrackTitles, *titled, value);
        else if (keyword == "EXTD")
            m_record.m_strExtendedData += value;
        else if (const auto extended = After(keyword, "EXTT"))
            return AppendToTrack(m_record.m_saTrackExtendedData, *extended, value);
        else if (keyword == "PLAYORDER")
            m_playOrder += value;
        return true;
    }

    // False when something is missing that every record has.
    bool Finish()
    {
        if (!m_isXmcd || m_record.m_arrFrameOffsets.IsEmpty() || !m_hasLength || m_record.m_strClientName.IsEmpty() ||
            !m_hasDiscId || !m_discTitle)
            return false;

        // Only the first separator counts, so an artist A followed by the title "B / C" keeps its
        // second slash in the title. A title without a separator serves as both artist and title.
        const int separator = m_discTitle->Find(kArtistSeparator);
        m_record.m_strArtist = separator < 0 ? *m_discTitle : m_discTitle->Left(separator);
        m_record.m_strTitle = separator < 0 ? *m_discTitle : m_discTitle->Mid(separator + sizeof kArtistSeparator - 1);

        // Split only now that all lines are in, since a continued line may break the list in the
        // middle of a number.
        std::vector<CString> tracks;
        SplitCString(m_playOrder, ',', tracks, INT_MAX);
        for (const CString& track : tracks)
            m_record.m_arrPlayOrder.Add(std::atoi(track));
        return true;
    }

private:
    bool TakeClient(CString words)
    {
        m_record.m_strClientName = TakeWord(words.TrimLeft(' '));
        m_record.m_strClientVersion = TakeWord(words);
        m_record.m_strClientComment = TakeWord(words);
        return !m_record.m_strClientVersion.IsEmpty();
    }

    CCDDBRecord& m_record;
    bool m_isXmcd = false;
    bool m_inOffsets = false;
    bool m_hasLength = false;
    bool m_hasDiscId = false;
    // Optional so that an empty DTITLE, which is accepted, can be told from a missing one, which
    // is not.
    std::optional<CString> m_discTitle;
    CString m_playOrder;
};

} // namespace

// The text is left alone when the line is no comment. A "#" with fewer than two characters after
// it counts as an empty comment.
BOOL CCDDB::ParseCommentLine(const char* line, CString& text)
{
    const auto comment = After(line, "#");
    if (comment)
        text = comment->GetLength() >= 2 ? CString(*comment).Trim() : CString();
    return comment.has_value();
}

// Splits at the first equals sign, so the value may contain more of them. Unescaping line by line
// works because FormSubmitLine never parts an escape pair between two lines.
BOOL CCDDB::ParseKeywordLine(const char* line, CString& keyword, CString& value)
{
    const std::string_view text = line;
    const size_t equals = text.find('=');
    if (equals == text.npos)
        return FALSE;
    keyword = CString(text.substr(0, equals));
    value = Unescaped(text.substr(equals + 1));
    return TRUE;
}

BOOL CCDDB::ParseRecordBodyHelper(char* text, CCDDBRecord& record)
{
    RecordReader reader(record);
    for (const CString& line : SplitLines(text))
    {
        CString comment, keyword, value;
        // A line that is neither a comment nor a keyword with a value is skipped; only a reader
        // that returns false ends the parse.
        const bool sound = ParseCommentLine(line, comment)
                               ? reader.TakeComment(comment)
                               : !ParseKeywordLine(line, keyword, value) || reader.TakeValue(keyword, value);
        if (!sound)
            return Refuse();
    }
    if (!reader.Finish())
        return Refuse();

    // Worth the error code, but the record can still be used.
    if (record.m_saTrackExtendedData.GetSize() > record.m_saTrackTitles.GetSize())
    {
        record.m_saTrackExtendedData.SetSize(record.m_saTrackTitles.GetSize());
        Refuse();
    }
    return TRUE;
}

void CCDDB::ReplaceSubString(CString& text, const CString& find, const CString& replace)
{
    text.Replace(find, replace);
}

// The backslash has to come first. Done later, it would double the backslashes that the other two
// replacements put in, and a line break would be read back as a backslash and an n.
void CCDDB::PrepareTextForSubmit(CString& text)
{
    ReplaceSubString(text, "\\", "\\\\");
    ReplaceSubString(text, "\n", "\\n");
    ReplaceSubString(text, "\t", "\\t");
}

// Writes as many lines with the same keyword as the value needs. For TTITLE0 the room is 254 - 7 -
// 1 = 246 characters, so an escaped value of 300 plain characters gives one line of 246 and one of
// 54. An empty value still gets its line, as the loop runs at least once.
CString CCDDB::FormSubmitLine(const CString& keyword, const CString& value)
{
    CString escaped = value, lines;
    PrepareTextForSubmit(escaped);
    const int room = std::max(kLongestLine - keyword.GetLength() - 1, 0);
    std::string_view rest = escaped.View();
    do
    {
        const size_t length = FittingLength(rest, room);
        lines.AppendFormat("%s=%s\r\n", keyword, CString(rest.substr(0, length)));
        rest.remove_prefix(length);
    } while (!rest.empty());
    return lines;
}

CString CCDDB::FormRecordText(const CCDDBRecord& record)
{
    CString text = "# xmcd\r\n#\r\n# Track frame offsets:\r\n";
    for (const int offset : record.m_arrFrameOffsets)
        text.AppendFormat("# %d\r\n", offset);
    text.AppendFormat("#\r\n# Disc length: %d seconds\r\n#\r\n", record.m_nDiscLength);
    text.AppendFormat("#\r\n# Revision: %d\r\n", record.m_nRevision);
    CString client = Formatted("# Submitted via: %s %s %s", record.m_strClientName, record.m_strClientVersion,
                               record.m_strClientComment);
    // Escaping keeps a line feed in the client's details from starting a new line, which would no
    // longer be a comment.
    PrepareTextForSubmit(client);
    text += client + "\r\n#\r\n";

    text.AppendFormat("DISCID=%08x\r\n", record.m_dwDiscID);
    text += FormSubmitLine("DTITLE", record.m_strArtist.IsEmpty()
                                         ? record.m_strTitle
                                         : Formatted("%s / %s", record.m_strArtist, record.m_strTitle));
    if (m_nProtocolVersion >= kFirstProtocolWithYear)
    {
        // A year of 0 means unknown and is written as an empty value; that format has no place for
        // the number, and the extra argument is ignored.
        text.AppendFormat(record.m_nYear != 0 ? "DYEAR=%04d\r\n" : "DYEAR=\r\n", record.m_nYear);
        text += FormSubmitLine("DGENRE", record.m_strGenre);
    }
    for (int track = 0; track < record.m_saTrackTitles.GetSize(); ++track)
        text += FormSubmitLine(Formatted("TTITLE%d", track), record.m_saTrackTitles[track]);
    text += FormSubmitLine("EXTD", record.m_strExtendedData);
    for (int track = 0; track < record.m_saTrackExtendedData.GetSize(); ++track)
        text += FormSubmitLine(Formatted("EXTT%d", track), record.m_saTrackExtendedData[track]);
    return text + "PLAYORDER=";
}
