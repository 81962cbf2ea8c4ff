// The install wizard run from the frame's "New Script Wizard" command, its
// pages and its dialogs, driven as a user would.
#include "app/app.h"
#include "app/frame.h"
#include "common/command_ids.h"
#include "editor/doc_manager.h"
#include "editor/text_edit_ctrl.h"
#include "editor/text_edit_view.h"
#include "platform/atomic_file.h"
#include "wizard/install_wizard.h"
#include "wizard/path_choice.h"
#include "wizard/script_generator.h"
#include "wizard/wizard_dialogs.h"
#include "wizard/wizard_pages.h"
#include "wizard/wizard_settings.h"

#include "support/program_test.h"
#include "support/screenshot.h"
#include "support/test_env.h"

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/dirdlg.h>
#include <wx/filefn.h>
#include <wx/filename.h>
#include <wx/listbox.h>
#include <wx/listctrl.h>
#include <wx/spinctrl.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include <gtk/gtk.h>

#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

using orvik_test::ExpectMessage;
using orvik_test::PumpEvents;
using orvik_test::TestFolder;
using orvik_test::WaitFor;
using orvik_test::WriteFileBytes;

namespace {

// Copies the brace list into a wxArrayString in the given order, so expected file, outpath, link
// and target arrays can be written inline and compared index by index.
wxArrayString Strings(std::initializer_list<wxString> items)
{
    wxArrayString strings;
    for (const wxString& item : items)
        strings.Add(item);
    return strings;
}

// Sends a wxEVT_BUTTON, with the button as its event object, straight to the button's handler as a
// real click would. Any modal dialog the handler opens is answered by the next wxTEST_DIALOG
// expectation while ProcessEvent runs. The pump afterwards lets events queued by the handler run
// before the caller checks the result. ASSERT_NE returns from Click only, not from the calling
// test.
void Click(wxWindow* parent, wxWindowID id)
{
    wxWindow* button = parent->FindWindow(id);
    ASSERT_NE(nullptr, button);
    wxCommandEvent event(wxEVT_BUTTON, id);
    event.SetEventObject(button);
    button->GetEventHandler()->ProcessEvent(event);
    PumpEvents(20);
}

// wxWizard gives its Next button wxID_FORWARD. On the last page the same button finishes the
// wizard, which is how FillAndFinish ends a run.
void Next(wxWizard* wizard)
{
    Click(wizard, wxID_FORWARD);
}

// Presses the wizard's Back button. The tests show that leaving a page this way runs none of its
// checks.
void Back(wxWizard* wizard)
{
    Click(wizard, wxID_BACKWARD);
}

// With ORVIK_WIZARD_SHOTS set to a folder, each page is saved there as a
// picture for a person to look at.
void Shot(wxWindow* window, const std::string& name)
{
    // When the variable is unset, no picture is taken, so ordinary runs write nothing to disk
    // here.
    const char* folder = std::getenv("ORVIK_WIZARD_SHOTS");
    if (folder)
        orvik_test::SaveScreenshot(window, std::string(folder) + "/" + name + ".png");
}

// Drives the wizard, shown but not modal, in place of its modal run. The
// drive returns the wizard's result; by default what finishing it gave.
class DriveWizard : public wxExpectModalBase<OrvikInstallWizard, DriveWizard> {
public:
    explicit DriveWizard(std::function<int(OrvikInstallWizard*)> drive) : m_drive(std::move(drive))
    {
    }

protected:
    // Shows the wizard without a modal loop and pumps events so its first page is up before the
    // drive starts. wxTEST_DIALOG then hands back whatever the drive returns as the result of the
    // wizard's modal show.
    int OnInvoked(OrvikInstallWizard* wizard) const override
    {
        wizard->Show();
        PumpEvents(100);
        return m_drive(wizard);
    }

private:
    // The lambdas capture the fixture or test locals by reference. That is sound because
    // wxTEST_DIALOG runs the command and every expectation before it returns.
    std::function<int(OrvikInstallWizard*)> m_drive;
};

// Answers the Add Files Wizard as if the user had chosen these files.
class ChooseFiles : public wxExpectModalBase<OrvikAddFilesDialog, ChooseFiles> {
public:
    // files must hold at least one path, since the folder is taken from the first. When proposed
    // is given, it receives the output path the dialog offered before that path is replaced.
    ChooseFiles(wxArrayString files, wxString outpath, wxString* proposed = nullptr)
        : m_files(std::move(files)), m_outpath(std::move(outpath)), m_proposed(proposed)
    {
    }

protected:
    // Reads the offered outpath before m_outpath is written into the same control, so the first
    // test can check the dialog's default. Swapping these two lines would report m_outpath
    // instead.
    int OnInvoked(OrvikAddFilesDialog* dialog) const override
    {
        if (m_proposed)
            *m_proposed = dialog->GetOutpathText()->GetValue();
        dialog->GetOutpathText()->SetValue(m_outpath);
        // No picker is driven. The chosen files and their folder go straight into the dialog's
        // members, and the folder is the first file's path with a trailing separator, e.g.
        // TestFolder()/payload/.
        dialog->m_files = m_files;
        dialog->m_folder = wxFileName(m_files[0]).GetPath(wxPATH_GET_SEPARATOR);
        dialog->m_folderChosen = false;
        // wxID_OK reports the dialog as confirmed. With ChooseFiles(Payload(), ...), the
        // components page then lists two rows.
        return wxID_OK;
    }

private:
    wxArrayString m_files;
    wxString m_outpath;
    wxString* m_proposed;
};

// Fills the Create Shortcut Wizard and confirms it.
class FillShortcut : public wxExpectModalBase<OrvikCreateShortcutDialog, FillShortcut> {
public:
    // folder and target are selection indexes in the dialog's two choice controls, not strings.
    // With the test payload, FillShortcut(2, "Read Me", 1) yields the link $DESKTOP\Read Me.lnk to
    // $INSTDIR\readme.txt, which ExpectedAnswers lists last.
    FillShortcut(int folder, wxString name, int target)
        : m_folder(folder), m_name(std::move(name)), m_target(target)
    {
    }

protected:
    int OnInvoked(OrvikCreateShortcutDialog* dialog) const override
    {
        dialog->GetCreateInChoice()->SetSelection(m_folder);
        dialog->GetLinkNameText()->SetValue(m_name);
        dialog->GetTargetChoice()->SetSelection(m_target);
        return wxID_OK;
    }

private:
    int m_folder;
    wxString m_name;
    int m_target;
};

// Chooses the path, after which every write fails as on a full disk.
class ChooseFileOnFullDisk : public orvik_test::ChooseFile {
public:
    using ChooseFile::ChooseFile;

protected:
    // The failure setting is switched on only while the save dialog is being answered, so writes
    // made earlier in the same run are not affected. The base class then returns the chosen path
    // as usual.
    int OnInvoked(wxFileDialog* dialog) const override
    {
        SetAtomicWriteFailureForTests(5);
        return ChooseFile::OnInvoked(dialog);
    }
};

// Passes -1 when the test's scope ends, even when a failed ASSERT leaves the test early, so the
// setting made by ChooseFileOnFullDisk is not carried into later tests.
struct NormalWrites {
    ~NormalWrites() { SetAtomicWriteFailureForTests(-1); }
};

// Sends the menu command straight to the frame, as choosing it from the menu would. Inside
// wxTEST_DIALOG, the wizard's modal show and each dialog it opens are answered by the listed
// expectations, in order, before this returns.
void RunWizardCommand(OrvikFrame* frame)
{
    wxCommandEvent event(wxEVT_MENU, ID_NEW_SCRIPT_WIZARD);
    frame->ProcessWindowEvent(event);
    PumpEvents(50);
}

// Returns "<no view>" instead of dereferencing null when the document has no text view or editor.
// A wrong document type then shows up as a failed comparison.
wxString DocumentText(wxDocument* doc)
{
    auto* view = wxDynamicCast(doc->GetFirstView(), OrvikTextEditView);
    return view && view->GetEditor() ? view->GetEditor()->GetText() : wxString("<no view>");
}

class InstallWizardTest : public orvik_test::ProgramTest {
protected:
    // Starts the program, then writes the two payload files that ChooseFiles hands to the Add
    // Files dialog. Their absolute paths appear as entered in ExpectedAnswers, and as relative
    // paths once a script is saved.
    void SetUp() override
    {
        ProgramTest::SetUp();
        m_frame = Start();
        // A fatal failure in SetUp makes gtest skip the test body, so the tests may use m_frame
        // without checking it.
        ASSERT_NE(nullptr, m_frame);
        m_exe = wxString(TestFolder()) + "/payload/app.exe";
        m_readme = wxString(TestFolder()) + "/payload/readme.txt";
        WriteFileBytes(std::string(m_exe.utf8_str()), "MZ");
        WriteFileBytes(std::string(m_readme.utf8_str()), "hello");
    }

