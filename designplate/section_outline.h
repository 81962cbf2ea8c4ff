// The Function/Section outline of a script, read from the fold levels and
// fold-header flags the editor's NSIS lexer gives its lines, with each item's
// name and kind taken from the first words of its header line; "!define"
// lines, which the lexer does not fold, are read from their text. The script
// and the tree are reached through small interfaces, so the walk runs on a
// fake tree in tests and on the tree control in the program.
//
// The outline is kept up to date piece by piece: a change of the text marks
// the lines around it, only those lines are walked again, and only the part
// of the tree from the first changed item on is brought in step.
#pragma once

#include <wx/string.h>

#include <climits>
#include <cstddef>
#include <string_view>
#include <utility>
#include <vector>

// Scintilla's fold level: the level counted from a base in the low 12 bits,
// the level after the line in the 12 bits from bit 16 on, and a flag on the
// lines that open a block.
inline constexpr int kFoldLevelBase = 0x400;
inline constexpr int kFoldLevelNumberMask = 0xFFF;
inline constexpr int kFoldLevelHeaderFlag = 0x2000;

// The NSIS lexer's styles the outline looks at.
inline constexpr int kNsisStyleComment = 1;
inline constexpr int kNsisStyleStringDq = 2;
inline constexpr int kNsisStyleStringRq = 4;
inline constexpr int kNsisStyleCommentBox = 18;

// Top-level lines have depth 0.
int OutlineDepth(int fold_level);
// The depth after the line: that of the line below it.
int OutlineDepthAfter(int fold_level);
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

    bool operator==(const OrvikOutlineLabel&) const = default;
};

// The item text and image of a fold-header or "!define" line.
OrvikOutlineLabel OutlineLabel(const wxString& line_text);

// The NSIS lexer's styles of the block keywords (section, subsection,
// conditional define, macro, section group, page-ex, function definition).
bool IsBlockKeywordStyle(int style);

// Whether a line's first word is "!define", from its bytes.
bool StartsWithDefine(std::string_view bytes);

// Whether the bytes, after blanks and tabs, begin with "!else" exactly: the
// lexer's test of the line below the one it folds.
bool StartsWithElse(std::string_view bytes);

// The lexer's fold settings the outline has to know.
struct OrvikFoldSettings {
    bool fold_at_else = true;
    bool ignore_case = false;
};

// The lines of the script as the walk reads them.
class OrvikOutlineLines {
public:
    virtual ~OrvikOutlineLines() = default;
    virtual int GetLineCount() const = 0;
    virtual int GetFoldLevel(int line) const = 0;
    virtual wxString GetLineText(int line) const = 0;
    // The line's bytes as stored (UTF-8, with its line end); valid until the
    // next call.
    virtual std::string_view GetLineBytes(int line) const = 0;
    // The lexer's style of one byte of the line.
    virtual int GetStyle(int line, int column) const = 0;
    virtual OrvikFoldSettings GetFoldSettings() const = 0;
};

// Whether the lexer's folding took the first word of the line for a word that
// opens or closes a block (or, folding at "!else", for "!else").
bool FirstWordChangesLevel(const OrvikOutlineLines& lines, int line);

// How many levels too deep the lexer leaves every line from this one on,
// because of how it folded this line and the one above. The lexer folds an
// "!else" by raising the level on its line and lowering it on the line above,
// but it skips the lowering when the first word of the line above changes the
// level itself ("!endif", "!ifdef" directly above an "!else") or when the
// "!else" is not spelled in lower case; it lowers the line above any line
// starting with "!else" (one inside a block comment too). 0 for most lines.
int ElseCorrection(const OrvikOutlineLines& lines, int line);

// The change of level the lexer leaves out for the first word of the last
// line when no line break follows it: +1 for a word that opens a block, -1
// for one that closes it.
int UnfinishedWordChange(const OrvikOutlineLines& lines, int line);

// The tree the outline lives in. Items are opaque handles, null for none;
// children are counted from 0; each outline item carries the line it stands
// for (-1 when it has none).
class OrvikOutlineTree {
public:
    using Item = void*;

