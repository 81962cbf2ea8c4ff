#include "designplate/outline_updater.h"

#include "designplate/tree_panel.h"
#include "editor/lexed_text.h"

#include <wx/stc/stc.h>

#include <algorithm>

namespace {

using OrvikClock = std::chrono::steady_clock;

// A run of the lexer that ends at the start of a line sets that line's level
// to the level after the line above, without its header flag. For a line that
// neither opens nor closes anything that is its own level: the run leaves the
// control's levels as a run over the whole text would, and the line's level
// before and after the run tells whether the lines below fold as before.
bool IsFlatLevel(int level)
{
    return (level & kFoldLevelHeaderFlag) == 0 &&
           (level & kFoldLevelNumberMask) == ((level >> 16) & kFoldLevelNumberMask);
}

// How long the rows wait for a block being typed to close before they show
// the script as it is: a script may never close it.
constexpr std::chrono::seconds kOutlineWaitLimit{2};
// Aim of one lexer run, so that a step keeps its budget.
constexpr double kPieceMilliseconds = 4.0;

} // namespace

OrvikOutlineUpdater::OrvikOutlineUpdater(wxStyledTextCtrl* editor, RowsChanged rows_changed,
                                         OrvikLexedText* lexed_text)
    : m_editor(editor), m_lexed_text(lexed_text), m_rows_changed(std::move(rows_changed))
{
    FollowLexedText();
    Restart();
}

void OrvikOutlineUpdater::FollowLexedText()
{
    m_lexed = m_lexed_text ? m_lexed_text->GetLexed() : m_editor;
    const unsigned generation = m_lexed_text ? m_lexed_text->GetGeneration() : 0;
    // Levels and styles read from another control belong to no line here.
    if (generation != m_generation) {
        m_generation = generation;
        Restart();
    }
}

void OrvikOutlineUpdater::Restart()
{
    m_model.MarkAll();
    m_lexed_to = 0;
    m_lex_from = 0;
    m_changed_to = -1;
    m_pieces = 0;
    m_full_pass = true;
    m_waiting = false;
}

bool OrvikOutlineUpdater::HasPendingWork() const
{
    return !LexingDone() || m_model.NeedsWalk() ||
           (m_model.NeedsRowSync() && (!m_waiting || WaitedEnough()));
}

bool OrvikOutlineUpdater::WaitedEnough() const
{
    return OrvikClock::now() - m_last_change >= kOutlineWaitLimit;
}

int OrvikOutlineUpdater::LastValidLine() const
{
    const int relex = m_lex_from == INT_MAX ? INT_MAX : m_lex_from - 1;
    const int below = std::min(relex, m_lexed_to);
    return below == INT_MAX ? INT_MAX : below - 1;
}

void OrvikOutlineUpdater::OnModified(wxStyledTextEvent& event)
{
    const int type = event.GetModificationType();
    if (type & (wxSTC_MOD_INSERTTEXT | wxSTC_MOD_DELETETEXT)) {
        const int line = m_editor->LineFromPosition(event.GetPosition());
        const int added = event.GetLinesAdded();
        m_model.TextChanged(line, added);
        m_lexed_to = MovedLine(m_lexed_to, line, added);
        m_lex_from = std::min(MovedLine(m_lex_from, line, added), line);
        m_changed_to = std::max(MovedLine(m_changed_to, line, added), line + std::max(added, 0));
        m_pieces = 0;
        m_waiting = false;
        m_last_change = OrvikClock::now();
    } else if (type & wxSTC_MOD_CHANGEFOLD) {
        // Lexed by someone else (a paint after a change, a new lex of the
        // whole text): this pass has to see the line again.
        const int line = event.GetLine();
        m_model.LevelsChanged(line, line);
        m_lex_from = std::min(m_lex_from, line);
        m_changed_to = std::max(m_changed_to, line);
        m_pieces = 0;
        m_waiting = false;
    }
}

