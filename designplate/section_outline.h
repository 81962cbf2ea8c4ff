// The Function/Section outline of a script, read from the fold levels and
// fold-header flags the editor's NSIS lexer gives its lines, with each item's
// name and kind taken from the first words of its header line. The script and
// the tree are reached through small interfaces, so the walk runs on a fake
// tree in tests and on the tree control in the program.
#pragma once

#include <wx/string.h>

// Scintilla's fold level: the level counted from a base in the low 12 bits,
// and a flag on the lines that open a block.
inline constexpr int kFoldLevelBase = 0x400;
inline constexpr int kFoldLevelNumberMask = 0xFFF;
inline constexpr int kFoldLevelHeaderFlag = 0x2000;

// Top-level lines have depth 0.
int OutlineDepth(int fold_level);
bool IsOutlineHeader(int fold_level);

// The outline's images, in the order of the tree's image list.
enum OrvikOutlineImage {
    kOutlineImageSection = 0, // sections and any other block
    kOutlineImageFunction,
    kOutlineImageMacro,
    kOutlineImageDefine,
    kOutlineImageElse,
    kOutlineImageIfdef,
    kOutlineImageIfndef,
    kOutlineImageBlockComment,
    kOutlineImageSectionGroup,
    kOutlineImagePageEx,
    kOutlineImageCount
};

struct OrvikOutlineLabel {
    wxString text;
    int image = kOutlineImageSection;
};

// The item text and image of a fold-header line.
OrvikOutlineLabel OutlineLabel(const wxString& line_text);

// The NSIS lexer's styles of the block keywords (section, subsection,
// conditional define, macro, section group, page-ex, function definition).
bool IsBlockKeywordStyle(int style);

// Whether an unforced update walks the script, from its last line: not while
// the script ends inside a nested block, and at depth 1 only once that line
// closes its block (a block-keyword style somewhere on it and a closing first
// word, compared without case when the lexer ignores case).
bool OutlineUpdateDue(int last_line_depth, bool has_block_keyword_style, const wxString& first_word,
                      bool ignore_case);

// The lines of the script as the walk reads them.
class OrvikOutlineLines {
public:
    virtual ~OrvikOutlineLines() = default;
    virtual int GetLineCount() const = 0;
    virtual int GetFoldLevel(int line) const = 0;
    virtual wxString GetLineText(int line) const = 0;
};

// The tree the outline lives in. Items are opaque handles, null for none;
// each outline item carries the line it stands for (-1 when it has none).
class OrvikOutlineTree {
public:
    using Item = void*;

    virtual ~OrvikOutlineTree() = default;
    virtual Item GetFirstChild(Item parent) = 0;
    virtual Item GetNextSibling(Item item) = 0;
    virtual bool HasChildren(Item item) = 0;
    virtual Item AppendItem(Item parent, const wxString& text, int image, int line) = 0;
    virtual wxString GetItemText(Item item) = 0;
    virtual void SetItemText(Item item, const wxString& text) = 0;
    // The normal and the selected image alike.
    virtual int GetItemImage(Item item) = 0;
    virtual void SetItemImage(Item item, int image) = 0;
    virtual int GetItemLine(Item item) = 0;
    virtual void SetItemLine(Item item, int line) = 0;
    virtual bool IsExpanded(Item item) = 0;
    virtual void Expand(Item item) = 0;
    virtual void Delete(Item item) = 0;
    virtual void DeleteChildren(Item item) = 0;
};

// Makes the children of `parent` match the fold headers of depth `target` in
// the run of lines from `line` on that belongs to it, reusing existing items
// in order and changing only what differs, so the tree keeps its scroll
// position and selection. Nested runs become the children of the header
// above them. `line` ends at the last line of the run.
void SyncOutlineItems(OrvikOutlineTree& tree, OrvikOutlineTree::Item parent, int& line, int target,
                      const OrvikOutlineLines& lines);
