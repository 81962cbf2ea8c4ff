// Answers the install wizard must refuse where they are typed, or turn into
// a script that makensis compiles and that installs and uninstalls what was
// asked: driven through the wizard's real windows as the program shows them.
#include "wizard/wizard_run.h"

#include "support/root_guard.h"

#include "platform/atomic_file.h"
#include "platform/child_process.h"
#include "platform/paths.h"
#include "wizard/path_choice.h"
#include "wizard/script_text.h"

#include <wx/listctrl.h>

#include <gtk/gtk.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

using orvik_test::ReadFileBytes;
using namespace orvik_wizard_test;

namespace {

// The script compiled by the real makensis: "" when it built, else the log.
std::string CompileProblem(const std::string& script_path)
{
    // A missing makensis is returned as a problem rather than skipping, so the test fails visibly.
    const wxString makensis = FindExecutableOnPath("makensis");
    if (makensis.empty())
        return "makensis is not on PATH";
    // The log goes next to the script through -O and is read back into the failure text.
    const std::string log = script_path + ".log";
    OrvikCaptureOptions options;
    options.with_errors = true;
    // -NOCONFIG keeps makensis from reading its nsisconf.nsh, so only the written script is
    // compiled.
    const auto run = RunCapturingOutput(
        {Str(makensis), "-V2", "-NOCONFIG", "-O" + log, script_path}, 120000, options);
    // A run that produced no result reports -2, which no real exit code here is read as.
    if (!run || run->timed_out || run->exit_code != 0)
        return "makensis failed (" + std::to_string(run ? run->exit_code : -2) + "):\n" +
               ReadFileBytes(log) + (run ? run->output : std::string());
    return std::string();
}

// Copies to a std::vector so whole lists can be compared with EXPECT_EQ and printed on failure.
std::vector<std::string> Items(const wxArrayString& list)
{
    std::vector<std::string> items;
    for (const wxString& item : list)
        items.push_back(Str(item));
    return items;
}

void SelectRow(wxListCtrl* list, long row)
{
    // Item -1 clears the selection on every row first, so only the given row is selected when a
    // remove button acts on the selection.
    list->SetItemState(-1, 0, wxLIST_STATE_SELECTED);
    list->SetItemState(row, wxLIST_STATE_SELECTED, wxLIST_STATE_SELECTED);
}

// Fixture for the wizard's real windows. Steps are queued on a ModalSteps in the order the dialogs
// will appear, then RunWizard plays them; steps.Done() checks that every queued step was used.
class WizardAnswersTest : public WizardRunTest {
protected:
    void SetUp() override
    {
        WizardRunTest::SetUp();
        // Adds tool.exe and readme.txt beside what the base fixture puts in m_payload.
        WriteFileBytes(m_payload + "/tool.exe", "MZ");
        WriteFileBytes(m_payload + "/readme.txt", "hello");
    }

    // Chooses a payload file in the real Add Files Wizard, with this outpath
    // typed.
    ModalSteps& AddPayload(ModalSteps& steps, const std::string& name,
                           const wxString& outpath = "$INSTDIR")
    {
        // outpath is captured by value because the lambda runs later, when the dialog appears
        // during RunWizard.
        steps.Show<OrvikAddFilesDialog>([outpath](OrvikAddFilesDialog* dialog) {
            dialog->GetOutpathText()->SetValue(outpath);
            Press(dialog, OrvikAddFilesDialog::ID_SELECT_FILES);
        });
        // Select Files opens the file chooser, answered by this queued ChooseFile; the steps are
        // returned for chaining.
        return steps.ChooseFile(W(m_payload + "/" + name));
    }
};

} // namespace

