#include "common/string_utils.h"

int FindSubstring(const wxString& text, const wxString& pattern, bool case_sensitive, bool last)
{
    if (pattern.empty())
        return -1;
    const wxString haystack = case_sensitive ? text : text.Lower();
    const wxString needle = case_sensitive ? pattern : pattern.Lower();
    std::size_t found = haystack.find(needle);
    if (found == wxString::npos)
        return -1;
    if (last) {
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