void OrvikOutlineUpdater::Step(bool force, std::chrono::milliseconds budget)
{
    FollowLexedText();
    if (force)
        Restart();
    const auto deadline = OrvikClock::now() + budget;
    OrvikEditorOutlineLines lines(m_lexed);
    for (;;) {
        if (!LexingDone())
            LexPiece(deadline);
        m_model.Walk(OrvikEditorOutlineLines(m_lexed), LastValidLine());
        if (LexingDone() || OrvikClock::now() >= deadline)
            break;
    }
    const bool complete = IsCurrent();
    if (m_full_pass) {
        // The rows of what was walked show at once; only the ones in view
        // are drawn.
        if (m_model.NeedsRowSync())
            SyncRows();
        if (complete) {
            m_full_pass = false;
            m_synced_end_depth = m_model.EndDepth(lines);
        }
        return;
    }
    if (!complete || !m_model.NeedsRowSync())
        return;
    const int end_depth = m_model.EndDepth(lines);
    if (OutlineSyncWaits(end_depth, m_synced_end_depth) && !WaitedEnough()) {
        m_waiting = true;
        return;
    }
    SyncRows();
    m_synced_end_depth = end_depth;
}

bool OrvikOutlineUpdater::TakeControlsLexing()
{
    // The control lexes the lines it paints from the line where its styled
    // text ends, which a change moves up to the change, and its folding
    // starts a line above that. Once it has lexed past the changed lines, it
    // has given them and the line above them the styles and levels of a run
    // over the whole text, unless the run had to start higher up (see
    // SafeStartLine) or a carriage return alone makes a copy of the text fold
    // in its place.
    // Lexing them again here would lex a line of megabytes once more for
    // every key typed beside it.
    if (m_lexed_to != INT_MAX || m_lex_from == INT_MAX || m_changed_to < 0 || m_lexed != m_editor)
        return false;
    // The changed lines in view are lexed by the paint the change asked
    // for: that comes first.
    if (m_editor->GetEndStyled() < m_editor->GetLength() && m_editor->IsShownOnScreen())
        m_editor->Update();
    const int count = m_editor->GetLineCount();
    const int end_styled = m_editor->GetEndStyled();
    const bool styled_to_end = end_styled >= m_editor->GetLength();
    const int styled_line = m_editor->LineFromPosition(end_styled);
    if (!styled_to_end && styled_line <= m_changed_to + 1)
        return false;
    const int from = std::min(m_lex_from, count);
    if (SafeStartLine(from) != from)
        return false;
    const int to = styled_to_end ? count : styled_line;
    m_model.LevelsChanged(std::max(from - 1, 0), to - 1);
    if (styled_to_end) {
        m_lex_from = INT_MAX;
        m_changed_to = -1;
        return true;
    }
    // Below, the run here starts where the control's stopped.
    m_lex_from = to;
    m_changed_to = to;
    return false;
}

void OrvikOutlineUpdater::LexPiece(OrvikClock::time_point deadline)
{
    if (TakeControlsLexing())
        return;
    const int count = m_lexed->GetLineCount();
    int first = SafeStartLine(std::max(0, std::min(m_lex_from, count) - 1));
    // Below the lines lexed by a paint since the change, and below the
    // changed lines, the old levels and styles are still those of the text
    // as it was: where the new run ends in the same state, nothing below
    // changed.
    const int settles_from =
        std::max({first, m_lexed->LineFromPosition(m_lexed->GetEndStyled()), m_changed_to});
    int last = first + m_piece_lines;
    if (settles_from + 1 < m_lexed_to) {
        // First the least run that can tell; longer ones when it could not.
        last = m_pieces == 0 ? settles_from : std::max(last, settles_from);
    }
    last = std::min(QuietLineAfter(last), count) - 1;
    ++m_pieces;

    const auto started = OrvikClock::now();
    if (last + 1 >= count) {
        Colourise(first, m_lexed->GetLength());
        m_model.LevelsChanged(first, count - 1);
        m_lex_from = INT_MAX;
        m_lexed_to = INT_MAX;
        m_changed_to = -1;
    } else {
        const int next = last + 1;
        const bool may_settle = next < m_lexed_to && last >= settles_from;
        const int old_level = m_lexed->GetFoldLevel(next);
        const int line_end = m_lexed->PositionFromLine(next) - 1;
        const int old_style = m_lexed->GetStyleAt(line_end);
        Colourise(first, m_lexed->PositionFromLine(next));
        m_model.LevelsChanged(first, last);
        if (may_settle && m_lexed->GetFoldLevel(next) == old_level &&
            m_lexed->GetStyleAt(line_end) == old_style) {
            // What lies below is styled and folded as before; the control
            // need not lex it again.
            m_lex_from = m_lexed_to;
            m_changed_to = -1;
            m_lexed->StartStyling(m_lexed_to == INT_MAX ? m_lexed->GetLength()
                                                        : m_lexed->PositionFromLine(m_lexed_to));
        } else {
            m_lex_from = next;
            if (m_lexed_to != INT_MAX && next > m_lexed_to)
                m_lexed_to = next;
        }
    }

    const double elapsed =
        std::chrono::duration<double, std::milli>(OrvikClock::now() - started).count();
    const double lines = last - first + 1;
    const double left =
        std::chrono::duration<double, std::milli>(deadline - OrvikClock::now()).count();
    const double aim = std::clamp(left, 1.0, kPieceMilliseconds);
    m_piece_lines =
        static_cast<int>(std::clamp(lines * aim / std::max(elapsed, 0.05), 256.0, 1048576.0));
}

