// The plain data of CPPHtmlDrawer.
#pragma once

#include <quillex/controls/html/PPDrawManager.h>

#include <map>
#include <vector>

namespace qx::html
{

enum TagId
{
    TAG_NONE,
    TAG_BOLD,
    TAG_ITALIC,
    TAG_UNDERLINE,
    TAG_STRIKEOUT,
    TAG_FONT,
    TAG_HLINE,
    TAG_NEWLINE,
    TAG_TABULATION,
    TAG_LEFT,
    TAG_CENTER,
    TAG_RIGHT,
    TAG_JUSTIFY,
    TAG_BASELINE,
    TAG_TOP,
    TAG_VCENTER,
    TAG_BOTTOM,
    TAG_BITMAP,
    TAG_ICON,
    TAG_IMAGELIST,
    TAG_STRING,
    TAG_NEWSTYLE,
    TAG_SPAN,
    TAG_HYPERLINK
};

enum HorzAlign
{
    kLeft,
    kCenter,
    kRight,
    kJustify
};

enum VertAlign
{
    kTop,
    kMiddle,
    kBottom,
    kBaseline
};

enum TextTransform
{
    kAsWritten,
    kUpperCase,
    kLowerCase,
    kCapitalize
};

enum LinkType
{
    kNoLink,
    kUrlLink,
    kMessageLink
};

constexpr int kNoFill = -1;
constexpr int kNoHoverLink = -2;
constexpr int kCoveredCell = -1;

struct TagEntry
{
    DWORD dwIdTag = TAG_NONE;
    // Pairs the tag with its closing form; empty for a tag that needs none.
    CString strNameStyle;
};

struct Callback
{
    HWND hWnd = nullptr;
    UINT nMessage = 0;
    LPARAM lParam = 0;
};

struct _STRUCT_CHANGESTYLE
{
    // On the stack of styles: the style name of the tag that saved this one.
    CString strTag;

    int nSizeFont = 16;
    int nWeightFont = FW_NORMAL;
    BOOL bItalicFont = FALSE;
    BOOL bUnderlineFont = FALSE;
    BOOL bStrikeOutFont = FALSE;
    BOOL bOverlineFont = FALSE;
    CString sFaceFont = "Verdana";

    COLORREF crText = RGB(0, 0, 0);
    COLORREF crBkgnd = RGB(255, 255, 255);
    COLORREF crBorderLight = RGB(0, 0, 0);
    COLORREF crBorderDark = RGB(0, 0, 0);
    COLORREF crMidBkgnd = RGB(255, 255, 255);
    COLORREF crEndBkgnd = RGB(255, 255, 255);
    int nBkMode = TRANSPARENT;
    int nBkgndEffect = kNoFill;
    CString sBkgndImage;

    int nHorzAlign = kLeft;
    int nVertAlign = kBaseline;
    int nBorderStyle = CPPDrawManager::PEN_NULL;
    int nBorderWidth = 0;
    int nCellWidth = 0;
    int nCellHeight = 0;
    int nTextTransform = kAsWritten;
    // Inside a cell ("cellpadding"), and between cells ("cellspacing").
    int nMargin = 2;
    int nPadding = 0;

    int nTypeLink = kNoLink;
    CString sHyperlink;
};

struct LineInfo
{
    int nWidthLine = 0;
    // While the line is being measured, only the part above the baseline.
    int nHeightLine = 0;
    int nDescentLine = 0;
    // What its rules add to the width, in percent of the output's.
    int nAddPercentWidth = 0;
    int nHorzAlign = kLeft;
    int nSpaceChars = 0;
    BOOL bWrappedLine = FALSE;
};

// How much of a text goes on a line, and how much of it is used up with the blanks that follow.
struct TextCut
{
    int nLength = 0;
    int nUsed = 0;
};

// How the measuring pass wrapped the markup between two table tags. The drawing pass repeats that, since it may have
// another width and, in a hovered link, another font.
struct RunInfo
{
    // By line number and position in the markup.
    std::map<std::pair<int, int>, TextCut> mapCuts;
    int nEndLine = 0;
};

// One drawn piece of a link.
struct HyperlinkArea
{
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;
    int nTypeLink = kNoLink;
    int nIndexLink = 0;
    CString sHyperlink;
};

struct AnimationInfo
{
    int nIndex = 0;
    int nMaxImages = 0;
    int nTimerCount = 0;
    // Ticks a frame.
    int nSpeed = 0;
};

struct _STRUCT_IMAGE
{
    int nIndexImageList = 0;
    int nIdRes = 0;
    int nIdDll = 0;
    int nHandle = 0;
    // One cell of a strip.
    int cx = 0;
    int cy = 0;
    int nWidth = 100;
    int nHeight = 100;
    int nSpeed = 0;
    UINT nStyles = 0;
    UINT nHotStyles = 0;
    BOOL bUseMask = FALSE;
    BOOL bPercentWidth = TRUE;
    BOOL bPercentHeight = TRUE;
    COLORREF crMask = RGB(255, 0, 255);
    CString strSrcFile;
    CString strPathDll;
};

struct _STRUCT_CELL
{
    // kCoveredCell under another cell's span, and 0 where no cell has reached.
    int nColSpan = 0;
    int nRowSpan = 0;
    // The content, and the whole cell.
    CSize szText;
    CSize szCell;
    BOOL bFixedWidth = FALSE;
};

struct _STRUCT_TABLE
{
    std::vector<std::vector<_STRUCT_CELL>> arrRows;
    std::vector<int> arrWidth;
    std::vector<int> arrHeight;
    std::vector<BOOL> arrFixedWidth;
    // For each row, and for the end: the sum of the heights above it.
    std::vector<int> arrHeightAbove;
};

} // namespace qx::html