    // Tests compare this before and after a run to see whether finishing opened a document.
    size_t DocumentCount() const { return GetDocManager()->GetDocumentsVector().size(); }

    // Fills the pages as the main test run does and finishes the wizard.
    // The second language, when the installation has one, is noted.
    int FillAndFinish(OrvikInstallWizard* wizard)
    {
        // The title carries the page number, so each title check also proves that Next really
        // moved on rather than being refused.
        EXPECT_EQ("Orvik Install Wizard: Page 1 of 5", wizard->GetTitle());
        OrvikWizardGeneralPage* general = wizard->GetGeneralPage();
        Shot(wizard, "page1");
        general->m_nameText->SetValue("Demo App");
        general->m_modernUiCheck->SetValue(true);
        general->m_uninstallerCheck->SetValue(true);
        general->m_directoryPageCheck->SetValue(true);
        general->m_execPageCheck->SetValue(true);
        Next(wizard);
        EXPECT_EQ("Orvik Install Wizard: Page 2 of 5", wizard->GetTitle());
        OrvikWizardApplicationPage* application = wizard->GetApplicationPage();
        // The install folder on page 2 is derived from the name typed on page 1: "Demo App" gives
        // "$PROGRAMFILES\Demo App".
        EXPECT_EQ("$PROGRAMFILES\\Demo App", application->m_installDirText->GetValue());
        EXPECT_TRUE(application->m_versionText->IsEnabled());
        // The license check on page 1 is left untouched, and with it off the license field here
        // stays disabled. SavedAnswersComeBackAtTheNextRun expects it off as well.
        EXPECT_FALSE(application->m_licenseText->IsEnabled());
        application->m_versionText->SetValue("1.2");
        application->m_brandingText->SetValue("Demo Corp");
        Shot(wizard, "page2");
        Next(wizard);
        EXPECT_EQ("Orvik Install Wizard: Page 3 of 5", wizard->GetTitle());
        OrvikWizardComponentsPage* components = wizard->GetComponentsPage();
        // The section count is left alone, and the single section is titled with the application
        // name, as in ExpectedAnswers.
        EXPECT_EQ(1u, components->m_sectionChoice->GetCount());
        EXPECT_EQ("Demo App", components->m_sectionChoice->GetString(0));
        Click(components, ID_WIZARD_ADD_FILES); // answered by ChooseFiles
        // One row per file from ChooseFiles: app.exe and readme.txt.
        EXPECT_EQ(2, components->m_fileList->GetItemCount());
        Shot(wizard, "page3");
        Next(wizard);
        EXPECT_EQ("Orvik Install Wizard: Page 4 of 5", wizard->GetTitle());
        OrvikWizardOptionsPage* options = wizard->GetOptionsPage();
        EXPECT_TRUE(options->m_languageList->IsEnabled());
        // With the two files added, the executable choice holds two entries. The test picks the
        // installed path of app.exe.
        EXPECT_EQ(2u, options->m_executableChoice->GetCount());
        options->m_executableChoice->SetStringSelection("$INSTDIR\\app.exe");
        options->m_compressorChoice->SetStringSelection("LZMA");
        // The offered languages depend on the NSIS language files found on this machine, so a
        // second one is chosen only when present. SetSelection adds to a multiple-selection list
        // without clearing item 0, so both stay selected. The name is kept for ExpectedAnswers and
        // for the restart test.
        if (options->m_languageList->GetCount() > 1) {
            options->m_languageList->SetSelection(1);
            m_secondLanguage = options->m_languageList->GetString(1);
        }
        Shot(wizard, "page4");
        Next(wizard);
        EXPECT_EQ("Orvik Install Wizard: Page 5 of 5", wizard->GetTitle());
        OrvikWizardShortcutsPage* shortcuts = wizard->GetShortcutsPage();
        // Three default shortcuts are offered because an executable and the uninstaller were
        // chosen; PageChecksKeepTheUserOnThePage shows none without both. They are the first three
        // links in ExpectedAnswers.
        EXPECT_EQ(3, shortcuts->m_shortcutList->GetItemCount());
        Click(shortcuts, ID_WIZARD_ADD_SHORTCUT); // answered by FillShortcut
        EXPECT_EQ(4, shortcuts->m_shortcutList->GetItemCount());
        Shot(wizard, "page5");
        // Next on the last page is Finish. The wizard then holds its return code, which
        // DriveWizard hands back as the modal result.
        Next(wizard);
        return wizard->GetReturnCode();
    }

