/*
 * Turns a wizard's answers into the text of an NSIS script, written as the head, body and tail
 * strings of an OrvikGeneratedScript. FindAnswersProblem checks the answers and returns the first
 * message to show, or "" when none applies. Generate writes the head through WriteHead, then one
 * Section per component that has files or links, a hidden finish section, the Modern UI
 * descriptions and an uninstall section. While it writes the sections it records the folders it
 * creates in m_uninstallDirs. The uninstall section removes those folders deepest first, and the
 * list is cleared at the start and end of each call.
 */
#include "wizard/script_generator.h"

#include "common/script_tokenizer.h"
#include "wizard/target_names.h"

#include <wx/filename.h>

#include <algorithm>
#include <filesystem>
#include <system_error>
#include <vector>

namespace fs = std::filesystem;

namespace {

// An NSIS path or command of the user's in a quoted string.
wxString Esc(const wxString& value)
{
    // Only the string quoting is applied and NsisPlainText is left out, so the user's own
    // variables, such as $PROGRAMFILES in the install folder, reach makensis as typed.
    return NsisStringText(value);
}

// Plain text in a quoted string.
wxString Text(const wxString& value)
{
    // NsisPlainText runs before the quoting, so the text is taken literally rather than as NSIS
    // syntax.
    return NsisStringText(NsisPlainText(value));
}

// Plain text as the value of a !define or a macro argument.
wxString DefineText(const wxString& value)
{
    // The second argument selects the form for a !define value or a macro argument, used here for
    // APPNAME, MUI_LANGUAGE and MUI_DESCRIPTION_TEXT.
    return NsisStringText(NsisPlainText(value), true);
}

// A comment line ending in a backslash would swallow the line after it;
// makensis looks for it after the blanks at the end.
wxString CommentText(const wxString& text)
{
    // Line breaks become blanks so the text stays on its single "; " line.
    wxString out = text;
    out.Replace("\r", " ");
    out.Replace("\n", " ");
    for (;;) {
        out.Trim(true);
        if (!out.EndsWith("\\"))
            return out;
        out.RemoveLast();
    }
}

// The pages keep their lists parallel; a short list reads as "".
wxString Item(const wxArrayString& list, std::size_t index)
{
    // With three links and two targets, Item(targets, 2) is "".
    return index < list.size() ? list[index] : wxString();
}

// Both keys are written under HKLM, and makensis expands ${APPNAME} in them.
constexpr const char* kAppKey = "Software\\${APPNAME}";
constexpr const char* kUninstallKey =
    "Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\${APPNAME}";

// The registry values the installer writes, which the uninstaller removes.
struct RegistryValue {
    const char* key;
    const char* name;
    const char* data;
};
constexpr RegistryValue kRegistryValues[] = {
    {kAppKey, "", "$INSTDIR"},
    {kUninstallKey, "DisplayName", "${APPNAME}"},
    {kUninstallKey, "UninstallString", "$INSTDIR\\uninstall.exe"},
};

bool IsRootFolder(const wxString& folder)
{
    static const char* const kRoots[] = {
        "$PROGRAMFILES\\", "$DESKTOP\\",     "${NSISDIR}\\",  "$WINDIR\\",
        "$SYSDIR\\",       "$TEMP\\",        "$STARTMENU\\",  "$SMPROGRAMS\\",
        "$SMSTARTUP\\",    "$QUICKLAUNCH\\", "$PLUGINSDIR\\", "$OUTDIR\\",
    };
    const wxString upper = folder.Upper();
    return std::any_of(std::begin(kRoots), std::end(kRoots),
                       [&](const char* root) { return upper == root; });
}

// Shortcut folders that exist on every machine: links go straight in.
bool IsShortcutRoot(const wxString& folder)
{
    // These entries have no closing backslash because LinkFolder returns the folder without one.
    static const char* const kRoots[] = {"$DESKTOP", "$SMPROGRAMS", "$QUICKLAUNCH", "$SMSTARTUP"};
    const wxString upper = folder.Upper();
    return std::any_of(std::begin(kRoots), std::end(kRoots),
                       [&](const char* root) { return upper == root; });
}

// The folder part of a link path, "" when it has none.
wxString LinkFolder(const wxString& link)
{
    // "$SMPROGRAMS\App\Run.lnk" gives "$SMPROGRAMS\App", and "Run.lnk" gives "".
    const std::size_t slash = link.rfind('\\');
    return slash == wxString::npos ? wxString() : link.Left(slash);
}

// The uninstaller removes only folders of the install folder: an outpath
// such as $DOCUMENTS\App\ would otherwise remove $DOCUMENTS\ when empty.
bool UnderInstallDir(const wxString& outpath)
{
    // "$INSTDIR" is eight characters long, so the character after it must be a backslash or the
    // text must end there: "$INSTDIR" and "$instdir\App" pass, "$INSTDIR2\App" does not.
    const wxString upper = outpath.Upper();
    if (!upper.StartsWith("$INSTDIR") || (upper.length() > 8 && upper[8] != '\\'))
        return false;
    // Any ".." part could climb out of the install folder, as in "$INSTDIR\..\Other", so such an
    // outpath is refused.
    for (const wxString& part : wxSplit(outpath, '\\', '\0'))
        if (part == "..")
            return false;
    return true;
}

// Runs the executable from a command line: quoted, since the install folder
// usually holds blanks; a bare name is taken from the install folder.
wxString RunPath(const wxString& executable)
{
    // A leading $ (a variable), a leading backslash or a colon (a drive) marks a full path, which
    // is kept as it is. "app.exe" becomes "$INSTDIR\app.exe". The callers add the quotes.
    if (executable.StartsWith("$") || executable.StartsWith("\\") || executable.Contains(":"))
        return executable;
    return "$INSTDIR\\" + executable;
}

wxString WithoutClosingBackslash(const wxString& folder)
{
    // Removes only one backslash.
    return folder.EndsWith("\\") ? folder.Left(folder.length() - 1) : folder;
}

// Delete and RMDir take wildcards (Windows also reads < > and " as such): a
// name holding one would remove files the installer never made. The answers
// check refuses such names; this keeps them out of the uninstaller even so.
bool MayRemove(const wxString& path)
{
    // FindForbiddenPathChar gives 0 when the path holds no forbidden character.
    return FindForbiddenPathChar(path) == 0;
}

bool HasLineBreak(const wxString& text)
{
    return text.find_first_of("\r\n") != wxString::npos;
}

wxUniChar::value_type FoldAsciiCase(wxUniChar c)
{
    // Only A to Z are folded. Every other character compares by its code value.
    const wxUniChar::value_type v = c.GetValue();
    return (v >= 'A' && v <= 'Z') ? v + ('a' - 'A') : v;
}

// Writes the defines, the install settings, the compression and the pages, in that order, into
// script.head. When there are two or more Modern UI languages it also puts the .onInit language
// dialog into script.tail. The license and output paths arrive already made relative to the
// script.
void WriteHead(const OrvikInstallAnswers& a, const wxString& license_file,
               const wxString& output_file, OrvikGeneratedScript& script)
{
    wxString& h = script.head;
    h << "; Define your application name\n";
    h << "!define APPNAME \"" << DefineText(a.app_name) << "\"\n";
    // The version goes inside the same quotes as the name, after a blank, and the closing quote
    // follows it.
    h << "!define APPNAMEANDVERSION \"" << DefineText(a.app_name);
    // The version row is for Modern UI scripts only; a version kept from an
    // earlier Modern UI run is not shown in a classic one.
    if (a.modern_ui && !a.app_version.empty())
        h << " " << DefineText(a.app_version);
    h << "\"\n\n";

    h << "; Main Install settings\n";
    h << "Name \"${APPNAMEANDVERSION}\"\n";
    // Esc keeps a variable such as $PROGRAMFILES active in the install folder.
    h << "InstallDir \"" << Esc(a.install_dir) << "\"\n";
    // This reads the same key and default value that the finish section writes, so a later install
    // starts from the earlier folder.
    if (a.uninstaller)
        h << "InstallDirRegKey HKLM \"Software\\${APPNAME}\" \"\"\n";
    // The output file arrives already relative to the script when that is possible.
    h << "OutFile \"" << QuotedPathText(output_file) << "\"\n";
    h << "\n";

    // "Auto" writes nothing, and "Off" turns compression off. Any other value is written unescaped
    // as the compressor name, so "lzma" gives "SetCompressor lzma".
    if (a.compressor == "Auto") {
        // NSIS picks its own default.
    } else if (a.compressor == "Off") {
        h << "; Do not use compression\n"
          << "SetCompress off\n\n";
    } else {
        h << "; Use compression\n"
          << "SetCompressor " << a.compressor << "\n\n";
    }

    // The page macros appear in the order the installer shows its pages.
    if (a.modern_ui) {
        h << "; Modern interface settings\n";
        h << "!include \"MUI.nsh\"\n\n";
        h << "!define MUI_ABORTWARNING\n";
        // The run command uses the define form of quoting, because it is the value of a !define.
        if (a.exec_page)
            h << "!define MUI_FINISHPAGE_RUN \"" << NsisStringText(RunPath(a.executable), true)
              << "\"\n";
        h << "\n";
        h << "!insertmacro MUI_PAGE_WELCOME\n";
        if (a.license_page)
            h << "!insertmacro MUI_PAGE_LICENSE \"" << QuotedPathText(license_file) << "\"\n";
        if (a.components_page)
            h << "!insertmacro MUI_PAGE_COMPONENTS\n";
        if (a.directory_page)
            h << "!insertmacro MUI_PAGE_DIRECTORY\n";
        h << "!insertmacro MUI_PAGE_INSTFILES\n";
        h << "!insertmacro MUI_PAGE_FINISH\n\n";
        // Without an uninstaller there are no uninstall pages.
        if (a.uninstaller)
            h << "!insertmacro MUI_UNPAGE_CONFIRM\n"
              << "!insertmacro MUI_UNPAGE_INSTFILES\n"
              << "\n";
        // The first language listed is the default.
        h << "; Set languages (first is default language)\n";
        for (const wxString& language : a.languages)
            h << "!insertmacro MUI_LANGUAGE \"" << DefineText(language) << "\"\n";
        h << "!insertmacro MUI_RESERVEFILE_LANGDLL\n\n";
        // The language dialog is shown only when there is a choice to make.
        if (a.languages.size() >= 2)
            script.tail << "; On initialization\n"
                        << "Function .onInit\n\n"
                        << "\t!insertmacro MUI_LANGDLL_DISPLAY\n\n"
                        << "FunctionEnd\n\n";
    } else {
        // A classic script has no page macros: each chosen page gets only its text here.
        if (a.license_page)
            h << "LicenseData \"" << QuotedPathText(license_file) << "\"\n"
              << "LicenseText \"If you accept the terms of the agreement, click I Agree to "
                 "continue. You must accept the agreement to install ${APPNAMEANDVERSION}.\"\n\n";
        if (a.components_page)
            h << "ComponentText \"Choose which features of ${APPNAMEANDVERSION} you want to "
                 "install.\"\n\n";
        if (a.directory_page)
            h << "DirText \"Choose the folder in which to install ${APPNAMEANDVERSION}.\"\n\n";
    }
}

} // namespace