// The name becomes the title of the first section and the name of the
// default shortcuts and their Start-menu folder.
TEST_F(WizardAnswersTest, ApplicationNamesThatMakeNoFileNameAreRefusedOnPageOne)
{
    const struct {
        const char* name;
        const char* message;
    } cases[] = {
        {"Q*bert", "The Application Name may not hold the character '*': Windows does not allow "
                   "it in file and folder names."},
        {"Time: 10", "The Application Name may not hold the character ':'"},
        {"Tab\there", "a control character (U+0009)"},
        {"un.Tool", "would make its component section a part of the uninstaller"},
        {"Uninstall", "would make its component section a part of the uninstaller"},
        // Windows reads "/" and "\\" as separators: the install folder, the
        // Start menu folder and the links would lie elsewhere.
        {"AC/DC Player", "The Application Name may not hold the character '/': Windows does not "
                         "allow it in file and folder names."},
        {"AC\\DC Player", "The Application Name may not hold the character '\\'"},
        {"Player.", "may not end in a blank or a dot"},
        {"Player ", "may not end in a blank or a dot"},
        {"nul.txt", "may not be 'nul.txt'"},
        {"COM1", "may not be 'COM1'"},
        {"LPT9", "may not be 'LPT9'"},
        {"NNNNNNNNNNNNNNNNNNNNNNNNNNNNNNNNNNNNNNNNNNNNNNNNNNNNNNNNNNNNNNNNNNNNNNNNNNNNNNNNNNNNNNNNNN"
         "NNNNNNNNNNNNNNNNNNNNNNNNNNNNNNNNNNNNNNNNNNNNNNNNNNNNNNNNNNNNNNNNNNNNNNNNNNNNNNNNNNNNNNNNN"
         "NNNNNNNNNNNNNNNNNNNNNNNNNNNNNNNNNNNNNNNNNNNNNNNNNNNNNNNNNNNNNNNNNNNNNNNNNNNNN",
         "may not be longer than 255 characters"},
    };
    std::vector<wxString> messages(std::size(cases));
    ModalSteps steps;
    steps.Show<OrvikInstallWizard>([&](OrvikInstallWizard* wizard) {
        for (const auto& c : cases) {
            // Each name is typed and Next pressed. The page must stay on General with focus back
            // in the name field, so the user can correct it at once.
            wizard->GetGeneralPage()->m_nameText->SetValue(W(c.name));
            Next(wizard);
            EXPECT_EQ(wizard->GetGeneralPage(), wizard->GetCurrentPage()) << c.name;
            EXPECT_TRUE(wizard->GetGeneralPage()->m_nameText->HasFocus()) << c.name;
        }
        wizard->GetGeneralPage()->m_nameText->SetValue("Q-bert: the return");
        Next(wizard);
        EXPECT_EQ(wizard->GetGeneralPage(), wizard->GetCurrentPage());
        // "un." not at the start does not make an uninstaller section, so this name is accepted.
        wizard->GetGeneralPage()->m_nameText->SetValue("Q-bert un.Tool");
        Next(wizard);
        EXPECT_EQ(wizard->GetApplicationPage(), wizard->GetCurrentPage());
        Press(wizard, wxID_CANCEL);
    });
    // One OK per refused case, in the loop's order, because steps are consumed in the order the
    // messages appear.
    for (wxString& message : messages)
        steps.Message(wxID_OK, &message);
    wxString colon;
    steps.Message(wxID_OK, &colon);
    // Plays the queued steps while the wizard runs modally.
    RunWizard();
    EXPECT_TRUE(steps.Done());
    for (std::size_t i = 0; i < std::size(cases); ++i)
        EXPECT_TRUE(messages[i].Contains(cases[i].message)) << messages[i];
    EXPECT_TRUE(colon.Contains("the character ':'")) << colon;
}

