// The install wizard's pages and dialogs on their own: what each keeps and
// what each asks.
#include "wizard/install_wizard.h"
#include "wizard/path_choice.h"
#include "wizard/target_names.h"
#include "wizard/wizard_dialogs.h"
#include "wizard/wizard_pages.h"

#include "support/gui_test.h"
#include "support/screenshot.h"
#include "support/test_env.h"

#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/filefn.h>
#include <wx/listctrl.h>
#include <wx/spinctrl.h>
#include <wx/textctrl.h>

#include <gtk/gtk.h>

#include <cstdlib>
#include <string>
#include <vector>

using orvik_test::ExpectMessage;
using orvik_test::PumpEvents;
using orvik_test::TestFolder;
using orvik_test::WaitFor;
using orvik_test::WriteFileBytes;

namespace {

// Tests the install wizard's pages and dialogs in isolation. Each test builds a fresh wizard or
// dialog, sets control values and fields directly, and drives buttons through Click, which runs
// the button's handlers synchronously. When a handler opens a modal box, the call sits inside
// wxTEST_DIALOG with an expectation object that answers it and records its text. Many checks rely
// on per-section lists kept in step (files, outpaths, installed paths, links, targets), indexed by
// section number and compared through Items.
void Click(wxWindow* parent, wxWindowID id)
{
    // FindWindow also searches the children of parent; if the id is missing, the ASSERT returns
    // from this helper only, and the calling test goes on.
    wxWindow* button = parent->FindWindow(id);
    ASSERT_NE(nullptr, button);
    // A button event with its object set, processed on the button's own handler, runs the same
    // code as a real click, so no pointer or focus is needed; any modal dialog it opens runs
    // inside ProcessEvent, where wxTEST_DIALOG can catch it.
    wxCommandEvent event(wxEVT_BUTTON, id);
    event.SetEventObject(button);
    button->GetEventHandler()->ProcessEvent(event);
    // Lets queued events and deferred calls run, so the caller checks state after the click's
    // follow-up work.
    PumpEvents(20);
}

// With ORVIK_WIZARD_SHOTS set to a folder, the dialog is saved there as a
// picture for a person to look at.
void Shot(wxWindow* window, const std::string& name)
{
    // Unset, getenv gives null and nothing is saved; set to a folder, Shot(w, "add_files") writes
    // <folder>/add_files.png.
    const char* folder = std::getenv("ORVIK_WIZARD_SHOTS");
    if (folder)
        orvik_test::SaveScreenshot(window, std::string(folder) + "/" + name + ".png");
}

// A std::vector can be compared with a brace list in EXPECT_EQ, and gtest prints both sides when
// they differ.
std::vector<std::string> Items(const wxArrayString& list)
{
    std::vector<std::string> items;
    for (const wxString& item : list)
        items.push_back(item.ToStdString());
    return items;
}

// Only adds the selected flag: rows that are already selected stay selected, so callers clear
// stray selections themselves.
void SelectRows(wxListCtrl* list, std::initializer_list<long> rows)
{
    for (long row : rows)
        list->SetItemState(row, wxLIST_STATE_SELECTED, wxLIST_STATE_SELECTED);
}

// Answers the next wxFileDialog with Cancel instead of showing it, as if the user had dismissed
// it.
class CancelFileDialog : public wxExpectModalBase<wxFileDialog, CancelFileDialog> {
protected:
    int OnInvoked(wxFileDialog*) const override { return wxID_CANCEL; }
};

// A wizard whose pages are tested directly, without running it.
class WizardPagesTest : public orvik_test::GuiTest {
protected:
    // Each test gets a new wizard with no parent; it is never run, and its pages are reached
    // through its getters.
    void SetUp() override { m_wizard = new OrvikInstallWizard(nullptr); }
    void TearDown() override
    {
        // Destroy on a top-level window deletes it later, when events are processed, so the pump
        // lets it go before the base class tears down.
        m_wizard->Destroy();
        PumpEvents(20);
        GuiTest::TearDown();
    }

