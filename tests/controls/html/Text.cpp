/*
 * Renders small pieces of markup and checks the pixels, line heights and link areas that come out.
 * Where two spellings should look alike, both are rendered and compared; many other expected sizes
 * are taken from the device context's font, so they hold for whatever font is selected. Styles,
 * maximum width and tab size are fixture state, set before the Render or Measure call that should
 * use them, while Areas() is read after a layout or a redraw.
 */
#include "MarkupTest.h"

#include <random>

namespace
{

// A count of zero or less gives an empty string.
CString Repeated(const CString& text, int count)
{
    CString result;
    while (count-- > 0)
        result += text;
    return result;
}

} // namespace

TEST_F(Markup, DrawsEquivalentMarkupAlike)
{
    SetTextStyle(".caps", "text-transform:capitalize");
    // The first of a pair is under test, the second is a plainer spelling of the same picture.
    // Nested bold adds up to weight 900, while nested italics cancel out. After the crossed
    // closing tags of "<b><i></b></i>x" the text is still bold. Unknown tags draw nothing, and a
    // "<" that opens no complete tag is drawn as text.
    const std::pair<const char*, const char*> cases[] = {
        {"<b><b>x", "<font weight=900>x"},
        {"<i><em>x</em></i>", "x"},
        {"<b><i></b></i>x", "<b>x"},
        {"<u><s>x", "<font style=biu-b-is>x"},
        {"<span class=caps>hello wORLD", "Hello World"},
        {"<B><p>x<nothing a=b>", "x"},
        {"a<", "a&lt;"},
        {"x<b", "x&lt;b"},
        {"<b>a</b><b<<c<", "<b>a</b>&lt;b&lt;c&lt;"},
        {"<table><tr><td bgcolor=#ff0000 width=20>x<b</td><td width=20>y</td></tr></table>",
         "<table><tr><td bgcolor=#ff0000 width=20>x&lt;b</td><td width=20>y</td></tr></table>"},
        {"a<br=3>b", "a\n\n\nb"},
        {"a<t=2>b", "a\t\tb"},
        {"<font size=20px><big>x", "<font size=25px>x"},
        {"<a href=x>a</a>b", "<font color=blue>a</font>b"},
    };
    for (const auto& [markup, same] : cases)
        EXPECT_TRUE(test::SamePixels(Render(markup), Render(same))) << markup;
    // The counterpart of the loop above: a renderer that ignored tags would pass many of the
    // comparisons, but not these.
    for (const char* tag : {"<b>", "<i>", "<u>", "<s>", "<font style=o>", "<font bkgnd=red>", "<code>", "<small>"})
        EXPECT_FALSE(test::SamePixels(Render(CString(tag) + "text"), Render("text"))) << tag;
}

TEST_F(Markup, MeasuresTextByItsFontAndGivesTheContextBack)
{
    CFont font;
    font.CreateFont(20, 0, 0, 0, FW_NORMAL, 0, 0, 0, DEFAULT_CHARSET, 0, 0, 0, 0, "Arial");
    // Declared after the font, so it is destroyed first; a font should not be deleted while it is
    // selected into a context.
    const qx::ScopedSelect selected(dc, font.m_hObject);
    // Not the default colour, so that the last check notices if rendering leaves its own colour
    // behind.
    dc.SetTextColor(kGreen);
    TEXTMETRIC metrics;
    dc.GetTextMetrics(&metrics);
    SetTextStyle("body", "font-size:20px; font-family:Arial");

    EXPECT_EQ(Measure(""), CSize());
    // Markup that holds only tags still has a size of one pixel each way, unlike the empty string
    // above.
    EXPECT_EQ(Measure("<b></b>"), CSize(1, 1));
    // Two newlines make three lines, and the empty one in the middle has full height. The width is
    // that of "Hello", the widest.
    EXPECT_EQ(Extent("Hello\n\nHi"), CSize(dc.GetTextExtent("Hello").cx, 3 * metrics.tmHeight));
    Render("<a>x<bmp idres=4 height=40></a>");
    // The picture stands on the baseline, so the line needs its 40 pixels above and the font's
    // descent below.
    EXPECT_EQ(m_arrLines[0].nHeightLine, 40 + metrics.tmDescent);
    // The text's area starts one ascent above the baseline and the picture's area ends on it, so
    // both sides are the y of the baseline.
    EXPECT_EQ(Areas().at(0).top + metrics.tmAscent, Areas().at(1).bottom);
    EXPECT_EQ(::GetCurrentObject(dc, OBJ_FONT), font.m_hObject);
    EXPECT_EQ(dc.GetTextColor(), kGreen);
}