// The section title, the Outpath and the link name are refused in the dialog
// where they are typed; what is accepted compiles.
TEST_F(WizardAnswersTest, SectionTitleOutpathAndLinkNameAreCheckedInTheirDialogs)
{
    wxString title_refusal, relative_refusal, star_refusal, link_refusal;
    ModalSteps steps;
    steps.Show<OrvikInstallWizard>([&](OrvikInstallWizard* wizard) {
        // With the uninstaller on, the script gets an uninstall section with Delete and RMDir
        // lines, and a default Uninstall link appears.
        wizard->GetGeneralPage()->m_uninstallerCheck->SetValue(true);
        ToComponentsPage(wizard, true);
        OrvikWizardComponentsPage* components = wizard->GetComponentsPage();
        Press(components, ID_WIZARD_EDIT_SECTION);
        EXPECT_EQ("Tools\\ ", components->m_titles[0]);
        Press(components, ID_WIZARD_ADD_FILES);
        Press(components, ID_WIZARD_ADD_FILES);
        // The first Outpath was typed as "  $INSTDIR/lib  " and normalized; the second was typed
        // already normalized.
        EXPECT_EQ((std::vector<std::string>{"$INSTDIR\\lib\\", "$INSTDIR\\lib\\"}),
                  Items(components->m_outpaths[0]));
        // Each installed path is the Outpath followed by the chosen file's name.
        EXPECT_EQ((std::vector<std::string>{"$INSTDIR\\lib\\app.exe", "$INSTDIR\\lib\\tool.exe"}),
                  Items(components->m_installedPaths[0]));
        // Two Nexts go from components to options to shortcuts.
        Next(wizard);
        Next(wizard);
        Press(wizard->GetShortcutsPage(), ID_WIZARD_ADD_SHORTCUT);
        EXPECT_EQ((std::vector<std::string>{"$SMPROGRAMS\\My Application\\Uninstall.lnk",
                                            "$DESKTOP\\Tool -- 2.lnk"}),
                  Items(wizard->GetShortcutsPage()->m_links[0]));
        Next(wizard); // Finish
    });
    steps.Show<OrvikEditComponentDialog>([&](OrvikEditComponentDialog* dialog) {
        dialog->GetTitleText()->SetValue("un.Tools");
        Press(dialog, wxID_OK);
        // The refused title keeps the dialog open for another try.
        EXPECT_TRUE(dialog->IsModal());
        // A backslash and a blank at the end: its comment line in the
        // uninstaller must not swallow the line after it.
        dialog->GetTitleText()->SetValue("Tools\\ ");
        Press(dialog, wxID_OK);
    });
    steps.Message(wxID_OK, &title_refusal);
    steps.Show<OrvikAddFilesDialog>([&](OrvikAddFilesDialog* dialog) {
        for (const char* typed : {"bin", "$INSTDIR\\*"}) {
            dialog->GetOutpathText()->SetValue(typed);
            Press(dialog, OrvikAddFilesDialog::ID_SELECT_DIRECTORY);
            EXPECT_TRUE(dialog->IsModal()) << typed;
            EXPECT_TRUE(dialog->GetOutpathText()->HasFocus()) << typed;
        }
        // Blanks and a forward slash are accepted and normalized, so the file chooser opens next.
        dialog->GetOutpathText()->SetValue("  $INSTDIR/lib  ");
        Press(dialog, OrvikAddFilesDialog::ID_SELECT_FILES);
    });
    steps.Message(wxID_OK, &relative_refusal).Message(wxID_OK, &star_refusal);
    steps.ChooseFile(W(m_payload + "/app.exe"));
    // The second Add proposes the Outpath as written.
    AddPayload(steps, "tool.exe", "$INSTDIR\\lib\\");
    steps.Show<OrvikCreateShortcutDialog>([&](OrvikCreateShortcutDialog* dialog) {
        dialog->GetCreateInChoice()->SetSelection(2); // $DESKTOP
        // The target choice lists installed paths, so the file added under lib can be picked by
        // its installed path.
        dialog->GetTargetChoice()->SetStringSelection("$INSTDIR\\lib\\tool.exe");
        dialog->GetLinkNameText()->SetValue("Tool *2*");
        Press(dialog, wxID_OK);
        // "Tool *2*" is refused and the dialog stays open; the second name closes it.
        EXPECT_TRUE(dialog->IsModal());
        dialog->GetLinkNameText()->SetValue("Tool -- 2");
        Press(dialog, wxID_OK);
        EXPECT_FALSE(dialog->IsModal());
    });
    steps.Message(wxID_OK, &link_refusal);
    const std::string target = TestFolder() + "/out/setup.nsi";
    std::filesystem::create_directories(TestFolder() + "/out");
    // After Finish, a question is answered Yes and the save dialog is given the target.
    steps.Message(wxID_YES).ChooseFile(W(target));
    RunWizard();

    EXPECT_TRUE(steps.Done());
    EXPECT_TRUE(title_refusal.StartsWith("The Component Title 'un.Tools' would make its component "
                                         "section a part of the uninstaller"))
        << title_refusal;
    EXPECT_TRUE(relative_refusal.StartsWith("The Outpath 'bin' is not a folder of the machine"))
        << relative_refusal;
    EXPECT_TRUE(star_refusal.StartsWith("The Outpath may not hold the character '*'"))
        << star_refusal;
    EXPECT_EQ("The Shortcut Name may not hold the character '*': Windows does not allow it in "
              "file and folder names.",
              link_refusal);
    const std::string script = ReadFileBytes(target);
    // The title's trailing backslash and blank reach the uninstaller's comment line, and the
    // Delete line must still follow it on its own line.
    EXPECT_TRUE(Has(script, "\t; Clean up Tools\n\tDelete \"$INSTDIR\\lib\\app.exe\"\n")) << script;
    EXPECT_TRUE(Has(script, "\tDelete \"$DESKTOP\\Tool -- 2.lnk\"\n"));
    // The uninstaller removes the Outpath folder after its files.
    EXPECT_TRUE(Has(script, "\tRMDir \"$INSTDIR\\lib\\\"\n"));
    EXPECT_EQ("", CompileProblem(target));
}

TEST_F(WizardAnswersTest, LicenseFileThatIsNotThereIsRefusedAtNext)
{
    const std::string license = TestFolder() + "/license.txt";
    wxString missing, relative;
    ModalSteps steps;
    steps.Show<OrvikInstallWizard>([&](OrvikInstallWizard* wizard) {
        // With the license page on, the Application page has a License File field that Next
        // checks.
        wizard->GetGeneralPage()->m_licensePageCheck->SetValue(true);
        Next(wizard);
        OrvikWizardApplicationPage* page = wizard->GetApplicationPage();
        // First a full path that does not exist yet, then a bare name; both must keep the page
        // open.
        for (const std::string& typed : {license, std::string("license.txt")}) {
            page->m_licenseText->SetValue(W(typed));
            Next(wizard);
            EXPECT_EQ(page, wizard->GetCurrentPage()) << typed;
        }
        // Once the file exists, the same full path passes and the Components page follows.
        WriteFileBytes(license, "Use it well.\n");
        page->m_licenseText->SetValue(W(license));
        Next(wizard);
        EXPECT_EQ(wizard->GetComponentsPage(), wizard->GetCurrentPage());
        Press(wizard, wxID_CANCEL);
    });
    steps.Message(wxID_OK, &missing).Message(wxID_OK, &relative);
    RunWizard();
    EXPECT_TRUE(steps.Done());
    // The message for the full path is compared whole; the bare name's is only checked at its
    // start.
    EXPECT_EQ("The License File '" + W(license) +
                  "' was not found.\n\nChoose it with 'Browse...', or type its full path.",
              missing);
    EXPECT_TRUE(relative.StartsWith("The License File 'license.txt' was not found.")) << relative;
}

