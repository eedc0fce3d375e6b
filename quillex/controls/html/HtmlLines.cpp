// Text runs: their lines, wrapping and justification.
#include "HtmlInternals.h"

#include <quillex/foundation/Text.h>

#include <numeric>
#include <ranges>

using namespace qx::html;

namespace
{

// A line may end after any of these. The character stays on the line it ends, except that blanks
// at the break are dropped.
constexpr const char* kBreakCharacters = " -.,!:;)}]?";
// Length of the first piece that OverflowingStart measures, doubled until the piece is too wide or
// the text ends.
constexpr size_t kTypicalLineLength = 96;

// Works on the text between two tags, so capitalizing starts afresh after a tag: "ab", a tag and
// "cd" become "Ab" and "Cd".
CString Transformed(CString text, int transform)
{
    if (transform == kUpperCase)
        text.MakeUpper();
    else if (transform == kLowerCase || transform == kCapitalize)
        text.MakeLower();
    // Only a to z at the start or after a blank are raised, so "big-world" becomes "Big-world".
    if (transform == kCapitalize)
        for (int i = 0; i < text.GetLength(); ++i)
            if (text[i] >= 'a' && text[i] <= 'z' && (i == 0 || text[i - 1] == ' '))
                text.SetAt(i, text[i] - 'a' + 'A');
    return text;
}

// A beginning of the text that is too wide; empty when all of it fits. Measuring all that is left of a paragraph for
// each of its lines would take quadratic time.
std::string_view OverflowingStart(HDC dc, std::string_view text, int width)
{
    // A text of 300 characters that fits is measured at 96, 192 and 300 characters; substr stops
    // at the end by itself.
    for (size_t length = kTypicalLineLength;; length *= 2)
    {
        if (TextWidth(dc, text.substr(0, length)) > width)
            return text.substr(0, length);
        if (length >= text.size())
            return {};
    }
}

// A binary search, which relies on a longer beginning never being narrower. The lengths start at
// 1, so the distance to the first one that does not fit is the number that do: if 1 to 5 fit, the
// result is 5, and if none fits, 0.
int CountFittingCharacters(HDC dc, std::string_view text, int width)
{
    const auto lengths = std::views::iota(1, static_cast<int>(text.size()) + 1);
    const auto fits = [&](int length) { return TextWidth(dc, text.substr(0, length)) <= width; };
    return std::ranges::partition_point(lengths, fits) - lengths.begin();
}

// The last line of a paragraph and a line ended by a break tag are not marked as wrapped, and so
// stay unstretched.
bool IsJustified(const LineInfo& line)
{
    return line.nHorzAlign == kJustify && line.bWrappedLine;
}

// A piece's share of the slack that is left in its line.
int StretchOf(int blanksInPiece, int blanksInLine, int slack)
{
    // With a slack of 10 and three pieces of one blank each, the shares are 10 / 3 = 3, then 7 / 2
    // = 3, then 4. Each call gets what is left, so rounding loses nothing. The product is 64 bits
    // wide to avoid overflow.
    return blanksInLine > 0 ? int64_t{slack} * std::min(blanksInPiece, blanksInLine) / blanksInLine : 0;
}

// Widens the blanks by `stretch` in all. SetTextJustification would do that on Windows, but not under Wine.
void TextOutStretched(HDC dc, CPoint at, const CString& text, int stretch)
{
    const std::wstring wide = text.Wide();
    std::vector<int> advances(wide.size());
    SIZE size;
    ::GetTextExtentExPointW(dc, wide.data(), wide.size(), 0, nullptr, advances.data(), &size);
    // The call above yields running totals, while ExtTextOutW wants the width of each character:
    // 7, 12, 20 becomes 7, 5, 8.
    std::adjacent_difference(advances.begin(), advances.end(), advances.begin());

    int blanksToCome = std::ranges::count(wide, L' ');
    for (size_t i = 0; i < wide.size(); ++i)
        if (wide[i] == L' ')
        {
            // Dividing by the blanks still to come hands out every pixel: 10 over three blanks
            // gives 3, 3 and 4. The divisor cannot be 0, because this blank is itself counted.
            const int share = stretch / blanksToCome--;
            advances[i] += share;
            stretch -= share;
        }
    ::ExtTextOutW(dc, at.x, at.y, 0, nullptr, wide.data(), wide.size(), advances.data());
}

} // namespace

