#include "editor/text_edit_ctrl.h"

#include "common/colour.h"
#include "common/command_ids.h"
#include "common/script_tokenizer.h"
#include "editor/api_file.h"
#include "editor/call_tip.h"
#include "editor/doc_manager.h"
#include "editor/editing_commands.h"
#include "editor/editor_host.h"
#include "editor/editor_setup.h"
#include "editor/goto_dialog.h"
#include "editor/letter_case.h"
#include "editor/nsis_help.h"
#include "editor/text_edit_view.h"
#include "platform/atomic_file.h"
#include "platform/message_box.h"
#include "platform/paths.h"
#include "platform/styled_text.h"
#include "prefs/preference_keys.h"
#include "prefs/style_table.h"

#include <wx/config.h>
#include <wx/docview.h>
#include <wx/menu.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr int kNumberMargin = 1;
constexpr int kFoldMargin = 2;

wxColour ToColour(const wxString& text)
{
    const OrvikColour colour(text);
    return wxColour(colour.GetRed(), colour.GetGreen(), colour.GetBlue());
}

} // namespace

int FindScriptText(wxStyledTextCtrl* editor, int min, int max, const wxString& text, int flags,
                   int* end)
{
    const wxScopedCharBuffer needle = text.utf8_str();
    const std::string_view wanted(needle.data(), needle.length());
    if ((flags & (wxSTC_FIND_MATCHCASE | wxSTC_FIND_WORDSTART | wxSTC_FIND_REGEXP)) != 0 ||
        !HasNonAsciiCharacter(wanted))
        return editor->FindText(min, max, text, flags, end);
    const int length = editor->GetLength();
    const char* data = length > 0 ? editor->GetCharacterPointer() : "";
    std::function<bool(std::size_t, std::size_t)> accept;
    // The control's own rule for a whole word.
    if (flags & wxSTC_FIND_WHOLEWORD)
        accept = [editor](std::size_t start, std::size_t stop) {
            return editor->IsRangeWord(static_cast<int>(start), static_cast<int>(stop));
        };
    const auto match =
        FindIgnoringCase(std::string_view(data, static_cast<std::size_t>(length)), wanted,
                         static_cast<std::size_t>(std::clamp(min, 0, length)),
                         static_cast<std::size_t>(std::clamp(max, 0, length)), accept);
    if (!match)
        return -1;
    if (end)
        *end = static_cast<int>(match->end);
    return static_cast<int>(match->start);
}

int SearchScriptText(wxStyledTextCtrl* editor, bool down, int flags, const wxString& text)
{
    editor->SearchAnchor();
    if ((flags & wxSTC_FIND_MATCHCASE) != 0 || !HasNonAsciiCharacter(text.utf8_string()))
        return down ? editor->SearchNext(flags, text) : editor->SearchPrev(flags, text);
    int end = 0;
    const int anchor = editor->GetSelectionStart();
    const int found =
        FindScriptText(editor, anchor, down ? editor->GetLength() : 0, text, flags, &end);
    if (found >= 0) {
        // As the control selects a hit: the caret at its start.
        editor->SetAnchor(end);
        editor->SetCurrentPos(found);
    }
    return found;
}

// clang-format off
wxBEGIN_EVENT_TABLE(OrvikTextEditCtrl, wxStyledTextCtrl)
    EVT_IDLE(OrvikTextEditCtrl::OnIdle)
    EVT_STC_MARGINCLICK(wxID_ANY, OrvikTextEditCtrl::OnMarginClick)
    EVT_STC_CHARADDED(wxID_ANY, OrvikTextEditCtrl::OnCharAdded)
    EVT_MOUSE_EVENTS(OrvikTextEditCtrl::OnMouseEvent)
    EVT_KILL_FOCUS(OrvikTextEditCtrl::OnKillFocus)
    EVT_SET_FOCUS(OrvikTextEditCtrl::OnSetFocus)
    EVT_MOVE(OrvikTextEditCtrl::OnMove)
    EVT_SIZE(OrvikTextEditCtrl::OnSize)
    EVT_CONTEXT_MENU(OrvikTextEditCtrl::OnContextMenu)
    EVT_MENU(wxID_HELP, OrvikTextEditCtrl::OnHelp)
    EVT_KEY_DOWN(OrvikTextEditCtrl::OnKeyDown)
    EVT_STC_CALLTIP_CLICK(wxID_ANY, OrvikTextEditCtrl::OnCallTipClick)
    EVT_STC_MODIFIED(wxID_ANY, OrvikTextEditCtrl::OnModified)
    EVT_PAINT(OrvikTextEditCtrl::OnPaint)
    EVT_STC_PAINTED(wxID_ANY, OrvikTextEditCtrl::OnPainted)
