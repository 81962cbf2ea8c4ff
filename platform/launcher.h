// Opens web addresses and files with the desktop's default handler. The
// address or path is always one argument of an argument vector; no shell
// ever sees it.
#pragma once

#include <wx/string.h>

class OrvikLauncher {
public:
    virtual ~OrvikLauncher() = default;
    // Hands a URL to the default browser; false when no handler could take
    // it (the desktop's opener is missing or says so).
    virtual bool OpenUrl(const wxString& url) = 0;
    // Opens a local file or folder with its default application; false as
    // for OpenUrl.
    virtual bool OpenFile(const wxString& path) = 0;
};

// The launcher in use: the system one unless a test set another.
OrvikLauncher& GetLauncher();

// Replaces the launcher (tests pass a fake; nullptr restores the system
// one). Returns the previous one; the caller keeps ownership of both.
OrvikLauncher* SetLauncher(OrvikLauncher* launcher);
