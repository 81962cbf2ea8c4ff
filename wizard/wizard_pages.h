// The five pages of the install wizard. They are plain holders of controls
// and answers; the wizard (install_wizard.h) moves values between them.
#pragma once

#include "wizard/folder_walk.h"
#include "wizard/install_answers.h"

#include <wx/arrstr.h>
#include <wx/string.h>
#include <wx/wizard.h>

#include <array>
#include <vector>

class OrvikPathChoice;
class wxButton;
class wxCheckBox;
class wxChoice;
class wxListBox;
class wxListCtrl;
class wxMouseEvent;
class wxSpinCtrl;
class wxStaticText;
class wxTextCtrl;

// Control ids the pages share with their event tables.
enum {
    ID_WIZARD_VERSION_LABEL = 100,
    ID_WIZARD_VERSION_TEXT = 101,
    ID_WIZARD_LICENSE_LABEL = 103,
    ID_WIZARD_LICENSE_TEXT = 104,
    ID_WIZARD_LICENSE_BROWSE = 105,
    ID_WIZARD_OUTPUT_BROWSE = 106,
    ID_WIZARD_COMPONENT_SECTION = 110,
    ID_WIZARD_EDIT_SECTION = 112,
    ID_WIZARD_ADD_FILES = 114,
    ID_WIZARD_REMOVE_FILES = 116,
    ID_WIZARD_SHORTCUT_SECTION = 117,
    ID_WIZARD_ADD_SHORTCUT = 118,
    ID_WIZARD_REMOVE_SHORTCUTS = 119,
};

class OrvikWizardGeneralPage : public wxWizardPageSimple {
public:
    explicit OrvikWizardGeneralPage(wxWizard* parent);

    // The spin control's value kept within the sections the pages hold.
    int GetSectionCount() const;

    wxTextCtrl* m_nameText = nullptr;
    wxCheckBox* m_modernUiCheck = nullptr;
    wxCheckBox* m_uninstallerCheck = nullptr;
    wxCheckBox* m_licensePageCheck = nullptr;
    wxCheckBox* m_componentsPageCheck = nullptr;
    wxCheckBox* m_directoryPageCheck = nullptr;
    wxCheckBox* m_execPageCheck = nullptr;
    wxSpinCtrl* m_sectionCount = nullptr;
    wxSize m_bestSize;
};

class OrvikWizardApplicationPage : public wxWizardPageSimple {
public:
    explicit OrvikWizardApplicationPage(wxWizard* parent);

    void SetAppName(const wxString& name);
    void EnableVersionRow(bool on);
    void EnableLicenseRow(bool on);
    // Named apart from wxWindow::Validate, which the wizard also calls when
    // going back; this check belongs to the forward move only. Reports the
    // first failure in a message box.
    bool ValidateFields();

    wxTextCtrl* m_versionText = nullptr;
    wxTextCtrl* m_installDirText = nullptr;
    wxTextCtrl* m_licenseText = nullptr;
    wxTextCtrl* m_outputText = nullptr;
    wxTextCtrl* m_brandingText = nullptr;
    wxSize m_bestSize;

private:
    void OnBrowseLicense(wxCommandEvent& event);
    void OnBrowseOutput(wxCommandEvent& event);

    wxDECLARE_EVENT_TABLE();
};

class OrvikWizardComponentsPage : public wxWizardPageSimple {
public:
    explicit OrvikWizardComponentsPage(wxWizard* parent);

    void SetAppName(const wxString& name);
    void SetSectionTitle(int s, const wxString& title);
    void FillFileList(int s);
    void SetSectionCount(int n);
    // s < 0: the selected section.
    void AddFile(const wxString& file, const wxString& outpath, int s);
    void RemoveFile(int j);
    // Removes the rows, in any order, of the selected section at once: one
    // pass over its lists however many rows go.
    void RemoveFiles(const std::vector<long>& rows);
    // Adds the files found in folder (see WalkFolder); nothing when the walk
    // stopped at a limit. The walk's result is returned for the caller to
    // report.
    OrvikFolderWalk AddDirectory(int s, const wxString& folder, const wxString& outpath,
                                 bool include_subfolders);
    int GetSelectedSection() const;