    // What the pages above hold, written out by hand.
    OrvikInstallAnswers ExpectedAnswers() const
    {
        // Must stay in step with FillAndFinish, ChooseFiles(Payload(), "$INSTDIR") and
        // FillShortcut(2, "Read Me", 1). A change to any of them changes the script the tests
        // compare against.
        OrvikInstallAnswers answers;
        answers.app_name = "Demo App";
        answers.modern_ui = true;
        answers.uninstaller = true;
        answers.directory_page = true;
        answers.exec_page = true;
        answers.section_count = 1;
        answers.app_version = "1.2";
        answers.install_dir = "$PROGRAMFILES\\Demo App";
        answers.branding_text = "Demo Corp";
        answers.executable = "$INSTDIR\\app.exe";
        answers.compressor = "LZMA";
        if (!m_secondLanguage.empty())
            answers.languages.Add(m_secondLanguage);
        // The pages do not touch sections beyond the first, so they keep their default titles,
        // numbered from one: slot 2 is "Components Section 3".
        for (int s = 0; s < kWizardSectionCount; ++s)
            answers.sections[s].title = wxString::Format("Components Section %d", s + 1);
        OrvikInstallSection& first = answers.sections[0];
        first.title = "Demo App";
        first.files = Strings({m_exe, m_readme});
        // ChooseFiles entered "$INSTDIR" without a backslash, but the answers hold it with a
        // trailing backslash for each file. Each installed path is that folder plus the file name,
        // e.g. $INSTDIR\app.exe.
        first.outpaths = Strings({"$INSTDIR\\", "$INSTDIR\\"});
        first.installed_paths = Strings({"$INSTDIR\\app.exe", "$INSTDIR\\readme.txt"});
        // Links and targets are parallel arrays: the three defaults first, then the one added
        // through FillShortcut.
        first.links = Strings({"$DESKTOP\\Demo App.lnk", "$SMPROGRAMS\\Demo App\\Demo App.lnk",
                               "$SMPROGRAMS\\Demo App\\Uninstall.lnk", "$DESKTOP\\Read Me.lnk"});
        first.targets = Strings({"$INSTDIR\\app.exe", "$INSTDIR\\app.exe",
                                 "$INSTDIR\\uninstall.exe", "$INSTDIR\\readme.txt"});
        return answers;
    }

