#include "platform/config_store.h"

#include "platform/atomic_file.h"
#include "platform/folders.h"
#include "platform/paths.h"

#include <wx/fileconf.h>
#include <wx/filename.h>
#include <wx/mstream.h>

#include <sys/stat.h>

const char* const kConfigVendorName = "Tamsel";
const char* const kConfigApplicationName = "Orvik Lum";

namespace {

// The framework's own flush writes through a temporary file that it leaves
// behind when the rename fails (the store is a folder, say), and reports
// through the log after the fact. This one writes atomically and says why.
class OrvikConfigStore : public wxFileConfig {
public:
    OrvikConfigStore(const wxString& local_file, const wxString& global_file, long style)
        : wxFileConfig(kConfigApplicationName, kConfigVendorName, local_file, global_file, style),
          m_path(local_file)
    {
        DisableAutoSave();
        // NSIS texts are full of '$': they must come back as they were stored.
        SetExpandEnvVars(false);
        m_written = Text();
    }
    ~OrvikConfigStore() override { Flush(); }

    bool Flush(bool = false) override { return WriteToFile(nullptr); }

    bool WriteToFile(wxString* error)
    {
        if (m_path.empty())
            return true;
        const std::string text = Text();
        if (text == m_written)
            return true;
        const std::string path(m_path.fn_str());
        struct stat info;
        const bool is_new = ::lstat(path.c_str(), &info) != 0;
        std::string reason;
        if (!WriteFileAtomically(path, text, &reason)) {
            if (error)
                *error = wxString::FromUTF8(reason);
            return false;
        }
        // What the framework's store gave a new file: for this user only.
        if (is_new)
            ::chmod(path.c_str(), 0600);
        m_written = text;
        return true;
    }

private:
    // The file's text as the framework would write it.
    std::string Text()
    {
        wxMemoryOutputStream stream;
        wxFileConfig::Save(stream, wxConvUTF8);
        const size_t size = stream.GetLength();
        std::string text(size, '\0');
        if (size > 0)
            stream.CopyTo(text.data(), size);
        return text;
    }

    wxString m_path;
    std::string m_written; // the text the file holds as far as we know
};

} // namespace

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
    auto* store = new OrvikConfigStore(path, global_file, style);
    wxConfigBase::Set(store);
    return store;
}

bool SaveConfigStore(wxConfigBase* store, wxString* error)
{
    if (auto* own = dynamic_cast<OrvikConfigStore*>(store))
        return own->WriteToFile(error);
    if (store && store->Flush())
        return true;
    if (error)
        *error = "The settings could not be written.";
    return false;
}
