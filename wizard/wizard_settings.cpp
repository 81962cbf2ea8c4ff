/*
 * Reads and writes the wizard's remembered answers as an ini file with the sections Page1, Page2
 * and Page4. Loading selects each section that exists and fills only the keys it finds, so
 * anything absent stays empty. Saving builds all three sections from the answers in a fresh file
 * object and writes it with SaveAs. Text travels as UTF-8 both ways, and check boxes are stored as
 * 0 or 1.
 */
#include "wizard/wizard_settings.h"

#include "common/ini_file.h"
#include "common/string_utils.h"
#include "platform/folders.h"

#include <wx/filename.h>

#include <string>

namespace {

// UTF-8 bytes, the form every text value is written in and the form ReadText decodes back with
// FromUTF8.
std::string Bytes(const wxString& text)
{
    return std::string(text.utf8_str());
}

// GetValue is read only after FindKey has found the key; a missing key gives nullopt so the page
// keeps its own default.
std::optional<wxString> ReadText(OrvikIniSection& section, const char* key)
{
    if (!section.FindKey(key))
        return std::nullopt;
    return wxString::FromUTF8(section.GetValue());
}

std::optional<int> ReadInt(OrvikIniSection& section, const char* key)
{
    if (!section.FindKey(key))
        return std::nullopt;
    return section.GetIntValue();
}

// Only exactly 1 counts as checked: 0, 2 or -1 all give false rather than nullopt.
std::optional<bool> ReadCheck(OrvikIniSection& section, const char* key)
{
    const std::optional<int> value = ReadInt(section, key);
    if (!value)
        return std::nullopt;
    return *value == 1;
}

} // namespace

wxString WizardSettingsPath()
{
    const wxString data = AppDataFolder();
    if (data.empty())
        return wxString();
    // The file name is set first and AppendDir puts the subfolder between, giving <data>/Orvik
    // Lum/wizard.ini.
    wxFileName path(data, "wizard.ini");
    path.AppendDir("Orvik Lum");
    return path.GetFullPath();
}

OrvikWizardSettings LoadWizardSettings()
{
    const wxString path = WizardSettingsPath();
    return path.empty() ? OrvikWizardSettings() : LoadWizardSettingsFrom(path);
}

OrvikWizardSettings LoadWizardSettingsFrom(const wxString& path)
{
    OrvikWizardSettings settings;
    // Returns the all-empty settings without opening the ini file.
    if (!wxFileName::FileExists(path))
        return settings;
    OrvikIniFile file(std::string(path.fn_str()));

    if (file.SelectSection("Page1")) {
        OrvikIniSection page = file.GetSection();
        settings.modern_ui = ReadCheck(page, "ModernUI");
        settings.add_uninstaller = ReadCheck(page, "AddUninstaller");
        settings.license_page = ReadCheck(page, "LicensePage");
        settings.select_components_page = ReadCheck(page, "SelectComponentsPage");
        settings.app_dir_page = ReadCheck(page, "AppDirPage");
        settings.exec_app_page = ReadCheck(page, "ExecAppPage");
        settings.num_components = ReadInt(page, "NumComponents");
        settings.app_name = ReadText(page, "AppName");
    }
    if (file.SelectSection("Page2")) {
        OrvikIniSection page = file.GetSection();
        settings.app_version = ReadText(page, "AppVersion");
        settings.install_dir = ReadText(page, "InstallDir");
        settings.license_file = ReadText(page, "LicenseFile");
        settings.output_file = ReadText(page, "OutputFile");
        settings.branding_text = ReadText(page, "BrandingText");
    }
    if (file.SelectSection("Page4")) {
        OrvikIniSection page = file.GetSection();
        settings.app_executable = ReadText(page, "AppExecutable");
        settings.compressor = ReadText(page, "Compressor");
        // A present key always sets languages: "en;;de;" gives en and de, and an empty value gives
        // an empty array rather than nullopt.
        if (const std::optional<wxString> value = ReadText(page, "Languages")) {
            wxArrayString languages;
            for (const wxString& piece : SplitString(*value, ";")) {
                if (!piece.empty())
                    languages.Add(piece);
            }
            settings.languages = languages;
        }
    }
    file.Close();
    return settings;
}

bool SaveWizardSettings(const OrvikInstallAnswers& answers, wxString& error)
{
    const wxString path = WizardSettingsPath();
    if (path.empty()) {
        // With no data folder there is no full path to show, so only the file name goes into the
        // message.
        error = wxString::Format("Unable to write wizard settings to '%s'", "wizard.ini");
        return false;
    }
    return SaveWizardSettingsTo(path, answers, error);
}

bool SaveWizardSettingsTo(const wxString& path, const OrvikInstallAnswers& answers, wxString& error)
{
    // A failure here shows up as the failed write below.
    EnsurePrivateFolder(wxFileName(path).GetPath());

    OrvikIniFile file;
    OrvikIniSection page1(std::string("Page1"), std::string());
    page1.SetValue("ModernUI", answers.modern_ui ? 1 : 0);
    page1.SetValue("AddUninstaller", answers.uninstaller ? 1 : 0);
    page1.SetValue("LicensePage", answers.license_page ? 1 : 0);
    page1.SetValue("SelectComponentsPage", answers.components_page ? 1 : 0);
    page1.SetValue("AppDirPage", answers.directory_page ? 1 : 0);
    page1.SetValue("ExecAppPage", answers.exec_page ? 1 : 0);
    // Written unclamped; on loading, the spin control clamps it.
    page1.SetValue("NumComponents", answers.section_count);
    page1.SetValue("AppName", Bytes(answers.app_name));

    OrvikIniSection page2(std::string("Page2"), std::string());
    page2.SetValue("AppVersion", Bytes(answers.app_version));
    page2.SetValue("InstallDir", Bytes(answers.install_dir));
    page2.SetValue("LicenseFile", Bytes(answers.license_file));
    page2.SetValue("OutputFile", Bytes(answers.output_file));
    page2.SetValue("BrandingText", Bytes(answers.branding_text));

    OrvikIniSection page4(std::string("Page4"), std::string());
    // An installed path is never empty, so "" means no entry was selected.
    if (!answers.executable.empty())
        page4.SetValue("AppExecutable", Bytes(answers.executable));
    page4.SetValue("Compressor", Bytes(answers.compressor));
    // Every language is followed by ";", so en and de become "en;de;"; the loader drops the
    // trailing empty piece.
    wxString languages;
    for (const wxString& language : answers.languages)
        languages << language << ";";
    page4.SetValue("Languages", Bytes(languages));

    file.AddSection(page1, false);
    file.AddSection(page2, false);
    file.AddSection(page4, false);
    std::string reason;
    // The reason SaveAs reports is UTF-8 and goes below the path in the message box text.
    if (!file.SaveAs(std::string(path.fn_str()), &reason)) {
        error = wxString::Format("Unable to write wizard settings to '%s'\n\n%s", path,
                                 wxString::FromUTF8(reason));
        return false;
    }
    return true;
}
