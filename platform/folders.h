// The program's folders on this system: per-user settings, data and runtime
// folders, and the folder of the installed data files.
#pragma once

#include <wx/string.h>

// $XDG_CONFIG_HOME, else ~/.config; "" when neither can be determined.
wxString ConfigHomeFolder();

// The per-user application-data folder: $XDG_DATA_HOME, else ~/.local/share,
// created (mode 0700) when missing. "" when it cannot be determined, so
// callers never end up at the file-system root. No trailing separator.
wxString AppDataFolder();

// Creates the folder and any missing parents with mode 0700; true when it
// exists as a folder afterwards.
bool EnsurePrivateFolder(const wxString& path);

// A private folder for sockets and locks: $XDG_RUNTIME_DIR/orvik-lum, else
// /tmp/orvik-lum-<uid>. Created 0700 when missing; an existing one must be a
// real folder owned by this user with no access for others, otherwise "".
wxString RuntimeFolder();

// The running program's own path ("" when unknown).
wxString ExecutablePath();

// The folder that holds the program's data files (nsis.api, wordfile.owf,
// the text files): <exe>/../share/orvik-lum when installed, the source tree's
// data/ folder when run from the build tree. No trailing separator.
wxString InstallFolder();

// The read-only settings behind the user's own, naming the data files:
// <install folder>/orvik-lum.conf when installed, else orvik-lum.conf beside
// the running program (the build tree writes one there); "" when neither.
wxString DefaultSettingsFile();