wxEND_EVENT_TABLE()
    // clang-format on

    OrvikTextEditCtrl::OrvikTextEditCtrl(OrvikTextEditView* view, wxWindow* parent,
                                         const wxPoint& pos, const wxSize& size, long style)
    : wxStyledTextCtrl(parent, wxID_ANY, pos, size, style, wxSTCNameStr), m_view(view)
{
    // New documents use LF whatever the platform default.
    SetEOLMode(wxSTC_EOL_LF);
    // The program's own context menu replaces the control's.
    UsePopUp(wxSTC_POPUP_NEVER);
    ApplyPreferences();
}

OrvikTextEditCtrl::~OrvikTextEditCtrl()
{
    if (m_section_tree)
        m_section_tree->Destroy();
}

// --- Set-up ------------------------------------------------------------------

void OrvikTextEditCtrl::ApplyPreferences()
{
    const OrvikEditorSettings s = ReadEditorSettings(wxConfigBase::Get());
    // A second set-up applies only what changed: a font or colour costs a
    // redraw, and the lexer's settings a new lexing of what shows. The
    // control itself ignores a lexer property or keyword list set to what
    // it holds, and lexes again only as far as it is shown.
    const OrvikEditorSettings* old = m_settings ? &*m_settings : nullptr;
    auto changed = [old, &s](auto member) { return !old || old->*member != s.*member; };

    m_folding = s.folding;
    m_fold_on_open = s.fold_on_open;
    m_new_line_indenting = s.new_line_indenting;
    m_comment_first_pos = s.comment_first_pos;
    m_show_call_tips = s.show_call_tips;
    m_keywords_ignore_case = s.style_ignore_case;
    m_comment_chars = s.comment_chars;
    m_font_size = s.font_size;
    m_line_numbers = s.line_numbers;

    if (!old) {
        SetLexer(wxSTC_LEX_NSIS);
        SetMarginType(kFoldMargin, wxSTC_MARGIN_SYMBOL);
        SetMarginMask(kFoldMargin, wxSTC_MASK_FOLDERS);
        SetMarginSensitive(kFoldMargin, true);
        SetFoldFlags(16);
        SetProperty("fold", "1");
        SetProperty("fold.at.else", "1");
        SetProperty("nsis.foldutilcmd", "1");
        SetWhitespaceBackground(true, wxColour(0xEC, 0xEC, 0xEC));
        // The lines in view keep their layout between paints: by default
        // only the caret's line does, and a repaint of the whole view (a tab
        // marked modified, a fold, a scroll back) measures every other line
        // in view again, a line of megabytes for seconds.
        SetLayoutCache(wxSTC_CACHE_PAGE);
    }
    if (changed(&OrvikEditorSettings::folding)) {
        // Without a fold margin no line may stay hidden.
        if (!s.folding)
            ExpandAllFolds();
        SetMarginWidth(kFoldMargin, s.folding ? 16 : 0);
    }
    if (GetLength() == 0)
        SetWrapMode(s.open_word_wrapped ? wxSTC_WRAP_WORD : wxSTC_WRAP_NONE);
    // Whatever the lexer reads and has changed marks the text unstyled from
    // where it matters; the repaint then lexes what shows.
    const int styled = GetEndStyled();
    if (changed(&OrvikEditorSettings::style_user_vars))
        SetProperty("nsis.uservars", s.style_user_vars ? "1" : "0");
    if (changed(&OrvikEditorSettings::style_ignore_case))
        SetProperty("nsis.ignorecase", s.style_ignore_case ? "1" : "0");

    if (changed(&OrvikEditorSettings::font_size)) {
        const wxFont font(wxFontInfo(s.font_size).Family(wxFONTFAMILY_MODERN));
        for (int style = wxSTC_STYLE_DEFAULT; style <= wxSTC_STYLE_INDENTGUIDE; ++style)
            SetStyleFont(*this, style, font);
        // Style 0 is the plain text of a script: without the font it would
        // keep the control's initial proportional one.
        for (int style = 0; style <= 18; ++style)
            SetStyleFont(*this, style, font);
    }
    if (changed(&OrvikEditorSettings::colours) || changed(&OrvikEditorSettings::highlight_cur_line))
        ApplyColours(s);
    if (changed(&OrvikEditorSettings::line_numbers) || changed(&OrvikEditorSettings::font_size)) {
        if (s.line_numbers)
            SetMarginType(kNumberMargin, wxSTC_MARGIN_NUMBER);
        SetMarginWidth(kNumberMargin,
                       s.line_numbers ? LineNumberMarginWidth(s.font_size, GetLineCount()) : 0);
    }

    // Read every time: the file and the API keywords may have changed.
    LoadKeywordFile(s.word_file, s.style_ignore_case);
    if (GetEndStyled() < styled)
        Refresh(false);

    if (changed(&OrvikEditorSettings::tab_width))
        SetTabWidth(s.tab_width);
    if (changed(&OrvikEditorSettings::indent))
        SetIndent(s.indent);
    if (changed(&OrvikEditorSettings::indent_guides))
        SetIndentationGuides(s.indent_guides ? wxSTC_IV_REAL : wxSTC_IV_NONE);
    if (changed(&OrvikEditorSettings::smart_indenting)) {
        SetTabIndents(s.smart_indenting);
        SetBackSpaceUnIndents(s.smart_indenting);
    }
    m_settings = s;
}

