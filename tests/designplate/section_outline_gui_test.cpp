// The outline of real scripts as the editing control's NSIS lexer folds them:
// the nsis-doc examples and the NSIS headers against the blocks their text
// holds, and an outline kept up to date through edits against one built
// afresh.
#include "designplate/outline_updater.h"
#include "designplate/section_outline.h"
#include "designplate/tree_panel.h"

#include "support/gui_test.h"
#include "support/outline_check.h"
#include "support/test_env.h"

#include <wx/frame.h>
#include <wx/stc/stc.h>

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

using orvik_test::PumpEvents;
using orvik_test::WaitFor;

namespace {

using FlatItem = orvik_test::OutlineItem;
using orvik_test::EntriesOf;
using orvik_test::FirstDifference;
using orvik_test::RowsOf;

std::string Lower(std::string text)
{
    for (char& ch : text)
        ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
    return text;
}

// The blocks a script's text holds, read from the text alone: every line that
// opens a block (Section, SectionGroup, SubSection, Function, PageEx, !macro,
// the conditionals, a block comment left open), every "!else" beside its
// conditional, and every "!define", each with its depth; and the depth after
// the last line.
std::vector<FlatItem> BlocksInText(const std::string& text, int* end_depth)
{
    static const char* const kOpening[] = {"section", "sectiongroup", "subsection",  "function",
                                           "pageex",  "!macro",       "!if",         "!ifdef",
                                           "!ifndef", "!ifmacrodef",  "!ifmacrondef"};
    static const char* const kClosing[] = {"sectionend",  "sectiongroupend", "subsectionend",
                                           "functionend", "pageexend",       "!macroend",
                                           "!endif"};
    std::vector<FlatItem> items;
    int depth = 0;
    bool in_comment = false;
    std::istringstream in(text);
    std::string line;
    for (int i = 0; std::getline(in, line); ++i) {
        if (in_comment) {
            if (line.find("*/") != std::string::npos) {
                in_comment = false;
                --depth;
            }
            continue;
        }
        std::istringstream words(line);
        std::string word;
        words >> word;
        word = Lower(word);
        const size_t open = line.find("/*");
        const bool comment_opens = open != std::string::npos &&
                                   line.find("*/", open) == std::string::npos &&
                                   (word.empty() || (word[0] != ';' && word[0] != '#'));
        bool listed = false;
        for (const char* w : kOpening) {
            if (word == w) {
                items.push_back({i, depth, word});
                ++depth;
                listed = true;
            }
        }
        for (const char* w : kClosing) {
            if (word == w)
                --depth;
        }
        if (word == "!else")
            items.push_back({i, depth - 1, word});
        if (word == "!define")
            items.push_back({i, depth, word});
        if (comment_opens) {
            if (!listed)
                items.push_back({i, depth, "/*"});
            in_comment = true;
            ++depth;
        }
    }
    *end_depth = depth;
    return items;
}

class OutlineLexerTest : public orvik_test::GuiTest {
protected:
    void SetUp() override
    {
        m_frame = new wxFrame(nullptr, wxID_ANY, "outline", wxDefaultPosition, wxSize(900, 600));
        m_editor = new wxStyledTextCtrl(m_frame, wxID_ANY, wxPoint(0, 0), wxSize(600, 600));
        orvik_test::SetUpNsisLexer(m_editor);
        m_frame->Show();
        PumpEvents(50);
    }

    // A new outline of the editor's text, complete.
    OrvikSectionTree* NewTree()
    {
        auto* tree = new OrvikSectionTree(m_frame, wxID_ANY, wxPoint(600, 0), wxSize(300, 600), 0,
                                          "treeCtrl", m_editor);
        Complete(tree);
        return tree;
    }

    static void Complete(OrvikSectionTree* tree)
    {
        tree->UpdateOutline(false);
        for (int i = 0; i < 100000 && tree->HasPendingWork(); ++i)
            tree->UpdateOutline(false);
        EXPECT_FALSE(tree->HasPendingWork());
    }

