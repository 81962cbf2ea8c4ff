#include "common/script_tokenizer.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

struct LineCase {
    const char* line;
    std::vector<std::string> words;
};

// Words 0 to n of the line, n being one past the last expected word.
std::vector<std::string> TokensOf(const wxString& line, std::size_t n)
{
    std::vector<std::string> words;
    for (std::size_t i = 0; i <= n; ++i)
        words.push_back(GetNsisLineToken(line, static_cast<int>(i)).utf8_string());
    return words;
}

TEST(ScriptTokenizer, LineTokens)
{
    const LineCase cases[] = {
        {"", {}},
        {" \t  ", {}},
        {"; Section Main", {}},
        {"# Section Main", {}},
        {"  ; indented comment", {}},
        {"Section \"Main Part\" SecMain", {"Section", "Main Part", "SecMain"}},
        {"Function\t.onInit   \t\r\n", {"Function", ".onInit"}},
        // Escapes are kept only on a "!define" line starting in the first column.
        {"!DEFINE NAME \"a$\\\"b\"", {"!DEFINE", "NAME", "a$\\\"b"}},
        {"!define Q 'x$\\'y'", {"!define", "Q", "x$\\'y"}},
        {"StrCpy $0 \"a$\\\"b\"", {"StrCpy", "$0", "a\"b"}},
        {" !define NAME \"a$\\\"b\"", {"!define", "NAME", "a\"b"}},
        {"DetailPrint 'it$\\'s' `back$\\`tick` \"$\\'$\\`\"",
         {"DetailPrint", "it's", "back`tick", "'`"}},
        {"StrCpy $0 plain$\\\"word", {"StrCpy", "$0", "plain\"word"}},
        // "$\" before anything but a quote is no escape.
        {"StrCpy $0 \"a$\\nb\"", {"StrCpy", "$0", "a$\\nb"}},
        {"StrCpy $0 a;b#c", {"StrCpy", "$0", "a;b#c"}},
        {"StrCpy $0 a ;b c", {"StrCpy", "$0", "a"}},
        {"StrCpy $0 a #b c", {"StrCpy", "$0", "a"}},
        {"Name a\"b'c", {"Name", "a\"b'c"}},
        {"Name \"a 'b' `c`\" 'd \"e\"'", {"Name", "a 'b' `c`", "d \"e\""}},
        {"Name \"a\"b 'c'\"d\"", {"Name", "a", "b", "c", "d"}},
        {"Name \"\" x", {"Name", "", "x"}},
        {"Name a/*b", {"Name", "a/*b"}},
        {"/* note */ Function .onInit", {"Function", ".onInit"}},
        {"/* a */ /* b */Section x", {"Section", "x"}},
        {"/**/Name x", {"Name", "x"}},
        // The closing "*/" is searched after the "/*", so "/*/" does not close.
        {"/*/ still comment */ Name", {"Name"}},
        {"/* never closed Section x", {}},
        {"Section foo /* unclosed", {"Section", "foo"}},
        {"Section foo /* note */ bar", {"Section", "foo", "bar"}},
        {"Section foo /* note */bar \"b a\" /* x */", {"Section", "foo", "bar", "b a"}},
        {"MessageBox MB_OK \"unclosed text", {}},
        {"MessageBox MB_OK 'it$\\'", {}},
        {"Name \"ok\" `unclosed", {}},
    };
    for (const LineCase& c : cases) {
        SCOPED_TRACE(c.line);
        std::vector<std::string> expected = c.words;
        expected.push_back("");
        EXPECT_EQ(TokensOf(wxString::FromUTF8(c.line), c.words.size()), expected);
    }
}

TEST(ScriptTokenizer, WordNumberOutOfRange)
{
    EXPECT_EQ(GetNsisLineToken("Section Main", -1), "");
    EXPECT_EQ(GetNsisLineToken("Section Main", 2), "");
    EXPECT_EQ(GetNsisLineToken("Section Main", 1), "Main");
}

TEST(ScriptTokenizer, NonAsciiWords)
{
    EXPECT_EQ(GetNsisLineToken(wxString::FromUTF8("Name \"Gr\xC3\xBC\xC3\x9F \xE2\x82\xAC\""), 1),
              wxString::FromUTF8("Gr\xC3\xBC\xC3\x9F \xE2\x82\xAC"));
}

TEST(ScriptTokenizer, ParseStatus)
{
    OrvikScriptTokenizer tokenizer;
    EXPECT_EQ(tokenizer.Parse("Name \"a b\" c", false), 0);
    EXPECT_EQ(tokenizer.GetCount(), 3);
    EXPECT_EQ(tokenizer.GetWord(1), "a b");

    // A failed line leaves no words of its own or of the line before.
    EXPECT_EQ(tokenizer.Parse("Name \"a b", false), -2);
    EXPECT_EQ(tokenizer.GetCount(), 0);
    EXPECT_EQ(tokenizer.GetWord(0), "");

    EXPECT_EQ(tokenizer.Parse("; only a comment", false), 0);
    EXPECT_EQ(tokenizer.GetCount(), 0);
}

TEST(ScriptTokenizer, CommentCarriesOverLines)
{
    OrvikScriptTokenizer tokenizer;
    ASSERT_EQ(tokenizer.Parse("Name a /* opens", false), 0);
    EXPECT_EQ(tokenizer.GetWords(), (std::vector<wxString>{"Name", "a"}));
    EXPECT_TRUE(tokenizer.IsInComment());

    ASSERT_EQ(tokenizer.Parse("Section \"inside\"", false), 0);
    EXPECT_EQ(tokenizer.GetCount(), 0);
    EXPECT_TRUE(tokenizer.IsInComment());

    // A quote inside the comment is no quote.
    ASSERT_EQ(tokenizer.Parse("still \" inside */ Section \"x y\"", false), 0);
    EXPECT_EQ(tokenizer.GetWords(), (std::vector<wxString>{"Section", "x y"}));
    EXPECT_FALSE(tokenizer.IsInComment());

    // Every GetNsisLineToken call starts outside a comment.
    EXPECT_EQ(GetNsisLineToken("Name a /* opens", 0), "Name");
    EXPECT_EQ(GetNsisLineToken("Section \"inside\"", 1), "inside");
}

} // namespace
