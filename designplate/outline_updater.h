// Keeps an editor's Function/Section outline in step with its text at a
// bounded cost. The lexer runs only over lines whose fold levels may have
// changed, in pieces that fit a time budget, and stops as soon as the lines
// below fold as they did before; the outline walks only the lines whose
// levels or text changed, and only the rows of the entries that changed are
// made again.
#pragma once

#include "designplate/section_outline.h"

#include <chrono>
#include <climits>
#include <functional>

class wxStyledTextCtrl;
class wxStyledTextEvent;
class OrvikLexedText;

// What one step may take, so that typing and painting stay smooth while a
// large script is lexed. The plate's and the focused editor's idle handlers
// may both take a step in one pass of the event loop.
inline constexpr std::chrono::milliseconds kOutlineStepBudget{8};

class OrvikOutlineUpdater {
public:
    using RowsChanged = std::function<void(const OrvikRowChange&)>;

    // The editor's lexer folds, or `lexed_text`'s for it; the editor's
    // change notifications come to OnModified. `rows_changed` learns each
    // change of the rows.
    explicit OrvikOutlineUpdater(wxStyledTextCtrl* editor, RowsChanged rows_changed = {},
                                 OrvikLexedText* lexed_text = nullptr);

    // Lexes and walks the whole text again, as for a new outline.
    void Restart();
    // Works for about `budget` on what changed. Unforced, the rows wait while
    // the script's end lies inside a block opened since they last followed (a
    // block being typed), but not long after the last change. Forced, the
    // whole text is lexed and walked again and the rows show the pass as it
    // goes.
    void Step(bool force, std::chrono::milliseconds budget = kOutlineStepBudget);
    bool HasPendingWork() const;
    // Whether the entries follow the text as it is: lexed and walked, the
    // rows perhaps not yet.
    bool IsCurrent() const { return LexingDone() && !m_model.NeedsWalk(); }
    // The editor's change notifications.
    void OnModified(wxStyledTextEvent& event);

    const OrvikOutlineModel& GetModel() const { return m_model; }

private:
    // Lexes the control `lexed_text` lexes now; a new one starts a new pass.
    void FollowLexedText();
    bool LexingDone() const { return m_lex_from == INT_MAX; }
    bool WaitedEnough() const;
    // The last line whose fold levels and styles can be read now.
    int LastValidLine() const;
    // Takes the lines the control has lexed since they changed as lexed;
    // true when nothing is left to lex.
    bool TakeControlsLexing();
    void LexPiece(std::chrono::steady_clock::time_point deadline);
    // The line where a run that has to lex `line` starts: the style before
    // it must be the one the lexer goes on in.
    int SafeStartLine(int line) const;
    // The first line after `line` where a lexer run may stop without folding
    // the line above differently from a run over the whole text.
    int QuietLineAfter(int line) const;
    void Colourise(int first_line, int end_position);
    void SyncRows();

    wxStyledTextCtrl* m_editor;
    OrvikLexedText* m_lexed_text;
    // The control lexed: the editor or the copy that folds for it.
    wxStyledTextCtrl* m_lexed = nullptr;
    unsigned m_generation = 0;
    RowsChanged m_rows_changed;
    OrvikOutlineModel m_model;
    // Lines above this one have been lexed since the outline started (INT_MAX:
    // all of them); below it the levels are not known yet.
    int m_lexed_to = 0;
    // The first line to lex again (INT_MAX: none). The line above it is lexed
    // too: it folds by the first word of this one.
    int m_lex_from = 0;
    // The last changed line: lexing can stop only below it.
    int m_changed_to = -1;
    // Pieces lexed since the last change.
    int m_pieces = 0;
    int m_piece_lines = 4000;
    // A pass over the whole text: the rows show it without waiting.
    bool m_full_pass = true;
    // The rows wait for the script's end to come out of a new block.
    bool m_waiting = false;
    int m_synced_end_depth = 0;
    std::chrono::steady_clock::time_point m_last_change;
};