TEST_F(Markup, JustifiesOnlyWrappedLines)
{
    SetMaxWidth(200);
    // The second pass starts the paragraph with a tab, which must not change where the lines end.
    for (const char* indent : {"", "\t"})
    {
        const CDib picture =
            Render(CString("<justify><a>") + indent + Repeated("one two three ", 6) + "\nend of it", 200);
        const std::vector<CRect> lines = Areas();
        // An assertion that stops the test, since the lines are indexed below.
        ASSERT_GE(lines.size(), 4u);
        EXPECT_EQ(lines[0].right, 200);
        // The strip is the last four columns before the right edge. If it is not wholly white, the
        // ink itself reaches the edge and not just the area recorded for the line.
        for (const CRect& line : {lines[0], lines[1]})
            EXPECT_LT(test::CountPixels(picture, kWhite, {196, line.top, 200, line.bottom}), 4 * line.Height());
        // CSize serves as a pair of numbers here, so that one check compares the left and right
        // edges.
        EXPECT_EQ(CSize(lines[1].left, lines[1].right), CSize(0, 200));
        // The line after the newline is not stretched and keeps the natural width of its text.
        EXPECT_EQ(CSize(lines.back().left, lines.back().right), CSize(0, Extent("end of it").cx));
    }
}

TEST_F(Markup, CutsALongWordUnderEveryAlignment)
{
    // Taken before the maximum width is set, so that the limit of 200 does not cut the word being
    // measured.
    const int wordWidth = Extent(CString('m', 80)).cx;
    SetMaxWidth(200);
    // The share counts the halves of the free space that lie left of a piece. A piece 180 wide in
    // a picture of 300 leaves 120 free, so it starts at 0, 60 or 120.
    for (const auto& [tag, share] : {std::pair("<left>", 0), {"<center>", 1}, {"<right>", 2}})
    {
        Render(tag + ("<a>" + CString('m', 80)), 300);
        int drawn = 0;
        for (const CRect& piece : Areas())
        {
            drawn += piece.Width();
            EXPECT_LE(piece.Width(), 200);
            EXPECT_EQ(piece.left, (300 - piece.Width()) * share / 2) << tag;
        }
        // The pieces add up to the uncut word, so no letter is lost or drawn twice at a cut.
        EXPECT_EQ(drawn, wordWidth) << tag;
    }
}

TEST_F(Markup, WrapsAfterBreakCharacters)
{
    // GetWordWrap is called directly, without Render, so the context it measures with is set by
    // hand.
    m_hDC = dc;
    const int seven = dc.GetTextExtent("hello w").cx;
    // The columns are the text, the width of a whole line, the width still free, and the expected
    // piece and rest around "|". Spaces at the break vanish, but a hyphen stays with the piece.
    // "helloworld" would fit on a line of its own, so nothing is taken. "hello" fits on no line of
    // width 1, so one letter is taken regardless, which lets wrapping go forward.
    const std::tuple<const char*, int, int, const char*> cases[] = {{"hello   world", 500, seven, "hello|world"},
                                                                    {"hello-world", 500, seven, "hello-|world"},
                                                                    {"helloworld", 500, seven, "|helloworld"},
                                                                    {"hello", 1, 1, "h|ello"}};
    // Copies, not references, because GetWordWrap writes the width of the piece back into free.
    for (auto [text, line, free, expected] : cases)
    {
        CString rest = text;
        const CString piece = GetWordWrap(rest, line, free);
        EXPECT_EQ(piece + "|" + rest, expected);
        EXPECT_EQ(free, dc.GetTextExtent(piece).cx);
    }
}

