// Small text helpers shared by the error-line parser, the wizard settings and
// the function wizard.
#pragma once

#include <wx/arrstr.h>
#include <wx/string.h>

#include <string>
#include <string_view>

// Index of the first occurrence of the pattern in the text, or with last set
// of the last one, counting occurrences without overlap; -1 when there is
// none or the pattern is empty. Without case_sensitive both are lower-cased.
int FindSubstring(const wxString& text, const wxString& pattern, bool case_sensitive, bool last);

// The pieces between occurrences of the separator, empty pieces included, so
// n separators give n + 1 pieces. An empty separator gives the whole text.
wxArrayString SplitString(const wxString& text, const wxString& separator);

// The text with only A to Z lowered, whatever the locale: NSIS names compare
// this way, while a Turkish locale would lower "I" to a dotless i.
wxString AsciiLower(const wxString& text);

// C0 and C1 controls and DEL.
bool IsControlCharacter(wxUniChar c);
// Format characters (Unicode's category Cf): they change how the text
// around them shows without showing themselves (bidirectional overrides,
// zero-width spaces and joiners, the byte-order mark, the soft hyphen, ...).
bool IsFormatCharacter(wxUniChar c);
// Spaces other than the ASCII blank (no-break, en, ideographic, ...) and the
// line and paragraph separators.
bool IsNonAsciiSpace(wxUniChar c);

// Carriage returns that end a line alone, not followed by a line feed; `next`
// is the byte after the text, 0 for none.
bool HasLoneCarriageReturn(std::string_view bytes, char next);
// Turns each such carriage return into a line feed: the same line ends, in
// the one form a line-feed reader counts.
void LoneCarriageReturnsToLineFeeds(std::string& bytes, char next);