void OrvikTextEditCtrl::ApplyColours(const OrvikEditorSettings& s)
{
    const OrvikStyleColours& c = s.colours;
    SetCaretLineVisible(s.highlight_cur_line);
    SetCaretLineBackground(ToColour(c.back[kStyleCurrentLine]));
    SetCaretForeground(ToColour(c.fore[kStyleCurrentLine]));
    CallTipSetBackground(ToColour(c.back[kStyleCallTips]));
    for (int style : {0, 32, 33, 37})
        SetStyleColours(style, c.fore[StyleEntryOf(style)], c.back[StyleEntryOf(style)]);
    for (int style = 1; style <= 18; ++style)
        SetStyleColours(style, c.fore[StyleEntryOf(style)], c.back[StyleEntryOf(style)]);
    SetSelForeground(true, ToColour(c.fore[kStyleSelection]));
    SetSelBackground(true, ToColour(c.back[kStyleSelection]));

    static const struct {
        int marker;
        int symbol;
    } kFoldMarkers[] = {
        {wxSTC_MARKNUM_FOLDEREND, wxSTC_MARK_BOXPLUSCONNECTED},
        {wxSTC_MARKNUM_FOLDEROPENMID, wxSTC_MARK_BOXMINUSCONNECTED},
        {wxSTC_MARKNUM_FOLDERMIDTAIL, wxSTC_MARK_TCORNER},
        {wxSTC_MARKNUM_FOLDERTAIL, wxSTC_MARK_LCORNER},
        {wxSTC_MARKNUM_FOLDERSUB, wxSTC_MARK_VLINE},
        {wxSTC_MARKNUM_FOLDER, wxSTC_MARK_BOXPLUS},
        {wxSTC_MARKNUM_FOLDEROPEN, wxSTC_MARK_BOXMINUS},
    };
    for (const auto& m : kFoldMarkers)
        MarkerDefine(m.marker, m.symbol, ToColour(c.fore[kStyleFoldMarkers]),
                     ToColour(c.back[kStyleFoldMarkers]));
}

void OrvikTextEditCtrl::SetStyleColours(int style, const wxString& fore, const wxString& back)
{
    StyleSetForeground(style, ToColour(fore));
    if (!back.empty())
        StyleSetBackground(style, ToColour(back));
}

void OrvikTextEditCtrl::LoadKeywordFile(const wxString& path, bool lower_case)
{
    const OrvikKeywordLists lists = ReadKeywordFile(path);
    if (!lists.file_exists) {
        for (int i = 0; i <= 3; ++i)
            SetKeyWords(i, wxString());
        return;
    }
    if (!lists.has_section)
        return;
    auto apply = [this, lower_case](int list, const wxString& words) {
        SetKeyWords(list, lower_case ? words.Lower() : words);
    };
    OrvikEditorHost* host = EditorHostOf(m_view);
    apply(0, host ? host->GetApiFile().GetKeywords() : wxString());
    if (lists.variables)
        apply(1, *lists.variables);
    if (lists.labels)
        apply(2, *lists.labels);
    if (lists.user)
        apply(3, *lists.user);
}

void OrvikTextEditCtrl::UpdateLineNumberMargin()
{
    if (!m_line_numbers)
        return;
    const int width = LineNumberMarginWidth(m_font_size, GetLineCount());
    if (GetMarginWidth(kNumberMargin) != width)
        SetMarginWidth(kNumberMargin, width);
}

// --- Files -------------------------------------------------------------------

std::string OrvikTextEditCtrl::GetTextBytes() const
{
    return std::string(const_cast<OrvikTextEditCtrl*>(this)->GetTextView());
}

std::string OrvikTextEditCtrl::GetRangeBytes(int start, int end)
{
    start = std::clamp(start, 0, GetLength());
    end = std::clamp(end, start, GetLength());
    if (start == end)
        return std::string();
    const wxCharBuffer bytes = GetTextRangeRaw(start, end);
    return std::string(bytes.data(), bytes.length());
}

std::string OrvikTextEditCtrl::GetLineBytes(int line)
{
    return GetRangeBytes(PositionFromLine(line), GetLineEndPosition(line));
}

void OrvikTextEditCtrl::ReplaceRangeBytes(int start, int end, std::string_view bytes)
{
    SetTargetRange(start, end);
    ReplaceTargetRaw(bytes.data(), static_cast<int>(bytes.size()));
}

