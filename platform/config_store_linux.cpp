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
#include <map>
#include <optional>
#include <vector>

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

// Compares names as the framework's store does: without regard to case.
struct OrvikNoCaseLess {
    bool operator()(const wxString& a, const wxString& b) const { return a.CmpNoCase(b) < 0; }
};

// Every value a store holds, by its full key ("/Group/Key").
using OrvikStoreValues = std::map<wxString, wxString, OrvikNoCaseLess>;

void CollectValues(wxFileConfig& store, const wxString& group, OrvikStoreValues& values)
{
    store.SetPath(group.empty() ? wxString("/") : group);
    wxString name;
    long index = 0;
    for (bool more = store.GetFirstEntry(name, index); more; more = store.GetNextEntry(name, index)) {
        // A key whose name holds a '/' cannot be reached by its path; its
        // line is kept as it stands.
        wxString value;
        if (!name.empty() && !name.Contains("/") && store.Read(name, &value))
            values[group + "/" + name] = value;
    }
    wxArrayString groups;
    for (bool more = store.GetFirstGroup(name, index); more; more = store.GetNextGroup(name, index))
        groups.push_back(name);
    for (const wxString& subgroup : groups)
        CollectValues(store, group + "/" + subgroup, values);
}

OrvikStoreValues ValuesOf(wxFileConfig& store)
{
    const wxString path = store.GetPath();
    OrvikStoreValues values;
    CollectValues(store, wxString(), values);
    store.SetPath(path.empty() ? wxString("/") : path);
    return values;
}

// The store's text as its file would hold it: every line it was read from
// in its own bytes.
std::string TextOf(wxFileConfig& store, const wxMBConv& conv, bool bom)
{
    wxMemoryOutputStream stream;
    store.Save(stream, conv);
    const size_t size = stream.GetLength();
    std::string text = bom ? "\xEF\xBB\xBF" : "";
    const size_t start = text.size();
    text.resize(start + size);
    if (size > 0)
        stream.CopyTo(text.data() + start, size);
    return text;
}

// The framework's own flush writes through a temporary file that it leaves
// behind when the rename fails (the store is a folder, say), and reports
// through the log after the fact. This one writes atomically and says why.
//
// Another program may change the file while this one runs (a dotfile
// manager, the user in an editor): what the program changed since it last
// read or wrote the file is then written into the file as it stands now,
// and every other line stays as the other program left it.
class OrvikConfigStore : public wxFileConfig {
public:
    // `kept` says why the file at `path` must be left as it is ("" when it
    // may be written); the store then reads only the global file. `file` is
    // what stood at `path` when it was read.
    OrvikConfigStore(const wxString& path, const wxString& global_file, long style,
                     const OrvikSettingsText& text, const wxString& kept,
                     const OrvikStoreFile& file)
        : wxFileConfig(kConfigApplicationName, kConfigVendorName, kept.empty() ? path : wxString(),
                       global_file, style, text.conv),
          m_path(path), m_kept(kept), m_conv(text.conv), m_bom(text.bom), m_legacy(text.legacy)
    {
        DisableAutoSave();
        // NSIS texts are full of '$': they must come back as they were stored.
        SetExpandEnvVars(false);
        m_own = Text();
        m_base = ValuesOf(*this);
        if (file.exists)
            m_disk = file.bytes;
    }
    // Said, when it fails, by whoever saved the settings last (the frame
    // as the program closes); here it is the last chance, silent.
    ~OrvikConfigStore() override { Flush(); }

    bool Flush(bool = false) override { return WriteToFile(nullptr); }

    // Writes the store, handing the reason of a failure to the caller,
    // who says it; `said_before` tells whether the same failure was
    // handed out already.
    bool Save(wxString* error, bool* said_before)
    {
        wxString reason;
        const bool saved = WriteToFile(&reason);
        if (said_before)
            *said_before = !saved && reason == m_failure_handed_out;
        if (error) {
            *error = reason;
            if (!saved)
                m_failure_handed_out = reason;
        }
        return saved;
    }

    bool IsKept() const { return !m_kept.empty(); }

    bool WriteToFile(wxString* error)
    {
        if (m_path.empty())
            return true;
        const std::string own = Text();
        if (own == m_own)
            return true;
        if (!m_kept.empty()) {
            if (error)
                *error = wxString::Format("The settings file \"%s\" is left as it is: it %s.",
                                          m_path, m_kept);
            return false;
        }
        const std::string path(m_path.fn_str());
        const OrvikStoreFile now = ReadStoreFile(path);
        if (!now.error.empty()) {
            if (error)
                *error = wxString::Format("The settings could not be saved: the file \"%s\" "
                                          "could not be read again (%s).",
                                          m_path, wxString::FromUTF8(now.error));
            return false;
        }
        std::string text = own;
        const bool merge = now.exists && (m_merged || m_disk != now.bytes);
        if (merge && !MergeInto(now.bytes, text, error))
            return false;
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
        m_own = own;
        m_base = ValuesOf(*this);
        m_disk = text;
        m_merged = merge;
        return true;
    }

