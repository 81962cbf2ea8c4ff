// The function wizard's rules without its windows: which rows follow a
// checked or unchecked row, how an argument is quoted, and the command text
// the checked rows make.
#pragma once

#include <wx/arrstr.h>
#include <wx/string.h>

#include <vector>

// The text in the first of ", ' and ` that it does not contain, written by
// NsisStringText (a line break as "$\r$\n"); "" when it holds all three or
// ends in "$\", which NSIS would read as an escaped closing quote. An empty
// text becomes "".
wxString QuoteArgument(const wxString& text);

// Whether the parameter is a text that may run over several lines (a
// message, a string, a value), by its name; a name, a path or a number may
// not.
bool TakesLineBreaks(const wxString& param_name);

// A chosen colour as a script writes it: 0xRRGGBB.
wxString ColourArgument(unsigned red, unsigned green, unsigned blue);

// The rows, other than `row`, whose check box follows when `row` becomes
// checked or unchecked. Checking takes along the rows it depends on (lower
// or equal level), unchecking the rows that depend on it (higher or equal);
// the message box's default group (level 10) only moves together, and rows
// of a negative level never follow. Required rows (optional false) stay
// checked whatever happens.
std::vector<int> CascadeRows(const std::vector<int>& levels, const std::vector<bool>& optional,
                             int row, bool checked);

struct OrvikWizardRow {
    bool checked = false;
    int value_kind = 1;
    wxString param_name;
    // The typed value, or the switch word for a switch.
    wxString text;
    // The row's ";"-separated choices.
    wxString options{};
    int level = 0;
};

struct OrvikWizardCommand {
    wxString text;
    // From 1; 0 when the command was built.
    int error_row = 0;
    wxString error;
};

// What a typed value of a switch row goes after: "/LANG=" for
// "/LANG=lang_id", "/TRIM" for "/TRIM(LEFT|RIGHT)"; "" for any other row.
wxString SwitchPrefix(const wxString& param_name);

// A switch with a value of the user's, "/NAME=value", written so that
// makensis reads the value as typed: quotes typed around the value go, and
// the whole is quoted once when the value holds a blank; "" when it cannot
// be quoted.
wxString SwitchWithValue(const wxString& name, const wxString& value);

// The command name followed by the checked rows' arguments. A file list
// writes the marker that the insertion replaces with each chosen file; a
// switch row's value that is not the whole switch gets the switch's name in
// front; a value after a switch that takes one ("/LANG=", or "/CUSTOMSTRING="
// from the row's choices) is written by SwitchWithValue. A checked row of the
// command's other form is the whole argument list. A line break is refused
// unless the row is a quoted text that TakesLineBreaks. A checked file list is
// refused when one of its `files` ends in "$\": no NSIS string can close
// after it.
OrvikWizardCommand BuildWizardCommand(const wxString& name, const std::vector<OrvikWizardRow>& rows,
                                      const wxArrayString& files = wxArrayString());

// The chosen files as written into the script: relative to the script's
// folder when asked (a path that cannot be made relative stays absolute).
wxArrayString ScriptFilePaths(const wxArrayString& files, const wxString& script_path,
                              bool relative);
