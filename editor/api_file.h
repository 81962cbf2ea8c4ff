// The API file: one entry per NSIS command, a first line "Name syntax..."
// followed by continuation lines that begin with a blank. It feeds the call
// tips, keyword list 0 of the lexer and the functions list.
#pragma once

#include <wx/arrstr.h>
#include <wx/string.h>

class OrvikApiFile {
public:
    // Replaces the content with the file's; on failure the previous content
    // stays and the error holds the text to show.
    bool Load(const wxString& path, wxString* error);

    // Every non-empty line, continuation lines included; an entry is
    // addressed by the index of its first line.
    const wxArrayString& GetLines() const { return m_lines; }
    // The first word of every unindented line holding a blank, in file order.
    const wxArrayString& GetCommandWords() const { return m_command_words; }
    // The command words, each followed by one blank.
    wxString GetKeywords() const;

    // Index of the first line beginning with the word and a blank (byte for
    // byte); -1 when none does or the word is empty.
    int FindEntry(const wxString& word) const;
    // The entry's first line and its continuation lines joined by "\n"; ""
    // for an index out of range.
    wxString GetCallTip(int index) const;

private:
    wxArrayString m_lines;
    wxArrayString m_command_words;
};
