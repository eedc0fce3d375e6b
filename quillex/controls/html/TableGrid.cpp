/*
 * Works out the column widths and row heights of a table and turns them into cell rectangles.
 * CoverSpans clips a cell's spans to the grid, and FitTracks relies on that when it grows the
 * tracks until every cell fits. WidenColumns may then hand spare width to columns that are not
 * fixed. Row sums are kept in the table, but column sums are passed to CellRect, so they must be
 * taken after the last widening.
 */
#include "TableGrid.h"

#include "HtmlInternals.h"

#include <numeric>
#include <span>

namespace qx::html
{

namespace
{

// What a cell needs of the columns, or of the rows, that it spans.
struct Demand
{
    int first;
    int span;
    int size;
};

enum class Remainder
{
    ToFirst,
    ToLast
};

// Narrow spans come first, so that a wide one adds only what is still missing.
void Satisfy(std::vector<int>& sizes, std::vector<Demand> demands, Remainder remainder)
{
    std::ranges::stable_sort(demands, {}, &Demand::span);
    for (const Demand& demand : demands)
    {
        const std::span<int> tracks = std::span(sizes).subspan(demand.first, demand.span);
        const int missing = Bounded(demand.size - std::accumulate(tracks.begin(), tracks.end(), int64_t{}));
        if (missing <= 0)
            continue;
        // Two tracks of 10 under a demand of 25 lack 5: each gets 2, and the odd pixel makes them
        // 12 and 13 with ToLast.
        for (int& track : tracks)
            track += missing / demand.span;
        (remainder == Remainder::ToFirst ? tracks.front() : tracks.back()) += missing % demand.span;
    }
}

// Neighbours lie one pixel further apart than the spacing says.
int TrackStart(const std::vector<int>& sumsBefore, int track, int spacing)
{
    // With a spacing of 2 and widths of 10 and 20, the columns start at 2 and 15, the first ends
    // at 12, and the total is 37.
    return Bounded(spacing + sumsBefore[track] + int64_t{track} * (spacing + 1));
}

int TrackEnd(const std::vector<int>& sumsBefore, int nextTrack, int spacing)
{
    return TrackStart(sumsBefore, nextTrack, spacing) - (spacing + 1);
}

int TotalSize(const std::vector<int>& sizes, int spacing)
{
    return TrackEnd(SumsBefore(sizes), sizes.size(), spacing) + spacing;
}

} // namespace

void CoverSpans(_STRUCT_TABLE& table, int row, int column)
{
    // A copy, because the loop marks the spanning cell as covered too; the last line puts it back
    // with its clipped spans.
    _STRUCT_CELL cell = table.arrRows[row][column];
    cell.nColSpan = std::min<int>(cell.nColSpan, table.arrWidth.size() - column);
    cell.nRowSpan = std::min<int>(cell.nRowSpan, table.arrHeight.size() - row);
    for (auto& cells : std::span(table.arrRows).subspan(row, cell.nRowSpan))
        for (_STRUCT_CELL& covered : std::span(cells).subspan(column, cell.nColSpan))
            covered.nColSpan = covered.nRowSpan = kCoveredCell;
    table.arrRows[row][column] = cell;
}

void FitTracks(_STRUCT_TABLE& table)
{
    std::vector<Demand> widths, heights;
    for (int row = 0; row < std::ssize(table.arrHeight); ++row)
        for (int column = 0; column < std::ssize(table.arrWidth); ++column)
        {
            const _STRUCT_CELL& cell = table.arrRows[row][column];
            // Covered cells make no demand; the cell that spans them speaks for them.
            if (cell.nColSpan <= 0)
                continue;
            widths.push_back({column, cell.nColSpan, cell.szCell.cx});
            heights.push_back({row, cell.nRowSpan, cell.szCell.cy});
            if (cell.bFixedWidth)
                std::fill_n(&table.arrFixedWidth[column], cell.nColSpan, TRUE);
        }
    Satisfy(table.arrWidth, std::move(widths), Remainder::ToLast);
    Satisfy(table.arrHeight, std::move(heights), Remainder::ToFirst);
    table.arrHeightAbove = SumsBefore(table.arrHeight);
}

int WidenColumns(_STRUCT_TABLE& table, int extra)
{
    int columnsToCome = std::ranges::count(table.arrFixedWidth, FALSE);
    int taken = 0;
    for (size_t column = 0; column < table.arrWidth.size() && extra > 0; ++column)
    {
        if (table.arrFixedWidth[column])
            continue;
        // Dividing what is left by the columns still to come loses no pixel to rounding: 10 over
        // three columns gives 3, 3 and 4.
        const int share = (extra - taken) / columnsToCome--;
        table.arrWidth[column] += share;
        taken += share;
    }
    return taken;
}

// The result has one entry more than the sizes, 10 and 20 giving 0, 10 and 30, so the end of the
// last track can be looked up as well.
std::vector<int> SumsBefore(const std::vector<int>& sizes)
{
    std::vector<int> sums{0};
    for (const int size : sizes)
        sums.push_back(Bounded(int64_t{sums.back()} + size));
    return sums;
}

CSize GridSize(const _STRUCT_TABLE& table, int spacing)
{
    return {TotalSize(table.arrWidth, spacing), TotalSize(table.arrHeight, spacing)};
}

CRect CellRect(const _STRUCT_TABLE& table, const std::vector<int>& widthBefore, int row, int column, int spacing)
{
    const _STRUCT_CELL& cell = table.arrRows[row][column];
    // A spanning cell ends where its last track does, and so takes in the gaps between its tracks.
    return {TrackStart(widthBefore, column, spacing), TrackStart(table.arrHeightAbove, row, spacing),
            TrackEnd(widthBefore, column + cell.nColSpan, spacing),
            TrackEnd(table.arrHeightAbove, row + cell.nRowSpan, spacing)};
}

} // namespace qx::html
