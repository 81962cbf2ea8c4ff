// The plate's text as printed, though long lines are shown cut into display
// lines by inserted breaks.
#include "compiler/plate_text.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// The text with a break inserted before each '|' of the pattern, and the
// breaks' positions.
struct Shown {
    std::string text;
    std::vector<std::size_t> breaks;
};

Shown Show(const std::string& pattern)
{
    Shown shown;
    for (const char c : pattern) {
        if (c == '|') {
            shown.breaks.push_back(shown.text.size());
            shown.text += '\n';
        } else {
            shown.text += c;
        }
    }
    return shown;
}

} // namespace

TEST(PlateText, TextWithoutBreaksIsTheOutputAsPrinted)
{
    const Shown shown = Show("ab|cd|ef\ngh");
    EXPECT_EQ("abcdef\ngh", TextWithoutBreaks(shown.text, shown.breaks, 0, shown.text.size()));
    EXPECT_EQ("bcd", TextWithoutBreaks(shown.text, shown.breaks, 1, 6));
    // A range that starts or ends on a break leaves it out too.
    EXPECT_EQ("cd", TextWithoutBreaks(shown.text, shown.breaks, 2, 5));
    EXPECT_EQ("", TextWithoutBreaks(shown.text, shown.breaks, 4, 4));
    EXPECT_EQ("", TextWithoutBreaks(shown.text, shown.breaks, 6, 2));
}

TEST(PlateText, WholeWordsAreJudgedAcrossBreaks)
{
    struct Case {
        const char* pattern;
        std::size_t start; // in the shown text
        std::size_t end;
        bool whole;
    };
    const Case cases[] = {
        {"foo bar", 4, 7, true},
        {"foo|bar", 4, 7, false}, // "foobar" as printed
        {"foo|bar", 0, 3, false},
        {"foo| bar", 0, 3, true},
        {"foo |bar", 5, 8, true},
        {"x.|foo", 3, 6, true},               // punctuation before it
        {"fo|o bar", 0, 4, true},             // the word runs across the break
        {"d\xc3\xa9|j\xc3\xa0", 0, 3, false}, // letters beyond ASCII are word characters
        {"a  b", 1, 2, false},                // blanks are no word
    };
    for (const Case& c : cases) {
        const Shown shown = Show(c.pattern);
        EXPECT_EQ(c.whole, IsWholeWordAsPrinted(shown.text, shown.breaks, c.start, c.end))
            << c.pattern << " " << c.start;
    }
}

TEST(PlateText, MatchesAcrossABreakAreFound)
{
    struct Case {
        const char* pattern;
        const char* needle;
        bool match_case;
        bool whole_word;
        bool first;
        long start; // -1: none across the first break
        long end;
    };
    const Case cases[] = {
        {"the need|le here", "needle", false, false, true, 4, 11},
        {"the NEED|le here", "needle", false, false, true, 4, 11},
        {"the NEED|le here", "needle", true, false, true, -1, 0},
        {"the needle| here", "needle", false, false, true, -1, 0}, // before it, not across
        {"the |needle here", "needle", false, false, true, -1, 0},
        {"xneed|le", "needle", false, true, true, -1, 0}, // not a whole word
        {"a need|le.", "needle", false, true, true, 2, 9},
        {"aa|aa", "aaa", false, false, true, 0, 4},
        {"aa|aa", "aaa", false, false, false, 1, 5},
        {"aa|aa", "aaa", true, false, false, 1, 5},
        // Letters beyond ASCII in either case, and cut between characters.
        {"x \xc3\x84\xc3\x96|\xc3\x9c y", "\xc3\xa4\xc3\xb6\xc3\xbc", false, false, true, 2, 9},
        // A match never reaches past the next break.
        {"ab|c|d", "abcd", false, false, true, -1, 0},
    };
    for (const Case& c : cases) {
        const Shown shown = Show(c.pattern);
        OrvikBreakSearch search;
        search.needle = c.needle;
        search.match_case = c.match_case;
        search.whole_word = c.whole_word;
        search.first = c.first;
        const auto match = FindAcrossBreak(shown.text, shown.breaks, shown.breaks[0], search);
        if (c.start < 0) {
            EXPECT_FALSE(match.has_value()) << c.pattern << " " << c.needle;
            continue;
        }
        ASSERT_TRUE(match.has_value()) << c.pattern << " " << c.needle;
        EXPECT_EQ(static_cast<std::size_t>(c.start), match->start) << c.pattern;
        EXPECT_EQ(static_cast<std::size_t>(c.end), match->end) << c.pattern;
    }
    // Only within the range asked for.
    const Shown shown = Show("aa|aa");
    OrvikBreakSearch search;
    search.needle = "aaa";
    search.min_start = 1;
    EXPECT_EQ(1u, FindAcrossBreak(shown.text, shown.breaks, 2, search)->start);
    search.min_start = 0;
    search.max_end = 4;
    search.first = false;
    EXPECT_EQ(0u, FindAcrossBreak(shown.text, shown.breaks, 2, search)->start);
    search.max_end = 3;
    EXPECT_FALSE(FindAcrossBreak(shown.text, shown.breaks, 2, search).has_value());
}