    OrvikWizardComponentsPage* Components() const { return m_wizard->GetComponentsPage(); }
    OrvikWizardShortcutsPage* Shortcuts() const { return m_wizard->GetShortcutsPage(); }

    // Released through Destroy in TearDown, never with delete.
    OrvikInstallWizard* m_wizard = nullptr;
};

} // namespace

TEST_F(WizardPagesTest, FreshPagesShowTheirDefaults)
{
    OrvikWizardGeneralPage* general = m_wizard->GetGeneralPage();
    EXPECT_EQ("My Application", general->m_nameText->GetValue());
    // All six choices of page content start unticked.
    for (wxCheckBox* box :
         {general->m_modernUiCheck, general->m_uninstallerCheck, general->m_licensePageCheck,
          general->m_componentsPageCheck, general->m_directoryPageCheck, general->m_execPageCheck})
        EXPECT_FALSE(box->GetValue());
    // One section at the start; the spin control stops at 12.
    EXPECT_EQ(1, general->m_sectionCount->GetValue());
    EXPECT_EQ(12, general->m_sectionCount->GetMax());
    OrvikWizardApplicationPage* application = m_wizard->GetApplicationPage();
    EXPECT_EQ("OutFile.exe", application->m_outputText->GetValue());
    EXPECT_EQ("", application->m_installDirText->GetValue());
    // All 12 sections exist from the start, whatever the count, so each value the spin control can
    // reach already has a title; titles count from 1, so index 11 is "Components Section 12".
    EXPECT_EQ(12u, Components()->m_sectionChoice->GetCount());
    EXPECT_EQ("Components Section 12", Components()->m_titles[11]);
    EXPECT_EQ("on", Components()->m_overwriteModes[0]);
    OrvikWizardOptionsPage* options = m_wizard->GetOptionsPage();
    // Empty because no files have been added yet, so there is no executable to offer.
    EXPECT_EQ(0u, options->m_executableChoice->GetCount());
    EXPECT_EQ("Auto", options->m_compressorChoice->GetStringSelection());
    EXPECT_EQ("English", options->m_languageList->GetString(0));
    EXPECT_TRUE(options->m_languageList->IsSelected(0));
    // The answers of untouched pages are the record's own defaults.
    const OrvikInstallAnswers answers = m_wizard->CollectAnswers();
    EXPECT_EQ("My Application", answers.app_name);
    EXPECT_EQ((std::vector<std::string>{"English"}), Items(answers.languages));
    EXPECT_EQ("", answers.executable);
}

