// What both emulators can tell about their screen: its mask, its lines of text and the song's pauses.
#include "EmulatorBase.h"

#include "InputFile.h"
#include "Screen.h"

using namespace CDG;

namespace
{

using Lines = std::vector<std::pair<int, int>>;

// Heights and gaps are differences of row numbers.
constexpr int kAccentHeight = 5;
// Both limits are strict. A run is low when its last row is at most 4 below its first, so up to 5
// rows, and near when at most 3 uncovered rows part it from the next.
constexpr int kAccentGap = 5;
constexpr size_t kMostTextLines = 9;
constexpr int kLowestTextLine = 8;
constexpr int kHighestTextLine = 40;

int HeightOf(const std::pair<int, int>& line)
{
    return line.second - line.first;
}

bool IsRowCovered(const Plane& mask, int y)
{
    for (int x = 0; x < mask.Bounds().right; ++x)
    {
        if (mask.At(x, y))
            return true;
    }
    return false;
}

// Both rows of a pair are covered ones: rows 3, 4, 5 and 9 give {3, 5} and {9, 9}. An empty mask
// gives no runs.
Lines RunsOfCoveredRows(const Plane& mask)
{
    Lines runs;
    for (int y = 0; y < mask.Bounds().bottom; ++y)
    {
        if (!IsRowCovered(mask, y))
            continue;
        if (!runs.empty() && runs.back().second == y - 1)
            runs.back().second = y;
        else
            runs.emplace_back(y, y);
    }
    return runs;
}

// Dots and accents form a low run of their own just above their letters.
void JoinAccents(Lines& lines)
{
    for (size_t i = 0; i + 1 < lines.size(); ++i)
    {
        // {10, 12} above {15, 26} has height 2 and gap 3, so the two become {10, 26}. The index
        // then moves on, and the joined line is not tested against the one below it.
        if (HeightOf(lines[i]) < kAccentHeight && lines[i + 1].first - lines[i].second < kAccentGap)
        {
            lines[i].second = lines[i + 1].second;
            lines.erase(lines.begin() + i + 1);
        }
    }
}

} // namespace

CRect CCDGEmulatorBase::GetVisibleRect() const
{
    return WindowRect() + CSize(m_nScrollOffsetH, m_nScrollOffsetV);
}

void CCDGEmulatorBase::GetMask(CDib* target, int border) const
{
    // Doubled in 64 bits, so that a huge border fails the check below instead of overflowing.
    const LONGLONG margins = 2LL * border;
    if (border < 0 || margins > SHRT_MAX || !target->Create(8, kWindowWidth + margins, kWindowHeight + margins))
        return target->Free();
    const Plane mask(*target);
    Plane(m_dibScreen).ForEach(WindowRect(), [&](BYTE index, int x, int y) {
        // The window starts one tile inside the screen. Taking that tile off and adding the border
        // puts its first pixel at (border, border) of the target.
        mask.At(x - kTileWidth + border, y - kTileHeight + border) = index == m_nPresetColor ? 0 : kCovered;
    });
}

void CCDGEmulatorBase::DetectLines()
{
    m_lines = RunsOfCoveredRows(Plane::MaskOf(*GetScreenMask()));
    JoinAccents(m_lines);
}

// Judges the lines left by the last DetectLines, so that has to run first. Only the first line may
// be low: heights 4 and 20 pass, 20 and 4 do not. No lines at all pass too.
bool CCDGEmulatorBase::IsThisTextPage() const
{
    for (size_t i = 0; i < m_lines.size(); ++i)
    {
        if (HeightOf(m_lines[i]) > kHighestTextLine || (i > 0 && HeightOf(m_lines[i]) < kLowestTextLine))
            return false;
    }
    return m_lines.size() <= kMostTextLines;
}

bool CCDGEmulatorBase::IsCleanScreen()
{
    // Clean means index 0 everywhere, the edge tiles included, so a screen filled with another
    // colour does not count.
    ClearModified();
    const BYTE* const indexes = m_dibScreen.GetBits();
    return m_bClean =
               std::all_of(indexes, indexes + kScreenWidth * kScreenHeight, [](BYTE index) { return index == 0; });
}

// Before a scan has finished, the caller's list stays as it was. With 2 seconds the limit is 600
// packs, so spans {0, 300} and {1500, 3000} give one break, from 1.0 to 5.0. What follows the last
// span is not reported.
void CCDGEmulatorBase::GetBreaksLargerThanX(double seconds, std::vector<std::pair<double, double>>& breaks) const
{
    if (!m_scanner.IsScanned())
        return;
    breaks.clear();
    const int limit = CCDGInputFile::TimeToPack(seconds);
    int previous = 0;
    for (const auto& [start, end] : m_scanner.GetSpans())
    {
        if (start - previous > limit)
            breaks.emplace_back(CCDGInputFile::PackToTime(previous), CCDGInputFile::PackToTime(start));
        previous = end;
    }
}
