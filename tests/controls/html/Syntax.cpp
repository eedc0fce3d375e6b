/*
 * Calls the drawer's parsing helpers directly for lengths, colours, style sheets, entities, tags
 * and resources. The tag helpers take a position by reference and move it forward, so a caller can
 * loop to the end of the text. The library test watches an environment variable that the library's
 * DllMain sets in this process.
 */
#include "MarkupTest.h"

#include <tuple>

TEST_F(Markup, ReadsLengthsAndColours)
{
    // These helpers run without PrepareOutput() here, so the DC that supplies the resolution is
    // set by hand.
    m_hDC = dc;
    ASSERT_EQ(dc.GetDeviceCaps(LOGPIXELSY), 96);
    const std::pair<const char*, int> lengths[] = {
        {"12pt", 16}, {"1in", 96},  {"2cm", 75}, {"10mm", 37}, {"2pc", 32}, {"150%", 30},      {"-5px", 5},
        {"3", 3},     {"0x10", 16}, {"010", 8},  {"16,", 16},  {"", 20},    {"0xFFFFFFFE", -2}};
    // At 96 pixels per inch 12pt is 12 * 96 / 72 = 16, and 2cm is 75.6, cut to 75. The 20 is both
    // the base for percentages and the result for empty text.
    for (const auto& [text, pixels] : lengths)
        EXPECT_EQ(GetLengthUnit(text, 20), pixels) << text;
    EXPECT_EQ(GetLengthUnit("3", 20, TRUE), 12);

    const std::pair<const char*, COLORREF> colours[] = {{"#ff8000", RGB(255, 128, 0)},
                                                        {"#f00", 1},
                                                        {"255", kRed},
                                                        {"0xFF0000", kBlue},
                                                        {"brown", RGB(0xA5, 0x2A, 0x2A)},
                                                        {"gray", RGB(128, 128, 128)},
                                                        {"Brown", 1},
                                                        {"grey", 1},
                                                        {"infobackground", ::GetSysColor(COLOR_INFOBK)}};
    // The 1 comes back for unknown text. Numbers are COLORREF values with red in the low byte, so
    // 255 is red and 0xFF0000 blue.
    for (const auto& [text, colour] : colours)
        EXPECT_EQ(GetStyleColor(text, 1), colour) << text;
    // Failed lookups must not add their names to the map.
    EXPECT_EQ(m_mapColors.size(), 168u);
}

TEST_F(Markup, ReadsStyleSheets)
{
    const CString standard = GetCssStyles();
    SetCssStyles(".Note{COLOR:Red; font-family:\"Courier New\"; text-decoration:underline, overline;"
                 "border-style:dotted; background-color:#000000; font-weight:bolder} h1, h2 {margin:1} b {} i {x");
    _STRUCT_CHANGESTYLE style;
    SelectNewHtmlStyle(".note", style);
    EXPECT_EQ(std::tie(style.crText, style.sFaceFont, style.nWeightFont), std::tuple(kRed, "courier new", 900));
    EXPECT_TRUE(style.bUnderlineFont && style.bOverlineFont && !style.bStrikeOutFont);
    EXPECT_EQ(std::tie(style.nBorderStyle, style.nBorderWidth, style.nBkMode), std::tuple(3, 1, OPAQUE));
    EXPECT_STREQ(GetTextStyle("h1,"), "margin:1");
    // The empty rule for b and the unclosed one for i are dropped.
    EXPECT_EQ(m_mapStyles.size(), 2u);

    SetCssStyles(8, nullptr);
    EXPECT_STREQ(GetTextStyle("h1"), "color:red");
    // Empty text clears the styles, while NULL brings the standard ones back.
    SetCssStyles("");
    EXPECT_TRUE(m_mapStyles.empty());
    SetCssStyles(NULL);
    EXPECT_EQ(standard, GetCssStyles());
    EXPECT_EQ(m_mapStyles.size(), 17u);
}

