// The tags <table>, <tr> and <td>.
#include "PixelBuffer.h"
#include "HtmlInternals.h"
#include "TableGrid.h"

using namespace qx::html;

namespace
{

constexpr BYTE kTextureGranularity = 5;
// The shortest key, its colon and one character.
constexpr int kShortestPictureSource = 6;

int UsableSpan(int span)
{
    return std::clamp(span, 1, kMaxSpan);
}

// A spacing or padding is read as an unsigned number, so that one from 2^31 on arrives negative.
int Gap(int value)
{
    return static_cast<int>(std::min<unsigned>(value, kMaxCoordinate));
}

int FrameWidth(const _STRUCT_CHANGESTYLE& style)
{
    return Thickness(style.nBorderWidth) * (style.nBorderStyle == CPPDrawManager::PEN_DOUBLE ? 3 : 1);
}

CSize TableSize(const _STRUCT_TABLE& table, const _STRUCT_CHANGESTYLE& style)
{
    // A table without cells would otherwise be a pixel smaller than nothing, less its spacing.
    const CSize grid = GridSize(table, Gap(style.nPadding));
    return CSize(std::max<int>(grid.cx, 0), std::max<int>(grid.cy, 0)) +
           CSize(2 * FrameWidth(style), 2 * FrameWidth(style));
}

// A table fills the width that it is given, unless all its columns have asked for theirs.
CRect PlaceTable(_STRUCT_TABLE& table, const _STRUCT_CHANGESTYLE& style, const CRect& space)
{
    CRect rect(space.TopLeft(), TableSize(table, style));
    rect.right += WidenColumns(table, space.right - rect.right);
    const int spare = std::max<int>(space.right - rect.right, 0);
    if (style.nHorzAlign == kCenter)
        rect.OffsetRect(spare / 2, 0);
    else if (style.nHorzAlign == kRight)
        rect.OffsetRect(spare, 0);
    return rect;
}

CRect BoundedRect(const CRect& rect)
{
    return {Bounded(rect.left), Bounded(rect.top), Bounded(rect.right), Bounded(rect.bottom)};
}

CRect ContentRect(CRect rect, int inset, int contentHeight, int alignment)
{
    rect.DeflateRect(inset, inset);
    if (alignment == kMiddle)
        rect.top += (rect.Height() - contentHeight) / 2;
    else if (alignment == kBottom)
        rect.top = rect.bottom - contentHeight;
    return BoundedRect(rect);
}

} // namespace

void CPPHtmlDrawer::ApplyCellAttribute(const CString& name, const CString& value, _STRUCT_CHANGESTYLE& cs) const
{
    if (name == "border")
        SetBorderWidth(cs, GetLengthUnit(value, cs.nBorderWidth));
    else if (name == "borderstyle")
        SetBorderStyle(cs, StyleBorder(value, cs.nBorderStyle));
    else if (name == "bordercolor")
        cs.crBorderDark = cs.crBorderLight = InkColor(value, cs.crBorderLight);
    else if (name == "bordercolorlight")
        cs.crBorderLight = InkColor(value, cs.crBorderLight);
    else if (name == "bordercolordark")
        cs.crBorderDark = InkColor(value, cs.crBorderDark);
    else if (name == "align")
        cs.nHorzAlign = GetStyleHorzAlign(value, cs.nHorzAlign);
    else if (name == "valign")
        cs.nVertAlign = GetStyleVertAlign(value, cs.nVertAlign);
    else if (name == "width")
        cs.nCellWidth = GetLengthUnit(value, cs.nCellWidth);
    else if (name == "height")
        cs.nCellHeight = GetLengthUnit(value, cs.nCellHeight);
    else if (!m_bIsEnable)
        return;
    else if (name == "bgcolor")
    {
        cs.crBkgnd = GetStyleColor(value, cs.crBkgnd);
        cs.nBkgndEffect = std::max<int>(cs.nBkgndEffect, CPPDrawManager::EFFECT_SOLID);
    }
    else if (name == "bgmidcolor")
        cs.crMidBkgnd = GetStyleColor(value, cs.crMidBkgnd);
    else if (name == "bgendcolor")
        cs.crEndBkgnd = GetStyleColor(value, cs.crEndBkgnd);
    else if (name == "bgeffect")
        cs.nBkgndEffect = GetStyleBkgndEffect(value, cs.nBkgndEffect);
}

