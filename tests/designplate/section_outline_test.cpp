// The Function/Section outline: item texts and images from header lines, the
// walk from fold levels to the rows of a tree (nesting, the lexer's "!else"
// misses, lines closing several levels), and the rows following changes
// piece by piece.
#include "designplate/section_outline.h"

#include "support/test_env.h"

#include <gtest/gtest.h>

#include <climits>
#include <memory>
#include <string>
#include <vector>

namespace {

// A line as the NSIS lexer leaves it: depth, header flag, text. The level
// after a line is the depth of the next.
struct ScriptLine {
    int depth;
    bool header;
    std::string text;
};

bool IsFoldWord(const std::string& word)
{
    static const char* const kWords[] = {
        "!ifdef",          "!ifndef",     "!if",          "!macro",   "!endif", "!macroend",
        "!else",           "Section",     "SectionGroup", "Function", "PageEx", "SectionEnd",
        "SectionGroupEnd", "FunctionEnd", "PageExEnd",
    };
    for (const char* w : kWords)
        if (word == w)
            return true;
    return false;
}

// The lines, styled as the lexer would style a block word in first place.
class FakeLines : public OrvikOutlineLines {
public:
    explicit FakeLines(std::vector<ScriptLine> lines) : m_lines(std::move(lines))
    {
        for (const ScriptLine& line : m_lines)
            m_bytes.push_back(line.text + "\n");
    }

    int GetLineCount() const override { return static_cast<int>(m_lines.size()); }
    int GetFoldLevel(int line) const override
    {
        const ScriptLine& l = At(line);
        const int after =
            line + 1 < GetLineCount() ? At(line + 1).depth : l.depth + (l.header ? 1 : 0);
        return (kFoldLevelBase + l.depth) | ((kFoldLevelBase + after) << 16) |
               (l.header ? kFoldLevelHeaderFlag : 0);
    }
    wxString GetLineText(int line) const override
    {
        return wxString::FromUTF8(m_bytes.at(static_cast<size_t>(line)));
    }
    std::string_view GetLineBytes(int line) const override
    {
        return m_bytes.at(static_cast<size_t>(line));
    }
    int GetStyle(int line, int column) const override
    {
        const std::string& text = m_bytes.at(static_cast<size_t>(line));
        const size_t start = text.find_first_not_of(" \t");
        if (start == std::string::npos)
            return 0;
        const size_t end = text.find_first_of(" \t\n", start);
        const auto col = static_cast<size_t>(column);
        return col >= start && col < end && IsFoldWord(text.substr(start, end - start)) ? 11 : 0;
    }
    OrvikFoldSettings GetFoldSettings() const override { return {}; }

private:
    const ScriptLine& At(int line) const { return m_lines.at(static_cast<size_t>(line)); }

    std::vector<ScriptLine> m_lines;
    std::vector<std::string> m_bytes;
};

// The rows as lines "<indent>text [image] @line", two blanks a level; a "+"
// marks a row with rows nested below it.
std::vector<std::string> Dump(const std::vector<OrvikOutlineRow>& rows)
{
    std::vector<std::string> out;
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const OrvikOutlineRow& row = rows[i];
        const bool nests = i + 1 < rows.size() && rows[i + 1].level > row.level;
        out.push_back(std::string(static_cast<size_t>(row.level) * 2, ' ') +
                      row.label->text.utf8_string() + " [" + std::to_string(row.label->image) +
                      "] @" + std::to_string(row.line) + (nests ? " +" : ""));
    }
    return out;
}

// The labels the rows show: the same label is the same row kept.
std::vector<const OrvikOutlineLabel*> Labels(const OrvikOutlineModel& model)
{
    std::vector<const OrvikOutlineLabel*> labels;
    for (const OrvikOutlineRow& row : model.GetRows())
        labels.push_back(row.label.get());
    return labels;
}

// A model and the rows it shows.
struct Outline {
    OrvikOutlineModel model;
    OrvikRowChange change;

    // Walks what waits for a walk and lets the rows follow.
    std::vector<std::string> Follow(const std::vector<ScriptLine>& script)
    {
        model.Walk(FakeLines(script), INT_MAX);
        change = model.SyncRows();
        return Dump(model.GetRows());
    }
    std::vector<std::string> Build(const std::vector<ScriptLine>& script)
    {
        model.MarkAll();
        return Follow(script);
    }
};

