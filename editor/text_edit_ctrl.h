// The editing control of one open script: Scintilla with the NSIS lexer,
// set up from the preferences.
#pragma once

#include "common/find_cycle.h"
#include "editor/editor_setup.h"
#include "editor/lexed_text.h"
#include "editor/script_file.h"

#include <wx/stc/stc.h>

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

class wxMenu;
class OrvikTextEditView;

// Groups the edits made during its lifetime into one undo step.
class OrvikUndoGuard {
public:
    explicit OrvikUndoGuard(wxStyledTextCtrl* ctrl) : m_ctrl(ctrl) { m_ctrl->BeginUndoAction(); }
    ~OrvikUndoGuard() { m_ctrl->EndUndoAction(); }
    OrvikUndoGuard(const OrvikUndoGuard&) = delete;
    OrvikUndoGuard& operator=(const OrvikUndoGuard&) = delete;

private:
    wxStyledTextCtrl* m_ctrl;
};

// wxStyledTextCtrl::FindText (min > max searches backwards), except that
// without match case the letters beyond ASCII match their other case too:
// the control folds only ASCII letters.
int FindScriptText(wxStyledTextCtrl* editor, int min, int max, const wxString& text, int flags,
                   int* end);
// SearchAnchor and then SearchNext or SearchPrev, with FindScriptText's
// letters: from the selection's start, the hit selected with the caret at
// its start.
int SearchScriptText(wxStyledTextCtrl* editor, bool down, int flags, const wxString& text);

class OrvikTextEditCtrl : public wxStyledTextCtrl {
public:
    OrvikTextEditCtrl(OrvikTextEditView* view, wxWindow* parent, const wxPoint& pos,
                      const wxSize& size, long style);
    ~OrvikTextEditCtrl() override;

    OrvikTextEditView* GetView() const { return m_view; }

    // Set-up from the preferences; runs at construction, and again when the
    // API file was loaded and after the preferences dialog, applying what
    // changed since.
    void ApplyPreferences();
    void SetStyleColours(int style, const wxString& fore, const wxString& back);
    void LoadKeywordFile(const wxString& path, bool lower_case);
    void UpdateLineNumberMargin();

    // The file's bytes, in the encoding and with the line ends they came in.
    // Loading reads everything first, so a failed read leaves the text as it
    // was. Both fill `error` with a message naming the file.
    bool LoadFile(const wxString& path, wxString* error = nullptr);
    bool SaveFile(const wxString& path, wxString* error = nullptr);
    // Loads the text of the file `from` as that of the file at `path`, whose
    // time it records.
    bool LoadTextOf(const wxString& from, const wxString& path, wxString* error);
    OrvikScriptEncoding GetScriptEncoding() const { return m_encoding; }
    // True when another program has written the file since this control read
    // or wrote it at that path (its time or size differ).
    bool ChangedOnDisk(const wxString& path) const;
    // Loads so far: a load replaces the text without change notifications.
    unsigned GetLoadCount() const { return m_load_count; }
    void SetScriptEncoding(OrvikScriptEncoding encoding) { m_encoding = encoding; }
    // False when the text holds characters its file encoding cannot store.
    bool CanSaveInItsEncoding();
    // The whole text as stored by the control (UTF-8 bytes, NULs included).
    std::string GetTextBytes() const;
    // The same without a copy: the control's own buffer, valid until the
    // next change of the text.
    std::string_view GetTextView();
    // Every edit that rewrites text goes through bytes: the control's wxString
    // calls stop at the first NUL, which a script may well hold.
    std::string GetRangeBytes(int start, int end);
    // The line without its line end.
    std::string GetLineBytes(int line);
    void ReplaceRangeBytes(int start, int end, std::string_view bytes);

    // The caret's column in characters, a tab counted to its stop as the
    // control counts it. Counted again only when the caret, the text or the
    // tab width changed: the count walks the line, which may be long.
    int GetCaretColumn();

    // Call tips
    void ShowCallTip(int line);
    void CancelCallTip();
    bool GetShowCallTips() const { return m_show_call_tips; }

    // Folding
    bool GetFolding() const { return m_folding; }
    void ExpandAllFolds();
    void CollapseAllFolds();
    void CollapseSectionsAndFunctions();
    int FindBlockStart(int line);
    // Lexes what is not lexed yet up to the position.
    void StyleThrough(int pos);
    // Lexes what is not lexed yet through the end of the line at `pos`, in
    // pieces of whole lines that each take about `piece_time`, whatever the
    // machine's speed, calling `between` after each piece: a pass over the
    // whole text lets the event loop turn meanwhile. The new styles and
    // levels of these lines are not notified line by line; such a pass reads
    // them itself, and the outline lexes on from where it stands.
    void StyleThroughInPieces(int pos, std::chrono::milliseconds piece_time,
                              const std::function<void()>& between);
    // The lexer styles of the `count` bytes from `start`, lexed first where
    // they are not yet, through the end of the range's last line: one call
    // to the control for the whole range.
    void ReadStyles(std::size_t start, std::size_t count, unsigned char* styles);
    // Opens the folds that hide the line. Whatever takes the caret to a line
    // calls it first: on a hidden line the user would type into text that
    // does not show.
    void RevealLine(int line);

