#include "editor/html_writer.h"

#include <gtest/gtest.h>
#include <wx/fileconf.h>

#include <cstring>
#include <string>
#include <vector>

#include "support/test_env.h"

namespace {

const char kHeader[] =
    "<html>\r\n <head>\r\n"
    "   <meta http-equiv=\"Content-Type\" content=\"text/html; charset=utf-8\">\r\n"
    "   <title>t</title>\r\n </head>\r\n"
    " <body bgcolor=\"#FFFFFF\" text=\"#000000\">  <font face=\"f\">\r\n";
const char kFooter[] = "  </font>\r\n </body>\r\n</html>\r\n";

std::string Render(std::string_view text, std::vector<int> styles, bool numbers = true,
                   const wxArrayString& attributes = wxArrayString())
{
    OrvikHtmlWriter writer(text, [styles](size_t pos) { return styles.at(pos); });
    writer.SetFont("face=\"f\"");
    writer.SetTitle("t");
    writer.SetLineNumbers(numbers);
    wxArrayString list = attributes;
    if (list.empty())
        for (int i = 0; i < 40; ++i)
            list.push_back(wxString::Format("c%d", i));
    writer.SetStyles(list);
    writer.Build();
    return writer.GetHtml();
}

} // namespace

TEST(HtmlWriter, TwoLinesWithWindowsLineEnds)
{
    // ";c" is a comment (style 1), "Name" a function (5), the string (2).
    const std::string text = ";c\r\nName \"x\"";
    const std::vector<int> styles = {1, 1, 1, 1, 5, 5, 5, 5, 0, 2, 2, 2};
    const std::string number1 = "<font c33><b>&nbsp;&nbsp;&nbsp;1&nbsp;</b></font>";
    const std::string number2 = "<font c33><b>&nbsp;&nbsp;&nbsp;2&nbsp;</b></font>";
    EXPECT_EQ(kHeader + number1 + "<font c1>;c</font><br>\r\n" + number2 +
                  "<font c5>Name</font><font c0>&nbsp;</font><font c2>&quot;x&quot;</font>" +
                  kFooter,
              Render(text, styles));
}

TEST(HtmlWriter, EveryKindOfLineEndEndsALine)
{
    const std::string number1 = "<font c33><b>&nbsp;&nbsp;&nbsp;1&nbsp;</b></font>";
    const std::string number2 = "<font c33><b>&nbsp;&nbsp;&nbsp;2&nbsp;</b></font>";
    const std::string number3 = "<font c33><b>&nbsp;&nbsp;&nbsp;3&nbsp;</b></font>";
    const std::string two_lines = kHeader + number1 + "<font c0>a</font><br>\r\n" + number2 +
                                  "<font c0>b</font>" + kFooter;
    for (const char* text : {"a\rb", "a\nb", "a\r\nb"}) {
        SCOPED_TRACE(testing::PrintToString(text));
        EXPECT_EQ(two_lines, Render(text, std::vector<int>(strlen(text), 0)));
    }
    // LF CR is two line ends, CR CR LF too; an empty line still has its number.
    const std::string three_lines = kHeader + number1 + "<font c0>a</font><br>\r\n" + number2 +
                                    "<br>\r\n" + number3 + "<font c0>b</font>" + kFooter;
    for (const char* text : {"a\n\rb", "a\r\r\nb", "a\n\nb"}) {
        SCOPED_TRACE(testing::PrintToString(text));
        EXPECT_EQ(three_lines, Render(text, std::vector<int>(strlen(text), 0)));
    }
}

TEST(HtmlWriter, CharactersHtmlForbidsShowAsTheReplacementCharacter)
{
    const std::string replacement = "\xEF\xBF\xBD";
    struct Case {
        std::string text;
        std::string shown;
    };
    const Case cases[] = {
        // NUL, the other C0 controls and DEL.
        {std::string("N\0a", 3), "N" + replacement + "a"},
        {"\x01\x1B\x7F", replacement + replacement + replacement},
        // The C1 controls that stand for Windows-1252's undefined bytes.
        {"\xC2\x81\xC2\x8D\xC2\x8F\xC2\x90\xC2\x9D", std::string() + replacement + replacement +
                                                           replacement + replacement + replacement},
        // Noncharacters.
        {"\xEF\xB7\x90\xEF\xBF\xBE\xF4\x8F\xBF\xBF", replacement + replacement + replacement},
        // Bytes that are no UTF-8: each one on its own.
        {"a\xFF\xC3(b", "a" + replacement + replacement + "(b"},
        // Form feeds and every other character stay.
        {"\f\xC2\xA0\xE2\x82\xAC\xF0\x9F\x98\x80", "\f\xC2\xA0\xE2\x82\xAC\xF0\x9F\x98\x80"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.text));
        EXPECT_EQ(std::string(kHeader) + "<font c0>" + c.shown + "</font>" + kFooter,
                  Render(c.text, std::vector<int>(c.text.size(), 0), false));
    }
}

