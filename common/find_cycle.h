// Where the last search of a text stands: its first hit, how many hits it has
// made, and the text searched for, so that a search that comes round to its
// first hit again can say how many it found.
#pragma once

#include <wx/string.h>

struct OrvikFindCycle {
    int first_hit = -1;
    int hit_count = 0;
    wxString last_text;
};
