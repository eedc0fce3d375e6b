// What the source files of CPPHtmlDrawer share.
#pragma once

#include "PPHtmlDrawer.h"

#include <algorithm>
#include <cstdint>

// The layout of the markup between two table tags.
struct CPPHtmlDrawer::Run
{
    qx::html::RunInfo& record;
    // Of the text or tag in hand.
    int position = 0;
    CPoint pen;
    CSize size;
    int lineStart = 0;
    // For justification: the unstretched width and the blanks that are still to be drawn in this line.
    int widthToCome = 0;
    int blanksToCome = 0;

    void StartLine(const LineInfo& line);
    void Advance(int width);
};

namespace qx::html
{

// Markup may come from anywhere, so whatever it can blow up has a limit.
constexpr int kMaxCoordinate = 1 << 24;
constexpr int kMaxFontHeight = 2048;
constexpr int kMaxThickness = 1024;
constexpr int kMaxPixels = 1 << 23;
constexpr int kMaxSpan = 1000;
constexpr int kMaxTableDepth = 32;
// The positions that all tables of a markup may have together, beyond one for each byte of it.
constexpr int kSpareGridPositions = 1 << 20;
// Link targets and picture names, which every saved style copies.
constexpr int kMaxReferenceLength = 4096;

inline int Bounded(int64_t value)
{
    return static_cast<int>(std::clamp<int64_t>(value, -kMaxCoordinate, kMaxCoordinate));
}

inline int PercentOf(int whole, int percent)
{
    const int64_t product = int64_t{whole} * percent;
    return Bounded((product + (product < 0 ? -50 : 50)) / 100);
}

inline int Thickness(int width)
{
    return std::clamp(width, 0, kMaxThickness);
}

inline bool FitsInMemory(CSize size)
{
    return std::abs(int64_t{size.cx} * size.cy) <= kMaxPixels;
}

// A border is either there, with a style and a width, or not at all.
inline void SetBorderWidth(_STRUCT_CHANGESTYLE& cs, int width)
{
    cs.nBorderWidth = width;
    if (width == 0)
        cs.nBorderStyle = CPPDrawManager::PEN_NULL;
    else if (cs.nBorderStyle == CPPDrawManager::PEN_NULL)
        cs.nBorderStyle = CPPDrawManager::PEN_SOLID;
}

inline void SetBorderStyle(_STRUCT_CHANGESTYLE& cs, int style)
{
    cs.nBorderStyle = style;
    if (style != CPPDrawManager::PEN_NULL && cs.nBorderWidth == 0)
        cs.nBorderWidth = 1;
}

// "<<" is a literal "<", so it is an odd row of them that opens a tag.
inline bool EndsWithOpenBracket(std::string_view markup)
{
    return (markup.size() - (markup.find_last_not_of('<') + 1)) % 2 == 1;
}

// A tag left unfinished at the end ("x<b", or a lone "<") stays text, and does not swallow the closing tag: every
// "<" after the last ">" is written as "<<", the literal "<", unless it is one already.
inline CString Enclose(const CString& opening, const CString& markup, const char* closing)
{
    const std::string_view text = markup.View();
    const size_t tail = text.find_last_of('>') + 1;
    CString enclosed = opening + CString(text.substr(0, tail));
    for (size_t at = tail; at < text.size(); ++at)
    {
        enclosed += text[at];
        if (text[at] == '<')
        {
            enclosed += '<';
            at += at + 1 < text.size() && text[at + 1] == '<';
        }
    }
    return enclosed + closing;
}

inline int TextWidth(HDC dc, std::string_view text)
{
    SIZE size{};
    ::GetTextExtentPoint32A(dc, text.data(), static_cast<int>(text.size()), &size);
    return Bounded(size.cx);
}

} // namespace qx::html