TEST(HtmlWriter, EdgeCases)
{
    // An empty last line after the final line feed gets no number.
    const std::string html = Render("a\n", {0, 0});
    EXPECT_EQ(std::string::npos, html.find("2&nbsp;"));
    // Markup characters in the script are escaped.
    EXPECT_EQ(std::string(kHeader) + "<font c0>&lt;b&gt;&amp;</font>" + kFooter,
              Render("<b>&", {0, 0, 0, 0}, false));
    // A style beyond the list gets a tag without attributes.
    EXPECT_EQ(std::string(kHeader) + "<font>x</font>" + kFooter, Render("x", {45}, false));
}

TEST(HtmlWriter, TabsBecomeTheBlanksToTheirStop)
{
    const std::string blank = "&nbsp;";
    auto blanks = [&blank](int n) {
        std::string text;
        for (int i = 0; i < n; ++i)
            text += blank;
        return text;
    };
    const struct {
        std::string text;
        int tab_width;
        std::string shown;
    } cases[] = {
        {"\tx", 4, blanks(4) + "x"},
        {"ab\tx", 4, "ab" + blanks(2) + "x"},
        {"abcd\tx", 4, "abcd" + blanks(4) + "x"},
        {"a\t\tx", 3, "a" + blanks(2) + blanks(3) + "x"},
        {"a b\tx", 8, "a" + blank + "b" + blanks(5) + "x"},
        // A character counts once, whatever its bytes.
        {"\xC3\xA9\tx", 4, "\xC3\xA9" + blanks(3) + "x"},
        // And a wide one twice, as it shows.
        {"\xE6\x97\xA5\tx", 4, "\xE6\x97\xA5" + blanks(2) + "x"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.text));
        OrvikHtmlWriter writer(c.text, [](size_t) { return 0; });
        writer.SetStyles(wxArrayString(1, wxString("c0")));
        writer.SetTabWidth(c.tab_width);
        writer.Build();
        const std::string& html = writer.GetHtml();
        const std::string body = "<font c0>" + c.shown + "</font>";
        EXPECT_NE(std::string::npos, html.find(body)) << html;
    }
    // Each line counts from its own start.
    OrvikHtmlWriter writer("abc\n\tx", [](size_t) { return 0; });
    writer.SetStyles(wxArrayString(1, wxString("c0")));
    writer.SetTabWidth(4);
    writer.Build();
    EXPECT_NE(std::string::npos, writer.GetHtml().find("<font c0>" + blanks(4) + "x</font>"));
}

TEST(HtmlWriter, TitleIsEscaped)
{
    OrvikHtmlWriter writer("", [](size_t) { return 0; });
    writer.SetTitle("/tmp/<a&b>\"c\".nsi");
    writer.Build();
    EXPECT_NE(std::string::npos,
              writer.GetHtml().find("<title>/tmp/&lt;a&amp;b&gt;&quot;c&quot;.nsi</title>"));
}

TEST(HtmlWriter, PageColoursAreTheEditorsFromTheSettingsOrTheStyleTable)
{
    wxFileConfig config("t", "t", orvik_test::TestFolder() + "/work/c.conf", wxString(),
                        wxCONFIG_USE_LOCAL_FILE);
    config.SetExpandEnvVars(false);
    // With nothing stored, the style table's defaults, as the editor shows
    // them.
    wxArrayString styles = PageStyleAttributes(&config);
    ASSERT_EQ(40u, styles.size());
    const struct {
        std::vector<int> styles;
        const char* colour;
    } defaults[] = {
        {{0, 19, 20, 31, 32, 34, 39}, "#000000"},
        {{1, 18}, "#006633"},
        {{2, 3, 4}, "#999999"},
        {{5, 9, 10, 11, 12, 15, 16, 17}, "#0033CC"},
        {{6, 13}, "#CC3300"},
        {{7}, "#FF9900"},
        {{8}, "#CC33CC"},
        {{14}, "#808080"},
        {{33}, "#000000"},
    };
    for (const auto& d : defaults)
        for (int style : d.styles)
            EXPECT_EQ(wxString("color=\"") + d.colour + "\"", styles[style]) << style;

    config.Write("/Preferences/Colors/DefaultFore", "#111111");
    config.Write("/Preferences/Colors/CommentFore", "#006633");
    config.Write("/Preferences/Colors/FunctionFore", "#0033cc");
    config.Write("/Preferences/Colors/StringFore", "\"><script>");
    config.Write("/Preferences/Colors/NumbersFore", "#FFFFFF"); // the fold markers' colour
    config.Write("/Preferences/Colors/FoldingFore", "#808080"); // numbers in the editor
    config.Write("/Preferences/Colors/LineNumbersFore", "#123456");
    styles = PageStyleAttributes(&config);
    EXPECT_EQ("color=\"#111111\"", styles[0]);
    EXPECT_EQ("color=\"#111111\"", styles[20]);
    EXPECT_EQ("color=\"#006633\"", styles[1]);
    EXPECT_EQ("color=\"#006633\"", styles[18]);
    // Any stored text is read as the editor reads it, and the page stays a
    // page: only "#" and six digits reach it.
    EXPECT_EQ("color=\"#C00000\"", styles[2]);
    EXPECT_EQ("color=\"#C00000\"", styles[4]);
    for (int s : {5, 9, 10, 11, 12, 15, 16, 17})
        EXPECT_EQ("color=\"#0033CC\"", styles[s]) << s;
    EXPECT_EQ("color=\"#808080\"", styles[14]);
    EXPECT_EQ("color=\"#123456\"", styles[33]);
}

