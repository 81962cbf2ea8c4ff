// The install wizard as the program shows it: modally, from the frame's
// "New Script Wizard" command, with its dialogs shown modally too, driven
// from inside their own modal loops. Shared by the wizard's window tests.
#pragma once

#include "app/frame.h"
#include "common/command_ids.h"
#include "editor/doc_manager.h"
#include "editor/text_edit_ctrl.h"
#include "editor/text_edit_document.h"
#include "wizard/install_wizard.h"
#include "wizard/wizard_dialogs.h"
#include "wizard/wizard_pages.h"

#include "support/program_test.h"
#include "support/screenshot.h"
#include "support/test_env.h"

#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/dirdlg.h>
#include <wx/filedlg.h>
#include <wx/modalhook.h>
#include <wx/msgdlg.h>
#include <wx/textctrl.h>
#include <wx/uiaction.h>

#include <gtk/gtk.h>

#include <cstdlib>
#include <deque>
#include <functional>
#include <string>

namespace orvik_wizard_test {

using orvik_test::PumpEvents;
using orvik_test::TestFolder;
using orvik_test::WaitFor;
using orvik_test::WriteFileBytes;

// The program's modal dialogs in the order it shows them. A step either
// answers a dialog in place of the user without showing it, or lets it show
// for real and acts inside its modal loop. A dialog no step expects fails
// the test and is cancelled.
class ModalSteps : public wxModalDialogHook {
public:
    ModalSteps() { Register(); }
    ~ModalSteps() override { Unregister(); }

    template <class T> ModalSteps& Answer(std::function<int(T*)> answer)
    {
        m_steps.push_back({typeid(T).name(), [](wxDialog* d) { return dynamic_cast<T*>(d); },
                           [answer](wxDialog* d) { return answer(dynamic_cast<T*>(d)); }, nullptr});
        return *this;
    }

    template <class T> ModalSteps& Show(std::function<void(T*)> act)
    {
        m_steps.push_back({typeid(T).name(), [](wxDialog* d) { return dynamic_cast<T*>(d); },
                           nullptr, [act](wxDialog* d) { act(dynamic_cast<T*>(d)); }});
        return *this;
    }

    // A message box answered with the button id; its text kept.
    ModalSteps& Message(int answer, wxString* text = nullptr)
    {
        return Answer<wxMessageDialog>([answer, text](wxMessageDialog* box) {
            if (text)
                *text = box->GetMessage();
            return answer;
        });
    }

    // A file dialog confirmed with this path.
    ModalSteps& ChooseFile(const wxString& path, wxString* proposed = nullptr)
    {
        return Answer<wxFileDialog>([path, proposed](wxFileDialog* dialog) {
            if (proposed)
                *proposed = dialog->GetFilename();
            dialog->SetPath(path);
            // GTK takes a chosen path only once it has loaded the folder.
            WaitFor([dialog] {
                wxArrayString paths;
                dialog->GetPaths(paths);
                return !paths.empty() && !paths[0].empty();
            });
            return int(wxID_OK);
        });
    }

    // The folder dialog, shown for real, at this folder and accepted.
    ModalSteps& ChooseFolder(const std::string& folder)
    {
        return Show<wxDirDialog>([folder](wxDirDialog* dialog) {
            dialog->SetPath(wxString::FromUTF8(folder));
            auto* chooser = GTK_FILE_CHOOSER(dialog->GetHandle());
            WaitFor([&] {
                gchar* current = gtk_file_chooser_get_current_folder(chooser);
                const bool there = current && folder == current;
                g_free(current);
                return there;
            });
            gtk_dialog_response(GTK_DIALOG(dialog->GetHandle()), GTK_RESPONSE_ACCEPT);
        });
    }

    bool Done() const { return m_steps.empty(); }

protected:
    int Enter(wxDialog* dialog) override
    {
        const wxString title = dialog->GetTitle();
        if (m_steps.empty()) {
            ADD_FAILURE() << "unexpected dialog: " << Describe(dialog);
            return wxID_CANCEL;
        }
        const Step step = m_steps.front();
        m_steps.pop_front();
        if (!step.matches(dialog)) {
            ADD_FAILURE() << "expected " << step.what << ", shown: " << Describe(dialog);
            return wxID_CANCEL;
        }
        if (step.answer)
            return step.answer(dialog);
        // Runs once the dialog's own modal loop has started. A step that
        // leaves its dialog open would leave the test waiting for ever.
        dialog->CallAfter([act = step.act, dialog, what = step.what] {
            act(dialog);
            if (dialog->IsModal()) {
                ADD_FAILURE() << what << " was left open by its step";
                dialog->EndModal(wxID_CANCEL);
            }
        });
        return wxID_NONE;
    }
    void Exit(wxDialog*) override {}

private:
    static std::string Describe(wxDialog* dialog)
    {
        if (auto* box = dynamic_cast<wxMessageDialog*>(dialog))
            return "message box \"" + box->GetMessage().utf8_string() + "\"";
        return "\"" + dialog->GetTitle().utf8_string() + "\"";
    }

