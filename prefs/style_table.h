// The editor's 15 colour entries. The preferences dialog and the editor set-up
// both address an entry by its index here; the colour keys are formed from the
// key names.
#pragma once

#include <wx/arrstr.h>
#include <wx/string.h>

#include <array>

class wxConfigBase;

struct OrvikStyleEntry {
    const char* key_name;
    const char* display_name;
    const char* default_fore; // "#RRGGBB", upper-case; "" for no colour
    const char* default_back;
};

inline constexpr int kStyleCount = 15;

// Indices into the table, named after what each entry colours in the editor.
enum OrvikStyleIndex {
    kStyleDefault = 0,
    kStyleComment,
    kStyleString,
    kStyleStringVar,
    kStyleFunction,
    kStyleVar,
    kStyleLabel,
    kStyleUser,
    kStyleCurrentLine,
    kStyleIndentGuide,
    kStyleLineNumbers,
    kStyleSelection,
    kStyleCallTips,
    kStyleFoldMarkers, // key name "Numbers"
    kStyleNumbers,     // key name "Folding"
};

extern const OrvikStyleEntry kStyleTable[kStyleCount];

// Each returns a new list of kStyleCount texts in index order.
wxArrayString GetStyleKeyNames();
wxArrayString GetStyleDisplayNames();
wxArrayString GetDefaultForeColours();
wxArrayString GetDefaultBackColours();

// "/Preferences/Colors/<key name>Fore" and "...Back" of entry `index`.
wxString StyleForeKey(int index);
wxString StyleBackKey(int index);

// Every entry's colours as stored, each missing one the table's default.
struct OrvikStyleColours {
    std::array<wxString, kStyleCount> fore;
    std::array<wxString, kStyleCount> back;
    bool operator==(const OrvikStyleColours&) const = default;
};

// The one reading of the colours, for the editor and for what export,
// printing and the preview show of it.
OrvikStyleColours ReadStyleColours(wxConfigBase* config);

// The entry whose colours a style takes: the NSIS lexer's styles 0 to 18 and
// the control's default (32), line number (33) and indentation guide (37)
// styles; -1 for any other.
int StyleEntryOf(int style);
