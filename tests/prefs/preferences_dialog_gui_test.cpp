// The Preferences dialog in the running program: what it reads, what Save,
// Cancel and Defaults write, its refusals and pickers, and the frame
// applying the result to open editors.
#include "common/command_ids.h"
#include "editor/text_edit_ctrl.h"
#include "platform/config_store.h"
#include "prefs/preference_keys.h"
#include "prefs/preferences_dialog.h"
#include "prefs/preferences_values.h"
#include "prefs/style_table.h"

#include "support/collect_log.h"
#include "support/modal_driver.h"
#include "support/program_test.h"
#include "support/screenshot.h"
#include "support/test_env.h"

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/colordlg.h>
#include <wx/config.h>
#include <wx/dir.h>
#include <wx/dirdlg.h>
#include <wx/fileconf.h>
#include <wx/log.h>
#include <wx/notebook.h>
#include <wx/statbox.h>
#include <wx/stattext.h>
#include <wx/stc/stc.h>
#include <wx/textctrl.h>
#include <wx/uiaction.h>

#include <gtk/gtk.h>

#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>

using orvik_test::ExpectMessage;
using orvik_test::PumpEvents;

using orvik_test::SaveScreenshot;

namespace {

// Every key the dialog writes on Save, the colour keys aside.
const char* const kDialogKeys[] = {
    kPrefNsisPath,         kPrefNsisArgs,        kPrefNsisHtmlPath,    kPrefSaveOnCompile,
    kPrefUseBrandingText,  kPrefCompileStdOut,   kPrefBrandingText,    kPrefBrandingTextIfNeeded,
    kPrefCommentChars,     kPrefTabSpacing,      kPrefIndent,          kPrefFontSize,
    kPrefFolding,          kPrefFoldOnOpen,      kPrefLineNumbers,     kPrefSmartIndenting,
    kPrefIndentGuides,     kPrefOpenMaximized,   kPrefShowCallTips,    kPrefHighlightCurLine,
    kPrefNewLineIndenting, kPrefCommentFirstPos, kPrefOpenWordWrapped, kPrefStyleUserVars,
    kPrefStyleIgnoreCase,  kPrefWordFile,        kPrefFunctionsFile,   kPrefApiFile,
    kPrefSessionsPath,     kPrefReloadOnStartup, kPrefFindReport,      kPrefCheckIfDefaultEditor,
};

// A key's control is found by the key's last path segment; the font size field, for example, is
// named "FontSize".
wxString NameOf(const char* key)
{
    return wxString(key).AfterLast('/');
}

wxConfigBase* Store()
{
    // The program's global config object, the one the dialog and the frame read and write.
    return wxConfigBase::Get();
}

// The keys below "/Preferences" in the user's own file, colour keys
// included, with their values; the read-only defaults behind it are left out.
std::map<wxString, wxString> StoredPreferences()
{
    // Without the flush, writes still held in memory by the global store would be missing from the
    // file read next.
    Store()->Flush();
    // Opening the file directly, with no global file name, sees only what the user's file holds.
    wxFileConfig local(wxString(), wxString(), ConfigStorePath(), wxString(),
                       wxCONFIG_USE_LOCAL_FILE);
    // Values are compared as stored, so text containing "$" is not expanded on the way.
    local.SetExpandEnvVars(false);
    std::map<wxString, wxString> values;
    // Entries are recorded before groups. Group names are gathered before the recursion because
    // SetPath inside it moves the current path of the enumeration in progress.
    std::function<void(const wxString&)> walk = [&](const wxString& group) {
        local.SetPath(group);
        wxString name;
        long cookie = 0;
        for (bool more = local.GetFirstEntry(name, cookie); more;
             more = local.GetNextEntry(name, cookie))
            values[group + "/" + name] = local.Read(name, wxString());
        wxArrayString groups;
        for (bool more = local.GetFirstGroup(name, cookie); more;
             more = local.GetNextGroup(name, cookie))
            groups.push_back(name);
        for (const wxString& sub : groups)
            walk(group + "/" + sub);
    };
    // The walk starts at the preference group, so keys outside it are never reported.
    walk(kPrefGroup);
    return values;
}

class PreferencesDialogTest : public orvik_test::ProgramTest {
protected:
    void SetUp() override
    {
        // The program is started before each test; its main frame is the dialog's parent and the
        // target of the Preferences command.
        ProgramTest::SetUp();
        m_frame = Start();
        ASSERT_NE(nullptr, m_frame);
    }

    // The dialog shown without a modal loop, as the frame builds it.
    OrvikPreferencesDlg* Open()
    {
        // The snapshot is taken before the dialog is built, so Written() also reports anything the
        // dialog writes while it is constructed.
        m_before = StoredPreferences();
        // Show instead of ShowModal leaves the test in control, so it can set fields and press
        // buttons from its own code.
        m_dialog = new OrvikPreferencesDlg(m_frame, wxID_ANY, wxDefaultPosition, wxSize(410, 355));
        m_dialog->Show();
        // GTK shows a window once the window manager has placed it: a hide
        // before then can be undone by the show still to come.
        EXPECT_TRUE(orvik_test::WaitUntilShownAndActive(m_dialog));
        return m_dialog;
    }

    template <typename T> T* Get(const wxString& name)
    {
        // The search covers only the dialog's own windows.
        auto* window = dynamic_cast<T*>(wxWindow::FindWindowByName(name, m_dialog));
        // A missing window, or one of another type, fails the test with its name, and null is
        // returned.
        EXPECT_NE(nullptr, window) << name;
        return window;
    }

    wxTextCtrl* Text(const char* key) { return Get<wxTextCtrl>(NameOf(key)); }
    wxCheckBox* Check(const char* key) { return Get<wxCheckBox>(NameOf(key)); }

    // The click is sent straight to the button instead of being simulated with the mouse. Events
    // are then pumped so that anything the handler posted runs before the test checks.
    void Press(const wxString& name)
    {
        wxButton* button = Get<wxButton>(name);
        wxCommandEvent click(wxEVT_BUTTON, button->GetId());
        click.SetEventObject(button);
        button->ProcessWindowEvent(click);
        PumpEvents(30);
    }

    void Toggle(wxCheckBox* check)
    {
        // SetValue alone sends no checkbox event, so one is built by hand; that is what makes
        // handlers such as the branding switch run.
        check->SetValue(!check->GetValue());
        wxCommandEvent event(wxEVT_CHECKBOX, check->GetId());
        event.SetEventObject(check);
        event.SetInt(check->GetValue() ? 1 : 0);
        check->ProcessWindowEvent(event);
    }

