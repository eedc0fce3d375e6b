// The geometry of a table, apart from its markup.
#pragma once

#include "HtmlRecords.h"

namespace qx::html
{

// Cuts the spans of a measured cell to the grid, and marks the other positions that it covers.
void CoverSpans(_STRUCT_TABLE& table, int row, int column);
// Makes every column and row large enough for its cells.
void FitTracks(_STRUCT_TABLE& table);
// Shares extra width among the columns that ask for none, and gives how much they took.
int WidenColumns(_STRUCT_TABLE& table, int extra);

// For each of the sizes, and for the end: the sum of those before it.
std::vector<int> SumsBefore(const std::vector<int>& sizes);
// All cells with the spacing around them.
CSize GridSize(const _STRUCT_TABLE& table, int spacing);
CRect CellRect(const _STRUCT_TABLE& table, const std::vector<int>& widthBefore, int row, int column, int spacing);

} // namespace qx::html