    wxArrayString Payload() const { return Strings({m_exe, m_readme}); }

    // Set by each SetUp. SavedAnswersComeBackAtTheNextRun replaces it with the frame returned by
    // Restart.
    OrvikFrame* m_frame = nullptr;
    wxString m_exe;
    wxString m_readme;
    // Stays empty when only one language is offered, and then ExpectedAnswers adds none.
    wxString m_secondLanguage;
};

} // namespace

TEST_F(InstallWizardTest, FinishWithoutSavingOpensTheGeneratedScriptAsNewDocument)
{
    // Counted before the run, so the check below proves exactly one document was opened.
    const size_t before = DocumentCount();
    wxString question;
    wxString caption;
    wxString proposed;
    // Expectations are listed in the order the dialogs appear: the wizard, then Add Files and
    // Create Shortcut from inside it, then the save question after Finish, answered No.
    wxTEST_DIALOG(RunWizardCommand(m_frame),
                  DriveWizard([this](OrvikInstallWizard* wizard) { return FillAndFinish(wizard); }),
                  ChooseFiles(Payload(), "$INSTDIR", &proposed), FillShortcut(2, "Read Me", 1),
                  ExpectMessage(wxID_NO, &question, &caption));
    // The Add Files dialog offered "$INSTDIR" as its default output path.
    EXPECT_EQ("$INSTDIR", proposed);
    EXPECT_EQ("Would you like to save your newly generated script now?\n\nDoing so will also "
              "convert the file paths relative to where your script is saved.",
              question);
    EXPECT_EQ("Orvik Lum", caption);
    ASSERT_EQ(before + 1, DocumentCount());
    wxDocument* doc = GetDocManager()->GetDocumentsVector().back();
    // An empty script path leaves file paths as entered, so the document must match the
    // generator's output for the same answers with no saved script.
    const wxString expected = OrvikScriptGenerator().Generate(ExpectedAnswers(), "").Joined();
    EXPECT_EQ(expected, DocumentText(doc));
    EXPECT_FALSE(doc->GetDocumentSaved());
    // FillAndFinish sets no output file, yet the script still names one.
    EXPECT_NE(wxNOT_FOUND, DocumentText(doc).Find("OutFile \"OutFile.exe\""));
    // The wizard is gone with its run.
    EXPECT_TRUE(WaitFor([] {
        // Passes once no wizard is left among the top-level windows, except one already queued in
        // wxPendingDelete. Destroy places a top-level window there until idle time deletes it.
        for (wxWindow* window : wxTopLevelWindows)
            if (dynamic_cast<OrvikInstallWizard*>(window) && !wxPendingDelete.Member(window))
                return false;
        return true;
    }));
}