    void ChooseEntry(int index)
    {
        wxChoice* choice = Get<wxChoice>("ColourType");
        // As with Toggle, SetSelection sends no event, and the event built here is what makes the
        // dialog load the entry's colours into the fields.
        choice->SetSelection(index);
        wxCommandEvent event(wxEVT_CHOICE, choice->GetId());
        event.SetEventObject(choice);
        event.SetInt(index);
        choice->ProcessWindowEvent(event);
    }

    // What the user's file gained or changed under "/Preferences" since Open.
    std::map<wxString, wxString> Written() const
    {
        // A key that disappeared since Open is not reported; only keys that were added or changed
        // are.
        std::map<wxString, wxString> written;
        for (const auto& [key, value] : StoredPreferences()) {
            const auto before = m_before.find(key);
            if (before == m_before.end() || before->second != value)
                written[key] = value;
        }
        return written;
    }

    // Set in SetUp, and replaced after Restart in the test that restarts the program.
    OrvikFrame* m_frame = nullptr;
    // Overwritten by each Open. Tests that open more than one dialog destroy the previous one
    // first.
    OrvikPreferencesDlg* m_dialog = nullptr;
    // Compared against by Written(); refreshed by each Open.
    std::map<wxString, wxString> m_before;
};

// Answers the Preferences dialog of the frame's command.
using DriveDialog = orvik_test::DriveModal<OrvikPreferencesDlg>;

// Ends a colour dialog with OK or Cancel, keeping what it was shown with.
// The colour it offers is the one it returns on OK.
class AnswerColour : public wxExpectModalBase<wxColourDialog, AnswerColour> {
public:
    // The pointers are filled in when the dialog is invoked, so their targets must outlive the
    // wxTEST_DIALOG call.
    AnswerColour(int answer, wxString* title, wxColour* offered, wxColour* custom1)
        : m_answer(answer), m_title(title), m_offered(offered), m_custom1(custom1)
    {
    }

protected:
    // Title and colours are recorded before the answer is given, so a Cancel still reports what
    // the dialog was shown with.
    int OnInvoked(wxColourDialog* dialog) const override
    {
        *m_title = dialog->GetTitle();
        *m_offered = dialog->GetColourData().GetColour();
        *m_custom1 = dialog->GetColourData().GetCustomColour(1);
        return m_answer;
    }

private:
    int m_answer;
    wxString* m_title;
    wxColour* m_offered;
    wxColour* m_custom1;
};

// Notes where a folder dialog starts and cancels it. (GTK's folder dialog
// takes its answer only from a real click, which a test cannot give.)
class CancelFolder : public wxExpectModalBase<wxDirDialog, CancelFolder> {
public:
    // The string must start out empty, because the wait below ends as soon as it holds anything.
    explicit CancelFolder(wxString* start) : m_start(start) {}

protected:
    int OnInvoked(wxDirDialog* dialog) const override
    {
        // GTK's chooser settles its folder in the event loop.
        GtkFileChooser* chooser = GTK_FILE_CHOOSER(dialog->GetHandle());
        // GTK sets the chooser's current folder some time after the dialog appears, so this polls
        // until a folder is reported.
        orvik_test::WaitFor([chooser, this] {
            gchar* folder = gtk_file_chooser_get_current_folder(chooser);
            if (folder)
                *m_start = wxString::FromUTF8(folder);
            // gtk_file_chooser_get_current_folder returns a newly allocated string or null, and
            // g_free accepts either.
            g_free(folder);
            return !m_start->empty();
        });
        // Cancelling means the picker never changes the sessions field, which the test checks
        // afterwards.
        return wxID_CANCEL;
    }

private:
    wxString* m_start;
};

} // namespace

TEST_F(PreferencesDialogTest, ControlsShowTheStoredValuesAndTheDefaults)
{
    wxConfigBase* config = Store();
    config->Write(kPrefFontSize, 14L);
    config->Write(kPrefNsisArgs, "-V2 -DX=$Y");
    config->Write(kPrefFoldOnOpen, 1L);
    config->Write(kPrefFolding, 2L); // only 1 counts as on
    config->Write(kPrefCompileStdOut, 0L);
    config->Write(kPrefApiFile, "/opt/api/my.api");
    config->Write(StyleForeKey(kStyleFoldMarkers), "#123456");
    config->Write(kPrefDlgX, 130L);
    config->Write(kPrefDlgY, 140L);
    // Everything above is written before Open, because the dialog reads the store only while it is
    // being built.
    Open();

    EXPECT_EQ("Orvik Preferences", m_dialog->GetTitle());
    EXPECT_EQ("14", Text(kPrefFontSize)->GetValue());
    EXPECT_EQ("2", Text(kPrefTabSpacing)->GetValue());
    EXPECT_EQ("-V2 -DX=$Y", Text(kPrefNsisArgs)->GetValue());
    EXPECT_EQ(";", Text(kPrefCommentChars)->GetValue());
    EXPECT_TRUE(Check(kPrefFoldOnOpen)->GetValue());
    EXPECT_FALSE(Check(kPrefFolding)->GetValue());
    EXPECT_TRUE(Check(kPrefLineNumbers)->GetValue());
    EXPECT_FALSE(Check(kPrefCommentFirstPos)->GetValue());
    // A stored path is shown even if no such file exists.
    EXPECT_EQ("/opt/api/my.api", Text(kPrefApiFile)->GetValue());
    EXPECT_EQ(DialogDefaultWordFile(), Text(kPrefWordFile)->GetValue());
    EXPECT_EQ(DialogDefaultNsisPath(), Text(kPrefNsisPath)->GetValue());
    EXPECT_EQ(BrandingDefault(), Text(kPrefBrandingText)->GetValue());
    // Nothing is stored for the sessions path, so the field shows the per-user sessions folder.
    EXPECT_EQ(SessionsFolder(), Text(kPrefSessionsPath)->GetValue());
    // Opening the dialog leaves that folder in place on disk.
    EXPECT_TRUE(wxDirExists(SessionsFolder()));
    // Standard-input compiling off: its branding controls are off too.
    EXPECT_FALSE(Check(kPrefUseBrandingText)->IsEnabled());
    EXPECT_FALSE(Text(kPrefBrandingText)->IsEnabled());
    EXPECT_FALSE(Check(kPrefBrandingTextIfNeeded)->IsEnabled());
    // The stored X and Y are applied to the dialog's position.
    EXPECT_EQ(wxPoint(130, 140), m_dialog->GetPosition());

    wxChoice* choice = Get<wxChoice>("ColourType");
    // The choice has one entry per style index, in the order of the style table.
    ASSERT_EQ(static_cast<unsigned>(kStyleCount), choice->GetCount());
    const char* names[] = {"Default",      "Comment",      "String",       "String Variable",
                           "Function",     "Variable",     "Label",        "Modern UI",
                           "Current Line", "Indent Guide", "Line Numbers", "Selection",
                           "Call Tips",    "Folding",      "Numbers"};
    for (int i = 0; i < kStyleCount; ++i)
        EXPECT_EQ(names[i], choice->GetString(i));
    // Entry 0, Default, is selected at the start, so the colour fields begin with its colours.
    EXPECT_EQ(0, choice->GetSelection());
    EXPECT_EQ("#000000", Get<wxTextCtrl>("ForeColour")->GetValue());
    EXPECT_EQ("#FFFFFF", Get<wxTextCtrl>("BackColour")->GetValue());
    // The entry shown as "Folding" is stored under the key name "Numbers".
    ChooseEntry(kStyleFoldMarkers);
    EXPECT_EQ("#123456", Get<wxTextCtrl>("ForeColour")->GetValue());
    // The swatch shows the colour parsed from the field's text.
    EXPECT_EQ(wxColour(0x12, 0x34, 0x56), Get<wxWindow>("ForeSwatch")->GetBackgroundColour());
    // No background is stored for this entry, so the table default is shown.
    EXPECT_EQ("#000000", Get<wxTextCtrl>("BackColour")->GetValue());
    // Call tips have no foreground: its text is off and empty.
    ChooseEntry(kStyleCallTips);
    EXPECT_FALSE(Get<wxTextCtrl>("ForeColour")->IsEnabled());
    EXPECT_EQ("", Get<wxTextCtrl>("ForeColour")->GetValue());
    // With no colour to show, the swatch is black.
    EXPECT_EQ(*wxBLACK, Get<wxWindow>("ForeSwatch")->GetBackgroundColour());
    ChooseEntry(kStyleDefault);
    // Moving away from call tips enables the foreground field again.
    EXPECT_TRUE(Get<wxTextCtrl>("ForeColour")->IsEnabled());
}