int OrvikOutlineUpdater::SafeStartLine(int line) const
{
    // The lexer starts a run in the style of the character before it. A
    // comment sign or a quote alone at the end of a line leaves that line end
    // in the comment's or string's style while the lexer goes on in the
    // default one when the next line is empty: a run started on that empty
    // line would comment out or quote the lines after it. Only a block
    // comment really goes on past a line end; the run starts on a line after
    // a line end in the default style or inside a block comment.
    // The folding starts a line above the run, and takes a "/*" at the start
    // of either line for a block comment that opens there, one already open
    // included: then the run starts higher.
    auto opens_inside_comment = [this](int at) {
        if (at <= 0)
            return false;
        const int start = m_lexed->PositionFromLine(at);
        return m_lexed->GetCharAt(start) == '/' && m_lexed->GetCharAt(start + 1) == '*' &&
               m_lexed->GetStyleAt(start - 1) == kNsisStyleCommentBox;
    };
    while (line > 0) {
        const int style = m_lexed->GetStyleAt(m_lexed->PositionFromLine(line) - 1);
        if ((style == 0 || style == kNsisStyleCommentBox) && !opens_inside_comment(line) &&
            !opens_inside_comment(line - 1))
            break;
        --line;
    }
    return line;
}

int OrvikOutlineUpdater::QuietLineAfter(int line) const
{
    OrvikEditorOutlineLines lines(m_lexed);
    const int count = m_lexed->GetLineCount();
    constexpr int kLookAhead = 64;
    int quiet = line + 1;
    for (int looked = 0; quiet < count; ++quiet, ++looked) {
        // Stopping above an "!else" would miss the lowering of the line above.
        if (StartsWithElse(lines.GetLineBytes(quiet)))
            continue;
        if (looked >= kLookAhead || IsFlatLevel(m_lexed->GetFoldLevel(quiet)))
            break;
    }
    return quiet;
}

void OrvikOutlineUpdater::Colourise(int first_line, int end_position)
{
    // Every line lexed here is walked anyway; the notifications of its new
    // styles and levels would only cost time.
    const int mask = m_editor->GetModEventMask();
    m_editor->SetModEventMask(
        mask & ~(wxSTC_MOD_CHANGEFOLD | wxSTC_MOD_CHANGEMARKER | wxSTC_MOD_CHANGESTYLE));
    m_lexed->Colourise(m_lexed->PositionFromLine(first_line), end_position);
    // The fold margin shows the levels of a copy that folds for the editor.
    if (m_lexed != m_editor)
        CopyFoldLevels(m_lexed, m_editor, first_line, m_lexed->LineFromPosition(end_position));
    m_editor->SetModEventMask(mask);
}

void OrvikOutlineUpdater::SyncRows()
{
    const OrvikRowChange change = m_model.SyncRows();
    if (m_rows_changed)
        m_rows_changed(change);
}