    static std::vector<FlatItem> Flatten(OrvikSectionTree* tree)
    {
        return RowsOf(tree->GetModel());
    }

    void Load(const std::string& bytes)
    {
        m_editor->ClearAll();
        m_editor->AddTextRaw(bytes.data(), static_cast<int>(bytes.size()));
        m_editor->GotoPos(0);
    }

    wxFrame* m_frame = nullptr;
    wxStyledTextCtrl* m_editor = nullptr;
};

std::vector<std::string> RealScripts()
{
    std::vector<std::string> paths;
    for (const char* root : {"/usr/share/doc/nsis/Examples", "/usr/share/nsis/Include"}) {
        std::error_code error;
        for (const auto& entry : std::filesystem::recursive_directory_iterator(root, error)) {
            const std::string ext = entry.path().extension().string();
            if (ext == ".nsi" || ext == ".nsh")
                paths.push_back(entry.path().string());
        }
    }
    std::sort(paths.begin(), paths.end());
    return paths;
}

} // namespace

TEST_F(OutlineLexerTest, RealScriptsGiveTheBlocksTheirTextHolds)
{
    const std::vector<std::string> paths = RealScripts();
    ASSERT_GE(paths.size(), 40u) << "nsis-doc and nsis must be installed";
    for (const std::string& path : paths) {
        SCOPED_TRACE(path);
        const std::string bytes = orvik_test::ReadFileBytes(path);
        Load(bytes);
        OrvikSectionTree* tree = NewTree();
        // A "!define" shows as a define whatever follows its value.
        auto define_or_not = [](const std::string& text) {
            return text == "!define" || text.find("[3]") != std::string::npos ? "define" : "";
        };
        std::vector<FlatItem> outline;
        for (const FlatItem& item : Flatten(tree))
            outline.push_back({item.line, item.depth, define_or_not(item.text)});
        std::vector<FlatItem> expected;
        int end_depth = 0;
        for (const FlatItem& item : BlocksInText(bytes, &end_depth))
            expected.push_back({item.line, item.depth, define_or_not(item.text)});
        EXPECT_EQ("", FirstDifference(expected, outline));

        // A section added at the end shows without a forced refresh, where
        // the text leaves off (outside every block but in headers whose
        // macros hold a block's ends apart).
        m_editor->AppendText("\nSection appended\nSectionEnd\n");
        Complete(tree);
        const std::vector<FlatItem> after = Flatten(tree);
        ASSERT_FALSE(after.empty());
        EXPECT_EQ(end_depth, after.back().depth);
        EXPECT_EQ("appended [0]", after.back().text);
        tree->Destroy();
    }
}

namespace {

// Text to put into a script: whole blocks, an "!else" below a block word,
// comments, plain lines.
const char* const kBalancedSnippets[] = {
    "Section added\n  Nop\nSectionEnd\n",
    "!ifdef A\n  !ifdef B\n  !endif\n!else\n!endif\n",
    "Function added\nFunctionEnd\n",
    "/* opened\nclosed */\n",
    "!define ADDED 1\n",
    "  Nop\n",
    "\n",
    "!macro M\n!macroend\n",
    "!ifndef C\n!else\n  Nop\n!endif\n",
};
// Halves of blocks and words the lexer misses: the outline shifts below them
// until they are undone.
const char* const kUnbalancedSnippets[] = {
    "!endif\n",    "!else\n",     "!ifndef C\n", "SectionEnd\n",
    "/* opened\n", "closed */\n", "!ELSE\n",     "Function f\n",
};

// The same pseudo-random choices on every run.
class Choices {
public:
    int Below(int count)
    {
        m_state = m_state * 6364136223846793005ULL + 1442695040888963407ULL;
        return static_cast<int>((m_state >> 33) % static_cast<unsigned long long>(count));
    }

private:
    unsigned long long m_state = 0x5EED;
};

} // namespace

