/*
 * Unit tests for the editing helpers that work on text and fold levels without a window:
 * block-comment toggling, the block words auto-indent reacts to, walks over fold levels for
 * auto-indent and folding, label scans within a function, section or macro, Goto number parsing
 * and clamping, and the text a command insert puts in. The helpers read a script through callbacks
 * indexed by line. The tests therefore feed them vectors of strings, or tables of lines paired
 * with the fold levels the NSIS lexer assigns.
 */
#include "editor/editing_commands.h"

#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <string_view>
#include <vector>

namespace {

// Scintilla's base fold level (SC_FOLDLEVELBASE) and header flag (SC_FOLDLEVELHEADERFLAG),
// combined as the lexer combines them.
constexpr int kBase = 0x400;
constexpr int kHeader = 0x2000;

// A script with the fold levels the NSIS lexer gives it: a header carries the
// flag on the level it opens from, the closer keeps the inner level.
struct ScriptLine {
    const char* text;
    int level;
};

const std::vector<ScriptLine> kScript = {
    {"Name \"x\"", kBase},
    {"Function .onInit", kBase | kHeader},
    {"  StrCmp $0 'a:b' 0 +2", kBase + 1},
    {"loop:", kBase + 1},
    {"  done: ; after the loop", kBase + 1},
    {"  Goto loop", kBase + 1},
    {"FunctionEnd", kBase + 1},
    {"; Function NotAHeader", kBase},
    {"Function \"Un.x\"", kBase | kHeader},
    {"FunctionEnd", kBase + 1},
    {"", kBase},
};

// Adapter that gives FindBlockStart one line's level from a script table.
int LevelOf(const std::vector<ScriptLine>& script, int line)
{
    return script[line].level;
}

// The labels a jump inserted before `line` may name.
wxString LabelsAround(const std::vector<std::string>& lines, int line)
{
    // LabelBlockAround gives the first and end line of the block holding line, reading lines as
    // views. GetBlockLabels then lists the labels in that range, each followed by ";".
    const auto range = LabelBlockAround(line, static_cast<int>(lines.size()),
                                        [&](int l) { return std::string_view(lines[l]); });
    return GetBlockLabels(range.first, range.second,
                          [&](int l) { return wxString::FromUTF8(lines[l]); });
}

TEST(BlockComment, TogglesOneLine)
{
    using namespace std::string_literals;
    struct Case {
        std::string line;
        std::string chars;
        bool first_column;
        std::string result;
    };
    // With first_column false the marker goes before the first non-blank and is removed from
    // there. With true it goes in column 0 and is removed only from column 0, so "  ;Foo" gains a
    // second ";". A marker counts only whole: "/x" lacks "//" and "#x" lacks "# ", so both get one
    // added. Empty chars leave the line unchanged in both modes.
    const Case cases[] = {
        {"  Foo", ";", false, "  ;Foo"},
        {";Bar", ";", false, "Bar"},
        {"\tFoo", ";", false, "\t;Foo"},
        {" \t;Foo", ";", false, " \tFoo"},
        {";;Foo", ";", false, ";Foo"},
        {"Foo ;note", ";", false, ";Foo ;note"},
        {"", ";", false, ";"},
        {"   ", ";", false, "   ;"},
        {"  Foo", ";", true, ";  Foo"},
        {"  ;Foo", ";", true, ";  ;Foo"},
        {";Bar", ";", true, "Bar"},
        {"", ";", true, ";"},
        {"\t", ";", true, ";\t"},
        {"  //x", "//", false, "  x"},
        {"  /x", "//", false, "  ///x"},
        {"#x", "# ", false, "# #x"},
        {"# x", "# ", false, "x"},
        {"  Foo", "", false, "  Foo"},
        {";Foo", "", true, ";Foo"},
        // The line is bytes: NULs and what follows them stay, and so do the
        // UTF-8 forms of Windows-1252's undefined bytes.
        {"  N\0o\0p\0"s, ";", false, "  ;N\0o\0p\0"s},
        {"\t;\0\xC2\x81x"s, ";", false, "\t\0\xC2\x81x"s},
        {"\0 Foo"s, ";", false, ";\0 Foo"s},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << '"' << c.line << "\" first column " << c.first_column);
        EXPECT_EQ(ToggleCommentInLine(c.line, c.chars, c.first_column), c.result);
    }
}

TEST(BlockComment, TwiceRestoresTheLine)
{
    // None of these lines starts with a comment, so the first toggle adds one and the second
    // removes it again, in both modes, blank-only lines included.
    for (const char* line : {"Foo", "  Foo", "\t\tFoo bar", "", "  "}) {
        for (bool first_column : {false, true}) {
            SCOPED_TRACE(testing::Message() << '"' << line << "\" first column " << first_column);
            const std::string once = ToggleCommentInLine(line, ";", first_column);
            EXPECT_NE(once, line);
            EXPECT_EQ(ToggleCommentInLine(once, ";", first_column), line);
        }
    }
}