TEST_F(PreferencesDialogTest, SaveWritesEveryKeyWithTheEditedValues)
{
    const wxString script_folder = wxString::FromUTF8(orvik_test::TestFolder());
    Open();
    Text(kPrefNsisPath)->SetValue("/opt/nsis/bin/makensis");
    Text(kPrefFontSize)->SetValue("16");
    Text(kPrefIndent)->SetValue("4");
    Text(kPrefCommentChars)->SetValue("#");
    Text(kPrefBrandingText)->SetValue("Mine $VERSION");
    // An API path in the test folder, so the value saved can be told apart from every default.
    Text(kPrefApiFile)->SetValue(script_folder + "/my.api");
    // Each toggle flips the box's starting state. With nothing stored, SaveOnCompile and
    // StyleIgnoreCase go from off to "1", and Folding and FindReport go from on to "0".
    Toggle(Check(kPrefSaveOnCompile));
    Toggle(Check(kPrefFolding));
    Toggle(Check(kPrefStyleIgnoreCase));
    Toggle(Check(kPrefFindReport));
    // Lower-case letters are kept as upper case; the swatch follows at once.
    ChooseEntry(kStyleFoldMarkers);
    // Typing is enough to update the swatch; no other event is needed.
    Get<wxTextCtrl>("ForeColour")->SetValue("#a0b1c2");
    EXPECT_EQ(wxColour(0xA0, 0xB1, 0xC2), Get<wxWindow>("ForeSwatch")->GetBackgroundColour());
    ChooseEntry(kStyleDefault);
    // Switching away and back shows the text the dialog kept for the entry, which is the
    // upper-cased form.
    ChooseEntry(kStyleFoldMarkers);
    EXPECT_EQ("#A0B1C2", Get<wxTextCtrl>("ForeColour")->GetValue());
    // The entry kStyleNumbers is saved under the key name "Folding", so its background lands in
    // FoldingBack.
    ChooseEntry(kStyleNumbers);
    // Typed in lower case; the expected list shows it saved upper-cased.
    Get<wxTextCtrl>("BackColour")->SetValue("#00ff00");

    Press("Save");
    // Save closes the dialog once every value has been accepted.
    EXPECT_FALSE(m_dialog->IsShown());

    // Values equal to the installation's defaults stay out of the user's
    // file, so presence is read through the store.
    for (const char* key : kDialogKeys)
        EXPECT_TRUE(Store()->HasEntry(key)) << key;
    // The colour keys are looked up in the user's own file, so each of them is written there by
    // Save, even where it equals the table default.
    const std::map<wxString, wxString> stored = StoredPreferences();
    for (int i = 0; i < kStyleCount; ++i) {
        EXPECT_EQ(1u, stored.count(StyleForeKey(i))) << i;
        EXPECT_EQ(1u, stored.count(StyleBackKey(i))) << i;
    }

    // Fields that were not touched are saved with what they showed, such as tab spacing 2 and the
    // sessions folder. Call tips' foreground is saved as empty text.
    const struct {
        wxString key;
        wxString value;
    } expected[] = {
        {kPrefNsisPath, "/opt/nsis/bin/makensis"},
        {kPrefFontSize, "16"},
        {kPrefIndent, "4"},
        {kPrefTabSpacing, "2"},
        {kPrefCommentChars, "#"},
        {kPrefBrandingText, "Mine $VERSION"},
        {kPrefApiFile, script_folder + "/my.api"},
        {kPrefSaveOnCompile, "1"},
        {kPrefCompileStdOut, "1"},
        {kPrefBrandingTextIfNeeded, "0"},
        {kPrefFolding, "0"},
        {kPrefCommentFirstPos, "0"},
        {kPrefStyleIgnoreCase, "1"},
        {kPrefFindReport, "0"},
        {kPrefSessionsPath, SessionsFolder()},
        {"/Preferences/Colors/NumbersFore", "#A0B1C2"},
        {"/Preferences/Colors/FoldingBack", "#00FF00"},
        {"/Preferences/Colors/CallTipsFore", ""},
        {"/Preferences/Colors/DefaultBack", "#FFFFFF"},
    };
    // The "?" fallback makes a key that is missing show up as a mismatch.
    for (const auto& e : expected)
        EXPECT_EQ(e.value, Store()->Read(e.key, "?")) << e.key;
    // Save stores the dialog's position as well.
    EXPECT_TRUE(Store()->HasEntry(kPrefDlgX));
}

