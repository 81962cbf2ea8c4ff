// Names and folders on the machine the installer runs on, a Windows machine:
// what the wizard may write there, and how a typed folder is written.
#pragma once

#include <wx/string.h>

// The first character of a file or folder name that Windows does not allow
// there: * ? " < > | : or a control character. 0 when there is none. NSIS
// takes * and ? (and Windows < > " as well) as wildcards, so a Delete of such
// a name would remove files the installer never made.
wxUniChar FindForbiddenNameChar(const wxString& name);

// The same over the parts of an NSIS path between its backslashes; a drive
// ("C:") as the first part is allowed.
wxUniChar FindForbiddenPathChar(const wxString& path);

// The character as a message names it: '*', or a control character by its
// code.
wxString DescribeNameChar(wxUniChar c);

// "The <field> may not hold <the character>: Windows does not allow it in
// file and folder names."
wxString ForbiddenCharMessage(const wxString& field, wxUniChar c);

// The Outpath typed in the Add Files Wizard as the script writes it: blanks
// around it trimmed, "/" taken as "\", a closing "\" added. Returns "" and
// fills problem when it is not below an NSIS folder variable ($INSTDIR,
// $PROGRAMFILES\...) or a drive (C:\...), or holds a character Windows does
// not allow.
wxString NormalizeOutpath(const wxString& typed, wxString* problem);

// makensis takes a section whose title starts with "un." (after an optional
// "-" and "!"), or is "Uninstall", for a part of the uninstaller.
bool IsUninstallerSectionTitle(const wxString& title);

// The message refusing such a title, typed in the named field.
wxString UninstallerTitleMessage(const wxString& field, const wxString& title);
