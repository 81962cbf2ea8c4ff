// The editor's 15 colour entries. The preferences dialog and the editor set-up
// both address an entry by its index here; the colour keys are formed from the
// key names.
#pragma once

#include <wx/arrstr.h>
#include <wx/string.h>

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
