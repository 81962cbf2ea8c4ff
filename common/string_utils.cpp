/*
 * Provides locale-independent text helpers: substring search and splitting over wxString,
 * ASCII-only lowering, character-class tests by code point, and line-ending checks on raw bytes.
 * Each function stands alone, keeps no state and reads only its arguments.
 */
#include "common/string_utils.h"

int FindSubstring(const wxString& text, const wxString& pattern, bool case_sensitive, bool last)
{
    if (pattern.empty())
        return -1;
    // Case-blind search lowers both sides with wxString::Lower, not with AsciiLower.
    const wxString haystack = case_sensitive ? text : text.Lower();
    const wxString needle = case_sensitive ? pattern : pattern.Lower();
    std::size_t found = haystack.find(needle);
    if (found == wxString::npos)
        return -1;
    if (last) {
        // Each search starts after the end of the previous match, so matches never overlap: "aaaa"
        // with "aa" gives 2, not 3.
        for (std::size_t next = haystack.find(needle, found + needle.length());
             next != wxString::npos; next = haystack.find(needle, next + needle.length()))
            found = next;
    }
    return static_cast<int>(found);
}

wxArrayString SplitString(const wxString& text, const wxString& separator)
{
    wxArrayString pieces;
    if (separator.empty()) {
        pieces.Add(text);
        return pieces;
    }
    std::size_t start = 0;
    // Example: "a,,b" with "," gives "a", "", "b"; a text ending in the separator ends with an
    // empty piece.
    for (std::size_t found = text.find(separator); found != wxString::npos;
         found = text.find(separator, start)) {
        pieces.Add(text.Mid(start, found - start));
        start = found + separator.length();
    }
    pieces.Add(text.Mid(start));
    return pieces;
}

wxString AsciiLower(const wxString& text)
{
    wxString lower;
    lower.reserve(text.length());
    for (const wxUniChar c : text)
        lower += c >= 'A' && c <= 'Z' ? wxUniChar(c.GetValue() + ('a' - 'A')) : c;
    return lower;
}

bool IsControlCharacter(wxUniChar c)
{
    const auto code = c.GetValue();
    return code < 0x20 || (code >= 0x7F && code < 0xA0);
}

bool IsFormatCharacter(wxUniChar c)
{
    // Unicode 14's category Cf.
    static const struct {
        wxUniChar::value_type first;
        wxUniChar::value_type last;
    } kRanges[] = {
        {0x00AD, 0x00AD},   {0x0600, 0x0605},   {0x061C, 0x061C},   {0x06DD, 0x06DD},
        {0x070F, 0x070F},   {0x0890, 0x0891},   {0x08E2, 0x08E2},   {0x180E, 0x180E},
        {0x200B, 0x200F},   {0x202A, 0x202E},   {0x2060, 0x2064},   {0x2066, 0x206F},
        {0xFEFF, 0xFEFF},   {0xFFF9, 0xFFFB},   {0x110BD, 0x110BD}, {0x110CD, 0x110CD},
        {0x13430, 0x13438}, {0x1BCA0, 0x1BCA3}, {0x1D173, 0x1D17A}, {0xE0001, 0xE0001},
        {0xE0020, 0xE007F},
    };
    const auto code = c.GetValue();
    for (const auto& range : kRanges)
        if (code >= range.first && code <= range.last)
            return true;
    return false;
}

bool IsNonAsciiSpace(wxUniChar c)
{
    const auto code = c.GetValue();
    return code == 0x00A0 || code == 0x1680 || (code >= 0x2000 && code <= 0x200A) ||
           code == 0x2028 || code == 0x2029 || code == 0x202F || code == 0x205F || code == 0x3000;
}

bool HasLoneCarriageReturn(std::string_view bytes, char next)
{
    for (std::size_t at = bytes.find('\r'); at != std::string_view::npos;
         at = bytes.find('\r', at + 1)) {
        // At the last byte the caller's next byte decides, so a CR LF split across two buffers is
        // not counted as lone.
        if ((at + 1 < bytes.size() ? bytes[at + 1] : next) != '\n')
            return true;
    }
    return false;
}

void LoneCarriageReturnsToLineFeeds(std::string& bytes, char next)
{
    for (std::size_t at = bytes.find('\r'); at != std::string::npos;
         at = bytes.find('\r', at + 1)) {
        // Replaced in place, so the length stays the same and offsets into the bytes keep their
        // meaning: "a\rb\r\n" becomes "a\nb\r\n".
        if ((at + 1 < bytes.size() ? bytes[at + 1] : next) != '\n')
            bytes[at] = '\n';
    }
}