TEST_F(PreferencesDialogTest, CancelAndTheCloseBoxWriteOnlyThePosition)
{
    Store()->Write(kPrefFontSize, 12L);
    Open();
    Text(kPrefFontSize)->SetValue("20");
    Toggle(Check(kPrefLineNumbers));
    // Even an edit of a colour field is dropped on Cancel.
    Get<wxTextCtrl>("ForeColour")->SetValue("#ABCDEF");
    Press("Cancel");
    // Polled, because the dialog may be hidden only after pending events have run.
    EXPECT_TRUE(orvik_test::WaitFor([this] { return !m_dialog->IsShown(); }));
    EXPECT_TRUE(Written().empty());
    EXPECT_EQ(12, Store()->ReadLong(kPrefFontSize, 0));
    // Written() is empty and yet the position keys are present, so the position is kept where
    // Written() does not look.
    EXPECT_TRUE(Store()->HasEntry(kPrefDlgX));
    EXPECT_TRUE(Store()->HasEntry(kPrefDlgY));
    // A hidden dialog is still alive; it is destroyed here before the next Open replaces m_dialog.
    m_dialog->Destroy();

    // With the X key deleted first, a new X key after closing shows that the close box writes the
    // position itself.
    Store()->DeleteEntry(kPrefDlgX);
    Open();
    // The 20 typed before Cancel did not survive; the stored 12 is shown.
    EXPECT_EQ("12", Text(kPrefFontSize)->GetValue());
    Text(kPrefFontSize)->SetValue("20");
    // Close acts as the window's close box would.
    m_dialog->Close();
    EXPECT_TRUE(orvik_test::WaitFor([this] { return !m_dialog->IsShown(); }));
    EXPECT_TRUE(Written().empty());
    EXPECT_TRUE(Store()->HasEntry(kPrefDlgX));
}

TEST_F(PreferencesDialogTest, DefaultsResetTheControlsAndWriteNothingUntilSave)
{
    wxConfigBase* config = Store();
    config->Write(kPrefFontSize, 18L);
    config->Write(kPrefFoldOnOpen, 1L);
    config->Write(kPrefNsisArgs, "-V4");
    config->Write(kPrefApiFile, "/x/y.api");
    // A stored background for the String entry, so the test can see the reset reach the colour
    // fields.
    config->Write(StyleBackKey(kStyleString), "#010203");
    Open();

    // No leaves everything as it was.
    wxTEST_DIALOG(Press("Defaults"), ExpectMessage(wxID_NO));
    // After the No answer, the field still holds the stored 18.
    EXPECT_EQ("18", Text(kPrefFontSize)->GetValue());

    wxString message;
    wxString caption;
    // The String entry is selected so that resetting its stored background shows up in the field.
    ChooseEntry(kStyleString);
    wxTEST_DIALOG(Press("Defaults"), ExpectMessage(wxID_YES, &message, &caption));
    EXPECT_EQ("About to reset Orvik Defaults, are you sure?", message);
    EXPECT_EQ("Orvik Defaults", caption);
    // The fields now hold defaults even though the store still holds 18, the fold setting, the
    // arguments and the API path.
    EXPECT_EQ("10", Text(kPrefFontSize)->GetValue());
    EXPECT_FALSE(Check(kPrefFoldOnOpen)->GetValue());
    EXPECT_EQ("", Text(kPrefNsisArgs)->GetValue());
    EXPECT_EQ(DialogDefaultApiFile(), Text(kPrefApiFile)->GetValue());
    // The table background of the String entry replaces the stored one.
    EXPECT_EQ("#EEEEEE", Get<wxTextCtrl>("BackColour")->GetValue());
    // These three differ from the defaults of missing keys.
    EXPECT_TRUE(Check(kPrefSaveOnCompile)->GetValue());
    EXPECT_FALSE(Check(kPrefCompileStdOut)->GetValue());
    EXPECT_TRUE(Check(kPrefBrandingTextIfNeeded)->GetValue());
    // Standard-output compiling is off after the reset, so the branding text is disabled.
    EXPECT_FALSE(Text(kPrefBrandingText)->IsEnabled());
    // Nothing reached the store.
    EXPECT_TRUE(Written().empty());
    // The reset changed the controls only.
    EXPECT_EQ(18, config->ReadLong(kPrefFontSize, 0));

    // Save stores the reset values, including the three that differ from the defaults used for
    // missing keys.
    Press("Save");
    // The reset font size is now in the store.
    EXPECT_EQ(10, config->ReadLong(kPrefFontSize, 0));
    // The Defaults button turns SaveOnCompile on, unlike a missing key.
    EXPECT_EQ(1, config->ReadLong(kPrefSaveOnCompile, 0));
    // The Defaults button turns CompileStdOut off, unlike a missing key.
    EXPECT_EQ(0, config->ReadLong(kPrefCompileStdOut, 1));
    // The String entry's reset background reaches the store only with Save.
    EXPECT_EQ("#EEEEEE", config->Read(StyleBackKey(kStyleString), wxString()));
}

TEST_F(PreferencesDialogTest, CompileStdOutSwitchesTheBrandingControls)
{
    // On an empty store standard-output compiling is on, so the branding controls start enabled.
    Open();
    wxCheckBox* std_out = Check(kPrefCompileStdOut);
    ASSERT_TRUE(std_out->GetValue());
    EXPECT_TRUE(Text(kPrefBrandingText)->IsEnabled());
    // One toggle disables all three branding controls together, and the second toggle enables them
    // all again.
    Toggle(std_out);
    EXPECT_FALSE(Check(kPrefUseBrandingText)->IsEnabled());
    EXPECT_FALSE(Text(kPrefBrandingText)->IsEnabled());
    EXPECT_FALSE(Check(kPrefBrandingTextIfNeeded)->IsEnabled());
    Toggle(std_out);
    EXPECT_TRUE(Check(kPrefUseBrandingText)->IsEnabled());
    EXPECT_TRUE(Text(kPrefBrandingText)->IsEnabled());
    EXPECT_TRUE(Check(kPrefBrandingTextIfNeeded)->IsEnabled());
}

