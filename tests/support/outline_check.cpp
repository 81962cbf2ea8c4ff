/*
 * Checks that an outline kept up to date edit by edit matches one built from scratch over the same
 * text. OutlineChecker holds a kept editor whose modification events feed its lexed text and an
 * OrvikOutlineUpdater, and a fresh editor rebuilt for each Compare. Load puts a script in, Apply
 * makes one edit, and Compare reports the first style, fold level, entry or row that differs.
 * CheckOutlineEdits turns input bytes into a script and a run of seeded edits, and
 * MinimizeOutlineCase shrinks a failing case while the difference stays, reporting it as a C++
 * initializer.
 */
#include "support/outline_check.h"

#include "designplate/section_outline.h"
#include "designplate/tree_panel.h"

#include <wx/frame.h>
#include <wx/stc/stc.h>

#include <algorithm>
#include <climits>
#include <iterator>
#include <sstream>

namespace orvik_test {

namespace {

// Text to put into a script: block words that open and close, "!else" in
// the forms the lexer treats apart, comments, strings, line ends.
const char* const kFragments[] = {
    "Section s\n",
    "SectionEnd\n",
    "Function f\n",
    "FunctionEnd\n",
    "!ifdef A\n",
    "!ifndef B\n",
    "!else\n",
    "!Else\n",
    "!ELSE\n",
    "!endif\n",
    "!macro M\n",
    "!macroend\n",
    "SectionGroup g\n",
    "PageEx p\n",
    "PageExEnd\n",
    "!define D 1\n",
    "!define X",
    "/*",
    "*/",
    "/* c */",
    "\"",
    "'",
    "; note\n",
    "# note",
    "SubSection ",
    "Section",
    "!if",
    "End",
    "x",
    "\n",
    "\r\n",
    "\r",
    "Function g\r",
    "!else\r",
    " ",
    "\\\n",
    "$\\\"",
    "!IFDEF q",
};

void Complete(OrvikOutlineUpdater& updater)
{
    // The cap of a million steps bounds the loop, so a check ends even if the updater keeps
    // reporting pending work.
    for (int i = 0; i < 1000000 && updater.HasPendingWork(); ++i)
        updater.Step(false);
}

// A place in the text that does not split a character.
int CharacterStart(wxStyledTextCtrl* editor, int pos)
{
    pos = std::clamp(pos, 0, editor->GetLength());
    if (pos == 0)
        return 0;
    // Stepping back one character and forward again gives pos itself when it starts a character,
    // otherwise the end of the character it falls inside, so no UTF-8 sequence is cut.
    return editor->PositionAfter(editor->PositionBefore(pos));
}

} // namespace

std::ostream& operator<<(std::ostream& out, const OutlineItem& item)
{
    // One-based line numbers, as the editor shows them.
    return out << item.line + 1 << ":" << item.depth << " " << item.text;
}

OutlineItem ItemOf(int line, int depth, const OrvikOutlineLabel& label)
{
    // The image index goes into the text, so a label that differs only by its icon still counts as
    // a difference.
    return {line, depth, label.text.utf8_string() + " [" + std::to_string(label.image) + "]"};
}

std::vector<OutlineItem> EntriesOf(const OrvikOutlineModel& model)
{
    std::vector<OutlineItem> items;
    for (const OrvikOutlineEntry& entry : model.GetEntries())
        items.push_back(ItemOf(entry.line, entry.depth, *entry.label));
    return items;
}

std::vector<OutlineItem> RowsOf(const OrvikOutlineModel& model)
{
    std::vector<OutlineItem> items;
    for (const OrvikOutlineRow& row : model.GetRows())
        items.push_back(ItemOf(row.line, row.level, *row.label));
    return items;
}

std::string FirstDifference(const std::vector<OutlineItem>& expected,
                            const std::vector<OutlineItem>& actual, const std::string& what)
{
    std::size_t i = 0;
    while (i < expected.size() && i < actual.size() && expected[i] == actual[i])
        ++i;
    // Empty when both lists match item for item, including their lengths.
    if (i == expected.size() && i == actual.size())
        return "";
    std::ostringstream out;
    out << what << " " << i << " of " << expected.size() << " expected / " << actual.size()
        << " shown (line:depth)\n";
    // Prints from two items before the first mismatch to two after it, expected left of the bar
    // and shown right; a mismatch at index 5 prints indexes 3 to 7, and one at index 0 prints 0 to
    // 2.
    for (std::size_t j = i > 2 ? i - 2 : 0; j < i + 3; ++j) {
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

std::string OutlineEdit::Describe() const
{
    std::ostringstream out;
    // Indexed by kind, so the names stay in the order of the kinds, as in AsCode.
    static const char* const kNames[] = {"insert", "delete", "join", "split", "paste", "undo"};
    out << kNames[kind] << " at " << line + 1 << ":" << column;
    if (kind == kInsert) {
        out << " \"";
        // Line ends are escaped so that each edit describes itself on one line.
        for (char ch : text) {
            if (ch == '\n')
                out << "\\n";
            else if (ch == '\r')
                out << "\\r";
            else
                out << ch;
        }
        out << "\"";
    }
    if (kind == kDelete)
        out << " " << length << " bytes";
    if (kind == kPaste)
        out << " lines " << from_line + 1 << "+" << length;
    return out.str();
}

namespace {

// Quotes text as a C++ string literal, escaping line ends, quotes and backslashes; other bytes
// pass unchanged.
std::string CppString(const std::string& text)
{
    std::string out = "\"";
    for (char ch : text) {
        if (ch == '\n')
            out += "\\n";
        else if (ch == '\r')
            out += "\\r";
        else if (ch == '"' || ch == '\\')
            out += std::string("\\") + ch;
        else
            out += ch;
    }
    return out + "\"";
}

} // namespace

std::string OutlineEdit::AsCode() const
{
    static const char* const kNames[] = {"kInsert", "kDelete", "kJoin",
                                         "kSplit",  "kPaste",  "kUndo"};
    std::ostringstream out;
    // Every field is written whatever the kind, as one braced initializer.
    out << "{Edit::" << kNames[kind] << ", " << line << ", " << column << ", " << CppString(text)
        << ", " << length << ", " << from_line << "}";
    return out.str();
}

int OutlineChoices::Below(int count)
{
    // A 64-bit linear congruential step; the high bits taken by the shift vary more than the low
    // ones, and the remainder gives 0 to count-1. A count of zero or less gives 0 but still
    // advances the state.
    m_state = m_state * 6364136223846793005ULL + 1442695040888963407ULL;
    return count <= 0 ? 0 : static_cast<int>((m_state >> 33) % static_cast<std::uint64_t>(count));
}

void SetUpNsisLexer(wxStyledTextCtrl* editor)
{
    // Both editors get the same lexer and properties, so any difference in styles or folds comes
    // from the kept updating, not from the setup.
    editor->SetLexer(wxSTC_LEX_NSIS);
    editor->SetProperty("fold", "1");
    editor->SetProperty("fold.at.else", "1");
    editor->SetProperty("nsis.foldutilcmd", "1");
    editor->SetProperty("nsis.uservars", "1");
    editor->SetProperty("nsis.ignorecase", "0");
}

OutlineChecker::OutlineChecker()
{
    // The frame owns both editors: destroying it takes them down with it.
    m_frame = new wxFrame(nullptr, wxID_ANY, "outline check");
    m_kept_editor = new wxStyledTextCtrl(m_frame, wxID_ANY);
    m_fresh_editor = new wxStyledTextCtrl(m_frame, wxID_ANY);
    SetUpNsisLexer(m_kept_editor);
    SetUpNsisLexer(m_fresh_editor);
    m_kept_text = std::make_unique<OrvikLexedText>(m_kept_editor);
    m_kept_editor->Bind(wxEVT_STC_MODIFIED, &OutlineChecker::OnModified, this);
}

OutlineChecker::~OutlineChecker()
{
    m_kept_editor->Unbind(wxEVT_STC_MODIFIED, &OutlineChecker::OnModified, this);
    // The updater goes before the lexed text whose pointer it was given, and both before the frame
    // destroys the editor they use.
    m_kept.reset();
    m_kept_text.reset();
    m_frame->Destroy();
}

void OutlineChecker::OnModified(wxStyledTextEvent& event)
{
    // In the program's order: the outline's handler, then the editor's.
    if (m_kept)
        m_kept->OnModified(event);
    m_kept_text->OnModified(event);
    event.Skip();
}

void OutlineChecker::Load(std::string_view bytes)
{
    // The old updater is dropped before the text changes, so it sees none of the load; a new one
    // is built over the loaded text below.
    m_kept.reset();
    // As the editor loads a file: without notifications.
    const int mask = m_kept_editor->GetModEventMask();
    // A mask of zero silences notifications, so neither handler sees the load; the lexed text is
    // reloaded instead.
    m_kept_editor->SetModEventMask(0);
    m_kept_editor->ClearAll();
    m_kept_editor->AddTextRaw(bytes.data(), static_cast<int>(bytes.size()));
    m_kept_editor->SetModEventMask(mask);
    m_kept_text->Reload();
    // An undo edit must never take the load itself back.
    m_kept_editor->EmptyUndoBuffer();
    m_kept_editor->GotoPos(0);
    m_kept = std::make_unique<OrvikOutlineUpdater>(
        m_kept_editor, OrvikOutlineUpdater::RowsChanged(), m_kept_text.get());
    // Comparisons start from a settled outline.
    Complete(*m_kept);
}

std::string OutlineChecker::Text() const
{
    const wxCharBuffer bytes = m_kept_editor->GetTextRaw();
    return std::string(bytes.data(), bytes.length());
}

bool OutlineChecker::Apply(const OutlineEdit& edit)
{
    wxStyledTextCtrl* editor = m_kept_editor;
    const int count = editor->GetLineCount();
    const int line = std::clamp(edit.line, 0, count - 1);
    const int line_start = editor->PositionFromLine(line);
    const int line_length = editor->GetLineEndPosition(line) - line_start;
    const int at = CharacterStart(editor, line_start + std::clamp(edit.column, 0, line_length));
    switch (edit.kind) {
    case OutlineEdit::kInsert:
        editor->InsertTextRaw(at, edit.text.c_str());
        return true;
    case OutlineEdit::kDelete: {
        // Deletes at least one byte; at the end of the text end equals at, and false tells the
        // caller no edit was made.
        const int end = CharacterStart(editor, at + std::max(edit.length, 1));
        if (end <= at)
            return false;
        editor->DeleteRange(at, end - at);
        return true;
    }
    case OutlineEdit::kJoin:
        if (line + 1 >= count)
            return false;
        // Removes the line end between the two lines, whether it is \n, \r\n or \r.
        editor->DeleteRange(editor->GetLineEndPosition(line),
                            editor->PositionFromLine(line + 1) - editor->GetLineEndPosition(line));
        return true;
    case OutlineEdit::kSplit:
        editor->InsertTextRaw(at, "\n");
        return true;
    case OutlineEdit::kPaste: {
        const int from = std::clamp(edit.from_line, 0, count - 1);
        const int to = std::clamp(from + std::max(edit.length, 1), from + 1, count);
        const int start = editor->PositionFromLine(from);
        const int end = to < count ? editor->PositionFromLine(to) : editor->GetLength();
        const wxCharBuffer copied = editor->GetTextRangeRaw(start, end);
        std::string block(copied.data(), copied.length());
        // The last line has no line end, so one is added and the pasted block still ends at a line
        // start.
        if (to >= count)
            block += "\n";
        editor->InsertTextRaw(line_start, block.c_str());
        return true;
    }
    case OutlineEdit::kUndo:
        // With nothing to undo the edit does not count, and the caller neither compares nor
        // reports it.
        if (!editor->CanUndo())
            return false;
        editor->Undo();
        return true;
    }
    // Any other kind makes no edit.
    return false;
}

std::string OutlineChecker::LinesAround(int line) const
{
    std::ostringstream out;
    // From three lines before to one after, as far as the text reaches.
    for (int l = std::max(line - 3, 0); l <= line + 1 && l < m_kept_editor->GetLineCount(); ++l) {
        std::string text = m_kept_editor->GetLine(l).utf8_string();
        for (char& ch : text)
            ch = ch == '\r' ? '~' : ch == '\n' ? ' ' : ch;
        // Fold levels print in hex, fresh then kept, with the text between bars.
        out << "  " << l + 1 << std::hex << " fresh " << m_fresh_editor->GetFoldLevel(l) << " kept "
            << m_kept_editor->GetFoldLevel(l) << std::dec << " |" << text << "|\n";
    }
    return out.str();
}

std::string OutlineChecker::Compare()
{
    // Finishes the updater's pending work first, so the kept state is all it will be.
    Complete(*m_kept);
    const wxCharBuffer bytes = m_kept_editor->GetTextRaw();
    // A control of its own each time: one that held other text keeps levels
    // of lines the lexer never sets.
    m_fresh_editor->Destroy();
    m_fresh_editor = new wxStyledTextCtrl(m_frame, wxID_ANY);
    SetUpNsisLexer(m_fresh_editor);
    m_fresh_editor->AddTextRaw(bytes.data(), static_cast<int>(bytes.length()));
    OrvikLexedText fresh_text(m_fresh_editor);
    fresh_text.Reload();
    // One lexer run over the whole text is the measure, and the outline
    // read from it; the editor's fold margin shows its levels.
    wxStyledTextCtrl* fresh_lexed = fresh_text.GetLexed();
    // An end of -1 lexes through the end of the text.
    fresh_lexed->Colourise(0, -1);
    // The fresh editor gets the levels so the fold comparison and LinesAround read them there.
    CopyFoldLevels(fresh_lexed, m_fresh_editor, 0, INT_MAX);
    OrvikOutlineModel fresh;
    // Marks every line, walks them all and builds the rows at once, so the fresh outline carries
    // no history of edits.
    fresh.MarkAll();
    fresh.Walk(OrvikEditorOutlineLines(fresh_lexed), INT_MAX);
    fresh.SyncRows();

    // The kept outline claims the lines below a change as lexed: their
    // styles and fold levels must be those of a lexer run over the whole.
    const int length = m_kept_editor->GetLength();
    const wxMemoryBuffer kept_styles = m_kept_text->GetLexed()->GetStyledText(0, length);
    const wxMemoryBuffer fresh_styles = fresh_lexed->GetStyledText(0, length);
    const char* kept_style = static_cast<const char*>(kept_styles.GetData());
    const char* fresh_style = static_cast<const char*>(fresh_styles.GetData());
    // Pairs of a text byte and its style byte.
    for (std::size_t at = 1; at < kept_styles.GetDataLen(); at += 2) {
        if (kept_style[at] != fresh_style[at]) {
            // Byte 7 of the pairs is the style of text position 3, and the line of that position
            // is reported.
            const int line = m_kept_editor->LineFromPosition(static_cast<int>(at / 2));
            std::ostringstream out;
            out << "style of line " << line + 1 << ", position " << at / 2 << ": fresh "
                << int(fresh_style[at]) << ", kept " << int(kept_style[at]) << "\n"
                << LinesAround(line);
            return out.str();
        }
    }
    // An empty last line keeps whatever level the control gave it last: the
    // lexer never folds it.
    int folded = m_kept_editor->GetLineCount();
    if (folded > 1 && m_kept_editor->GetLineLength(folded - 1) == 0)
        --folded;
    for (int line = 0; line < folded; ++line) {
        if (m_kept_editor->GetFoldLevel(line) != m_fresh_editor->GetFoldLevel(line))
            return "fold level of line " + std::to_string(line + 1) + "\n" + LinesAround(line);
    }

    // Entries are compared first; the rows are checked only when the entries agree.
    std::string difference =
        FirstDifference(EntriesOf(fresh), EntriesOf(m_kept->GetModel()), "fresh / kept entry");
    // Unless they wait for a block being typed to close, the rows show the
    // same.
    if (difference.empty() && !m_kept->GetModel().NeedsRowSync())
        difference = FirstDifference(RowsOf(fresh), RowsOf(m_kept->GetModel()), "fresh / kept row");
    return difference;
}

OutlineEdit OutlineChecker::RandomEdit(OutlineChoices& choices) const
{
    wxStyledTextCtrl* editor = m_kept_editor;
    OutlineEdit edit;
    const int count = editor->GetLineCount();
    edit.line = choices.Below(count);
    const int line_length =
        editor->GetLineEndPosition(edit.line) - editor->PositionFromLine(edit.line);
    // Columns run to the line length inclusive, so the end of a line is a possible place.
    edit.column = choices.Below(line_length + 1);
    // Of twelve equal choices, four insert, two delete, one joins, one splits, two paste and two
    // undo.
    switch (choices.Below(12)) {
    case 0:
    case 1:
    case 2:
    case 3:
        edit.kind = OutlineEdit::kInsert;
        edit.text = kFragments[choices.Below(static_cast<int>(std::size(kFragments)))];
        break;
    case 4:
    case 5:
        edit.kind = OutlineEdit::kDelete;
        // Half the time 1 to 4 bytes, otherwise 1 to 60.
        edit.length = 1 + choices.Below(choices.Below(2) == 0 ? 4 : 60);
        break;
    case 6:
        edit.kind = OutlineEdit::kJoin;
        break;
    case 7:
        edit.kind = OutlineEdit::kSplit;
        break;
    case 8:
    case 9:
        edit.kind = OutlineEdit::kPaste;
        edit.from_line = choices.Below(count);
        // from_line below count leaves count - from_line at least 1, so a paste copies 1 to 30
        // lines and never runs past the end.
        edit.length = 1 + choices.Below(std::min(30, count - edit.from_line));
        break;
    default:
        edit.kind = OutlineEdit::kUndo;
        break;
    }
    return edit;
}

namespace {

// Replays a case from a fresh load: true once the script or any edit that applies leaves a
// difference; an edit Apply rejects is not compared, as in CheckOutlineEdits.
bool ShowsDifference(OutlineChecker& checker, const std::string& script,
                     const std::vector<OutlineEdit>& edits)
{
    checker.Load(script);
    if (!checker.Compare().empty())
        return true;
    for (const OutlineEdit& edit : edits) {
        if (checker.Apply(edit) && !checker.Compare().empty())
            return true;
    }
    return false;
}

} // namespace

std::string MinimizeOutlineCase(OutlineChecker& checker, std::string* script,
                                std::vector<OutlineEdit>* edits)
{
    // Repeats whole passes until one removes nothing, so an edit or line that can go only after
    // another has gone is still tried.
    for (bool smaller = true; smaller;) {
        smaller = false;
        // Walking backwards, dropping edit i leaves the lower indexes still to be tried pointing
        // at the same edits.
        for (std::size_t i = edits->size(); i-- > 0;) {
            std::vector<OutlineEdit> fewer = *edits;
            fewer.erase(fewer.begin() + static_cast<std::ptrdiff_t>(i));
            if (ShowsDifference(checker, *script, fewer)) {
                *edits = fewer;
                smaller = true;
            }
        }
        // Lines with their line ends, so that none is split.
        std::vector<std::string> lines;
        for (std::size_t start = 0; start < script->size();) {
            // Without a further \n, find gives npos and the piece runs to the end of the script:
            // "a\nb" splits into "a\n" and "b".
            const std::size_t end = std::min(script->find('\n', start), script->size() - 1);
            lines.push_back(script->substr(start, end + 1 - start));
            start = end + 1;
        }
        // Each line left out, or else emptied, which keeps the edits' places.
        for (std::size_t i = lines.size(); i-- > 0;) {
            // Emptying keeps only what follows the first \r or \n, so "x\r\n" becomes "\r\n" and
            // the line count stays.
            const std::size_t text_end = lines[i].find_first_of("\r\n");
            const std::string empty =
                text_end == std::string::npos ? std::string() : lines[i].substr(text_end);
            // Leaving a line out is tried before emptying it; the first change that keeps the
            // difference is taken.
            for (const bool leave_out : {true, false}) {
                std::vector<std::string> kept = lines;
                if (leave_out)
                    kept.erase(kept.begin() + static_cast<std::ptrdiff_t>(i));
                else if (kept[i] != empty)
                    kept[i] = empty;
                else
                    continue;
                std::string shorter;
                for (const std::string& line : kept)
                    shorter += line;
                if (ShowsDifference(checker, shorter, *edits)) {
                    lines = kept;
                    *script = shorter;
                    smaller = true;
                    break;
                }
            }
        }
    }
    std::string report = "{\"...\",\n " + CppString(*script) + ",\n {";
    for (std::size_t i = 0; i < edits->size(); ++i)
        report += (i ? ", " : "") + (*edits)[i].AsCode();
    report += "}},\n";
    // Replays the minimal case, leaving the checker at the text where it first differs.
    ShowsDifference(checker, *script, *edits);
    return report;
}

std::string CheckOutlineEdits(OutlineChecker& checker, const std::uint8_t* data, std::size_t size)
{
    const auto* begin = reinterpret_cast<const char*>(data);
    const std::string_view all(begin, size);
    // Bytes up to the first NUL are the script; with no NUL only the load is compared.
    const std::size_t nul = all.find('\0');
    checker.Load(all.substr(0, nul));
    if (nul == std::string_view::npos)
        return checker.Compare();
    // Every byte after the script seeds the choices of one edit.
    std::string report;
    for (std::size_t i = nul + 1; i < size; ++i) {
        // The seed mixes each byte with its index, so the same byte at different places gives
        // different edits.
        OutlineChoices choices(data[i] * 0x9E3779B97F4A7C15ULL + i);
        const OutlineEdit edit = checker.RandomEdit(choices);
        // A skipped edit does not appear in the report.
        if (!checker.Apply(edit))
            continue;
        report += edit.Describe() + "\n";
        const std::string difference = checker.Compare();
        // The report lists every applied edit, then the difference the last one left.
        if (!difference.empty())
            return report + difference;
    }
    return "";
}

} // namespace orvik_test
