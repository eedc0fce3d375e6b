/*
 * Tests the text helpers: bytes to hex digits and back, splitting, colour parsing and drawing of
 * ANSI text. The hex cases go through two small adapters that turn the library's raw buffers into
 * strings.
 */
#include <support/Support.h>

#include <quillex/foundation/Text.h>
#include <quillex/quillex.h>

namespace
{

CString ToHex(std::string_view bytes, bool lineBreaks)
{
    return BytesToHexString(reinterpret_cast<const BYTE*>(bytes.data()), bytes.size(), lineBreaks);
}

std::string FromHex(const CString& text)
{
    int size = -1;
    // The caller owns the array that HexStringToBytes returns.
    const std::unique_ptr<BYTE[]> bytes(HexStringToBytes(text, &size));
    return std::string(bytes.get(), bytes.get() + size);
}

TEST(HexText, HasLinesOf82DigitsAndIsReadBack)
{
    EXPECT_EQ(ToHex({"\x00\xAB\x10", 3}, true), "00AB10");
    // 41 bytes make exactly 82 digits, and the break follows a full line even when nothing comes
    // after it.
    EXPECT_EQ(ToHex(std::string(41, '\x11'), true), CString('1', 82) + "\r\n");
    EXPECT_EQ(ToHex(std::string(42, '\x11'), true), CString('1', 82) + "\r\n11");
    EXPECT_EQ(ToHex(std::string(42, '\x11'), false), CString('1', 84));

    const std::string bytes = test::RandomBytes(1000);
    EXPECT_EQ(FromHex(ToHex(bytes, true)), bytes);
    // White space is skipped, and the single digit at the end is dropped.
    EXPECT_EQ(FromHex(" 41\t42\r\n4"), "AB");
    EXPECT_EQ(FromHex(""), "");
}

TEST(SplitCString, KeepsEmptyPartsButNotALastOne)
{
    const struct
    {
        const char* text;
        // The last part takes the unsplit rest, so a limit of 2 gives "a" and ",b"; a limit of 0
        // still gives one part.
        int maxParts;
        std::vector<CString> expected;
    } cases[] = {{"a,,b", 10, {"a", "", "b"}},
                 {"a,,b", 2, {"a", ",b"}},
                 {"a,b,", 10, {"a", "b"}},
                 {"a,b", 0, {"a,b"}},
                 {"", 10, {}}};
    std::vector<CString> parts;
    for (const auto& [text, maxParts, expected] : cases)
    {
        EXPECT_EQ(SplitCString(text, ',', parts, maxParts), std::ssize(expected));
        EXPECT_EQ(parts, expected);
    }
}

TEST(ParseRGBString, KeepsLowBytesAndZeroesTheRest)
{
    EXPECT_EQ(ParseRGBString("255,128,0"), 0x000080FFu);
    // 300 keeps its low byte, 300 - 256 = 44. The x ends the reading, so the 9 is not used.
    EXPECT_EQ(ParseRGBString("300,x,9"), 44u);
    EXPECT_EQ(ParseRGBString(nullptr), 0u);
}

TEST(TextOutConverted, DrawsTheAnsiCharacters)
{
    CBitmapDC converted(60, 20), wide(60, 20);
    // In code page 1252 these bytes are the euro sign and é, which the wide call draws for
    // comparison.
    EXPECT_TRUE(TextOutConverted(converted, 1, 1, "\x80 \xE9"));
    ::TextOutW(wide, 1, 1, L"\u20AC \u00E9", 3);
    const CRect all(0, 0, 60, 20);
    EXPECT_TRUE(test::SamePixels(test::CaptureDC(converted, all), test::CaptureDC(wide, all)));
}

} // namespace