// A folder of this machine may hold names that no script can hold: they are
// left out and counted. The script, saved into a folder reached through a
// symbolic link, names the files from the real folder and compiles.
TEST_F(WizardAnswersTest, OddNamesAreLeftOutAndTheScriptSavedThroughALinkCompiles)
{
    const std::string home = TestFolder() + "/home";
    const std::string folder = home + "/fxok";
    for (const char* name :
         {"app.exe", "sub/data.txt", "a\\b.txt", "x*y.txt", "odd/bad\xff.txt", "odd:dir/inner.txt"})
        WriteFileBytes(folder + "/" + name, "x");
    std::filesystem::create_directories(TestFolder() + "/data/w");
    // A relative link, so home/work reaches TestFolder()/data/w.
    std::filesystem::create_symlink("../data/w", home + "/work");

    wxString left_out;
    ModalSteps steps;
    steps.Show<OrvikInstallWizard>([&](OrvikInstallWizard* wizard) {
        wizard->GetGeneralPage()->m_uninstallerCheck->SetValue(true);
        ToComponentsPage(wizard, false);
        Press(wizard->GetComponentsPage(), ID_WIZARD_ADD_FILES);
        // Only the two nameable files are listed; "odd" contributes nothing because its one file
        // is left out.
        EXPECT_EQ((std::vector<std::string>{folder + "/app.exe", folder + "/sub/data.txt"}),
                  Items(wizard->GetComponentsPage()->m_files[0]));
        Shot(wizard, "odd_names_left_out");
        // Three Nexts reach Finish.
        Next(wizard);
        Next(wizard);
        Next(wizard);
    });
    steps.Show<OrvikAddFilesDialog>([](OrvikAddFilesDialog* dialog) {
        Press(dialog, OrvikAddFilesDialog::ID_SELECT_DIRECTORY);
    });
    // The folder chooser is answered, then the left-out message is captured.
    steps.ChooseFolder(folder).Message(wxID_OK, &left_out);
    const std::string saved = home + "/work/setup.nsi";
    steps.Message(wxID_YES).ChooseFile(W(saved));
    RunWizard();

    EXPECT_TRUE(steps.Done());
    EXPECT_TRUE(
        left_out.StartsWith("4 files or folders of the folder '" + W(folder) + "' were left out"))
        << left_out;
    EXPECT_TRUE(left_out.Contains("rename those files before you compile")) << left_out;
    const std::string script = ReadFileBytes(saved);
    // The File path is relative to the real folder data/w, two levels up to home; relative to
    // home/work it would have been one level.
    EXPECT_TRUE(Has(script, "\tFile \"../../home/fxok/app.exe\"\n")) << script;
    // Compiled at the link's target to show the relative paths resolve from the real folder.
    EXPECT_EQ("", CompileProblem(TestFolder() + "/data/w/setup.nsi"));
}

// GTK makes the folder a user types into the folder dialog when it is not
// there; the wizard refuses it instead, and nothing is made.
TEST_F(WizardAnswersTest, SelectDirectoryRefusesATypedFolderAndMakesNothing)
{
    const std::string existing = TestFolder() + "/have";
    WriteFileBytes(existing + "/one.txt", "1");
    const std::string missing = TestFolder() + "/typed-but-missing";
    wxString refusal;
    ModalSteps steps;
    steps.Show<OrvikInstallWizard>([&](OrvikInstallWizard* wizard) {
        ToComponentsPage(wizard, false);
        Press(wizard->GetComponentsPage(), ID_WIZARD_ADD_FILES);
        // Only the folder that existed was added; the typed missing one added nothing.
        EXPECT_EQ((std::vector<std::string>{existing + "/one.txt"}),
                  Items(wizard->GetComponentsPage()->m_files[0]));
        Press(wizard, wxID_CANCEL);
    });
    steps.Show<OrvikAddFilesDialog>([](OrvikAddFilesDialog* dialog) {
        Press(dialog, OrvikAddFilesDialog::ID_SELECT_DIRECTORY);
    });
    steps.Show<wxDirDialog>([&](wxDirDialog* dialog) {
        // The user is in the test's folder.
        dialog->SetPath(W(TestFolder()));
        // On GTK the dialog's handle is a GtkFileChooser, so its current folder can be read
        // directly.
        auto* chooser = GTK_FILE_CHOOSER(dialog->GetHandle());
        // Waits until the chooser shows the test folder and has focus, so the simulated keys reach
        // it; the folder string from GTK is freed with g_free.
        EXPECT_TRUE(WaitFor([&] {
            gchar* current = gtk_file_chooser_get_current_folder(chooser);
            const bool there = current && TestFolder() == current;
            g_free(current);
            return there && gtk_window_is_active(GTK_WINDOW(dialog->GetHandle()));
        }));
        // The user types the path, which opens the location field, and
        // presses Enter.
        const auto type_and_enter = [](const std::string& path) {
            wxUIActionSimulator sim;
            // Ctrl+L opens the location field and Ctrl+A selects any text in it, so the typed path
            // replaces it; the pauses let GTK handle each step.
            sim.Char('l', wxMOD_CONTROL);
            PumpEvents(200);
            sim.Char('a', wxMOD_CONTROL);
            sim.Text(path.c_str());
            PumpEvents(300);
            sim.Char(WXK_RETURN);
            PumpEvents(600);
        };
        type_and_enter(missing);
        EXPECT_TRUE(WaitFor([&] { return !refusal.empty(); }));
        EXPECT_TRUE(dialog->IsModal());
        // An existing folder is accepted and closes the chooser.
        type_and_enter(existing);
        EXPECT_TRUE(WaitFor([dialog] { return !dialog->IsModal(); }));
    });
    steps.Message(wxID_OK, &refusal);
    RunWizard();

    EXPECT_TRUE(steps.Done());
    EXPECT_EQ("The folder '" + W(missing) +
                  "' does not exist.\n\nChoose a folder that holds the files to add.",
              refusal);
    // Checks that nothing was made on the disk for the typed folder.
    EXPECT_FALSE(std::filesystem::exists(missing));
}