// A fresh outline of the script.
std::vector<std::string> Build(const std::vector<ScriptLine>& script)
{
    return Outline().Build(script);
}

const std::string kUnnamed = "-" + std::string(24, ' ');

// The fold levels the editor's NSIS lexer gives this script.
const std::vector<ScriptLine> kScript = {
    {0, false, "; outline"},
    {0, false, "!define VERSION 1.0"},
    {0, false, "Name \"Demo\""},
    {0, true, "/* block"},
    {1, false, "   comment */"},
    {0, true, "Section \"Install\" SEC01"},
    {1, false, "  DetailPrint \"Function\""},
    {1, false, "SectionEnd"},
    {0, true, "Section"},
    {1, false, "SectionEnd"},
    {0, true, "Section /o \"Optional part\""},
    {1, false, "SectionEnd"},
    {0, true, "SectionGroup /e \"Group\""},
    {1, true, "  Section \"Inner\""},
    {2, false, "  SectionEnd"},
    {1, false, "SectionGroupEnd"},
    {0, true, "Function .onInit"},
    {1, true, "  !ifdef DEBUG"},
    {2, false, "    Nop"},
    {1, true, "  !else"},
    {2, false, "    Nop"},
    {2, false, "  !endif"},
    {1, false, "FunctionEnd"},
    {0, true, "Function \"quoted name\""},
    {1, false, "FunctionEnd"},
    {0, true, "!macro Hello who"},
    {1, false, "  DetailPrint \"Hello ${who}\""},
    {1, false, "!macroend"},
    {0, true, "PageEx license"},
    {1, false, "PageExEnd"},
    {0, true, "!ifndef X"},
    {1, false, "!endif"},
    {0, false, ""},
};

const std::vector<std::string> kScriptOutline = {
    "VERSION [3] @1",        "Comments [7] @3",    "Install [0] @5",      kUnnamed + " [0] @8",
    "Optional part [0] @10", "Group [8] @12 +",    "  Inner [0] @13",     ".onInit [1] @16 +",
    "  DEBUG [5] @17",       "  (end if) [4] @19", "quoted name [1] @23", "Hello [2] @25",
    "license [9] @28",       "X [6] @30",
};

// Replaces lines [first, first + removed) by `added` as the control reports
// it: a removal, then an insertion, each at the start of `first`.
void ReplaceLines(std::vector<ScriptLine>* script, OrvikOutlineModel* model, int first, int removed,
                  const std::vector<ScriptLine>& added)
{
    auto at = script->begin() + first;
    at = script->erase(at, at + removed);
    script->insert(at, added.begin(), added.end());
    if (removed > 0)
        model->TextChanged(first, -removed);
    if (!added.empty())
        model->TextChanged(first, static_cast<int>(added.size()));
}

} // namespace

