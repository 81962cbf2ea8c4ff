// The parts of the editor's set-up that need no control: the preferences it
// applies, the width of the line-number margin and the keyword lists read
// from the keyword file.
#pragma once

#include "prefs/style_table.h"

#include <optional>

#include <wx/string.h>

class wxConfigBase;

// What an editor takes from the preferences, read in one go so that a second
// set-up can tell what changed and apply only that.
struct OrvikEditorSettings {
    bool folding = false;
    bool fold_on_open = false;
    bool new_line_indenting = false;
    bool comment_first_pos = false;
    bool line_numbers = false;
    bool open_word_wrapped = false;
    bool style_user_vars = false;
    bool style_ignore_case = false;
    bool highlight_cur_line = false;
    bool show_call_tips = false;
    bool indent_guides = false;
    bool smart_indenting = false;
    int font_size = 10;
    int tab_width = 2;
    int indent = 2;
    wxString word_file;
    wxString comment_chars;
    OrvikStyleColours colours;
    bool operator==(const OrvikEditorSettings&) const = default;
};

// With each reader's default; fold on open counts only with folding on.
OrvikEditorSettings ReadEditorSettings(wxConfigBase* config);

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