// Must follow InitNewLine, which puts the line into m_hline. While measuring, the width and blanks
// are still 0 there; only the drawing pass gets useful totals.
void CPPHtmlDrawer::Run::StartLine(const LineInfo& line)
{
    lineStart = pen.x;
    widthToCome = line.nWidthLine;
    blanksToCome = line.nSpaceChars;
}

void CPPHtmlDrawer::Run::Advance(int width)
{
    pen.x = Bounded(int64_t{pen.x} + width);
    widthToCome = Bounded(int64_t{widthToCome} - width);
}

// Lays out one stretch of markup without tables and returns its size. Text before a tag is placed
// in the old style, then the tag is handled. The caller's string is changed.
SIZE CPPHtmlDrawer::DrawHtmlString(CString& sText, const RECT* lpRect)
{
    sText = Enclose("<body>", sText, "</body>");
    m_rcOutput = lpRect;
    // Runs are numbered in the order they are met, so the drawing pass finds the record that the
    // measuring pass filled under the same number.
    if (++m_nCurRun >= std::ssize(m_arrRuns))
        m_arrRuns.resize(m_nCurRun + 1);
    const int firstLine = m_nCurLine;
    Run run{.record = m_arrRuns[m_nCurRun], .pen = {InitNewLine(m_rcOutput.left), m_rcOutput.top}};
    run.StartLine(m_hline);

    for (int pos = 0; pos < sText.GetLength();)
    {
        CString tag;
        // The tag that follows is handled at the position LayOutText leaves here, which is past
        // the text.
        run.position = pos;
        LayOutText(run, Transformed(SearchNextTag(sText, tag, pos), m_defStyle.nTextTransform));
        if (!tag.IsEmpty())
            HandleTag(run, tag);
    }

    // Closes the last line. Measuring does so only if the pen has moved; drawing goes by the
    // recorded end, since an aligned line need not start at the same x. Both passes then count the
    // same lines.
    if (IsMeasuring() ? run.pen.x != run.lineStart : m_nCurLine < run.record.nEndLine)
        BreakLine(run, false);
    if (IsMeasuring())
        run.record.nEndLine = m_nCurLine;

    CSize size(run.size.cx, run.pen.y - m_rcOutput.top);
    for (int line = firstLine; line < std::min<int>(m_nCurLine, m_arrLines.size()); ++line)
    {
        const LineInfo& info = m_arrLines[line];
        // Adds widths given in percent, which could not be resolved before the widest line was
        // known: a line of 20 plus 100 percent, in a run 200 wide, makes the run 220 wide.
        size.cx = std::max<int>(size.cx, Bounded(info.nWidthLine + PercentOf(size.cx, info.nAddPercentWidth)));
    }
    return size;
}

// Begins line m_nCurLine and returns the x where it starts. Measuring starts an empty record at
// the left; drawing loads the finished record, whose width lets it centre or right-align the line
// before anything is placed.
int CPPHtmlDrawer::InitNewLine(int x)
{
    if (IsMeasuring())
    {
        m_hline = {.nHorzAlign = m_defStyle.nHorzAlign};
        // Drops whatever was recorded from this line on, so that the new record gets the index
        // m_nCurLine.
        m_arrLines.resize(m_nCurLine);
        m_arrLines.push_back(m_hline);
        return x;
    }

    m_hline = m_nCurLine < std::ssize(m_arrLines) ? m_arrLines[m_nCurLine] : LineInfo{.nHeightLine = m_tm.tmHeight};
    m_hline.nWidthLine += PercentOf(m_rcOutput.Width(), m_hline.nAddPercentWidth);
    // With a line of 120 in a width of 200 the slack is 80: centred text starts 40 from the left
    // edge, right-aligned text 80.
    const int slack = m_rcOutput.Width() - m_hline.nWidthLine;
    if (m_hline.nHorzAlign == kCenter)
        return Bounded(m_rcOutput.left + slack / 2);
    return m_hline.nHorzAlign == kRight ? Bounded(m_rcOutput.left + slack) : x;
}

