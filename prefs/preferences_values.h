// The rules behind the preferences dialog that need no window: its number
// fields, where its pickers start, and the sessions folder it proposes.
#pragma once

#include <wx/string.h>

#include <optional>

// The leading decimal number of a text: optional blanks and sign, then
// digits; anything after them is ignored ("12pt" is 12). nullopt when the
// text does not start with a number or the number does not fit a long.
std::optional<long> LeadingNumber(const wxString& text);

// A number field of the dialog and the values the editor can use.
struct OrvikNumberField {
    const char* key;
    const char* label;
    long min;
    long max;
};

extern const OrvikNumberField kFontSizeField;
extern const OrvikNumberField kTabSpacingField;
extern const OrvikNumberField kIndentField;

// The value to store for the text of a number field; nullopt with the
// message for the user when the text holds no number or one out of range.
std::optional<long> CheckNumberField(const wxString& text, const OrvikNumberField& field,
                                     wxString* error);

// Where a file picker starts for the current value of its text: the value's
// folder and file name, each replaced by the default when empty.
struct OrvikPickerStart {
    wxString folder;
    wxString name;
};
OrvikPickerStart FilePickerStart(const wxString& value, const wxString& default_folder,
                                 const wxString& default_name);

// Where the sessions folder picker starts: the folder part of the value
// (everything before its last separator) when the value names an existing
// folder, else the per-user sessions folder, created where missing.
wxString SessionsPickerStart(const wxString& value);

// Creates "<app data>/Orvik Lum/sessions" where missing (failures are
// ignored) and returns it with its closing separator.
wxString PrepareSessionsFolder();

// The 16 custom colours the colour choosers offer.
inline constexpr int kPresetCustomColourCount = 16;
extern const char* const kPresetCustomColours[kPresetCustomColourCount];
