// The install-script wizard: five pages of answers that end in a new NSIS
// installer script.
#pragma once

#include "wizard/install_answers.h"
#include "wizard/wizard_settings.h"

#include <wx/wizard.h>

class wxDocManager;

class OrvikWizardGeneralPage;
class OrvikWizardApplicationPage;
class OrvikWizardComponentsPage;
class OrvikWizardOptionsPage;
class OrvikWizardShortcutsPage;

class OrvikInstallWizard : public wxWizard {
public:
    explicit OrvikInstallWizard(wxWindow* parent);

    // Shows the remembered answers in pages 1, 2 and 4.
    void ApplySettings(const OrvikWizardSettings& settings);
    // What the pages hold, as the generator and the settings file read it.
    OrvikInstallAnswers CollectAnswers() const;
    // Runs the wizard from page 1; true when the user finished it.
    bool Run();

    OrvikWizardGeneralPage* GetGeneralPage() const { return m_general; }
    OrvikWizardApplicationPage* GetApplicationPage() const { return m_application; }
    OrvikWizardComponentsPage* GetComponentsPage() const { return m_components; }
    OrvikWizardOptionsPage* GetOptionsPage() const { return m_options; }
    OrvikWizardShortcutsPage* GetShortcutsPage() const { return m_shortcuts; }

private:
    void OnPageChanging(wxWizardEvent& event);
    void OnCharHook(wxKeyEvent& event);
    bool LeaveGeneralPage();
    void LeaveComponentsPage();
    bool LeaveOptionsPage();
    // The answers as a whole, once more before Finish: every script the
    // wizard makes must compile.
    bool CheckFinish();
    void SetPageTitle(int page);

    OrvikWizardGeneralPage* m_general = nullptr;
    OrvikWizardApplicationPage* m_application = nullptr;
    OrvikWizardComponentsPage* m_components = nullptr;
    OrvikWizardOptionsPage* m_options = nullptr;
    OrvikWizardShortcutsPage* m_shortcuts = nullptr;
    // The default shortcuts are given once per run.
    bool m_defaultShortcutsAdded = false;
};

// The frame's "New Script Wizard": runs the wizard and, when it is finished,
// remembers the answers and opens the generated script, saved where the user
// chooses or as a new unsaved document.
// New documents are made through `docs`.
void RunInstallWizard(wxWindow* frame, wxDocManager* docs);