// Returns a negative value when a should come first. Characters are compared with ASCII case
// folding, and the higher one goes first; when one string begins the other, the longer goes first.
// Thus "$INSTDIR\App\Data" comes before "$INSTDIR\App", so RMDir empties a child before its
// parent. Names that differ only in case compare as 0.
int CompareDirsDescending(const wxString& a, const wxString& b)
{
    const std::size_t common = std::min(a.length(), b.length());
    for (std::size_t i = 0; i < common; ++i) {
        const auto ca = FoldAsciiCase(a[i]);
        const auto cb = FoldAsciiCase(b[i]);
        if (ca != cb)
            return ca > cb ? -1 : 1;
    }
    if (a.length() == b.length())
        return 0;
    return a.length() > b.length() ? -1 : 1;
}

wxString RelativeToScript(const wxString& path, const wxString& script_path)
{
    // A relative name already means the script's folder to makensis;
    // completing it with this program's working folder would send the file
    // somewhere unrelated to the script.
    if (script_path.empty() || !wxFileName(path).IsAbsolute())
        return path;
    // makensis follows ".." from the real folder of the script, so the two
    // folders are compared with their symbolic links resolved. The file's own
    // name stays: File installs it under that name.
    const fs::path file(std::string(path.fn_str()));
    // Each step that fails keeps the path as given instead of throwing.
    std::error_code error;
    // weakly_canonical resolves the part of the folder that exists and keeps the rest as written.
    const fs::path folder = fs::weakly_canonical(file.parent_path(), error);
    if (error)
        return path;
    // The base is the script's folder, not the script file itself.
    const fs::path base =
        fs::weakly_canonical(fs::path(std::string(script_path.fn_str())).parent_path(), error);
    if (error)
        return path;
    // A file at C:\src\app\lic.txt and a script at C:\src\setup.nsi give the base C:\src and the
    // result "app\lic.txt". An empty result means no relative form exists, for example across
    // different drives, and the absolute path is kept.
    const fs::path relative = (folder / file.filename()).lexically_relative(base);
    if (relative.empty())
        return path;
    // The path is converted back with the file-name conversion, so non-ASCII names survive.
    return wxString(relative.c_str(), *wxConvFileName);
}

