/*
 * Tests OrvikApiFile, which reads an API text file into lines, command words and call tips. Load
 * drops empty lines and line ends but keeps a lone CR at the end of the file. An entry is an
 * unindented line of more than one word; its first word joins the keyword string. A call tip is
 * built from the entry and the space-indented lines that follow it. A load that fails keeps the
 * previous content, while a load that succeeds, even of an empty file, replaces all of it.
 */
#include "editor/api_file.h"
#include "support/root_guard.h"
#include "support/test_env.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <sys/stat.h>
#include <vector>

namespace {

using orvik_test::TestFolder;
using orvik_test::WriteFileBytes;

std::vector<std::string> Utf8(const wxArrayString& lines)
{
    std::vector<std::string> out;
    for (const wxString& line : lines)
        out.push_back(line.utf8_string());
    return out;
}

// Entries with continuation lines, CR LF and bare LF line ends, empty lines,
// a lone word, a tab-indented line and a last line without its line end.
const char kApiText[] = "MessageBox mb_option_list messagebox_text [/SD return]\n"
                        "  MB_OK|MB_OKCANCEL MB_ICONEXCLAMATION|MB_ICONINFORMATION\n"
                        " MB_ICONEXCLAMATION|MB_ICONSTOP\n"
                        "\r\n"
                        "Abort [user_message]\r\n"
                        "LoneWord\n"
                        " continues the lone word\n"
                        "\tTabbed line\n"
                        " after the tab\n"
                        "\n"
                        "\n"
                        "Call function_name | :label_name\n"
                        "Nop \r";

// Each test gets a new m_api. Write puts the bytes under the test folder and returns that path as
// a wxString.
class ApiFileTest : public testing::Test {
protected:
    wxString Write(const std::string& name, const std::string& bytes)
    {
        const std::string path = TestFolder() + "/" + name;
        EXPECT_TRUE(WriteFileBytes(path, bytes));
        return wxString::FromUTF8(path);
    }

