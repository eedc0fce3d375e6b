// Readers of texts: expressions, markup, skins and saved settings.
#include "Damage.h"

#include <quillex/quillex.h>

#include <functional>

using namespace std::string_literals;

// One parser serves every case, so whatever a damaged expression leaves behind in it is carried
// into the next evaluation.
TEST(Damage, Expressions)
{
    EXParser parser;
    const std::vector<std::string> seeds = {"((2+3)*(4-1))/5",    "2*-(2-5)^2", "log10(sqrt(10000))-sinh(0)",
                                            "fac(5)+SIN(pi/2)*e", "1e-3-1/3*3", "-(1-3)*3=6"};
    const int cases =
        damage::Feed("expressions", seeds,
                     {.mutations = 800,
                      .tokens = {"(", ")", "-", "^", "e", "1e308", "fac(", "pi", ".", "*", "fac(1e9)", "fac(-3)",
                                 "9^9^9", "((((((((", "2147483648", "sqrt(-1)", "/0", "e-400"}},
                     [&](const std::string& bytes) {
                         const std::string result = parser.evaluate(bytes);
                         // The empty check has to come first, because back() on an empty string is
                         // undefined, and the cast keeps isdigit from getting a negative value for
                         // bytes above 0x7F. A result of "1000" counts as a success, while
                         // "parenthesis_logic_error" ends in a letter and does not.
                         return !result.empty() && std::isdigit(static_cast<unsigned char>(result.back()));
                     });
    std::printf("%d cases\n", cases);
}

TEST(Damage, Markup)
{
    const std::vector<std::string> seeds = {
        "<b>bold</b> <i>italic</i> <u>under</u> <font color=blue size=20px style=biu-b>a</font>b\r\n\tx&amp;lt;&euro;",
        "<table cellpadding=2 border=1><tr><td width=70 height=20 bgcolor=#0000ff colspan=2>a</td><td>b</td></tr>"
        "<tr><td rowspan=2>c</td></tr></table>",
        "<center><hr width=50% color=red size=4></center><right>r</right><justify>j k l</justify>\n<a href=x>link</a>",
        "<bmp idres=4 width=200% mask=red><icon idres=5><ilst idres=4 index=1 cx=8 speed=2><string idres=6>",
        "<h1>One</h1><pre>p</pre><big>big</big> H<sub>2</sub>O x<sup>2</sup><span class=x>s</span>"};
    CPPHtmlDrawer drawer;
    // These two rules match the h1 and the class x of the last seed, so damaged markup is laid out
    // with styles in force as well as without.
    drawer.SetCssStyles("h1{color:red} .x{font-weight:bold}");
    CBitmapDC dc(320, 240);
    // The tokens bring in boundary values whole, since changing single bytes would rarely produce
    // them: 2147483647 and -2147483648 are the ends of a 32-bit int, and 65535 is the largest
    // 16-bit count.
    const int cases = damage::Feed("markup", seeds,
                                   {.mutations = 700,
                                    .tokens = {"<",
                                               ">",
                                               "</td>",
                                               "<tr>",
                                               "<td>",
                                               "<table>",
                                               "=",
                                               "&",
                                               ";",
                                               "%",
                                               "\"",
                                               "colspan=",
                                               "width=",
                                               "\r\n",
                                               "\t",
                                               "<b>",
                                               " colspan=65535",
                                               " rowspan=65535",
                                               " width=2147483647",
                                               " height=-1",
                                               " size=-2147483648",
                                               " cellpadding=99999",
                                               " speed=0",
                                               " index=-1",
                                               " cx=0",
                                               "<font size=1000000px>",
                                               " width=1000%",
                                               "&#4294967295;",
                                               "<td colspan=0>",
                                               "<hr size=99999>"}},
                                   [&](const std::string& bytes) {
                                       // Starts at zero, so a case in which PrepareOutput leaves
                                       // the size alone counts as nothing measured.
                                       SIZE size{};
                                       // The Guarded object is a temporary that ends with this
                                       // statement. The drawing below therefore has to work from
                                       // what the drawer kept for itself, not from the text passed
                                       // here.
                                       drawer.PrepareOutput(dc, damage::Guarded(bytes, true).text(), &size);
                                       drawer.DrawPreparedOutput(dc, CRect(0, 0, 320, 240));
                                       return size.cx > 0;
                                   });
    std::printf("%d cases\n", cases);
}