SIZE CPPHtmlDrawer::AnalyseCellParam(const CString& attrs, _STRUCT_CHANGESTYLE& cs, BOOL bTable) const
{
    SIZE spans{1, 1};
    for (const auto& [name, value] : ReadAttributes(attrs))
    {
        if (name == "colspan")
            spans.cx = GetLengthUnit(value, 1);
        else if (name == "rowspan")
            spans.cy = GetLengthUnit(value, 1);
        else if (bTable && name == "cellpadding")
            cs.nMargin = GetLengthUnit(value, cs.nMargin);
        else if (bTable && name == "cellspacing")
            cs.nPadding = GetLengthUnit(value, cs.nPadding);
        else if (bTable && name == "background")
            cs.sBkgndImage = value.Left(kMaxReferenceLength);
        else
            ApplyCellAttribute(name, value, cs);
    }

    if (cs.nBorderStyle == CPPDrawManager::PEN_NULL || cs.nBorderWidth == 0)
        SetBorderWidth(cs, 0);
    else if (cs.nBorderStyle != CPPDrawManager::PEN_SOLID || !bTable)
        cs.nBorderWidth = 1;
    return spans;
}

SIZE CPPHtmlDrawer::GetTableDimensions(const CString& table) const
{
    SIZE dimensions{};
    _STRUCT_CHANGESTYLE unused;
    for (const CString& row : SplitRows(table))
    {
        int columns = 0;
        for (const CString& cell : SplitCells(row))
            columns = Bounded(columns + UsableSpan(AnalyseCellParam(FirstTagAttributes(cell), unused, FALSE).cx));
        dimensions = {std::max<int>(dimensions.cx, columns), dimensions.cy + 1};
    }
    return dimensions;
}

int CPPHtmlDrawer::GetTableWidth(const CString& attrs, int nClientWidth, int nMinWidth, BOOL bScale) const
{
    const Attributes attributes = ReadAttributes(attrs);
    const auto found = std::ranges::find(attributes, CString("width"), &Attributes::value_type::first);
    if (found == attributes.end())
        return std::max(nClientWidth, nMinWidth);
    if (!IsPercentableValue(found->second))
        return std::max(GetLengthUnit(found->second, nMinWidth), nMinWidth);

    const int percent = GetLengthUnit(found->second, 100);
    if (!bScale)
        return std::max(PercentOf(nClientWidth, std::min(percent, 100)), nMinWidth);
    return std::max(percent > 100 ? PercentOf(nMinWidth, percent) : ::MulDiv(nMinWidth, 100, percent), nMinWidth);
}

void CPPHtmlDrawer::OpenTableStyle(LPCTSTR name)
{
    m_defStyle.strTag = name;
    StoreRestoreStyle(FALSE);
    SelectNewHtmlStyle(name, m_defStyle);
}

void CPPHtmlDrawer::CloseTableStyle(LPCTSTR name)
{
    m_defStyle.strTag = name;
    if (StoreRestoreStyle(TRUE))
        UpdateContext();
}

void CPPHtmlDrawer::AddTableRecord(const CString& sTable)
{
    const auto [askedColumns, rows] = GetTableDimensions(sTable);
    const int columns = rows == 0 ? 0 : std::min(askedColumns, m_nGridPositionsLeft / rows);
    m_nGridPositionsLeft -= columns * rows;

    _STRUCT_TABLE& table = m_arrTables.emplace_back();
    table.arrRows.assign(rows, std::vector<_STRUCT_CELL>(columns));
    table.arrWidth.resize(columns);
    table.arrHeight.resize(rows);
    table.arrFixedWidth.resize(columns);
}

SIZE CPPHtmlDrawer::DrawHtmlTable(const CString& sTable, const RECT* lpRect)
{
    const int number = ++m_nCurTable;
    if (IsMeasuring())
        AddTableRecord(sTable);
    if (number >= std::ssize(m_arrTables))
        return {};
    // Nested tables add records, which moves the others.
    _STRUCT_TABLE table = std::move(m_arrTables[number]);
    const qx::ScopeExit putBack([&] { m_arrTables[number] = std::move(table); });
    const qx::ScopedValue nested(m_nTableDepth, m_nTableDepth + 1);

    OpenTableStyle("table");
    AnalyseCellParam(FirstTagAttributes(sTable), m_defStyle, TRUE);
    UpdateContext();
    // A tag that a cell leaves open stays in force, and must not change the table's own geometry.
    const _STRUCT_CHANGESTYLE style = m_defStyle;

    CRect outer, inner;
    if (!IsMeasuring())
    {
        inner = outer = PlaceTable(table, style, lpRect);
        inner.DeflateRect(FrameWidth(style), FrameWidth(style));
        DrawBox(outer, Thickness(style.nBorderWidth), true);
    }

    const std::vector<CString> rows = table.arrWidth.empty() ? std::vector<CString>() : SplitRows(sTable);
    for (size_t row = 0; row < std::min(rows.size(), table.arrRows.size()); ++row)
        DrawHtmlTableRow(rows[row], inner, table, row);
    CloseTableStyle("table");

    if (!IsMeasuring())
        return outer.Size();
    FitTracks(table);
    return TableSize(table, style);
}

