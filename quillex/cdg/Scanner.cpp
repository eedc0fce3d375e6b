/*
 * Plays a song once through a masked emulator and keeps two results: pages, with their last pack
 * and lines of text, and spans of packs that follow each other closely. ScanFile passes the packs
 * that count to a PageCutter, which compares a tile's mask before and after the command. The
 * results are built in locals and moved in under m_resultsLock. The getters take the same lock and
 * return copies, so they can be called while a scan runs.
 */
#include "Scanner.h"

#include "MaskPlayer.h"

using namespace CDG;

namespace
{

using TileMask = std::array<BYTE, kTileWidth * kTileHeight>;

struct TileChange
{
    bool erased = false;
    bool drawn = false;
};

// An empty tile, as PlayPack passes for packs that draw none, gives all zeros.
TileMask CopyOut(const Plane& mask, const CRect& tile)
{
    TileMask levels{};
    mask.ForEach(tile, [level = levels.begin()](BYTE stored, int, int) mutable { *level++ = stored; });
    return levels;
}

void CopyIn(const Plane& mask, const CRect& tile, const TileMask& levels)
{
    mask.ForEach(tile, [level = levels.begin()](BYTE& stored, int, int) mutable { stored = *level++; });
}

// Stops after the first row in which something was erased.
TileChange Compare(const TileMask& before, const TileMask& after)
{
    TileChange change;
    // The test falls at the start of a row, so the row with the erased pixel is still compared to
    // its end. Pixels drawn in the rows after it do not set drawn.
    for (size_t i = 0; i < before.size() && !(change.erased && i % kTileWidth == 0); ++i)
    {
        change.erased |= before[i] && !after[i];
        change.drawn |= !before[i] && after[i];
    }
    return change;
}

// Cuts a song into pages. A page ends when the screen is cleared or scrolled, or when its text starts to be wiped off.
class PageCutter
{
public:
    explicit PageCutter(MaskPlayer& player) : m_player(player) {}

    void PlayPack()
    {
        const CCDGEmulatorPack& pack = m_player.Pack();
        bool cut = pack.m_instruction == kMemoryPreset || IsScroll(pack) || m_player.AtEnd();
        // The end counts as new content, so the last pack always closes a page of its own.
        m_hasNewContent |= m_player.AtEnd();
        const CRect tile = IsTile(pack) ? TileRectOf(pack) : CRect();
        const TileMask before = CopyOut(m_player.Mask(), tile);
        // The lines have to be taken before the command runs, since it may clear or move them.
        if (cut && m_hasNewContent)
        {
            m_player.UpdateMaskOutline();
            m_player.DetectLines();
        }

        m_player.ProcessCommand(pack);
        // The |= makes the call even when cut is already set, as for a tile in the last pack.
        if (IsTile(pack))
            cut |= StartsWipe(tile, before);
        if (cut)
            Cut();
        // Comes after Cut, which resets the flag: what a scroll leaves on the screen belongs to
        // the next page.
        m_hasNewContent |= IsScroll(pack);
    }

    std::vector<CDGPageInfo> pages;

private:
    // Reading has already counted the pack being played, so its own number is one less.
    int PackNumber() const { return m_player.PacksRead() - 1; }

    bool StartsWipe(const CRect& tile, const TileMask& before)
    {
        const Plane mask = m_player.Mask();
        const TileMask after = CopyOut(mask, tile);
        const TileChange change = Compare(before, after);
        // Uses the flag as it was before this tile. The first erasure after new content ends the
        // page; further ones find the flag reset by Cut and only move that page's last pack.
        const bool starts = change.erased && m_hasNewContent;
        if (starts)
        {
            // The page's lines are those from just before this tile.
            CopyIn(mask, tile, before);
            m_player.DetectLines();
            CopyIn(mask, tile, after);
        }
        else if (change.erased && !pages.empty())
            pages.back().nLastPack = PackNumber();
        m_hasNewContent |= change.drawn;
        return starts;
    }

    // A clear at pack 900 after new content adds a page ending there. Repeats of it up to 907 find
    // nothing new and move the end to 907.
    void Cut()
    {
        if (std::exchange(m_hasNewContent, false) || pages.empty())
            pages.push_back({PackNumber(), m_player.m_lines});
        else
            pages.back().nLastPack = PackNumber();
    }

    MaskPlayer& m_player;
    bool m_hasNewContent = false;
};

} // namespace

CCDGScanner::CCDGScanner() = default;
CCDGScanner::~CCDGScanner() = default;

CCDGScanner::CCDGScanner(const CCDGScanner& other)
{
    *this = other;
}

CCDGScanner& CCDGScanner::operator=(const CCDGScanner& other)
{
    // One lock after the other, so that two scanners may be assigned to each other at once.
    const bool scanned = other.m_bScanned;
    auto pages = other.GetPages();
    auto spans = other.GetSpans();
    const qx::ScopedLock lock(m_resultsLock);
    m_pages = std::move(pages);
    m_spans = std::move(spans);
    m_nSpanGap = other.m_nSpanGap;
    m_bScanned = scanned;
    return *this;
}

bool CCDGScanner::ScanFile(const char* name)
{
    m_bBusy = true;
    // The last thing to happen: the emulator around this scanner may be destroyed right after it.
    const qx::ScopeExit done([this] { m_bBusy = false; });
    MaskPlayer player;
    // A file that cannot be opened leaves the earlier results and m_bScanned untouched.
    if (!player.Open(name))
        return false;
    m_bScanned = false;

    PageCutter cutter(player);
    // The first span makes back() valid from the start, and lets a late first command show up as a
    // pause from pack 0.
    std::deque<std::pair<int, int>> spans{{0, 0}};
    while (player.ReadPack())
    {
        if (!player.PackCounts())
            continue;
        // With a gap of 300, a span ending at 1000 is extended by a pack ending at 1300, while
        // 1301 opens a new one.
        if (const int next = player.PacksRead(); next - spans.back().second <= m_nSpanGap)
            spans.back().second = next;
        else
            spans.emplace_back(next, next);
        cutter.PlayPack();
    }

    const qx::ScopedLock lock(m_resultsLock);
    m_pages = std::move(cutter.pages);
    m_spans = std::move(spans);
    // Set while the lock is still held and after both results are in place.
    return m_bScanned = true;
}

void CCDGScanner::GetScannedLines(int pack, std::vector<std::pair<int, int>>& lines) const
{
    const qx::ScopedLock lock(m_resultsLock);
    // Pages are in order of their last pack, so the first match is the page showing at this pack.
    // Beyond the last page the list comes back empty.
    const auto page = std::ranges::find_if(m_pages, [pack](const CDGPageInfo& info) { return info.nLastPack >= pack; });
    lines.clear();
    if (page != m_pages.end())
        lines = page->lines;
}

std::vector<CDGPageInfo> CCDGScanner::GetPages() const
{
    const qx::ScopedLock lock(m_resultsLock);
    return m_pages;
}

std::deque<std::pair<int, int>> CCDGScanner::GetSpans() const
{
    const qx::ScopedLock lock(m_resultsLock);
    return m_spans;
}
