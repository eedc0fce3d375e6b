// Text masks laid out: wrapped into lines, on a canvas of the font's height, or painted into a picture.
#include "DibFont.h"

#include "Placement.h"

#include <algorithm>
#include <span>
#include <vector>

using qx::AlignmentShift;

namespace
{

// Its mask is as high as a line.
constexpr wchar_t kProbeText[] = L"AMlIgty'`F";

// Filled in stages: SplitIntoWords sets the text and endsLine, CreateMask the mask and ascent, and
// LayOut the place.
struct Word
{
    // With the spaces that follow it.
    std::wstring text;
    bool endsLine = false;
    CDib mask;
    // Rows of the mask above the baseline, by which LayOut lines up words of different heights.
    int ascent = 0;
    CRect place;
};

// Starts a word at each character that follows a space or a break, so "a  b\nc" gives "a  ", "b"
// with endsLine, and "c". Spaces at the very start are dropped, and those after a break join the
// word before it.
std::vector<Word> SplitIntoWords(const std::wstring& text)
{
    std::vector<Word> words;
    bool atWordStart = true;
    for (const wchar_t character : text)
    {
        // With this dropped, "\r\n" counts as a single break.
        if (character == L'\r')
            continue;
        if (character == L'\n')
        {
            // The first of two breaks in a row ends the word before it, and the second adds a lone
            // space as an empty line.
            if (!words.empty())
                words.back().endsLine = true;
            // Also after a space: skin layouts have that empty line.
            if (atWordStart)
                words.push_back({L" ", true});
        }
        else if (character != L' ' && atWordStart)
            words.push_back({{character}});
        else if (!words.empty())
            words.back().text += character;
        atWordStart = character == L' ' || character == L'\n';
    }
    return words;
}

// Places the words, and gives the size of the whole.
CSize LayOut(std::span<Word> words, int width, int lineHeight, int lineAscent, int align)
{
    int y = 0;
    // Each pass takes one line of words off the front of the span.
    while (!words.empty())
    {
        int x = 0;
        size_t count = 0;
        for (Word& word : words)
        {
            // The first word of a line is taken however wide it is, so every pass uses up at least
            // one word and the loop ends. At width 100, words of 60, 30 and 40 break before the
            // third, as 90 + 40 is too much.
            if (x > 0 && x + word.mask.GetWidth() > width)
                break;
            // Puts the baselines of a line on one row: with a line ascent of 12, a word with
            // ascent 8 starts 4 rows below y. A word taller than the probe may start above y, but
            // not above the mask.
            word.place = word.mask.GetRect() + CPoint(x, std::max(y + lineAscent - word.ascent, 0));
            x += word.mask.GetWidth();
            ++count;
            if (word.endsLine)
                break;
        }
        // An overlong word widens the layout, so the space shared out below is never negative.
        width = std::max(width, x);
        for (Word& word : words.first(count))
            word.place.OffsetRect(AlignmentShift(align, TA_RIGHT, width - x), 0);
        words = words.subspan(count);
        y += lineHeight;
    }
    return {width, y};
}

CDib PlainPicture(int width, int height, COLORREF colour)
{
    CDib picture;
    picture.Create(24, width, height);
    picture.Fill(colour);
    return picture;
}

// Only the height is limited here, since Paint has already narrowed the text itself before adding
// the effects.
CRect PlaceText(CSize size, const CRect& rect, int hAlign, int vAlign)
{
    // There is no room to align in, so the corner alone counts and the size stays whole.
    if (rect.IsRectEmpty())
        return {rect.TopLeft(), size};
    const CSize shift(AlignmentShift(hAlign, TA_RIGHT, rect.Width() - size.cx),
                      AlignmentShift(vAlign, TA_BOTTOM, rect.Height() - size.cy));
    return {rect.TopLeft() + shift, CSize(size.cx, std::min<int>(size.cy, rect.Height()))};
}

} // namespace

