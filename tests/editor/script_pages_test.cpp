#include "editor/script_pages.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

// The rows of a text as "line[begin,end)" with "+" for a continued row.
std::string Rows(std::string_view text, int columns, int tab_width)
{
    OrvikRowCutter cutter(text, columns, tab_width);
    std::string rows;
    OrvikPrintRow row;
    while (cutter.Next(&row)) {
        rows += std::to_string(row.line) + (row.first ? "" : "+") + "[" +
                std::to_string(row.begin) + "," + std::to_string(row.end) + ") ";
    }
    return rows;
}

// What a row shows, its runs joined, each run at its cell ("@cell:").
std::string Shown(std::string_view text, const OrvikPrintRow& row, int columns, int tab_width,
                  const std::vector<int>& styles = {})
{
    std::string shown;
    const auto style_at = [&styles](std::size_t pos) {
        return pos < styles.size() ? styles[pos] : 0;
    };
    for (const OrvikPrintRun& run : RowRuns(text, row, columns, tab_width, style_at))
        shown += "@" + std::to_string(run.cell) + ":" + run.text;
    return shown;
}

// Every row of the text as it shows, one row per entry.
std::vector<std::string> ShownRows(std::string_view text, int columns, int tab_width)
{
    std::vector<std::string> rows;
    OrvikRowCutter cutter(text, columns, tab_width);
    OrvikPrintRow row;
    while (cutter.Next(&row)) {
        std::string shown;
        for (const OrvikPrintRun& run :
             RowRuns(text, row, columns, tab_width, [](std::size_t) { return 0; }))
            shown += run.text;
        rows.push_back(shown);
    }
    return rows;
}

} // namespace

TEST(ScriptPages, RowsOfLinesAndLineEnds)
{
    const struct {
        std::string text;
        int columns;
        const char* rows;
    } cases[] = {
        {"", 10, ""},
        {"abc", 10, "0[0,3) "},
        // CR, LF and CR LF each end a line; an empty line has its row, the
        // empty last line after a final line end has none.
        {"ab\ncd\r\nef\rgh", 10, "0[0,2) 1[3,5) 2[7,9) 3[10,12) "},
        {"a\n\nb\n", 10, "0[0,1) 1[2,2) 2[3,4) "},
        {"\n", 10, "0[0,0) "},
        // A long line goes on in rows of its own: after a blank where it
        // has one, else where the row is full.
        {"abcdefghij", 4, "0[0,4) 0+[4,8) 0+[8,10) "},
        {"one two three", 6, "0[0,4) 0+[4,8) 0+[8,13) "},
        {"Name \"a b c\"", 5, "0[0,5) 0+[5,10) 0+[10,12) "},
        {"ab cdefghij", 4, "0[0,3) 0+[3,7) 0+[7,11) "},
        // A blank just past the row's end hangs there.
        {"abcd efgh", 4, "0[0,5) 0+[5,9) "},
        {"abcd \nx", 4, "0[0,5) 1[6,7) "},
        // A row filled exactly is no reason for an empty one after it.
        {"abcd\nxy", 4, "0[0,4) 1[5,7) "},
        {"abcd", 4, "0[0,4) "},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.text));
        EXPECT_EQ(c.rows, Rows(c.text, c.columns, 4));
    }
}

TEST(ScriptPages, TabsExpandFromTheirColumnInTheLine)
{
    const struct {
        std::string text;
        int columns;
        int tab_width;
        std::vector<std::string> rows;
    } cases[] = {
        {"\tNop", 20, 4, {"    Nop"}},
        {"a\tb", 20, 4, {"a   b"}},
        {"abcd\tb", 20, 4, {"abcd    b"}},
        {"ab\tc\td", 20, 3, {"ab c  d"}},
        {"a\tb", 20, 8, {"a       b"}},
        // Every line counts from its own start.
        {"abc\n\tx", 20, 4, {"abc", "    x"}},
        // A tab at a row's end fills that row; the text goes on in the next.
        {"abc\tdef", 4, 8, {"abc ", "def"}},
        // Tab stops stay those of the whole line in a continued row.
        {"abcdef\tg", 4, 4, {"abcd", "ef  ", "g"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.text));
        EXPECT_EQ(c.rows, ShownRows(c.text, c.columns, c.tab_width));
    }
}

TEST(ScriptPages, EveryCharacterIsOnSomeRow)
{
    const std::string words =
        "DetailPrint \"" + std::string(300, 'x') + "\" ; " + std::string(50, 'y') + " end";
    const std::string utf8 = "Caption \"" + std::string(40, 'a') + "\xC3\xA9t\xC3\xA9 " +
                             "\xE2\x82\xAC\xF0\x9F\x98\x80" + std::string(40, 'b') + "\"";
    for (const std::string& line : {words, utf8, std::string(1000, 'z')}) {
        for (int columns : {1, 7, 80}) {
            SCOPED_TRACE(columns);
            std::string joined;
            for (const std::string& row : ShownRows(line, columns, 4))
                joined += row;
            EXPECT_EQ(line, joined);
        }
    }
}