    // The value as the file system names it: a value whose line the file
    // holds in Windows-1252 stands for those bytes.
    wxString PathOf(const wxString& key, const wxString& value) const
    {
        wxArrayString group;
        wxSplitPath(group, key.StartsWith("/") ? key : GetPath() + "/" + key);
        if (group.empty())
            return value;
        const wxString name = group.back();
        group.pop_back();
        const std::optional<std::string> bytes = LegacyBytesOf(m_legacy, group, name, value);
        return bytes ? wxString(bytes->c_str(), *wxConvFileName, bytes->size()) : value;
    }

private:
    std::string Text() { return TextOf(*this, m_conv, m_bom); }

    // `text` becomes `bytes`, the file as another program left it, with
    // what this program changed since it last read or wrote the file: a key
    // both changed gets this program's value, every other line stays.
    bool MergeInto(const std::string& bytes, std::string& text, wxString* error)
    {
        const OrvikSettingsText check = CheckSettingsText(bytes);
        if (!check.refusal.empty()) {
            if (error)
                *error = wxString::Format(
                    "The settings could not be saved: another program changed the file \"%s\", "
                    "which can no longer be read as UTF-8 text (%s). It is left as it is.",
                    m_path, wxString::FromUTF8(check.refusal));
            return false;
        }
        const OrvikStoreValues now = ValuesOf(*this);
        // The file's lines kept in place; what it warns of was its writer's.
        wxLogNull quiet;
        wxFileConfig file(kConfigApplicationName, kConfigVendorName, m_path, wxString(),
                          wxCONFIG_USE_LOCAL_FILE, check.conv);
        file.DisableAutoSave();
        file.SetExpandEnvVars(false);
        for (const auto& [key, value] : now) {
            const auto before = m_base.find(key);
            if (before == m_base.end() || before->second != value)
                file.Write(key, value);
        }
        for (const auto& [key, value] : m_base)
            if (now.count(key) == 0)
                file.DeleteEntry(key);
        text = TextOf(file, check.conv, check.bom);
        m_legacy = check.legacy;
        return true;
    }

    wxString m_path;
    wxString m_kept;
    OrvikSettingsConv m_conv;
    bool m_bom = false;
    std::vector<OrvikLegacyValue> m_legacy;
    // The store's own text and values when it last read or wrote the file.
    std::string m_own;
    OrvikStoreValues m_base;
    // The file's bytes then; nullopt when there was none.
    std::optional<std::string> m_disk;
    // The file was last written from another program's lines, not the
    // store's own.
    bool m_merged = false;
    wxString m_failure_handed_out;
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
    OrvikStoreFile file;
    wxString kept;
    wxArrayString faults;
    // Without a home for the file the store lives in memory only, rather than
    // falling back to a file of the framework's choosing.
    if (!path.empty()) {
        EnsurePrivateFolder(wxFileName(ConfigStorePath()).GetPath());
        file = ReadStoreFile(std::string(path.fn_str()));
        if (!file.error.empty()) {
            kept = "could not be read (" + wxString::FromUTF8(file.error) + ")";
        } else if (file.exists) {
            text = CheckSettingsText(file.bytes);
            if (!text.refusal.empty())
                kept = "could not be read as UTF-8 text: " + wxString::FromUTF8(text.refusal);
        }
        // Said as the framework says what it skips itself.
        if (kept.empty())
            for (const OrvikSettingsFault& fault : text.faults)
                faults.push_back(wxString::Format("file '%s', line %zu: %s.", path, fault.line,
                                                  wxString::FromUTF8(fault.reason)));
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
        store = new OrvikConfigStore(path, global_file, style, text, kept, file);
        for (const wxString& message : faults)
            found.push_back(message);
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

bool SaveConfigStore(wxConfigBase* store, wxString* error, bool* said_before)
{
    if (said_before)
        *said_before = false;
    if (auto* own = dynamic_cast<OrvikConfigStore*>(store))
        return own->Save(error, said_before);
    if (store && store->Flush())
        return true;
    if (error)
        *error = "The settings could not be written.";
    return false;
}

bool IsConfigStoreKept(wxConfigBase* store)
{
    const auto* own = dynamic_cast<OrvikConfigStore*>(store);
    return own && own->IsKept();
}

wxString ReadConfigPath(wxConfigBase* store, const wxString& key, const wxString& fallback)
{
    wxString value;
    if (!store->Read(key, &value))
        return fallback;
    if (auto* own = dynamic_cast<OrvikConfigStore*>(store))
        return own->PathOf(key, value);
    return value;
}
