#include "platform/config_store.h"

#include "platform/atomic_file.h"
#include "platform/folders.h"
#include "platform/paths.h"
#include "platform/settings_text.h"
#include "platform/unique_fd.h"

#include <wx/fileconf.h>
#include <wx/filename.h>
#include <wx/log.h>
#include <wx/mstream.h>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>

const char* const kConfigVendorName = "Tamsel";
const char* const kConfigApplicationName = "Orvik Lum";

namespace {

// What is found at the store's path before the store reads it.
struct OrvikStoreFile {
    bool exists = false; // a regular file stands there
    std::string bytes;
    std::string error; // why a file that stands there could not be read
};

OrvikStoreFile ReadStoreFile(const std::string& path)
{
    OrvikStoreFile file;
    struct stat info;
    // Anything but a regular file is no settings file: writing it fails
    // later and says so.
    if (::stat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode))
        return file;
    file.exists = true;
    // Not held up by a FIFO put there in the meantime.
    OrvikUniqueFd fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY));
    if (!fd.valid()) {
        file.error = std::strerror(errno);
        return file;
    }
    if (const int failed = ReadToEnd(fd.get(), file.bytes))
        file.error = std::strerror(failed);
    return file;
}

// Keeps what the framework reports while it reads the files, so that the
// caller shows it once it has a window to show it over.
class OrvikLogCollector : public wxLog {
public:
    OrvikLogCollector() : m_previous(wxLog::SetActiveTarget(this)) {}
    ~OrvikLogCollector() override { wxLog::SetActiveTarget(m_previous); }
    OrvikLogCollector(const OrvikLogCollector&) = delete;
    OrvikLogCollector& operator=(const OrvikLogCollector&) = delete;

    const wxArrayString& Messages() const { return m_messages; }

protected:
    void DoLogRecord(wxLogLevel level, const wxString& message, const wxLogRecordInfo&) override
    {
        if (level <= wxLOG_Warning)
            m_messages.push_back(message);
    }

private:
    wxLog* m_previous;
    wxArrayString m_messages;
};

// The framework's own flush writes through a temporary file that it leaves
// behind when the rename fails (the store is a folder, say), and reports
// through the log after the fact. This one writes atomically and says why.
class OrvikConfigStore : public wxFileConfig {
public:
    // `kept` says why the file at `path` must be left as it is ("" when it
    // may be written); the store then reads only the global file.
    OrvikConfigStore(const wxString& path, const wxString& global_file, long style,
                     const OrvikSettingsText& text, const wxString& kept)
        : wxFileConfig(kConfigApplicationName, kConfigVendorName, kept.empty() ? path : wxString(),
                       global_file, style, text.conv),
          m_path(path), m_kept(kept), m_conv(text.conv), m_bom(text.bom)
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
        if (!m_kept.empty()) {
            if (error)
                *error = wxString::Format("The settings file \"%s\" is left as it is: it %s.",
                                          m_path, m_kept);
            return false;
        }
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
    // The file's text as it would be written: every line it was read from
    // in its own bytes.
    std::string Text()
    {
        wxMemoryOutputStream stream;
        wxFileConfig::Save(stream, m_conv);
        const size_t size = stream.GetLength();
        std::string text = m_bom ? "\xEF\xBB\xBF" : "";
        const size_t start = text.size();
        text.resize(start + size);
        if (size > 0)
            stream.CopyTo(text.data() + start, size);
        return text;
    }

    wxString m_path;
    wxString m_kept;
    OrvikSettingsConv m_conv;
    bool m_bom = false;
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

wxConfigBase* CreateConfigStore(const wxString& global_file, wxArrayString* warnings)
{
    // A store kept as a link (dotfile managers do this) is written through
    // it: saving replaces the file it points to, never the link.
    const wxString path = FollowLinks(ConfigStorePath());
    long style = 0;
    OrvikSettingsText text;
    wxString kept;
    // Without a home for the file the store lives in memory only, rather than
    // falling back to a file of the framework's choosing.
    if (!path.empty()) {
        EnsurePrivateFolder(wxFileName(ConfigStorePath()).GetPath());
        const OrvikStoreFile file = ReadStoreFile(std::string(path.fn_str()));
        if (!file.error.empty()) {
            kept = "could not be read (" + wxString::FromUTF8(file.error) + ")";
        } else if (file.exists) {
            text = CheckSettingsText(file.bytes);
            if (!text.refusal.empty())
                kept = "could not be read as UTF-8 text: " + wxString::FromUTF8(text.refusal);
        }
        // A file read wrongly would be written back garbled or emptied: it
        // is not read at all, and never written.
        if (kept.empty())
            style |= wxCONFIG_USE_LOCAL_FILE;
    }
    if (!global_file.empty())
        style |= wxCONFIG_USE_GLOBAL_FILE;

    wxArrayString found;
    if (!kept.empty())
        found.push_back(wxString::Format("The settings file \"%s\" %s.\n\nOrvik Lum runs with its "
                                         "default settings and leaves the file as it is.",
                                         path, kept));
    OrvikConfigStore* store = nullptr;
    {
        OrvikLogCollector collector;
        store = new OrvikConfigStore(path, global_file, style, text, kept);
        for (const wxString& message : collector.Messages())
            found.push_back(message);
    }
    if (warnings)
        *warnings = found;
    else
        for (const wxString& message : found)
            wxLogWarning("%s", message);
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
