// Names and folders on the machine the installer runs on, a Windows machine:
// what the wizard may write there, and how a typed folder is written.
#pragma once

#include <wx/string.h>

#include <cstddef>

// The first character of a file or folder name that Windows does not allow
// there: * ? " < > | : / \ or a control character. 0 when there is none. NSIS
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

// The longest file or folder name Windows takes, in UTF-16 units.
inline constexpr std::size_t kMaxWindowsNameLength = 255;

// Why Windows cannot hold the name typed in the field as a file or folder
// name, as a whole message ("The <field> may not ..."), or "" when it can: a
// character it does not allow (the message of ForbiddenCharMessage), a blank
// or a dot at its end, a device name (CON, PRN, AUX, NUL, COM1 to COM9, LPT1
// to LPT9, with any extension), more than kMaxWindowsNameLength characters.
wxString WindowsNameMessage(const wxString& field, const wxString& name);

// The same for a link name typed as folders and a name ("Tools/Setup" or
// "Tools\Setup"): every folder must be a name Windows allows, and so must
// the name with ".lnk" after it.
wxString LinkNameMessage(const wxString& field, const wxString& name);

// The same for the folders of an NSIS path below its first part (a folder
// variable or a drive); "." and ".." stand for folders and pass. The parts
// are NSIS syntax, so their length is not checked.
wxString PathNamesMessage(const wxString& field, const wxString& path);

// The longest text the wizard writes into one string of the script: an
// installer keeps at most 1024 characters in a string, and with the widest
// escapes every line of the script stays within the 16,382 characters
// makensis reads in a line.
inline constexpr std::size_t kMaxScriptText = 1024;

// Why the text typed in the field cannot be written into the script as
// typed, as a whole message, or "" when it can: a line break (every text of
// the install wizard is one line of the script), more than kMaxScriptText
// characters, or "$\" at its end, which makensis reads as an escaped closing
// quote.
wxString FindFieldTextProblem(const wxString& field, const wxString& text);

// "At most N characters." and what the field is used for, as a field's
// tooltip says it.
wxString TextLimitNote(std::size_t limit);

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

// The link path for a shortcut typed as name in folder: an NSIS path whose
// extension is lnk (any other extension replaced, "LNK" kept). The name is
// plain text, "/" or "\\" in it separating folders from the name; folder is
// an NSIS path.
wxString MakeShortcutLink(const wxString& folder, const wxString& name);
