#include "platform/config_store.h"

#include "platform/folders.h"
#include "platform/paths.h"

#include <wx/fileconf.h>
#include <wx/filename.h>

const char* const kConfigVendorName = "Tamsel";
const char* const kConfigApplicationName = "Orvik Lum";

wxString ConfigStorePath()
{
    const wxString home = ConfigHomeFolder();
    if (home.empty())
        return wxString();
    return JoinPath(JoinPath(home, kConfigApplicationName), "orvik-lum.conf");
}

wxConfigBase* CreateConfigStore(const wxString& global_file)
{
    // A store kept as a link (dotfile managers do this) is written through
    // it: saving replaces the file it points to, never the link.
    const wxString path = FollowLinks(ConfigStorePath());
    long style = 0;
    // Without a home for the file the store lives in memory only, rather than
    // falling back to a file of the framework's choosing.
    if (!path.empty()) {
        EnsurePrivateFolder(wxFileName(ConfigStorePath()).GetPath());
        style |= wxCONFIG_USE_LOCAL_FILE;
    }
    if (!global_file.empty())
        style |= wxCONFIG_USE_GLOBAL_FILE;
    auto* store =
        new wxFileConfig(kConfigApplicationName, kConfigVendorName, path, global_file, style);
    // NSIS texts are full of '$': they must come back as they were stored.
    store->SetExpandEnvVars(false);
    store->SetUmask(0077);
    wxConfigBase::Set(store);
    return store;
}
