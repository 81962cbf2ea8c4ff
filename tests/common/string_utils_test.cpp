/*
 * Table-driven tests for the string helpers: splitting text on a separator, finding the first or
 * last occurrence of a pattern, lowercasing only ASCII capitals, and finding and rewriting lone
 * carriage returns. Each case is written as UTF-8 literals. It is turned into wxString on the way
 * in, and back into UTF-8 bytes where a result is compared, so the expectations stay plain byte
 * strings.
 */
#include "common/string_utils.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// Turns each piece back into UTF-8 bytes so the result compares directly with a case's std::string
// list, and gtest can print both sides readably on failure.
std::vector<std::string> Pieces(const wxArrayString& array)
{
    std::vector<std::string> out;
    for (const wxString& piece : array)
        out.push_back(piece.utf8_string());
    return out;
}

// In every row, k separators give k + 1 pieces with empty pieces kept: empty text gives one empty
// piece, and a trailing separator gives a trailing empty piece. Matching runs left to right, so
// "a<<>b" split on "<>" leaves the extra '<' in the first piece. An empty separator leaves the
// text whole.
TEST(SplitString, Pieces)
{
    struct Case {
        const char* text;
        const char* separator;
        std::vector<std::string> pieces;
    };
    const Case cases[] = {
        {"a|b||c|", "|", {"a", "b", "", "c", ""}},
        {"", "|", {""}},
        {"|", "|", {"", ""}},
        {"abc", "|", {"abc"}},
        {"12|C:\\x y\\a.nsi", "|", {"12", "C:\\x y\\a.nsi"}},
        {"English;German;", ";", {"English", "German", ""}},
        {"*.txt;*.ini", ";", {"*.txt", "*.ini"}},
        {"a<>b<>", "<>", {"a", "b", ""}},
        {"a<<>b", "<>", {"a<", "b"}},
        {"\xc3\xa9|\xc3\xbc", "|", {"\xc3\xa9", "\xc3\xbc"}},
        {"a|b", "", {"a|b"}},
        {"", "", {""}},
    };
    // The text and separator are streamed after the check so a failure names its row.
    for (const Case& c : cases)
        EXPECT_EQ(Pieces(SplitString(wxString::FromUTF8(c.text), wxString::FromUTF8(c.separator))),
                  c.pieces)
            << c.text << " / " << c.separator;
}

// With last set, the result is the start of the final match found by a left-to-right scan that
// resumes after each match. For "aaa" and "aa" the scan matches at 0 and resumes at 2, where only
// one character is left, so the answer is 0, not 1. An empty pattern gives -1 either way. The
// index counts characters, not bytes, so the last row expects 4 even though two multi-byte
// sequences come first.
TEST(FindSubstring, Occurrences)
{
    struct Case {
        const char* text;
        const char* pattern;
        bool case_sensitive;
        bool last;
        int index;
    };
    const Case cases[] = {
        {"x at y at z", " at ", true, false, 1},
        {"x at y at z", " at ", true, true, 6},
        {"x at y at z", " on ", true, false, -1},
        {"x at y at z", " on ", true, true, -1},
        {"x AT y at z", " at ", true, false, 6},
        {"x AT y at z", " at ", false, false, 1},
        {"x at y AT z", " at ", false, true, 6},
        {"x at y AT z", " At ", true, true, -1},
        // Occurrences do not overlap: the second "aa" of "aaa" is not seen.
        {"aaa", "aa", true, true, 0},
        {"aaaa", "aa", true, true, 2},
        {"abc", "abc", true, true, 0},
        {"ab", "abc", true, false, -1},
        {"", "a", true, false, -1},
        {"abc", "", true, false, -1},
        {"abc", "", false, true, -1},
        {"\xc3\xa9t\xc3\xa9 error", "error", true, false, 4},
    };
    for (const Case& c : cases)
        EXPECT_EQ(FindSubstring(wxString::FromUTF8(c.text), wxString::FromUTF8(c.pattern),
                                c.case_sensitive, c.last),
                  c.index)
            << c.text << " / " << c.pattern << " case " << c.case_sensitive << " last " << c.last;
}

} // namespace

// Only A to Z change. Multi-byte characters around an ASCII 'I' pass through byte for byte while
// that 'I' is lowered.
TEST(AsciiLower, OnlyTheAsciiCapitalsChange)
{
    struct Case {
        const char* text;
        const char* lower;
    };
    const Case cases[] = {
        {"SectionIn", "sectionin"},
        {"!IFDEF x_Y-9", "!ifdef x_y-9"},
        {"", ""},
        // Other letters stay as they are: NSIS names are ASCII.
        {"\xc3\x89"
         "I\xc4\xb0",
         "\xc3\x89"
         "i\xc4\xb0"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(AsciiLower(wxString::FromUTF8(c.text)).utf8_string(), c.lower) << c.text;
}

// A carriage return ends a line alone unless a line feed follows it, in the
// text or as the byte after it.
TEST(LoneCarriageReturn, FoundAndTurnedIntoLineFeeds)
{
    // next is the byte that follows the buffer, which decides whether a carriage return at the
    // very end is lone. As_line_feeds has the same length as bytes in every row, since each lone
    // carriage return becomes exactly one line feed. Trace of "\r\r\n\n\r": the first CR is
    // followed by a CR, so it is lone and changes. The second CR is followed by LF and stays. The
    // final CR meets next '\0', so it is lone and changes, giving "\n\r\n\n\n".
    const struct {
        std::string bytes;
        char next;
        bool lone;
        std::string as_line_feeds;
    } cases[] = {
        {"", '\0', false, ""},
        {"a\nb\r\nc", '\0', false, "a\nb\r\nc"},
        {"a\rb", '\0', true, "a\nb"},
        {"a\r", '\0', true, "a\n"},
        {"a\r", '\n', false, "a\r"},
        {"a\r", 'b', true, "a\n"},
        {"\r\r\n\n\r", '\0', true, "\n\r\n\n\n"},
        {std::string("\r\0\r\n", 4), '\0', true, std::string("\n\0\r\n", 4)},
    };
    for (const auto& c : cases) {
        // PrintToString escapes the control bytes, and next is printed as a number because it is
        // often NUL.
        SCOPED_TRACE(::testing::PrintToString(c.bytes) + " next " + std::to_string(int(c.next)));
        EXPECT_EQ(c.lone, HasLoneCarriageReturn(c.bytes, c.next));
        // The conversion works in place, so it runs on a copy to keep the row unchanged. The row
        // holding an embedded NUL is built with an explicit length, so that byte is part of the
        // data and a CR before it still counts as lone.
        std::string bytes = c.bytes;
        LoneCarriageReturnsToLineFeeds(bytes, c.next);
        EXPECT_EQ(c.as_line_feeds, bytes);
    }
}