// The open document of the path stays, unsaved changes and all, when the
// script cannot be written over it.
TEST_F(WizardAnswersTest, FailedWriteOntoAnOpenDocumentLeavesItOpen)
{
    const std::string target = TestFolder() + "/out/setup.nsi";
    wxDocument* open_doc = OpenModifiedScript(target);
    ASSERT_NE(nullptr, open_doc);
    const size_t documents = GetDocManager()->GetDocumentsVector().size();

    wxString report;
    ModalSteps steps;
    // Queues the steps that take the wizard to Finish with a payload.
    FinishWithPayload(steps);
    steps.Message(wxID_YES)
        .Answer<wxFileDialog>([&](wxFileDialog* dialog) {
            dialog->SetPath(W(target));
            // Waits until the dialog reports the path before the write failure is armed and OK is
            // returned.
            WaitFor([dialog] { return !dialog->GetPath().empty(); });
            // From here on the disk is full.
            SetAtomicWriteFailureForTests(5);
            return int(wxID_OK);
        })
        .Message(wxID_YES) // replace the file
        .Message(wxID_YES) // remove the open window
        .Message(wxID_NO)  // its changes are let go
        .Message(wxID_OK, &report);
    RunWizard();
    // Called with -1 before the checks, so no ASSERT below can leave the test with the failure
    // hook as it was set in the dialog.
    SetAtomicWriteFailureForTests(-1);

    EXPECT_TRUE(steps.Done());
    EXPECT_TRUE(report.StartsWith("Unable to write the script to '" + W(target) + "'")) << report;
    // The file on disk still holds only what was saved before.
    EXPECT_EQ("; my own script\n", ReadFileBytes(target));
    const auto docs = GetDocManager()->GetDocumentsVector();
    ASSERT_EQ(documents + 1, docs.size());
    // The open document is still among the documents, unsaved line and modified flag kept.
    EXPECT_NE(docs.end(), std::find(docs.begin(), docs.end(), open_doc));
    EXPECT_EQ("; my own script\n; unsaved line\n", TextOf(open_doc));
    EXPECT_TRUE(open_doc->IsModified());
    // The generated script is open in a new document that was never saved.
    EXPECT_FALSE(LastDocument()->GetDocumentSaved());
    EXPECT_TRUE(TextOf(LastDocument()).StartsWith("; Script generated with the Orvik"));
}