TEST_F(WizardPagesTest, ApplicationPageReportsTheFirstMissingField)
{
    OrvikWizardApplicationPage* page = m_wizard->GetApplicationPage();
    // One row per validation step; the rows flags enable or disable the Version and License rows
    // before the fields are filled.
    struct Case {
        bool version_row, license_row;
        const char* version;
        const char* folder;
        const char* license;
        const char* output;
        const char* message; // "" when the page may be left
    };
    // Traced through the rows, the checks run Version (only when its row is on), Install
    // Directory, License File presence (only when its row is on), Output File, then whether the
    // License File exists. A single space passes as a version, and a ".." folder or a drive path
    // passes.
    const Case cases[] = {
        {true, true, "", "", "", "",
         "You must enter an Application Version to continue.\n\nUse a "
         "space if you want this field to be empty."},
        {false, false, "", "x", "", "o.exe", ""},
        {true, false, " ", "", "", "o.exe", "You must enter an Install Directory to continue."},
        // The uninstaller's Delete lines start with it: no wildcard.
        {false, false, "", "$PROGRAMFILES\\App*", "", "o.exe",
         "The Install Directory may not hold the character '*': Windows does not allow it in "
         "file and folder names."},
        {false, false, "", "C:\\Apps\\Tool", "", "o.exe", ""},
        // Windows reads "/" as a separator, and takes no folder named with a
        // dot at its end or after a device.
        {false, false, "", "$PROGRAMFILES\\AC/DC", "", "o.exe",
         "The Install Directory may not hold the character '/': Windows does not allow it in "
         "file and folder names."},
        {false, false, "", "$PROGRAMFILES\\App.\\bin", "", "o.exe",
         "The Install Directory may not end in a blank or a dot: Windows does not allow it in "
         "file and folder names."},
        {false, false, "", "$PROGRAMFILES\\aux.d", "", "o.exe",
         "The Install Directory may not be 'aux.d': Windows keeps CON, PRN, AUX, NUL, COM1 to "
         "COM9 and LPT1 to LPT9, with any extension, for devices."},
        {false, false, "", "$PROGRAMFILES\\..\\Tool", "", "o.exe", ""},
        // makensis would read the closing quote as escaped.
        {true, false, "1.0 $\\", "x", "", "o.exe",
         "The Application Version may not end in \"$\\\": makensis would read it as an escaped "
         "closing quote."},
        {false, true, "", "x", "", "o.exe",
         "You must select a License File to continue.\n\nYou may click 'Back' and remove the "
         "License Page if you do not want a license displayed."},
        {false, true, "", "x", "l.txt", "", "You must specify an Output File to continue."},
        // makensis must find it: a full path to a file that is there ("@").
        {false, true, "", "x", "l.txt", "o.exe",
         "The License File 'l.txt' was not found.\n\nChoose it with 'Browse...', or type its "
         "full path."},
        {true, true, "1", "x", "@", "o.exe", ""},
    };
    // The "@" row needs a license file that exists, so its full path is written into the test
    // folder; the relative "l.txt" is reported as not found.
    const std::string license = TestFolder() + "/l.txt";
    ASSERT_TRUE(WriteFileBytes(license, "Use it well.\n"));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        // Enabling the License row must also enable its Browse button, checked on every row.
        page->EnableVersionRow(c.version_row);
        page->EnableLicenseRow(c.license_row);
        EXPECT_EQ(c.license_row, page->FindWindow(ID_WIZARD_LICENSE_BROWSE)->IsEnabled());
        page->m_versionText->SetValue(c.version);
        page->m_installDirText->SetValue(c.folder);
        page->m_licenseText->SetValue(c.license[0] == '@' ? wxString::FromUTF8(license)
                                                          : wxString(c.license));
        page->m_outputText->SetValue(c.output);
        // With no message expected, the page must pass without showing any box.
        if (std::string(c.message).empty()) {
            EXPECT_TRUE(page->ValidateFields());
            continue;
        }
        wxString message, caption;
        bool result = true;
        // ExpectMessage presses OK on the box and keeps its text and caption for the checks below.
        wxTEST_DIALOG(result = page->ValidateFields(), ExpectMessage(wxID_OK, &message, &caption));
        EXPECT_FALSE(result);
        EXPECT_EQ(c.message, message);
        // Every refusal from this page uses the same caption.
        EXPECT_EQ("Orvik Lum", caption);
    }
    // Setting the name rewrites the install directory as "$PROGRAMFILES\" plus the name, replacing
    // the "x" left by the last row.
    page->SetAppName("Tool");
    EXPECT_EQ("$PROGRAMFILES\\Tool", page->m_installDirText->GetValue());
}

