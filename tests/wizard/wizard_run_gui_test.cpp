// The install wizard as the program shows it: modally, from the frame's
// "New Script Wizard" command, with its dialogs shown modally too, driven
// from inside their own modal loops.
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
#include <wx/listbox.h>
#include <wx/listctrl.h>
#include <wx/modalhook.h>
#include <wx/msgdlg.h>
#include <wx/stopwatch.h>
#include <wx/textctrl.h>

#include <gtk/gtk.h>
#include <unistd.h>

#include <cstdlib>
#include <deque>
#include <functional>
#include <string>
#include <vector>

using orvik_test::PumpEvents;
using orvik_test::ReadFileBytes;
using orvik_test::TestFolder;
using orvik_test::WaitFor;
using orvik_test::WriteFileBytes;

namespace {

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
void Press(wxWindow* parent, wxWindowID id)
{
    wxWindow* button = parent->FindWindow(id);
    ASSERT_NE(nullptr, button);
    wxCommandEvent event(wxEVT_BUTTON, id);
    event.SetEventObject(button);
    button->ProcessWindowEvent(event);
    PumpEvents(30);
}

void Next(wxWizard* wizard)
{
    Press(wizard, wxID_FORWARD);
}

// A real pointer click at a point of the window.
void ClickAt(wxWindow* window, const wxPoint& client)
{
    wxUIActionSimulator sim;
    const wxPoint screen = window->ClientToScreen(client);
    sim.MouseMove(screen);
    PumpEvents(30);
    sim.MouseClick();
    PumpEvents(80);
}

void PressKey(int key)
{
    wxUIActionSimulator sim;
    sim.Char(key);
    PumpEvents(80);
}

void Shot(wxWindow* window, const std::string& name)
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

} // namespace

