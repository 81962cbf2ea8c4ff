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

namespace {

// What makensis does to a quoted string of a line, in the forms the writer
// uses: "$$" kept for the string, "${U+..}" turned into its character once
// per reading. Enough to follow a written text back to what it reads.
std::string ReadOnce(const std::string& text)
{
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text.compare(i, 4, "${U+") == 0) {
            const std::size_t close = text.find('}', i);
            out += static_cast<char>(std::stoi(text.substr(i + 4, close - i - 4), nullptr, 16));
            i = close;
        } else {
            out += text[i];
        }
    }
    return out;
}

// The string at run time: "$$" a dollar sign, "$\r" and the like their
// characters.
std::string RunTime(const std::string& text)
{
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text.compare(i, 2, "$$") == 0) {
            out += '$';
            ++i;
        } else if (text.compare(i, 2, "$\\") == 0 && i + 2 < text.size()) {
            const char c = text[i + 2];
            out += c == 'r' ? '\r' : c == 'n' ? '\n' : c == 't' ? '\t' : c;
            i += 2;
        } else {
            out += text[i];
        }
    }
    return out;
}

} // namespace

// Plain text written for a quoted string: makensis reads every character as
// typed, also where a define or an environment variable would start, and in
// the value of a !define, which it reads once more where it is used.
TEST(ScriptTokenizer, PlainTextIsWrittenToBeReadAsTyped)
{
    const struct {
        const char* plain;
        const char* written;
        const char* in_define;
    } cases[] = {
        {"My App", "My App", "My App"},
        {"$0 costs 5$", "$$0 costs 5$$", "$$0 costs 5$$"},
        {"Built with ${NSISDIR}", "Built with $$${U+7B}NSISDIR}",
         "Built with $$${U+24}{U+7B}NSISDIR}"},
        {"at $%HOME%", "at $$${U+25}HOME%", "at $$${U+24}{U+25}HOME%"},
        {"$$ and $\\", "$$$$ and $$\\", "$$$$ and $$\\"},
        {"say \"hi\"", "say $\\\"hi$\\\"", "say $\\\"hi$\\\""},
        {"a$\\\"b", "a$$\\$\\\"b", "a$$\\$\\\"b"},
        {"two\r\nlines\nthree\rfour", "two$\\r$\\nlines$\\r$\\nthree$\\r$\\nfour",
         "two$\\r$\\nlines$\\r$\\nthree$\\r$\\nfour"},
        {"{}%", "{}%", "{}%"},
    };
    for (const auto& c : cases) {
        const wxString plain = wxString::FromUTF8(c.plain);
        const std::string written = NsisStringText(NsisPlainText(plain)).utf8_string();
        const std::string in_define = NsisStringText(NsisPlainText(plain), true).utf8_string();
        EXPECT_EQ(c.written, written) << c.plain;
        EXPECT_EQ(c.in_define, in_define) << c.plain;
        // Read as makensis reads them, both give the text back, and no step
        // sees "${" or "$%" it would expand.
        std::string expected = c.plain;
        for (std::size_t at = 0; (at = expected.find('\r', at)) != std::string::npos;)
            if (expected.compare(at, 2, "\r\n") == 0)
                at += 2;
            else
                expected.insert(++at, "\n");
        for (std::size_t at = 0; (at = expected.find('\n', at)) != std::string::npos; at += 2)
            if (at == 0 || expected[at - 1] != '\r')
                expected.insert(at, "\r");
        EXPECT_EQ(expected, RunTime(ReadOnce(written))) << c.plain;
        EXPECT_EQ(expected, RunTime(ReadOnce(ReadOnce(in_define)))) << c.plain;
        for (const std::string& stage : {written, ReadOnce(in_define)}) {
            std::string unescaped = stage;
            for (std::size_t at = 0; (at = unescaped.find("$$", at)) != std::string::npos;)
                unescaped.erase(at, 2);
            EXPECT_EQ(std::string::npos, unescaped.find("${N")) << stage;
            EXPECT_EQ(std::string::npos, unescaped.find("$%")) << stage;
        }
    }
}

// NSIS syntax keeps its variables and the user's own escapes; "$$" before a
// brace is protected as in plain text; only the quote the string is written
// in is escaped.
TEST(ScriptTokenizer, NsisSyntaxKeepsItsVariables)
{
    const struct {
        const char* script;
        wxUniChar quote;
        const char* written;
    } cases[] = {
        {"$INSTDIR\\my $$5 app", '"', "$INSTDIR\\my $$5 app"},
        {"$INSTDIR\\run $${NSISDIR}.exe", '"', "$INSTDIR\\run $$${U+7B}NSISDIR}.exe"},
        {"${NSISDIR}\\Plugins", '"', "${NSISDIR}\\Plugins"},
        {"it's \"x\"", '\'', "it$\\'s \"x\""},
        {"$\\r$\\n and $\\\"", '"', "$\\r$\\n and $\\\""},
        {"a\nb", '`', "a$\\r$\\nb"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.written, NsisStringText(c.script, false, c.quote).utf8_string()) << c.script;

    // No string can close after "$\".
    EXPECT_FALSE(NsisStringCloses("ends in $\\"));
    EXPECT_FALSE(NsisStringCloses(NsisPlainText("ends in $\\")));
    EXPECT_TRUE(NsisStringCloses("ends in \\"));
    EXPECT_TRUE(NsisStringCloses("$\\ then more"));
}