// The outline follows edits by lexing and walking only what they touch, while
// the control paints and lexes what it shows; after every edit it has to come
// out as an outline built afresh from the text.
TEST_F(OutlineLexerTest, EditsGiveTheOutlineOfAFreshRead)
{
    for (const char* path :
         {"/usr/share/doc/nsis/Examples/makensis.nsi", "/usr/share/nsis/Include/WinVer.nsh",
          "/usr/share/doc/nsis/Examples/bigtest.nsi"}) {
        SCOPED_TRACE(path);
        Load(orvik_test::ReadFileBytes(path));
        OrvikOutlineUpdater updater(m_editor);
        auto follow = [&updater](wxStyledTextEvent& event) {
            updater.OnModified(event);
            event.Skip();
        };
        m_editor->Bind(wxEVT_STC_MODIFIED, follow);
        auto complete = [&updater] {
            for (int i = 0; i < 100000 && updater.HasPendingWork(); ++i)
                updater.Step(false);
        };
        complete();

        auto check = [&] {
            complete();
            // What the control shows (styles and fold levels) must be what
            // a lexer run over the whole text gives: the outline claimed
            // the lines below a change as styled.
            const int length = m_editor->GetLength();
            const wxMemoryBuffer styled = m_editor->GetStyledText(0, length);
            std::vector<int> levels;
            for (int line = 0; line < m_editor->GetLineCount(); ++line)
                levels.push_back(m_editor->GetFoldLevel(line));
            OrvikOutlineUpdater fresh(m_editor);
            while (fresh.HasPendingWork())
                fresh.Step(false);
            const wxMemoryBuffer restyled = m_editor->GetStyledText(0, length);
            EXPECT_TRUE(styled.GetDataLen() == restyled.GetDataLen() &&
                        std::equal(static_cast<const char*>(styled.GetData()),
                                   static_cast<const char*>(styled.GetData()) + styled.GetDataLen(),
                                   static_cast<const char*>(restyled.GetData())));
            for (int line = 0; line < m_editor->GetLineCount(); ++line) {
                if (m_editor->GetFoldLevel(line) != levels[static_cast<size_t>(line)]) {
                    ADD_FAILURE() << "fold level of line " << line + 1;
                    break;
                }
            }
            EXPECT_EQ("",
                      FirstDifference(EntriesOf(fresh.GetModel()), EntriesOf(updater.GetModel())));
            // Unless they wait for a block being typed to close, the rows
            // show the same.
            if (!updater.GetModel().NeedsRowSync()) {
                EXPECT_EQ("",
                          FirstDifference(RowsOf(fresh.GetModel()), RowsOf(updater.GetModel())));
            }
        };

        Choices choices;
        for (int edit = 0; edit < 80 && !HasFailure(); ++edit) {
            SCOPED_TRACE(edit);
            const int line = choices.Below(m_editor->GetLineCount());
            const int kind = choices.Below(5);
            if (kind == 0) {
                // A line goes.
                m_editor->SetTargetStart(m_editor->PositionFromLine(line));
                m_editor->SetTargetEnd(m_editor->PositionFromLine(line + 1));
                m_editor->ReplaceTarget("");
            } else if (kind == 1) {
                // A word typed at the end of a line.
                m_editor->InsertText(m_editor->GetLineEndPosition(line), " x");
            } else if (kind == 2) {
                m_editor->InsertText(m_editor->PositionFromLine(line),
                                     kBalancedSnippets[choices.Below(
                                         static_cast<int>(std::size(kBalancedSnippets)))]);
            } else {
                m_editor->InsertText(m_editor->PositionFromLine(line),
                                     kUnbalancedSnippets[choices.Below(
                                         static_cast<int>(std::size(kUnbalancedSnippets)))]);
            }
            // Now and then the view moves, and the control lexes what it
            // shows there.
            if (choices.Below(3) == 0)
                m_editor->ScrollToLine(choices.Below(m_editor->GetLineCount()));
            PumpEvents(choices.Below(3) * 10);
            check();
            // What a deletion or half a block did is taken back; so is a block
            // that may have landed inside a comment or another block's line.
            if (kind == 0 || kind >= 3 || (kind == 2 && choices.Below(2) == 0)) {
                m_editor->Undo();
                PumpEvents(choices.Below(2) * 10);
                check();
            }
        }
        m_editor->Unbind(wxEVT_STC_MODIFIED, follow);
    }
}

