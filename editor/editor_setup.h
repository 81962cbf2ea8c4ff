// The parts of the editor's set-up that need no control: the width of the
// line-number margin and the keyword lists read from the keyword file.
#pragma once

#include <optional>

#include <wx/string.h>

// Width in pixels of the line-number margin for the font size in points and
// the number of lines.
int LineNumberMarginWidth(int font_size, int line_count);

// What the keyword file says about lexer lists 1 to 3. Without a file, every
// list (list 0 too) is emptied; with a file but no "KeyWords" section nothing
// changes; otherwise list 0 takes the API keywords and each present key sets
// its list, a missing key leaving its list alone.
struct OrvikKeywordLists {
    bool has_section = false;
    std::optional<wxString> variables; // list 1
    std::optional<wxString> labels;    // list 2
    std::optional<wxString> user;      // list 3
    bool file_exists = false;
};

OrvikKeywordLists ReadKeywordFile(const wxString& path);
