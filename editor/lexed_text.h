// The text the NSIS lexer folds for an editor. The lexer's folder counts lines
// only at line feeds, while the control also ends a line at a carriage return
// alone: to the folder a script with such line ends is one long line. Such a
// script is lexed in a hidden control that holds a copy of it with each of
// those carriage returns turned into a line feed. The lines and every byte's
// place are the same in both, so the copy's fold levels are the editor's, line
// for line; the editor's own folder is switched off meanwhile, and the editor
// still colours its text itself (the lexer's styles already end lines at a
// carriage return).
#pragma once

#include <wx/string.h>

class wxStyledTextCtrl;
class wxStyledTextEvent;

class OrvikLexedText {
public:
    explicit OrvikLexedText(wxStyledTextCtrl* editor);
    ~OrvikLexedText();
    OrvikLexedText(const OrvikLexedText&) = delete;
    OrvikLexedText& operator=(const OrvikLexedText&) = delete;

    // The control whose styles and fold levels are the lexer's for the
    // editor's lines: the copy, or the editor itself. Its lexer settings
    // follow the editor's.
    wxStyledTextCtrl* GetLexed();
    bool HasCopy() const { return m_copy != nullptr; }
    // Counts the copies made and dropped: whoever keeps levels read from the
    // lexed control starts over when it changes.
    unsigned GetGeneration() const { return m_generation; }

    // The editor's text was replaced without change notifications.
    void Reload();
    // The editor's change notifications: the copy follows each insertion and
    // deletion, and is made when a carriage return is left alone.
    void OnModified(const wxStyledTextEvent& event);
    // Where there is a copy: lexes it from the start of the line where its
    // lexed text ends through `end`, and gives the editor the levels of those
    // lines, as the control does for itself before it paints.
    void LexThrough(int end);

private:
    void MakeCopy();
    // Gives the editor its own folder back unless it is going.
    void DropCopy(bool restore);
    char EditorByte(int pos) const;
    // Gives the copy the byte that stands for the editor's at `pos`.
    void MatchByte(int pos);

    wxStyledTextCtrl* m_editor;
    wxStyledTextCtrl* m_copy = nullptr;
    unsigned m_generation = 0;
    // The editor's fold setting while the copy folds for it.
    wxString m_editor_fold;
};

// Gives `to` the fold levels `from` has on the lines `first` to `last`, where
// they differ.
void CopyFoldLevels(wxStyledTextCtrl* from, wxStyledTextCtrl* to, int first, int last);
