#include "editor/letter_case.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using Encoding = OrvikScriptEncoding;

TEST(LetterCase, CaseCommandsChangeTheLettersOfTheEncoding)
{
    struct Case {
        std::string text;
        Encoding encoding;
        std::string upper;
        std::string lower;
    };
    const Case cases[] = {
        // "été ÉTÉ"
        {"\xC3\xA9t\xC3\xA9 \xC3\x89T\xC3\x89", Encoding::Windows1252,
         "\xC3\x89T\xC3\x89 \xC3\x89T\xC3\x89", "\xC3\xA9t\xC3\xA9 \xC3\xA9t\xC3\xA9"},
        // The letters of Windows-1252 beyond Latin-1: S, Z and OE with
        // caron and ligature, and Y with diaeresis, whose capital is 0x9F.
        {"\xC5\xA1\xC5\xBE\xC5\x93\xC3\xBF", Encoding::Windows1252,
         "\xC5\xA0\xC5\xBD\xC5\x92\xC5\xB8", "\xC5\xA1\xC5\xBE\xC5\x93\xC3\xBF"},
        // Micro sign and sharp s have no capital in Windows-1252: they stay,
        // so the script can still be saved in its encoding.
        {"\xC2\xB5\xC3\x9F", Encoding::Windows1252, "\xC2\xB5\xC3\x9F", "\xC2\xB5\xC3\x9F"},
        // In UTF-8 the micro sign's capital is Greek mu.
        {"\xC2\xB5", Encoding::Utf8, "\xCE\x9C", "\xC2\xB5"},
        // Greek and Cyrillic in UTF-8 and UTF-16 scripts.
        {"\xCE\xB1\xCE\x92 \xD0\xB4\xD0\x96", Encoding::Utf8, "\xCE\x91\xCE\x92 \xD0\x94\xD0\x96",
         "\xCE\xB1\xCE\xB2 \xD0\xB4\xD0\xB6"},
        {"\xCE\xB1\xCE\x92", Encoding::Utf16LeBom, "\xCE\x91\xCE\x92", "\xCE\xB1\xCE\xB2"},
        // Digits, signs, NUL and bytes that are not UTF-8 stay as they are.
        {std::string("a1$\0\xFF", 5), Encoding::Utf8, std::string("A1$\0\xFF", 5),
         std::string("a1$\0\xFF", 5)},
        {"", Encoding::Utf8, "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.text));
        EXPECT_EQ(ChangeLetterCase(c.text, true, c.encoding), c.upper);
        EXPECT_EQ(ChangeLetterCase(c.text, false, c.encoding), c.lower);
    }
}

TEST(LetterCase, SearchIgnoringCaseMatchesLettersBeyondAscii)
{
    // "été ÉTÉ Été" with the byte offsets 0, 6 and 12 of its words.
    const std::string text = "\xC3\xA9t\xC3\xA9 \xC3\x89T\xC3\x89 \xC3\x89t\xC3\xA9";
    const std::string e_acute = "\xC3\xA9";
    struct Case {
        std::string needle;
        std::size_t from;
        std::size_t limit;
        int start; // -1: no match
        std::size_t end;
    };
    const Case cases[] = {
        {e_acute, 0, text.size(), 0, 2},
        {e_acute, 1, text.size(), 3, 5},
        {e_acute, 5, text.size(), 6, 8},
        {"\xC3\x89T\xC3\x89", 0, text.size(), 0, 5},
        {"\xC3\xA9t\xC3\xA9", 1, text.size(), 6, 11},
        // The match must end by the limit.
        {"\xC3\xA9t\xC3\xA9", 1, 10, -1, 0},
        // Backwards: the last match before `from`, ending by it.
        {e_acute, text.size(), 0, 15, 17},
        {e_acute, 16, 0, 12, 14},
        {"\xC3\xA9t\xC3\xA9", 12, 0, 6, 11},
        {"\xC3\xA9t\xC3\xA9", 10, 0, 0, 5},
        {"\xC3\xA9t\xC3\xA9", 10, 1, -1, 0},
        // Final sigma, small sigma and capital sigma are one letter.
        {"\xCF\x83", 0, text.size(), -1, 0},
        {"x", 0, text.size(), -1, 0},
        {"", 0, text.size(), -1, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.needle) + " " + std::to_string(c.from) + " " +
                     std::to_string(c.limit));
        const auto match = FindIgnoringCase(text, c.needle, c.from, c.limit, {});
        ASSERT_EQ(match.has_value(), c.start >= 0);
        if (match) {
            EXPECT_EQ(match->start, static_cast<std::size_t>(c.start));
            EXPECT_EQ(match->end, c.end);
        }
    }
    const std::string greek = "\xCE\xA3\xCF\x83\xCF\x82";
    EXPECT_EQ(FindIgnoringCase(greek, "\xCF\x82", 1, greek.size(), {})->start, 2u);
    EXPECT_EQ(FindIgnoringCase(greek, "\xCF\x83\xCF\x83\xCF\x83", 0, greek.size(), {})->end, 6u);

    // The caller's rule may refuse a match (a whole word, say).
    const auto third = FindIgnoringCase(text, e_acute, 0, text.size(),
                                        [](std::size_t start, std::size_t) { return start > 10; });
    ASSERT_TRUE(third);
    EXPECT_EQ(third->start, 12u);
}

} // namespace