namespace Quillex
{

CDibFont::CDibFont() = default;

CDibFont::~CDibFont() = default;

int CDibFont::GetTextHeight(CFont* font) const
{
    const HGDIOBJ handle = (font ? font : &m_font)->m_hObject;
    if (!handle)
        return 0;
    const CWindowDC screen(nullptr);
    const qx::ScopedSelect selected(screen, handle);
    // The descent of an outline font is negative below the baseline, hence the absolute values: 12
    // and -3 give 15. Fonts without outline metrics, such as bitmap fonts, fall through to the
    // plain ones.
    if (OUTLINETEXTMETRICA outline{sizeof outline}; ::GetOutlineTextMetricsA(screen, sizeof outline, &outline))
        return std::abs(outline.otmAscent) + std::abs(outline.otmDescent);
    TEXTMETRICA metrics{};
    screen.GetTextMetrics(&metrics);
    return metrics.tmHeight;
}

CDib* CDibFont::DrawTextA(const std::wstring& text, DWORD textColour, DWORD backColour, bool maskOnly)
{
    CWindowDC screen(nullptr);
    const qx::ScopedSelect selected(screen, m_font.m_hObject);
    TEXTMETRICA metrics{};
    CDib mask;
    int ascent = 0, advance = 0;
    auto result = std::make_unique<CDib>();
    // The order matters: CreateMask supplies the advance that Create takes as the width, and the
    // metrics supply its height.
    if (text.empty() || !screen.GetTextMetrics(&metrics) ||
        !CreateMask(text, &screen, ascent, advance, &m_font, &mask) ||
        !result->Create(maskOnly ? 8 : 24, advance, metrics.tmHeight))
        return nullptr;

    // The mask starts at its highest glyph, the result at the top of the font. With a font ascent
    // of 14 and a mask ascent of 10, the mask moves down 4 rows, which puts the baseline where the
    // font has it.
    const CRect place = mask.GetRect() + CPoint(0, std::max<int>(metrics.tmAscent - ascent, 0));
    if (maskOnly)
        result->StretchCopy(&mask, mask.GetRect(), place);
    else
    {
        const CDib ink = PlainPicture(advance, mask.GetHeight(), textColour);
        result->Fill(backColour);
        result->StretchCopy(&ink, mask.GetRect(), place, &mask);
    }
    return result.release();
}

// Renders each word on its own, lays the masks out in lines and copies them into one mask. The
// result is wider than asked for when a single word is. A text without words leaves a given target
// untouched.
CDib* CDibFont::CreateMultilineMask(const std::wstring& text, int width, CDC* dc, CFont* font, CDib* target, int align)
{
    std::vector<Word> words = SplitIntoWords(text);
    if (words.empty())
        return target ? target : new CDib;

    // Line height and ascent come from fixed sample letters, so the spacing does not depend on
    // which letters the text has.
    CDib probe;
    int lineAscent = 0, advance = 0;
    CreateMask(kProbeText, dc, lineAscent, advance, font, &probe);
    for (Word& word : words)
        CreateMask(word.text, dc, word.ascent, advance, font, &word.mask);
    const CSize size = LayOut(words, width, probe.GetHeight(), lineAscent, align);

    CDib* const result = target ? target : new CDib;
    result->Create(8, size.cx, size.cy);
    // A word that reaches below the last line is squeezed rather than cut.
    for (const Word& word : words)
        result->StretchCopy(&word.mask, word.mask.GetRect(), word.place & result->GetRect());
    return result;
}

// Works on a flat picture of the text colour, the ink, and on the mask through which it is
// blended. The outline and shadow change both before they are placed and blended into the target.
bool CDibFont::Paint(CDib* target, const std::wstring& text, DWORD colour, CRect rect, int hAlign, int vAlign,
                     CFont* font, DWORD effectColour, int outline, int shadow)
{
    // Nothing to draw counts as success, and an empty target stays empty.
    if (text.empty())
        return true;
    CDib mask;
    int ascent = 0, advance = 0;
    if (!CreateMask(text, nullptr, ascent, advance, font, &mask))
        return false;
    // Narrowed before the effects, so an outline keeps its thickness but can reach beyond the
    // rectangle's width. An empty rectangle sets no limit.
    if (rect.Width() > 0 && advance > rect.Width())
        mask.Resize(rect.Width(), mask.GetHeight());

    CDib ink = PlainPicture(mask.GetWidth(), mask.GetHeight(), colour);
    // The outline comes first, so that the shadow is made from the mask that already includes it.
    if (outline > 0)
        ink.AddOutline(outline, effectColour, &mask);
    if (shadow > 0)
        ink.AddDropShadow(effectColour, &mask, shadow);

    const CRect place = PlaceText(ink.GetRect().Size(), rect, hAlign, vAlign);
    // A new target extends from (0, 0) to the far edges of the placed text, so the offset of the
    // rectangle is kept.
    if (!target->GetHeader() &&
        !target->Create(24, std::max<int>(mask.GetWidth(), place.right), std::max<int>(mask.GetHeight(), place.bottom)))
        return false;
    target->StretchCopy(&ink, mask.GetRect(), place, &mask);
    return true;
}

bool CDibFont::Paint(CDib* target, const std::wstring& text, DWORD colour, CRect rect, int hAlign, int vAlign,
                     LPCSTR face, int size, bool bold, bool italic, DWORD effectColour, int outline, int shadow)
{
    CFont font;
    // A negative height asks GDI for the height of the characters, without the internal leading
    // that a positive one would include.
    font.CreateFont(-size, 0, 0, 0, bold ? FW_BOLD : FW_NORMAL, italic, FALSE, FALSE, DEFAULT_CHARSET,
                    OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, DEFAULT_PITCH, face);
    return Paint(target, text, colour, rect, hAlign, vAlign, &font, effectColour, outline, shadow);
}

} // namespace Quillex
