// The registry helpers of the Windows build, answered the Linux way.
//
// Keys the program reads:
//   local machine "SOFTWARE\Orvik", value "Install_Dir": InstallFolder()
//   local machine "SOFTWARE\NSIS", default value (""): NSISDIR= from
//     `makensis -HDRINFO` (the makensis found on PATH), else /usr/share/nsis
//   classes root "NSIS.Script\shell\open\command" and "NSISFile\..." (default
//     value): the open command of the desktop's default application for NSIS
//     scripts (xdg-mime); "NSIS.Header\..." and "NSHFile\..." the same for
//     NSIS headers
//   any other key: a per-user store, so that a write can be read back.
// Key paths use backslashes as on Windows; matching ignores case as the
// registry does. Nothing here logs or shows a message.
#pragma once

#include <wx/string.h>

// Value under the local-machine root; "" when missing.
wxString ReadRegistryString(const wxString& key_path, const wxString& value_name);

// Value under the classes root; "" when missing.
wxString ReadClassesRootString(const wxString& key_path, const wxString& value_name);

// Writes a value under the classes root. Writing an open command of the NSIS
// file classes that names this program makes it the desktop's default
// application for that file class. false when the write fails.
bool WriteClassesRootString(const wxString& key_path, const wxString& value_name,
                            const wxString& text);

// Whether an open command (a desktop entry's Exec line) starts this very
// program: its program, found along PATH when it is a bare name, is the
// running program's file.
bool NamesThisProgram(const wxString& command);

// The program of an open command: its first word, unquoted.
wxString CommandProgram(const wxString& command);

// Writes a value under the local-machine root (the per-user store; the two
// system keys above are read-only). false when the write fails.
bool WriteRegistryString(const wxString& key_path, const wxString& value_name,
                         const wxString& text);

// The NSIS documentation folder: PREFIX_DOC= from `makensis -HDRINFO`, else
// /usr/share/doc/nsis.
wxString NsisDocFolder();

// MIME types the installation declares for NSIS scripts and headers.
extern const char* const kNsisScriptMimeType; // "text/x-nsis"
extern const char* const kNsisHeaderMimeType; // "text/x-nsis-header"
// The program's desktop entry, as installed.
extern const char* const kDesktopFileName; // "orvik-lum.desktop"