TEST_F(WizardPagesTest, AddedFilesGetOutpathsAndInstalledPaths)
{
    OrvikWizardComponentsPage* page = Components();
    // Two sections in use: 0 and 1.
    page->SetSectionCount(2);
    // Outpath "$INSTDIR" has no trailing backslash, so one is added: "$INSTDIR" + "\" + "a.exe".
    // Section -1 lands in section 0 here.
    page->AddFile("/src/a.exe", "$INSTDIR", -1);
    // A trailing backslash already there is not doubled; an empty outpath in the next line gives
    // "\c.txt".
    page->AddFile("/src/b.dll", "$INSTDIR\\bin\\", 0);
    page->AddFile("/src/c.txt", "", 0);
    EXPECT_EQ((std::vector<std::string>{"$INSTDIR\\a.exe", "$INSTDIR\\bin\\b.dll", "\\c.txt"}),
              Items(page->m_installedPaths[0]));
    EXPECT_EQ(3, page->m_fileList->GetItemCount());

    // Removing rows 0 and 2 asks once and keeps the three lists in step.
    SelectRows(page->m_fileList, {0, 2});
    wxString question;
    wxTEST_DIALOG(Click(page, ID_WIZARD_REMOVE_FILES), ExpectMessage(wxID_YES, &question));
    EXPECT_EQ("Remove file(s), are you sure?", question);
    EXPECT_EQ((std::vector<std::string>{"/src/b.dll"}), Items(page->m_files[0]));
    EXPECT_EQ((std::vector<std::string>{"$INSTDIR\\bin\\"}), Items(page->m_outpaths[0]));
    EXPECT_EQ(1, page->m_fileList->GetItemCount());
    // Nothing selected: no question.
    page->m_fileList->SetItemState(0, 0, wxLIST_STATE_SELECTED);
    Click(page, ID_WIZARD_REMOVE_FILES);
    EXPECT_EQ(1u, page->m_files[0].size());

    // Sections beyond the count keep their files until they are in use again.
    page->SetSectionCount(5);
    page->AddFile("/src/d.txt", "$INSTDIR\\", 4);
    page->SetSectionCount(2);
    EXPECT_EQ(2u, page->m_sectionChoice->GetCount());
    page->SetSectionCount(5);
    EXPECT_EQ(1u, page->m_files[4].size());
}

TEST_F(WizardPagesTest, AddedFolderListsFilesBeforeSubfoldersAndSkipsHiddenOnes)
{
    // The tree holds a hidden file and a hidden folder, neither of which may be added.
    const std::string root = TestFolder() + "/tree";
    for (const char* file :
         {"top.txt", ".hidden", "A/a1.txt", "A/deep/d.txt", "B/b1.txt", ".secret/s.txt"})
        ASSERT_TRUE(WriteFileBytes(root + "/" + file, "x"));
    OrvikWizardComponentsPage* page = Components();
    // Recursive add, depth first: top.txt, then A's file, then A/deep, then B. Each file's outpath
    // is "$INSTDIR\" plus its subfolder with backslashes, for example A/deep/d.txt gets
    // "$INSTDIR\A\deep\".
    page->AddDirectory(0, root, "$INSTDIR", true);
    EXPECT_EQ((std::vector<std::string>{root + "/top.txt", root + "/A/a1.txt",
                                        root + "/A/deep/d.txt", root + "/B/b1.txt"}),
              Items(page->m_files[0]));
    EXPECT_EQ((std::vector<std::string>{"$INSTDIR\\", "$INSTDIR\\A\\", "$INSTDIR\\A\\deep\\",
                                        "$INSTDIR\\B\\"}),
              Items(page->m_outpaths[0]));
    EXPECT_EQ("$INSTDIR\\A\\deep\\d.txt", page->m_installedPaths[0][2]);

    // Non-recursive into section 1: only top.txt; ".hidden" is skipped here too.
    page->AddDirectory(1, root, "$INSTDIR\\", false);
    EXPECT_EQ((std::vector<std::string>{root + "/top.txt"}), Items(page->m_files[1]));
}

