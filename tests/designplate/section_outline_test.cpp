// The Function/Section outline: item texts and images from header lines, when
// an unforced update runs, and the walk that keeps a tree in step with the
// fold levels, on a fake tree that records what changed.
#include "designplate/section_outline.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

// A line as the NSIS lexer leaves it: depth, header flag, text.
struct ScriptLine {
    int depth;
    bool header;
    const char* text;
};

class FakeLines : public OrvikOutlineLines {
public:
    explicit FakeLines(std::vector<ScriptLine> lines) : m_lines(std::move(lines)) {}

    int GetLineCount() const override { return static_cast<int>(m_lines.size()); }
    int GetFoldLevel(int line) const override
    {
        const ScriptLine& l = m_lines.at(static_cast<size_t>(line));
        return (kFoldLevelBase + l.depth) | (l.header ? kFoldLevelHeaderFlag : 0);
    }
    wxString GetLineText(int line) const override
    {
        return wxString::FromUTF8(m_lines.at(static_cast<size_t>(line)).text) + "\n";
    }

private:
    std::vector<ScriptLine> m_lines;
};

struct Node {
    int id = 0;
    wxString text;
    int image = -1;
    int line = -1;
    bool expanded = false;
    Node* parent = nullptr;
    std::vector<std::unique_ptr<Node>> children;
};

// A tree in memory; every item has an id of its own, so a test can tell a
// reused item from a new one.
class FakeTree : public OrvikOutlineTree {
public:
    Node* Root() { return &m_root; }

    Item GetFirstChild(Item parent) override
    {
        Node* node = ToNode(parent);
        return node->children.empty() ? nullptr : node->children.front().get();
    }
    Item GetNextSibling(Item item) override
    {
        Node* node = ToNode(item);
        auto& siblings = node->parent->children;
        for (size_t i = 0; i + 1 < siblings.size(); ++i) {
            if (siblings[i].get() == node)
                return siblings[i + 1].get();
        }
        return nullptr;
    }
    bool HasChildren(Item item) override { return !ToNode(item)->children.empty(); }
    Item AppendItem(Item parent, const wxString& text, int image, int line) override
    {
        auto node = std::make_unique<Node>();
        node->id = ++m_last_id;
        node->text = text;
        node->image = image;
        node->line = line;
        node->parent = ToNode(parent);
        Node* raw = node.get();
        ToNode(parent)->children.push_back(std::move(node));
        return raw;
    }
    wxString GetItemText(Item item) override { return ToNode(item)->text; }
    void SetItemText(Item item, const wxString& text) override
    {
        ++text_changes;
        ToNode(item)->text = text;
    }
    int GetItemImage(Item item) override { return ToNode(item)->image; }
    void SetItemImage(Item item, int image) override
    {
        ++image_changes;
        ToNode(item)->image = image;
    }
    int GetItemLine(Item item) override { return ToNode(item)->line; }
    void SetItemLine(Item item, int line) override
    {
        ++line_changes;
        ToNode(item)->line = line;
    }
    bool IsExpanded(Item item) override { return ToNode(item)->expanded; }
    void Expand(Item item) override { ToNode(item)->expanded = true; }
    void Delete(Item item) override
    {
        Node* node = ToNode(item);
        auto& siblings = node->parent->children;
        for (auto it = siblings.begin(); it != siblings.end(); ++it) {
            if (it->get() == node) {
                ++deletions;
                siblings.erase(it);
                return;
            }
        }
    }
    void DeleteChildren(Item item) override
    {
        deletions += static_cast<int>(ToNode(item)->children.size());
        ToNode(item)->children.clear();
    }

    // The outline as lines "<indent>text [image] @line", two blanks a level;
    // a "+" marks an expanded item with children.
    std::vector<std::string> Dump() const
    {
        std::vector<std::string> out;
        DumpChildren(m_root, 0, &out);
        return out;
    }

    void ResetCounts() { text_changes = image_changes = line_changes = deletions = 0; }

    int text_changes = 0;
    int image_changes = 0;
    int line_changes = 0;
    int deletions = 0;

private:
    static Node* ToNode(Item item) { return static_cast<Node*>(item); }

    static void DumpChildren(const Node& node, int level, std::vector<std::string>* out)
    {
        for (const auto& child : node.children) {
            out->push_back(std::string(static_cast<size_t>(level) * 2, ' ') +
                           child->text.utf8_string() + " [" + std::to_string(child->image) + "] @" +
                           std::to_string(child->line) +
                           (child->expanded && !child->children.empty() ? " +" : ""));
            DumpChildren(*child, level + 1, out);
        }
    }

