// The values that the CD database client deals in.
#pragma once

#include <quillex/Export.h>

#include <afx.h>

// A place on a disc, counted from its very start; a second has 75 frames.
class QUILLEX_API CCDDBTrackPosition
{
public:
    static CCDDBTrackPosition FromFrames(int frames);
    int Seconds() const;
    int Frames() const;

    int m_nMinute = 0;
    int m_nSecond = 0;
    int m_nFrame = 0;
};

// A server, with the path of its query script or of its submission script.
class QUILLEX_API CCDDBSite
{
public:
    CCDDBSite(BOOL queryScript = TRUE);

    CString m_strAddress;
    int m_nPort = 80;
    CString m_strPath;
    // The angles are in minutes of arc.
    BOOL m_bNorth = TRUE;
    int m_nLatitude = 0;
    BOOL m_bEast = TRUE;
    int m_nLongitude = 0;
    CString m_strDescription;

protected:
    friend class CCDDB;
    BOOL Parse(const char* line);
};

class QUILLEX_API CCDDBQueryResult
{
public:
    CString m_strCategory;
    DWORD m_dwDiscID = 0;
    CString m_strArtist;
    CString m_strTitle;
    // The host's; the library only copies it.
    CString m_strReserved;

protected:
    friend class CCDDB;
    BOOL Parse(const char* line);
};

class QUILLEX_API CCDDBRecord
{
public:
    // The genre serves as the category.
    void FillQueryResult(CCDDBQueryResult& result) const;

    CArray<int, int> m_arrFrameOffsets;
    // In seconds.
    int m_nDiscLength = 0;
    int m_nRevision = 0;
    // A record without a client name and version is written, but cannot be read back.
    CString m_strClientName;
    CString m_strClientVersion;
    CString m_strClientComment;
    DWORD m_dwDiscID = 0;
    CString m_strArtist;
    CString m_strTitle;
    CStringArray m_saTrackTitles;
    CString m_strExtendedData;
    CStringArray m_saTrackExtendedData;
    // Read, but never written.
    CArray<int, int> m_arrPlayOrder;
    int m_nYear = 0;
    CString m_strGenre;
};

// A reply sets only the fields that it names.
class QUILLEX_API CCDDBStatus
{
public:
    int m_nCurrentProto = 0;
    int m_nMaxProto = 0;
    BOOL m_bGets = FALSE;
    BOOL m_bUpdates = FALSE;
    BOOL m_bPosting = FALSE;
    BOOL m_bQuotes = FALSE;
    int m_nCurrentUsers = 0;
    int m_nMaxUsers = 0;
    BOOL m_bStripExt = FALSE;
    int m_nDatabaseEntries = 0;
    CStringArray m_saCategories;
    CArray<int, int> m_arrCategoryEntries;
    CStringArray m_saPendingSites;
    CArray<int, int> m_arrPendingFiles;
};
