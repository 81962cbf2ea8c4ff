// Opening the NSIS documentation, from the editor, the Design Plate, the
// function wizard and the Help menu alike.
#pragma once

#include <wx/string.h>

class wxWindow;

// Opens the NSIS documentation set in the preferences at the page of a
// command ("" for its first page); a help file that is not set, missing or
// cannot be opened is said over `parent`. True when the request was taken,
// whether or not a page could be shown.
bool ShowNsisHelp(wxWindow* parent, const wxString& topic);