TEST_F(InstallWizardTest, SavedAnswersComeBackAtTheNextRun)
{
    // A first run finishes with No to saving. Its answers still reach the settings file checked
    // next.
    wxTEST_DIALOG(RunWizardCommand(m_frame),
                  DriveWizard([this](OrvikInstallWizard* wizard) { return FillAndFinish(wizard); }),
                  ChooseFiles(Payload(), "$INSTDIR"), FillShortcut(2, "Read Me", 1),
                  ExpectMessage(wxID_NO));
    ASSERT_TRUE(wxFileExists(WizardSettingsPath()));
    // Restart replaces the frame, so m_frame is updated. The next run must fill its pages from the
    // settings file alone.
    m_frame = Restart();
    ASSERT_NE(nullptr, m_frame);
    const size_t before = DocumentCount();
    const wxString second = m_secondLanguage;
    wxTEST_DIALOG(RunWizardCommand(m_frame), DriveWizard([&](OrvikInstallWizard* wizard) {
                      OrvikWizardGeneralPage* general = wizard->GetGeneralPage();
                      EXPECT_EQ("Demo App", general->m_nameText->GetValue());
                      EXPECT_TRUE(general->m_modernUiCheck->GetValue());
                      EXPECT_TRUE(general->m_uninstallerCheck->GetValue());
                      // The license page was never checked in the first run, so it comes back
                      // unchecked.
                      EXPECT_FALSE(general->m_licensePageCheck->GetValue());
                      EXPECT_TRUE(general->m_execPageCheck->GetValue());
                      OrvikWizardApplicationPage* application = wizard->GetApplicationPage();
                      EXPECT_EQ("1.2", application->m_versionText->GetValue());
                      EXPECT_EQ("Demo Corp", application->m_brandingText->GetValue());
                      OrvikWizardOptionsPage* options = wizard->GetOptionsPage();
                      EXPECT_EQ("$INSTDIR\\app.exe",
                                options->m_executableChoice->GetStringSelection());
                      EXPECT_EQ("LZMA", options->m_compressorChoice->GetStringSelection());
                      // English, item 0, stays selected beside the second language, as
                      // SetSelection in FillAndFinish kept it.
                      EXPECT_TRUE(options->m_languageList->IsSelected(0));
                      if (!second.empty()) {
                          EXPECT_TRUE(options->m_languageList->IsSelected(
                              options->m_languageList->FindString(second, true)));
                      }
                      // wxID_CANCEL ends the run without the save question, so no ExpectMessage
                      // follows the drive.
                      return wxID_CANCEL;
                  }));
    // A cancelled run asks nothing and makes no document.
    EXPECT_EQ(before, DocumentCount());
}