TEST_F(Markup, KeepsItsLinesWhenAHoveredLinkGrows)
{
    SetTextStyle("a:hover", "font-size:30px");
    SetMaxWidth(120);
    const CSize size = Measure("<a msg=x>one two three four five six seven</a>\n<right><bmp idres=4>");
    // The picture's place below the link shows whether the link's lines have moved.
    const CRect picture = BoundsOf(Redraw(size), kRed);
    const size_t pieces = Areas().size();
    const CPoint corner = Areas().at(0).BottomRight();
    // The corner is one past the last pixel by the usual rules of CRect, yet it must count as on
    // the link.
    EXPECT_TRUE(OnSetCursor(&corner));
    // The larger font widens the pieces, but the breaks must stay where Measure put them. Wrapping
    // again at 30 pixels would make more pieces and push the picture down.
    EXPECT_EQ(BoundsOf(Redraw(size), kRed), picture);
    EXPECT_EQ(Areas().size(), pieces);
    EXPECT_GT(Areas().at(0).right, corner.x);
}

TEST_F(Markup, DrawsRulesInShareOfTheWidth)
{
    // A rule takes more height than it draws: one of size 4 fills a line of 12.
    EXPECT_EQ(Extent("<hr width=30 size=4>"), CSize(30, 12));
    // Half of 200 is 100 pixels, here from x 49 up to 149. Without a size the rule is one pixel
    // high.
    EXPECT_EQ(BoundsOf(Render("<center><hr width=50% color=red>", 200), kRed), CRect(49, 4, 149, 5));
    EXPECT_EQ(test::CountPixels(Render("<hr width=0 color=red>", 200), kRed), 0);
}

TEST_F(Markup, SurvivesHostileMarkup)
{
    // Fits in a signed 32-bit integer, but twice as much does not, so sums and products made from
    // it overflow unless they are limited first.
    const CString huge = "2000000000";
    // These press on different limits: deep nesting, spans multiplied by many rows, enormous
    // sizes, numbers that are no real handles, and long runs of "<".
    const CString cases[] = {
        Repeated("<table><tr><td>x", 2000),
        "<table><tr>" + Repeated("<td colspan=" + huge + " rowspan=0xFFFFFFFF></td>", 500) +
            Repeated("</tr><tr>", 2000),
        Repeated("<table><tr><td colspan=1000 rowspan=1000></td>" + Repeated("</tr><tr>", 300) + "</table>", 30),
        "<table border=" + huge + " cellspacing=" + huge + " background=idres:4><tr><td>x",
        "<table borderstyle=dotted><tr><td bgeffect=metal width=" + huge + " height=" + huge + ">x",
        "<bmp idres=4 style=s width=30000 height=30000><icon idres=5 width=30000 height=30000><bmp handle=1>",
        "<ilst idres=4 cx=0xFFFFFFFF speed=1><ilst idres=4 index=0x7FFFFFFF speed=1><icon handle=0xFFFFFFFF>",
        "<hr size=" + huge + " width=" + huge + "%><br=" + huge + "><t=" + huge + ">x",
        Repeated("<big>", 100) + "x",
        Repeated("<", 20001) + "table",
    };
    for (const CString& markup : cases)
    {
        SCOPED_TRACE(markup.Left(60).GetString());
        EXPECT_GT(Render(markup).GetWidth(), 0);
        // Called while this markup is still loaded, so that the timer meets its extreme items too.
        OnTimer();
    }
}