bool OrvikTextEditCtrl::LoadFile(const wxString& path, wxString* error)
{
    std::string bytes;
    std::string read_error;
    if (!ReadFileBytes(std::string(path.fn_str()), &bytes, &read_error)) {
        if (error)
            *error = wxString::FromUTF8(read_error);
        return false;
    }
    const OrvikDecodedScript script = DecodeScriptBytes(bytes);
    bytes.clear();
    bytes.shrink_to_fit();

    // Loading is not an edit the user could undo. Nothing listens to the
    // modification events of the load, and wx would copy the whole text into
    // each of them.
    SetUndoCollection(false);
    const int event_mask = GetModEventMask();
    SetModEventMask(0);
    ClearAll();
    if (!script.utf8.empty())
        AddTextRaw(script.utf8.data(), static_cast<int>(script.utf8.size()));
    SetModEventMask(event_mask);
    m_lexed_text.Reload();
    ++m_load_count;
    m_column_place[0] = -1;
    SetUndoCollection(true);
    m_encoding = script.encoding;
    switch (script.line_ends) {
    case OrvikLineEnds::CrLf:
        SetEOLMode(wxSTC_EOL_CRLF);
        break;
    case OrvikLineEnds::Cr:
        SetEOLMode(wxSTC_EOL_CR);
        break;
    case OrvikLineEnds::Lf:
        SetEOLMode(wxSTC_EOL_LF);
        break;
    }
    GotoPos(0);
    if (m_fold_on_open)
        CollapseAllFolds();
    EmptyUndoBuffer();
    SetSavePoint();
    RecordFileTime(path);
    return true;
}

bool OrvikTextEditCtrl::LoadTextOf(const wxString& from, const wxString& path, wxString* error)
{
    if (!LoadFile(from, error))
        return false;
    RecordFileTime(path);
    return true;
}

std::string_view OrvikTextEditCtrl::GetTextView()
{
    const int length = GetLength();
    const char* data = length > 0 ? GetCharacterPointer() : nullptr;
    return data ? std::string_view(data, static_cast<size_t>(length)) : std::string_view();
}

bool OrvikTextEditCtrl::CanSaveInItsEncoding()
{
    return CanEncodeScriptText(GetTextView(), m_encoding);
}

bool OrvikTextEditCtrl::SaveFile(const wxString& path, wxString* error)
{
    // Written from the control's own buffer, in pieces: a large script is
    // never copied as a whole.
    const std::string_view text = GetTextView();
    if (!CanEncodeScriptText(text, m_encoding)) {
        if (error)
            *error = "\"" + path + "\" holds characters that its encoding cannot store.";
        return false;
    }
    std::string write_error;
    const bool written = WriteFileAtomically(
        std::string(path.fn_str()),
        [this, text](const OrvikByteSink& sink) {
            return EncodeScriptTextInPieces(text, m_encoding, sink);
        },
        &write_error);
    if (!written) {
        if (error)
            *error = wxString::FromUTF8(write_error);
        return false;
    }
    SetSavePoint();
    RecordFileTime(path);
    return true;
}

bool OrvikTextEditCtrl::ChangedOnDisk(const wxString& path) const
{
    // The same file by whatever name the document now gives it.
    if (m_file_path.empty() || !SamePath(path, m_file_path))
        return false;
    const OrvikFileStamp stamp = FileStampOf(std::string(path.fn_str()));
    // A file that is gone is simply written anew.
    return stamp.Exists() && m_file_stamp.Exists() && stamp != m_file_stamp;
}

void OrvikTextEditCtrl::RecordFileTime(const wxString& path)
{
    m_file_path = path;
    m_file_stamp = FileStampOf(std::string(path.fn_str()));
}

// --- Folding -----------------------------------------------------------------

void OrvikTextEditCtrl::ExpandAllFolds()
{
    // Only a fold the lexer has found can be closed: opening every closed
    // one needs no lexing of the rest of the text.
    const int lines = GetLineCount();
    for (int line = 0; line < lines; ++line)
        if (!GetFoldExpanded(line))
            SetFoldExpanded(line, true);
    ShowLines(0, lines - 1);
}

void OrvikTextEditCtrl::CollapseAllFolds()
{
    StyleThrough(GetLength());
    int previous = 0;
    const int lines = GetLineCount();
    for (int line = 0; line < lines; ++line) {
        const int level = GetFoldLevel(line);
        if (IsFoldCommandHeader(level, previous) && GetFoldExpanded(line))
            ToggleFold(line);
        previous = level;
    }
}

