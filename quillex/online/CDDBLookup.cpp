// The whole lookup of a disc.
#include "Protocol.h"
#include "SelectCDDialog.h"

#include <afxinet.h>

using namespace cddb;

namespace
{

// Each offset is shifted by the lead-in before it becomes a position. The caller passes one offset
// more than there are tracks, and FullQuery takes the last position for the disc's length, not for
// a track.
CCDDB::Positions PositionsOf(std::span<const int> offsets)
{
    CCDDB::Positions positions;
    for (const int offset : offsets)
    {
        CCDDBTrackPosition position = CCDDBTrackPosition::FromFrames(offset + kLeadInFrames);
        positions.Add(position);
    }
    return positions;
}

// Null when the user chooses none.
const CCDDBQueryResult* Choose(const CCDDB::Matches& matches)
{
    CCDDB::WriteLog("Retrieved the following matches for the inserted audio CD\n");
    CFreeDBSelectCDDialog picker(nullptr, false);
    for (const CCDDBQueryResult& match : matches)
    {
        CCDDB::WriteLog(Formatted("%08x, %s / %s\n", match.m_dwDiscID, match.m_strArtist, match.m_strTitle));
        picker.m_vecEntries.Add(match.m_strArtist + kArtistSeparator + match.m_strTitle);
    }
    // A single match needs no question, so the dialog is filled but never shown. The result points
    // into matches, which must outlive it.
    if (matches.GetSize() == 1)
        return &matches[0];
    return picker.DoModal() == IDOK ? &matches[picker.m_nSelected] : nullptr;
}

} // namespace

void CCDDB::KeepTitles(const CCDDBRecord& record)
{
    m_strCDTitle = record.m_strTitle;
    m_vecTrackTitles = record.m_saTrackTitles;
}

// Scores the record found for each candidate id and keeps the titles of the lowest score. Titles
// are stored as soon as a record leads, so a better one simply overwrites them; on a tie the
// earlier candidate stays.
bool CCDDB::LookUpLocally(const char* dbPath, DWORD discId, const int* offsets, int trackCount)
{
    std::optional<LONGLONG> bestScore;
    for (const DWORD id : CandidateIds(discId))
    {
        CCDDBRecord record;
        CString category;
        if (!Read(dbPath, id, TRUE, record, category) || record.m_arrFrameOffsets.GetSize() != trackCount)
            continue;
        const LONGLONG score = Distance(std::span(offsets, trackCount), record, kLeadInFrames);
        if (!bestScore || score < *bestScore)
        {
            bestScore = score;
            KeepTitles(record);
        }
    }
    return bestScore.has_value();
}

// Gives "local" for a disc found in the local database, otherwise a server address. The address
// comes back on failure too, so only the kept titles show whether a server knew the disc. The
// offsets must hold trackCount + 1 entries, since the server query needs the one after the last
// track.
CString CCDDB::ReadFreeDBInfo(const char* serverHost, DWORD discId, const int* offsets, int trackCount,
                              const char* localDBPath)
{
    const CString givenHost = serverHost;
    if (trackCount < 1)
        return givenHost;
    if (localDBPath && LookUpLocally(localDBPath, discId, offsets, trackCount))
        return "local";

    // Cleared before the server is asked, or a failed lookup would leave the titles of the disc
    // before.
    KeepTitles({});
    CCDDBSite site(TRUE);
    site.m_strAddress = givenHost;
    UpdateServer(site);
    const Positions positions = PositionsOf(std::span(offsets, trackCount + 1));
    Matches matches;
    // The query goes on through WinINet by itself when the server's answer does not arrive, and only then; WinINet's
    // exceptions end the lookup here, which has no other way to say so.
    bool throughWinInet = false;
    bool found = Guarded([&] { return Query(site, discId, positions, matches, false, throughWinInet); });
    // Query sets the flag before it turns to WinINet, so the flag holds even when an exception
    // ended that attempt, and the same request is not made twice.
    if (!found && !throughWinInet)
    {
        throughWinInet = true;
        found = Guarded([&] { return QueryHTTP(site, discId, positions, matches, false); });
    }
    if (!found)
        return givenHost;

    const CCDDBQueryResult* const chosen = Choose(matches);
    WriteLog("CDDB Processing result\n");
    CCDDBRecord record;
    // The record is read by the route that answered the query. The lambda uses chosen unchecked
    // and may run only after the null test below.
    const auto read = [&] {
        return throughWinInet ? ReadHTTP(site, chosen->m_dwDiscID, chosen->m_strCategory, record)
                              : Read(site, chosen->m_dwDiscID, chosen->m_strCategory, record);
    };
    if (chosen && Guarded(read))
        KeepTitles(record);
    return throughWinInet ? site.m_strAddress : givenHost;
}

// Turns a WinINet exception into a refusal. Other exceptions pass through. MFC throws by pointer,
// so the handler has to delete what it caught.
BOOL CCDDB::Guarded(const std::function<BOOL()>& command)
{
    try
    {
        return command();
    }
    catch (CInternetException* exception)
    {
        exception->Delete();
        return Refuse();
    }
}