    Node m_root;
    int m_last_id = 0;
};

std::vector<std::string> Sync(FakeTree& tree, const std::vector<ScriptLine>& script)
{
    FakeLines lines(script);
    int line = 0;
    SyncOutlineItems(tree, tree.Root(), line, 0, lines);
    return tree.Dump();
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
    "Comments [7] @3",    "Install [0] @5",      kUnnamed + " [0] @8", "Optional part [0] @10",
    "Group [8] @12 +",    "  Inner [0] @13",     ".onInit [1] @16 +",  "  DEBUG [5] @17",
    "  (end if) [4] @19", "quoted name [1] @23", "Hello [2] @25",      "license [9] @28",
    "X [6] @30",
};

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

TEST(SectionOutline, UnforcedUpdateWaitsWhileTheScriptEndsInsideABlock)
{
    const struct {
        int depth;
        bool block_style;
        const char* first_word;
        bool ignore_case;
        bool due;
    } cases[] = {
        {0, false, "", false, true},
        {-1, false, "", false, true},
        {2, true, "SectionEnd", false, false},
        {3, false, "Nop", false, false},
        {1, false, "Nop", false, false},
        {1, true, "Nop", false, false},
        // The closing word only counts when the lexer styled it as one.
        {1, false, "SectionEnd", false, false},
        {1, true, "SectionEnd", false, true},
        {1, true, "FunctionEnd", false, true},
        {1, true, "SubSectionEnd", false, true},
        {1, true, "SectionGroupEnd", false, true},
        {1, true, "PageExEnd", false, true},
        {1, true, "!macroend", false, true},
        {1, true, "!endif", false, true},
        {1, true, "sectionend", false, false},
        {1, true, "sectionend", true, true},
        {1, true, "!ENDIF", true, true},
        {1, true, "!else", true, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.depth) + " " + c.first_word);
        EXPECT_EQ(c.due, OutlineUpdateDue(c.depth, c.block_style, c.first_word, c.ignore_case));
    }
    for (int style = 0; style < 32; ++style) {
        SCOPED_TRACE(style);
        const bool block = (style >= 9 && style <= 12) || (style >= 15 && style <= 17);
        EXPECT_EQ(block, IsBlockKeywordStyle(style));
    }
}

TEST(SectionOutline, ItemsFollowTheFoldHeaders)
{
    FakeTree tree;
    EXPECT_EQ(kScriptOutline, Sync(tree, kScript));

    // A second walk over the same script changes nothing.
    tree.ResetCounts();
    EXPECT_EQ(kScriptOutline, Sync(tree, kScript));
    EXPECT_EQ(0, tree.text_changes + tree.image_changes + tree.line_changes + tree.deletions);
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
        {"open block at the end",
         {{0, true, "Function a"}, {1, true, "  !ifdef X"}, {2, false, "    Nop"}},
         {"a [1] @0 +", "  X [5] @1"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        FakeTree tree;
        EXPECT_EQ(c.outline, Sync(tree, c.script));
    }
}

TEST(SectionOutline, DeletingABlockReusesTheItemsInPlace)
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
    FakeTree tree;
    ASSERT_EQ((std::vector<std::string>{"one [1] @0", "two [1] @2 +", "  X [5] @3", "three [0] @6",
                                        "four [2] @8"}),
              Sync(tree, script));
    std::vector<int> ids;
    for (const auto& child : tree.Root()->children)
        ids.push_back(child->id);

    // Function two goes.
    script.erase(script.begin() + 2, script.begin() + 6);
    tree.ResetCounts();
    EXPECT_EQ((std::vector<std::string>{"one [1] @0", "three [0] @2", "four [2] @4"}),
              Sync(tree, script));
    ASSERT_EQ(3u, tree.Root()->children.size());
    // The items keep their places: the first untouched, the ones below
    // rewritten, the last surplus one deleted, and the nested item gone with
    // the block that held it.
    EXPECT_EQ(ids[0], tree.Root()->children[0]->id);
    EXPECT_EQ(ids[1], tree.Root()->children[1]->id);
    EXPECT_EQ(ids[2], tree.Root()->children[2]->id);
    EXPECT_EQ(2, tree.text_changes);
    EXPECT_EQ(2, tree.image_changes);
    // "three" moved up to the line "two" had.
    EXPECT_EQ(1, tree.line_changes);
    EXPECT_EQ(2, tree.deletions);

    // Every header gone: the tree empties.
    tree.ResetCounts();
    EXPECT_TRUE(Sync(tree, {{0, false, "Name a"}}).empty());
    EXPECT_EQ(3, tree.deletions);
}
