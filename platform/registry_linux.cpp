#include "platform/registry.h"

#include "platform/child_process.h"
#include "platform/config_store.h"
#include "platform/folders.h"
#include "platform/paths.h"

#include <wx/arrstr.h>
#include <wx/dir.h>
#include <wx/ffile.h>
#include <wx/file.h>
#include <wx/fileconf.h>
#include <wx/filefn.h>
#include <wx/filename.h>
#include <wx/log.h>
#include <wx/tokenzr.h>

#include <cstdlib>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

const char* const kNsisScriptMimeType = "text/x-nsis";
const char* const kNsisHeaderMimeType = "text/x-nsis-header";
const char* const kDesktopFileName = "orvik-lum.desktop";

namespace {

// Long enough for a cold start of makensis or of a desktop's MIME tool, short
// enough that a hung one does not stall the program.
constexpr int kToolTimeoutMs = 5000;
// xdg-mime is a shell script that starts a dozen programs; on a busy machine
// it takes seconds, and cutting it short would read as "not the default".
constexpr int kDesktopToolTimeoutMs = 30000;

constexpr const char* kDefaultNsisFolder = "/usr/share/nsis";
constexpr const char* kDefaultNsisDocFolder = "/usr/share/doc/nsis";

enum class RegistryRoot { LocalMachine, ClassesRoot };

// The registry ignores case and stray separators at either end.
wxString CanonicalKey(const wxString& key_path)
{
    wxString key = key_path.Lower();
    while (key.StartsWith("\\"))
        key.Remove(0, 1);
    while (key.EndsWith("\\"))
        key.RemoveLast();
    return key;
}

std::vector<std::string> Argv(std::initializer_list<wxString> args)
{
    std::vector<std::string> argv;
    for (const wxString& arg : args)
        argv.emplace_back(arg.fn_str());
    return argv;
}

wxString FromNative(const std::string& text)
{
    return wxString(text.c_str(), *wxConvFileName);
}

// --- NSIS installation, from `makensis -HDRINFO` ---------------------------

struct OrvikNsisSymbols {
    wxString nsis_folder;
    wxString doc_folder;
};

// The values of the comma-separated "Defined symbols:" line.
OrvikNsisSymbols ParseHeaderInfo(const wxString& output)
{
    OrvikNsisSymbols symbols;
    wxStringTokenizer lines(output, "\r\n", wxTOKEN_STRTOK);
    while (lines.HasMoreTokens()) {
        wxString rest;
        if (!lines.GetNextToken().Strip(wxString::both).StartsWith("Defined symbols:", &rest))
            continue;
        wxStringTokenizer items(rest, ",", wxTOKEN_STRTOK);
        while (items.HasMoreTokens()) {
            const wxString item = items.GetNextToken().Strip(wxString::both);
            wxString value;
            if (item.StartsWith("NSISDIR=", &value))
                symbols.nsis_folder = value;
            else if (item.StartsWith("PREFIX_DOC=", &value))
                symbols.doc_folder = value;
        }
        break;
    }
    return symbols;
}

// Asked once per makensis for the life of the process: the start-up check,
// the help and the language list all want it.
OrvikNsisSymbols QueryNsisSymbols()
{
    const wxString makensis = FindExecutableOnPath("makensis");
    if (makensis.empty())
        return OrvikNsisSymbols();

    static std::mutex mutex;
    static std::map<wxString, OrvikNsisSymbols> cache;
    std::lock_guard<std::mutex> lock(mutex);
    const auto found = cache.find(makensis);
    if (found != cache.end())
        return found->second;

    OrvikNsisSymbols symbols;
    const auto run = RunCapturingOutput(Argv({makensis, "-HDRINFO"}), kToolTimeoutMs);
    if (run && !run->timed_out)
        symbols = ParseHeaderInfo(FromNative(run->output));
    cache[makensis] = symbols;
    return symbols;
}

// --- The NSIS file classes and the desktop's default application ----------

const char* NsisMimeTypeOf(const wxString& canonical_key)
{
    static const struct {
        const char* key;
        const char* mime_type;
    } kFileClasses[] = {
        {"nsis.script\\shell\\open\\command", kNsisScriptMimeType},
        {"nsisfile\\shell\\open\\command", kNsisScriptMimeType},
        {"nsis.header\\shell\\open\\command", kNsisHeaderMimeType},
        {"nshfile\\shell\\open\\command", kNsisHeaderMimeType},
    };
    for (const auto& file_class : kFileClasses) {
        if (canonical_key == file_class.key)
            return file_class.mime_type;
    }
    return nullptr;
}

// The folders named by a colon-separated list in the variable, or by the
// fallback list when it is unset or empty; only absolute ones count.
wxArrayString FoldersFromVariable(const char* variable, const char* fallback)
{
    const char* env = std::getenv(variable);
    const wxString list = FromNative(env != nullptr && env[0] != '\0' ? env : fallback);
    wxArrayString folders;
    wxStringTokenizer tokens(list, ":", wxTOKEN_STRTOK);
    while (tokens.HasMoreTokens()) {
        const wxString folder = tokens.GetNextToken();
        if (folder.StartsWith("/"))
            folders.push_back(folder);
    }
    return folders;
}

// The desktop's data folders: the user's first, then the system's.
wxArrayString DataFolders()
{
    wxArrayString folders;
    const wxString data_home = AppDataFolder();
    if (!data_home.empty())
        folders.push_back(data_home);
    for (const wxString& folder :
         FoldersFromVariable("XDG_DATA_DIRS", "/usr/local/share:/usr/share"))
        folders.push_back(folder);
    return folders;
}

// Where desktop entries live.
wxArrayString ApplicationFolders()
{
    wxArrayString folders;
    for (const wxString& folder : DataFolders())
        folders.push_back(JoinPath(folder, "applications"));
    return folders;
}

wxString FindDesktopFile(const wxString& desktop_id)
{
    if (desktop_id.empty() || desktop_id.Contains("/") || desktop_id.StartsWith("."))
        return wxString();
    for (const wxString& folder : ApplicationFolders()) {
        const wxString path = JoinPath(folder, desktop_id);
        if (IsRegularFile(path))
            return path;
    }
    return wxString();
}

// The string escapes of desktop entry values (\s \n \t \r \\).
wxString UnescapeDesktopValue(const wxString& value)
{
    wxString result;
    for (size_t i = 0; i < value.length(); ++i) {
        const wxUniChar c = value[i];
        if (c != '\\' || i + 1 == value.length()) {
            result += c;
            continue;
        }
        const wxUniChar next = value[++i];
        if (next == 's')
            result += ' ';
        else if (next == 'n')
            result += '\n';
        else if (next == 't')
            result += '\t';
        else if (next == 'r')
            result += '\r';
        else if (next == '\\')
            result += '\\';
        else {
            result += '\\';
            result += next;
        }
    }
    return result;
}

// The Exec= value of the [Desktop Entry] group; "" when there is none.
wxString ReadDesktopExec(const wxString& path)
{
    wxFFile file(path, "rb");
    wxString content;
    if (!file.IsOpened() || !file.ReadAll(&content, wxConvUTF8))
        return wxString();
    bool in_entry = false;
    wxStringTokenizer lines(content, "\r\n", wxTOKEN_STRTOK);
    while (lines.HasMoreTokens()) {
        const wxString line = lines.GetNextToken().Strip(wxString::both);
        if (line.empty() || line.StartsWith("#"))
            continue;
        if (line.StartsWith("[")) {
            in_entry = line == "[Desktop Entry]";
            continue;
        }
        if (!in_entry)
            continue;
        const wxString key = line.BeforeFirst('=').Strip(wxString::both);
        if (key == "Exec" && line.Contains("="))
            return UnescapeDesktopValue(line.AfterFirst('=').Strip(wxString::leading));
    }
    return wxString();
}

// The lines of a small text file; none when it cannot be read.
wxArrayString ReadLines(const wxString& path)
{
    wxArrayString lines;
    wxFFile file;
    wxString content;
    if (!IsRegularFile(path) || !file.Open(path, "rb") || !file.ReadAll(&content, wxConvUTF8))
        return lines;
    wxStringTokenizer tokens(content, "\r\n", wxTOKEN_STRTOK);
    while (tokens.HasMoreTokens())
        lines.push_back(tokens.GetNextToken());
    return lines;
}

// The first desktop id a list file gives the type, in the group (any group
// when it is empty); "" when it gives none.
wxString FirstIdListed(const wxString& path, const wxString& mime_type, const wxString& group)
{
    bool in_group = group.empty();
    for (const wxString& line : ReadLines(path)) {
        if (line.StartsWith("[")) {
            in_group = group.empty() || line.StartsWith(group);
            continue;
        }
        wxString value;
        if (in_group && line.StartsWith(mime_type + "=", &value))
            return value.BeforeFirst(';').Strip(wxString::both);
    }
    return wxString();
}

// The desktop's default application for the MIME type, looked up as the
// desktop's own tool (xdg-mime) looks it up, without starting it: it is a
// shell script that runs dozens of programs and takes seconds, at every
// start that checks the default. First the mimeapps.list files (the
// desktops' own before the common one, the settings folders before the data
// folders) naming an installed entry, then the defaults and caches of the
// data folders, then the installed entry that declares the type with the
// highest InitialPreference.
wxString DefaultDesktopId(const wxString& mime_type)
{
    wxArrayString list_names;
    const char* desktops = std::getenv("XDG_CURRENT_DESKTOP");
    wxStringTokenizer names(FromNative(desktops != nullptr ? desktops : ""), ":", wxTOKEN_STRTOK);
    while (names.HasMoreTokens())
        list_names.push_back(names.GetNextToken().Lower() + "-mimeapps.list");
    list_names.push_back("mimeapps.list");

    wxArrayString list_folders;
    const wxString config_home = ConfigHomeFolder();
    if (!config_home.empty())
        list_folders.push_back(config_home);
    for (const wxString& folder : FoldersFromVariable("XDG_CONFIG_DIRS", "/etc/xdg"))
        list_folders.push_back(folder);
    const wxArrayString application_folders = ApplicationFolders();
    for (const wxString& folder : application_folders)
        list_folders.push_back(folder);
    for (const wxString& folder : list_folders) {
        for (const wxString& name : list_names) {
            const wxString id =
                FirstIdListed(JoinPath(folder, name), mime_type, "[Default Applications]");
            // Only an installed entry whose program is there counts.
            const wxString entry = FindDesktopFile(id);
            if (!entry.empty() &&
                !FindExecutableOnPath(CommandProgram(ReadDesktopExec(entry))).empty())
                return id;
        }
    }

    const char* menu_prefix = std::getenv("XDG_MENU_PREFIX");
    wxArrayString prefixes;
    if (menu_prefix != nullptr && menu_prefix[0] != '\0')
        prefixes.push_back(FromNative(menu_prefix));
    prefixes.push_back(wxString());
    for (const wxString& folder : application_folders) {
        for (const wxString& prefix : prefixes) {
            for (const char* file : {"defaults.list", "mimeinfo.cache"}) {
                const wxString id = FirstIdListed(JoinPath(folder, prefix + file), mime_type, "");
                if (!id.empty())
                    return id;
            }
        }
    }

    wxString best;
    long best_preference = -1;
    for (const wxString& folder : application_folders) {
        wxArrayString entries;
        if (!wxDirExists(folder))
            continue;
        wxDir::GetAllFiles(folder, &entries, "*.desktop", wxDIR_FILES);
        entries.Sort();
        for (const wxString& entry : entries) {
            bool declares = false;
            long preference = 0;
            for (const wxString& line : ReadLines(entry)) {
                wxString value;
                if (line.StartsWith("MimeType=", &value))
                    declares = wxSplit(value, ';', '\0').Index(mime_type) != wxNOT_FOUND;
                else if (line.StartsWith("InitialPreference=", &value))
                    value.ToLong(&preference);
            }
            if (declares && preference > best_preference) {
                best_preference = preference;
                best = wxFileName(entry).GetFullName();
            }
        }
    }
    return best;
}

// The command line of the desktop's default application for the MIME type.
wxString DefaultApplicationCommand(const char* mime_type)
{
    const wxString desktop_file = FindDesktopFile(DefaultDesktopId(mime_type));
    return desktop_file.empty() ? wxString() : ReadDesktopExec(desktop_file);
}

// One argument of an Exec= line, quoted by the desktop entry rules and then
// escaped as a desktop entry string.
wxString QuoteExecArgument(const wxString& argument)
{
    wxString quoted = "\"";
    for (const wxUniChar c : argument) {
        if (c == '"' || c == '`' || c == '$' || c == '\\')
            quoted += '\\';
        if (c == '%')
            quoted += '%';
        quoted += c;
    }
    quoted += "\"";
    quoted.Replace("\\", "\\\\");
    return quoted;
}

// Our desktop entry, written to the user's applications folder unless the
// entry found under its name (an installed one) starts this very program.
// The user's entry comes first for the desktop, so it stands in for one
// that names another program or one the desktop cannot find.
bool EnsureDesktopFile()
{
    const wxString found = FindDesktopFile(kDesktopFileName);
    if (!found.empty() && NamesThisProgram(ReadDesktopExec(found)))
        return true;
    const wxString exe = ExecutablePath();
    const wxString data_home = AppDataFolder();
    if (exe.empty() || data_home.empty())
        return false;
    const wxString folder = JoinPath(data_home, "applications");
    if (!EnsurePrivateFolder(folder))
        return false;
    wxString entry = "[Desktop Entry]\n"
                     "Type=Application\n"
                     "Name=Orvik Lum\n";
    entry << "Exec=" << QuoteExecArgument(exe) << " %F\n";
    entry << "MimeType=text/x-nsis;text/x-nsis-header;\n"
             "Icon=orvik-lum\n"
             "Terminal=false\n";
    wxTempFile file(JoinPath(folder, kDesktopFileName));
    return file.IsOpened() && file.Write(entry, wxConvUTF8) && file.Commit();
}

// Whether a MIME database of the desktop declares the type (its "types" file
// lists every type the database knows).
bool MimeTypeKnown(const char* mime_type)
{
    for (const wxString& folder : DataFolders()) {
        const wxString types = JoinPath(JoinPath(folder, "mime"), "types");
        wxFFile file;
        wxString content;
        if (!IsRegularFile(types) || !file.Open(types, "rb") || !file.ReadAll(&content, wxConvUTF8))
            continue;
        wxStringTokenizer lines(content, "\n", wxTOKEN_STRTOK);
        while (lines.HasMoreTokens()) {
            if (lines.GetNextToken().Strip(wxString::both) == mime_type)
                return true;
        }
    }
    return false;
}

// The MIME types of NSIS scripts and headers, as the installation declares
// them (packaging/orvik-lum-mime.xml). Debian's database has neither.
constexpr char kMimePackage[] =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
    "<mime-info xmlns=\"http://www.freedesktop.org/standards/shared-mime-info\">\n"
    "  <mime-type type=\"text/x-nsis\">\n"
    "    <comment>NSIS script</comment>\n"
    "    <sub-class-of type=\"text/plain\"/>\n"
    "    <glob pattern=\"*.nsi\"/>\n"
    "  </mime-type>\n"
    "  <mime-type type=\"text/x-nsis-header\">\n"
    "    <comment>NSIS header</comment>\n"
    "    <sub-class-of type=\"text/plain\"/>\n"
    "    <glob pattern=\"*.nsh\"/>\n"
    "  </mime-type>\n"
    "</mime-info>\n";

// Without the types a file manager takes scripts for plain text and never
// asks for their default application: a program run from its build tree, or
// installed without the package, declares them in the user's own database.
bool EnsureMimeTypes()
{
    if (MimeTypeKnown(kNsisScriptMimeType) && MimeTypeKnown(kNsisHeaderMimeType))
        return true;
    const wxString data_home = AppDataFolder();
    const wxString update = FindExecutableOnPath("update-mime-database");
    if (data_home.empty() || update.empty())
        return false;
    const wxString database = JoinPath(data_home, "mime");
    const wxString packages = JoinPath(database, "packages");
    if (!EnsurePrivateFolder(packages))
        return false;
    wxTempFile file(JoinPath(packages, "orvik-lum.xml"));
    if (!file.IsOpened() || !file.Write(kMimePackage, wxConvUTF8) || !file.Commit())
        return false;
    const auto run = RunCapturingOutput(Argv({update, database}), kDesktopToolTimeoutMs);
    return run && run->exit_code == 0;
}

bool MakeDefaultApplication(const char* mime_type)
{
    const wxString xdg_mime = FindExecutableOnPath("xdg-mime");
    if (xdg_mime.empty() || !EnsureMimeTypes() || !EnsureDesktopFile())
        return false;
    const auto run = RunCapturingOutput(Argv({xdg_mime, "default", kDesktopFileName, mime_type}),
                                        kDesktopToolTimeoutMs);
    return run && run->exit_code == 0;
}

// --- The per-user store for every other key ---------------------------------

// Names as the store keeps them: lower case, and only characters that the
// file format and its path syntax ("/", "..") leave alone.
wxString StoreName(const wxString& name)
{
    if (name.empty())
        return "@"; // the default value
    wxString encoded;
    const std::string utf8(name.Lower().utf8_str());
    for (const char byte : utf8) {
        const auto c = static_cast<unsigned char>(byte);
        if ((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_' || c == '-')
            encoded += static_cast<char>(c);
        else
            encoded += wxString::Format("%%%02x", c);
    }
    return encoded;
}

wxString StoreEntryPath(RegistryRoot root, const wxString& key_path, const wxString& value_name)
{
    wxString path = root == RegistryRoot::LocalMachine ? "/hklm" : "/hkcr";
    wxStringTokenizer parts(key_path, "\\", wxTOKEN_STRTOK);
    while (parts.HasMoreTokens())
        path += "/" + StoreName(parts.GetNextToken());
    return path + "/" + StoreName(value_name);
}

wxString StorePath()
{
    const wxString home = ConfigHomeFolder();
    if (home.empty())
        return wxString();
    return JoinPath(JoinPath(home, kConfigApplicationName), "registry.conf");
}

std::unique_ptr<wxFileConfig> OpenStore(const wxString& path)
{
    // Written through a link, as the settings file is.
    auto store = std::make_unique<wxFileConfig>(wxEmptyString, wxEmptyString, FollowLinks(path),
                                                wxEmptyString, wxCONFIG_USE_LOCAL_FILE);
    store->SetExpandEnvVars(false);
    store->SetUmask(0077);
    return store;
}

wxString StoreRead(RegistryRoot root, const wxString& key_path, const wxString& value_name)
{
    const wxString path = StorePath();
    if (path.empty() || !wxFileExists(path))
        return wxString();
    return OpenStore(path)->Read(StoreEntryPath(root, key_path, value_name), wxString());
}

bool StoreWrite(RegistryRoot root, const wxString& key_path, const wxString& value_name,
                const wxString& text)
{
    const wxString path = StorePath();
    if (path.empty() || !EnsurePrivateFolder(wxFileName(path).GetPath()))
        return false;
    const auto store = OpenStore(path);
    return store->Write(StoreEntryPath(root, key_path, value_name), text) && store->Flush();
}

} // namespace

wxString ReadRegistryString(const wxString& key_path, const wxString& value_name)
{
    wxLogNull quiet;
    const wxString key = CanonicalKey(key_path);
    const wxString value = value_name.Lower();
    if (key == "software\\orvik" && value == "install_dir")
        return InstallFolder();
    if (key == "software\\nsis" && value.empty()) {
        const wxString folder = QueryNsisSymbols().nsis_folder;
        if (!folder.empty())
            return folder;
        return wxDirExists(kDefaultNsisFolder) ? wxString(kDefaultNsisFolder) : wxString();
    }
    return StoreRead(RegistryRoot::LocalMachine, key, value);
}

bool WriteRegistryString(const wxString& key_path, const wxString& value_name, const wxString& text)
{
    wxLogNull quiet;
    const wxString key = CanonicalKey(key_path);
    const wxString value = value_name.Lower();
    if ((key == "software\\orvik" && value == "install_dir") ||
        (key == "software\\nsis" && value.empty()))
        return false;
    return StoreWrite(RegistryRoot::LocalMachine, key, value, text);
}

wxString ReadClassesRootString(const wxString& key_path, const wxString& value_name)
{
    wxLogNull quiet;
    const wxString key = CanonicalKey(key_path);
    if (const char* mime_type = NsisMimeTypeOf(key); mime_type != nullptr && value_name.empty()) {
        const wxString command = DefaultApplicationCommand(mime_type);
        if (!command.empty())
            return command;
    }
    return StoreRead(RegistryRoot::ClassesRoot, key, value_name);
}

bool WriteClassesRootString(const wxString& key_path, const wxString& value_name,
                            const wxString& text)
{
    wxLogNull quiet;
    const wxString key = CanonicalKey(key_path);
    if (const char* mime_type = NsisMimeTypeOf(key);
        mime_type != nullptr && value_name.empty() && NamesThisProgram(text))
        return MakeDefaultApplication(mime_type);
    // Anything else has no desktop meaning; kept so that it reads back.
    return StoreWrite(RegistryRoot::ClassesRoot, key, value_name, text);
}

wxString NsisDocFolder()
{
    wxLogNull quiet;
    const wxString folder = QueryNsisSymbols().doc_folder;
    return folder.empty() ? wxString(kDefaultNsisDocFolder) : folder;
}

wxString CommandProgram(const wxString& command)
{
    // The first word, quoted as a desktop entry's Exec line (or a Windows
    // open command) quotes it.
    const wxString line = command.Strip(wxString::leading);
    if (!line.StartsWith("\""))
        return line.BeforeFirst(' ').BeforeFirst('\t');
    wxString word;
    for (size_t i = 1; i < line.length(); ++i) {
        const wxUniChar c = line[i];
        if (c == '"')
            return word;
        if (c == '\\' && i + 1 < line.length())
            word += line[++i];
        else
            word += c;
    }
    return wxString(); // no closing quote: not a command
}

bool NamesThisProgram(const wxString& command)
{
    // What the desktop would start: a bare name is looked for along PATH, as
    // the desktop looks for it (and drops an entry whose program it does
    // not find).
    const wxString program = FindExecutableOnPath(CommandProgram(command));
    const wxString exe = ExecutablePath();
    return !program.empty() && !exe.empty() && SamePath(program, exe);
}