void OrvikTextEditCtrl::CollapseSectionsAndFunctions()
{
    StyleThrough(GetLength());
    int previous = 0;
    const int lines = GetLineCount();
    for (int line = 0; line < lines; ++line) {
        const int level = GetFoldLevel(line);
        if (IsFoldCommandHeader(level, previous)) {
            // Outer blocks come first, so an expanded SubSection shows its
            // Sections before they fold.
            const bool collapse = CollapsesInSectionsAndFunctions(GetLine(line));
            if (GetFoldExpanded(line) == collapse)
                ToggleFold(line);
        }
        previous = level;
    }
}

int OrvikTextEditCtrl::FindBlockStart(int line)
{
    return ::FindBlockStart(line, [this](int l) { return GetFoldLevel(l); });
}

void OrvikTextEditCtrl::StyleThroughLine(int line)
{
    // Through the line end: the folder judges a line's first word only once
    // the character after it is lexed.
    StyleThrough(line + 1 < GetLineCount() ? PositionFromLine(line + 1) : GetLength());
}

void OrvikTextEditCtrl::StyleThrough(int pos)
{
    // From the start of the line where the styled text ends, as the control
    // itself goes on.
    const int styled = GetEndStyled();
    if (styled < pos)
        Colourise(PositionFromLine(LineFromPosition(styled)), std::min(pos, GetLength()));
    m_lexed_text.LexThrough(pos);
}

void OrvikTextEditCtrl::StyleThroughInPieces(int pos, std::chrono::milliseconds piece_time,
                                              const std::function<void()>& between)
{
    const int length = GetLength();
    const int last_line = LineFromPosition(std::min(pos, length));
    const int end = last_line + 1 < GetLineCount() ? PositionFromLine(last_line + 1) : length;
    const int mask = GetModEventMask();
    while (GetEndStyled() < end) {
        const int from = GetEndStyled();
        // Whole lines: a piece ending inside a line would have the next one
        // lex that line again from its start.
        const int line = LineFromPosition(std::min(from + m_lex_piece_bytes, end));
        const int to = std::min(end, line + 1 < GetLineCount() ? PositionFromLine(line + 1) : length);
        const auto started = std::chrono::steady_clock::now();
        SetModEventMask(mask & ~(wxSTC_MOD_CHANGEFOLD | wxSTC_MOD_CHANGEMARKER | wxSTC_MOD_CHANGESTYLE));
        StyleThrough(to);
        SetModEventMask(mask);
        // A lexer left to the container styles nothing here.
        if (GetEndStyled() <= from)
            return;
        const double took = std::chrono::duration<double, std::milli>(
                                std::chrono::steady_clock::now() - started)
                                .count();
        const double wanted = static_cast<double>(piece_time.count());
        const double bytes = static_cast<double>(std::max(to - from, 1));
        m_lex_piece_bytes = static_cast<int>(
            std::clamp(bytes * wanted / std::max(took, 0.05), 4096.0, 4194304.0));
        if (between)
            between();
    }
}

void OrvikTextEditCtrl::ReadStyles(std::size_t start, std::size_t count, unsigned char* styles)
{
    std::fill(styles, styles + count, 0);
    const std::size_t length = static_cast<std::size_t>(GetLength());
    const std::size_t end = std::min(start + count, length);
    if (start >= end)
        return;
    // Through the end of the line: lexed up to a place inside a word, the
    // lexer would style the word's first part as a word of its own.
    StyleThroughLine(LineFromPosition(static_cast<int>(end - 1)));
    const wxMemoryBuffer styled = GetStyledText(static_cast<int>(start), static_cast<int>(end));
    const auto* pairs = static_cast<const unsigned char*>(styled.GetData());
    for (std::size_t i = 0; i < end - start && 2 * i + 1 < styled.GetDataLen(); ++i)
        styles[i] = pairs[2 * i + 1];
}

void OrvikTextEditCtrl::RevealLine(int line)
{
    if (line < 0 || line >= GetLineCount() || GetLineVisible(line))
        return;
    // The fold levels must be current through the line to find the folds
    // that hide it.
    StyleThroughLine(line);
    EnsureVisible(line);
}

// --- Editing commands --------------------------------------------------------

void OrvikTextEditCtrl::ChangeSelectionCase(bool upper)
{
    OrvikUndoGuard undo(this);
    for (int i = 0; i < GetSelections(); ++i) {
        const int start = GetSelectionNStart(i);
        const int end = GetSelectionNEnd(i);
        const std::string text = GetRangeBytes(start, end);
        const std::string changed = ChangeLetterCase(text, upper, m_encoding);
        if (changed == text)
            continue;
        const bool caret_first = GetSelectionNCaret(i) < GetSelectionNAnchor(i);
        ReplaceRangeBytes(start, end, changed);
        // A letter's other case may be longer or shorter in UTF-8.
        const int new_end = start + static_cast<int>(changed.size());
        SetSelectionNAnchor(i, caret_first ? new_end : start);
        SetSelectionNCaret(i, caret_first ? start : new_end);
    }
}

