#include "designplate/section_outline.h"

#include "common/script_tokenizer.h"

namespace {

using Item = OrvikOutlineTree::Item;

// The line just past the end is walked too; it stands at the top level.
int LevelAt(const OrvikOutlineLines& lines, int line)
{
    return line < lines.GetLineCount() ? lines.GetFoldLevel(line) : kFoldLevelBase;
}

void DeleteSiblingsAfter(OrvikOutlineTree& tree, Item item)
{
    Item surplus = tree.GetNextSibling(item);
    while (surplus) {
        Item following = tree.GetNextSibling(surplus);
        tree.Delete(surplus);
        surplus = following;
    }
}

} // namespace

int OutlineDepth(int fold_level)
{
    return (fold_level & kFoldLevelNumberMask) - kFoldLevelBase;
}

bool IsOutlineHeader(int fold_level)
{
    return (fold_level & kFoldLevelHeaderFlag) != 0;
}

OrvikOutlineLabel OutlineLabel(const wxString& line_text)
{
    wxString name = GetNsisLineToken(line_text, 1);
    wxString keyword = GetNsisLineToken(line_text, 0).Lower();
    keyword.Trim(true).Trim(false);
    if (name.empty() && keyword != "!else")
        name = "-" + wxString(' ', 24);
    if (name == "/e")
        name = GetNsisLineToken(line_text, 2);
    if (name == "/o")
        name = GetNsisLineToken(line_text, 2);

    // Later tests override earlier ones.
    int image = kOutlineImageSection;
    if (keyword == "function")
        image = kOutlineImageFunction;
    if (keyword == "!macro")
        image = kOutlineImageMacro;
    if (keyword == "!define")
        image = kOutlineImageDefine;
    if (keyword == "!ifdef")
        image = kOutlineImageIfdef;
    if (keyword == "!else") {
        image = kOutlineImageElse;
        if (name.empty())
            name = "(end if)";
    }
    if (keyword == "!ifndef")
        image = kOutlineImageIfndef;
    if (line_text.Contains("/*")) {
        image = kOutlineImageBlockComment;
        name = "Comments";
    }
    if (keyword == "sectiongroup")
        image = kOutlineImageSectionGroup;
    if (keyword == "pageex")
        image = kOutlineImagePageEx;
    return {name, image};
}

bool IsBlockKeywordStyle(int style)
{
    return (style >= 9 && style <= 12) || (style >= 15 && style <= 17);
}

bool OutlineUpdateDue(int last_line_depth, bool has_block_keyword_style, const wxString& first_word,
                      bool ignore_case)
{
    if (last_line_depth >= 2)
        return false;
    if (last_line_depth <= 0)
        return true;
    if (!has_block_keyword_style)
        return false;
    static const char* const kClosingWords[] = {"FunctionEnd",     "SectionEnd", "SubSectionEnd",
                                                "SectionGroupEnd", "PageExEnd",  "!macroend",
                                                "!endif"};
    for (const char* word : kClosingWords) {
        if (first_word.IsSameAs(word, !ignore_case))
            return true;
    }
    return false;
}

void SyncOutlineItems(OrvikOutlineTree& tree, Item parent, int& line, int target,
                      const OrvikOutlineLines& lines)
{
    Item next = tree.GetFirstChild(parent);
    Item previous = nullptr;
    bool found = false;
    bool descended = false;
    const int line_count = lines.GetLineCount();
    while (line <= line_count) {
        const int level = LevelAt(lines, line);
        const int depth = OutlineDepth(level);
        const int next_depth = OutlineDepth(LevelAt(lines, line + 1));
        if (depth < 0 || depth < target)
            break;
        if (IsOutlineHeader(level)) {
            if (depth > target) {
                // A nested header before any header of this depth has no
                // item to hang from and is left out.
                if (previous) {
                    descended = true;
                    SyncOutlineItems(tree, previous, line, depth, lines);
                    if (!tree.IsExpanded(previous))
                        tree.Expand(previous);
                }
            } else {
                found = true;
                const OrvikOutlineLabel label = OutlineLabel(lines.GetLineText(line));
                Item item = next;
                if (item) {
                    if (tree.GetItemImage(item) != label.image)
                        tree.SetItemImage(item, label.image);
                    if (tree.GetItemText(item) != label.text)
                        tree.SetItemText(item, label.text);
                    if (tree.GetItemLine(item) != line)
                        tree.SetItemLine(item, line);
                } else {
                    item = tree.AppendItem(parent, label.text, label.image, line);
                }
                // A block that no longer holds nested blocks loses its old
                // children.
                if (!descended && previous && tree.HasChildren(previous))
                    tree.DeleteChildren(previous);
                descended = false;
                previous = item;
                next = tree.GetNextSibling(item);
            }
        }
        if (next_depth < target)
            break;
        ++line;
    }
    if (!descended && previous && tree.HasChildren(previous))
        tree.DeleteChildren(previous);
    if (!found) {
        tree.DeleteChildren(parent);
        return;
    }
    DeleteSiblingsAfter(tree, previous);
}
