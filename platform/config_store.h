// The configuration store: a wxFileConfig on an explicit file below the
// user's configuration folder, with environment-variable expansion off
// (NSIS texts are full of '$').
#pragma once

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
wxConfigBase* CreateConfigStore(const wxString& global_file = wxString());