TEST_F(Markup, EndsBothPassesOnTheSameLineAndLeaksNothing)
{
    // The fragments are joined without regard to nesting. An unfinished one such as "<a href="
    // runs into whatever follows it.
    const char* words[] = {"<table>",
                           "</table>",
                           "<tr>",
                           "</tr>",
                           "<td>",
                           "<td width=30 rowspan=2>",
                           "<td colspan=0>",
                           "</td>",
                           "<",
                           ">",
                           "<right>",
                           "<justify>",
                           "<b>",
                           "</b>",
                           "<hr width=0%>",
                           "\t",
                           "\n",
                           "  ",
                           "word ",
                           "a-b",
                           "'",
                           "mmmmmmmmmmmm",
                           "<a href=",
                           "<bmp idres=4 style=s>",
                           "<icon idres=5>",
                           "<font style=o>"};
    // Drawn once before the count, so that objects created at first use and then kept do not look
    // like leaks.
    Render("<bmp idres=4><icon idres=5>x");
    const int objects = test::CountGdiObjects();
    // Default seeding gives the same sequence in each run, so a failing round can be repeated.
    std::minstd_rand random;
    for (int round = 0; round < 150; ++round)
    {
        CString markup;
        for (int count = 0; count < 30; ++count)
            markup += words[random() % std::size(words)];
        // As an int this runs from -5 to 94, so zero and negative widths come up too.
        SetMaxWidth(random() % 100 - 5);
        SetTabSize(random() % 40);
        Measure(markup);
        const int lines = m_nCurLine;
        // Measuring and drawing both leave their last line in m_nCurLine. If they disagreed, text
        // would be drawn at places that were not measured.
        DrawPreparedOutput(dc, CRect(0, 0, random() % 200, 0));
        ASSERT_EQ(m_nCurLine, lines) << markup.GetString();
    }
    EXPECT_EQ(test::CountGdiObjects(), objects);
}

