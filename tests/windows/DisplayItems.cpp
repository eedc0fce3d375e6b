/*
 * Paints backgrounds and text described by XML into off-screen pictures and checks the resulting
 * pixels. Element parses the markup, and Canvas reads it into text parameters and paints one
 * string into a colour picture and an alpha mask of the same size. Ink turns the mask into a
 * bounding box, which most text tests compare with the target rectangle. Tolerances leave room for
 * differences in how glyphs are drawn.
 */
#include <quillex/imaging/ImageFiles.h>
#include <quillex/windows/DisplayItems.h>

#include <support/Support.h>

using namespace XMLDisplayItems;
using test::CountPixels;

namespace
{

constexpr COLORREF kRed = RGB(255, 0, 0), kBlue = RGB(0, 0, 255);

_tagXMLNode Element(const char* text)
{
    _tagXMLNode node;
    EXPECT_TRUE(node.Load(text));
    return node;
}

struct Canvas
{
    Canvas(const CString& attributes, const char* rect, const char* text, bool multiline = false)
    {
        colour.Create(24, 200, 100);
        alpha.Create(8, 200, 100);
        alpha.SetGrayPalette();
        // The rectangle is the element's text, as left, top, right, bottom; the string to draw is
        // passed separately to the paint method.
        _tagXMLNode element = Element("<t face='Arial' size='24' color='255,0,0' " + attributes + ">" + rect + "</t>");
        CTextParams params;
        params.GetFromXML(&element);
        (params.*(multiline ? &CTextParams::PaintMultiline : &CTextParams::Paint))(&colour, text, nullptr, &alpha);
    }

    CRect Ink() const
    {
        // Starts empty, and a union with an empty rectangle gives the other one, so a mask without
        // ink returns an empty rectangle. Right and bottom are exclusive: one inked pixel at (3,
        // 4) gives (3, 4, 4, 5).
        CRect ink;
        for (int y = 0; y < alpha.GetHeight(); ++y)
            for (int x = 0; x < alpha.GetWidth(); ++x)
                if (*alpha.GetPixelAddress(x, y))
                    ink |= CRect(x, y, x + 1, y + 1);
        return ink;
    }

    CDib colour, alpha;
};

} // namespace

TEST(DisplayItems, BackgroundsCoverTheTarget)
{
    CDib target;
    target.Create(24, 8, 100);
    CBackgroundParams back;
    // The top colour has a single number, which is taken as red with green and blue at 0.
    back = Element("<b mode='gradient' gradient_top='255' gradient_bottom='0,0,255'/>");
    back.Paint(&target);
    EXPECT_EQ(target.GetPixel(7, 0), kRed);
    EXPECT_GT(GetBValue(target.GetPixel(0, 99)), 250);

    back = Element("<b mode='solid' solid_color='0,0,255' file='x'/>");
    back.Paint(&target);
    EXPECT_EQ(CountPixels(target, kBlue), 800);
    EXPECT_FALSE(back.HasFileBackground());

    const test::TempFolder folder;
    back = Element("<b file='" + folder / "red.png" + "'/>");
    EXPECT_TRUE(back.HasFileBackground());
    // The file does not exist yet, so the target keeps its blue. The same object paints it once it
    // has been saved, so a first failure must not be remembered.
    back.Paint(&target);
    EXPECT_EQ(CountPixels(target, kBlue), 800);
    CDib red;
    red.Create(24, 3, 3);
    red.Fill(kRed);
    ASSERT_TRUE(SaveDibToPNG(&red, nullptr, folder / "red.png"));
    back.Paint(&target);
    EXPECT_EQ(CountPixels(target, kRed), 800);
}

TEST(DisplayItems, TextIsAlignedOutlinedAndSqueezed)
{
    const Canvas outlined("outline='2' outlinecolor='0,0,255' horzalign='right' vertalign='bottom'", "10,10,190,90",
                          " HI ");
    test::Snapshot("display-text", outlined.colour);
    EXPECT_NEAR(outlined.Ink().right, 187, 5);
    EXPECT_NEAR(outlined.Ink().bottom, 88, 2);
    bool red = false, blue = false;
    // Row 75 runs through the letters at the bottom right. It must meet both the red fill and the
    // blue outline; the threshold of 200 passes over faintly blended edge pixels.
    for (int x = 140; x < 190; ++x)
    {
        red |= GetRValue(outlined.colour.GetPixel(x, 75)) > 200;
        blue |= GetBValue(outlined.colour.GetPixel(x, 75)) > 200;
    }
    EXPECT_TRUE(red && blue);

    const CRect plain = Canvas("horzalign='Center'", "10,10,190,90", "HI").Ink();
    // Spelled with a capital, 'Center' leaves the text at the left: the rectangle starts at 10,
    // while a centred HI would start far beyond 12.
    EXPECT_NEAR(plain.left, 12, 2);
    EXPECT_GT(Canvas("shadow='4'", "10,10,190,90", "HI").Ink().bottom, plain.bottom + 2);
    // Negative sizes count as none, so the ink matches the plain text exactly.
    EXPECT_EQ(Canvas("outline='-3' shadow='-3'", "10,10,190,90", "HI").Ink(), plain);

    const CRect room(20, 20, 60, 30), squeezed = Canvas("", "20,20,60,30", "Far too much text").Ink();
    EXPECT_EQ(squeezed & room, squeezed);
    // An empty box would pass the containment check above, so the text must also fill over 30 of
    // the 40 columns.
    EXPECT_GT(squeezed.Width(), 30);
}

TEST(DisplayItems, MultilineTextIsWrapped)
{
    const Canvas canvas("horzalign='center' shadow='2' shadowcolor='255,255,255'", "50,0,150,100", "ONE MORE LINE",
                        true);
    test::Snapshot("display-lines", canvas.colour);
    int bands = 0;
    for (int y = 0, before = 0; y < 100; ++y)
    {
        const int inked = CountPixels(canvas.alpha, 0, {0, y, 200, y + 1}) < 200;
        // Adds one only where an inked row follows a blank one, as exchange returns the previous
        // row's state: rows 0, 1, 1, 0, 1 make two bands. Three words on three lines make three.
        bands += inked > std::exchange(before, inked);
    }
    EXPECT_EQ(bands, 3);
}

TEST(DisplayItems, WildRectanglesAreClipped)
{
    EXPECT_EQ(Canvas("", "-10,-10,100,100", "HELLO").Ink().top, 0);
    // In order: no rectangle, one turned inside out, one whose width of 4,294,967,295 does not fit
    // an int, and one wholly outside the 200 x 100 picture.
    for (const char* rect : {"", "50,50,10,10", "-2147483648,-2147483648,2147483647,2147483647", "500,500,600,600"})
        for (const bool multiline : {false, true})
            EXPECT_TRUE(Canvas("outline='1'", rect, "HI", multiline).Ink().IsRectEmpty()) << rect;
}
