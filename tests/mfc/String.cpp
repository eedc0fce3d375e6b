/*
 * Checks string operations at their edges: positions out of range, arguments that alias the string
 * itself, and direct writes into its buffer. The accented letter and the euro sign are expected as
 * single bytes of the Western code page.
 */
#include <support/Support.h>

namespace
{

TEST(String, ClampsPositionsAndCounts)
{
    const CString text = "karaoke";
    const std::pair<CString, const char*> cases[] = {{text.Mid(2, 3), "rao"},
                                                     {text.Mid(-4, 2), "ka"},
                                                     {text.Mid(99), ""},
                                                     {text.Left(-1), ""},
                                                     {text.Right(3), "oke"},
                                                     {text.Right(99), "karaoke"},
                                                     {CString(" \ta ").Trim(), "a"},
                                                     {CString("\xC9T").MakeLower(), "\xE9t"},
                                                     {CString(L"\u20AC"), "\x80"}};
    for (const auto& [actual, expected] : cases)
        EXPECT_EQ(actual, expected);
    EXPECT_EQ(text.Find('k', 1), 5);
    EXPECT_EQ(text.Find("k", 99), -1);
    // The seven characters end at index 7, the terminator, so 8 is out of range.
    EXPECT_FALSE(AfxCallGuarded([&] { text.GetAt(8); }));
}

TEST(String, MayBeItsOwnArgument)
{
    CString text = "ab";
    // Both string arguments point into the buffer being replaced, so it must stay readable until
    // "ab-007-ab" is complete.
    text.Format("%s-%03d-%s", text, 7, text.GetString());
    text += text;
    EXPECT_EQ(text.Replace("ab", "abab"), 4);
    EXPECT_EQ(text, "abab-007-abababab-007-abab");
    text = text.GetString() + 22;
    EXPECT_EQ(text, "abab");
}

TEST(String, LendsItsBufferAndSplits)
{
    CString text;
    std::strcpy(text.GetBuffer(20), ",a,,bc");
    // Takes the length from the terminator, since strcpy wrote the characters without the string
    // knowing.
    text.ReleaseBuffer();
    int position = 0;
    EXPECT_EQ(text.Tokenize(",", position), "a");
    EXPECT_EQ(text.Tokenize(",", position), "bc");
    EXPECT_EQ(text.Tokenize(",", position), "");
    EXPECT_EQ(position, -1);

    CString field;
    // Counts empty fields, unlike Tokenize: "", "a", "", "bc", so index 3 is the last.
    EXPECT_TRUE(AfxExtractSubString(field, text, 3, ','));
    EXPECT_EQ(field, "bc");
    EXPECT_FALSE(AfxExtractSubString(field, text, 4, ','));
}

} // namespace
