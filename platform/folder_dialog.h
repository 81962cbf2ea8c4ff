// A folder dialog that only chooses folders that are there. GTK's makes the
// folder a user typed that does not exist yet when the dialog is confirmed,
// whatever flags the dialog has; browsing must not change the disk.
#pragma once

#include <functional>

class wxDirDialog;
class wxString;

// From now on, confirming the dialog with a typed folder that does not exist
// calls `refuse` with its path and leaves the dialog open; nothing is made
// on disk. Call after the dialog is created, before it is shown.
void RefuseMissingFolders(wxDirDialog& dialog, std::function<void(const wxString& path)> refuse);
