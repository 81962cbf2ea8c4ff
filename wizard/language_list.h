// The installer languages the wizard offers: "English" first, then the NSIS
// language files (*.nlf) of the installed NSIS.
#pragma once

#include <wx/arrstr.h>
#include <wx/string.h>

// "English" followed by the base names of the *.nlf files in folder (any
// case of the extension), sorted without regard to case; a file named
// English in any case is not listed twice. A missing folder gives "English"
// alone.
wxArrayString ListNsisLanguages(const wxString& folder);

// <NSIS folder>/Contrib/Language files, each part matched without regard to
// case; "" when there is no such folder.
wxString NsisLanguageFolder(const wxString& nsis_folder);

// The list for the installed NSIS.
wxArrayString GetNsisLanguages();
