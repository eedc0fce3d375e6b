// The values of attributes and style properties.
#include "HtmlInternals.h"

#include <cstdlib>

using namespace qx::html;

namespace
{

// Indexed by the font size of the markup less one, so size 3 is 12 and size 7 is 36.
constexpr int kFontSizeSteps[] = {8, 10, 12, 14, 18, 24, 36};
constexpr double kCentimetresPerInch = 2.54;
constexpr double kMillimetresPerInch = 25.4;
constexpr int kPointsPerInch = 72;
constexpr int kPicasPerInch = 6;

// In the order of CPPDrawManager's numbers.
constexpr std::string_view kEffects[] = {
    "solid",     "hgradient", "vgradient", "hcgradient", "vcgradient", "3hgradient", "3vgradient", "noise",
    "diagshade", "hshade",    "vshade",    "hbump",      "vbump",      "softbump",   "hardbump",   "metal"};

// The first keyword is also what an empty value means.
int Keyword(const CString& value, std::initializer_list<std::pair<const char*, int>> keywords, int otherwise)
{
    for (const auto& [keyword, meaning] : keywords)
        if (value.IsEmpty() || value == keyword)
            return meaning;
    return otherwise;
}

int LeadingNumber(const char* text)
{
    // Reading stops at the first character that is no digit, so "12px" gives 12, and text without
    // a leading number gives 0.
    return Bounded(std::strtol(text, nullptr, 10));
}

// Nothing for an unknown unit.
std::optional<int64_t> ToPixels(int64_t amount, const CString& unit, HDC dc, const TEXTMETRIC& metrics)
{
    // Multiplied before any division, so that small amounts keep their precision: at 96 dots per
    // inch, 12pt is 12 * 96 / 72 = 16 pixels and 2cm is 192 / 2.54, cut to 75. The vertical
    // resolution serves horizontal lengths too.
    const auto inches = [&] { return amount * ::GetDeviceCaps(dc, LOGPIXELSY); };
    if (unit == "px")
        return amount;
    if (unit == "em")
        return amount * metrics.tmHeight;
    if (unit == "ex")
    {
        // Depends on the font that is selected into the DC at the time of the call.
        SIZE letter{};
        ::GetTextExtentPoint32A(dc, "x", 1, &letter);
        return amount * letter.cy;
    }
    if (unit == "in")
        return inches();
    if (unit == "cm")
        return static_cast<int64_t>(inches() / kCentimetresPerInch);
    if (unit == "mm")
        return static_cast<int64_t>(inches() / kMillimetresPerInch);
    if (unit == "pt")
        return inches() / kPointsPerInch;
    if (unit == "pc")
        return inches() / kPicasPerInch;
    return std::nullopt;
}

} // namespace

// Tries the forms from the most specific to the plainest: empty, percentage, number with a unit,
// bare number. A percentage is taken from nDefault, so "150%" with a default of 20 gives 30, and
// callers pass the current value to get relative sizes.
int CPPHtmlDrawer::GetLengthUnit(const CString& value, int nDefault, BOOL bFont) const
{
    if (value.IsEmpty())
        return nDefault;
    if (IsPercentableValue(value))
        return PercentOf(nDefault, LeadingNumber(value));

    // The sign is dropped for everything but percentages, so "+5px" and "-5px" both give 5.
    // Reading value[0] relies on the empty case having returned above.
    const CString magnitude = value.Mid(value[0] == '+' || value[0] == '-' ? 1 : 0);
    if (const auto pixels = ToPixels(LeadingNumber(magnitude), magnitude.Right(2), m_hDC, m_tm))
        return Bounded(*pixels);
    // All 32 bits count, since handles are written this way too.
    const unsigned long number = std::strtoul(magnitude, nullptr, 0);
    // Base 0 also accepts hexadecimal, so "0x10" is 16. For fonts, a bare 1 to 7 is a step in the
    // table and "3" gives 12, but "3px" has already returned as 3 pixels.
    return bFont && number >= 1 && number <= std::size(kFontSizeSteps) ? kFontSizeSteps[number - 1] : int(number);
}

BOOL CPPHtmlDrawer::IsPercentableValue(const CString& value)
{
    return value.View().ends_with('%');
}

CString CPPHtmlDrawer::GetStyleString(const CString& value, const CString& strDefault)
{
    return value.IsEmpty() ? strDefault : value;
}

int CPPHtmlDrawer::GetStyleFontStyle(const CString& value, int current)
{
    // Empty means normal, and an unknown word keeps the current setting.
    return Keyword(value, {{"normal", FALSE}, {"italic", TRUE}, {"oblique", TRUE}}, current);
}

int CPPHtmlDrawer::GetStyleFontWeight(const CString& value, int)
{
    // Anything that is not a keyword is read as a number, so "600" gives 600 and an unknown word
    // gives 0. An empty value gives FW_NORMAL, not the current weight.
    return Keyword(value, {{"normal", FW_NORMAL}, {"bold", FW_BOLD}, {"bolder", FW_HEAVY}, {"lighter", FW_THIN}},
                   LeadingNumber(value));
}

