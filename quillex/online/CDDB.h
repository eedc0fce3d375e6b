#pragma once

#include <quillex/online/CDDBTypes.h>
#include <quillex/online/HTTPSocket.h>

#include <functional>
#include <optional>

// A client of CD databases that speak CDDB over HTTP, and of a local copy of one. Every call blocks its thread, and an
// object belongs to one thread at a time. The host must have initialised Winsock.
//
// After FALSE, GetLastError tells why: WSAEPROTONOSUPPORT is an answer that did not arrive whole or did not parse, and
// GetLastCommandResponse then has its text. Whatever goes through WinINet throws a CInternetException when the address
// cannot be opened, or is not open in time.
class QUILLEX_API CCDDB
{
public:
    using Positions = CArray<CCDDBTrackPosition, CCDDBTrackPosition&>;
    using SiteList = CArray<CCDDBSite, CCDDBSite&>;
    using Matches = CArray<CCDDBQueryResult, CCDDBQueryResult&>;
    using Records = CArray<CCDDBRecord, CCDDBRecord&>;

    CCDDB();

    // Settings

    // In milliseconds, the longest wait for a connection or for more of a reply. However the server sends it, a whole
    // reply must arrive within kReplyTimeouts times this, or the command fails. So a command on the own socket returns
    // within one time-out more than that, one through WinINet that long after it began, a query that goes on through
    // WinINet within both and half a second more, and a submission within the whole-reply time or five seconds,
    // whichever is shorter.
    static constexpr DWORD kReplyTimeouts = 4;
    void SetTimeout(DWORD timeout) { m_dwTimeout = timeout; }
    DWORD GetTimeout() const { return m_dwTimeout; }
    void SetProductName(const CString& name) { m_strProductName = name; }
    CString GetProductName() const { return m_strProductName; }
    void SetProductVersion(const CString& version) { m_strProductVersion = version; }
    CString GetProductVersion() const { return m_strProductVersion; }
    void SetCDDBProtocolVersion(int version) { m_nProtocolVersion = version; }
    int GetCDDBProtocolVersion() const { return m_nProtocolVersion; }
    // The proxy serves only the client's own socket. An empty host means none.
    void SetProxyHost(const CString& host) { m_strProxyHost = host; }
    CString GetProxyHost() const { return m_strProxyHost; }
    void SetProxyPort(int port) { m_nProxyPort = port; }
    int GetProxyPort() const { return m_nProxyPort; }
    void SetProxyUser(const CString& user) { m_strProxyUser = user; }
    CString GetProxyUser() const { return m_strProxyUser; }
    void SetProxyPassword(const CString& password) { m_strProxyPassword = password; }
    CString GetProxyPassword() const { return m_strProxyPassword; }
    void SetProxyDetails(const CString& host, int port, const CString& user, const CString& password);

    DWORD GetLastError() const;
    CString GetErrorMessage() const;
    CString GetLastCommandResponse() const { return m_strLastResponse; }

    // The whole lookup

    // Tries the local database, if a path is given, and then the server, and lets the user choose among several
    // matches. The offsets are those of the tracks and of the lead-out, counted from the first track. The titles are
    // left in m_strCDTitle and m_vecTrackTitles, which are empty when nothing was found. Gives "local" or a host.
    CString ReadFreeDBInfo(const char* serverHost, DWORD discId, const int* offsets, int trackCount,
                           const char* localDBPath = nullptr);

    // The disc in a drive, given as "D:" or as null for the default one

    // One position for each track, and one for the lead-out.
    BOOL GetTrackPositions(Positions& positions, const char* drive = nullptr);
    DWORD ComputeDiscID(const Positions& positions);
    BOOL ComputeDiscID(DWORD& discId, const char* drive = nullptr);
    void GetCDROMDrives(CStringArray& drives);
    static int cddb_sum(int n);

    // A server

    BOOL MessageOfTheDay(CCDDBSite& site, CString& text);
    BOOL MessageOfTheDay(CString& text, const CString& host, const CString& path, int port);
    BOOL Categories(CCDDBSite& site, CStringArray& names);
    BOOL Sites(SiteList& sites, const CCDDBSite& site);
    BOOL Sites(SiteList& sites, const CString& host, const CString& path, int port);
    BOOL Status(CCDDBSite& site, CCDDBStatus& status);
    // Goes on with QueryHTTP when the answer does not arrive.
    BOOL Query(CCDDBSite& site, DWORD discId, const Positions& positions, Matches& results, bool discIdOnly = false);
    BOOL Read(CCDDBSite& site, DWORD discId, const CString& category, CCDDBRecord& record);
    // The same two through WinINet.
    BOOL QueryHTTP(CCDDBSite& site, DWORD discId, const Positions& positions, Matches& results,
                   bool discIdOnly = false);
    BOOL ReadHTTP(CCDDBSite& site, DWORD discId, const CString& category, CCDDBRecord& record);
    // With submit 0 the server only tests the record.
    BOOL Submit(CCDDBSite& site, const CString& category, const CString& userEmail, CCDDBRecord& record,
                const CString& note, int submit);
    void UpdateServer(CCDDBSite& site);

    // The local database: a folder with a sub-folder for each category

