/*
 * Reads the NSIS help path from the preferences group and ends in one of four ways: a warning when
 * no path is set, a logged error for a .chm file, a warning when the path is not a regular file,
 * or opening the page that HelpAddressFor finds for the topic in the help table. Every way returns
 * true, and a page that fails to open is reported through SayNotOpened.
 */
#include "editor/nsis_help.h"

#include "common/hyperlink.h"
#include "common/web_links.h"
#include "editor/help_table.h"
#include "platform/config_store.h"
#include "platform/message_box.h"
#include "platform/paths.h"
#include "prefs/preference_keys.h"

#include <wx/config.h>
#include <wx/filename.h>
#include <wx/log.h>

bool ShowNsisHelp(wxWindow* parent, const wxString& topic)
{
    wxConfigBase* config = wxConfigBase::Get();
    // The two reads below use a key relative to the group set here on the shared wxConfigBase
    // instance, so this must come first.
    config->SetPath(kPrefGroup);
    // As text for the messages; as the file system names it for opening.
    const wxString path = ReadText(config, kPrefNsisHtmlPathRelative, HelpDefaultNsisHtmlPath());
    const wxString file = ReadPath(config, kPrefNsisHtmlPathRelative, HelpDefaultNsisHtmlPath());
    if (path.empty()) {
        OrvikMessageBox("No NSIS help file is set.\n\nChoose one as the Html/Chm Path in the "
                        "Preferences.",
                        "NSIS Help", wxOK | wxICON_EXCLAMATION, parent);
        return true;
    }
    const wxFileName name(file);
    // The extension test ignores case, so a path ending in ".CHM" takes this branch too; such a
    // file is only reported, not opened.
    if (name.GetExt().Lower() == "chm") {
        // There is no HTML Help library on this system.
        wxLogError("MS HTML Help functions are unavailable because the MS HTML Help library is "
                   "not installed on this machine. Please install it.");
        return true;
    }
    if (!IsRegularFile(name.GetFullPath())) {
        OrvikMessageBox(wxString::Format("The NSIS help file \"%s\" was not found.\n\nChoose "
                                         "another as the Html/Chm Path in the Preferences.",
                                         path),
                        "NSIS Help", wxOK | wxICON_EXCLAMATION, parent);
        return true;
    }
    // The help table is loaded again on each call; HelpAddressFor pairs the full path with the
    // topic to give the file and anchor to open.
    const OrvikHelpAddress address =
        HelpAddressFor(name.GetFullPath(), topic, OrvikHelpTable::Load(HelpTablePath()));
    if (!OpenLocalFileURL(address.file, address.anchor))
        SayNotOpened("the NSIS help page \"" + DisplayFileName(address.file) +
                         (address.anchor.empty() ? wxString() : "#" + address.anchor) + "\"",
                     "NSIS Help", parent);
    return true;
}
