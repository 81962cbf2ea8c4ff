/*
 * Reads typed preference values from a wxConfigBase store and builds the defaults each reader
 * passes when a key is missing. ReadSwitch and ReadInteger apply their own rules to the stored
 * text and to number ranges, while ReadText and ReadPath hand the key straight to the store or to
 * ReadConfigPath. The path defaults are rebuilt on every call from PATH, the NSIS documentation
 * folder, the application-data folder and the install folder. The many per-reader functions below
 * only forward to those few builders, which is how two readers of one key can end up with
 * different defaults.
 */
#include "prefs/preference_keys.h"

#include "platform/config_store.h"
#include "platform/folders.h"
#include "platform/paths.h"
#include "platform/registry.h"

#include <wx/config.h>
#include <wx/filename.h>
#include <wx/tokenzr.h>
#include <wx/utils.h>

// Both ends are trimmed before parsing, so " 1 " is on while "2", "on" and an empty text are off;
// a missing key is on only when the reader's default is exactly 1.
bool ReadSwitch(wxConfigBase* config, const wxString& key, long reader_default)
{
    // A stored text that is no number is stored all the same: off, not the
    // reader's default (which the framework would give for it).
    if (!config->HasEntry(key))
        return reader_default == 1;
    long value = 0;
    return config->Read(key, wxString()).Trim().Trim(false).ToLong(&value) && value == 1;
}

long ReadInteger(wxConfigBase* config, const wxString& key, long reader_default)
{
    static const struct {
        const char* key;
        long min;
        long max;
    } kRanges[] = {
        {kPrefFontSize, kFontSizeMin, kFontSizeMax},
        {kPrefTabSpacing, kTabSpacingMin, kTabSpacingMax},
        {kPrefIndent, kIndentMin, kIndentMax},
    };
    // ReadLong already falls back to reader_default for a missing or unreadable entry; the loop
    // then adds the range check, matching the key against each table entry by its full path.
    const long value = config->ReadLong(key, reader_default);
    for (const auto& range : kRanges) {
        // Example: a stored FontSize of 100 is above kFontSizeMax (72), so the dialog's reader
        // gets its default of 10; a key not listed in kRanges returns whatever number was stored.
        if (key == range.key && (value < range.min || value > range.max))
            return reader_default;
    }
    return value;
}

wxString ReadText(wxConfigBase* config, const wxString& key, const wxString& reader_default)
{
    return config->Read(key, reader_default);
}

wxString ReadPath(wxConfigBase* config, const wxString& key, const wxString& reader_default)
{
    return ReadConfigPath(config, key, reader_default);
}

wxString MakensisOnPath()
{
    wxString path_list;
    if (wxGetEnv("PATH", &path_list)) {
        // Empty PATH entries mean the current folder; never pick a compiler up
        // from wherever the program happens to run.
        wxStringTokenizer folders(path_list, ":", wxTOKEN_STRTOK);
        // Example: for PATH "/opt/n::tools:/usr/local/bin" the empty entry is dropped by the
        // tokenizer, "tools" is skipped as relative, and /opt/n/makensis then
        // /usr/local/bin/makensis are tried in that order.
        while (folders.HasMoreTokens()) {
            const wxString folder = folders.GetNextToken();
            if (!wxIsAbsolutePath(folder))
                continue;
            const wxString candidate = JoinPath(folder, "makensis");
            // The first candidate that is both a regular file and executable wins; a folder or a
            // non-executable file named makensis is passed over.
            if (IsRegularFile(candidate) && wxFileName::IsFileExecutable(candidate))
                return candidate;
        }
    }
    // Returned even when no such file exists, so callers always get a path to show or browse from.
    return "/usr/bin/makensis";
}

wxString NsisHtmlHelpPage()
{
    return JoinPath(JoinPath(NsisDocFolder(), "Docs"), "Chapter4.html");
}

wxString SessionsFolder()
{
    const wxString data = AppDataFolder();
    // Without an application-data folder the result is "", rather than a path built up from the
    // root.
    if (data.empty())
        return wxString();
    wxFileName folder = wxFileName::DirName(data);
    folder.AppendDir("Orvik Lum");
    folder.AppendDir("sessions");
    // The result ends in a separator, as the header promises for this folder.
    return folder.GetPath(wxPATH_GET_VOLUME | wxPATH_GET_SEPARATOR);
}

wxString BrandingDefault()
{
    return wxString("Orvik Lum - ") + kMakerWebAddress;
}

namespace {

wxString InstallFile(const char* name)
{
    return JoinPath(InstallFolder(), name);
}

// The install folder with its closing separator; "" rather than the root when
// the folder is unknown.
wxString InstallFolderWithSeparator()
{
    const wxString folder = InstallFolder();
    if (folder.empty())
        return wxString();
    return wxFileName::DirName(folder).GetPath(wxPATH_GET_VOLUME | wxPATH_GET_SEPARATOR);
}

} // namespace

// On Linux the compiler is not inside the NSIS folder; the dialog proposes the
// one on PATH like every other reader.
wxString DialogDefaultNsisPath()
{
    return MakensisOnPath();
}

wxString DialogDefaultNsisHtmlPath()
{
    return NsisHtmlHelpPage();
}

wxString DialogDefaultBrandingText()
{
    return BrandingDefault();
}

wxString DialogDefaultWordFile()
{
    return InstallFile("wordfile.owf");
}

wxString DialogDefaultFunctionsFile()
{
    return InstallFile("functions.ofp");
}

wxString DialogDefaultApiFile()
{
    return InstallFile("nsis.api");
}

wxString DialogDefaultSessionsPath()
{
    return SessionsFolder();
}

wxString DefaultsButtonNsisHtmlPath()
{
    // A compiled help file in the NSIS documentation folder is preferred only when it exists as a
    // regular file; otherwise this falls back to the same HTML page the loading default uses.
    const wxString chm = JoinPath(NsisDocFolder(), "nsis.chm");
    if (IsRegularFile(chm))
        return chm;
    return NsisHtmlHelpPage();
}

wxString CompileDefaultNsisPath()
{
    return MakensisOnPath();
}

wxString CompileDefaultBrandingText()
{
    return BrandingDefault();
}

wxString UpdateCheckDefaultNsisPath()
{
    return MakensisOnPath();
}

wxString HelpDefaultNsisHtmlPath()
{
    return NsisHtmlHelpPage();
}

wxString CloseDefaultNsisHtmlPath()
{
    return NsisHtmlHelpPage();
}

wxString SaverDefaultSessionsPath()
{
    // Unlike the dialog and session commands, the saver defaults SessionsPath to the install
    // folder itself, not to the sessions subfolder.
    return InstallFolderWithSeparator();
}

wxString SaverDefaultLoadOnOpen()
{
    return InstallFolderWithSeparator();
}

wxString SessionCommandsDefaultSessionsPath()
{
    return SessionsFolder();
}

wxString LoaderDefaultLoadOnOpen()
{
    // The loader's LoadOnOpen default names a file inside the install folder, while the saver's
    // default for the same key is the folder alone.
    return InstallFile("OnOpen.ose");
}