// Ends the current line. While measuring, its height, width and alignment are final here and go
// into m_arrLines.
void CPPHtmlDrawer::Tag_NewLine(POINT* lpPoint, int nNum, SIZE* lpSize)
{
    if (IsMeasuring())
    {
        // A line in which nothing gave a height is as high as the current font, so empty lines
        // keep their room.
        if (m_hline.nHeightLine == 0)
            m_hline.nHeightLine = m_tm.tmHeight;
        // Until now the height covered only what stands above the baseline; the deepest descent is
        // added once, at the end.
        m_hline.nHeightLine += m_hline.nDescentLine;
        m_hline.nWidthLine = lpPoint->x - m_rcOutput.left;
        lpSize->cx = std::max<int>(lpSize->cx, m_hline.nWidthLine);
        m_arrLines.resize(m_nCurLine + 1);
        m_arrLines.back() = m_hline;
    }
    // Several breaks at once only multiply the height: three of 16 move the pen down by 48 but use
    // up one line number. The height must be read before InitNewLine replaces m_hline.
    lpPoint->y = Bounded(lpPoint->y + int64_t{m_hline.nHeightLine} * std::max(nNum, 1));
    ++m_nCurLine;
    // Needs the line number already raised, as it selects the record by it.
    lpPoint->x = InitNewLine(m_rcOutput.left);
}

void CPPHtmlDrawer::BreakLine(Run& run, bool wrapped, int count)
{
    // Set first, because Tag_NewLine stores the line while measuring; StartLine comes last,
    // because it reads the new one.
    m_hline.bWrappedLine = wrapped;
    Tag_NewLine(&run.pen, count, &run.size);
    run.StartLine(m_hline);
}

void CPPHtmlDrawer::Tag_Tabulation(POINT* pt, int nCount) const
{
    if (m_nTabSize <= 0)
        return;
    // Goes to the next stop even when the pen is on one: with a tab size of 40, a pen at 50 moves
    // to 80, and a pen at 80 moves to 120.
    const int64_t stop = (pt->x - m_rcOutput.left) / m_nTabSize + int64_t{std::max(nCount, 1)};
    pt->x = Bounded(m_rcOutput.left + stop * m_nTabSize);
}

// While measuring, the part above the baseline and the part below are recorded apart, since the
// largest of each may come from different fonts.
int CPPHtmlDrawer::VerticalAlignText(int y, int nHeight)
{
    if (!IsMeasuring())
        return VerticalAlignImage(y, m_defStyle.nVertAlign == kMiddle ? m_tm.tmHeight : m_tm.tmAscent);
    m_hline.nDescentLine = std::max<int>(m_hline.nDescentLine, nHeight - m_tm.tmAscent);
    return VerticalAlignImage(y, m_tm.tmAscent);
}

int CPPHtmlDrawer::VerticalAlignImage(int y, int nHeight)
{
    if (IsMeasuring())
    {
        m_hline.nHeightLine = std::max(m_hline.nHeightLine, nHeight);
        return y;
    }
    const int room = m_hline.nHeightLine - nHeight;
    switch (m_defStyle.nVertAlign)
    {
    case kMiddle:
        return y + room / 2;
    case kBottom:
        return y + room;
    case kBaseline:
        // Puts all baselines at one height. Ascents of 20 and 10 with a deepest descent of 5 make
        // a line of 25: the large text starts at 25 - 20 - 5 = 0, the small one at 10, and both
        // stand on 20.
        return y + room - m_hline.nDescentLine;
    default:
        return y;
    }
}

// Negative once the pen is beyond the right edge.
int CPPHtmlDrawer::FreeWidth(const Run& run) const
{
    return m_rcOutput.right - run.pen.x;
}

bool CPPHtmlDrawer::IsWrapping() const
{
    // A maximum width of 0 means that lines are never wrapped.
    return m_nMaxWidth != 0 && m_rcOutput.Width() != 0;
}

// The last thing placed in a line decides how it is aligned.
void CPPHtmlDrawer::AdoptAlignment()
{
    if (IsMeasuring())
        m_hline.nHorzAlign = m_defStyle.nHorzAlign;
}

// Takes from str the piece that goes on this line and leaves the rest in it. nRealSize comes in as
// the free width and goes out as the width of the piece. An empty piece means that the text must
// start on the next line.
CString CPPHtmlDrawer::GetWordWrap(CString& str, int nMaxSize, int& nRealSize) const
{
    // With "Hello world" and 5 fitting characters, the search below begins at index 5, finds the
    // blank, and yields "Hello" and "world".
    const int fitting = CountFittingCharacters(m_hDC, str.View(), nRealSize);
    // The break character itself need not fit.
    const size_t lastBreak = nRealSize < 0 ? std::string::npos : str.View().find_last_of(kBreakCharacters, fitting);
    CString piece;
    if (lastBreak != std::string::npos)
    {
        piece = str.Left(lastBreak + 1).TrimRight(' ');
        str = str.Mid(lastBreak + 1).TrimLeft(' ');
    }
    else if (nRealSize == nMaxSize)
    {
        // Only on an untouched line is a word split. At least one character is taken even if it is
        // too wide, or the layout would never advance.
        piece = str.Left(std::max(fitting, 1));
        str.Delete(0, piece.GetLength());
    }
    nRealSize = TextWidth(m_hDC, piece.View());
    return piece;
}