    virtual ~OrvikOutlineTree() = default;
    virtual std::size_t GetChildCount(Item parent) = 0;
    // Visiting the children in order must be cheap.
    virtual Item GetChild(Item parent, std::size_t index) = 0;
    virtual Item InsertItem(Item parent, std::size_t index, const wxString& text, int image,
                            int line) = 0;
    virtual wxString GetItemText(Item item) = 0;
    virtual void SetItemText(Item item, const wxString& text) = 0;
    // The normal and the selected image alike.
    virtual int GetItemImage(Item item) = 0;
    virtual void SetItemImage(Item item, int image) = 0;
    virtual int GetItemLine(Item item) = 0;
    virtual void SetItemLine(Item item, int line) = 0;
    virtual bool IsExpanded(Item item) = 0;
    virtual void Expand(Item item) = 0;
    // Deletes the children from `from` up to, not including, `to`.
    virtual void DeleteChildren(Item parent, std::size_t from, std::size_t to) = 0;
};

// Whether an update that is not forced leaves the tree as it is for now: while
// the script ends inside more blocks than when the tree last followed, as
// while a new block is being typed. A script that never closes its blocks
// still has its outline followed.
bool OutlineSyncWaits(int end_depth, int synced_end_depth);

// A run of lines, empty or from `first` to `last`; INT_MAX as `last` stands
// for the end of the script, whatever its length.
struct OrvikLineRange {
    int first = INT_MAX;
    int last = -1;

    bool IsEmpty() const { return first > last; }
    void Add(int from, int to);
    void Clear() { *this = OrvikLineRange(); }
    // Follows a change of the text at `line` that added `lines_added` lines
    // after it (removed, when negative).
    void Follow(int line, int lines_added);
};

// A line of the script moved by a change at `line` that added `lines_added`
// lines after it; lines removed by the change land on `line`.
int MovedLine(int moved, int line, int lines_added);

struct OrvikOutlineEntry {
    int line = 0;
    int depth = 0;
    OrvikOutlineLabel label;
    // Null until the entry has its item in the tree, and for entries nested
    // below a header that has none.
    OrvikOutlineTree::Item item = nullptr;
};

// The outline of one script: its entries (fold headers and "!define" lines
// with their corrected depths, in line order), what has to be walked again,
// and what of the tree has to follow.
class OrvikOutlineModel {
public:
    // Everything is walked again.
    void MarkAll();
    // The text changed at `line` (its number after the change), adding
    // `lines_added` lines below it (removing, when negative).
    void TextChanged(int line, int lines_added);
    // The fold levels of these lines changed.
    void LevelsChanged(int first, int last);

    bool NeedsWalk() const { return !m_walk.IsEmpty(); }
    // Walks the lines that wait for it, through `last_valid_line`: the lines
    // up to it have the fold levels and styles the lexer gives the whole
    // text.
    void Walk(const OrvikOutlineLines& lines, int last_valid_line);
    // The corrected depth after the last line; meaningful once every line
    // has been walked.
    int EndDepth(const OrvikOutlineLines& lines) const;

    bool NeedsTreeSync() const { return !m_sync.IsEmpty() || m_lines_moved; }
    // Brings the tree's items under `root` in step with the entries, reusing
    // items in order and changing only what differs, so the tree keeps its
    // scroll position and selection. Only the top-level blocks from the first
    // changed entry to the first one after the changes are visited; below
    // them items only learn their new lines.
    void SyncTree(OrvikOutlineTree& tree, OrvikOutlineTree::Item root);

    const std::vector<OrvikOutlineEntry>& GetEntries() const { return m_entries; }

private:
    int RepairThrough(int line) const;
    // Brings the items of the changed entries in step; the entries from
    // `start` up to `in_step_from` were visited.
    void SyncChangedItems(OrvikOutlineTree& tree, OrvikOutlineTree::Item root, std::size_t* start,
                          std::size_t* in_step_from);

    std::vector<OrvikOutlineEntry> m_entries;
    // (line, correction) where ElseCorrection is not 0.
    std::vector<std::pair<int, int>> m_corrections;
    OrvikLineRange m_walk;
    // Lines whose entries changed since the tree last followed.
    OrvikLineRange m_sync;
    bool m_lines_moved = false;
    // Items from this line on may stand for other lines than they say.
    int m_moved_from = INT_MAX;
    // The first line whose corrected depth is below 0: the outline ends there.
    int m_negative_line = INT_MAX;
};