TEST(Damage, Skins)
{
    const test::TempFolder folder;
    CDib face;
    face.Create(24, 30, 20);
    face.Fill(RGB(200, 200, 200));
    // The seeds name face.png, and the skins are loaded relative to this folder. Without the file
    // every image reference would fail and the loading of images would go unexercised, so the test
    // stops here.
    ASSERT_TRUE(SaveDibToPNG(&face, nullptr, folder / "face.png"));
    // The first dialog has no name and the second is called b, which the second load below asks
    // for. The rectangle of the button holds expressions: 2*3,0,10/2,4+-1 works out as 6,0,5,3.
    const std::vector<std::string> seeds = {
        "<skin><dialog><background alpha='on'><normal>face.png</normal><high>face.png</high></background>"
        "<item id='7' type='label'><rect>1,2,20,10</rect><align>center</align><font>Arial,14,1</font>"
        "<color>255,0,0</color></item><item id='8' type='slider'><rect>0,0,30,5</rect><thumb>face.png</thumb>"
        "</item></dialog></skin>",
        "<?xml version='1.0' encoding='UTF-8'?><skin><dialog name='b' width='30' height='20'><!-- c -->"
        "<item id='2' type='button'><rect>2*3,0,10/2,4+-1</rect><tip>&lt;a&gt; &#65;</tip></item><![CDATA[x]]></dialog>"
        "</skin>"};
    const int cases =
        damage::Feed("skins", seeds,
                     {.mutations = 1500,
                      .tokens = {"<", ">", "</item>", "<item id='3'>", "'", "=", "&", ",", "/", "2147483647",
                                 "-2147483648", "1e308", "Arial,100000,1", "<item id='-1'>", "99999,99999"}},
                     [&](const std::string& bytes) {
                         _tagXMLNode root;
                         if (!root.Load(damage::Guarded(bytes, true).text()))
                             return false;
                         // The tree and the dialog are both new for each case, so a failure
                         // depends on the bytes of that case and not on the skins loaded before
                         // it.
                         CSkinDialog dialog(0);
                         try
                         {
                             const bool first = dialog.LoadFromXML(&root, folder.Path());
                             // Loads a second time into the same dialog, now by name, so that
                             // loading over existing content is exercised too. Its result is
                             // dropped, and it does not run when the first load throws.
                             dialog.LoadFromXML(&root, folder.Path(), "b");
                             return first;
                         }
                         catch (const std::pair<std::string, int>&)
                         {
                             // How a rejected expression in a rectangle is reported.
                             return false;
                         }
                     });
    std::printf("%d cases\n", cases);
}

TEST(Damage, SavedSettings)
{
    const test::TempFolder folder;
    // The seed mixes both quote styles, upper and lower case tags, several value types, entities,
    // a comment and a CDATA section, so that a mutation can land in any of these forms.
    const std::vector<std::string> seeds = {
        "<?xml version=\"1.0\"?>\n<K NAME='hkey_current_user'><k name=\"Software\">\n"
        "<v name=\"a\" value=\"Don't &amp; &lt;Stop&gt;\"/><v name='b' type='REG_DWORD' value='12'/>\n"
        "<v name='c' type='REG_BINARY' value='0A0B0c'/><v name='d' type=\"REG_MULTI_SZ\" value='x&#10;y'/>\n"
        "<!-- a comment --><![CDATA[ data ]]>\n<k name='e'><v name='f' type='REG_EXPAND_SZ' value='%x%'/></k>\n"
        "</k></K>\n"};
    const CString path = folder / "settings.xml";
    // Lives across all cases and gathers the texts of message boxes in its texts member. The
    // callback clears that after each check, so the texts don't pile up over the 2,000 mutations.
    test::MessageBoxes boxes;
    const int cases = damage::Feed(
        "saved settings", seeds,
        {.mutations = 2000, .tokens = {"<", ">", "/>", "\"", "'", "=", "&", ";", "<!--", "-->", "]]>", "\n", "<k>"}},
        [&](const std::string& bytes) {
            // The check takes a path and not a buffer, so each case overwrites the same file. It
            // has to be written before CheckFile opens it.
            test::WriteBytes(path, bytes);
            RegistryXML::XmlReader reader;
            const BOOL good = RegistryXML::CheckFile(reader, path);
            boxes.texts.clear();
            return good != FALSE;
        });
    std::printf("%d cases\n", cases);
}