TEST_F(WizardPagesTest, AddFilesWizardFeedsTheSelectedSection)
{
    const std::string folder = TestFolder() + "/pick";
    ASSERT_TRUE(WriteFileBytes(folder + "/one.txt", "1"));
    ASSERT_TRUE(WriteFileBytes(folder + "/sub/two.txt", "2"));
    OrvikWizardComponentsPage* page = Components();
    page->SetSectionCount(2);
    // Section 1 is selected, so the added files must go there and section 0 stays empty.
    page->m_sectionChoice->SetSelection(1);
    // A folder chosen. GTK's folder dialog only reports a folder the user
    // accepted, so the answer is put into the Add Files Wizard itself.
    class PickFolder : public wxExpectModalBase<OrvikAddFilesDialog, PickFolder> {
    public:
        explicit PickFolder(wxString folder) : m_folder(std::move(folder)) {}

    protected:
        int OnInvoked(OrvikAddFilesDialog* dialog) const override
        {
            EXPECT_EQ("$INSTDIR", dialog->GetOutpathText()->GetValue());
            EXPECT_TRUE(dialog->GetSubfoldersBox()->GetValue());
            dialog->GetOutpathText()->SetValue("$INSTDIR\\data");
            dialog->m_folderChosen = true;
            dialog->m_folder = m_folder;
            return wxID_OK;
        }

    private:
        wxString m_folder;
    };
    // The page adds the folder's tree under the new Outpath, for example sub/two.txt goes to
    // "$INSTDIR\data\sub\two.txt", and remembers the folder as the last one used.
    wxTEST_DIALOG(Click(page, ID_WIZARD_ADD_FILES), PickFolder(folder));
    EXPECT_EQ(wxString(folder), page->m_lastFolder);
    EXPECT_EQ((std::vector<std::string>{"$INSTDIR\\data\\one.txt", "$INSTDIR\\data\\sub\\two.txt"}),
              Items(page->m_installedPaths[1]));
    // The list shows the two rows of the selected section 1.
    EXPECT_EQ(2, page->m_fileList->GetItemCount());
    EXPECT_TRUE(page->m_files[0].empty());
}

TEST_F(WizardPagesTest, AddFilesDialogReturnsTheChosenFilesAndTheirFolder)
{
    const std::string folder = TestFolder() + "/files";
    ASSERT_TRUE(WriteFileBytes(folder + "/b.txt", "b"));
    OrvikAddFilesDialog dialog(nullptr, wxID_ANY, "Add Files Wizard", wxDEFAULT_DIALOG_STYLE,
                               "Add Files Wizard");
    dialog.Show();
    Shot(&dialog, "add_files");
    // Without an Outpath nothing is browsed: the files would go nowhere.
    for (const int button :
         {OrvikAddFilesDialog::ID_SELECT_FILES, OrvikAddFilesDialog::ID_SELECT_DIRECTORY}) {
        wxString refusal;
        wxTEST_DIALOG(Click(&dialog, button), ExpectMessage(wxID_OK, &refusal));
        EXPECT_EQ("Please enter an Outpath, the folder the files are installed into, such as "
                  "$INSTDIR.",
                  refusal);
        EXPECT_TRUE(dialog.IsShown());
    }
    dialog.GetOutpathText()->SetValue("$INSTDIR");
    // Preset to true so the check below shows that choosing files clears it.
    dialog.m_folderChosen = true;
    // Once a file is chosen, the dialog ends with OK, keeps the file, and takes its folder with a
    // trailing "/" as m_folder.
    wxTEST_DIALOG(Click(&dialog, OrvikAddFilesDialog::ID_SELECT_FILES),
                  orvik_test::ChooseFile(folder + "/b.txt"));
    EXPECT_EQ(wxID_OK, dialog.GetReturnCode());
    EXPECT_FALSE(dialog.m_folderChosen);
    EXPECT_EQ((std::vector<std::string>{folder + "/b.txt"}), Items(dialog.m_files));
    EXPECT_EQ(wxString(folder + "/"), dialog.m_folder);

    // A cancelled file dialog cancels the whole dialog.
    dialog.Show();
    // Cancelling the file dialog ends the Add Files dialog itself with wxID_CANCEL.
    wxTEST_DIALOG(Click(&dialog, OrvikAddFilesDialog::ID_SELECT_FILES), CancelFileDialog());
    EXPECT_EQ(wxID_CANCEL, dialog.GetReturnCode());
}

