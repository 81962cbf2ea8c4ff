// The install wizard as the program shows it: modally, from the frame's
// "New Script Wizard" command, with its dialogs shown modally too, driven
// from inside their own modal loops.
#include "wizard/wizard_run.h"

#include <wx/listbox.h>
#include <wx/listctrl.h>
#include <wx/stopwatch.h>

#include <gtk/gtk.h>
#include <unistd.h>

#include <string>
#include <vector>

using orvik_test::ReadFileBytes;
using namespace orvik_wizard_test;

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
    // The user goes to the folder and accepts it.
    steps.ChooseFolder(folder);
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
    wxDocument* open_doc = OpenModifiedScript(target);
    ASSERT_NE(nullptr, open_doc);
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