void OrvikTextEditCtrl::GotoLineDialog(wxWindow* main_frame)
{
    const wxPoint pos =
        main_frame ? main_frame->GetPosition() + wxPoint(30, 55) : wxDefaultPosition;
    // GTK shows no close box without wxCLOSE_BOX.
    OrvikGotoDialog dialog(this, wxID_ANY, "Goto", pos, wxCAPTION | wxSYSTEM_MENU | wxCLOSE_BOX,
                           GetCurrentLine() + 1);
    if (dialog.RunModal() != wxID_OK)
        return;
    const int line = GotoTargetLine(dialog.GetLine(), GetLineCount());
    RevealLine(line);
    GotoLine(line);
    SetSTCFocus(true);
}

void OrvikTextEditCtrl::ToggleBlockComment()
{
    if (m_comment_chars.empty())
        return;
    const int first = LineFromPosition(GetSelectionStart());
    int last = LineFromPosition(GetSelectionEnd());
    // A line the selection only touches at its start is not part of it.
    if (last > first && GetSelectionEnd() == PositionFromLine(last))
        --last;
    const std::string comment = m_comment_chars.utf8_string();
    {
        OrvikUndoGuard undo(this);
        for (int line = first; line <= last; ++line) {
            const int start = PositionFromLine(line);
            const int end = GetLineEndPosition(line);
            ReplaceRangeBytes(
                start, end,
                ToggleCommentInLine(GetRangeBytes(start, end), comment, m_comment_first_pos));
        }
    }
    StyleThroughLine(last);
}

std::unique_ptr<wxMenu> OrvikTextEditCtrl::CreateContextMenu() const
{
    auto menu = std::make_unique<wxMenu>();
    menu->Append(wxID_UNDO, "Undo");
    menu->Append(wxID_REDO, "Redo");
    menu->AppendSeparator();
    menu->Append(wxID_CUT, "Cut");
    menu->Append(wxID_COPY, "Copy");
    menu->Append(wxID_PASTE, "Paste");
    menu->Append(wxID_CLEAR, "Delete");
    menu->AppendSeparator();
    menu->Append(wxID_SELECTALL, "Select All");
    menu->Append(ID_BLOCK_COMMENT, "Block Comment");
    menu->AppendSeparator();
    menu->Append(wxID_HELP, "Help\tF1");
    return menu;
}

void OrvikTextEditCtrl::ShowLineHelp(int line)
{
    ShowNsisHelp(this, GetNsisLineToken(GetLine(line), 0));
}

std::string_view OrvikTextEditCtrl::LineBytesOf(const char* text, int line)
{
    const int start = PositionFromLine(line);
    const int end = GetLineEndPosition(line);
    return std::string_view(text + start, static_cast<std::size_t>(std::max(end - start, 0)));
}

wxString OrvikTextEditCtrl::GetBlockLabels(int line)
{
    // The text around the line is read as it stands, without the lexer: a
    // large script would have to be lexed to the line first.
    if (line < 0)
        line = GetCurrentLine();
    const char* text = GetCharacterPointer();
    if (!text)
        return wxString();
    const auto range =
        LabelBlockAround(line, GetLineCount(), [&](int l) { return LineBytesOf(text, l); });
    return ::GetBlockLabels(range.first, range.second, [&](int l) {
        const std::string_view bytes = LineBytesOf(text, l);
        return wxString::FromUTF8(bytes.data(), bytes.size());
    });
}

int OrvikTextEditCtrl::GetCaretColumn()
{
    const int place[2] = {GetCurrentPos(), GetTabWidth()};
    if (!std::equal(place, place + 2, m_column_place)) {
        std::copy(place, place + 2, m_column_place);
        m_column = GetColumn(place[0]);
    }
    return m_column;
}

void OrvikTextEditCtrl::OnModified(wxStyledTextEvent& event)
{
    event.Skip();
    m_lexed_text.OnModified(event);
    if (event.GetModificationType() & (wxSTC_MOD_INSERTTEXT | wxSTC_MOD_DELETETEXT)) {
        m_column_place[0] = -1;
        // The word the tip was to look at has changed.
        m_tip_check_pos = -1;
    }
}

void OrvikTextEditCtrl::OnPaint(wxPaintEvent& event)
{
    // The control lexes what it shows before it paints; the fold margin's
    // levels then come from the copy that folds for it, lexed as far.
    if (m_lexed_text.HasCopy()) {
        const int last = DocLineFromVisible(GetFirstVisibleLine() + LinesOnScreen()) + 1;
        m_lexed_text.LexThrough(last < GetLineCount() ? PositionFromLine(last) : GetLength());
    }
    event.Skip();
}

// --- Call tips ---------------------------------------------------------------