TEST_F(PreferencesDialogTest, SaveRefusesNumbersTheEditorCannotUse)
{
    const struct {
        const char* key;
        const char* text;
        const char* message;
    } refused[] = {
        {kPrefFontSize, "abc", "Font Size must be a whole number from 6 to 72."},
        {kPrefFontSize, "0", "Font Size must be a whole number from 6 to 72."},
        {kPrefFontSize, "99999999999999999999", "Font Size must be a whole number from 6 to 72."},
        {kPrefTabSpacing, "", "Tab Spacing must be a whole number from 1 to 32."},
        {kPrefIndent, "-1", "Indent Spacing must be a whole number from 0 to 32."},
    };
    // Each case opens a new dialog, because a refused Save leaves the previous one up.
    for (const auto& r : refused) {
        Open();
        Text(r.key)->SetValue(r.text);
        wxString message;
        // The message box is answered with OK; its text names the field and the range it accepts.
        wxTEST_DIALOG(Press("Save"), ExpectMessage(wxID_OK, &message));
        EXPECT_EQ(r.message, message) << r.text;
        // The dialog stays open on the field, and nothing is written.
        EXPECT_TRUE(m_dialog->IsShown()) << r.text;
        // Page 1 is the Editor page, which holds all three number fields; a refusal switches the
        // notebook to it.
        EXPECT_EQ(1, Get<wxNotebook>("notebook")->GetSelection());
        EXPECT_TRUE(Written().empty()) << r.text;
        // The refused dialog is destroyed, and events are pumped so that is finished before the
        // next Open.
        m_dialog->Destroy();
        PumpEvents(20);
    }

    // A number followed by letters keeps the number.
    Open();
    // The leading digits are read and 12 is within range, so this Save is accepted.
    Text(kPrefFontSize)->SetValue("12pt");
    Press("Save");
    EXPECT_FALSE(m_dialog->IsShown());
    EXPECT_EQ(12, Store()->ReadLong(kPrefFontSize, 0));
}

TEST_F(PreferencesDialogTest, ColourButtonsOfferTheEntryColourAndSetTheAnswerUpperCased)
{
    Open();
    ChooseEntry(kStyleComment);
    wxTextCtrl* fore = Get<wxTextCtrl>("ForeColour");
    // The mixed-case text stays as typed until a dialog answer replaces it.
    fore->SetValue("#12abeF");
    wxString title;
    wxColour offered;
    wxColour custom1;
    // Cancel leaves the text as typed.
    wxTEST_DIALOG(Press("ChooseForeColour"), AnswerColour(wxID_CANCEL, &title, &offered, &custom1));
    EXPECT_EQ("Choose a foreground color", title);
    // The colour offered is the one parsed from the field, whatever the case of its letters.
    EXPECT_EQ(wxColour(0x12, 0xab, 0xef), offered);
    EXPECT_EQ(wxColour(0x00, 0x66, 0x33), custom1);
    // The Cancel answer left the field untouched.
    EXPECT_EQ("#12abeF", fore->GetValue());
    // OK sets the colour in its stored form.
    wxTEST_DIALOG(Press("ChooseForeColour"), AnswerColour(wxID_OK, &title, &offered, &custom1));
    // An OK answer writes the colour back as # followed by six upper-case hex digits.
    EXPECT_EQ("#12ABEF", fore->GetValue());
    // The swatch follows the answered colour.
    EXPECT_EQ(wxColour(0x12, 0xab, 0xef), Get<wxWindow>("ForeSwatch")->GetBackgroundColour());

    Get<wxTextCtrl>("BackColour")->SetValue("#0g0203"); // "g" reads as 0
    wxTEST_DIALOG(Press("ChooseBackColour"), AnswerColour(wxID_OK, &title, &offered, &custom1));
    EXPECT_EQ("Choose a background color", title);
    // The answer is the colour parsed from the field, so "#0g0203" comes back as "#000203".
    EXPECT_EQ("#000203", Get<wxTextCtrl>("BackColour")->GetValue());

    // Save stores the answered forms of both colours.
    Press("Save");
    EXPECT_EQ("#12ABEF", Store()->Read(StyleForeKey(kStyleComment), wxString()));
    EXPECT_EQ("#000203", Store()->Read(StyleBackKey(kStyleComment), wxString()));
}

TEST_F(PreferencesDialogTest, BrowseButtonsSetThePathsChosen)
{
    const std::string folder = orvik_test::TestFolder();
    // These files exist on disk so the file dialogs have something to choose.
    orvik_test::WriteFileBytes(folder + "/picked.api", "Name\n");
    orvik_test::WriteFileBytes(folder + "/words.owf", "[x]\n");
    // An existing folder, used further down for the case where the picker starts in it.
    ASSERT_TRUE(wxMkdir(wxString::FromUTF8(folder + "/sessions2")));
    Open();

    wxTEST_DIALOG(Press("BrowseApiFile"),
                  orvik_test::ChooseFile(wxString::FromUTF8(folder + "/picked.api")));
    // The chosen path goes into the field unchanged.
    EXPECT_EQ(wxString::FromUTF8(folder + "/picked.api"), Text(kPrefApiFile)->GetValue());
    wxTEST_DIALOG(Press("BrowseWordFile"),
                  orvik_test::ChooseFile(wxString::FromUTF8(folder + "/words.owf")));
    EXPECT_EQ(wxString::FromUTF8(folder + "/words.owf"), Text(kPrefWordFile)->GetValue());

    // A missing sessions folder starts the picker in the per-user one.
    Text(kPrefSessionsPath)->SetValue("/no/such/place/");
    // The per-user folder is removed to check that the picker creates it again before starting
    // there.
    ASSERT_TRUE(wxRmdir(SessionsFolder()));
    wxString start;
    wxTEST_DIALOG(Press("BrowseSessionsPath"), CancelFolder(&start));
    // The chooser reports its folder without the closing separator, hence the "/" added.
    EXPECT_EQ(SessionsFolder(), start + "/");
    // The picker made the per-user folder again.
    EXPECT_TRUE(wxDirExists(SessionsFolder()));
    // The Cancel answer leaves the missing path as it was typed.
    EXPECT_EQ("/no/such/place/", Text(kPrefSessionsPath)->GetValue());
    // An existing folder with its closing separator starts in that folder.
    Text(kPrefSessionsPath)->SetValue(wxString::FromUTF8(folder + "/sessions2/"));
    start.clear();
    wxTEST_DIALOG(Press("BrowseSessionsPath"), CancelFolder(&start));
    // The closing separator typed in the field is not part of the folder the chooser starts in.
    EXPECT_EQ(wxString::FromUTF8(folder + "/sessions2"), start);
    // Browsing alone writes nothing to the store.
    EXPECT_TRUE(Written().empty());
}