    // Editing commands
    // Upper Case (Ctrl+Shift+U) and Lower Case (Ctrl+U) of every selection,
    // by the letters of the script's encoding.
    void ChangeSelectionCase(bool upper);
    void GotoLineDialog(wxWindow* main_frame);
    void ToggleBlockComment();
    // The context menu; its commands travel like the frame's menu commands.
    std::unique_ptr<wxMenu> CreateContextMenu() const;
    // The NSIS help for the first word of the line.
    void ShowLineHelp(int line);

    // Scans for the function wizard: labels of the function, section or
    // macro holding the line (negative: the caret's line), user variables;
    // each name followed by ";". Neither lexes the script.
    wxString GetBlockLabels(int line);
    wxString GetVariableNames() const { return wxString(); }

    bool GetNewLineIndenting() const { return m_new_line_indenting; }
    bool GetCommentFirstPos() const { return m_comment_first_pos; }
    const wxString& GetCommentChars() const { return m_comment_chars; }
    int GetFontSize() const { return m_font_size; }

    // The state of the last search in this editor.
    OrvikFindCycle m_find_cycle;

    // The text as the lexer folds it (see OrvikLexedText).
    OrvikLexedText* GetLexedText() { return &m_lexed_text; }

    wxWindow* GetSectionTree() const { return m_section_tree; }
    void SetSectionTree(wxWindow* tree) { m_section_tree = tree; }

private:
    void OnIdle(wxIdleEvent& event);
    void OnMarginClick(wxStyledTextEvent& event);
    void OnCharAdded(wxStyledTextEvent& event);
    void OnMouseEvent(wxMouseEvent& event);
    void OnKillFocus(wxFocusEvent& event);
    void OnSetFocus(wxFocusEvent& event);
    void OnMove(wxMoveEvent& event);
    void OnSize(wxSizeEvent& event);
    void OnContextMenu(wxContextMenuEvent& event);
    void OnKeyDown(wxKeyEvent& event);
    void OnCallTipClick(wxStyledTextEvent& event);
    void OnModified(wxStyledTextEvent& event);
    void OnPaint(wxPaintEvent& event);
    void OnPainted(wxStyledTextEvent& event);
    void OnHelp(wxCommandEvent& event);

    void ApplyColours(const OrvikEditorSettings& settings);
    void IndentNewLine();
    void ShowCallTipAfterChar(int ch);
    // Lexes what is not yet lexed up to the end of the line, so its fold
    // levels are current.
    void StyleThroughLine(int line);
    void UpdateSectionView();
    void RecordFileTime(const wxString& path);
    // A line of the text `GetCharacterPointer` gave, without its line end.
    std::string_view LineBytesOf(const char* text, int line);

    OrvikTextEditView* m_view;
    OrvikLexedText m_lexed_text{this};
    // What the last set-up applied.
    std::optional<OrvikEditorSettings> m_settings;
    wxWindow* m_section_tree = nullptr;
    // The file as last read or written here; no time for a document never
    // saved, which is never asked about.
    wxString m_file_path;
    OrvikFileStamp m_file_stamp;
    bool m_show_call_tips = false;
    bool m_folding = false;
    bool m_fold_on_open = false;
    bool m_line_numbers = false;
    bool m_new_line_indenting = false;
    wxString m_comment_chars;
    int m_font_size = 10;
    bool m_comment_first_pos = false;
    bool m_keywords_ignore_case = false;
    wxPoint m_context_menu_point;
    OrvikScriptEncoding m_encoding = OrvikScriptEncoding::Utf8;
    bool m_asking_reload = false;
    unsigned m_load_count = 0;
    // Where the caret column was last counted, and with which tab width.
    int m_column_place[2] = {-1, -1};
    // Bytes StyleThroughInPieces lexes in one piece, fitted to its time.
    int m_lex_piece_bytes = 64 * 1024;
    int m_column = 0;
    // A letter typed at this position ends a word that may be a command: the
    // call tip is decided after the next paint. -1: none.
    int m_tip_check_pos = -1;
    int m_tip_check_char = 0;

    wxDECLARE_EVENT_TABLE();
};
