/*
 * Draws markup of 10 KB and of 100 KB and compares the times, to show whether the drawer's work
 * grows in proportion to the text. Proportional growth gives a ratio near 10 and quadratic growth
 * one near 100, so the limit of 15 tells them apart.
 */
#include "Benchmark.h"

#include <quillex/controls/html/PPHtmlDrawer.h>
#include <quillex/imaging/DCHelpers.h>

namespace
{

constexpr int kWidth = 600;

double SecondsToDraw(const char* opening, const char* unit, int bytes)
{
    // The markup is built before the clock starts and may exceed the size by less than one unit.
    CString markup = opening;
    while (markup.GetLength() < bytes)
        markup += unit;
    CBitmapDC dc(kWidth, 400);
    CPPHtmlDrawer drawer;
    drawer.SetMaxWidth(kWidth);
    const POINT corner{};
    return bench::BestSeconds(3, [&] { drawer.Draw(dc, markup, &corner); });
}

void Compare(const CString& what, const char* opening, const char* unit)
{
    const double little = SecondsToDraw(opening, unit, 10'000);
    const double much = SecondsToDraw(opening, unit, 100'000);
    bench::Report(what + ", 100 KB", 1000 * much, "ms");
    bench::Report(what + ", 100 KB against 10 KB", much / little, "times", "15 or less", much <= 15 * little);
}

} // namespace

int main()
{
    Compare("One paragraph", "<justify>", "The quick brown fox jumps over the lazy dog. ");
    Compare("One word", "", "letters");
    Compare("Styled text", "", "Some <b>bold</b> words, and <a href=there>a link</a> to follow.\n");
    Compare("One table", "<table border=1>", "<tr><td>A song</td><td width=80>The name of its singer</td></tr>");
}