TEST(SectionOutline, LabelsComeFromTheHeaderWords)
{
    const struct {
        const char* line;
        std::string text;
        int image;
    } cases[] = {
        {"Section \"Install\" SEC01", "Install", kOutlineImageSection},
        {"Section", kUnnamed, kOutlineImageSection},
        {"Section /o Name", "Name", kOutlineImageSection},
        {"Section /o \"Two words\"", "Two words", kOutlineImageSection},
        {"SectionGroup /e Group", "Group", kOutlineImageSectionGroup},
        {"SubSection Old", "Old", kOutlineImageSection},
        {"Function .onInit", ".onInit", kOutlineImageFunction},
        {"  FUNCTION Upper", "Upper", kOutlineImageFunction},
        {"Function ; no name", kUnnamed, kOutlineImageFunction},
        {"!macro Hello who", "Hello", kOutlineImageMacro},
        {"!define BLOCK", "BLOCK", kOutlineImageDefine},
        {"!define VERSION \"1.0\"", "VERSION", kOutlineImageDefine},
        // The options of "!define" come before the name.
        {"!define /date NOW \"%Y\"", "NOW", kOutlineImageDefine},
        {"!define /ifndef /math SUM 1 + 2", "SUM", kOutlineImageDefine},
        // A comment after the value leaves it a define.
        {"!define VK_MBUTTON    0x04 /* NOT contiguous with L & RBUTTON */", "VK_MBUTTON",
         kOutlineImageDefine},
        {"!define OPEN 1 /* a comment that goes on", "OPEN", kOutlineImageDefine},
        {"!ifdef DEBUG", "DEBUG", kOutlineImageIfdef},
        {"!ifndef DEBUG", "DEBUG", kOutlineImageIfndef},
        {"!else", "(end if)", kOutlineImageElse},
        {"!else ifdef OTHER", "ifdef", kOutlineImageElse},
        {"!if 1 > 0", "1", kOutlineImageSection},
        {"PageEx license", "license", kOutlineImagePageEx},
        {"/* a block comment", "Comments", kOutlineImageBlockComment},
        {"Section Named /* note", "Comments", kOutlineImageBlockComment},
        // The later tests win: a page-ex line stays a page-ex with "/*".
        {"PageEx /* odd */ license", "Comments", kOutlineImagePageEx},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        const OrvikOutlineLabel label = OutlineLabel(wxString::FromUTF8(c.line) + "\r\n");
        EXPECT_EQ(c.text, label.text.utf8_string());
        EXPECT_EQ(c.image, label.image);
    }
}

TEST(SectionOutline, DefineLinesAreFoundByTheirFirstWord)
{
    const struct {
        const char* bytes;
        bool define;
    } cases[] = {
        {"!define X\n", true}, {"  \t!DEFINE X 1\r\n", true}, {"!define\n", true},
        {"!define", true},     {"!defineX 1\n", false},       {"; !define X\n", false},
        {"!undef X\n", false}, {"Name !define\n", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.bytes);
        EXPECT_EQ(c.define, StartsWithDefine(c.bytes));
    }
}

TEST(SectionOutline, ItemsFollowTheFoldHeaders)
{
    Outline outline;
    EXPECT_EQ(kScriptOutline, outline.Build(kScript));
    EXPECT_EQ(0, outline.model.EndDepth(FakeLines(kScript)));

    // Walked again, the script gives the same rows.
    EXPECT_EQ(kScriptOutline, outline.Build(kScript));
}