TEST_F(WizardPagesTest, EditComponentDialogCopiesFieldsBothWays)
{
    // Only the dialog built with true gets a Description field, so the plain one has none and is
    // shorter.
    OrvikEditComponentDialog plain(nullptr, false, wxID_ANY, "Edit Component Section",
                                   wxDEFAULT_DIALOG_STYLE, "Edit Component Section");
    OrvikEditComponentDialog modern(nullptr, true, wxID_ANY, "Edit Component Section",
                                    wxDEFAULT_DIALOG_STYLE, "Edit Component Section");
    EXPECT_EQ(nullptr, plain.GetDescriptionText());
    ASSERT_NE(nullptr, modern.GetDescriptionText());
    EXPECT_LT(plain.GetSize().y, modern.GetSize().y);

    // Fields set before ShowModal are copied into the controls when the dialog is shown, as
    // checked inside the CallAfter.
    modern.m_title = "Core";
    modern.m_description = "The core files";
    modern.m_overwrite = "ifnewer";
    // CallAfter runs once the modal loop is going, so the lambda sees the filled controls, edits
    // them and presses OK, which ends ShowModal.
    modern.CallAfter([&modern] {
        EXPECT_EQ("Core", modern.GetTitleText()->GetValue());
        EXPECT_EQ("ifnewer", modern.GetOverwriteChoice()->GetStringSelection());
        modern.GetTitleText()->SetValue("Main");
        modern.GetDescriptionText()->SetValue("Needed");
        modern.GetOverwriteChoice()->SetStringSelection("try");
        modern.GetReadOnlyBox()->SetValue(true);
        Shot(&modern, "edit_component");
        Click(&modern, wxID_OK);
    });
    EXPECT_EQ(wxID_OK, modern.ShowModal());
    // OK copies every control back into its field.
    EXPECT_EQ("Main", modern.m_title);
    EXPECT_EQ("Needed", modern.m_description);
    EXPECT_EQ("try", modern.m_overwrite);
    EXPECT_TRUE(modern.m_readOnly);

    // With no mode chosen the one given stays (makensis refuses an empty
    // SetOverwrite).
    plain.m_overwrite = "sometimes";
    plain.m_description = "kept";
    plain.CallAfter([&plain] {
        // "sometimes" is not in the choice, so nothing is selected, and OK must leave the field as
        // it was.
        EXPECT_EQ(wxNOT_FOUND, plain.GetOverwriteChoice()->GetSelection());
        Click(&plain, wxID_OK);
    });
    EXPECT_EQ(wxID_OK, plain.ShowModal());
    EXPECT_EQ("sometimes", plain.m_overwrite);
    // The plain dialog has no Description field, so the value set before showing it is kept.
    EXPECT_EQ("kept", plain.m_description);

    // A line break in the title is refused; the dialog stays open.
    modern.m_title = "Two";
    wxString refusal;
    modern.CallAfter([&] {
        modern.GetTitleText()->SetValue("Two\nlines");
        // The refusal box opens inside the modal loop; after OK on it, the Edit dialog is still
        // modal and takes a one-line title.
        wxTEST_DIALOG(Click(&modern, wxID_OK), ExpectMessage(wxID_OK, &refusal));
        EXPECT_TRUE(modern.IsModal());
        modern.GetTitleText()->SetValue("Two lines");
        Click(&modern, wxID_OK);
    });
    EXPECT_EQ(wxID_OK, modern.ShowModal());
    EXPECT_EQ("The Component Title must be on one line.\n\nRemove the line break to continue.",
              refusal);
    EXPECT_EQ("Two lines", modern.m_title);
}