TEST(Damage, MarkupStyles)
{
    CPPHtmlDrawer drawer;
    CBitmapDC dc(200, 100);
    const std::vector<std::string> seeds = {
        "h1{color:red; font-size:20px} .x { font-weight : bold ; text-decoration:underline } "
        "a:hover{color:#00ff00;background-color:rgb(1,2,3)} p{margin-left:5px;font-family:Arial,serif}"};
    const int cases = damage::Feed("markup styles", seeds,
                                   {.mutations = 1500, .tokens = {"{", "}", ":", ";", ",", ".", "#", "/*", "*/", "px"}},
                                   [&](const std::string& bytes) {
                                       // The styles are used only by the statements below, when
                                       // the temporary Guarded text has already ended, so the
                                       // drawer must not point back into it.
                                       drawer.SetCssStyles(damage::Guarded(bytes, true).text());
                                       SIZE size{};
                                       // The markup stays fixed and has an h1, a class x, an a and
                                       // a p, one for each selector of the seed, so rules that
                                       // survive the damage are applied and not just parsed. The p
                                       // is left open on purpose of the markup, not of the styles.
                                       drawer.PrepareOutput(dc, "<h1>a</h1><span class=x>b</span><a>c</a><p>d", &size);
                                       drawer.DrawPreparedOutput(dc, CRect(0, 0, 200, 100));
                                       return size.cx > 0;
                                   });
    std::printf("%d cases\n", cases);
}

namespace
{

// A count of 0 gives an empty string. A negative count turns into a huge size in the
// multiplication, and reserve then throws for any piece that isn't empty.
std::string Repeated(const std::string& piece, int count)
{
    std::string text;
    text.reserve(piece.size() * count);
    for (int i = 0; i < count; ++i)
        text += piece;
    return text;
}

// Gives an expression whose value is its number of terms: 3 gives "1+1+1", which is 2 * 3 - 1 = 5
// characters. There must be at least one term, since 0 would ask Repeated for -1 pieces.
std::string SumOfOnes(int terms)
{
    return "1" + Repeated("+1", terms - 1);
}

// Each attribute begins with a space, so the result can follow an element name directly: 2 gives "
// a0='0' a1='1'". The names all differ, so a reader that merges duplicates still has to keep every
// one.
std::string ManyAttributes(int count)
{
    std::string attributes;
    for (int i = 0; i < count; ++i)
        attributes += " a" + std::to_string(i) + "='" + std::to_string(i) + "'";
    return attributes;
}

// Returns the size as text, such as "1 x 1", so that it fits the string results of the table
// below. A new drawer for each call keeps one measurement from affecting another.
std::string MeasuredSize(const std::string& markup)
{
    CPPHtmlDrawer drawer;
    CBitmapDC dc(64, 64);
    SIZE size{};
    drawer.PrepareOutput(dc, markup.c_str(), &size);
    return std::to_string(size.cx) + " x " + std::to_string(size.cy);
}

// Only the attributes vary, so equal results for two calls mean that the attributes were given the
// same effect.
std::string OneCellTable(const std::string& attributes)
{
    return MeasuredSize("<table " + attributes + "><tr><td>x</td></tr></table>");
}

std::string LabelMade(const std::string& markup)
{
    // The host is declared before the label, so the label is destroyed first, while its parent
    // window still exists.
    test::HostWindow host;
    CPPHtmlStatic label;
    const BOOL made = label.Create(markup.c_str(), WS_VISIBLE, CRect(0, 0, 200, 100), &host);
    return made ? "made" : "not made";
}

} // namespace

