// Glyphs depend on the installed font, so these tests check metrics and relations.
#include "DibBytes.h"

using namespace test;
using Quillex::CDibFont;

namespace
{

constexpr COLORREF kPaper = RGB(255, 255, 255);

// The box around the pixels of an area whose first byte is not that level.
CRect InkOf(const CDib& picture, int blank = 0, CRect area = CRect(0, 0, 9999, 9999))
{
    // Stays empty when no pixel differs, and the first union simply takes over the pixel's own
    // rectangle.
    CRect ink;
    // Callers may therefore pass bounds that reach past the picture, as the default does.
    area &= picture.GetRect();
    for (int y = area.top; y < area.bottom; ++y)
        for (int x = area.left; x < area.right; ++x)
            if (*picture.GetPixelAddress(x, y) != blank)
                ink |= CRect(x, y, x + 1, y + 1);
    return ink;
}

// The static functions of CDibFont are given the font that writer owns, so Choose changes the face
// for them and for writer alike. Each call of Mask overwrites ascent and advance, and a test that
// reads them gets the values of the latest text.
struct DibFont : testing::Test
{
    void SetUp() override { Choose("Liberation Sans", false); }

    void Choose(const char* face, bool italic)
    {
        // A negative height asks for an em of 32 pixels; a positive one would include the internal
        // leading and give smaller letters.
        font.CreateFont(-32, 0, 0, 0, FW_NORMAL, italic, 0, 0, ANSI_CHARSET, 0, 0, 0, 0, face);
    }

    CDib Mask(const std::wstring& text, int format = GGO_GRAY8_BITMAP)
    {
        CDib mask;
        // With a target passed in, success returns that same pointer, so nothing has to be freed
        // here.
        EXPECT_EQ(CDibFont::CreateMask(text, nullptr, ascent, advance, &font, &mask, format, true), &mask);
        return mask;
    }

    CDib Wrapped(const std::wstring& text, int width, int align = TA_LEFT)
    {
        // The function hands over a new picture. The temporary owner frees it after the copy has
        // been made, at the end of the statement.
        return *std::unique_ptr<CDib>(CDibFont::CreateMultilineMask(text, width, nullptr, &font, nullptr, align));
    }

