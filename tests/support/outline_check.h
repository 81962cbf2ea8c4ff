// The outline kept up to date through edits against one read afresh from the
// same text, both through the editing control's NSIS lexer (folding a copy
// for a script with carriage returns alone, as the program's editor does). The controls are
// never shown: nothing is painted, and the same edits give the same result
// on every run.
#pragma once

#include "designplate/outline_updater.h"
#include "editor/lexed_text.h"

#include <cstddef>
#include <cstdint>
#include <iosfwd>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

class wxFrame;
class wxStyledTextCtrl;
class wxStyledTextEvent;

namespace orvik_test {

// An item of an outline (or of what a script's text holds): its line, its
// depth or level, and its text.
struct OutlineItem {
    int line = 0;
    int depth = 0;
    std::string text;

    bool operator==(const OutlineItem&) const = default;
};
std::ostream& operator<<(std::ostream& out, const OutlineItem& item);

// As "text [image]".
OutlineItem ItemOf(int line, int depth, const OrvikOutlineLabel& label);
std::vector<OutlineItem> EntriesOf(const OrvikOutlineModel& model);
// The rows, at their levels.
std::vector<OutlineItem> RowsOf(const OrvikOutlineModel& model);
// "" when the lists agree; else where they part, with the items around it.
std::string FirstDifference(const std::vector<OutlineItem>& expected,
                            const std::vector<OutlineItem>& actual,
                            const std::string& what = "item");

// One edit as a user makes it.
struct OutlineEdit {
    enum Kind {
        kInsert, // text typed or pasted at a place
        kDelete, // a run of characters taken out
        kJoin,   // the line end of a line taken out
        kSplit,  // a line broken in two
        kPaste,  // a block of the script's own lines pasted at a line
        kUndo,   // the last edit taken back
    };
    Kind kind = kInsert;
    int line = 0;
    int column = 0;
    // What is inserted (kInsert), or how many bytes go (kDelete) or which
    // lines are copied (kPaste: `length` lines from `from_line`).
    std::string text{};
    int length = 0;
    int from_line = 0;

    // For a person reading a report.
    std::string Describe() const;
    // As a row of a table of cases.
    std::string AsCode() const;
};

// The same pseudo-random choices on every run from the same seed.
class OutlineChoices {
public:
    explicit OutlineChoices(std::uint64_t seed) : m_state(seed) {}
    int Below(int count);

private:
    std::uint64_t m_state;
};

class OutlineChecker {
public:
    // The controls are children of a frame of their own that never shows.
    OutlineChecker();
    ~OutlineChecker();
    OutlineChecker(const OutlineChecker&) = delete;
    OutlineChecker& operator=(const OutlineChecker&) = delete;

    // A new script: the kept outline starts afresh.
    void Load(std::string_view bytes);
    // Applies the edit; false when it does not apply (nothing to undo).
    bool Apply(const OutlineEdit& edit);
    // Lets the kept outline follow and reads the text afresh; "" when both
    // agree (entries and rows: items, depths, images, lines; and the styles
    // and fold levels the lexer left in the control), else where they part.
    std::string Compare();
    // An edit drawn from the choices for the text as it is now.
    OutlineEdit RandomEdit(OutlineChoices& choices) const;

    std::string Text() const;

private:
    void OnModified(wxStyledTextEvent& event);
    // The lines around one, with their fold levels fresh and kept.
    std::string LinesAround(int line) const;

    wxFrame* m_frame = nullptr;
    wxStyledTextCtrl* m_kept_editor = nullptr;
    wxStyledTextCtrl* m_fresh_editor = nullptr;
    // What the kept editor's lexer folds, as in the program's editor.
    std::unique_ptr<OrvikLexedText> m_kept_text;
    std::unique_ptr<OrvikOutlineUpdater> m_kept;
};

// The least script (whole lines left out) and edits (left out one by one)
// that still show a difference; `edits` and `script` are made smaller in
// place. A report of the case as a row of a table of cases.
std::string MinimizeOutlineCase(OutlineChecker& checker, std::string* script,
                                std::vector<OutlineEdit>* edits);

// The fuzz target's way in: the bytes up to the first NUL are the script,
// every later byte chooses an edit; "" when every edit left the kept outline
// equal to a fresh one.
std::string CheckOutlineEdits(OutlineChecker& checker, const std::uint8_t* data, std::size_t size);

// Sets up the NSIS lexer with the fold settings of the program's editor.
void SetUpNsisLexer(wxStyledTextCtrl* editor);

} // namespace orvik_test