// Runs the checks in a fixed order and returns the first message found, or "" when every check
// passes. The section count is clamped from 1, so at least the first section is always checked.
wxString FindAnswersProblem(const OrvikInstallAnswers& a)
{
    const int count = std::clamp(a.section_count, 1, kWizardSectionCount);
    if (a.app_name.empty())
        return "You must enter an Application Name to continue.";

    // A line break would end a quoted string in the middle of its line.
    struct Field {
        const char* name;
        const wxString& value;
    };
    const Field fields[] = {
        {"Application Name", a.app_name},         {"Application Version", a.app_version},
        {"Install Directory", a.install_dir},     {"License File", a.license_file},
        {"Output File", a.output_file},           {"Branding Text", a.branding_text},
        {"Application Executable", a.executable},
    };
    // Line breaks are checked before FindFieldTextProblem, so that this message names the field.
    for (const Field& field : fields)
        if (HasLineBreak(field.value))
            return wxString::Format("The %s must be on one line.", field.name);
    // It names the install folder, the Start menu folder and the shortcuts.
    if (const wxString problem = WindowsNameMessage("Application Name", a.app_name);
        !problem.empty())
        return problem;
    for (const Field& field : fields)
        if (const wxString problem = FindFieldTextProblem(field.name, field.value);
            !problem.empty())
            return problem;

    if (a.install_dir.empty())
        return "You must enter an Install Directory to continue.";
    // Every Delete of the uninstaller starts with it.
    if (const wxString problem = PathNamesMessage("Install Directory", a.install_dir);
        !problem.empty())
        return problem;
    // A license file is needed only when the license page is on.
    if (a.license_page && a.license_file.empty())
        return "You must select a License File to continue.";
    if (a.license_page) {
        const wxString problem = FindLicenseFileProblem(a.license_file);
        if (!problem.empty())
            return problem;
    }
    if (a.output_file.empty())
        return "You must specify an Output File to continue.";
    // Modern UI writes one MUI_LANGUAGE for each language, and it needs at least one.
    if (a.modern_ui && a.languages.empty())
        return "You must select at least one language to continue.";
    if (a.exec_page && a.executable.empty())
        return "You must select an Application Executable to continue.";

    // Becomes true as soon as any checked section has a file or a shortcut.
    bool anything = false;
    for (int i = 0; i < count; ++i) {
        const OrvikInstallSection& s = a.sections[i];
        anything = anything || !s.files.empty() || !s.links.empty();
        // Collects every text of the section for the checks below. installed_paths are checked
        // separately.
        wxArrayString texts = s.outpaths;
        for (const wxString& text : {s.title, s.description})
            texts.Add(text);
        for (const wxArrayString* list : {&s.files, &s.links, &s.targets})
            for (const wxString& text : *list)
                texts.Add(text);
        // The title may hold the break itself, so CommentText flattens it for the message.
        for (const wxString& text : texts)
            if (HasLineBreak(text))
                return wxString::Format("The component section '%s' holds a line break.",
                                        CommentText(s.title));
        const Field section_fields[] = {{"Component Title", s.title},
                                        {"Component Description", s.description}};
        for (const Field& field : section_fields)
            if (const wxString problem = FindFieldTextProblem(field.name, field.value);
                !problem.empty())
                return problem;
        for (const wxString& text : texts)
            if (const wxString problem = FindFieldTextProblem(
                    wxString::Format("path '%s' of the component section '%s'", text, s.title),
                    text);
                !problem.empty())
                return problem;
        // An outpath is accepted only when NormalizeOutpath returns it unchanged. Surrounding
        // blanks or a '/' would change it, and the function's own message is used when it gives
        // one.
        for (const wxString& outpath : s.outpaths) {
            if (outpath.empty() || outpath == "\\")
                return wxString::Format("A file of the component section '%s' has no Outpath, "
                                        "the folder it is installed into.",
                                        s.title);
            wxString problem;
            if (NormalizeOutpath(outpath, &problem) != outpath)
                return problem.empty() ? wxString::Format("The Outpath '%s' of the component "
                                                          "section '%s' has blanks around it "
                                                          "or a '/'.",
                                                          outpath, s.title)
                                       : problem;
        }
        // makensis reads a backslash as a folder separator, also in a name
        // of this machine.
        for (const wxString& file : s.files)
            if (file.Contains("\\"))
                return wxString::Format("The file '%s' of the component section '%s' has a "
                                        "backslash in its name, which makensis takes for a "
                                        "folder separator.",
                                        file, s.title);
        // installed_paths are the paths the uninstaller later deletes, so they must be valid
        // Windows names.
        for (const wxString& path : s.installed_paths)
            if (const wxUniChar c = FindForbiddenPathChar(path); c != 0)
                return wxString::Format("The file '%s' of the component section '%s' holds %s, "
                                        "which Windows does not allow in file names.",
                                        path, s.title, DescribeNameChar(c));
        for (const wxString& link : s.links)
            if (const wxUniChar c = FindForbiddenPathChar(link); c != 0)
                return wxString::Format("The shortcut '%s' holds %s, which Windows does not "
                                        "allow in file names.",
                                        link, DescribeNameChar(c));
        for (const wxString& path : s.installed_paths)
            if (const wxString problem = PathNamesMessage(
                    wxString::Format("file '%s' of the component section '%s'", path, s.title),
                    path);
                !problem.empty())
                return problem;
        for (const wxString& link : s.links)
            if (const wxString problem =
                    PathNamesMessage(wxString::Format("shortcut '%s'", link), link);
                !problem.empty())
                return problem;
        // Only sections with content are checked, because Generate writes only those as Section
        // blocks.
        if ((!s.files.empty() || !s.links.empty()) && IsUninstallerSectionTitle(s.title))
            return UninstallerTitleMessage("component section title", s.title);
    }
    if (!anything)
        return "The installer has nothing to install.\n\nAdd files to a component section, or "
               "a shortcut, before you finish.";

    // A shortcut to a file the installer does not install would point at
    // nothing on the end user's machine.
    wxArrayString installed;
    // Installed paths are gathered from every section first, so a shortcut may point at a file of
    // another section.
    for (int i = 0; i < count; ++i)
        WX_APPEND_ARRAY(installed, a.sections[i].installed_paths);
    // The uninstaller counts as installed, so a shortcut to it is accepted.
    if (a.uninstaller)
        installed.Add(kWizardUninstallerPath);
    for (int i = 0; i < count; ++i) {
        const OrvikInstallSection& s = a.sections[i];
        for (std::size_t l = 0; l < s.links.size(); ++l) {
            const wxString target = Item(s.targets, l);
            // The match ignores case, as Windows file names do.
            const bool found =
                std::any_of(installed.begin(), installed.end(),
                            [&](const wxString& p) { return p.CmpNoCase(target) == 0; });
            if (!found)
                return wxString::Format("The shortcut '%s' points to '%s', which the installer "
                                        "does not install.\n\nRemove the shortcut, or add the "
                                        "file.",
                                        s.links[l], target);
        }
    }
    return wxString();
}