TEST(ScriptPages, WideAndUnshowableCharacters)
{
    // Three wide characters of two cells each in rows of five cells: the
    // third does not fit after two.
    const std::string wide = "\xE6\x97\xA5\xE6\x9C\xAC\xE8\xAA\x9E";
    EXPECT_EQ("0[0,6) 0+[6,9) ", Rows(wide, 5, 4));
    // A character wider than a row still has a row.
    EXPECT_EQ("0[0,3) 0+[3,6) 0+[6,9) ", Rows(wide, 1, 4));
    // A wide character stands in a run of its own, at its cell.
    const std::string wide_and_narrow = wide + "ab";
    OrvikRowCutter cutter(wide_and_narrow, 20, 4);
    OrvikPrintRow row;
    ASSERT_TRUE(cutter.Next(&row));
    EXPECT_EQ("@0:\xE6\x97\xA5@2:\xE6\x9C\xAC@4:\xE8\xAA\x9E@6:ab",
              Shown(wide_and_narrow, row, 20, 4));

    // NUL, controls, form feeds and stray bytes show as U+FFFD, one cell
    // each; a stray byte is replaced on its own.
    const std::string replacement = "\xEF\xBF\xBD";
    const std::string odd = std::string("a\0b", 3) + "\x01\f\xC3(\xFF";
    cutter = OrvikRowCutter(odd, 20, 4);
    ASSERT_TRUE(cutter.Next(&row));
    EXPECT_EQ(odd.size(), row.end);
    EXPECT_EQ("@0:a" + replacement + "b" + replacement + replacement + replacement + "(" +
                  replacement,
              Shown(odd, row, 20, 4));
}

TEST(ScriptPages, RunsFollowTheStyles)
{
    const std::string text = "Name \"x\"";
    const std::vector<int> styles = {5, 5, 5, 5, 0, 2, 2, 2};
    OrvikRowCutter cutter(text, 20, 4);
    OrvikPrintRow row;
    ASSERT_TRUE(cutter.Next(&row));
    const std::vector<OrvikPrintRun> runs =
        RowRuns(text, row, 20, 4, [&styles](std::size_t pos) { return styles[pos]; });
    ASSERT_EQ(3u, runs.size());
    const struct {
        int cell;
        int style;
        const char* text;
    } expected[] = {{0, 5, "Name"}, {4, 0, " "}, {5, 2, "\"x\""}};
    for (std::size_t i = 0; i < runs.size(); ++i) {
        EXPECT_EQ(expected[i].cell, runs[i].cell) << i;
        EXPECT_EQ(expected[i].style, runs[i].style) << i;
        EXPECT_EQ(expected[i].text, runs[i].text) << i;
    }
}

TEST(ScriptPages, PagesStartWhereTheirRowsDo)
{
    // Ten rows: a short line, one of four rows, then five short ones.
    std::string text = "a\n" + std::string(14, 'b') + "\nc\n";
    for (int i = 0; i < 4; ++i)
        text += "d\n";
    ASSERT_EQ(10, static_cast<int>(ShownRows(text, 4, 4).size()));
    const struct {
        int rows_per_page;
        std::size_t pages;
    } cases[] = {{1, 10}, {3, 4}, {5, 2}, {10, 1}, {11, 1}, {0, 10}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.rows_per_page);
        const auto pages = PaginateRows(text, 4, 4, c.rows_per_page);
        ASSERT_EQ(c.pages, pages.size());
        // From each page's start the cutter gives the rows a walk from the
        // top gives there.
        OrvikRowCutter walk(text, 4, 4);
        for (std::size_t page = 0; page < pages.size(); ++page) {
            OrvikRowCutter from(text, 4, 4);
            from.Seek(pages[page]);
            for (int i = 0; i < std::max(c.rows_per_page, 1); ++i) {
                OrvikPrintRow expected;
                OrvikPrintRow row;
                const bool more = walk.Next(&expected);
                ASSERT_EQ(more, from.Next(&row));
                if (!more)
                    break;
                EXPECT_EQ(expected.begin, row.begin);
                EXPECT_EQ(expected.line, row.line);
                EXPECT_EQ(expected.first, row.first);
                EXPECT_EQ(expected.column, row.column);
            }
        }
    }
    // An empty script still prints one page.
    EXPECT_EQ(1u, PaginateRows("", 80, 4, 50).size());
}