TEST_F(PreferencesDialogTest, PreferencesCommandAppliesSavedSettingsToOpenEditors)
{
    ASSERT_NE(nullptr, NewDocument());
    OrvikTextEditCtrl* editor = m_frame->GetCurrentEditor();
    ASSERT_NE(nullptr, editor);
    // A new editor starts with the defaults: font size 10 and tab width 2.
    EXPECT_EQ(10, editor->StyleGetSize(0));
    EXPECT_EQ(2, editor->GetTabWidth());

    // The frame's menu command shows the dialog modally, and DriveDialog works on it while the
    // modal loop runs.
    wxCommandEvent command(wxEVT_MENU, ID_PREFERENCES);
    wxTEST_DIALOG(m_frame->ProcessWindowEvent(command), DriveDialog([](OrvikPreferencesDlg* d) {
                      auto text = [d](const char* key) {
                          return dynamic_cast<wxTextCtrl*>(
                              wxWindow::FindWindowByName(NameOf(key), d));
                      };
                      text(kPrefFontSize)->SetValue("15");
                      text(kPrefTabSpacing)->SetValue("7");
                      // Save is clicked with an event, the same way PressIn clicks it.
                      auto* save = wxWindow::FindWindowByName("Save", d);
                      wxCommandEvent click(wxEVT_BUTTON, save->GetId());
                      click.SetEventObject(save);
                      save->ProcessWindowEvent(click);
                  }));
    // Pumped so the frame's handling of the closed dialog reaches the open editor.
    PumpEvents(50);
    EXPECT_EQ(15, editor->StyleGetSize(0));
    EXPECT_EQ(7, editor->GetTabWidth());
    // The saved value is both stored and applied.
    EXPECT_EQ(15, Store()->ReadLong(kPrefFontSize, 0));

    // Cancel keeps what is stored, and the editors read it again.
    wxTEST_DIALOG(
        m_frame->ProcessWindowEvent(command), DriveDialog([](OrvikPreferencesDlg* d) {
            // "FontSize" is the name NameOf gives kPrefFontSize.
            dynamic_cast<wxTextCtrl*>(wxWindow::FindWindowByName("FontSize", d))->SetValue("30");
            d->Close();
        }));
    PumpEvents(50);
    // The stored 15 still applies after the editors read the store again.
    EXPECT_EQ(15, editor->StyleGetSize(0));
}

namespace {

// Every control of a page: inside the page, at least its natural height,
// and clear of its siblings (a static box holds its own controls).
void ExpectTidy(wxWindow* page)
{
    // The page's rectangle in screen coordinates, the same frame as every control's rectangle.
    const wxRect area = page->GetScreenRect();
    std::vector<wxWindow*> controls;
    // Collected depth-first, so controls inside panels and static boxes are checked too.
    std::function<void(wxWindow*)> collect = [&](wxWindow* parent) {
        for (wxWindow* child : parent->GetChildren()) {
            controls.push_back(child);
            collect(child);
        }
    };
    collect(page);
    for (wxWindow* control : controls) {
        const wxRect rect = control->GetScreenRect();
        const wxString name = control->GetName() + " " + control->GetLabel();
        // GTK reports a static box's frame lower than it draws it; its
        // controls are checked instead.
        if (!dynamic_cast<wxStaticBox*>(control)) {
            EXPECT_TRUE(area.Contains(rect)) << name;
        }
        // The swatches are left out of the height check and may be smaller than their best size.
        if (!dynamic_cast<wxStaticBox*>(control) && control->GetName() != "ForeSwatch" &&
            control->GetName() != "BackSwatch") {
            EXPECT_GE(rect.height, control->GetBestSize().y) << name;
        }
        // Labels and check boxes must also be as wide as their text needs, or the text would be
        // cut off.
        if (dynamic_cast<wxStaticText*>(control) || dynamic_cast<wxCheckBox*>(control)) {
            EXPECT_GE(rect.width, control->GetBestSize().x) << name;
        }
        for (wxWindow* other : controls) {
            // A control always overlaps its direct parent and its direct children, so those pairs
            // are skipped.
            if (other == control || other->GetParent() == control || control->GetParent() == other)
                continue;
            // Static boxes enclose other controls, so they take no part in the overlap check.
            if (dynamic_cast<wxStaticBox*>(control) || dynamic_cast<wxStaticBox*>(other))
                continue;
            EXPECT_FALSE(rect.Intersects(other->GetScreenRect()))
                << name << " overlaps " << other->GetName() << " " << other->GetLabel();
        }
    }
}

} // namespace

TEST_F(PreferencesDialogTest, PagesAreLaidOutWithoutClippingOrOverlap)
{
    Open();
    auto* notebook = Get<wxNotebook>("notebook");
    // Three pages, with General selected first.
    ASSERT_EQ(3u, notebook->GetPageCount());
    EXPECT_EQ("General", notebook->GetPageText(0));
    EXPECT_EQ("Editor", notebook->GetPageText(1));
    EXPECT_EQ("Tools", notebook->GetPageText(2));
    EXPECT_EQ(0, notebook->GetSelection());
    // ORVIK_SCREENSHOT_DIR keeps a picture of each page for a person to look at.
    const char* shots = std::getenv("ORVIK_SCREENSHOT_DIR");
    for (size_t i = 0; i < notebook->GetPageCount(); ++i) {
        // Pumped so the page just selected has been laid out before its geometry is read.
        notebook->SetSelection(i);
        PumpEvents(100);
        SCOPED_TRACE(notebook->GetPageText(i).ToStdString());
        ExpectTidy(notebook->GetPage(i));
        if (shots) {
            // A screenshot is only taken when the variable is set; it is for a person to look at
            // and is not compared.
            EXPECT_TRUE(SaveScreenshot(m_dialog, std::string(shots) + "/preferences_" +
                                                     std::to_string(i) + ".png"));
        }
    }
    // Each button must lie wholly below the notebook.
    for (const char* name : {"Save", "Cancel", "Defaults"})
        EXPECT_TRUE(notebook->GetScreenRect().GetBottom() <
                    Get<wxWindow>(name)->GetScreenRect().GetTop())
            << name;
}