    std::array<wxArrayString, kWizardSectionCount> m_files;
    std::array<wxArrayString, kWizardSectionCount> m_outpaths;
    std::array<wxArrayString, kWizardSectionCount> m_installedPaths;
    std::array<wxString, kWizardSectionCount> m_descriptions;
    std::array<wxString, kWizardSectionCount> m_titles;
    std::array<wxString, kWizardSectionCount> m_overwriteModes;
    wxString m_lastFolder;
    std::array<bool, kWizardSectionCount> m_readOnly{};
    bool m_modernUi = false;
    wxChoice* m_sectionChoice = nullptr;
    wxListCtrl* m_fileList = nullptr;
    wxSize m_bestSize;

private:
    void OnEditSection(wxCommandEvent& event);
    void OnAddFiles(wxCommandEvent& event);
    void OnRemoveFiles(wxCommandEvent& event);
    void OnSectionSelected(wxCommandEvent& event);

    wxDECLARE_EVENT_TABLE();
};

class OrvikWizardOptionsPage : public wxWizardPageSimple {
public:
    OrvikWizardOptionsPage(wxWizard* parent, const wxArrayString& languages);

    OrvikPathChoice* m_executableChoice = nullptr;
    wxChoice* m_compressorChoice = nullptr;
    wxListBox* m_languageList = nullptr;
    wxStaticText* m_languagesLabel = nullptr;
    wxStaticText* m_languagesHint = nullptr;
    wxSize m_bestSize;

private:
    void OnLanguageClick(wxMouseEvent& event);

    bool m_languagesTouched = false;
    bool m_languagesAtTop = false;
};

class OrvikWizardShortcutsPage : public wxWizardPageSimple {
public:
    explicit OrvikWizardShortcutsPage(wxWizard* parent);

    // The default shortcuts follow the name, the executable and the
    // uninstaller choice until the user removes them.
    void SetAppName(const wxString& name);
    // The executable and the uninstaller choice when the options page is left
    // again after the default shortcuts were made.
    void SetDefaultTargets(const wxString& executable, bool with_uninstaller);
    void SetSections(int n);
    void FillShortcutList(int s);
    // s < 0: the selected section.
    void AddShortcut(const wxString& link, const wxString& target, int s);
    void RemoveShortcut(int j);
    void RemoveShortcuts(const std::vector<long>& rows);
    void AddDefaultShortcuts(bool with_uninstaller);

    std::array<wxArrayString, kWizardSectionCount> m_links;
    std::array<wxArrayString, kWizardSectionCount> m_targets;
    OrvikWizardComponentsPage* m_componentsPage = nullptr;
    wxListCtrl* m_shortcutList = nullptr;
    int m_sectionCount = 1;
    wxString m_appName;
    wxString m_appExecutable;
    wxChoice* m_sectionChoice = nullptr;
    wxSize m_bestSize;

private:
    enum class DefaultShortcut { Desktop, StartMenu, Uninstall };
    struct DefaultEntry {
        DefaultShortcut kind;
        wxString link;
        wxString target;
        // In the first section's list; a shortcut to no executable, or to an
        // uninstaller that is not made, is left out until there is one.
        bool present;
    };
    static wxString DefaultLink(DefaultShortcut kind, const wxString& app_name);
    // Brings the default shortcuts the user has not removed in line.
    void UpdateDefaults(const wxString& name, const wxString& executable, bool with_uninstaller);

    void OnAddShortcut(wxCommandEvent& event);
    void OnRemoveShortcuts(wxCommandEvent& event);
    void OnSectionSelected(wxCommandEvent& event);

    // The default shortcuts as made, to find them again when what they were
    // made from changes.
    std::vector<DefaultEntry> m_defaults;
    bool m_withUninstaller = false;

    wxDECLARE_EVENT_TABLE();
};