void OrvikTextEditCtrl::ShowCallTip(int line)
{
    OrvikEditorHost* host = EditorHostOf(m_view);
    if (!host)
        return;
    const OrvikApiFile& api = host->GetApiFile();
    const int entry = api.FindEntry(CallTipCommandWord(GetLine(line)));
    if (entry < 0)
        return;
    CancelCallTip();
    const wxString tip = api.GetCallTip(entry);
    CallTipShow(GetCurrentPos(), tip);
    CallTipSetHighlight(0, static_cast<int>(tip.utf8_str().length()));
}

void OrvikTextEditCtrl::CancelCallTip()
{
    if (CallTipActive())
        CallTipCancel();
}

// --- Events ------------------------------------------------------------------

void OrvikTextEditCtrl::UpdateSectionView()
{
    if (OrvikEditorHost* host = EditorHostOf(m_view))
        host->UpdateOutlineOf(this);
}

void OrvikTextEditCtrl::OnIdle(wxIdleEvent& event)
{
    UpdateLineNumberMargin();
    if (HasFocus())
        UpdateSectionView();
    event.Skip();
}

void OrvikTextEditCtrl::OnMarginClick(wxStyledTextEvent& event)
{
    // The control finds the end of a fold by lexing on as far as it needs;
    // a copy that folds for it is lexed to the end.
    m_lexed_text.LexThrough(GetLength());
    ToggleFold(LineFromPosition(event.GetPosition()));
}

void OrvikTextEditCtrl::OnCharAdded(wxStyledTextEvent& event)
{
    const int ch = event.GetKey();
    // Enter adds the file's own line end, CR LF as two characters: the new
    // line is there after its last one.
    const int line_end_last = GetEOLMode() == wxSTC_EOL_CR ? '\r' : '\n';
    if (m_new_line_indenting && ch == line_end_last)
        IndentNewLine();
    if (m_show_call_tips)
        ShowCallTipAfterChar(ch);
}

void OrvikTextEditCtrl::IndentNewLine()
{
    const int line = GetCurrentLine();
    const int ended = line - 1;
    if (ended < 0)
        return;
    int indent = GetLineIndentation(ended);
    OrvikUndoGuard undo(this);
    switch (ClassifyBlockWord(GetLineBytes(ended))) {
    case OrvikBlockWord::Opener:
        indent += GetTabWidth();
        break;
    case OrvikBlockWord::Closer:
        StyleThroughLine(ended);
        indent = GetLineIndentation(std::max(FindBlockStart(ended), 0));
        SetLineIndentation(ended, indent);
        break;
    case OrvikBlockWord::None:
        break;
    }
    SetLineIndentation(line, indent);
    GotoPos(GetLineIndentPosition(line));
}

void OrvikTextEditCtrl::ShowCallTipAfterChar(int ch)
{
    const int pos = GetCurrentPos();
    // The lexer gives a one-letter word at the end of the styled range the
    // function style without looking it up; no command is one letter long,
    // and the first letter of an argument must not bring the tip back.
    if (pos - WordStartPosition(pos, true) < 2)
        return;
    // The word's style is read once the paint that follows the key has lexed
    // it, as it lexes every line it shows: lexing it here would lex its line
    // twice and, as the control redraws all of itself after a lexer run of
    // the program's, lay out again every line in view, a line of megabytes
    // above or below included.
    m_tip_check_pos = pos;
    m_tip_check_char = ch;
}

void OrvikTextEditCtrl::OnPainted(wxStyledTextEvent& event)
{
    event.Skip();
    const int pos = m_tip_check_pos;
    if (pos < 0)
        return;
    m_tip_check_pos = -1;
    // The caret went elsewhere before the paint: the word is no longer being
    // typed.
    if (GetCurrentPos() != pos)
        return;
    // Only the word is lexed when the paint left it unstyled, on a line of
    // any length: the lexer goes on from the style before it, which is
    // current up to where the text is styled.
    if (GetEndStyled() < pos)
        Colourise(std::min(WordStartPosition(pos, true), GetEndStyled()), pos);
    if (IsCallTipTrigger(m_tip_check_char, GetStyleAt(pos - 1)))
        ShowCallTip(LineFromPosition(pos));
}

void OrvikTextEditCtrl::OnMouseEvent(wxMouseEvent& event)
{
    if (event.ButtonDown())
        CancelCallTip();
    event.Skip();
}

void OrvikTextEditCtrl::OnKillFocus(wxFocusEvent& event)
{
    CancelCallTip();
    event.Skip();
}

namespace {

// Why the file at the path no longer holds the document: gone, replaced by
// something that is not a file, or no longer readable; "" while it does.
wxString LostFileReason(const std::string& path)
{
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0)
        return errno == ENOENT || errno == ENOTDIR
                   ? "This file has been deleted outside of Orvik Lum."
                   : wxString("This file can no longer be read: ") + std::strerror(errno) + ".";
    if (S_ISDIR(info.st_mode))
        return "This file has been replaced by a folder outside of Orvik Lum.";
    if (!S_ISREG(info.st_mode))
        return "This file has been replaced by something that is not a file outside of Orvik "
               "Lum.";
    if (::faccessat(AT_FDCWD, path.c_str(), R_OK, AT_EACCESS) != 0)
        return wxString("This file can no longer be read: ") + std::strerror(errno) + ".";
    return wxString();
}

} // namespace

