// Turns the finished install wizard's answers into an NSIS installer script.
// The script is still a Windows installer script: the NSIS paths in it keep
// their backslashes; only the author's own files are paths of this machine.
#pragma once

#include "wizard/install_answers.h"

#include <wx/arrstr.h>
#include <wx/string.h>

// The three texts of a generated script, always joined in this order. Lines
// end in "\n"; the text ends with "; eof" and no line end.
struct OrvikGeneratedScript {
    wxString head;
    wxString body;
    wxString tail;

    wxString Joined() const { return head + body + tail; }
};

// Case-insensitive (A-Z only) comparison by unsigned character value, a text
// that begins a longer one being the smaller. Returns -1 when a is the
// greater, 1 when it is the smaller, 0 when equal, so sorting with it gives
// descending order and every folder comes before the folders holding it.
int CompareDirsDescending(const wxString& a, const wxString& b);

// The author's file as the script refers to it: relative to the folder of
// script_path, or unchanged when script_path is "" (script not saved).
wxString RelativeToScript(const wxString& path, const wxString& script_path);

// What stops the answers from making a script that makensis compiles and
// that installs and uninstalls what was asked: the message for the user, or
// "" when there is nothing.
wxString FindAnswersProblem(const OrvikInstallAnswers& answers);

// The license file must be there when makensis reads it: "" when the path is
// a full path to a file, else the message.
wxString FindLicenseFileProblem(const wxString& path);

class OrvikScriptGenerator {
public:
    // script_path is where the script will be saved, or "" when it is not
    // saved; it decides whether the author's files are written relative.
    OrvikGeneratedScript Generate(const OrvikInstallAnswers& answers, const wxString& script_path);

    // Records a folder for the uninstaller's RMDir lines together with its
    // ancestors, skipping the NSIS root folders and folders already held
    // (without regard to case or a closing backslash; the first spelling is
    // kept).
    void AddUninstallDir(const wxString& folder);
    // Empty between generations.
    const wxArrayString& GetUninstallDirs() const { return m_uninstallDirs; }

private:
    void RecordUninstallDir(const wxString& folder);
    // The folders of a link path below its first part, such as
    // "$SMPROGRAMS\App" for a link in "$SMPROGRAMS\App\".
    void AddShortcutDir(const wxString& folder);

    wxArrayString m_uninstallDirs;
};