    static CString GetLocalDBPath();
    static bool CheckForLocalDB();
    // Also finds near ids. The offsets are counted from the start of the disc; the best record comes first.
    BOOL QueryLocal(const char* dbPath, DWORD discId, const CArray<int, int>& offsets, Records& results);
    BOOL Read(const CString& dbPath, DWORD discId, int oneFilePerDisc, CCDDBRecord& record, CString& category);
    BOOL WriteLocal(const CString& dbPath, const CString& category, CCDDBRecord& record);
    // Gives the path of a temporary file, which the caller deletes; empty on failure.
    static CString DownloadLocalDB();
    // Without a folder it goes below the user's documents.
    static bool UnpackLocalDB(CString archivePath, const char* targetFolder = nullptr);

    static void WriteLog(const char* text);
    static size_t CurlWriteCallback(char* data, size_t size, size_t count, void* user);
    UINT WriteCallback(char* data, UINT size, UINT count);

    // The host's settings for all clients; all are empty at first.

    static void (*c_pWriteLogCallback)(const char* text);
    // A site whose address contains one of these gets the replacement host instead.
    static CString c_strRetiredHosts[3];
    static CString c_strReplacementHost;
    // Where DownloadLocalDB finds the 7z archive.
    static CString c_strLocalDBAddress;

    static const char m_base64tab[];

    CString m_strLastResponse;
    DWORD m_dwMCIError = 0;
    DWORD m_dwTimeout = 2000;
    CString m_strProductName = "ZidUDEZ";
    CString m_strProductVersion = "1.27";
    int m_nProtocolVersion = 5;
    CString m_strProxyHost;
    int m_nProxyPort = 80;
    CString m_strProxyUser;
    CString m_strProxyPassword;
    CString m_strCDTitle;
    CStringArray m_vecTrackTitles;
    CString m_strSubmitReply;

    virtual CString GetHelloCommand();
    virtual CString GetUserNameA();
    virtual CString GetHostName();
    // Receives up to the terminator, which is cut off. With mode 1 or 2 a reply of a single line also ends the wait.
    // The caller deletes the buffer with delete[], also after a failure.
    virtual BOOL ReadResponse(CHTTPSocket& socket, char* terminator, char*& buffer, int initialSize, DWORD mode);

protected:
    // HTTP and lines

    char* FindHTTPBody(const char* text);
    char* SkipToNextLine(char* text);
    // Also ends the first line in place.
    char* GetNextLine(char* text);
    int GetCDDBReponseCode(const char* body);
    CString GetProxyHeader(const CString& host);
    int Base64BufferSize(int length);
    BOOL EncodeBase64(const char* source, int length, char* target, int targetSize, int* written);

    // The bodies of replies. One that is refused stays in m_strLastResponse.

    BOOL ParseMessageBody(char* body, CString& text);
    BOOL ParseCategoriesBody(char* body, CStringArray& names);
    BOOL ParseSitesBody(char* body, SiteList& sites);
    BOOL ParseStatusBody(char* body, CCDDBStatus& status);
    BOOL ParseQueryBody(char* body, const CString& discIdText, Matches& results);
    BOOL ParseRecordBody(char* body, CCDDBRecord& record);
    BOOL ParseSubmitBody(char* body);

    // The text of a record

    BOOL ParseRecordBodyHelper(char* text, CCDDBRecord& record);
    BOOL ParseRecordBodyFromFile(DWORD discId, const CString& path, int singleRecordFile, CCDDBRecord& record);
    BOOL ParseCommentLine(const char* line, CString& text);
    BOOL ParseKeywordLine(const char* line, CString& keyword, CString& value);
    BOOL SplitSemiColonLine(const char* line, CString& key, CString& value);
    void ReplaceSubString(CString& text, const CString& find, const CString& replace);
    void PrepareTextForSubmit(CString& text);
    CString FormSubmitLine(const CString& keyword, const CString& value);
    CString FormRecordText(const CCDDBRecord& record);

private:
    // How far a command got on the client's own socket.
    struct Exchange
    {
        enum
        {
            kNoSocket,
            kNotConnected,
            kNotSent,
            kNoAnswer,
            kNoBody,
            kAnswered
        } outcome;
        std::unique_ptr<char[]> text;
        char* body;
    };

    Exchange Ask(const CCDDBSite& site, const CString& command, DWORD mode = 0);
    // Tells whether the query went on through WinINet.
    BOOL Query(CCDDBSite& site, DWORD discId, const Positions& positions, Matches& results, bool discIdOnly,
               bool& throughWinInet);
    CString FormRequest(const CCDDBSite& site, const CString& command);
    CString FormAddress(const CCDDBSite& site, const CString& command);
    BOOL ParseFetched(CString& text, const std::function<BOOL(char*)>& parse);

    // Gives the lines after the first, or nothing when the code does not announce any.
    std::optional<std::vector<CString>> LinesOfReply(const char* body);
    BOOL Accept();
    BOOL Refuse();

    // A command whose CInternetException becomes the failure of a failed exchange.
    BOOL Guarded(const std::function<BOOL()>& command);
    bool LookUpLocally(const char* dbPath, DWORD discId, const int* offsets, int trackCount);
    void KeepTitles(const CCDDBRecord& record);
};
