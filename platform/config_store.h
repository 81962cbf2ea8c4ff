// The configuration store: a wxFileConfig on an explicit file below the
// user's configuration folder, with environment-variable expansion off
// (NSIS texts are full of '$').
#pragma once

#include <wx/arrstr.h>
#include <wx/string.h>

class wxConfigBase;

extern const char* const kConfigVendorName;      // "Tamsel"
extern const char* const kConfigApplicationName; // "Orvik Lum"

// <ConfigHomeFolder>/Orvik Lum/orvik-lum.conf
wxString ConfigStorePath();

// Creates the store (the folder too, mode 0700), makes it the framework's
// global store (wxConfigBase::Set) and returns it. A non-empty global file is
// read as the read-only system-wide defaults behind the user's file. The
// caller owns the result: delete wxConfigBase::Set(nullptr) at exit.
//
// The store's Flush replaces the file as a whole (WriteFileAtomically) and
// only when its text changed; a failure leaves no temporary file and logs
// nothing, so the caller that asked for it reports it once. Deleting the
// store flushes it, silently. Lines of the file that are not UTF-8 are read
// as Windows-1252 and written back as the bytes they were. When another
// program changed the file since the store read or wrote it, only what the
// store changed since then is written into the file as it stands.
//
// A file that cannot be read, or not as UTF-8 text (UTF-16, binary), is not
// read and never written: the store starts from the defaults. What reading
// found to warn about (that, a key given twice, a line skipped, ...) goes to
// `warnings`, each naming the file, for the caller to show over its window; without
// `warnings` it is logged.
wxConfigBase* CreateConfigStore(const wxString& global_file = wxString(),
                                wxArrayString* warnings = nullptr);

// Writes the store's changes to its file; false with the reason (naming the
// file) when it cannot be written, for the caller to say. `said_before`
// tells whether the same failure was handed to a caller already (said, so
// not to be said again). Works on any store: one that is not the program's
// own reports only that it failed.
bool SaveConfigStore(wxConfigBase* store, wxString* error, bool* said_before = nullptr);

// Whether the store's file is left as it is, as reading it found (and said).
bool IsConfigStoreKept(wxConfigBase* store);

// A path read from the store, as the file system names it: a value whose
// line the settings file holds in Windows-1252 names the file with those
// very bytes. `fallback` when the key is missing.
wxString ReadConfigPath(wxConfigBase* store, const wxString& key, const wxString& fallback);
