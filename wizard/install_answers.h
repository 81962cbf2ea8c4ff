// The answers of the five install wizard pages as one plain record: the pages
// fill it once the wizard has finished, the script generator and the wizard
// settings file read it.
#pragma once

#include <wx/arrstr.h>
#include <wx/string.h>

#include <array>

// The components page keeps a fixed store of sections; the first
// section_count of them are in use.
inline constexpr int kWizardSectionCount = 12;
inline const wxString kWizardDefaultLanguage = "English";
// Where the generated installer writes its uninstaller.
inline const wxString kWizardUninstallerPath = "$INSTDIR\\uninstall.exe";

struct OrvikInstallSection {
    wxString title;
    wxString description;
    wxString overwrite = "on"; // "on", "off", "try", "ifnewer", "ifdiff" or "lastused"
    bool read_only = false;
    // Parallel lists, one entry per file. Outpaths end in a backslash.
    wxArrayString files;
    wxArrayString outpaths;
    wxArrayString installed_paths;
    // Parallel lists from the shortcuts page, one entry per shortcut.
    wxArrayString links;
    wxArrayString targets;
};

struct OrvikInstallAnswers {
    // General page; the defaults are those of freshly built pages.
    wxString app_name;
    bool modern_ui = false;
    bool uninstaller = false;
    bool license_page = false;
    bool components_page = false;
    bool directory_page = false;
    bool exec_page = false;
    int section_count = 1;
    // Application page.
    wxString app_version;
    wxString install_dir;
    wxString license_file;
    wxString output_file = "OutFile.exe";
    wxString branding_text;
    // Options page: "" when the choice has no selection.
    wxString executable;
    wxString compressor = "Auto";
    // The selected entries, in list order.
    wxArrayString languages = wxArrayString(1, &kWizardDefaultLanguage);
    // Components and shortcuts pages.
    std::array<OrvikInstallSection, kWizardSectionCount> sections;
};
