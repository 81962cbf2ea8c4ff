/*
 * Selects items in a list by typing the start of their names. SortedByName orders the names by
 * their ASCII lower-case form. OrvikTypeAhead::Type adds each key to the text typed so far,
 * starting over after a pause of kPause, and returns the first item whose lower-cased start
 * matches that text. When nothing matches a run of one repeated character, it cycles through the
 * items beginning with that character instead.
 */
#include "designplate/type_ahead.h"

#include "common/string_utils.h"

#include <algorithm>
#include <vector>

namespace {

bool BeginsWith(const wxString& text, const wxString& lower_prefix)
{
    return AsciiLower(text.Left(lower_prefix.length())) == lower_prefix;
}

// One character typed over and over ("ss").
bool IsRepeatedCharacter(const wxString& text)
{
    return text.length() > 1 && text.find_first_not_of(text[0]) == wxString::npos;
}

} // namespace

wxArrayString SortedByName(const wxArrayString& names)
{
    std::vector<std::pair<wxString, wxString>> keyed;
    keyed.reserve(names.size());
    for (const wxString& name : names)
        keyed.emplace_back(AsciiLower(name), name);
    // The stable sort keeps names that are equal in lower case in their given order, so "Abc"
    // passed before "abc" stays before it.
    std::stable_sort(keyed.begin(), keyed.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    wxArrayString sorted;
    sorted.reserve(keyed.size());
    for (const auto& [key, name] : keyed)
        sorted.Add(name);
    return sorted;
}

int OrvikTypeAhead::Type(wxUniChar ch, Clock::time_point now, int current, int count,
                         const std::function<wxString(int)>& item_text)
{
    // The clock is compared before m_last_key is updated, so each key's gap is measured from the
    // key before it.
    if (now - m_last_key >= kPause)
        m_typed.clear();
    m_last_key = now;
    m_typed += ch;
    const wxString typed = AsciiLower(m_typed);
    for (int item = 0; item < count; ++item) {
        if (BeginsWith(item_text(item), typed))
            return item;
    }
    if (!IsRepeatedCharacter(typed) || count <= 0)
        return -1;
    // The next item with that first character, round to the first.
    const wxString first(typed[0]);
    for (int step = 1; step <= count; ++step) {
        // std::max lifts a current of -1 or less to -1, so with no selection the search starts at
        // item 0. With current 2 of 5 items it tries 3, 4, 0, 1 and finally 2 itself.
        const int item = (std::max(current, -1) + step) % count;
        if (BeginsWith(item_text(item), first))
            return item;
    }
    return -1;
}