namespace {

int EnvNumber(const char* name, int fallback)
{
    const char* value = std::getenv(name);
    return value && *value ? std::atoi(value) : fallback;
}

} // namespace

namespace {

// Random edits of a script: after each, the outline kept up to date equals
// one read afresh; a difference found is reported with the least case that
// shows it.
void CheckRandomEdits(orvik_test::OutlineChecker& checker, std::string script, std::uint64_t seed,
                      int edits)
{
    checker.Load(script);
    orvik_test::OutlineChoices choices(seed);
    std::vector<orvik_test::OutlineEdit> done;
    for (int i = 0; i < edits; ++i) {
        const orvik_test::OutlineEdit edit = checker.RandomEdit(choices);
        if (!checker.Apply(edit))
            continue;
        done.push_back(edit);
        const std::string difference = checker.Compare();
        if (!difference.empty()) {
            ADD_FAILURE() << difference << "the least case showing it:\n"
                          << orvik_test::MinimizeOutlineCase(checker, &script, &done);
            return;
        }
    }
}

} // namespace

// Random edits of the nsis-doc examples and the NSIS headers: after each, the
// outline kept up to date equals one read afresh. The seed is fixed unless
// ORVIK_OUTLINE_SEED names another; ORVIK_OUTLINE_EDITS sets the edits per
// script for a longer run. A difference found becomes a case of the table
// below.
TEST_F(OutlineLexerTest, KeptOutlineEqualsAFreshOneAfterRandomEdits)
{
    const std::vector<std::string> paths = RealScripts();
    ASSERT_GE(paths.size(), 40u) << "nsis-doc and nsis must be installed";
    const int edits = EnvNumber("ORVIK_OUTLINE_EDITS", 12);
    const auto seed = static_cast<std::uint64_t>(EnvNumber("ORVIK_OUTLINE_SEED", 30));
    orvik_test::OutlineChecker checker;
    for (std::size_t file = 0; file < paths.size() && !HasFailure(); ++file) {
        SCOPED_TRACE(paths[file]);
        CheckRandomEdits(checker, orvik_test::ReadFileBytes(paths[file]), seed * 1000 + file,
                         edits);
    }
}

// The same with the scripts' lines ended by carriage returns alone, or by
// every kind of line end mixed: the lexer folds a copy of the text whose
// lines end where the control's do.
TEST_F(OutlineLexerTest, KeptOutlineEqualsAFreshOneAfterRandomEditsWithAnyLineEnds)
{
    const std::vector<std::string> paths = RealScripts();
    ASSERT_GE(paths.size(), 40u) << "nsis-doc and nsis must be installed";
    const int edits = EnvNumber("ORVIK_OUTLINE_EDITS", 12);
    const auto seed = static_cast<std::uint64_t>(EnvNumber("ORVIK_OUTLINE_SEED", 30));
    orvik_test::OutlineChecker checker;
    // Every other script, each in one form, the forms in turn.
    const std::vector<orvik_test::LineEndForm>& forms = orvik_test::OtherLineEndForms();
    for (std::size_t file = 0; file < paths.size() && !HasFailure(); file += 2) {
        const orvik_test::LineEndForm& form = forms[file / 2 % forms.size()];
        SCOPED_TRACE(paths[file] + " with " + form.name);
        CheckRandomEdits(
            checker, orvik_test::WithLineEnds(orvik_test::ReadFileBytes(paths[file]), form.ends),
            seed * 1000 + file + 500, edits);
    }
}