// Any "${" or "$%" is refused first. After that only an absolute path to an existing file passes,
// so a relative name is refused even when it exists next to this program.
wxString FindLicenseFileProblem(const wxString& path)
{
    // The Modern UI hands the path on through its own defines, each read
    // again: no form of "${" or "$%" survives them all.
    if (path.Contains("${") || path.Contains("$%"))
        return wxString::Format("The License File '%s' holds \"${\" or \"$%%\", which makensis "
                                "would read as the start of a define or an environment "
                                "variable.\n\nRename the file, or choose one in another folder.",
                                path);
    if (wxFileName(path).IsAbsolute() && wxFileName::FileExists(path))
        return wxString();
    return wxString::Format("The License File '%s' was not found.\n\nChoose it with "
                            "'Browse...', or type its full path.",
                            path);
}

// A folder is recorded once, whatever its case and with or without one closing backslash:
// "$INSTDIR\App\" and "$instdir\app" count as one, and the first spelling is kept.
void OrvikScriptGenerator::RecordUninstallDir(const wxString& folder)
{
    const wxString bare = WithoutClosingBackslash(folder);
    for (const wxString& held : m_uninstallDirs) {
        if (WithoutClosingBackslash(held).CmpNoCase(bare) == 0)
            return;
    }
    m_uninstallDirs.Add(folder);
}

