// The Function/Section outline of a script, read from the fold levels and
// fold-header flags the editor's NSIS lexer gives its lines, with each item's
// name and kind taken from the first words of its header line; "!define"
// lines, which the lexer does not fold, are read from their text. The script
// is reached through a small interface, so the walk runs on fake lines in
// tests and on the editor in the program.
//
// The outline is kept up to date piece by piece: a change of the text marks
// the lines around it, only those lines are walked again, and only the rows
// of the entries that changed are made again.
#pragma once

#include <wx/string.h>

#include <climits>
#include <cstddef>
#include <memory>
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

// Shared by an entry and its row: a label is made once, when its line is
// walked.
using OrvikOutlineLabelPtr = std::shared_ptr<const OrvikOutlineLabel>;

struct OrvikOutlineEntry {
    int line = 0;
    int depth = 0;
    OrvikOutlineLabelPtr label;
};

// A line of the outline as it shows: an entry that hangs from the top, at
// its level in the tree (0 for the top). A nested header with no header of
// its own depth above it has nothing to hang from and has no row, nor has
// what it holds. Every block shows expanded.
struct OrvikOutlineRow {
    int line = 0;
    int level = 0;
    OrvikOutlineLabelPtr label;
};

// The rows from `first` on, `removed` of them, were replaced by `added` new
// ones; the rows after them are the same rows as before.
struct OrvikRowChange {
    std::size_t first = 0;
    std::size_t removed = 0;
    std::size_t added = 0;

    bool IsEmpty() const { return removed == 0 && added == 0; }
};

// The outline of one script: its entries (fold headers and "!define" lines
// with their corrected depths, in line order), what has to be walked again,
// and the rows shown, which follow the entries when asked to.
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

    bool NeedsRowSync() const { return !m_sync.IsEmpty(); }
    // Brings the rows in step with the entries. Only the rows of the changed
    // entries, and of the entries below them that hang from them, are made
    // again: the work follows the entries that changed, not the script.
    OrvikRowChange SyncRows();

    const std::vector<OrvikOutlineEntry>& GetEntries() const { return m_entries; }
    // Their lines follow every change of the text at once.
    const std::vector<OrvikOutlineRow>& GetRows() const { return m_rows; }

private:
    int RepairThrough(int line) const;

    std::vector<OrvikOutlineEntry> m_entries;
    std::vector<OrvikOutlineRow> m_rows;
    // (line, correction) where ElseCorrection is not 0.
    std::vector<std::pair<int, int>> m_corrections;
    OrvikLineRange m_walk;
    // Lines whose entries changed since the rows last followed.
    OrvikLineRange m_sync;
    // The least depth of the entries taken away or added meanwhile: below
    // the changes, the first entry at most this deep hangs as it did.
    int m_sync_depth = INT_MAX;
    // The first line whose corrected depth is below 0: the outline ends there.
    int m_negative_line = INT_MAX;
};

// The names of the functions among the entries, each once and followed by
// ";": the choices the function wizard offers for a function's name.
wxString OutlineFunctionNames(const std::vector<OrvikOutlineEntry>& entries);

// The same read from a script's text alone (UTF-8), for a script whose
// outline does not follow its text: the lines whose first word is "Function"
// (in any letter case with `ignore_case`) outside block comments, each named
// as its outline item would be.
wxString ScanFunctionNames(std::string_view text, bool ignore_case);
