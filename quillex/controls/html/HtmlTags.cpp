// What the tags of a text run do.
#include "HtmlInternals.h"

using namespace qx::html;

namespace
{

// A rule of thickness 2 therefore asks for a line height of at least 10 while the text is being
// measured.
constexpr int kRoomAroundRule = 8;

} // namespace

// A tag with a style name changes the style that later text is written in, while one without puts
// something on the line at once. For the second kind the closing flag is not looked at, so </br>
// breaks the line just as <br> does.
void CPPHtmlDrawer::HandleTag(Run& run, CString tag)
{
    const CString attrs = SplitTag(tag);
    BOOL closing = FALSE;
    const DWORD id = GetTagFromList(tag, m_defStyle.strTag, closing);
    if (!m_defStyle.strTag.IsEmpty())
    {
        // OpenStyle edits m_defStyle in place, so this has to come first. A closing tag needs
        // nothing more than this call and the refreshed context.
        if (!StoreRestoreStyle(closing))
            return;
        if (!closing)
            OpenStyle(id, tag, attrs);
        return UpdateContext();
    }

    // As in <br=2>.
    const auto count = [&] { return GetLengthUnit(attrs.Mid(1), 1); };
    switch (id)
    {
    case TAG_HLINE:
        return PlaceRule(run, attrs);
    case TAG_NEWLINE:
        return BreakLine(run, false, count());
    case TAG_TABULATION:
    {
        // Tag_Tabulation moves a copy of the pen. Only the horizontal distance is then handed to
        // the run, so that the run does its own accounting.
        CPoint stop = run.pen;
        Tag_Tabulation(&stop, count());
        return run.Advance(stop.x - run.pen.x);
    }
    case TAG_STRING:
        return PlaceString(run, attrs);
    case TAG_BITMAP:
    case TAG_ICON:
    case TAG_IMAGELIST:
        return PlaceImage(run, id, attrs);
    }
}

void CPPHtmlDrawer::OpenStyle(DWORD id, const CString& name, const CString& attrs)
{
    _STRUCT_CHANGESTYLE& style = m_defStyle;
    switch (id)
    {
    case TAG_BOLD:
        // Doubling takes 400 to 800, and a nested <b> would reach 1600 but stops at FW_HEAVY,
        // which is 900.
        style.nWeightFont = std::min(Bounded(2 * style.nWeightFont), FW_HEAVY);
        break;
    case TAG_ITALIC:
        // Toggled rather than set, so <i> inside text that is already italic makes it upright.
        // Underline and strikeout work the same way.
        style.bItalicFont = !style.bItalicFont;
        break;
    case TAG_UNDERLINE:
        style.bUnderlineFont = !style.bUnderlineFont;
        break;
    case TAG_STRIKEOUT:
        style.bStrikeOutFont = !style.bStrikeOutFont;
        break;
    case TAG_FONT:
        OpenFont(attrs);
        break;
    case TAG_LEFT:
    case TAG_CENTER:
    case TAG_RIGHT:
    case TAG_JUSTIFY:
        // This works only while the tag ids and the alignment constants follow the same order; a
        // new value in one list needs its partner in the other.
        style.nHorzAlign = kLeft + (id - TAG_LEFT);
        break;
    case TAG_TOP:
    case TAG_VCENTER:
    case TAG_BOTTOM:
        style.nVertAlign = kTop + (id - TAG_TOP);
        break;
    case TAG_BASELINE:
        style.nVertAlign = kBaseline;
        break;
    case TAG_NEWSTYLE:
        SelectNewHtmlStyle(name, style);
        break;
    case TAG_SPAN:
        // For class="note" the selector is ".note". Other attributes of a span are ignored.
        for (const auto& [attribute, value] : ReadAttributes(attrs))
            if (attribute == "class")
                SelectNewHtmlStyle("." + value, style);
        break;
    case TAG_HYPERLINK:
        OpenLink(attrs);
        break;
    }
}