TEST_F(Markup, ReplacesEntitiesAndControlCharacters)
{
    ASSERT_EQ(::GetACP(), 1252u);
    Measure("&amp;lt;&euro;&copy;&quot;\r\n\tx");
    // The first entity is decoded twice, down to a bracket, and a literal bracket is stored
    // doubled so that the tag search reads it as text.
    EXPECT_EQ(m_sHtml, "<<\x80\xA9\"<br><t>x");
    EnableEscapeSequences(FALSE);
    Measure("a\r\n\tb");
    EXPECT_EQ(m_sHtml, "ab");
}

TEST_F(Markup, SplitsTextTagsAndAttributes)
{
    CString trace, tag, name;
    const CString markup = "a<<b<a href='x y' z w = 1>c<>d<";
    for (int pos = 0; pos < markup.GetLength(); trace += '|')
    {
        trace += SearchNextTag(markup, tag, pos);
        // Shortens tag to its name and returns the rest, so it must run before the name is traced.
        const CString attributes = SplitTag(tag);
        trace += "[" + tag + "]";
        for (int at = 0; at < attributes.GetLength();)
        {
            const CString value = GetNextProperty(attributes, at, name);
            trace += name + ":" + value + ";";
        }
    }
    EXPECT_EQ(trace, "a<[]|b[a]href:x y;z:;w:1;|c[]|>d<[]|");
}

TEST_F(Markup, FindsTheMatchingClosingTag)
{
    const std::tuple<void (*)(const CString&, int&), const char*, const char*> cases[] = {
        {SearchEndOfTable, "<table><table></table>x", "</table></table>"},
        {SearchEndOfTable, "<table><table></table>x", ""},
        {SearchEndOfRow, "<tr><table><tr></table>", "</tr>"},
        {SearchEndOfRow, "<tr><td>content", ""},
        {SearchEndOfRow, "<tr", ""},
        {SearchEndOfCell, "<td><table><td></td></table>", "</td>"},
        {SearchEndOfCell, "<td><</td>a<<", "</td><td></td>"},
    };
    for (const auto& [search, before, after] : cases)
    {
        int pos = 0;
        search(CString(before) + after, pos);
        // The search stops at the start of the matching closing tag, or at the end of the text if
        // there is none. In the last case the doubled brackets are literal, so the first /td>
        // closes nothing.
        EXPECT_EQ(pos, CString(before).GetLength()) << before << after;
    }
}

TEST_F(Markup, ReadsStringsAndNeverRunsALibraryThatMarkupNames)
{
    const CString library = test::BesideProgram("markup_resources.dll");
    const CString source = " srcdll='" + library + "'>";
    EXPECT_EQ(GetResCommandPrompt(7, 1) + GetResCommandPrompt(7, 2) + GetResCommandPrompt(7, 3), "bc");
    const CDib plain = Render("from a resource");
    EXPECT_TRUE(test::SamePixels(Render("<string idres=6><string idres=99>"), plain));
    EXPECT_TRUE(test::SamePixels(Render("<string iddll=6" + source), plain));
    EXPECT_EQ(Extent("<bmp iddll=4" + source + "<icon iddll=5" + source), CSize(96, 32));
    EXPECT_EQ(::GetEnvironmentVariableA("QUILLEX_LIBRARY_RAN", nullptr, 0), 0u);

    LoadResourceDll(library);
    // Deleting a variable that does not exist fails, so TRUE shows that this way of loading did
    // run DllMain.
    EXPECT_TRUE(::SetEnvironmentVariableA("QUILLEX_LIBRARY_RAN", nullptr));
    // The copy keeps the library loaded after this drawer turns to another module; it is unloaded
    // once the copy goes too.
    std::optional<CPPHtmlDrawer> copy(*this);
    SetResourceDll(::GetModuleHandleA(nullptr));
    EXPECT_TRUE(::GetModuleHandleA(library));
    copy.reset();
    EXPECT_FALSE(::GetModuleHandleA(library));
    EXPECT_EQ(Extent("<bmp iddll=4>"), CSize(64, 16));
    SetResourceDll(nullptr);
    EXPECT_EQ(Extent("<bmp iddll=4>"), CSize());
}
