/*
 * Defines the editor's style entries as one table, each with a key name, a display name and
 * default foreground and background colours. From it the file derives the column lists, the stored
 * setting keys and the colours read from a config store. Every list keeps table order, so an index
 * chosen in one list names the same entry in the others and in StyleForeKey and StyleBackKey.
 * StyleEntryOf maps a lexer style number to one of these entries.
 */
#include "prefs/style_table.h"

#include "prefs/preference_keys.h"

#include <wx/config.h>

#include <iterator>

// Entries 13 and 14 pair each key name with the other's display name and
// colours. Stored settings rely on this: "Numbers..." keys hold the fold-marker
// colours and "Folding..." keys the colours of numbers. Do not "fix" it.
const OrvikStyleEntry kStyleTable[kStyleCount] = {
    {"Default", "Default", "#000000", "#FFFFFF"},
    {"Comment", "Comment", "#006633", "#FFFFFF"},
    {"String", "String", "#999999", "#EEEEEE"},
    {"StringVar", "String Variable", "#CC3300", "#EEEEEE"},
    {"Function", "Function", "#0033CC", "#FFFFFF"},
    {"Var", "Variable", "#CC3300", "#FFFFFF"},
    {"Label", "Label", "#FF9900", "#FFFFFF"},
    {"User", "Modern UI", "#CC33CC", "#FFFFFF"},
    {"Line", "Current Line", "#000000", "#FFFFA0"},
    {"IndentGuide", "Indent Guide", "#C0C0C0", "#FFFFFF"},
    {"LineNumbers", "Line Numbers", "#000000", "#CCCCCC"},
    {"Selection", "Selection", "#000000", "#DADADA"},
    {"CallTips", "Call Tips", "", "#FFFFFF"},
    {"Numbers", "Folding", "#FFFFFF", "#000000"},
    {"Folding", "Numbers", "#808080", "#FFFFFF"},
};

static_assert(std::size(kStyleTable) == kStyleCount);

namespace {

// Takes a pointer to one string member, so the four exported lists come from one loop and share
// indices; each string is converted from UTF-8.
wxArrayString Column(const char* OrvikStyleEntry::*field)
{
    wxArrayString list;
    list.reserve(kStyleCount);
    for (const OrvikStyleEntry& entry : kStyleTable)
        list.push_back(wxString::FromUTF8(entry.*field));
    return list;
}

} // namespace

wxArrayString GetStyleKeyNames()
{
    return Column(&OrvikStyleEntry::key_name);
}

wxArrayString GetStyleDisplayNames()
{
    return Column(&OrvikStyleEntry::display_name);
}

wxArrayString GetDefaultForeColours()
{
    return Column(&OrvikStyleEntry::default_fore);
}

wxArrayString GetDefaultBackColours()
{
    return Column(&OrvikStyleEntry::default_back);
}

wxString StyleForeKey(int index)
{
    // An index out of range fails the check and yields an empty key instead of reading past the
    // table.
    wxCHECK_MSG(index >= 0 && index < kStyleCount, wxString(), "style index out of range");
    return wxString::Format(kPrefColorsForeFormat, kStyleTable[index].key_name);
}

wxString StyleBackKey(int index)
{
    wxCHECK_MSG(index >= 0 && index < kStyleCount, wxString(), "style index out of range");
    return wxString::Format(kPrefColorsBackFormat, kStyleTable[index].key_name);
}

OrvikStyleColours ReadStyleColours(wxConfigBase* config)
{
    OrvikStyleColours colours;
    for (int i = 0; i < kStyleCount; ++i) {
        // Each entry is read under the keys StyleForeKey and StyleBackKey build, with that entry's
        // table colour passed as the default; the CallTips foreground default is empty.
        colours.fore[i] = ReadText(config, StyleForeKey(i), kStyleTable[i].default_fore);
        colours.back[i] = ReadText(config, StyleBackKey(i), kStyleTable[i].default_back);
    }
    return colours;
}

int StyleEntryOf(int style)
{
    static const int kEntryOfLexerStyle[19] = {
        kStyleDefault,  kStyleComment,  kStyleString,   kStyleString,    kStyleString,
        kStyleFunction, kStyleVar,      kStyleLabel,    kStyleUser,      kStyleFunction,
        kStyleFunction, kStyleFunction, kStyleFunction, kStyleStringVar, kStyleNumbers,
        kStyleFunction, kStyleFunction, kStyleFunction, kStyleComment,
    };
    // Lexer styles 0 to 18 are looked up in the table, where several styles share one entry; for
    // example, 2, 3 and 4 all give kStyleString.
    if (style >= 0 && style < static_cast<int>(std::size(kEntryOfLexerStyle)))
        return kEntryOfLexerStyle[style];
    switch (style) {
    case 32:
        return kStyleDefault;
    case 33:
        return kStyleLineNumbers;
    case 37:
        return kStyleIndentGuide;
    // Any other style has no entry, so a caller must check for -1 before using the result as an
    // index.
    default:
        return -1;
    }
}