TEST(SectionOutline, EdgesOfTheWalk)
{
    const struct {
        const char* name;
        std::vector<ScriptLine> script;
        std::vector<std::string> outline;
    } cases[] = {
        {"empty script", {{0, false, ""}}, {}},
        {"no headers", {{0, false, "Name a"}, {0, false, "OutFile a.exe"}}, {}},
        // A nested header with no header of its own depth above it has
        // nothing to hang from.
        {"nested header first",
         {{1, true, "  Section Lost"},
          {2, false, "  SectionEnd"},
          {0, true, "Section Kept"},
          {1, false, "SectionEnd"}},
         {"Kept [0] @2"}},
        {"three levels",
         {{0, true, "SectionGroup A"},
          {1, true, "SectionGroup B"},
          {2, true, "Section C"},
          {3, false, "SectionEnd"},
          {2, false, "SectionGroupEnd"},
          {1, true, "Section D"},
          {2, false, "SectionEnd"},
          {1, false, "SectionGroupEnd"},
          {0, true, "Section E"},
          {1, false, "SectionEnd"}},
         {"A [8] @0 +", "  B [8] @1 +", "    C [0] @2", "  D [0] @5", "E [0] @8"}},
        // One line closes two levels; the headers after it stand where their
        // depths say, the outer one included.
        {"a line closing two levels",
         {{0, true, "SectionGroup A"},
          {1, true, "SectionGroup B"},
          {2, true, "Section C"},
          {3, false, "SectionEnd"},
          {2, false, "SectionGroupEnd ; closes two"},
          {0, true, "Section D"},
          {1, false, "SectionEnd"},
          {0, true, "Function E"},
          {1, false, "FunctionEnd"}},
         {"A [8] @0 +", "  B [8] @1 +", "    C [0] @2", "D [0] @5", "E [1] @7"}},
        {"a line closing two levels inside a block",
         {{0, true, "Function A"},
          {1, true, "  !ifdef B"},
          {2, true, "    !ifdef C"},
          {3, false, "    Nop"},
          {1, false, "  !endif ; closes two"},
          {1, true, "  !ifdef D"},
          {2, false, "  !endif"},
          {1, false, "FunctionEnd"}},
         {"A [1] @0 +", "  B [5] @1 +", "    C [5] @2", "  D [5] @5"}},
        // A header two levels deeper, then one a level deeper: both belong to
        // the header above them, in their order.
        {"a jump of two levels",
         {{0, true, "Section A /* note"},
          {2, true, "  !ifdef B"},
          {3, false, "  !endif */"},
          {1, true, "  !ifdef C"},
          {2, false, "  !endif"},
          {1, false, "SectionEnd"}},
         {"Comments [7] @0 +", "  B [5] @1", "  C [5] @3"}},
        {"open block at the end",
         {{0, true, "Function a"}, {1, true, "  !ifdef X"}, {2, false, "    Nop"}},
         {"a [1] @0 +", "  X [5] @1"}},
        // A stray closer takes the rest of the script out of every block:
        // nothing below it is shown.
        {"a line below every block",
         {{0, true, "Section A"},
          {1, false, "SectionEnd"},
          {0, false, "SectionEnd"},
          {-1, true, "Section B"},
          {0, false, "SectionEnd"}},
         {"A [0] @0"}},
        {"defines at their depth",
         {{0, true, "!ifndef GUARD"},
          {1, false, "!define GUARD"},
          {1, true, "!macro M"},
          {2, false, "  !define /ifndef INNER 1"},
          {2, false, "!macroend"},
          {1, false, "!endif"}},
         {"GUARD [6] @0 +", "  GUARD [3] @1", "  M [2] @2 +", "    INNER [3] @3"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.outline, Build(c.script));
    }
}

// The levels below are those the NSIS lexer gives (checked against it): it
// forgets to lower the line above an "!else" when that line's first word is a
// block word, and every later line stands a level too deep.
TEST(SectionOutline, ElseAfterABlockWordStandsBesideItsIf)
{
    const struct {
        const char* name;
        std::vector<ScriptLine> script;
        std::vector<std::string> outline;
        int end_depth;
    } cases[] = {
        {"!endif then !else",
         {{0, true, "!ifdef A"},
          {1, true, "  !ifdef B"},
          {2, false, "  !endif"},
          {1, true, "!else"},
          {2, false, "!endif"},
          {1, true, "Section x"},
          {2, false, "SectionEnd"},
          {1, false, ""}},
         {"A [5] @0 +", "  B [5] @1", "(end if) [4] @3", "x [0] @5"},
         0},
        {"!ifdef then !else, twice",
         {{0, true, "!ifdef A"},
          {1, true, "!else"},
          {2, false, "!endif"},
          {1, true, "Function f"},
          {2, true, "  !ifndef B"},
          {3, true, "  !else"},
          {4, false, "  Nop"},
          {4, false, "  !endif"},
          {3, false, "FunctionEnd"},
          {2, false, ""}},
         {"A [5] @0", "(end if) [4] @1", "f [1] @3 +", "  B [6] @4", "  (end if) [4] @5"},
         0},
        {"a plain line before !else is lowered by the lexer",
         {{0, true, "!ifdef A"},
          {1, false, "Nop"},
          {0, true, "!else"},
          {1, false, "!endif"},
          {0, true, "Section x"},
          {1, false, "SectionEnd"},
          {0, false, ""}},
         {"A [5] @0", "(end if) [4] @2", "x [0] @4"},
         0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Outline outline;
        EXPECT_EQ(c.outline, outline.Build(c.script));
        EXPECT_EQ(c.end_depth, outline.model.EndDepth(FakeLines(c.script)));
    }
}

TEST(SectionOutline, DeletingABlockKeepsTheRowsAroundIt)
{
    std::vector<ScriptLine> script = {
        {0, true, "Function one"},
        {1, false, "FunctionEnd"},
        {0, true, "Function two"},
        {1, true, "  !ifdef X"},
        {2, false, "  !endif"},
        {1, false, "FunctionEnd"},
        {0, true, "Section three"},
        {1, false, "SectionEnd"},
        {0, true, "!macro four"},
        {1, false, "!macroend"},
        {0, false, ""},
    };
    Outline outline;
    ASSERT_EQ((std::vector<std::string>{"one [1] @0", "two [1] @2 +", "  X [5] @3", "three [0] @6",
                                        "four [2] @8"}),
              outline.Build(script));
    const std::vector<const OrvikOutlineLabel*> before = Labels(outline.model);

    // Function two goes.
    ReplaceLines(&script, &outline.model, 2, 4, {});
    EXPECT_EQ((std::vector<std::string>{"one [1] @0", "three [0] @2", "four [2] @4"}),
              outline.Follow(script));
    // The rows of the walked lines are made again; the first row and the
    // block below the change are kept, the last with its new line.
    EXPECT_EQ(1u, outline.change.first);
    EXPECT_EQ(3u, outline.change.removed);
    EXPECT_EQ(1u, outline.change.added);
    const std::vector<const OrvikOutlineLabel*> after = Labels(outline.model);
    EXPECT_EQ(before[0], after[0]);
    EXPECT_EQ(before[4], after[2]);

    // Every header gone: no rows left.
    ReplaceLines(&script, &outline.model, 0, static_cast<int>(script.size()),
                 {{0, false, "Name a"}});
    EXPECT_TRUE(outline.Follow(script).empty());
    EXPECT_EQ(3u, outline.change.removed);
}

TEST(SectionOutline, ChangesRemakeOnlyTheRowsTheyConcern)
{
    std::vector<ScriptLine> base;
    for (int i = 0; i < 50; ++i) {
        base.push_back({0, true, "Function f" + std::to_string(i)});
        base.push_back({1, true, "  !ifdef X" + std::to_string(i)});
        base.push_back({2, false, "  !endif"});
        base.push_back({1, false, "FunctionEnd"});
    }
    base.push_back({0, false, ""});

    const struct {
        const char* name;
        int first;
        int removed;
        std::vector<ScriptLine> added;
        // Rows taken away and made.
        std::size_t most_changes;
    } cases[] = {
        // Typing in a header line remakes its row and the one below it.
        {"rename", 40, 1, {{0, true, "Function renamed"}}, 4},
        // A new block between two others: the blocks below keep their rows.
        {"insert a block", 40, 0, {{0, true, "Section new"}, {1, false, "SectionEnd"}}, 5},
        // A nested block appears inside a function.
        {"nest", 42, 0, {{2, true, "    !ifndef Y"}, {3, false, "    !endif"}}, 3},
        {"blank line", 10, 0, {{2, false, ""}}, 2},
        {"typing inside a block", 41, 1, {{1, true, "  !ifdef Changed"}}, 4},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<ScriptLine> script = base;
        Outline outline;
        outline.Build(script);
        const std::vector<const OrvikOutlineLabel*> before = Labels(outline.model);

        ReplaceLines(&script, &outline.model, c.first, c.removed, c.added);
        EXPECT_EQ(Build(script), outline.Follow(script));
        EXPECT_FALSE(outline.model.NeedsWalk());
        const OrvikRowChange& change = outline.change;
        EXPECT_LE(change.removed + change.added, c.most_changes);
        // The rows above and below the change are the rows they were.
        const std::vector<const OrvikOutlineLabel*> after = Labels(outline.model);
        ASSERT_GE(change.first, 4u);
        for (std::size_t i = 0; i < change.first; ++i)
            EXPECT_EQ(before[i], after[i]) << i;
        ASSERT_EQ(before.size() - change.removed, after.size() - change.added);
        for (std::size_t i = 1; i <= before.size() - change.first - change.removed; ++i)
            EXPECT_EQ(before[before.size() - i], after[after.size() - i]) << i;
    }
}

TEST(SectionOutline, AWalkStopsAtTheLastLexedLine)
{
    OrvikOutlineModel model;
    model.MarkAll();
    const FakeLines lines(kScript);
    // The lexer has reached line 12 so far.
    model.Walk(lines, 11);
    EXPECT_TRUE(model.NeedsWalk());
    model.SyncRows();
    EXPECT_EQ((std::vector<std::string>(kScriptOutline.begin(), kScriptOutline.begin() + 5)),
              Dump(model.GetRows()));
    model.Walk(lines, INT_MAX);
    EXPECT_FALSE(model.NeedsWalk());
    model.SyncRows();
    EXPECT_EQ(kScriptOutline, Dump(model.GetRows()));
}

TEST(SectionOutline, TheTreeWaitsOnlyForABlockBeingOpened)
{
    const struct {
        int end_depth;
        int synced_end_depth;
        bool waits;
    } cases[] = {
        {0, 0, false}, {1, 0, true}, {2, 1, true}, {1, 1, false}, {1, 2, false}, {-1, 0, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.end_depth) + " after " + std::to_string(c.synced_end_depth));
        EXPECT_EQ(c.waits, OutlineSyncWaits(c.end_depth, c.synced_end_depth));
    }
}

// The function wizard's choices for a function's name: from the outline's
// entries, or from the text of a script whose outline is not current.
TEST(SectionOutline, FunctionNamesFromTheEntriesOrTheText)
{
    Outline outline;
    outline.Build(kScript);
    EXPECT_EQ(".onInit;quoted name;", OutlineFunctionNames(outline.model.GetEntries()));

    const std::string text = "Function .onInit\r\n"
                             "FunctionEnd\r\n"
                             "Function \"Un.x\"\n"
                             "FunctionEnd\n"
                             "  function lower ; the case the lexer may ignore\n"
                             "FunctionEnd\n"
                             "; Function NotAHeader\n"
                             "/* Function InComment\n"
                             "Function AlsoInComment */\n"
                             "Function AfterComment\n"
                             "DetailPrint \"/* no comment\" ; /* nor here\n"
                             "Function AfterString\n"
                             "Function .onInit\n"
                             "  Function   `Quoted`  \r\n"
                             "Function '\"inner\"'\n"
                             "Function\n"
                             "Functions NotOne\n"
                             "\tFunction Tabbed\n"
                             "Function Commented ; after the name\n"
                             "Function -Hidden\n"
                             "Function un.Dotted_2 \t\n"
                             "Function Tabbed";
    // Each name once, unquoted as the outline shows it.
    EXPECT_EQ(
        ".onInit;Un.x;AfterComment;AfterString;Quoted;\"inner\";Tabbed;Commented;un.Dotted_2;",
        ScanFunctionNames(text, false));
    EXPECT_EQ(".onInit;Un.x;lower;AfterComment;AfterString;Quoted;\"inner\";Tabbed;Commented;un."
              "Dotted_2;",
              ScanFunctionNames(text, true));
    EXPECT_EQ("", ScanFunctionNames("", false));
}

// makensis ends a line at a carriage return alone too, as an old Mac editor
// saved it; the names found are the same whatever the line ends, mixed ones
// too, and a block comment ends on the line where it closes.
TEST(SectionOutline, FunctionNamesFromTextWithAnyLineEnds)
{
    const std::string text = "Function .onInit\n"
                             "FunctionEnd\n"
                             "/* Function InComment\n"
                             "Function AlsoInComment */ Function NotAtStart\n"
                             "Function AfterComment\n"
                             "\n"
                             "  function lower\n"
                             "Function \"quoted name\" ; note\n"
                             "Function Last\n";
    std::vector<orvik_test::LineEndForm> forms = orvik_test::OtherLineEndForms();
    forms.push_back({"line feeds", {"\n"}});
    forms.push_back({"a line feed before a carriage return", {"\n\r"}});
    for (const auto& form : forms) {
        SCOPED_TRACE(form.name);
        const std::string script = orvik_test::WithLineEnds(text, form.ends);
        EXPECT_EQ(".onInit;AfterComment;quoted name;Last;", ScanFunctionNames(script, false));
        EXPECT_EQ(".onInit;AfterComment;lower;quoted name;Last;", ScanFunctionNames(script, true));
        // The last line without its line end.
        const std::string cut =
            script.substr(0, script.size() - form.ends[8 % form.ends.size()].size());
        EXPECT_EQ(".onInit;AfterComment;quoted name;Last;", ScanFunctionNames(cut, false));
    }
}