TEST_F(InstallWizardTest, PageChecksKeepTheUserOnThePage)
{
    // Each refusal shows one message box, and these are filled in the order the refusals happen
    // below.
    wxString name_message, name_caption, line_message, version_message, version_caption,
        language_message, exe_message;
    // Five refusals need five ExpectMessage entries answered OK. An extra or missing refusal makes
    // wxTEST_DIALOG fail.
    wxTEST_DIALOG(RunWizardCommand(m_frame), DriveWizard([&](OrvikInstallWizard* wizard) {
                      OrvikWizardGeneralPage* general = wizard->GetGeneralPage();
                      // An empty name is the first refusal, shown with the program's caption.
                      general->m_nameText->SetValue("");
                      Next(wizard); // refused
                      EXPECT_EQ(general, wizard->GetCurrentPage());
                      EXPECT_EQ("Orvik Install Wizard: Page 1 of 5", wizard->GetTitle());
                      // A pasted line break would end the script's string.
                      general->m_nameText->SetValue("Two\nLines");
                      Next(wizard);
                      EXPECT_EQ(general, wizard->GetCurrentPage());
                      general->m_nameText->SetValue("App");
                      general->m_modernUiCheck->SetValue(true);
                      general->m_execPageCheck->SetValue(true);
                      // Three sections, so the components and shortcuts pages each list three.
                      general->m_sectionCount->SetValue(3);
                      Next(wizard);
                      // The first Next leaves page 1. The second is refused on page 2 because the
                      // version is still empty.
                      Next(wizard); // the empty version is refused
                      EXPECT_EQ(wizard->GetApplicationPage(), wizard->GetCurrentPage());
                      EXPECT_EQ("Orvik Install Wizard: Page 2 of 5", wizard->GetTitle());
                      Back(wizard); // going back checks nothing
                      EXPECT_EQ("Orvik Install Wizard: Page 1 of 5", wizard->GetTitle());
                      Next(wizard);
                      // A single space passes the version check, as the refusal message suggests.
                      wizard->GetApplicationPage()->m_versionText->SetValue(" ");
                      Next(wizard);
                      OrvikWizardComponentsPage* components = wizard->GetComponentsPage();
                      EXPECT_EQ(3u, components->m_sectionChoice->GetCount());
                      EXPECT_EQ("App", components->m_sectionChoice->GetString(0));
                      EXPECT_EQ("Components Section 3", components->m_sectionChoice->GetString(2));
                      Next(wizard);
                      OrvikWizardOptionsPage* options = wizard->GetOptionsPage();
                      // With no language selected, page 4 refuses. After item 0 is selected, the
                      // next Next is refused for the executable, since page 1's execute-page check
                      // is on and none was chosen.
                      options->m_languageList->DeselectAll();
                      Next(wizard); // no language
                      options->m_languageList->SetSelection(0);
                      Next(wizard); // no executable with the execute page on
                      EXPECT_EQ(options, wizard->GetCurrentPage());
                      EXPECT_EQ("Orvik Install Wizard: Page 4 of 5", wizard->GetTitle());
                      // Page 1's control is changed while page 4 is shown. The next check reads
                      // it, so turning the execute page off lets the wizard move on.
                      general->m_execPageCheck->SetValue(false);
                      Next(wizard);
                      EXPECT_EQ(wizard->GetShortcutsPage(), wizard->GetCurrentPage());
                      // No executable and no uninstaller: no default shortcuts.
                      EXPECT_EQ(0, wizard->GetShortcutsPage()->m_shortcutList->GetItemCount());
                      // The section count chosen on page 1 also reaches the shortcuts page.
                      EXPECT_EQ(3u, wizard->GetShortcutsPage()->m_sectionChoice->GetCount());
                      Back(wizard);
                      EXPECT_EQ("Orvik Install Wizard: Page 4 of 5", wizard->GetTitle());
                      return wxID_CANCEL;
                  }),
                  ExpectMessage(wxID_OK, &name_message, &name_caption),
                  ExpectMessage(wxID_OK, &line_message),
                  ExpectMessage(wxID_OK, &version_message, &version_caption),
                  ExpectMessage(wxID_OK, &language_message), ExpectMessage(wxID_OK, &exe_message));
    EXPECT_EQ("You must enter an Application Name to continue.", name_message);
    EXPECT_EQ("Orvik Lum", name_caption);
    EXPECT_EQ("The Application Name must be on one line.\n\nRemove the line break to continue.",
              line_message);
    EXPECT_EQ("You must enter an Application Version to continue.\n\nUse a space if you want "
              "this field to be empty.",
              version_message);
    EXPECT_EQ("Orvik Lum", version_caption);
    EXPECT_EQ("You must select at least one language to continue.", language_message);
    EXPECT_EQ("You must select an Application Executable to continue.", exe_message);
    // Cancelled: nothing remembered.
    EXPECT_FALSE(wxFileExists(WizardSettingsPath()));
}