TEST_F(WizardPagesTest, CreateShortcutDialogInsistsOnEachFieldInTurn)
{
    OrvikCreateShortcutDialog dialog(nullptr, wxID_ANY, "Create Shortcut Wizard",
                                     wxDEFAULT_DIALOG_STYLE, "Create Shortcut Wizard");
    dialog.Show();
    // GTK shows a window once the window manager has placed it: a hide
    // before then can be undone by the show still to come.
    ASSERT_TRUE(orvik_test::WaitUntilShownAndActive(&dialog));
    // Presses OK, expects a refusal box with the app's caption, checks that the dialog stayed
    // open, and returns the message for comparison.
    const auto press_ok = [&dialog] {
        wxString message, caption;
        wxTEST_DIALOG(Click(&dialog, wxID_OK), ExpectMessage(wxID_OK, &message, &caption));
        EXPECT_EQ("Orvik Lum", caption);
        EXPECT_TRUE(dialog.IsShown());
        return message;
    };
    // The checks go in turn: Shortcut in path first, then Shortcut Name, then Target File.
    EXPECT_EQ("Please select a Shortcut in path.", press_ok());
    dialog.GetCreateInChoice()->Append("$DESKTOP");
    dialog.GetCreateInChoice()->SetSelection(0);
    dialog.GetTargetChoice()->Append("$INSTDIR\\a.exe");
    dialog.GetTargetChoice()->SetSelection(0);
    EXPECT_EQ("Please enter a Shortcut Name.", press_ok());
    // A single space is accepted as a name, so only the cleared target is refused next.
    dialog.GetLinkNameText()->SetValue(" ");
    dialog.GetTargetChoice()->SetSelection(wxNOT_FOUND);
    EXPECT_EQ("Please select a Target File.", press_ok());
    dialog.GetTargetChoice()->SetSelection(0);
    Shot(&dialog, "create_shortcut");
    Click(&dialog, wxID_OK); // passed on to the dialog's own OK handling
    // With all three fields valid, OK closes the dialog.
    EXPECT_FALSE(dialog.IsShown());
}