// Attributes take effect in the order they are written, so in style="b" weight="400" the weight
// wins. GetStyleFontShortForm writes to m_defStyle itself, which is the same object as style here.
void CPPHtmlDrawer::OpenFont(const CString& attrs)
{
    _STRUCT_CHANGESTYLE& style = m_defStyle;
    for (const auto& [name, value] : ReadAttributes(attrs))
    {
        if (name == "face")
            style.sFaceFont = GetStyleString(value.Left(LF_FACESIZE - 1), style.sFaceFont);
        else if (name == "size")
            style.nSizeFont = GetLengthUnit(value, style.nSizeFont, TRUE);
        else if (name == "color")
            style.crText = InkColor(value, style.crText);
        else if (name == "style")
            GetStyleFontShortForm(value);
        else if (name == "weight")
            style.nWeightFont = GetStyleFontWeight(value, style.nWeightFont);
        else if (name == "bkgnd")
            ApplyTextBackground(value, style);
    }
}

void CPPHtmlDrawer::OpenLink(const CString& attrs)
{
    // A link without a usable target stays a message link with an empty reference. Otherwise the
    // last href or msg counts, and one that is too long is passed over without clearing an earlier
    // one.
    m_defStyle.nTypeLink = kMessageLink;
    m_defStyle.sHyperlink.Empty();
    for (const auto& [name, value] : ReadAttributes(attrs))
    {
        if ((name != "href" && name != "msg") || value.GetLength() > kMaxReferenceLength)
            continue;
        m_defStyle.nTypeLink = name == "href" ? kUrlLink : kMessageLink;
        m_defStyle.sHyperlink = value;
    }
    // Raised for every opened link, with or without a target, and before the hover test below
    // picks the style.
    ++m_nCurLink;
    SelectNewHtmlStyle(IsHoveredLink() ? "a:hover" : "a:link", m_defStyle);
}

void CPPHtmlDrawer::PlaceRule(Run& run, const CString& attrs)
{
    // A copy, so that the colour and border of the rule do not carry over to the text after it.
    // The default thickness is set before the "hr" style and the attributes are read last, so each
    // can override the one before.
    _STRUCT_CHANGESTYLE style = m_defStyle;
    style.nBorderWidth = 1;
    SelectNewHtmlStyle("hr", style);
    int width = 100;
    bool inPercent = true;
    for (const auto& [name, value] : ReadAttributes(attrs))
    {
        if (name == "width")
        {
            // "50%" becomes 50 with the percent flag set, because GetLengthUnit takes it from 100,
            // whereas "50" means 50 pixels.
            inPercent = IsPercentableValue(value);
            width = Bounded(GetLengthUnit(value, 100));
        }
        else if (name == "size")
            style.nBorderWidth = GetLengthUnit(value, style.nBorderWidth);
        else if (name == "color")
            style.crText = InkColor(value, style.crText);
    }

    const int thickness = Thickness(style.nBorderWidth);
    if (IsMeasuring())
    {
        // The width that the percentage refers to is not known yet.
        if (inPercent)
            m_hline.nAddPercentWidth = Bounded(m_hline.nAddPercentWidth + std::exchange(width, 1));
        VerticalAlignImage(run.pen.y, thickness + kRoomAroundRule);
        AdoptAlignment();
    }
    else
    {
        // In an output 400 wide, 50% gives 200 here, although the same rule advanced by only 1
        // when it was measured.
        if (inPercent)
            width = PercentOf(m_rcOutput.Width(), width);
        const int y = run.pen.y + m_hline.nHeightLine / 2;
        if (width != 0)
            CPPDrawManager::DrawLine(m_hDC, run.pen.x, y, run.pen.x + width, y, style.crText, CPPDrawManager::PEN_SOLID,
                                     thickness);
    }
    run.Advance(width);
}

void CPPHtmlDrawer::PlaceString(Run& run, const CString& attrs)
{
    // A string's source is written like a picture's.
    _STRUCT_IMAGE source;
    AnalyseImageParam(attrs, source);
    // A resource id of zero means that the text comes from the DLL named in the attributes.
    const CString text =
        source.nIdRes ? GetStringFromResource(source.nIdRes) : GetStringFromDll(source.nIdDll, source.strPathDll);
    if (text.IsEmpty())
        return;
    AdoptAlignment();
    const int top = VerticalAlignText(run.pen.y, m_tm.tmHeight);
    const int width = TextWidth(m_hDC, text.View());
    if (!IsMeasuring())
        DrawPiece({run.pen.x, top}, text, width);
    // Measuring and drawing both advance by the same width; if only one did, the text that follows
    // would be placed differently from how it was measured.
    run.Advance(width);
}