    struct Step {
        std::string what;
        std::function<bool(wxDialog*)> matches;
        std::function<int(wxDialog*)> answer;
        std::function<void(wxDialog*)> act;
    };
    std::deque<Step> m_steps;
};

// A button pressed as its click would: through the program's handlers.
inline void Press(wxWindow* parent, wxWindowID id)
{
    wxWindow* button = parent->FindWindow(id);
    ASSERT_NE(nullptr, button);
    wxCommandEvent event(wxEVT_BUTTON, id);
    event.SetEventObject(button);
    button->ProcessWindowEvent(event);
    PumpEvents(30);
}

inline void Next(wxWizard* wizard)
{
    Press(wizard, wxID_FORWARD);
}

// A real pointer click at a point of the window.
inline void ClickAt(wxWindow* window, const wxPoint& client)
{
    wxUIActionSimulator sim;
    const wxPoint screen = window->ClientToScreen(client);
    sim.MouseMove(screen);
    PumpEvents(30);
    sim.MouseClick();
    PumpEvents(80);
}

inline void PressKey(int key)
{
    wxUIActionSimulator sim;
    sim.Char(key);
    PumpEvents(80);
}

inline void Shot(wxWindow* window, const std::string& name)
{
    if (const char* folder = std::getenv("ORVIK_WIZARD_SHOTS"))
        orvik_test::SaveScreenshot(window, std::string(folder) + "/" + name + ".png");
}

class WizardRunTest : public orvik_test::ProgramTest {
protected:
    void SetUp() override
    {
        ProgramTest::SetUp();
        m_frame = Start();
        ASSERT_NE(nullptr, m_frame);
        m_payload = TestFolder() + "/payload";
        WriteFileBytes(m_payload + "/app.exe", "MZ");
    }

    void RunWizard()
    {
        wxCommandEvent event(wxEVT_MENU, ID_NEW_SCRIPT_WIZARD);
        m_frame->ProcessWindowEvent(event);
        PumpEvents(50);
    }

    // Leaves pages 1 and 2 with their answers as given.
    static void ToComponentsPage(OrvikInstallWizard* wizard, bool modern_ui)
    {
        wizard->GetGeneralPage()->m_modernUiCheck->SetValue(modern_ui);
        Next(wizard);
        if (modern_ui)
            wizard->GetApplicationPage()->m_versionText->SetValue("1.0");
        Next(wizard);
        EXPECT_EQ(wizard->GetComponentsPage(), wizard->GetCurrentPage());
    }

    // Adds the payload's app.exe through the real Add Files Wizard.
    ModalSteps& AddPayloadFile(ModalSteps& steps)
    {
        return steps
            .Show<OrvikAddFilesDialog>([](OrvikAddFilesDialog* dialog) {
                Press(dialog, OrvikAddFilesDialog::ID_SELECT_FILES);
            })
            .ChooseFile(wxString::FromUTF8(m_payload + "/app.exe"));
    }

    // A classic script of the payload's app.exe: the wizard run through to
    // Finish with the defaults otherwise.
    ModalSteps& FinishWithPayload(ModalSteps& steps)
    {
        steps.Show<OrvikInstallWizard>([](OrvikInstallWizard* wizard) {
            ToComponentsPage(wizard, false);
            Press(wizard->GetComponentsPage(), ID_WIZARD_ADD_FILES);
            Next(wizard);
            Next(wizard);
            Next(wizard);
        });
        return AddPayloadFile(steps);
    }

    // The script at path, open in the editor with a line typed and not saved.
    wxDocument* OpenModifiedScript(const std::string& path)
    {
        WriteFileBytes(path, "; my own script\n");
        OrvikTextEditCtrl* editor = OpenEditor(path);
        if (!editor)
            return nullptr;
        editor->AppendText("; unsaved line\n");
        return LastDocument();
    }

    static wxDocument* LastDocument()
    {
        const auto docs = GetDocManager()->GetDocumentsVector();
        return docs.empty() ? nullptr : docs.back();
    }

    static wxString TextOf(wxDocument* doc)
    {
        auto* script = wxDynamicCast(doc, OrvikTextEditDocument);
        return script ? script->GetText() : wxString("<not a script>");
    }

    OrvikFrame* m_frame = nullptr;
    std::string m_payload;
};

} // namespace orvik_wizard_test