int CPPHtmlDrawer::GetStyleHorzAlign(const CString& value, int current)
{
    // An unknown word such as "justify" leaves the alignment as it was, while an empty value
    // resets it to left.
    return Keyword(value, {{"left", kLeft}, {"center", kCenter}, {"right", kRight}}, current);
}

int CPPHtmlDrawer::GetStyleVertAlign(const CString& value, int current)
{
    // Empty goes back to the baseline; "middle" and "vcenter" are the same.
    return Keyword(
        value, {{"baseline", kBaseline}, {"middle", kMiddle}, {"vcenter", kMiddle}, {"top", kTop}, {"bottom", kBottom}},
        current);
}

int CPPHtmlDrawer::GetStyleTextTransform(const CString& value, int current)
{
    return Keyword(
        value,
        {{"none", kAsWritten}, {"uppercase", kUpperCase}, {"lowercase", kLowerCase}, {"capitalize", kCapitalize}},
        current);
}

int CPPHtmlDrawer::StyleBorder(const CString& value, int current)
{
    using enum CPPDrawManager::PenStyle;
    // The result is a pen style of CPPDrawManager. An empty value gives PEN_NULL, with which
    // DrawLine and DrawRectangle draw nothing.
    return Keyword(
        value,
        {{"none", PEN_NULL}, {"solid", PEN_SOLID}, {"dashed", PEN_DASH}, {"dotted", PEN_DOT}, {"double", PEN_DOUBLE}},
        current);
}

int CPPHtmlDrawer::StyleBorderWidth(const CString& value, int current) const
{
    // The keywords are relative: from a current width of 4, "thin" gives 3 and "thick" gives 5.
    // "medium" stands first so that an empty value keeps the width.
    return Keyword(value, {{"medium", current}, {"thin", PercentOf(current, 75)}, {"thick", PercentOf(current, 125)}},
                   GetLengthUnit(value, current));
}

int CPPHtmlDrawer::GetStyleBkgndEffect(const CString& value, int current) const
{
    if (value == "transparent")
        return kNoFill;
    // The position in the table is the effect's number, so "hgradient" gives 1, which is
    // EFFECT_HGRADIENT. A name that is not found is read as a number, and an empty value keeps the
    // current effect.
    const auto found = std::ranges::find(kEffects, value.View());
    return found == std::end(kEffects) ? GetLengthUnit(value, current) : found - kEffects;
}

void CPPHtmlDrawer::StyleTextDecoration(const CString& value, _STRUCT_CHANGESTYLE& cs)
{
    // An empty value is read as "none", so it clears all three lines.
    const CString words = GetStyleString(value, "none");
    for (int pos = 0; GetIndexNextNoChars(words, pos, " ,");)
    {
        const int start = pos;
        GetIndexNextChars(words, pos, " ,");
        const CString word = words.Mid(start, pos - start);
        // Words add up from left to right and only "none" clears, so "none underline" leaves just
        // the underline, while "underline" alone keeps an existing strikeout.
        if (word == "none")
            cs.bUnderlineFont = cs.bStrikeOutFont = cs.bOverlineFont = FALSE;
        else if (word == "underline")
            cs.bUnderlineFont = TRUE;
        else if (word == "line-through")
            cs.bStrikeOutFont = TRUE;
        else if (word == "overline")
            cs.bOverlineFont = TRUE;
    }
}

void CPPHtmlDrawer::GetStyleFontShortForm(const CString& value)
{
    // A sign holds for the next known letter only, because each of them sets this back to TRUE. In
    // "-bi" the minus turns bold off, and italic is then turned on.
    BOOL on = TRUE;
    for (const char letter : value.View())
    {
        if (letter == '-' || letter == '+')
            on = letter == '+';
        else if (letter == 'b')
            m_defStyle.nWeightFont = std::exchange(on, TRUE) ? FW_BOLD : FW_NORMAL;
        else if (letter == 'i')
            m_defStyle.bItalicFont = std::exchange(on, TRUE);
        else if (letter == 'u')
            m_defStyle.bUnderlineFont = std::exchange(on, TRUE);
        else if (letter == 's')
            m_defStyle.bStrikeOutFont = std::exchange(on, TRUE);
        else if (letter == 'o')
            m_defStyle.bOverlineFont = std::exchange(on, TRUE);
    }
}

UINT CPPHtmlDrawer::GetStyleImageShortForm(const CString& value) const
{
    using enum CPPDrawManager::ImageEffect;
    const auto flagOf = [&](char letter, UINT flag) { return value.Find(letter) >= 0 ? flag : 0; };
    UINT flags = flagOf('g', IMAGE_GRAY) | flagOf('d', IMAGE_DARKEN) | flagOf('l', IMAGE_LIGHTEN);
    // With both offsets at zero the letter 's' has no effect. Otherwise "gs" with a gradient
    // shadow gives IMAGE_GRAY | IMAGE_FADING_SHADOW, which is 0x0201.
    if (m_nShadowOffsetX != 0 || m_nShadowOffsetY != 0)
        flags |= flagOf('s', m_bGradientShadow ? IMAGE_FADING_SHADOW : IMAGE_FLAT_SHADOW);
    return flags;
}