// The default links follow the executable chosen on page 4 until the user
// removes them; a link to a file taken out on page 3 stops Finish.
TEST_F(WizardAnswersTest, ShortcutsFollowTheExecutableAndTheFiles)
{
    std::vector<std::string> first_targets, second_targets;
    wxString removal, dangling;
    ModalSteps steps;
    steps.Show<OrvikInstallWizard>([&](OrvikInstallWizard* wizard) {
        // The name gives the default links their name, so the desktop link becomes Tool.lnk.
        wizard->GetGeneralPage()->m_nameText->SetValue("Tool");
        ToComponentsPage(wizard, false);
        OrvikWizardComponentsPage* components = wizard->GetComponentsPage();
        Press(components, ID_WIZARD_ADD_FILES);
        Press(components, ID_WIZARD_ADD_FILES);
        Next(wizard);
        OrvikPathChoice* executable = wizard->GetOptionsPage()->m_executableChoice;
        executable->SetStringSelection("$INSTDIR\\app.exe");
        Next(wizard);
        OrvikWizardShortcutsPage* shortcuts = wizard->GetShortcutsPage();
        // Both default links point at the chosen executable.
        first_targets = Items(shortcuts->m_targets[0]);
        // The user's own link to app.exe, in the second column of the list.
        Press(shortcuts, ID_WIZARD_ADD_SHORTCUT);
        Press(wizard, wxID_BACKWARD);
        // Going back and choosing another executable must retarget the default links but not the
        // user's link.
        executable->SetStringSelection("$INSTDIR\\tool.exe");
        Next(wizard);
        second_targets = Items(shortcuts->m_targets[0]);
        // Column 1 of row 0 holds the first link's target.
        EXPECT_EQ("$INSTDIR\\tool.exe", shortcuts->m_shortcutList->GetItemText(0, 1));

        // app.exe taken out on page 3: the user's link to it stops Finish.
        Press(wizard, wxID_BACKWARD);
        Press(wizard, wxID_BACKWARD);
        SelectRow(components->m_fileList, 0);
        // Removes app.exe; the question this raises is answered Yes and captured in removal.
        Press(components, ID_WIZARD_REMOVE_FILES);
        Next(wizard);
        Next(wizard);
        // Finish is refused because the user's link still targets the removed file; the message
        // goes to dangling.
        Next(wizard); // Finish, refused
        EXPECT_EQ(shortcuts, wizard->GetCurrentPage());
        // Row 2 is the user's link, after the two default ones.
        SelectRow(shortcuts->m_shortcutList, 2);
        Press(shortcuts, ID_WIZARD_REMOVE_SHORTCUTS);
        // Finish now succeeds; the two remaining queued messages are answered Yes, then No.
        Next(wizard);
    });
    AddPayload(steps, "app.exe");
    AddPayload(steps, "tool.exe");
    steps.Show<OrvikCreateShortcutDialog>([](OrvikCreateShortcutDialog* dialog) {
        dialog->GetCreateInChoice()->SetSelection(2);
        dialog->GetLinkNameText()->SetValue("App");
        dialog->GetTargetChoice()->SetStringSelection("$INSTDIR\\app.exe");
        Press(dialog, wxID_OK);
    });
    steps.Message(wxID_YES, &removal)
        .Message(wxID_OK, &dangling)
        .Message(wxID_YES)
        .Message(wxID_NO);
    RunWizard();

    EXPECT_TRUE(steps.Done());
    EXPECT_EQ((std::vector<std::string>{"$INSTDIR\\app.exe", "$INSTDIR\\app.exe"}), first_targets);
    EXPECT_EQ(
        (std::vector<std::string>{"$INSTDIR\\tool.exe", "$INSTDIR\\tool.exe", "$INSTDIR\\app.exe"}),
        second_targets);
    EXPECT_EQ("The shortcut '$DESKTOP\\App.lnk' points to '$INSTDIR\\app.exe', which the installer "
              "does not install.\n\nRemove the shortcut, or add the file.",
              dangling);
    const std::string script = Str(TextOf(LastDocument()));
    EXPECT_TRUE(Has(script, "\tCreateShortCut \"$DESKTOP\\Tool.lnk\" \"$INSTDIR\\tool.exe\"\n"));
    // No line of the script names app.exe once its file and link are gone.
    EXPECT_FALSE(Has(script, "app.exe"));
}

