#pragma once

#include <quillex/Export.h>

#include <afxmt.h>

#include <atomic>
#include <deque>
#include <vector>

// A page of lyrics: the pack at which it ends, and the first and last screen row of each of its lines.
struct CDGPageInfo
{
    int nLastPack;
    std::vector<std::pair<int, int>> lines;
};

// Plays a whole song once, and records its pages and the spans of packs in which graphics are sent. ScanFile may run
// on a worker thread while another thread uses the emulator that embeds the scanner.
class QUILLEX_API CCDGScanner
{
public:
    CCDGScanner();
    // A copy is never busy.
    CCDGScanner(const CCDGScanner& other);
    CCDGScanner& operator=(const CCDGScanner& other);
    ~CCDGScanner();

    // False when the file cannot be opened; earlier results then stay.
    bool ScanFile(const char* name);
    bool IsScanned() const { return m_bScanned; }
    bool IsBusy() const { return m_bBusy; }

    // The lines of the page that the pack belongs to.
    void GetScannedLines(int pack, std::vector<std::pair<int, int>>& lines) const;
    std::vector<CDGPageInfo> GetPages() const;
    std::deque<std::pair<int, int>> GetSpans() const;

    // A thumbprint tells which pixels are covered at every 20 seconds of a song. The caller deletes the buffer with
    // delete[]. False when the file cannot be opened.
    static bool GetCDGThumbprint(const char* name, BYTE*& buffer, int& size);
    // The number of pixels in which two thumbprints differ, or -1 when either is cut off, longer than its size or no
    // thumbprint at all. Test for -1 before comparing with a threshold: it is below every one, and says nothing of
    // whether the songs are alike.
    static int GetCDGThumbprintDiff(const BYTE* first, int firstSize, const BYTE* second, int secondSize);

    // Graphics packs at most this far apart belong to one span.
    int m_nSpanGap = 300;

private:
    std::atomic<bool> m_bScanned = false;
    std::atomic<bool> m_bBusy = false;
    mutable CCriticalSection m_resultsLock;
    std::vector<CDGPageInfo> m_pages;
    std::deque<std::pair<int, int>> m_spans;
};