namespace {

// Presses a button of the dialog as a click would.
void PressIn(OrvikPreferencesDlg* dialog, const wxString& name)
{
    // The same click as Press, but for a dialog reached inside a modal driver, and without pumping
    // events afterwards.
    wxWindow* button = wxWindow::FindWindowByName(name, dialog);
    ASSERT_NE(nullptr, button) << name;
    wxCommandEvent click(wxEVT_BUTTON, button->GetId());
    click.SetEventObject(button);
    button->ProcessWindowEvent(click);
}

wxTextCtrl* TextIn(OrvikPreferencesDlg* dialog, const char* key)
{
    // Null if no text control has the key's name.
    return dynamic_cast<wxTextCtrl*>(wxWindow::FindWindowByName(NameOf(key), dialog));
}

// Answers a message box and notes whether its parent was still up then.
class ExpectBoxOverShownParent
    : public wxExpectModalBase<wxMessageDialog, ExpectBoxOverShownParent> {
public:
    ExpectBoxOverShownParent(wxString* message, bool* parent_shown)
        : m_message(message), m_parent_shown(parent_shown)
    {
    }

protected:
    int OnInvoked(wxMessageDialog* dialog) const override
    {
        *m_message = dialog->GetMessage();
        *m_parent_shown = dialog->GetParent() && dialog->GetParent()->IsShown();
        return wxID_OK;
    }

private:
    wxString* m_message;
    bool* m_parent_shown;
};

} // namespace

TEST_F(PreferencesDialogTest, AnUntouchedSaveKeepsWhatWasStored)
{
    // Longer than the colour field holds, lower case, and a value the
    // field can show as it is.
    Store()->Write(StyleForeKey(kStyleDefault), "#FF000080");
    Store()->Write(StyleBackKey(kStyleComment), "#abcdef");
    Store()->Write(StyleForeKey(kStyleLabel), "#00FF00");
    Store()->Flush();
    OrvikTextEditCtrl* editor = NewEditor();
    ASSERT_NE(nullptr, editor);
    const wxColour text_colour = editor->StyleGetForeground(0);
    // The editor reads the eight-digit value as plain red.
    EXPECT_EQ(wxColour(0xFF, 0x00, 0x00), text_colour);

    wxCommandEvent command(wxEVT_MENU, ID_PREFERENCES);
    wxTEST_DIALOG(m_frame->ProcessWindowEvent(command), DriveDialog([](OrvikPreferencesDlg* d) {
                      // The field shows what it can; the swatch the colour.
                      auto* fore =
                          dynamic_cast<wxTextCtrl*>(wxWindow::FindWindowByName("ForeColour", d));
                      // Only the first six digits fit the field.
                      EXPECT_EQ("#FF0000", fore->GetValue());
                      EXPECT_EQ(wxColour(0xFF, 0, 0),
                                wxWindow::FindWindowByName("ForeSwatch", d)->GetBackgroundColour());
                      // Saved without any edit.
                      PressIn(d, "Save");
                  }));
    PumpEvents(50);
    // An untouched field leaves the stored text exactly as it was, whether longer than the field
    // holds, lower case or upper case already.
    EXPECT_EQ("#FF000080", Store()->Read(StyleForeKey(kStyleDefault), wxString()));
    EXPECT_EQ("#abcdef", Store()->Read(StyleBackKey(kStyleComment), wxString()));
    EXPECT_EQ("#00FF00", Store()->Read(StyleForeKey(kStyleLabel), wxString()));
    // The editor's colour is unchanged by the untouched Save.
    EXPECT_EQ(text_colour, editor->StyleGetForeground(0));

    // An edit of the field replaces the value, as typed.
    wxTEST_DIALOG(m_frame->ProcessWindowEvent(command), DriveDialog([](OrvikPreferencesDlg* d) {
                      dynamic_cast<wxTextCtrl*>(wxWindow::FindWindowByName("ForeColour", d))
                          ->SetValue("#0000ff");
                      PressIn(d, "Save");
                  }));
    // Once edited, the field's text is stored in upper case.
    EXPECT_EQ("#0000FF", Store()->Read(StyleForeKey(kStyleDefault), wxString()));
    // The edit reaches the open editor.
    EXPECT_EQ(wxColour(0, 0, 0xFF), editor->StyleGetForeground(0));
}

TEST_F(PreferencesDialogTest, EscapeActsAsCancel)
{
    Store()->Write(kPrefFontSize, 12L);
    // The real modal loop: only an active dialog gets the key.
    orvik_test::OrvikModalDriver<OrvikPreferencesDlg> driver([](OrvikPreferencesDlg* d) {
        TextIn(d, kPrefFontSize)->SetValue("20");
        wxUIActionSimulator keys;
        keys.Char(WXK_ESCAPE);
        // Waiting inside the driver keeps the modal loop running until Escape has ended it.
        orvik_test::WaitFor([d] { return !d->IsModal(); });
    });
    wxCommandEvent command(wxEVT_MENU, ID_PREFERENCES);
    m_frame->ProcessWindowEvent(command);
    EXPECT_TRUE(driver.Ran());
    // The stored 12 is kept, and the dialog's position is still written, as with Cancel.
    EXPECT_EQ(12, Store()->ReadLong(kPrefFontSize, 0));
    EXPECT_TRUE(Store()->HasEntry(kPrefDlgX));
}

TEST_F(PreferencesDialogTest, EnterInAFieldPressesSave)
{
    const struct {
        const char* key;
        int page;
        const char* typed;
    } fields[] = {
        {kPrefFontSize, 1, "13"},
        {kPrefNsisArgs, 0, "-V2"},
        {kPrefSessionsPath, 2, "/tmp/sessions"},
    };
    for (const auto& f : fields) {
        SCOPED_TRACE(f.key);
        orvik_test::OrvikModalDriver<OrvikPreferencesDlg> driver([&f](OrvikPreferencesDlg* d) {
            // The page holding the field is selected first: 0 is General, 1 Editor, 2 Tools.
            dynamic_cast<wxNotebook*>(wxWindow::FindWindowByName("notebook", d))
                ->SetSelection(f.page);
            wxTextCtrl* text = TextIn(d, f.key);
            text->SetFocus();
            // Focus arrives through the event loop, so the test waits for it before the key is
            // sent to the field.
            orvik_test::WaitFor([text] { return text->HasFocus(); });
            text->SetValue(f.typed);
            wxUIActionSimulator keys;
            keys.Char(WXK_RETURN);
            // The driver stays inside the loop until Enter has ended the modal dialog.
            orvik_test::WaitFor([d] { return !d->IsModal(); });
        });
        wxCommandEvent command(wxEVT_MENU, ID_PREFERENCES);
        m_frame->ProcessWindowEvent(command);
        EXPECT_TRUE(driver.Ran());
        // The typed text is stored as it is, which shows Enter saved rather than cancelled.
        EXPECT_EQ(f.typed, Store()->Read(f.key, wxString()));
    }
}