TEST_F(Markup, DrawsAPageWithEveryTag)
{
    CString markup =
        "<h1>One</h1> <h2>Two</h2> <h3>Three</h3> <h4>Four</h4> <h5>Five</h5> <h6>Six</h6>\n<hr>\n"
        "<b>bold</b> <i>italic</i> <em>em</em> <u>under</u> <s>s</s> <strike>strike</strike> <code>code</code> "
        "<pre>pre</pre> <big>big</big> <small>small</small> H<sub>2</sub>O x<sup>2</sup> <a href=x>link</a> "
        "<span class=cpp-comment>// note</span> <font face=Arial size=5 color=red bkgnd=yellow style=o>font</font>\n"
        "&amp; &bull; &copy; &euro; &gt; &iquest; &lt; &para; &pound; &quot; &reg; &trade;<t><string idres=6><br=2>"
        "<left>left</left>\n<center>centre</center>\n<right>right</right>\n<justify>" +
        Repeated("Justified <b>text</b> fills every line that wraps. ", 6) +
        "</justify>\n<icon idres=5 style=s> <top>top</top> <vcenter>vcenter</vcenter> <middle>middle</middle> "
        "<bottom>bottom</bottom> <baseline>baseline</baseline> <bmp idres=4 mask=lime style=s> <bmp idres=4 style=g> "
        "<ilst index=2> <ilst idres=4 index=3 width=200% style=d>\n"
        "<table border=3 cellspacing=3 bordercolorlight=silver bordercolordark=navy><tr><td colspan=2 align=center "
        "bgcolor=wheat>two columns</td><td rowspan=2 valign=middle>two rows</td></tr><tr><td width=90 "
        "borderstyle=dotted>text that wraps in its cell</td><td><table borderstyle=double background=idres:4 "
        "cellspacing=4><tr><td>nested</td></tr></table></td></tr></table>"
        "<table cellspacing=2 cellpadding=14><tr>";
    // One cell for each effect from 0 to 15, in two rows of eight, as the row is closed after
    // number 7.
    for (int effect = 0; effect < 16; ++effect)
        markup.AppendFormat("<td bgcolor=white bgmidcolor=skyblue bgendcolor=navy bgeffect=%d>%d</td>%s", effect,
                            effect, effect == 7 ? "</tr><tr>" : "");
    SetImageList(kStrip, 16, 16, 4);
    SetMaxWidth(600);
    const CDib enabled = Render(markup);
    test::Snapshot("markup", enabled);
    const CRect width(0, 0, enabled.GetWidth(), enabled.GetHeight());
    const auto band = [&](int top, int bottom) { return CRect(0, top, width.right, bottom); };
    // The rule under the headings runs across the page.
    bool rule = false;
    // A row of pixels counts as the rule if less than a tenth of it is white; on a page 600 wide
    // that is under 60 pixels.
    for (int y = 10; y < 40 && !rule; ++y)
        rule = test::CountPixels(enabled, kWhite, band(y, y + 1)) < width.right / 10;
    EXPECT_TRUE(rule);
    // The link is blue where it was laid out, and the font's yellow background sits in the second line.
    ASSERT_FALSE(Areas().empty());
    EXPECT_GT(test::CountPixels(enabled, kBlue, Areas().front()), 10);
    EXPECT_GT(test::CountPixels(enabled, kYellow, band(20, 50)), 100);
    // "left", "centre" and "right" are the first lines that hold one short word each, and stand where their tags put
    // them; the justified lines below them reach the right edge too.
    std::vector<CRect> lines;
    bool inLine = false;
    for (int y = 0; y < width.bottom; ++y)
    {
        CRect ink;
        for (int x = 0; x < width.right; ++x)
            if (enabled.GetPixel(x, y) != kWhite)
                ink.UnionRect(ink, CRect(x, y, x + 1, y + 1));
        // A row without ink ends the current line and the next inked row starts another. The
        // exchange tells whether the row above had ink and marks this one in the same step.
        if (ink.IsRectEmpty())
            inLine = false;
        else if (std::exchange(inLine, true))
            lines.back().UnionRect(lines.back(), ink);
        else
            lines.push_back(ink);
    }
    const auto narrow = std::ranges::find_if(lines, [](const CRect& line) { return line.Width() < 50; });
    // If no line is narrow, the difference is 0 and the test stops here, before the indexing
    // below.
    ASSERT_GE(lines.end() - narrow, 6);
    const int edge = narrow[2].right;
    EXPECT_GT(edge, 580);
    EXPECT_LT(narrow[0].left, 3);
    EXPECT_NEAR(narrow[1].CenterPoint().x, edge / 2, 3);
    for (int line = 3; line < 5; ++line)
    {
        EXPECT_LT(narrow[line].left, 3) << line;
        EXPECT_NEAR(narrow[line].right, edge, 2) << line;
    }
    // The table's header cell is wheat and its frame navy; the two rows of effect cells below shade into navy.
    constexpr COLORREF kWheat = RGB(245, 222, 179), kNavy = RGB(0, 0, 128);
    const CRect wheat = BoundsOf(enabled, kWheat);
    EXPECT_GT(wheat.Width(), 300);
    EXPECT_GT(test::CountPixels(enabled, kNavy, band(wheat.top - 20, wheat.bottom + 80)), 200);
    int shaded = 0;
    // A pixel is shaded if its blue exceeds its red by more than 80: navy does by 128, while white
    // and greys do not at all.
    for (int y = wheat.bottom + 60; y < width.bottom; ++y)
        for (int x = 0; x < width.right; ++x)
            shaded += GetBValue(enabled.GetPixel(x, y)) > GetRValue(enabled.GetPixel(x, y)) + 80;
    EXPECT_GT(shaded, 20000);
    EnableOutput(FALSE);
    const CDib disabled = Render(markup);
    test::Snapshot("markup-disabled", disabled);
    // The enabled page must show these colours, or their absence from the disabled one would prove
    // nothing.
    for (const COLORREF colour : {kRed, kGreen, kBlue, kYellow})
    {
        EXPECT_GT(test::CountPixels(enabled, colour), 100);
        EXPECT_EQ(test::CountPixels(disabled, colour), 0);
    }
}