TEST_F(InstallWizardTest, SavingWritesTheScriptWithRelativePathsAndOpensIt)
{
    // The output folder sits beside payload, so saved paths must climb out of it, e.g.
    // ../payload/app.exe.
    const wxString folder = wxString(TestFolder()) + "/out";
    wxMkdir(folder);
    const wxString target = folder + "/setup.nsi";
    // An existing setup.nsi makes the save ask before replacing it, which the last ExpectMessage
    // answers. The byte comparison below proves none of the old text remains.
    WriteFileBytes(std::string(target.utf8_str()), "old content that is much longer");
    // The file dialog is answered with "setup" and no extension, yet the script lands in
    // setup.nsi.
    wxTEST_DIALOG(RunWizardCommand(m_frame),
                  DriveWizard([this](OrvikInstallWizard* wizard) { return FillAndFinish(wizard); }),
                  ChooseFiles(Payload(), "$INSTDIR"), FillShortcut(2, "Read Me", 1),
                  ExpectMessage(wxID_YES), orvik_test::ChooseFile(folder + "/setup"),
                  ExpectMessage(wxID_YES)); // replace the older setup.nsi
    // Generated against the saved path, so payload paths come out relative to the out folder.
    const wxString expected = OrvikScriptGenerator().Generate(ExpectedAnswers(), target).Joined();
    EXPECT_EQ(std::string(expected.utf8_str()),
              orvik_test::ReadFileBytes(std::string(target.utf8_str())));
    EXPECT_NE(wxNOT_FOUND, expected.Find("../payload/app.exe"));
    wxDocument* doc = GetDocManager()->GetDocumentsVector().back();
    // The opened document is tied to the written file.
    EXPECT_EQ(target, doc->GetFilename());
    EXPECT_EQ(expected, DocumentText(doc));
}

TEST_F(InstallWizardTest, FailedScriptWriteIsReportedAndTheScriptStillOpens)
{
    const wxString folder = wxString(TestFolder()) + "/out";
    wxMkdir(folder);
    const wxString target = folder + "/setup.nsi";
    // The file already there must still hold these bytes after the failed write.
    WriteFileBytes(std::string(target.utf8_str()), "keep me");
    const size_t before = DocumentCount();
    wxString report;
    NormalWrites normal;
    // The answers are: Yes to saving, the full target path, Yes to replacing, and OK on the
    // write-failure report.
    wxTEST_DIALOG(RunWizardCommand(m_frame),
                  DriveWizard([this](OrvikInstallWizard* wizard) { return FillAndFinish(wizard); }),
                  ChooseFiles(Payload(), "$INSTDIR"), FillShortcut(2, "Read Me", 1),
                  ExpectMessage(wxID_YES), ChooseFileOnFullDisk(target), ExpectMessage(wxID_YES),
                  ExpectMessage(wxID_OK, &report));
    // Put back straight after the run so the checks below see normal writes. The guard still
    // covers any early exit.
    SetAtomicWriteFailureForTests(-1);
    // Only the start of the report, up to the target path, is checked.
    EXPECT_TRUE(report.StartsWith("Unable to write the script to '" + target + "'"));
    EXPECT_EQ("keep me", orvik_test::ReadFileBytes(std::string(target.utf8_str())));
    // The script is still opened as a new document despite the failure.
    ASSERT_EQ(before + 1, DocumentCount());
    wxDocument* doc = GetDocManager()->GetDocumentsVector().back();
    EXPECT_FALSE(doc->GetDocumentSaved());
    // Unsaved, the paths are as entered: there is no script folder for them
    // to be relative to.
    EXPECT_EQ(OrvikScriptGenerator().Generate(ExpectedAnswers(), "").Joined(), DocumentText(doc));
}