// Nothing when all of the text goes on this line.
std::optional<TextCut> CPPHtmlDrawer::FindCut(const Run& run, std::string_view text) const
{
    const std::pair place(m_nCurLine, run.position);
    // The drawing pass does not measure again: widths may differ slightly there, and another break
    // would no longer match the recorded lines.
    if (!IsMeasuring())
    {
        const auto found = run.record.mapCuts.find(place);
        return found == run.record.mapCuts.end() ? std::nullopt : std::optional(found->second);
    }

    int width = FreeWidth(run);
    const std::string_view start = IsWrapping() ? OverflowingStart(m_hDC, text, width) : std::string_view();
    if (start.empty())
        return std::nullopt;
    CString rest(start);
    const int length = GetWordWrap(rest, m_rcOutput.Width(), width).GetLength();
    // The blanks after a break may go on beyond the part that was measured.
    const size_t used = rest.IsEmpty() ? std::min(text.find_first_not_of(' ', start.size()), text.size())
                                       : start.size() - rest.GetLength();
    // The two numbers differ by the dropped blanks: "Hello world" cut after the first word gives a
    // length of 5 and 6 used.
    return run.record.mapCuts[place] = {length, static_cast<int>(used)};
}

void CPPHtmlDrawer::LayOutText(Run& run, const CString& text)
{
    for (std::string_view rest = text.View(); !rest.empty();)
    {
        const int all = static_cast<int>(rest.size());
        // A cut of length 0 places nothing and moves the text on; the next line has another
        // number, so its cut gets its own key.
        const TextCut cut = FindCut(run, rest).value_or(TextCut{all, all});
        PlaceText(run, CString(rest.substr(0, cut.nLength)));

        const int used = std::min(cut.nUsed, all);
        rest.remove_prefix(used);
        run.position += used;
        // Text that ends in dropped blanks does not open another line.
        if (!rest.empty())
            BreakLine(run, true);
    }
}

// Measuring adds the piece to the height, blanks and width of its line; drawing uses those totals
// to stretch and place it.
void CPPHtmlDrawer::PlaceText(Run& run, CString piece)
{
    const int top = VerticalAlignText(run.pen.y, m_tm.tmHeight);
    int width = TextWidth(m_hDC, piece.View());
    AdoptAlignment();
    if (IsMeasuring())
        m_hline.nSpaceChars += GetCountOfChars(piece);
    if (IsMeasuring() || width == 0)
        return run.Advance(width);

    // Blanks at the end of a line are neither drawn nor stretched.
    if (run.widthToCome == width && piece.View().ends_with(' '))
    {
        run.blanksToCome = GetCountOfChars(piece.TrimRight(' '));
        run.widthToCome = width = TextWidth(m_hDC, piece.View());
    }
    const int blanks = GetCountOfChars(piece);
    // The slack is the free width minus the unstretched text still to come, so it shrinks by what
    // earlier pieces have used.
    const int stretch =
        IsJustified(m_hline) ? StretchOf(blanks, run.blanksToCome, FreeWidth(run) - run.widthToCome) : 0;

    const int left = run.pen.x;
    const int drawn = width + stretch;
    DrawPiece({left, top}, piece, width, stretch);
    if (m_defStyle.bOverlineFont)
        CPPDrawManager::DrawLine(m_hDC, left, top, left + drawn, top, m_defStyle.crText, CPPDrawManager::PEN_SOLID,
                                 m_defStyle.nWeightFont >= FW_BOLD ? 2 : 1);
    run.Advance(width);
    // Added to the pen alone, because widthToCome counts unstretched widths.
    run.pen.x += stretch;
    run.blanksToCome -= blanks;
}

void CPPHtmlDrawer::DrawPiece(CPoint at, const CString& piece, int width, int stretch)
{
    if (piece.IsEmpty())
        return;
    StoreHyperlinkArea(at.x, at.y, at.x + width + stretch, at.y + m_tm.tmHeight);
    if (stretch == 0)
        TextOutConverted(m_hDC, at.x, at.y, piece);
    else
        TextOutStretched(m_hDC, at, piece, stretch);
}