TEST_F(PreferencesDialogTest, ANewApiFileReachesTheOpenEditors)
{
    // The keyword lists are set only with a word file.
    Store()->Write(kPrefWordFile, DialogDefaultWordFile());
    Store()->Write(kPrefApiFile, DialogDefaultApiFile());
    const std::string api = orvik_test::TestFolder() + "/mine.api";
    orvik_test::WriteFileBytes(api, "MyOwnCommand text\n Says the text.\n");
    // The program restarts so its editors begin with the default word and API files already
    // stored; the main frame is a new one afterwards.
    Restart();
    m_frame = GetMainFrame();
    OrvikTextEditCtrl* editor = NewEditor();
    ASSERT_NE(nullptr, editor);
    editor->SetText("MyOwnCommand hello\nDetailPrint hello\n");
    // The whole text is styled now instead of when it is painted.
    editor->Colourise(0, -1);
    EXPECT_EQ(wxSTC_NSIS_DEFAULT, editor->GetStyleAt(0));
    // Before the change, MyOwnCommand is plain text and DetailPrint is styled as a function.
    EXPECT_EQ(wxSTC_NSIS_FUNCTION, editor->GetStyleAt(editor->PositionFromLine(1)));

    wxCommandEvent command(wxEVT_MENU, ID_PREFERENCES);
    wxTEST_DIALOG(m_frame->ProcessWindowEvent(command), DriveDialog([&api](OrvikPreferencesDlg* d) {
                      TextIn(d, kPrefApiFile)->SetValue(wxString::FromUTF8(api));
                      PressIn(d, "Save");
                  }));
    PumpEvents(50);
    // After Save, the command from the new API file is styled as a function, and DetailPrint,
    // which that file lacks, no longer is.
    EXPECT_EQ(wxSTC_NSIS_FUNCTION, editor->GetStyleAt(0));
    EXPECT_NE(wxSTC_NSIS_FUNCTION, editor->GetStyleAt(editor->PositionFromLine(1)));
}

TEST_F(PreferencesDialogTest, DamagedNumbersLeaveTheEditorReadable)
{
    const struct {
        const char* key;
        const char* stored;
    } damaged[] = {
        {kPrefFontSize, "0"},          {kPrefFontSize, "-12"}, {kPrefFontSize, "99999999"},
        {kPrefFontSize, "huge"},       {kPrefTabSpacing, "0"}, {kPrefTabSpacing, "-8"},
        {kPrefTabSpacing, "99999999"}, {kPrefIndent, "-12"},   {kPrefIndent, "99999999"},
    };
    for (const auto& d : damaged) {
        SCOPED_TRACE(std::string(d.key) + "=" + d.stored);
        // One damaged key at a time, read by an editor created afterwards.
        Store()->Write(d.key, wxString(d.stored));
        OrvikTextEditCtrl* editor = NewEditor();
        ASSERT_NE(nullptr, editor);
        editor->SetText("Section main\n\tDetailPrint hello\nSectionEnd\n");
        // Both style 0 and the default style fall back to size 10.
        EXPECT_EQ(10, editor->StyleGetSize(0));
        EXPECT_EQ(10, editor->StyleGetSize(wxSTC_STYLE_DEFAULT));
        // Tab width and indent both fall back to 2.
        EXPECT_EQ(2, editor->GetTabWidth());
        EXPECT_EQ(2, editor->GetIndent());
        // The first character of each line is where it belongs.
        EXPECT_EQ(0, editor->PointFromPosition(editor->PositionFromLine(1)).x -
                         editor->PointFromPosition(editor->PositionFromLine(0)).x);
        // A line more than 8 pixels high means the text is still readable.
        EXPECT_GT(editor->TextHeight(0), 8);
        // Deleted so the next case starts with only its own damaged key.
        Store()->DeleteEntry(d.key);
    }
    // The dialog shows the default for a damaged value, and Save stores it.
    Store()->Write(kPrefFontSize, "-12");
    Open();
    // -12 is out of range, so the dialog shows the default 10, and Save then stores 10.
    EXPECT_EQ("10", Text(kPrefFontSize)->GetValue());
    Press("Save");
    EXPECT_EQ(10, Store()->ReadLong(kPrefFontSize, 0));
}

TEST_F(PreferencesDialogTest, AStoreThatCannotBeWrittenIsReportedOnceWhileTheDialogIsUp)
{
    OrvikTextEditCtrl* editor = NewEditor();
    ASSERT_NE(nullptr, editor);
    const std::string file(ConfigStorePath().utf8_str());
    // The folder around the store, checked for stray files at the end.
    const std::string folder = file.substr(0, file.rfind('/'));
    ASSERT_EQ(0, ::unlink(file.c_str()));
    ASSERT_EQ(0, ::mkdir(file.c_str(), 0700)); // the store is a folder now
    // Collects log messages from this point on, so any later report through the log can be
    // checked.
    orvik_test::CollectLog log;

    wxString message;
    bool parent_shown = false;
    wxCommandEvent command(wxEVT_MENU, ID_PREFERENCES);
    wxTEST_DIALOG(m_frame->ProcessWindowEvent(command), DriveDialog([](OrvikPreferencesDlg* d) {
                      TextIn(d, kPrefFontSize)->SetValue("14");
                      PressIn(d, "Save");
                  }),
                  ExpectBoxOverShownParent(&message, &parent_shown));
    // The box came up while the dialog was still shown.
    EXPECT_TRUE(parent_shown);
    EXPECT_TRUE(message.StartsWith("The preferences could not be saved for the next start."))
        << message;
    // The message includes the store's path.
    EXPECT_NE(wxNOT_FOUND, message.Find(ConfigStorePath())) << message;
    // They apply for this run all the same.
    EXPECT_EQ(14, editor->StyleGetSize(0));

    // Nothing more later: no log message, no stray file, not at exit either.
    PumpEvents(100);
    // Stopping the program brings its exit into what is checked.
    Stop();
    PumpEvents(50);
    EXPECT_TRUE(log.messages.empty()) << log.messages.front();
    wxArrayString entries;
    // Regular and hidden files in the store's folder, which must stay empty.
    wxDir::GetAllFiles(wxString::FromUTF8(folder), &entries, wxEmptyString,
                       wxDIR_FILES | wxDIR_HIDDEN);
    EXPECT_TRUE(entries.empty()) << entries[0];
    // The folder standing in for the store is removed again at the end.
    ASSERT_EQ(0, ::rmdir(file.c_str()));
}
