// The outline of real scripts as the editing control's NSIS lexer folds them:
// the nsis-doc examples and the NSIS headers against the blocks their text
// holds, and an outline kept up to date through edits against one built
// afresh.
#include "designplate/outline_updater.h"
#include "designplate/section_outline.h"
#include "designplate/tree_panel.h"

#include "support/gui_test.h"
#include "support/test_env.h"

#include <wx/frame.h>
#include <wx/stc/stc.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

using orvik_test::PumpEvents;
using orvik_test::WaitFor;

namespace {

// An item of an outline, or of what a script's text holds.
struct FlatItem {
    int line;
    int depth;
    std::string text;

    bool operator==(const FlatItem&) const = default;
};

std::ostream& operator<<(std::ostream& out, const FlatItem& item)
{
    return out << item.line + 1 << ":" << item.depth << " " << item.text;
}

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

// The NSIS lexer with the fold settings of the program's editor.
void SetUpLexer(wxStyledTextCtrl* editor)
{
    editor->SetLexer(wxSTC_LEX_NSIS);
    editor->SetProperty("fold", "1");
    editor->SetProperty("fold.at.else", "1");
    editor->SetProperty("nsis.foldutilcmd", "1");
    editor->SetProperty("nsis.ignorecase", "0");
}

class OutlineLexerTest : public orvik_test::GuiTest {
protected:
    void SetUp() override
    {
        m_frame = new wxFrame(nullptr, wxID_ANY, "outline", wxDefaultPosition, wxSize(900, 600));
        m_editor = new wxStyledTextCtrl(m_frame, wxID_ANY, wxPoint(0, 0), wxSize(600, 600));
        SetUpLexer(m_editor);
        m_frame->Show();
        PumpEvents(50);
    }

    // A new outline of the editor's text, complete.
    OrvikSectionTree* NewTree()
    {
        auto* tree =
            new OrvikSectionTree(m_frame, wxID_ANY, wxPoint(600, 0), wxSize(300, 600),
                                 wxTR_HIDE_ROOT | wxTR_LINES_AT_ROOT, "treeCtrl", m_editor);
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

    static std::vector<FlatItem> Flatten(wxTreeCtrl* tree)
    {
        std::vector<FlatItem> items;
        FlattenChildren(tree, tree->GetRootItem(), 0, &items);
        return items;
    }

    static void FlattenChildren(wxTreeCtrl* tree, const wxTreeItemId& parent, int depth,
                                std::vector<FlatItem>* items)
    {
        wxTreeItemIdValue cookie;
        for (wxTreeItemId item = tree->GetFirstChild(parent, cookie); item.IsOk();
             item = tree->GetNextChild(parent, cookie)) {
            const auto* data = static_cast<OrvikSectionItemData*>(tree->GetItemData(item));
            items->push_back({data ? data->GetLine() : -1, depth,
                              tree->GetItemText(item).utf8_string() + " [" +
                                  std::to_string(tree->GetItemImage(item)) + "]"});
            FlattenChildren(tree, item, depth + 1, items);
        }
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

// "" when the lists agree; else where they part, with the items around it.
std::string FirstDifference(const std::vector<FlatItem>& expected,
                            const std::vector<FlatItem>& actual)
{
    size_t i = 0;
    while (i < expected.size() && i < actual.size() && expected[i] == actual[i])
        ++i;
    if (i == expected.size() && i == actual.size())
        return "";
    std::ostringstream out;
    out << "item " << i << " of " << expected.size() << " expected / " << actual.size()
        << " shown (line:depth)\n";
    for (size_t j = i > 2 ? i - 2 : 0; j < i + 3; ++j) {
        out << "  ";
        if (j < expected.size())
            out << expected[j];
        out << "\t| ";
        if (j < actual.size())
            out << actual[j];
        out << "\n";
    }
    return out.str();
}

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
        std::vector<FlatItem> outline;
        for (const FlatItem& item : Flatten(tree))
            outline.push_back({item.line, item.depth, ""});
        std::vector<FlatItem> expected;
        int end_depth = 0;
        for (const FlatItem& item : BlocksInText(bytes, &end_depth))
            expected.push_back({item.line, item.depth, ""});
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

std::vector<FlatItem> EntriesOf(const OrvikOutlineModel& model)
{
    std::vector<FlatItem> items;
    for (const OrvikOutlineEntry& entry : model.GetEntries())
        items.push_back(
            {entry.line, entry.depth,
             entry.label.text.utf8_string() + " [" + std::to_string(entry.label.image) + "]"});
    return items;
}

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
        wxTreeCtrl* tree = new wxTreeCtrl(m_frame, wxID_ANY, wxPoint(600, 0), wxSize(300, 600),
                                          wxTR_HIDE_ROOT | wxTR_LINES_AT_ROOT);
        tree->AddRoot("root");
        OrvikOutlineUpdater updater(m_editor, tree);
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
            wxTreeCtrl* fresh_tree = new wxTreeCtrl(m_frame, wxID_ANY);
            fresh_tree->AddRoot("root");
            OrvikOutlineUpdater fresh(m_editor, fresh_tree);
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
            // Unless it waits for a block being typed to close, the tree
            // shows the same.
            if (!updater.GetModel().NeedsTreeSync()) {
                EXPECT_EQ("", FirstDifference(Flatten(fresh_tree), Flatten(tree)));
            }
            fresh_tree->Destroy();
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
        tree->Destroy();
    }
}