void CPPHtmlDrawer::DrawHtmlTableRow(const CString& sRow, const RECT* lpRect, _STRUCT_TABLE& table, int nRow)
{
    OpenTableStyle("tr");
    AnalyseCellParam(FirstTagAttributes(sRow), m_defStyle, FALSE);
    UpdateContext();
    const int spacing = Gap(m_defStyle.nPadding);
    const std::vector<int> widthBefore = SumsBefore(table.arrWidth);

    std::vector<_STRUCT_CELL>& cells = table.arrRows[nRow];
    int column = 0;
    for (const CString& text : SplitCells(sRow))
    {
        while (column < std::ssize(cells) && cells[column].nColSpan == kCoveredCell)
            ++column;
        // Cells that spans have pushed out of the grid are dropped.
        if (column >= std::ssize(cells))
            break;

        CRect rect;
        if (!IsMeasuring())
            rect = BoundedRect(CellRect(table, widthBefore, nRow, column, spacing) + CRect(lpRect).TopLeft());
        DrawHtmlTableCell(text, rect, cells[column]);
        if (IsMeasuring())
            CoverSpans(table, nRow, column);
        column += cells[column].nColSpan;
    }
    CloseTableStyle("tr");
}

void CPPHtmlDrawer::DrawHtmlTableCell(const CString& sCell, const RECT* lpRect, _STRUCT_CELL& cell)
{
    OpenTableStyle("td");
    m_defStyle.nCellWidth = m_defStyle.nCellHeight = 0;
    CString tag;
    int content = 0;
    SearchNextTag(sCell, tag, content);
    const SIZE spans = AnalyseCellParam(SplitTag(tag), m_defStyle, FALSE);
    const int inset = Bounded(int64_t{m_defStyle.nBorderWidth} + Gap(m_defStyle.nMargin));

    if (IsMeasuring())
    {
        const CSize asked(std::max(Bounded(m_defStyle.nCellWidth), 0), Bounded(m_defStyle.nCellHeight));
        const SIZE used = LayOutBlocks(sCell, content, {CRect(lpRect).TopLeft(), CSize(asked.cx, 0)});
        cell.nColSpan = UsableSpan(spans.cx);
        cell.nRowSpan = UsableSpan(spans.cy);
        cell.bFixedWidth = asked.cx > 0;
        cell.szText = {std::max(asked.cx, used.cx), used.cy};
        cell.szCell = {cell.szText.cx + 2 * inset, std::max(asked.cy, used.cy) + 2 * inset};
    }
    else
    {
        DrawBox(lpRect, 1, false);
        LayOutBlocks(sCell, content, ContentRect(lpRect, inset, cell.szText.cy, m_defStyle.nVertAlign));
    }
    CloseTableStyle("td");
}

// The background and the frame of a table or a cell.
void CPPHtmlDrawer::DrawBox(const CRect& rect, int borderWidth, bool withPicture)
{
    const _STRUCT_CHANGESTYLE& style = m_defStyle;
    int effect = style.nBkgndEffect;
    if (effect >= CPPDrawManager::EFFECT_NOISE && !FitsInMemory(rect.Size()))
        effect = CPPDrawManager::EFFECT_SOLID;

    if (effect >= 0)
        m_drawmanager.FillEffect(m_hDC, effect, rect, style.crBkgnd, style.crMidBkgnd, style.crEndBkgnd,
                                 kTextureGranularity, 0);
    else if (withPicture)
        DrawBackgroundImage(m_hDC, rect.left, rect.top, rect.Width(), rect.Height(), style.sBkgndImage);
    CPPDrawManager::DrawRectangle(m_hDC, rect, m_bIsEnable ? style.crBorderLight : m_crDisabled,
                                  m_bIsEnable ? style.crBorderDark : m_crDisabled, style.nBorderStyle, borderWidth);
}

void CPPHtmlDrawer::DrawBackgroundImage(HDC hDC, int x, int y, int cx, int cy, const CString& source) const
{
    if (!m_bIsEnable || source.GetLength() < kShortestPictureSource)
        return;
    int pos = 0;
    const auto [key, value] = NextDeclaration(source, pos);
    qx::UniqueGdi<HBITMAP> bitmap;
    if (key == "idres")
        bitmap.Reset(GetBitmapFromResources(GetLengthUnit(value, 0)));
    else if (key == "iddll")
        bitmap.Reset(GetBitmapFromDll(GetLengthUnit(value, 0)));
    else if (key == "file")
        bitmap.Reset(GetBitmapFromFile(value));

    const CSize tile = qx::html::SizeOfBitmap(bitmap.Get());
    CPPDrawManager::MultipleCopy(hDC, x, y, cx, cy, qx::html::BitmapSource(bitmap.Get()), 0, 0, tile.cx, tile.cy);
}