TEST_F(WizardRunTest, AddingAFolderWithLoopingLinksFinishesAndListsLinkedFiles)
{
    const std::string folder = TestFolder() + "/tree";
    WriteFileBytes(folder + "/top.txt", "t");
    WriteFileBytes(folder + "/sub/inner.txt", "i");
    WriteFileBytes(TestFolder() + "/elsewhere/linked.txt", "l");
    ASSERT_EQ(0, symlink(".", (folder + "/loop").c_str()));
    ASSERT_EQ(0, symlink("/", (folder + "/sub/z:").c_str()));
    ASSERT_EQ(0, symlink((TestFolder() + "/elsewhere/linked.txt").c_str(),
                         (folder + "/link.txt").c_str()));

    long elapsed = -1;
    OrvikWizardComponentsPage* components = nullptr;
    ModalSteps steps;
    steps.Show<OrvikInstallWizard>([&](OrvikInstallWizard* wizard) {
        ToComponentsPage(wizard, false);
        components = wizard->GetComponentsPage();
        Press(components, ID_WIZARD_ADD_FILES); // left with Escape
        wxStopWatch watch;
        Press(components, ID_WIZARD_ADD_FILES);
        elapsed = watch.Time();
        Shot(wizard, "folder_added");
        Next(wizard);
        Next(wizard);
        Next(wizard); // Finish
    });
    steps.Show<OrvikAddFilesDialog>([](OrvikAddFilesDialog* dialog) {
        WaitFor([dialog] { return dialog->IsActive(); });
        PressKey(WXK_ESCAPE);
        EXPECT_TRUE(WaitFor([dialog] { return !dialog->IsShown(); }));
    });
    steps.Show<OrvikAddFilesDialog>([](OrvikAddFilesDialog* dialog) {
        EXPECT_TRUE(dialog->GetSubfoldersBox()->GetValue());
        Press(dialog, OrvikAddFilesDialog::ID_SELECT_DIRECTORY);
    });
    steps.Show<wxDirDialog>([&](wxDirDialog* dialog) {
        // The user goes to the folder and accepts it.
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
    wxString question;
    steps.Message(wxID_NO, &question);
    RunWizard();

    EXPECT_TRUE(steps.Done());
    EXPECT_TRUE(question.StartsWith("Would you like to save"));
    ASSERT_GE(elapsed, 0);
    EXPECT_LT(elapsed, 30000);
    wxDocument* doc = LastDocument();
    ASSERT_NE(nullptr, doc);
    const std::string script(TextOf(doc).utf8_str());
    EXPECT_NE(std::string::npos, script.find("\tFile \"" + folder + "/link.txt\"\n"));
    EXPECT_NE(std::string::npos, script.find("\tFile \"" + folder + "/top.txt\"\n"));
    EXPECT_NE(std::string::npos, script.find("\tSetOutPath \"$INSTDIR\\sub\\\"\n"
                                             "\tFile \"" +
                                             folder + "/sub/inner.txt\"\n"));
    EXPECT_EQ(std::string::npos, script.find("loop"));
    EXPECT_EQ(std::string::npos, script.find("z:"));
}

TEST_F(WizardRunTest, FinishingOntoAnExistingFileAsksAndNoKeepsIt)
{
    const std::string target = TestFolder() + "/out/setup.nsi";
    WriteFileBytes(target, "old script");
    const size_t documents = GetDocManager()->GetDocumentsVector().size();

    wxString replace_question, proposed;
    ModalSteps steps;
    FinishWithPayload(steps);
    steps
        .Message(wxID_YES)
        // Typed without its extension: the question is about setup.nsi.
        .ChooseFile(wxString::FromUTF8(TestFolder() + "/out/setup"))
        .Message(wxID_NO, &replace_question)
        // The Save As dialog comes back with the name; cancelled, the script
        // opens unsaved.
        .Answer<wxFileDialog>([&](wxFileDialog* dialog) {
            proposed = dialog->GetFilename();
            return int(wxID_CANCEL);
        });
    RunWizard();

    EXPECT_TRUE(steps.Done());
    EXPECT_EQ("File '" + wxString::FromUTF8(target) +
                  "' already exists.\nDo you want to replace it?",
              replace_question);
    EXPECT_EQ("setup.nsi", proposed);
    EXPECT_EQ("old script", ReadFileBytes(target));
    ASSERT_EQ(documents + 1, GetDocManager()->GetDocumentsVector().size());
    wxDocument* doc = LastDocument();
    EXPECT_FALSE(doc->GetDocumentSaved());
    EXPECT_TRUE(TextOf(doc).Contains("\tFile \"" + wxString::FromUTF8(m_payload) + "/app.exe\"\n"));
}

TEST_F(WizardRunTest, FinishingOntoAnOpenModifiedDocumentAsksAsSaveAsDoes)
{
    const std::string target = TestFolder() + "/out/setup.nsi";
    WriteFileBytes(target, "; my own script\n");
    OrvikTextEditCtrl* editor = OpenEditor(target);
    ASSERT_NE(nullptr, editor);
    editor->AppendText("; unsaved line\n");
    wxDocument* open_doc = LastDocument();
    ASSERT_TRUE(open_doc->IsModified());

    wxString instance_question, save_question;
    ModalSteps steps;
    FinishWithPayload(steps);
    steps.Message(wxID_YES)
        .ChooseFile(wxString::FromUTF8(target))
        .Message(wxID_YES) // replace the file
        .Message(wxID_YES, &instance_question)
        // The open document's own question: Cancel refuses the close, and
        // everything stays as it was.
        .Message(wxID_CANCEL, &save_question)
        .ChooseFile(wxString::FromUTF8(target))
        .Message(wxID_YES)
        .Message(wxID_YES)
        .Message(wxID_NO); // its changes are dropped
    RunWizard();

    EXPECT_TRUE(steps.Done());
    EXPECT_EQ("An instance of '" + wxString::FromUTF8(target) +
                  "' is already open.\nSaving this document will remove the current window.  "
                  "Are you sure?",
              instance_question);
    EXPECT_TRUE(save_question.Contains("setup.nsi")) << save_question;
    const std::string written = ReadFileBytes(target);
    EXPECT_NE(std::string::npos, written.find("; Script generated with the Orvik Install Wizard"));
    EXPECT_NE(std::string::npos, written.find("\tFile \"../payload/app.exe\"\n"));
    // The one document of the file now shows the script from disk.
    int open = 0;
    for (wxDocument* doc : GetDocManager()->GetDocumentsVector())
        if (doc->GetFilename() == wxString::FromUTF8(target)) {
            ++open;
            EXPECT_EQ(wxString::FromUTF8(written), TextOf(doc));
            EXPECT_FALSE(doc->IsModified());
        }
    EXPECT_EQ(1, open);
}

TEST_F(WizardRunTest, EachClickInTheLanguageListTogglesOneLanguage)
{
    // The list scrolls its first entry into sight; without animations the
    // rows stay where the test measured them.
    GtkSettings* settings = gtk_settings_get_default();
    gboolean animations = TRUE;
    g_object_get(settings, "gtk-enable-animations", &animations, nullptr);
    g_object_set(settings, "gtk-enable-animations", FALSE, nullptr);
    struct Restore {
        GtkSettings* settings;
        gboolean value;
        ~Restore() { g_object_set(settings, "gtk-enable-animations", value, nullptr); }
    } restore{settings, animations};

    std::vector<int> chosen;
    wxString english, second, third;
    ModalSteps steps;
    steps.Show<OrvikInstallWizard>([&](OrvikInstallWizard* wizard) {
        ToComponentsPage(wizard, true);
        Press(wizard->GetComponentsPage(), ID_WIZARD_ADD_FILES);
        // Enter on the section choice presses Next, as anywhere on the page.
        wxChoice* sections = wizard->GetComponentsPage()->m_sectionChoice;
        sections->SetFocus();
        WaitFor([sections] { return sections->HasFocus(); });
        PressKey(WXK_RETURN);
        ASSERT_EQ(wizard->GetOptionsPage(), wizard->GetCurrentPage());

        wxListBox* list = wizard->GetOptionsPage()->m_languageList;
        ASSERT_GE(list->GetCount(), 3u);
        // English, first in the list, comes in sight.
        EXPECT_TRUE(WaitFor([list] { return list->HitTest(wxPoint(10, 2)) == 0; }));
        english = list->GetString(0);
        second = list->GetString(1);
        third = list->GetString(2);
        // The middle of an entry's row, found by the list's own hit test.
        const auto row_of = [list](int entry) {
            const wxSize size = list->GetClientSize();
            int first = -1, last = -1;
            for (int y = 0; y < size.y; ++y) {
                if (list->HitTest(wxPoint(size.x / 3, y)) != entry)
                    continue;
                if (first < 0)
                    first = y;
                last = y;
            }
            EXPECT_GE(first, 0) << "no row for entry " << entry;
            return wxPoint(size.x / 3, (first + last) / 2);
        };
        const auto click = [&](int entry) { ClickAt(list, row_of(entry)); };
        click(1);
        click(2);
        click(0); // English, selected by the page, goes
        click(1);
        Shot(wizard, "languages");
        wxArrayInt selections;
        list->GetSelections(selections);
        chosen.assign(selections.begin(), selections.end());
        wizard->GetOptionsPage()->m_languageList->SetSelection(2, false);
        // None left: the page says so and stays.
        Next(wizard);
        EXPECT_EQ(wizard->GetOptionsPage(), wizard->GetCurrentPage());
        click(0);
        Next(wizard);
        Next(wizard);
    });
    AddPayloadFile(steps);
    wxString none;
    steps.Message(wxID_OK, &none).Message(wxID_NO);
    RunWizard();

    EXPECT_TRUE(steps.Done());
    // English and the second language clicked off, the third clicked on.
    EXPECT_EQ(std::vector<int>{2}, chosen) << english << ", " << second << ", " << third;
    EXPECT_EQ("You must select at least one language to continue.", none);
    wxDocument* doc = LastDocument();
    ASSERT_NE(nullptr, doc);
    EXPECT_TRUE(TextOf(doc).Contains("!insertmacro MUI_LANGUAGE \"" + english +
                                     "\"\n"
                                     "!insertmacro MUI_RESERVEFILE_LANGDLL"));
    EXPECT_FALSE(TextOf(doc).Contains("MUI_LANGUAGE \"" + second + "\""));
}

// The language list is used, and enabled, with the Modern UI only: leaving
// it empty and going back to a classic script asks nothing.
TEST_F(WizardRunTest, LanguagesAreCheckedOnlyForModernUiScripts)
{
    ModalSteps steps;
    steps.Show<OrvikInstallWizard>([](OrvikInstallWizard* wizard) {
        ToComponentsPage(wizard, true);
        Press(wizard->GetComponentsPage(), ID_WIZARD_ADD_FILES);
        Next(wizard);
        wxListBox* list = wizard->GetOptionsPage()->m_languageList;
        EXPECT_TRUE(list->IsEnabled());
        list->DeselectAll();
        for (int page = 4; page > 1; --page)
            Press(wizard, wxID_BACKWARD);
        ASSERT_EQ(wizard->GetGeneralPage(), wizard->GetCurrentPage());
        ToComponentsPage(wizard, false);
        Next(wizard);
        EXPECT_FALSE(list->IsEnabled());
        Next(wizard);
        EXPECT_EQ(wizard->GetShortcutsPage(), wizard->GetCurrentPage());
        Next(wizard);
    });
    AddPayloadFile(steps);
    steps.Message(wxID_NO);
    RunWizard();
    EXPECT_TRUE(steps.Done());
    wxDocument* doc = LastDocument();
    ASSERT_NE(nullptr, doc);
    EXPECT_FALSE(TextOf(doc).Contains("MUI"));
}
