// The install wizard's remembered answers (general, application and options
// pages) in wizard.ini below the per-user application-data folder. The
// components and shortcuts pages are not remembered.
#pragma once

#include "wizard/install_answers.h"

#include <wx/arrstr.h>
#include <wx/string.h>

#include <optional>

// What the file holds; a key or section that is missing stays empty, and
// the page control it belongs to keeps the page's own default.
struct OrvikWizardSettings {
    // [Page1]; a check box is checked only when its value reads as 1.
    std::optional<bool> modern_ui;
    std::optional<bool> add_uninstaller;
    std::optional<bool> license_page;
    std::optional<bool> select_components_page;
    std::optional<bool> app_dir_page;
    std::optional<bool> exec_app_page;
    std::optional<int> num_components; // for the spin control, which clamps it
    std::optional<wxString> app_name;
    // [Page2]
    std::optional<wxString> app_version;
    std::optional<wxString> install_dir;
    std::optional<wxString> license_file;
    std::optional<wxString> output_file;
    std::optional<wxString> branding_text;
    // [Page4]. The executable becomes the choice's only entry, selected; the
    // compressor is selected by its text when the choice has it; each
    // language found in the list is added to the page's selection, which
    // nothing deselects. Empty pieces are left out.
    std::optional<wxString> app_executable;
    std::optional<wxString> compressor;
    std::optional<wxArrayString> languages;

    bool operator==(const OrvikWizardSettings&) const = default;
};

// <application-data folder>/Orvik Lum/wizard.ini; "" when the data folder
// cannot be determined.
wxString WizardSettingsPath();

// A missing, unreadable or damaged file gives empty settings.
OrvikWizardSettings LoadWizardSettings();
OrvikWizardSettings LoadWizardSettingsFrom(const wxString& path);

// Replaces the whole file with the answers of pages 1, 2 and 4. On failure
// error holds the message for the message box.
bool SaveWizardSettings(const OrvikInstallAnswers& answers, wxString& error);
bool SaveWizardSettingsTo(const wxString& path, const OrvikInstallAnswers& answers,
                          wxString& error);