TEST(AutoIndent, OpenersAndClosers)
{
    struct Case {
        std::string_view line;
        OrvikBlockWord word;
    };
    // The first word after leading blanks and tabs must match exactly. It ends at a blank, tab,
    // CR, LF or the end of the text, so "Section;x" is one word and not an opener.
    const Case cases[] = {
        {"Function .onInit", OrvikBlockWord::Opener},
        {"  Section \"Main\"", OrvikBlockWord::Opener},
        {"\tSubSection Tools", OrvikBlockWord::Opener},
        {"!macro M a b", OrvikBlockWord::Opener},
        {"!ifdef X", OrvikBlockWord::Opener},
        {"!ifndef X\r\n", OrvikBlockWord::Opener},
        {"Function\n", OrvikBlockWord::Opener},
        {"FunctionEnd", OrvikBlockWord::Closer},
        {"  SectionEnd ; main", OrvikBlockWord::Closer},
        {"SubSectionEnd\r\n", OrvikBlockWord::Closer},
        {"\t!macroend", OrvikBlockWord::Closer},
        {"!endif", OrvikBlockWord::Closer},
        // Exact and case-sensitive words only.
        {"function x", OrvikBlockWord::None},
        {"functionend", OrvikBlockWord::None},
        {"Functions", OrvikBlockWord::None},
        {"Section;x", OrvikBlockWord::None},
        {"SectionGroup g", OrvikBlockWord::None},
        {"!if X", OrvikBlockWord::None},
        {"!else", OrvikBlockWord::None},
        {"; Function x", OrvikBlockWord::None},
        {"", OrvikBlockWord::None},
        {" \t\r\n", OrvikBlockWord::None},
        // A NUL is no blank: it belongs to the word.
        {std::string_view("Section\0 a", 10), OrvikBlockWord::None},
        {std::string_view("Section \0a", 10), OrvikBlockWord::Opener},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        EXPECT_EQ(ClassifyBlockWord(c.line), c.word);
    }
}

TEST(AutoIndent, FindBlockStart)
{
    const std::vector<ScriptLine> nested = {
        {"Function f", kBase | kHeader}, {"  !ifdef X", (kBase + 1) | kHeader},
        {"    Nop", kBase + 2},          {"  !endif", kBase + 2},
        {"FunctionEnd", kBase + 1},      {"", kBase},
    };
    struct Case {
        const std::vector<ScriptLine>* script;
        int line;
        int start;
    };
    const Case cases[] = {
        {&kScript, 6, 1},
        {&kScript, 9, 8},
        {&kScript, 3, 1},
        {&nested, 4, 0},
        // An enclosing header compares as not below the inner level, so the
        // walk passes the !ifdef line.
        {&nested, 3, 0},
        {&kScript, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "line " << c.line);
        EXPECT_EQ(FindBlockStart(c.line, [&](int l) { return LevelOf(*c.script, l); }), c.start);
    }
    // With every level 0 the line itself comes back.
    EXPECT_EQ(FindBlockStart(3, [](int) { return 0; }), 3);
}

