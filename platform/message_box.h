// Every message box of the program goes through here, a modal dialog that
// the framework's modal hook sees, so tests answer it with wxTEST_DIALOG.
#pragma once

#include <wx/defs.h>
#include <wx/string.h>

class wxWindow;

// Shows a modal message box and returns wxYES, wxNO, wxCANCEL or wxOK, as
// wxMessageBox does.
int OrvikMessageBox(const wxString& message, const wxString& caption, long style,
                    wxWindow* parent = nullptr);