TEST_F(WizardPagesTest, ShortcutLinksAlwaysEndInLnk)
{
    // ".lnk" is added unless the name already ends in it in any case; another extension is
    // replaced ("Read.me" gives "Read.lnk"); "$" is doubled. The result is folder + "\" + name.
    const struct {
        const char* name;
        const char* link;
    } cases[] = {
        {"App", "$DESKTOP\\App.lnk"},
        {"App.LNK", "$DESKTOP\\App.LNK"},
        {"Read.me", "$DESKTOP\\Read.lnk"},
        {"My App 2", "$DESKTOP\\My App 2.lnk"},
        // The name is plain text: a "$" in it is no variable.
        {"$1 off", "$DESKTOP\\$$1 off.lnk"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.link, MakeShortcutLink("$DESKTOP", c.name)) << c.name;
    EXPECT_EQ("$SMPROGRAMS\\Tool\\Help.lnk", MakeShortcutLink("$SMPROGRAMS\\Tool", "Help"));
}

TEST_F(WizardPagesTest, ShortcutsPageKeepsShortcutsPerSection)
{
    OrvikWizardComponentsPage* components = Components();
    components->SetSectionCount(3);
    components->AddFile("/src/a.exe", "$INSTDIR\\", 0);
    components->AddFile("/src/b.exe", "$INSTDIR\\", 2);
    // Sections 0 to 2 are in use, so c.exe in section 3 is not in use.
    components->AddFile("/src/c.exe", "$INSTDIR\\", 3); // beyond the count
    OrvikWizardShortcutsPage* page = Shortcuts();
    page->SetAppName("Tool");
    page->SetSections(3);
    page->m_appExecutable = "$INSTDIR\\a.exe";
    page->AddDefaultShortcuts(true);
    EXPECT_EQ((std::vector<std::string>{"$DESKTOP\\Tool.lnk", "$SMPROGRAMS\\Tool\\Tool.lnk",
                                        "$SMPROGRAMS\\Tool\\Uninstall.lnk"}),
              Items(page->m_links[0]));
    EXPECT_EQ(
        (std::vector<std::string>{"$INSTDIR\\a.exe", "$INSTDIR\\a.exe", "$INSTDIR\\uninstall.exe"}),
        Items(page->m_targets[0]));

    // The target choice offers the files of the sections in use only.
    page->m_sectionChoice->SetSelection(2);
    page->FillShortcutList(2);
    class PickTarget : public wxExpectModalBase<OrvikCreateShortcutDialog, PickTarget> {
    protected:
        // Only a.exe and b.exe are offered: c.exe belongs to section 3, beyond the count. "Create
        // in" starts at the app's Start menu folder among five places; index 1 picks b.exe.
        int OnInvoked(OrvikCreateShortcutDialog* dialog) const override
        {
            OrvikPathChoice* targets = dialog->GetTargetChoice();
            EXPECT_EQ(2u, targets->GetCount());
            EXPECT_EQ("$SMPROGRAMS\\Tool", dialog->GetCreateInChoice()->GetStringSelection());
            EXPECT_EQ(5u, dialog->GetCreateInChoice()->GetCount());
            targets->SetSelection(1);
            dialog->GetLinkNameText()->SetValue("B");
            return wxID_OK;
        }
    };
    wxTEST_DIALOG(Click(page, ID_WIZARD_ADD_SHORTCUT), PickTarget());
    // The link is made from the chosen folder and name, and lands in the selected section 2 only.
    EXPECT_EQ((std::vector<std::string>{"$SMPROGRAMS\\Tool\\B.lnk"}), Items(page->m_links[2]));
    EXPECT_EQ((std::vector<std::string>{"$INSTDIR\\b.exe"}), Items(page->m_targets[2]));
    EXPECT_EQ(1, page->m_shortcutList->GetItemCount());

    // Back to the first section: rows 0 and 2 removed after the question.
    page->m_sectionChoice->SetSelection(0);
    page->FillShortcutList(0);
    // Removes the desktop and Uninstall links from section 0, leaving the Start menu Tool.lnk.
    SelectRows(page->m_shortcutList, {0, 2});
    wxString question;
    wxTEST_DIALOG(Click(page, ID_WIZARD_REMOVE_SHORTCUTS), ExpectMessage(wxID_YES, &question));
    EXPECT_EQ("Remove shortcut(s), are you sure?", question);
    EXPECT_EQ((std::vector<std::string>{"$SMPROGRAMS\\Tool\\Tool.lnk"}), Items(page->m_links[0]));
    EXPECT_EQ(1, page->m_shortcutList->GetItemCount());
    // A "No" keeps them.
    SelectRows(page->m_shortcutList, {0});
    // With No, the selected shortcut stays.
    wxTEST_DIALOG(Click(page, ID_WIZARD_REMOVE_SHORTCUTS), ExpectMessage(wxID_NO));
    EXPECT_EQ(1u, page->m_links[0].size());
}

TEST_F(WizardPagesTest, DefaultShortcutsFollowTheNameUntilEdited)
{
    OrvikWizardShortcutsPage* page = Shortcuts();
    page->SetSections(1);
    page->SetAppName("Tool");
    page->m_appExecutable = "$INSTDIR\\tool.exe";
    page->AddDefaultShortcuts(true);
    // A shortcut added by hand, which must not change when the name does.
    page->AddShortcut("$SMPROGRAMS\\Tool\\Mine.lnk", "$INSTDIR\\tool.exe", 0);

    // Renaming rewrites each default link, folder and name alike, doubling "$": "Tool $2" gives
    // "$DESKTOP\Tool $$2.lnk". Mine.lnk keeps the old folder.
    page->SetAppName("Tool $2");
    EXPECT_EQ((std::vector<std::string>{
                  "$DESKTOP\\Tool $$2.lnk", "$SMPROGRAMS\\Tool $$2\\Tool $$2.lnk",
                  "$SMPROGRAMS\\Tool $$2\\Uninstall.lnk", "$SMPROGRAMS\\Tool\\Mine.lnk"}),
              Items(page->m_links[0]));
    // The visible row is rewritten too, not only the stored list.
    EXPECT_EQ("$DESKTOP\\Tool $$2.lnk", page->m_shortcutList->GetItemText(0));

    // One removed by the user stays removed; the rest still follow.
    SelectRows(page->m_shortcutList, {0});
    wxTEST_DIALOG(Click(page, ID_WIZARD_REMOVE_SHORTCUTS), ExpectMessage(wxID_YES));
    page->SetAppName("Tool 3");
    EXPECT_EQ((std::vector<std::string>{"$SMPROGRAMS\\Tool 3\\Tool 3.lnk",
                                        "$SMPROGRAMS\\Tool 3\\Uninstall.lnk",
                                        "$SMPROGRAMS\\Tool\\Mine.lnk"}),
              Items(page->m_links[0]));
    EXPECT_EQ(3, page->m_shortcutList->GetItemCount());
}