void OrvikTextEditCtrl::OnSetFocus(wxFocusEvent& event)
{
    event.Skip();
    // The question's own focus changes come back here; ask once at a time.
    if (m_asking_reload || !m_file_stamp.Exists() || !m_view || !m_view->GetDocument())
        return;
    wxDocument* doc = m_view->GetDocument();
    const wxString path = doc->GetFilename();
    if (const wxString lost = LostFileReason(std::string(path.fn_str())); !lost.empty()) {
        // The text here is now the only copy: it counts as unsaved, so that
        // Save writes it back and Close asks first. Said once.
        m_file_stamp = OrvikFileStamp();
        doc->Modify(true);
        m_asking_reload = true;
        OrvikMessageBox(path + "\n\n" + lost +
                            "\nIts text is kept here as an unsaved change: save it to write the "
                            "file again.",
                        "Orvik Lum", wxOK | wxICON_EXCLAMATION, this);
        m_asking_reload = false;
        return;
    }
    const OrvikFileStamp stamp = FileStampOf(std::string(path.fn_str()));
    if (!stamp.Exists() || stamp == m_file_stamp)
        return;
    m_file_stamp = stamp;
    m_asking_reload = true;
    wxString question =
        wxString::Format("%s\n\nThis file has been modified outside of Orvik.\n", path);
    // Reloading replaces the text: edits not saved are gone for good.
    const bool modified = doc->IsModified();
    if (modified)
        question += "The changes you have not saved will be lost.\n";
    question += "Do you want to reload it?";
    const int answer = OrvikMessageBox(
        question, "Orvik Lum", wxYES_NO | wxICON_QUESTION | (modified ? wxNO_DEFAULT : 0), this);
    if (answer == wxYES) {
        const int caret = GetCurrentPos();
        wxString error;
        if (LoadFile(path, &error)) {
            // The old offset may fall inside a character or a CR LF of the
            // new text, where typing would split it.
            const int pos = std::min(caret, GetLength());
            RevealLine(LineFromPosition(pos));
            GotoPos(pos > 0 ? PositionAfter(PositionBefore(pos)) : 0);
            doc->Modify(false);
        } else {
            OrvikMessageBox(error, "Open File Error", wxOK | wxICON_ERROR | wxCENTRE, this);
        }
    }
    m_asking_reload = false;
}

void OrvikTextEditCtrl::OnMove(wxMoveEvent& event)
{
    CancelCallTip();
    event.Skip();
}

void OrvikTextEditCtrl::OnSize(wxSizeEvent& event)
{
    CancelCallTip();
    event.Skip();
}

void OrvikTextEditCtrl::OnContextMenu(wxContextMenuEvent& event)
{
    // Not passed on: the control's built-in menu must not appear.
    const wxPoint point = event.GetPosition();
    // Opened from the keyboard, the menu has no point: the caret's stands in.
    m_context_menu_point =
        point == wxDefaultPosition ? PointFromPosition(GetCurrentPos()) : ScreenToClient(point);
    const std::unique_ptr<wxMenu> menu = CreateContextMenu();
    PopupMenu(menu.get(), m_context_menu_point);
}

void OrvikTextEditCtrl::OnHelp(wxCommandEvent&)
{
    ShowLineHelp(LineFromPosition(PositionFromPoint(m_context_menu_point)));
}

void OrvikTextEditCtrl::OnKeyDown(wxKeyEvent& event)
{
    // The control's own case commands on these keys know ASCII letters only.
    const int modifiers = event.GetModifiers();
    if (event.GetKeyCode() == 'U' &&
        (modifiers == wxMOD_CONTROL || modifiers == (wxMOD_CONTROL | wxMOD_SHIFT))) {
        ChangeSelectionCase(event.ShiftDown());
        return;
    }
    event.Skip();
    switch (event.GetKeyCode()) {
    case WXK_BACK:
    case WXK_RETURN:
    case WXK_NUMPAD_ENTER:
    case WXK_LEFT:
    case WXK_RIGHT:
    case WXK_UP:
    case WXK_DOWN:
    case WXK_INSERT:
        // After the control has handled the key.
        CallAfter([this] { UpdateSectionView(); });
        break;
    default:
        break;
    }
}

void OrvikTextEditCtrl::OnCallTipClick(wxStyledTextEvent&)
{
    ShowNsisHelp(this, GetNsisLineToken(GetLine(GetCurrentLine()), 0));
}