// The differences found, each the least script and edits that show it.
TEST_F(OutlineLexerTest, KeptOutlineEqualsAFreshOneInTheCasesFound)
{
    using Edit = orvik_test::OutlineEdit;
    const struct {
        const char* name;
        std::string script;
        std::vector<Edit> edits;
    } cases[] = {
        // The comment sign alone at the end of the first line leaves its line
        // end in the comment's style; a run started on the empty line below
        // commented out the section.
        {"a line joined onto an !IFDEF the lexer does not fold",
         "!define D 1;\n\n SubSection s\n!IFDEF q\n!Else\n!else\n/*!IFDEF q",
         {{Edit::kJoin, 2}}},
        {"a blank typed below a comment sign at a line's end, an empty line between",
         "Name x ;\n\nSection s\nSectionEnd\nFunction f\nFunctionEnd\n",
         {{Edit::kInsert, 2, 9, " "}}},
        {"a blank typed below a quote at a line's end, an empty line between",
         "Name \"\n\nSection s\nSectionEnd\nFunction f\nFunctionEnd\n",
         {{Edit::kInsert, 2, 9, " "}}},
        // A run started on a "/*" inside an open block comment took it for
        // one that opens there.
        {"a blank typed below a \"/*\" inside a block comment",
         "Function f\n/*\nx\n/* c */\nFunctionEnd\nSection s\nSectionEnd\n",
         {{Edit::kInsert, 4, 11, " "}}},
        // The folding starts a line above the lexer's run, and took a "/*"
        // there inside an open block comment for one that opens.
        {"a blank typed two lines below a \"/*\" inside a block comment",
         "Function f\n/*\n/*\n\nx\n*/\nFunctionEnd\nSection s\nSectionEnd\n",
         {{Edit::kInsert, 4, 1, " "}}},
        // Found in timer.nsi from nsDialogs' examples.
        {"lines with a \"/*\" pasted above the one that opened a block comment",
         [] {
             std::string lines;
             for (int i = 0; i < 62; ++i)
                 lines += "\r\n";
             return lines;
         }(),
         {{Edit::kInsert, 43, 0, "/*"},
          {Edit::kSplit, 41, 23},
          {Edit::kUndo},
          {Edit::kInsert, 10, 0, "\\\n"},
          {Edit::kInsert, 39, 6, "!ELSE\n"},
          {Edit::kInsert, 22, 49, "SectionGroup g\n"},
          {Edit::kPaste, 28, 6, "", 30, 35},
          {Edit::kInsert, 78, 0, "!Else\n"}}},
        // The folder ends lines only at a line feed, the control at a
        // carriage return alone too: a run started below one set the levels
        // of other lines than a run over the whole text.
        {"lines pasted below a line ended by a carriage return alone",
         "Section a\rFunctionEnd\r\n!macro M\r\n!macroend\r\n",
         {{Edit::kPaste, 4, 0, "", 4, 1}}},
        {"a line feed typed after a carriage return alone",
         "Section a\rFunctionEnd\r\n!macro M\r\n!macroend\r\n",
         {{Edit::kInsert, 0, 10, "\n"}}},
        // Made a line end or taken out, a carriage return alone changes the
        // lines the levels below belong to.
        {"a carriage return alone joined to a line feed or taken out, blocks below",
         "Section a\rx\r\ny\r\ny\r\ny\r\nSectionEnd\r\nFunction f\r\nFunctionEnd\r\nSection "
         "b\r\nSectionEnd\r\n",
         {{Edit::kInsert, 0, 10, "\n"},
          {Edit::kUndo},
          {Edit::kDelete, 0, 9, "", 1},
          {Edit::kUndo}}},
    };
    orvik_test::OutlineChecker checker;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        checker.Load(c.script);
        ASSERT_EQ("", checker.Compare());
        for (const Edit& edit : c.edits) {
            SCOPED_TRACE(edit.Describe());
            ASSERT_TRUE(checker.Apply(edit));
            EXPECT_EQ("", checker.Compare());
        }
    }
}
