// The start-up check of the program's surroundings: the NSIS compiler, and
// whether this program opens NSIS scripts and headers.
#include "app/frame.h"
#include "common/hyperlink.h"
#include "common/web_links.h"
#include "platform/config_store.h"
#include "platform/folders.h"
#include "platform/message_box.h"
#include "platform/paths.h"
#include "platform/registry.h"
#include "prefs/preference_keys.h"

#include <wx/config.h>

namespace {

constexpr char kNsisDownloadAddress[] = "https://nsis.sourceforge.io/Download";

struct OrvikOpenCommand {
    wxString key;
    wxString command;
};

// The command under the first of the two keys that has one; the first key
// when neither has.
OrvikOpenCommand ReadOpenCommand(const wxString& key, const wxString& fallback_key)
{
    const wxString command = ReadClassesRootString(key, wxString());
    if (!command.empty())
        return {key, command};
    return {fallback_key, ReadClassesRootString(fallback_key, wxString())};
}

} // namespace

void OrvikFrame::CheckNsisAndDefaultEditor()
{
    // The compiler here is the makensis on PATH, not a file in the NSIS
    // folder.
    if (FindExecutableOnPath("makensis").empty()) {
        if (OrvikMessageBox("WARNING: The NSIS compiler was not found on this system.\n\n"
                            "Would you like to visit the NSIS web site to download and install "
                            "NSIS?",
                            "Orvik Lum", wxYES_NO | wxICON_QUESTION, this) == wxYES &&
            !OpenURL(kNsisDownloadAddress))
            SayNotOpened("the NSIS web site \"" + wxString(kNsisDownloadAddress) + "\"",
                         "Orvik Lum", this);
        return;
    }

    const OrvikOpenCommand script =
        ReadOpenCommand("NSIS.Script\\shell\\open\\command", "NSISFile\\shell\\open\\command");
    const OrvikOpenCommand header =
        ReadOpenCommand("NSIS.Header\\shell\\open\\command", "NSHFile\\shell\\open\\command");
    if (NamesThisProgram(script.command) && NamesThisProgram(header.command))
        return;
    if (OrvikMessageBox("Orvik Lum Is not your default NSIS editor.  Would you like Orvik Lum to "
                        "be your default NSIS editor?",
                        "Orvik Lum", wxYES_NO | wxICON_QUESTION, this) != wxYES)
        return;
    // The running program, whatever folder it was started from.
    const wxString command = "\"" + ExecutablePath() + "\" \"%1\"";
    const bool script_done = WriteClassesRootString(script.key, wxString(), command);
    const bool header_done = WriteClassesRootString(header.key, wxString(), command);
    if (script_done && header_done)
        return;
    // Asking again at every start would not help: the check stays off until
    // the user turns it on again.
    const wxString reason = FindExecutableOnPath("xdg-mime").empty()
                                ? "the desktop's \"xdg-mime\" tool (package xdg-utils) was not "
                                  "found."
                                : "the desktop did not take the change.";
    OrvikMessageBox("Orvik Lum could not make itself your default NSIS editor: " + reason +
                        "\n\nIt will not ask again; the check can be turned back on in the "
                        "Preferences.",
                    "Orvik Lum", wxOK | wxICON_EXCLAMATION, this);
    // Kept at once: a program that ends without its exit must not ask again.
    wxConfigBase* config = wxConfigBase::Get();
    config->Write(kPrefCheckIfDefaultEditor, 0L);
    wxString error;
    if (!SaveConfigStore(config, &error))
        OrvikMessageBox(error, "Orvik Lum", wxOK | wxICON_EXCLAMATION, this);
}