TEST(FoldCommands, HeadersAndWhatCollapses)
{
    // In these cases the answer follows the header flag of the first level, whatever the second
    // level is.
    EXPECT_TRUE(IsFoldCommandHeader(kBase | kHeader, 0));
    EXPECT_TRUE(IsFoldCommandHeader(kBase | kHeader, kBase));
    EXPECT_TRUE(IsFoldCommandHeader((kBase + 1) | kHeader, kBase + 1));
    EXPECT_FALSE(IsFoldCommandHeader(kBase + 1, kBase | kHeader));
    EXPECT_FALSE(IsFoldCommandHeader(kBase, kBase));

    struct Case {
        const char* line;
        bool collapses;
    };
    // Only Section and Function headers collapse, in any letter case and after indentation.
    // SubSection, SectionGroup, macros, conditionals, closers and comments stay open.
    const Case cases[] = {
        {"Section \"Main\" SecMain", true},
        {"  section Main", true},
        {"Function .onInit", true},
        {"FUNCTION x", true},
        {"SubSection Tools", false},
        {"SectionGroup g", false},
        {"!macro M", false},
        {"!ifdef X", false},
        {"SectionEnd", false},
        {"; Section", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        EXPECT_EQ(CollapsesInSectionsAndFunctions(c.line), c.collapses);
    }
}

TEST(Labels, Predicate)
{
    // A label may hold dots, hyphens and colons. It is refused when empty, when it holds a blank,
    // or when it starts with a blank, a sign, a digit, a quote, "!", "$", ";" or "#".
    for (const char* text : {"loop", "done", ".onInit", "un.done", "x-1", "a:b"})
        EXPECT_TRUE(IsLabelText(text)) << text;
    for (const char* text :
         {"", "a b", " x", "-x", "+x", "!x", "$x", "0x", "9", "'x", "`x", "\"x", ";x", "#x"})
        EXPECT_FALSE(IsLabelText(text)) << text;
}

// The block around the line is read from its text: the function, section
// or macro definition holding it, whatever conditional blocks lie between.
TEST(Labels, BlockAroundTheLine)
{
    const std::vector<std::string> lines = {
        "Name \"x\"",               // 0
        "Function .onInit",         // 1
        "  StrCmp $0 'a:b' 0 +2",   // 2
        "loop:",                    // 3
        "  !ifdef X",               // 4
        "  inner:",                 // 5
        "  !endif",                 // 6
        "  !macro Inside",          // 7
        "  in_macro:",              // 8
        "  !macroend",              // 9
        "  done: ; after the loop", // 10
        "  Goto loop",              // 11
        "FUNCTIONEND",              // 12
        "; Function NotAHeader",    // 13
        "outside:",                 // 14
        "Section Main",             // 15
        "main:",                    // 16
        "SectionEnd",               // 17
        "SectionGroup G",           // 18
        "grouped:",                 // 19
        "Section Inner",            // 20
        "inner_section:",           // 21
        "SectionEnd",               // 22
        "SectionGroupEnd",          // 23
        "!macro Top",               // 24
        "top_macro:",               // 25
        "!macroend",                // 26
        "Function Open",            // 27
        "open:",                    // 28
    };
    // The script's line count, also used as a line just past the last one.
    const int count = static_cast<int>(lines.size());
    const struct {
        int line;
        std::pair<int, int> block;
        const char* labels;
    } cases[] = {
        // Before the function's first line, inside it, before its end.
        {1, {0, 0}, ""},
        {2, {2, 12}, "loop;inner;in_macro;done;"},
        {5, {2, 12}, "loop;inner;in_macro;done;"},
        {11, {2, 12}, "loop;inner;in_macro;done;"},
        {12, {2, 12}, "loop;inner;in_macro;done;"},
        // Inside the macro defined within the function: the macro.
        {8, {8, 9}, "in_macro;"},
        // Between blocks, before one, inside a group but not its section.
        {13, {0, 0}, ""},
        {15, {0, 0}, ""},
        {16, {16, 17}, "main;"},
        {19, {0, 0}, ""},
        {21, {21, 22}, "inner_section;"},
        {25, {25, 26}, "top_macro;"},
        // A function left open runs to the end of the script.
        {28, {28, count}, "open;"},
        {count, {28, count}, "open;"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        EXPECT_EQ(c.block, LabelBlockAround(c.line, count, [&](int l) {
                      return std::string_view(lines[static_cast<std::size_t>(l)]);
                  }));
        EXPECT_EQ(c.labels, LabelsAround(lines, c.line));
    }
}

TEST(Labels, OnlyTheFirstColonOfALineCounts)
{
    // Only a line whose first colon ends a label-like word yields a label. Before the first colon,
    // "Goto +2 ; skip" holds blanks, "$0" starts with "$" and "  :empty" holds nothing. "first:
    // second:" gives only "first", and the tab before "Label_1" is skipped.
    const std::vector<wxString> lines = {
        "  StrCmp $0 'a:b' 0 +2", // text before the colon holds a blank
        "Goto +2 ; skip: x",      "first: second:", "$0: x", "  :empty", "\tLabel_1:",
    };
    EXPECT_EQ(GetBlockLabels(0, static_cast<int>(lines.size()), [&](int l) { return lines[l]; }),
              "first;Label_1;");
    // An empty range lists nothing.
    EXPECT_EQ(GetBlockLabels(2, 2, [&](int l) { return lines[l]; }), "");
}

TEST(Labels, SuffixOfAnEarlierLabelIsListed)
{
    // The repeated "un.done" is listed once, while "done", a suffix of it, is still its own label.
    const std::vector<wxString> lines = {"un.done:", "done:", "un.done:", "one:"};
    EXPECT_EQ(GetBlockLabels(0, 4, [&](int l) { return lines[l]; }), "un.done;done;one;");
}

TEST(Goto, ParsesTheNumber)
{
    struct Case {
        const char* text;
        std::optional<int> number;
    };
    // Empty text counts as 0 and leading zeros are fine. Anything but ASCII digits is refused, and
    // values above INT_MAX saturate at INT_MAX instead of failing.
    const Case cases[] = {
        {"", 0},
        {"0", 0},
        {"12", 12},
        {"007", 7},
        {"2147483647", INT_MAX},
        {"2147483648", INT_MAX},
        {"99999999999999999999", INT_MAX},
        {"-1", std::nullopt},
        {"+1", std::nullopt},
        {"1a", std::nullopt},
        {" 1", std::nullopt},
        {"1 ", std::nullopt},
        {"1.5", std::nullopt},
        {"\xd9\xa1", std::nullopt}, // ARABIC-INDIC DIGIT ONE
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(ParseGotoLine(wxString::FromUTF8(c.text)), c.number);
    }
}

TEST(Goto, TargetLineIsClamped)
{
    struct Case {
        int number;
        int line_count;
        int line;
    };
    // Numbers are 1-based and become 0-based lines. 0 acts as 1, and anything past the end goes to
    // the last line: 11 of 10 lines gives 9.
    const Case cases[] = {
        {0, 10, 0}, {1, 10, 0}, {5, 10, 4}, {10, 10, 9}, {11, 10, 9}, {INT_MAX, 10, 9}, {3, 1, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.number << " of " << c.line_count);
        EXPECT_EQ(GotoTargetLine(c.number, c.line_count), c.line);
    }
}

TEST(InsertCommand, LineEndFollowsTheDocument)
{
    // 0, 1 and 2 are Scintilla's SC_EOL_CRLF, SC_EOL_CR and SC_EOL_LF.
    EXPECT_EQ(LineEnd(0), "\r\n");
    EXPECT_EQ(LineEnd(1), "\r");
    EXPECT_EQ(LineEnd(2), "\n");
}

TEST(InsertCommand, TextToInsert)
{
    wxArrayString two_files;
    two_files.Add("/home/me/a.txt");
    two_files.Add("/home/me/b c.txt");
    wxArrayString quoted_name;
    quoted_name.Add("/home/me/say \"hi\".txt");
    // A "$\" of the name's own before a quote, which NSIS would read as an
    // escaped quote.
    wxArrayString escaped_name;
    escaped_name.Add("/home/me/it$\\'s $\\`x$\\\".txt");
    // What makensis would take for an environment variable or a define.
    wxArrayString expanded_name;
    expanded_name.Add("/home/me/at $%HOME% of ${__FILE__}");

    struct Case {
        const char* command;
        const wxArrayString files;
        const char* indentation;
        const char* line_end;
        const char* text;
    };
    // "%FILE%" is expanded only inside double quotes, once per file, giving one line per file, and
    // every "%FILE%" in the command takes the same file. With no files that command yields just
    // the indentation. The expected texts show each name escaped, so its quotes, its own "$\"
    // sequences and its "$%" and "${" no longer act as NSIS syntax.
    const Case cases[] = {
        {"Abort", {}, "  ", "\n", "  Abort\n"},
        {"Abort", two_files, "", "\r\n", "Abort\r\n"},
        // Without the quotes the file list is not expanded.
        {"File %FILE%", two_files, "\t", "\n", "\tFile %FILE%\n"},
        {"File \"%FILE%\"", two_files, "\t", "\r\n",
         "\tFile \"/home/me/a.txt\"\r\n\tFile \"/home/me/b c.txt\"\r\n"},
        {"CopyFiles \"%FILE%\" \"$INSTDIR\\%FILE%\"", two_files, "", "\n",
         "CopyFiles \"/home/me/a.txt\" \"$INSTDIR\\/home/me/a.txt\"\n"
         "CopyFiles \"/home/me/b c.txt\" \"$INSTDIR\\/home/me/b c.txt\"\n"},
        {"File \"%FILE%\"", {}, "  ", "\n", "  "},
        // A double quote in a file name must not end the string early.
        {"File \"%FILE%\"", quoted_name, "", "\n", "File \"/home/me/say $\\\"hi$\\\".txt\"\n"},
        {"File \"%FILE%\"", escaped_name, "", "\n",
         "File \"/home/me/it$\\$\\'s $\\$\\`x$\\$\\\".txt\"\n"},
        {"File \"%FILE%\"", expanded_name, "", "\n",
         "File \"/home/me/at $${U+25}HOME% of $${U+7B}__FILE__}\"\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.command);
        EXPECT_EQ(BuildInsertText(c.indentation, ExpandFileList(c.command, c.files), c.line_end),
                  c.text);
    }
}

TEST(InsertCommand, IndentationIsLeadingBlanksAndTabs)
{
    // Only blanks and tabs count: CR and LF end the indentation, and a line of blanks and tabs is
    // all indentation.
    EXPECT_EQ(LeadingIndentation("  \tFoo bar"), "  \t");
    EXPECT_EQ(LeadingIndentation("Foo"), "");
    EXPECT_EQ(LeadingIndentation(" \t "), " \t ");
    EXPECT_EQ(LeadingIndentation("\r\n"), "");
}

} // namespace