// With thousands of installed files the executable choice and the Create
// Shortcut dialog's target choice list them all without measuring each; the
// user finds one by typing while the list is open.
TEST_F(WizardAnswersTest, ChoicesOfManyFilesAreSearchedByTyping)
{
    const std::string folder = TestFolder() + "/many";
    // 3000 .dat files plus the two in bin make the 3002 entries checked below.
    for (int i = 0; i < 3000; ++i)
        WriteFileBytes(folder + "/f" + std::to_string(1000 + i) + ".dat", "x");
    WriteFileBytes(folder + "/bin/tool.exe", "MZ");
    WriteFileBytes(folder + "/bin/tool.txt", "notes");
    wxString chosen, stepped, target;
    ModalSteps steps;
    steps.Show<OrvikInstallWizard>([&](OrvikInstallWizard* wizard) {
        ToComponentsPage(wizard, false);
        Press(wizard->GetComponentsPage(), ID_WIZARD_ADD_FILES);
        Next(wizard);
        OrvikPathChoice* choice = wizard->GetOptionsPage()->m_executableChoice;
        EXPECT_EQ(3002u, choice->GetCount());
        const wxSize size = choice->GetClientSize();
        // Clicks near the right edge, at mid height, to open the drop-down list.
        ClickAt(choice, wxPoint(size.x - 8, size.y / 2));
        EXPECT_TRUE(WaitFor([choice] { return choice->IsPopupShown(); }));
        wxUIActionSimulator sim;
        // Typing in capitals while the list is open still finds tool.exe, so the search ignores
        // case.
        sim.Text("TOOL.E");
        PumpEvents(200);
        Shot(wizard, "executable_search");
        // Enter takes the match and closes the list.
        sim.Char(WXK_RETURN);
        EXPECT_TRUE(WaitFor([choice] { return !choice->IsPopupShown(); }));
        chosen = choice->GetStringSelection();
        // On the closed choice the arrows step through the entries.
        sim.Char(WXK_DOWN);
        WaitFor([&] { return choice->GetStringSelection() != chosen; });
        stepped = choice->GetStringSelection();
        Next(wizard);
        Press(wizard->GetShortcutsPage(), ID_WIZARD_ADD_SHORTCUT);
        Press(wizard, wxID_CANCEL);
    });
    steps.Show<OrvikAddFilesDialog>([](OrvikAddFilesDialog* dialog) {
        Press(dialog, OrvikAddFilesDialog::ID_SELECT_DIRECTORY);
    });
    steps.ChooseFolder(folder);
    steps.Show<OrvikCreateShortcutDialog>([&](OrvikCreateShortcutDialog* dialog) {
        // Waits until the dialog is active so the simulated keys reach it.
        EXPECT_TRUE(WaitFor([dialog] { return dialog->IsActive(); }));
        OrvikPathChoice* targets = dialog->GetTargetChoice();
        EXPECT_EQ(3002u, targets->GetCount());
        const wxSize size = targets->GetClientSize();
        ClickAt(targets, wxPoint(size.x - 8, size.y / 2));
        EXPECT_TRUE(WaitFor([targets] { return targets->IsPopupShown(); }));
        wxUIActionSimulator sim;
        // "tool.t" matches only tool.txt.
        sim.Text("tool.t");
        PumpEvents(200);
        // The first row of the list is the one match, taken with a click.
        wxWindow* list = targets->GetPopupControl()->GetControl();
        // y = 6 falls in the first row of the popup list, the one match.
        ClickAt(list, wxPoint(list->GetClientSize().x / 2, 6));
        EXPECT_TRUE(WaitFor([targets] { return !targets->IsPopupShown(); }));
        target = targets->GetStringSelection();
        // Closed with Cancel, so no shortcut is added.
        dialog->EndModal(wxID_CANCEL);
    });
    RunWizard();

    EXPECT_TRUE(steps.Done());
    EXPECT_EQ("$INSTDIR\\bin\\tool.exe", chosen);
    EXPECT_EQ("$INSTDIR\\bin\\tool.txt", stepped);
    EXPECT_EQ("$INSTDIR\\bin\\tool.txt", target);
}

// A chosen file whose name the script cannot hold is left out, and the user
// is told why; with nothing left to add, the Add Files Wizard stays open.
TEST_F(WizardAnswersTest, ChosenFilesTheScriptCannotNameAreLeftOut)
{
    WriteFileBytes(m_payload + "/Q*bert.exe", "MZ");
    std::vector<std::string> files;
    wxString why;
    ModalSteps steps;
    steps.Show<OrvikInstallWizard>([&](OrvikInstallWizard* wizard) {
        ToComponentsPage(wizard, false);
        Press(wizard->GetComponentsPage(), ID_WIZARD_ADD_FILES);
        files = Items(wizard->GetComponentsPage()->m_files[0]);
        Press(wizard, wxID_CANCEL);
    });
    steps.Show<OrvikAddFilesDialog>([](OrvikAddFilesDialog* dialog) {
        // Choosing Q*bert.exe leaves nothing to add, so the dialog stays open; the second Select
        // Files chooses app.exe.
        Press(dialog, OrvikAddFilesDialog::ID_SELECT_FILES);
        EXPECT_TRUE(dialog->IsModal());
        Press(dialog, OrvikAddFilesDialog::ID_SELECT_FILES);
    });
    steps.ChooseFile(W(m_payload + "/Q*bert.exe"))
        .Message(wxID_OK, &why)
        .ChooseFile(W(m_payload + "/app.exe"));
    RunWizard();

    EXPECT_TRUE(steps.Done());
    EXPECT_EQ("The file '" + W(m_payload) +
                  "/Q*bert.exe' was left out: its name holds the character '*', which Windows "
                  "does not allow in file names.",
              why);
    // Only app.exe reached the component's file list.
    EXPECT_EQ(std::vector<std::string>{m_payload + "/app.exe"}, files);
}