// Each of these once took time and memory that grew with the square of its length, let out an exception that its
// reader does not document, or measured a size that is not true.
TEST(Damage, LongTextsEndSoonWithTheirDocumentedResult)
{
    // In milliseconds, and for each case by itself. It is compared after the read has returned, so
    // it reports a slow reader but doesn't interrupt one.
    constexpr DWORD kDeadline = 3'000;
    const test::TempFolder folder;
    test::MessageBoxes boxes;
    // Writing the file is part of the time measured, because this runs inside the read function of
    // a case.
    const auto checked = [&](const std::string& settings) {
        test::WriteBytes(folder / "settings.xml", settings);
        RegistryXML::XmlReader reader;
        return RegistryXML::CheckFile(reader, folder / "settings.xml") ? "good" : "refused";
    };
    // The outer key comes on top of the depth: 2 gives three elements, one inside the other.
    const auto nested = [](int depth) {
        return "<k name='HKEY_CURRENT_USER'>" + Repeated("<k name='a'>", depth) + Repeated("</k>", depth) + "</k>";
    };

    // The read functions are lambdas of different types, which std::function brings under one
    // type. The expected texts are worked out while the array is built, so the tables measured for
    // comparison don't count towards the deadline. The lambdas that capture do so by reference and
    // must not outlive this test.
    const struct
    {
        const char* input;
        std::function<std::string()> read;
        std::string expected;
    } cases[] = {
        {"a sum of 1,000 ones", [] { return EXParser().evaluate(SumOfOnes(1'000)); }, "1000"},
        {"a sum of 40,000 ones", [] { return EXParser().evaluate(SumOfOnes(40'000)); }, "parenthesis_logic_error"},
        {"a skin rectangle of 20,000 terms",
         [&] {
             _tagXMLNode root;
             const std::string skin =
                 "<skin><dialog><item id='2'><rect>" + SumOfOnes(20'000) + ",0,9,9</rect></item></dialog></skin>";
             if (!root.Load(skin.c_str()))
                 return std::string("not read");
             CSkinDialog dialog(0);
             try
             {
                 return std::string(dialog.LoadFromXML(&root, folder.Path()) ? "loaded" : "not loaded");
             }
             catch (const std::pair<std::string, int>& error)
             {
                 // This pair doesn't derive from std::exception, so the handler in the loop below
                 // would not stop it. It is turned into text here, which also lets the case check
                 // both the message and the number.
                 return error.first + " " + std::to_string(error.second);
             }
         },
         "parenthesis_logic_error 1"},
        {"settings keys nested 30,000 deep", [&] { return checked(nested(30'000)); }, "good"},
        {"settings keys nested 100,000 deep", [&] { return checked(nested(100'000)); }, "good"},
        {"an element with 100,000 attributes",
         [] {
             _tagXMLNode node;
             if (!node.Load(("<e" + ManyAttributes(100'000) + "/>").c_str()))
                 return std::string("not read");
             // Gives the number of attributes and then the value of the last one, so losing an
             // attribute and failing to find one both show up in a single string.
             return std::to_string(node.attributes.size()) + " " + node.GetAttrValue("a99999");
         },
         "100000 99999"},
        {"an end tag with 100,000 attributes",
         [] { return _tagXMLNode().Load(("<e></e" + ManyAttributes(100'000) + ">").c_str()) ? "read" : "not read"; },
         "read"},
        {"the most negative cellspacing", [] { return OneCellTable("cellspacing=-2147483648"); },
         OneCellTable("cellspacing=16777216")},
        {"the most negative cellpadding", [] { return OneCellTable("cellpadding=-2147483648"); },
         OneCellTable("cellpadding=16777216")},
        {"an empty table", [] { return MeasuredSize("<table></table>"); }, "1 x 1"},
        {"a table of text outside cells", [] { return MeasuredSize("<table>text</table>"); }, "1 x 1"},
        {"a label of 10,000 nested <sub>", [] { return LabelMade(Repeated("<sub>", 10'000) + "x"); }, "made"},
        {"a label of 100,000 tabs", [] { return LabelMade(std::string(100'000, '\t') + "x"); }, "made"},
        {"a label of a table of 10,000 columns",
         [] { return LabelMade("<table><tr>" + Repeated("<td>x</td>", 10'000) + "</tr></table>"); }, "made"},
    };
    for (const auto& [input, read, expected] : cases)
    {
        const DWORD start = ::GetTickCount();
        std::string result;
        try
        {
            result = read();
        }
        catch (const std::exception& error)
        {
            // An exception becomes a result that matches no expected text, so the case fails under
            // its own name and the remaining cases still run. typeid gives the actual class,
            // because std::exception is polymorphic.
            result = std::string("let out ") + typeid(error).name();
        }
        // Unsigned subtraction stays right when the tick count wraps: from 0xFFFFFFF0 to 0x10 it
        // gives 0x20, which is 32 ms.
        const DWORD elapsed = ::GetTickCount() - start;
        EXPECT_EQ(result, expected) << input;
        EXPECT_LT(elapsed, kDeadline) << input;
    }
}