// Climbs through the parents before recording the folder itself. "$INSTDIR\App\Data\" records
// "$INSTDIR\", then "$INSTDIR\App\", then "$INSTDIR\App\Data\". A folder in the root list stops
// the climb and is not recorded.
void OrvikScriptGenerator::AddUninstallDir(const wxString& folder)
{
    if (IsRootFolder(folder))
        return;
    if (folder.Freq('\\') >= 2) {
        // The closing character is dropped first so that rfind finds the separator before the last
        // name.
        wxString parent = folder.Left(folder.length() - 1);
        parent = parent.Left(parent.rfind('\\')) + "\\";
        AddUninstallDir(parent);
    }
    RecordUninstallDir(folder);
}

// Records every level below the first part: "$SMPROGRAMS\App\Tools" records "$SMPROGRAMS\App" and
// "$SMPROGRAMS\App\Tools". The first part, the shortcut root, is never recorded.
void OrvikScriptGenerator::AddShortcutDir(const wxString& folder)
{
    const wxArrayString parts = wxSplit(WithoutClosingBackslash(folder), '\\', '\0');
    wxString level = parts.empty() ? wxString() : parts[0];
    for (std::size_t i = 1; i < parts.size(); ++i) {
        level << "\\" << parts[i];
        RecordUninstallDir(level);
    }
}