// Texts makensis would expand, a link name naming a folder and a folder with
// a sub-folder the user cannot read, through the wizard's pages: the folder
// that was not read is named, and the script compiles with warnings as errors
// into an installer that holds every text as typed.
TEST_F(WizardAnswersTest, TextsStayLiteralLinksMakeTheirFoldersAndUnreadFoldersAreNamed)
{
    const std::string folder = TestFolder() + "/tree";
    WriteFileBytes(folder + "/app.exe", "MZ");
    WriteFileBytes(folder + "/locked/data.dll", "x");
    // Mode 0 makes the sub-folder unreadable, so the scan has to report it.
    ASSERT_EQ(0, ::chmod((folder + "/locked").c_str(), 0));
    orvik_test::OrvikRootGuard checks;
    // When the guard is not active, the mode is restored before skipping so the folder can be read
    // again.
    if (!checks.Active()) {
        ::chmod((folder + "/locked").c_str(), 0755);
        GTEST_SKIP() << "cannot drop the permission override";
    }
    // ${NSISDIR} is a makensis define and $%PATH% an environment variable; written as typed,
    // makensis would expand both.
    const std::string name = "Tool ${NSISDIR} $%PATH%";
    // "$$" and quotes must also reach the installer as typed.
    const std::string branding = "Built with ${NSISDIR} $$ \"q\"";
    const std::string installer = TestFolder() + "/out/literal.exe";
    std::filesystem::create_directories(TestFolder() + "/out");
    wxString not_read, branding_tip;
    ModalSteps steps;
    steps.Show<OrvikInstallWizard>([&](OrvikInstallWizard* wizard) {
        OrvikWizardGeneralPage* general = wizard->GetGeneralPage();
        general->m_uninstallerCheck->SetValue(true);
        general->m_modernUiCheck->SetValue(true);
        general->m_nameText->SetValue(W(name));
        Next(wizard);
        OrvikWizardApplicationPage* application = wizard->GetApplicationPage();
        application->m_versionText->SetValue("1.0 ${__FILE__}");
        application->m_brandingText->SetValue(W(branding));
        application->m_outputText->SetValue(W(installer));
        branding_tip = application->m_brandingText->GetToolTipText();
        Next(wizard);
        Press(wizard->GetComponentsPage(), ID_WIZARD_ADD_FILES);
        EXPECT_EQ((std::vector<std::string>{folder + "/app.exe"}),
                  Items(wizard->GetComponentsPage()->m_files[0]));
        Next(wizard);
        // Takes the first installed file as the executable.
        wizard->GetOptionsPage()->m_executableChoice->SetSelection(0);
        // Uncompressed, the installer's texts can be read back.
        wizard->GetOptionsPage()->m_compressorChoice->SetStringSelection("Off");
        Next(wizard);
        Press(wizard->GetShortcutsPage(), ID_WIZARD_ADD_SHORTCUT);
        Next(wizard); // Finish
    });
    steps.Show<OrvikAddFilesDialog>([](OrvikAddFilesDialog* dialog) {
        Press(dialog, OrvikAddFilesDialog::ID_SELECT_DIRECTORY);
    });
    steps.ChooseFolder(folder).Message(wxID_OK, &not_read);
    steps.Show<OrvikCreateShortcutDialog>([&](OrvikCreateShortcutDialog* dialog) {
        dialog->GetCreateInChoice()->SetSelection(0); // the program's Start menu folder
        dialog->GetTargetChoice()->SetSelection(0);
        // A link name with a folder makes the script create that folder and remove it in the
        // uninstaller.
        dialog->GetLinkNameText()->SetValue("Tools/Setup");
        Press(dialog, wxID_OK);
        EXPECT_FALSE(dialog->IsModal());
    });
    const std::string target = TestFolder() + "/out/literal.nsi";
    steps.Message(wxID_YES).ChooseFile(W(target));
    RunWizard();
    ::chmod((folder + "/locked").c_str(), 0755);

    EXPECT_TRUE(steps.Done());
    EXPECT_TRUE(not_read.Contains("1 folder could not be read, so the files in it are "
                                  "missing:\n" +
                                  W(folder) + "/locked"))
        << not_read;
    EXPECT_EQ("At most 1024 characters, on one line.", branding_tip);
    const std::string script = ReadFileBytes(target);
    // '$' is written as "$$", '{' as ${U+7B} and '%' as ${U+25}. For example, "${NSISDIR}" becomes
    // "$$" + "${U+7B}" + "NSISDIR}", so makensis keeps the text literal.
    EXPECT_TRUE(Has(script, "\tCreateDirectory \"$SMPROGRAMS\\Tool $$${U+7B}NSISDIR} "
                            "$$${U+25}PATH%\\Tools\"\n"))
        << script;
    EXPECT_TRUE(Has(script, "\tRMDir \"$SMPROGRAMS\\Tool $$${U+7B}NSISDIR} $$${U+25}PATH%\\Tools\"\n"));
    // The uninstaller removes the program's registry key only if it is empty.
    EXPECT_TRUE(Has(script, "\tDeleteRegKey /ifempty HKLM \"Software\\${APPNAME}\"\n"));

    const wxString makensis = FindExecutableOnPath("makensis");
    ASSERT_FALSE(makensis.empty());
    // -WX turns warnings into errors, so the build must be free of warnings.
    const auto run =
        RunCapturingOutput({Str(makensis), "-V2", "-WX", "-NOCONFIG", target}, 120000);
    ASSERT_TRUE(run.has_value());
    ASSERT_EQ(0, run->exit_code) << run->output << script;
    // The installer keeps its texts in UTF-16.
    const std::string built = ReadFileBytes(installer);
    // Each text must appear literally in the installer, including the folder part of the link.
    for (const std::string& text : {name, branding, name + " 1.0 ${__FILE__}",
                                    std::string("\\Tools\\Setup.lnk")}) {
        std::string utf16;
        // Every text here is ASCII, so its UTF-16 little-endian form is each byte followed by a
        // zero byte.
        for (char c : text)
            utf16 += std::string{c, '\0'};
        EXPECT_TRUE(Has(built, utf16)) << text;
    }
}