    OrvikApiFile m_api;
};

TEST_F(ApiFileTest, LoadsLinesAndCommandWords)
{
    wxString error;
    // The CR LF blank line and the two LF blank lines are dropped. "Nop \r" keeps its CR because
    // no LF follows it.
    ASSERT_TRUE(m_api.Load(Write("nsis.api", kApiText), &error));
    EXPECT_EQ(Utf8(m_api.GetLines()),
              (std::vector<std::string>{
                  "MessageBox mb_option_list messagebox_text [/SD return]",
                  "  MB_OK|MB_OKCANCEL MB_ICONEXCLAMATION|MB_ICONINFORMATION",
                  " MB_ICONEXCLAMATION|MB_ICONSTOP",
                  "Abort [user_message]",
                  "LoneWord",
                  " continues the lone word",
                  "\tTabbed line",
                  " after the tab",
                  "Call function_name | :label_name",
                  "Nop \r",
              }));
    EXPECT_EQ(Utf8(m_api.GetCommandWords()),
              (std::vector<std::string>{"MessageBox", "Abort", "Call", "Nop"}));
    // Each command word in the keyword string is followed by one space, including the last.
    EXPECT_EQ(m_api.GetKeywords(), "MessageBox Abort Call Nop ");
}

TEST_F(ApiFileTest, KeywordsOfTwoEntries)
{
    ASSERT_TRUE(m_api.Load(Write("two.api", "A x\n y\nB z\n"), nullptr));
    EXPECT_EQ(m_api.GetKeywords(), "A B ");
}

TEST_F(ApiFileTest, LookupsAndTips)
{
    ASSERT_TRUE(m_api.Load(Write("nsis.api", kApiText), nullptr));
    struct Case {
        const char* word;
        int index;
        const char* tip;
    };
    // FindEntry matches only a whole entry word with the same case. A lone word, an indented line,
    // a partial word, a whole line or an empty string gives -1, and the tip for -1 is empty. The
    // MessageBox expectation fixes exactly where the tip breaks within its continuation lines.
    const Case cases[] = {
        {"MessageBox", 0,
         "MessageBox mb_option_list messagebox_text [/SD return]\n"
         "  MB_OK|MB_OKCANCEL \nMB_ICONEXCLAMATION|MB_ICONINFORMATION\n"
         " \nMB_ICONEXCLAMATION|MB_ICONSTOP"},
        // The tip ends at the lone word, which is no entry itself.
        {"Abort", 3, "Abort [user_message]"},
        {"Call", 8, "Call function_name | :label_name"},
        {"Nop", 9, "Nop \r"},
        {"LoneWord", -1, ""},
        {"Tabbed", -1, ""},
        {"after", -1, ""},
        {"messagebox", -1, ""},
        {"MESSAGEBOX", -1, ""},
        {"Message", -1, ""},
        {"Abort [user_message]", -1, ""},
        {"", -1, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.word);
        const int index = m_api.FindEntry(c.word);
        EXPECT_EQ(index, c.index);
        EXPECT_EQ(m_api.GetCallTip(index).utf8_string(), c.tip);
    }
    // An index one past the last line also gives an empty tip.
    EXPECT_EQ(m_api.GetCallTip(static_cast<int>(m_api.GetLines().size())), "");
    // A tab-indented line is no continuation.
    EXPECT_EQ(m_api.GetCallTip(5), " continues the lone word");
}

TEST_F(ApiFileTest, FailuresKeepPreviousContent)
{
    ASSERT_TRUE(m_api.Load(Write("two.api", "A x\nB z\n"), nullptr));
    const std::string folder = TestFolder() + "/folder.api";
    ASSERT_TRUE(std::filesystem::create_directory(folder));

    struct Case {
        wxString path;
        const char* error;
    };
    // An empty path and a missing file report that the file could not be found. A folder can be
    // found but not opened.
    const Case cases[] = {
        {wxString(), "Could not find the Orvik API file."},
        {wxString::FromUTF8(TestFolder() + "/missing.api"), "Could not find the Orvik API file."},
        {wxString::FromUTF8(folder), "Error opening API file."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path.utf8_string());
        wxString error;
        EXPECT_FALSE(m_api.Load(c.path, &error));
        EXPECT_EQ(error, c.error);
        EXPECT_EQ(m_api.GetKeywords(), "A B ");
        EXPECT_EQ(m_api.GetLines().size(), 2u);
    }

    // A later good load replaces everything.
    ASSERT_TRUE(m_api.Load(Write("one.api", "C y\n"), nullptr));
    EXPECT_EQ(Utf8(m_api.GetLines()), (std::vector<std::string>{"C y"}));
    EXPECT_EQ(m_api.GetKeywords(), "C ");
    EXPECT_EQ(m_api.FindEntry("A"), -1);
}

TEST_F(ApiFileTest, EmptyFileEmptiesContent)
{
    ASSERT_TRUE(m_api.Load(Write("two.api", "A x\nB z\n"), nullptr));
    ASSERT_TRUE(m_api.Load(Write("empty.api", ""), nullptr));
    EXPECT_TRUE(m_api.GetLines().empty());
    EXPECT_EQ(m_api.GetKeywords(), "");
}

TEST_F(ApiFileTest, SingleByteFile)
{
    // Bytes that are not UTF-8 are expected to read as Windows code page 1252: E9 becomes é and
    // 93/94 become curly quotes.
    ASSERT_TRUE(m_api.Load(Write("latin.api", "Caf\xE9 x\n \x93quoted\x94\n"), nullptr));
    EXPECT_EQ(m_api.FindEntry(wxString(L"Caf\u00E9")), 0);
    EXPECT_EQ(m_api.GetCallTip(0), wxString(L"Caf\u00E9 x\n \u201Cquoted\u201D"));

    // A UTF-8 byte order mark is not part of the first word.
    ASSERT_TRUE(m_api.Load(Write("utf8.api", "\xEF\xBB\xBF"
                                             "Caf\xC3\xA9 x\n"),
                           nullptr));
    EXPECT_EQ(m_api.GetKeywords(), wxString(L"Caf\u00E9 "));
}

TEST_F(ApiFileTest, UnreadableFile)
{
    ASSERT_TRUE(m_api.Load(Write("two.api", "A x\nB z\n"), nullptr));
    const wxString path = Write("locked.api", "C y\n");
    // Mode 0 blocks reading only when the guard is active; otherwise the test skips.
    ASSERT_EQ(::chmod(path.fn_str(), 0), 0);
    orvik_test::OrvikRootGuard guard;
    if (!guard.Active())
        GTEST_SKIP() << "permission checks cannot be switched on";
    wxString error;
    EXPECT_FALSE(m_api.Load(path, &error));
    EXPECT_EQ(error, "Error opening API file.");
    EXPECT_EQ(m_api.GetKeywords(), "A B ");
}

} // namespace