// A large page is built in one pass over the styles, read block by block,
// and handed on in pieces that make up the same page: a character whose bytes
// straddle the end of a block takes its lead byte's style, and every block is
// read once, in order.
TEST(HtmlWriter, LargePageInOnePassAndInPieces)
{
    constexpr size_t kBlock = 256 * 1024;
    const size_t lead = 5 * kBlock - 1;
    std::string text(lead, 'a');
    text += "\xC3\xA9" "bbb";
    const auto style_at = [lead](size_t pos) { return pos < lead ? 1 : pos <= lead + 1 ? 2 : 3; };
    std::vector<std::pair<size_t, size_t>> reads;
    OrvikHtmlWriter writer(text, [&](size_t start, size_t count, unsigned char* styles) {
        reads.emplace_back(start, count);
        for (size_t i = 0; i < count; ++i)
            styles[i] = static_cast<unsigned char>(style_at(start + i));
    });
    writer.SetFont("face=\"f\"");
    writer.SetTitle("t");
    wxArrayString list;
    for (int i = 0; i < 40; ++i)
        list.push_back(wxString::Format("c%d", i));
    writer.SetStyles(list);
    std::vector<std::string> pieces;
    ASSERT_TRUE(writer.Build([&pieces](std::string_view piece) {
        pieces.emplace_back(piece);
        return true;
    }));
    EXPECT_GT(pieces.size(), 1u);
    std::string page;
    for (const std::string& piece : pieces)
        page += piece;
    EXPECT_EQ(kHeader + std::string("<font c1>") + std::string(lead, 'a') +
                  "</font><font c2>\xC3\xA9</font><font c3>bbb</font>" + kFooter,
              page);
    // One pass: no byte's style read twice, block after block to the end.
    size_t next = 0;
    for (const auto& [start, count] : reads) {
        EXPECT_LE(next, start);
        EXPECT_LE(count, kBlock);
        next = start + count;
    }
    EXPECT_EQ(text.size(), next);

    // The caller's turns come every few kilobytes of text, in order, and
    // change nothing of the page.
    std::vector<size_t> turns;
    writer.SetTurn([&turns](size_t done) { turns.push_back(done); });
    std::string turned;
    ASSERT_TRUE(writer.Build([&turned](std::string_view piece) {
        turned += piece;
        return true;
    }));
    EXPECT_EQ(page, turned);
    ASSERT_GE(turns.size(), text.size() / (32 * 1024));
    size_t before = 0;
    for (const size_t done : turns) {
        EXPECT_LT(before, done);
        EXPECT_LE(done - before, 32u * 1024);
        before = done;
    }
    EXPECT_LE(text.size() - before, 32u * 1024);

    // A sink that refuses stops the page.
    int calls = 0;
    EXPECT_FALSE(writer.Build([&calls](std::string_view) {
        ++calls;
        return false;
    }));
    EXPECT_EQ(1, calls);
}

// Line numbers of any width read as the format gives them.
TEST(HtmlWriter, LineNumbersBeyondFourDigits)
{
    std::string text;
    for (int line = 0; line < 12345; ++line)
        text += "x\n";
    const std::string html = Render(text, std::vector<int>(text.size(), 0));
    for (const int number : {1, 999, 10000, 12345}) {
        OrvikHtmlWriter single("", [](size_t) { return 0; });
        wxArrayString list;
        for (int i = 0; i < 40; ++i)
            list.push_back(wxString::Format("c%d", i));
        single.SetStyles(list);
        single.SetLineNumbers(true);
        single.WriteLineNumber(number, 4);
        EXPECT_NE(std::string::npos, html.find(single.GetHtml() + "<font c0>x</font><br>"))
            << number;
    }
}