    CDibFont writer;
    CFont& font = writer.m_font;
    int ascent = 0, advance = 0;
};

TEST_F(DibFont, MaskStandsOnItsBaselineWithSoftEdges)
{
    // Measured before the mask of both letters, because ascent and advance must belong to that one
    // when they are compared below.
    const int widthOfH = Mask(L"H").GetWidth();
    const CDib mask = Mask(L"Hg");
    EXPECT_EQ(std::ranges::max(LevelsOf(mask)), 252);
    // More than 20 pixels lie between the two extremes, which only smoothed edges produce.
    EXPECT_LT(CountLevel(mask, 0) + CountLevel(mask, 252), mask.GetWidth() * mask.GetHeight() - 20);
    // The left half of the H has no descender beside it, so its lowest ink shows where the
    // baseline is.
    EXPECT_EQ(InkOf(mask, 0, CRect(0, 0, widthOfH / 2, 99)).bottom, ascent);
    EXPECT_GT(InkOf(mask).bottom, ascent + 3);
    EXPECT_EQ(InkOf(mask).bottom + 2, mask.GetHeight());

    CWindowDC screen(nullptr);
    const qx::ScopedSelect selected(screen, font.m_hObject);
    EXPECT_EQ(advance, screen.GetTextExtent("Hg").cx);

    const CDib hard = Mask(L"L", GGO_BITMAP);
    EXPECT_EQ(CountLevel(hard, 0) + CountLevel(hard, 248), hard.GetWidth() * hard.GetHeight());
    // Only the stem of an L crosses the top rows, so a mask with its rows reversed would show the
    // wide foot here.
    EXPECT_LT(InkOf(hard, 0, CRect(0, 0, 99, 5)).Width(), InkOf(hard).Width() / 2);
}

TEST_F(DibFont, NarrowTextUsesTheCodePageAndFailureKeepsTheTarget)
{
    CDib narrow;
    ASSERT_TRUE(CDibFont::CreateMaskNU("\x80\xE9", nullptr, ascent, advance, &font, &narrow));
    EXPECT_EQ(LevelsOf(narrow), LevelsOf(Mask(L"\u20AC\u00E9")));

    // It has no device context attached, which makes the call fail.
    CDC broken;
    const CRect before = narrow.GetRect();
    EXPECT_EQ(CDibFont::CreateMask(L"a", &broken, ascent, advance, &font, &narrow), nullptr);
    EXPECT_EQ(narrow.GetRect(), before);
}

TEST_F(DibFont, OverlappingLettersKeepAllTheirInk)
{
    Choose("Liberation Serif", true);
    const CDib one = Mask(L"f");
    const int oneAdvance = advance;
    const CDib two = Mask(L"ff");
    // The second letter starts this far to the right of the first.
    const int cell = advance - oneAdvance;
    // Without an overhang the letters would not overlap and the comparison would show nothing.
    ASSERT_LT(cell, InkOf(one).Width());
    CDib first = one, second = one;
    first.ExpandCanvas(two.GetWidth(), two.GetHeight(), 0, 0);
    second.ExpandCanvas(two.GetWidth(), two.GetHeight(), cell, 0);
    Levels expected = LevelsOf(first);
    // Where both letters have ink the stronger level counts, rather than the later letter or the
    // sum.
    std::ranges::transform(expected, LevelsOf(second), expected.begin(), std::ranges::max);
    EXPECT_EQ(LevelsOf(two), expected);
}

TEST_F(DibFont, WrapsBreaksAndAlignsLines)
{
    const int line = Mask(L"AMlIgty'`F").GetHeight();
    const int width = Mask(L"one ").GetWidth() + Mask(L"two ").GetWidth() + 4;
    // A carriage return with its line feed is one break, two line feeds leave an empty line
    // between them, and blanks alone give no line at all.
    const std::pair<const wchar_t*, int> cases[] = {{L"one two three", 2}, {L" one\r\ntwo", 2}, {L"a\n\nb", 3},
                                                    {L"a \nb", 3},         {L"\na", 2},         {L"  ", 0}};
    for (const auto& [text, lines] : cases)
        EXPECT_EQ(Wrapped(text, width).GetHeight(), lines * line) << text;

    // The second line holds just "three", so this is the space that alignment distributes.
    const int room = width - Mask(L"three").GetWidth();
    const auto secondLine = [&](int align) {
        return InkOf(Wrapped(L"one two three", width, align), 0, CRect(0, line, width, 2 * line));
    };
    EXPECT_EQ(secondLine(TA_RIGHT), secondLine(TA_LEFT) + CPoint(room, 0));
    EXPECT_EQ(secondLine(TA_CENTER), secondLine(TA_LEFT) + CPoint(room / 2, 0));
    // A word wider than the limit is not split: the picture grows to the width of the word.
    EXPECT_EQ(Wrapped(L"a three", 5).GetRect(), CRect(0, 0, Mask(L"three").GetWidth(), 2 * line));
}

TEST_F(DibFont, DrawsOnACanvasOfTheFontsHeight)
{
    CWindowDC screen(nullptr);
    const qx::ScopedSelect selected(screen, font.m_hObject);
    TEXTMETRICA metrics{};
    screen.GetTextMetrics(&metrics);
    const std::unique_ptr<CDib> mask(writer.DrawTextA(L"H", 0, 0, true)), ink(writer.DrawTextA(L"H", 0, kPaper, false));
    ASSERT_TRUE(mask && ink);
    EXPECT_EQ(mask->GetRect(), CRect(0, 0, screen.GetTextExtent("H").cx, metrics.tmHeight));
    EXPECT_EQ(InkOf(*mask).bottom, metrics.tmAscent);
    EXPECT_EQ(InkOf(*ink, 255), InkOf(*mask));
    EXPECT_EQ(writer.DrawTextA(L"", 0, 0, true), nullptr);
    EXPECT_NEAR(writer.GetTextHeight(), 32, 6);
    EXPECT_EQ(CDibFont().GetTextHeight(), 0);
}

TEST_F(DibFont, PaintAlignsSqueezesAndClips)
{
    const CSize size = Mask(L"Hg").GetRect().Size();
    const auto painted = [&](const CRect& rect, int hAlign, int vAlign) {
        CDib target = Uniform(24, 80, 60, 255);
        EXPECT_TRUE(CDibFont::Paint(&target, L"Hg", 0, rect, hAlign, vAlign, &font));
        return InkOf(target, 255);
    };
    const CRect all(0, 0, 80, 60), plain = painted(all, TA_LEFT, TA_TOP);
    const CSize room = all.Size() - size;
    EXPECT_EQ(painted(all, TA_RIGHT, TA_BOTTOM), plain + room);
    EXPECT_EQ(painted(all, TA_CENTER, TA_CENTER), plain + CSize(room.cx / 2, room.cy / 2));
    // An empty rectangle is a mere point, and the text starts there whatever the alignment.
    EXPECT_EQ(painted(CRect(5, 7, 5, 7), TA_RIGHT, TA_BOTTOM), plain + CSize(5, 7));
    const CRect small(10, 10, 30, 20);
    // The union equals the small rectangle only if all the ink lies inside it.
    EXPECT_EQ(painted(small, TA_LEFT, TA_TOP) | small, small);
    EXPECT_EQ(painted(all + CPoint(-10, 50), TA_LEFT, TA_TOP).bottom, 60);

    // Painting on an empty picture creates one, whose background of 0 is what InkOf takes as
    // blank.
    CDib fresh;
    CDibFont::Paint(&fresh, L"Hg", kPaper, all + CPoint(9, 4), TA_LEFT, TA_TOP, &font);
    EXPECT_EQ(InkOf(fresh), plain + CSize(9, 4));
}

TEST_F(DibFont, PaintAddsOutlineAndShadow)
{
    CDib target = Uniform(24, 200, 60, 255);
    EXPECT_TRUE(CDibFont::Paint(&target, L"Sing along", RGB(255, 0, 0), target.GetRect(), TA_CENTER, TA_CENTER,
                                "Liberation Sans", 32, true, false, RGB(0, 0, 255), 2, 3));
    Snapshot("DibFontPaint", target);
    // On white paper a low blue level occurs only in the red letters, and a low red level only in
    // the blue around them.
    const Levels blue = LevelsOf(target, 0), red = LevelsOf(target, 2);
    const auto faint = [](int level) { return level < 10; };
    EXPECT_GT(std::ranges::count_if(blue, faint), 300);
    EXPECT_GT(std::ranges::count_if(red, faint), 300);
}

} // namespace
