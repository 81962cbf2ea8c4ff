#include "wizard/script_generator.h"

#include <wx/filename.h>

#include <algorithm>
#include <vector>

namespace {

// A double quote inside a value would end the script's quoted string early
// and leave the rest of the value outside it; NSIS writes one as $\".
wxString Esc(const wxString& value)
{
    wxString out = value;
    out.Replace("\"", "$\\\"");
    return out;
}

// The pages keep their lists parallel; a short list reads as "".
wxString Item(const wxArrayString& list, std::size_t index)
{
    return index < list.size() ? list[index] : wxString();
}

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

wxUniChar::value_type FoldAsciiCase(wxUniChar c)
{
    const wxUniChar::value_type v = c.GetValue();
    return (v >= 'A' && v <= 'Z') ? v + ('a' - 'A') : v;
}

void WriteHead(const OrvikInstallAnswers& a, const wxString& license_file,
               const wxString& output_file, OrvikGeneratedScript& script)
{
    wxString& h = script.head;
    h << "; Define your application name\n";
    h << "!define APPNAME \"" << Esc(a.app_name) << "\"\n";
    h << "!define APPNAMEANDVERSION \"" << Esc(a.app_name);
    if (!a.app_version.empty())
        h << " " << Esc(a.app_version);
    h << "\"\n\n";

    h << "; Main Install settings\n";
    h << "Name \"${APPNAMEANDVERSION}\"\n";
    h << "InstallDir \"" << Esc(a.install_dir) << "\"\n";
    if (a.uninstaller)
        h << "InstallDirRegKey HKLM \"Software\\${APPNAME}\" \"\"\n";
    h << "OutFile \"" << Esc(output_file) << "\"\n";
    h << "\n";

    if (a.compressor == "Auto") {
        // NSIS picks its own default.
    } else if (a.compressor == "Off") {
        h << "; Do not use compression\n"
          << "SetCompress off\n\n";
    } else {
        h << "; Use compression\n"
          << "SetCompressor " << a.compressor << "\n\n";
    }

    if (a.modern_ui) {
        h << "; Modern interface settings\n";
        h << "!include \"MUI.nsh\"\n\n";
        h << "!define MUI_ABORTWARNING\n";
        if (a.exec_page)
            h << "!define MUI_FINISHPAGE_RUN \"" << Esc(a.executable) << "\"\n";
        h << "\n";
        h << "!insertmacro MUI_PAGE_WELCOME\n";
        if (a.license_page)
            h << "!insertmacro MUI_PAGE_LICENSE \"" << Esc(license_file) << "\"\n";
        if (a.components_page)
            h << "!insertmacro MUI_PAGE_COMPONENTS\n";
        if (a.directory_page)
            h << "!insertmacro MUI_PAGE_DIRECTORY\n";
        h << "!insertmacro MUI_PAGE_INSTFILES\n";
        h << "!insertmacro MUI_PAGE_FINISH\n\n";
        if (a.uninstaller)
            h << "!insertmacro MUI_UNPAGE_CONFIRM\n"
              << "!insertmacro MUI_UNPAGE_INSTFILES\n"
              << "\n";
        h << "; Set languages (first is default language)\n";
        for (const wxString& language : a.languages)
            h << "!insertmacro MUI_LANGUAGE \"" << Esc(language) << "\"\n";
        h << "!insertmacro MUI_RESERVEFILE_LANGDLL\n\n";
        if (a.languages.size() >= 2)
            script.tail << "; On initialization\n"
                        << "Function .onInit\n\n"
                        << "\t!insertmacro MUI_LANGDLL_DISPLAY\n\n"
                        << "FunctionEnd\n\n";
    } else {
        if (a.license_page)
            h << "LicenseData \"" << Esc(license_file) << "\"\n"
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
    wxFileName name;
    name.Assign(path);
    // The base is the script's folder, not the script file itself.
    name.MakeRelativeTo(wxFileName(script_path).GetPath());
    return name.GetFullPath();
}

void OrvikScriptGenerator::AddUninstallDir(const wxString& folder)
{
    if (IsRootFolder(folder))
        return;
    if (folder.Freq('\\') >= 2) {
        wxString parent = folder.Left(folder.length() - 1);
        parent = parent.Left(parent.rfind('\\')) + "\\";
        AddUninstallDir(parent);
    }
    for (const wxString& held : m_uninstallDirs) {
        if (held.CmpNoCase(folder) == 0)
            return;
    }
    m_uninstallDirs.Add(folder);
}

OrvikGeneratedScript OrvikScriptGenerator::Generate(const OrvikInstallAnswers& a,
                                                    const wxString& script_path)
{
    OrvikGeneratedScript script;
    script.head = "; Script generated with the Orvik Install Wizard\n\n";
    m_uninstallDirs.clear();

    const int count = std::clamp(a.section_count, 0, kWizardSectionCount);
    const wxString license_file = RelativeToScript(a.license_file, script_path);
    const wxString output_file = RelativeToScript(a.output_file, script_path);
    WriteHead(a, license_file, output_file, script);

    wxString& b = script.body;
    const wxString menu_folder = "$SMPROGRAMS\\" + a.app_name;
    bool directory_written = false;
    std::vector<wxString> written_links;

    for (int i = 0; i < count; ++i) {
        const OrvikInstallSection& s = a.sections[i];
        if (s.files.empty() && s.links.empty())
            continue;
        b << "Section \"" << Esc(s.title) << "\"";
        if (a.modern_ui)
            b << wxString::Format(" Section%d", i + 1);
        b << "\n\n";
        b << "\t; Set Section properties\n";
        if (s.read_only)
            b << "\tSectionIn RO\n";
        b << "\tSetOverwrite " << s.overwrite << "\n\n";
        b << "\t; Set Section Files and Shortcuts\n";

        wxString previous_outpath;
        for (std::size_t k = 0; k < s.files.size(); ++k) {
            const wxString outpath = Item(s.outpaths, k);
            if (outpath != previous_outpath) {
                AddUninstallDir(outpath);
                b << "\tSetOutPath \"" << Esc(outpath) << "\"\n";
            }
            previous_outpath = outpath;
            b << "\tFile \"" << Esc(RelativeToScript(s.files[k], script_path)) << "\"\n";
        }
        for (std::size_t l = 0; l < s.links.size(); ++l) {
            if (!directory_written && s.links[l].Contains(menu_folder)) {
                directory_written = true;
                b << "\tCreateDirectory \"" << Esc(menu_folder) << "\"\n";
                AddUninstallDir(menu_folder);
            }
            b << "\tCreateShortCut \"" << Esc(s.links[l]) << "\" \"" << Esc(Item(s.targets, l))
              << "\"\n";
            written_links.push_back(s.links[l]);
        }
        b << "\nSectionEnd\n\n";
    }

    if (a.uninstaller || (a.exec_page && !a.modern_ui)) {
        b << "Section -FinishSection\n\n";
        if (a.uninstaller) {
            b << "\tWriteRegStr HKLM \"Software\\${APPNAME}\" \"\" \"$INSTDIR\"\n";
            b << "\tWriteRegStr HKLM "
                 "\"Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\${APPNAME}\" "
                 "\"DisplayName\" \"${APPNAME}\"\n";
            b << "\tWriteRegStr HKLM "
                 "\"Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\${APPNAME}\" "
                 "\"UninstallString\" \"$INSTDIR\\uninstall.exe\"\n";
            b << "\tWriteUninstaller \"$INSTDIR\\uninstall.exe\"\n\n";
        }
        if (a.exec_page && !a.modern_ui) {
            b << "\tMessageBox MB_YESNO \"Would you like to run ${APPNAMEANDVERSION}?\" IDNO "
                 "NoRun\n";
            if (a.executable.Contains("$INSTDIR"))
                b << "\t\tExec \"" << Esc(a.executable) << "\"\n";
            else
                b << "\t\tExec \"$INSTDIR\\" << Esc(a.executable) << "\"\n";
            b << "\tNoRun:\n\n";
        }
        b << "SectionEnd\n\n";
    }

    if (a.modern_ui) {
        b << "; Modern install component descriptions\n";
        b << "!insertmacro MUI_FUNCTION_DESCRIPTION_BEGIN\n";
        for (int i = 0; i < count; ++i)
            b << wxString::Format("\t!insertmacro MUI_DESCRIPTION_TEXT ${Section%d} \"", i + 1)
              << Esc(a.sections[i].description) << "\"\n";
        b << "!insertmacro MUI_FUNCTION_DESCRIPTION_END\n\n";
    }

    if (a.uninstaller) {
        b << ";Uninstall section\n";
        b << "Section Uninstall\n\n";
        b << "\t;Remove from registry...\n";
        b << "\tDeleteRegKey HKLM "
             "\"Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\${APPNAME}\"\n";
        b << "\tDeleteRegKey HKLM \"SOFTWARE\\${APPNAME}\"\n\n";
        b << "\t; Delete self\n";
        b << "\tDelete \"$INSTDIR\\uninstall.exe\"\n\n";
        b << "\t; Delete Shortcuts\n";
        for (const wxString& link : written_links)
            b << "\tDelete \"" << Esc(link) << "\"\n";
        b << "\n";
        for (int i = 0; i < count; ++i) {
            const OrvikInstallSection& s = a.sections[i];
            if (s.installed_paths.empty())
                continue;
            b << "\t; Clean up " << s.title << "\n";
            for (const wxString& path : s.installed_paths)
                b << "\tDelete \"" << Esc(path) << "\"\n";
            b << "\n";
        }
        std::vector<wxString> dirs(m_uninstallDirs.begin(), m_uninstallDirs.end());
        std::stable_sort(dirs.begin(), dirs.end(), [](const wxString& x, const wxString& y) {
            return CompareDirsDescending(x, y) < 0;
        });
        if (!dirs.empty()) {
            b << "\t; Remove remaining directories\n";
            for (const wxString& dir : dirs)
                b << "\tRMDir \"" << Esc(dir) << "\"\n";
        }
        b << "\nSectionEnd\n\n";
        if (!a.modern_ui)
            b << "Function un.onInit\n\n"
              << "\tMessageBox MB_YESNO|MB_DEFBUTTON2|MB_ICONQUESTION \"Remove "
                 "${APPNAMEANDVERSION} and all of its components?\" IDYES DoUninstall\n"
              << "\t\tAbort\n"
              << "\tDoUninstall:\n\n"
              << "FunctionEnd\n\n";
    }
    m_uninstallDirs.clear();

    if (!a.branding_text.empty())
        script.tail << "BrandingText \"" << Esc(a.branding_text) << "\"\n\n";
    script.tail << "; eof";
    return script;
}
