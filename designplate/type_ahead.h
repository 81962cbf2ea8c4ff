// Finding a command in the functions list by typing its name: the list is
// sorted without regard to case, so the first name that starts with what was
// typed is the name typed in full when there is one ("Delete" before
// "DeleteINISec").
#pragma once

#include <wx/arrstr.h>
#include <wx/string.h>

#include <chrono>
#include <functional>

// The names in the order the list shows them: by their lower-case form, names
// equal in it keeping their order.
wxArrayString SortedByName(const wxArrayString& names);

class OrvikTypeAhead {
public:
    using Clock = std::chrono::steady_clock;

    // A pause this long starts a new name.
    static constexpr std::chrono::milliseconds kPause{1000};

    // A typed character: the item it selects among `count` items (text of
    // item i from `item_text`), or -1 when none begins with what was typed.
    // The same first character typed again, once no name begins with it
    // twice, moves on from `current` to the next item it begins.
    int Type(wxUniChar ch, Clock::time_point now, int current, int count,
             const std::function<wxString(int)>& item_text);

    // What has been typed so far.
    const wxString& GetTyped() const { return m_typed; }
    void Reset() { m_typed.clear(); }

private:
    wxString m_typed;
    Clock::time_point m_last_key;
};