// Builds the whole script from answers that FindAnswersProblem has checked. m_uninstallDirs fills
// as sections are written and is read by the uninstall section, so the section loop must run
// before it.
OrvikGeneratedScript OrvikScriptGenerator::Generate(const OrvikInstallAnswers& a,
                                                    const wxString& script_path)
{
    OrvikGeneratedScript script;
    script.head = "; Script generated with the Orvik Install Wizard\n\n";
    // Cleared so that folders from an earlier call do not reach this uninstaller.
    m_uninstallDirs.clear();

    const int count = std::clamp(a.section_count, 0, kWizardSectionCount);
    const wxString license_file = RelativeToScript(a.license_file, script_path);
    const wxString output_file = RelativeToScript(a.output_file, script_path);
    WriteHead(a, license_file, output_file, script);

    wxString& b = script.body;
    std::vector<wxString> written_links;
    std::vector<int> written_sections;

    for (int i = 0; i < count; ++i) {
        const OrvikInstallSection& s = a.sections[i];
        // An empty section writes no Section block, so it gets no ${SectionN} and no description.
        if (s.files.empty() && s.links.empty())
            continue;
        written_sections.push_back(i);
        b << "Section \"" << Text(s.title) << "\"";
        if (a.modern_ui)
            b << wxString::Format(" Section%d", i + 1);
        b << "\n\n";
        b << "\t; Set Section properties\n";
        if (s.read_only)
            b << "\tSectionIn RO\n";
        // No mode chosen: the mode of the section before holds.
        if (!s.overwrite.empty())
            b << "\tSetOverwrite " << s.overwrite << "\n";
        b << "\n";
        b << "\t; Set Section Files and Shortcuts\n";

        wxString previous_outpath;
        for (std::size_t k = 0; k < s.files.size(); ++k) {
            const wxString outpath = Item(s.outpaths, k);
            // SetOutPath is written only when the outpath differs from the one of the file before.
            // The first file always gets one.
            if (k == 0 || outpath != previous_outpath) {
                // Only folders under the install folder are queued for RMDir.
                if (UnderInstallDir(outpath))
                    AddUninstallDir(outpath);
                b << "\tSetOutPath \"" << Esc(outpath) << "\"\n";
            }
            previous_outpath = outpath;
            b << "\tFile \"" << QuotedPathText(RelativeToScript(s.files[k], script_path)) << "\"\n";
        }
        // Each section makes the folders of its own links: the end user may
        // leave out any other section.
        std::vector<wxString> created;
        // A folder is created once per section, with case ignored. A root such as $DESKTOP, or a
        // link with no folder at all, gets no CreateDirectory.
        for (std::size_t l = 0; l < s.links.size(); ++l) {
            const wxString folder = LinkFolder(s.links[l]);
            const bool made = std::any_of(created.begin(), created.end(), [&](const wxString& c) {
                return c.CmpNoCase(folder) == 0;
            });
            if (!folder.empty() && !IsShortcutRoot(folder) && !made) {
                created.push_back(folder);
                b << "\tCreateDirectory \"" << Esc(folder) << "\"\n";
                AddShortcutDir(folder);
            }
            b << "\tCreateShortCut \"" << Esc(s.links[l]) << "\" \"" << Esc(Item(s.targets, l))
              << "\"\n";
            // Kept so that the uninstaller deletes exactly the shortcuts written here.
            written_links.push_back(s.links[l]);
        }
        b << "\nSectionEnd\n\n";
    }

    // The leading "-" hides the section from the components page. It is needed for the
    // uninstaller, or for the classic run prompt, which has no finish page to offer the run.
    if (a.uninstaller || (a.exec_page && !a.modern_ui)) {
        b << "Section -FinishSection\n\n";
        if (a.uninstaller) {
            for (const RegistryValue& value : kRegistryValues)
                b << "\tWriteRegStr HKLM \"" << value.key << "\" \"" << value.name << "\" \""
                  << value.data << "\"\n";
            b << "\tWriteUninstaller \"$INSTDIR\\uninstall.exe\"\n\n";
        }
        if (a.exec_page && !a.modern_ui) {
            b << "\tMessageBox MB_YESNO \"Would you like to run ${APPNAMEANDVERSION}?\" IDNO "
                 "NoRun\n";
            // Exec takes a command line: the path is quoted inside it.
            b << "\t\tExec '\"" << NsisStringText(RunPath(a.executable), false, '\'') << "\"'\n";
            b << "\tNoRun:\n\n";
        }
        b << "SectionEnd\n\n";
    }

    // Only written sections define ${SectionN}; the descriptions are shown by
    // the components page.
    if (a.modern_ui && a.components_page && !written_sections.empty()) {
        b << "; Modern install component descriptions\n";
        b << "!insertmacro MUI_FUNCTION_DESCRIPTION_BEGIN\n";
        for (int i : written_sections)
            b << wxString::Format("\t!insertmacro MUI_DESCRIPTION_TEXT ${Section%d} \"", i + 1)
              << DefineText(a.sections[i].description) << "\"\n";
        b << "!insertmacro MUI_FUNCTION_DESCRIPTION_END\n\n";
    }

    // The uninstaller removes registry values, itself, the shortcuts, the installed files and then
    // the folders, in that order, so each folder is empty when RMDir reaches it.
    if (a.uninstaller) {
        b << ";Uninstall section\n";
        b << "Section Uninstall\n\n";
        b << "\t;Remove from registry...\n";
        // Only what the installer wrote: a key of the same name may hold
        // more, another program's values or sub-keys among them.
        for (const RegistryValue& value : kRegistryValues)
            b << "\tDeleteRegValue HKLM \"" << value.key << "\" \"" << value.name << "\"\n";
        // The Uninstall key comes first. /ifempty keeps either key when anything else is left in
        // it.
        for (const char* key : {kUninstallKey, kAppKey})
            b << "\tDeleteRegKey /ifempty HKLM \"" << key << "\"\n";
        b << "\n";
        b << "\t; Delete self\n";
        b << "\tDelete \"" << kWizardUninstallerPath << "\"\n\n";
        b << "\t; Delete Shortcuts\n";
        for (const wxString& link : written_links)
            if (MayRemove(link))
                b << "\tDelete \"" << Esc(link) << "\"\n";
        b << "\n";
        // Files are listed per section, with the section title as a comment line.
        for (int i = 0; i < count; ++i) {
            const OrvikInstallSection& s = a.sections[i];
            if (s.installed_paths.empty())
                continue;
            b << "\t; Clean up " << CommentText(s.title) << "\n";
            for (const wxString& path : s.installed_paths)
                if (MayRemove(path))
                    b << "\tDelete \"" << Esc(path) << "\"\n";
            b << "\n";
        }
        std::vector<wxString> dirs(m_uninstallDirs.begin(), m_uninstallDirs.end());
        // stable_sort keeps the recorded order for names that compare equal, and deeper folders
        // sort before their parents.
        std::stable_sort(dirs.begin(), dirs.end(), [](const wxString& x, const wxString& y) {
            return CompareDirsDescending(x, y) < 0;
        });
        if (!dirs.empty()) {
            b << "\t; Remove remaining directories\n";
            for (const wxString& dir : dirs)
                if (MayRemove(dir))
                    b << "\tRMDir \"" << Esc(dir) << "\"\n";
        }
        b << "\nSectionEnd\n\n";
        // Modern UI asks through MUI_UNPAGE_CONFIRM, and a classic script asks here, aborting on
        // No.
        if (!a.modern_ui)
            b << "Function un.onInit\n\n"
              << "\tMessageBox MB_YESNO|MB_DEFBUTTON2|MB_ICONQUESTION \"Remove "
                 "${APPNAMEANDVERSION} and all of its components?\" IDYES DoUninstall\n"
              << "\t\tAbort\n"
              << "\tDoUninstall:\n\n"
              << "FunctionEnd\n\n";
    }
    // Cleared again so that a later call starts with no folders recorded.
    m_uninstallDirs.clear();

    if (!a.branding_text.empty())
        script.tail << "BrandingText \"" << Text(a.branding_text) << "\"\n\n";
    // The tail ends the script after any .onInit written by WriteHead and after the BrandingText.
    script.tail << "; eof";
    return script;
}
