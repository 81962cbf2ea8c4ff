// The function wizard and its option popup with the real program: rows and
// their check boxes, the popup's choices, OK's checks, and commands inserted
// into a script through the wizard.
#include "app/drop_targets.h"
#include "designplate/design_plate.h"
#include "designplate/function_list.h"
#include "designplate/function_params.h"
#include "designplate/function_wizard.h"
#include "designplate/insert_function.h"
#include "designplate/option_popup.h"
#include "designplate/tree_panel.h"
#include "editor/text_edit_ctrl.h"
#include "platform/child_process.h"
#include "platform/paths.h"

#include "support/program_test.h"
#include "support/screenshot.h"
#include "support/test_env.h"
#include "support/xtest_pointer.h"

#include <gtk/gtk.h>
#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/clipbrd.h>
#include <wx/colordlg.h>
#include <wx/dirdlg.h>
#include <wx/listbox.h>
#include <wx/stattext.h>
#include <wx/stopwatch.h>
#include <wx/textctrl.h>
#include <wx/timer.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <functional>
#include <memory>
#include <thread>
#include <vector>

using orvik_test::ExpectMessage;
using orvik_test::ProgramTest;
using orvik_test::PumpEvents;
using orvik_test::WaitFor;

namespace {

class WizardTest : public ProgramTest {
protected:
    void SetUp() override
    {
        ProgramTest::SetUp();
        m_frame = Start();
        ASSERT_NE(nullptr, m_frame);
    }

    // An open script with this text; its editor.
    OrvikTextEditCtrl* OpenScript(const std::string& text, const std::string& name = "w.nsi")
    {
        const std::string path = orvik_test::TestFolder() + "/proj/" + name;
        orvik_test::WriteFileBytes(path, text);
        GetDocManager()->CreateDocument(wxString::FromUTF8(path), wxDOC_SILENT);
        PumpEvents(50);
        return m_frame->GetCurrentEditor();
    }

    // The command's parameters as the insert path makes them.
    OrvikFunctionParams Params(const wxString& name)
    {
        OrvikFunctionParams params(name, 0);
        const int entry = m_frame->FindApiEntry(name);
        EXPECT_GE(entry, 0) << name;
        EXPECT_TRUE(params.ParseSyntax(m_frame->GetCallTip(entry)));
        return params;
    }

    static wxTextCtrl* Text(OrvikFunctionWizard* wizard, int row)
    {
        return dynamic_cast<wxTextCtrl*>(wizard->GetValueControl(row));
    }

    static void Click(wxWindow* window)
    {
        wxUIActionSimulator sim;
        const wxRect rect = window->GetScreenRect();
        sim.MouseMove(rect.GetLeft() + rect.GetWidth() / 2, rect.GetTop() + rect.GetHeight() / 2);
        PumpEvents(30);
        sim.MouseClick();
        PumpEvents(50);
    }

    // The first lines of a script that makensis builds into the test's
    // folder.
    static std::string OutFileHead(const std::string& name)
    {
        return "OutFile \"" + orvik_test::TestFolder() + "/proj/" + name +
               ".exe\"\nRequestExecutionLevel user\n";
    }

    // What makensis says, at its most telling, as it builds the script; ""
    // when it refused it or is not on PATH.
    static std::string CompileTelling(const std::string& name, const std::string& text)
    {
        const wxString makensis = FindExecutableOnPath("makensis");
        const std::string path = orvik_test::TestFolder() + "/proj/" + name + ".nsi";
        if (makensis.empty() || !orvik_test::WriteFileBytes(path, text))
            return std::string();
        const auto run =
            RunCapturingOutput({makensis.utf8_string(), "-V4", "-NOCONFIG", path}, 60000);
        return run && run->exit_code == 0 ? run->output : std::string();
    }

    static void PressOK(OrvikFunctionWizard* wizard)
    {
        wxCommandEvent ok(wxEVT_BUTTON, wxID_OK);
        ok.SetEventObject(wizard->FindWindow(wxID_OK));
        wizard->ProcessWindowEvent(ok);
    }

    OrvikFrame* m_frame = nullptr;
};

// Fills the wizard that the insert path shows and presses its OK.
class FillWizard : public wxExpectModalBase<OrvikFunctionWizard> {
public:
    explicit FillWizard(std::function<void(OrvikFunctionWizard*)> fill) : m_fill(std::move(fill)) {}

protected:
    int OnInvoked(OrvikFunctionWizard* wizard) const override
    {
        m_fill(wizard);
        wxCommandEvent ok(wxEVT_BUTTON, wxID_OK);
        wizard->ProcessWindowEvent(ok);
        return wizard->GetResultCode();
    }

private:
    std::function<void(OrvikFunctionWizard*)> m_fill;
};

// The middle of a window, or of a list's entry, under the pointer.
void MoveTo(wxWindow* window)
{
    const wxRect rect = window->GetScreenRect();
    wxUIActionSimulator().MouseMove(rect.x + rect.width / 2, rect.y + rect.height / 2);
}

// The middle row of a list's entry in the list's client area, found by hit
// tests; -1 when the entry is out of view.
int EntryRow(wxListBox* list, int index)
{
    int first = -1;
    int last = -1;
    for (int y = 0; y < list->GetClientSize().y; ++y) {
        if (list->HitTest(wxPoint(10, y)) == index) {
            if (first < 0)
                first = y;
            last = y;
        }
    }
    return first < 0 ? -1 : (first + last) / 2;
}

void MoveTo(wxListBox* list, const wxString& entry)
{
    const int row = EntryRow(list, list->FindString(entry));
    ASSERT_GE(row, 0) << entry << " is not in view";
    wxUIActionSimulator().MouseMove(list->ClientToScreen(wxPoint(20, row)));
}

void ClickEntry(wxListBox* list, const wxString& entry)
{
    const int index = list->FindString(entry);
    ASSERT_NE(wxNOT_FOUND, index) << entry;
    // GTK scrolls the list once it has laid it out, and smoothly.
    list->EnsureVisible(index);
    int row = -1;
    WaitFor([&] {
        const int before = EntryRow(list, index);
        PumpEvents(100);
        row = EntryRow(list, index);
        return row >= 0 && row == before;
    });
    MoveTo(list, entry);
    PumpEvents(30);
    wxUIActionSimulator().MouseClick();
    PumpEvents(50);
}

// Steps a user takes while the program shows the wizard modally: a timer in
// the wizard's own modal loop takes each step once its condition holds.
class ModalSteps {
public:
    using Ready = std::function<bool(OrvikFunctionWizard*)>;
    using Act = std::function<void(OrvikFunctionWizard*)>;

    void Then(Ready ready, Act act) { m_steps.push_back({std::move(ready), std::move(act)}); }

    // Once ready, a real click on the window `where` names.
    void ThenClick(Ready ready, std::function<wxWindow*(OrvikFunctionWizard*)> where)
    {
        Then(std::move(ready), [where](OrvikFunctionWizard* w) { MoveTo(where(w)); });
        Then([](OrvikFunctionWizard*) { return true; },
             [](OrvikFunctionWizard*) { wxUIActionSimulator().MouseClick(); });
    }

    // Once ready, a real click into row `row`'s text, then `text` typed at
    // its end; the next step waits until the text ends with it.
    void ThenType(Ready ready, int row, const std::string& text)
    {
        auto field = [row](OrvikFunctionWizard* w) {
            return dynamic_cast<wxTextCtrl*>(w->GetValueControl(row));
        };
        ThenClick(std::move(ready), field);
        Then([field](OrvikFunctionWizard* w) { return field(w)->HasFocus(); },
             [field, text](OrvikFunctionWizard* w) {
                 field(w)->SetInsertionPointEnd();
                 wxUIActionSimulator().Text(text.c_str());
             });
        Then(
            [field, text](OrvikFunctionWizard* w) {
                return field(w)->GetValue().EndsWith(wxString::FromUTF8(text));
            },
            [](OrvikFunctionWizard*) {});
    }

    // Once the wizard's popup shows, a real click on one of its entries.
    void ThenClickEntry(const wxString& entry)
    {
        Then([](OrvikFunctionWizard* w) { return PopupShown(w); },
             [entry](OrvikFunctionWizard* w) { MoveTo(w->GetOpenPopup()->GetList(), entry); });
        Then([](OrvikFunctionWizard*) { return true; },
             [](OrvikFunctionWizard*) { wxUIActionSimulator().MouseClick(); });
    }

    // Once the wizard's popup shows, Down until its mark is on the entry,
    // then Enter. A key is pressed only once the last one has moved the mark.
    void ThenKeysTo(const wxString& entry)
    {
        auto marked = std::make_shared<int>(wxNOT_FOUND);
        Then(
            [entry, marked](OrvikFunctionWizard* w) {
                if (!PopupShown(w))
                    return false;
                wxListBox* list = w->GetOpenPopup()->GetList();
                if (list->GetStringSelection() == entry)
                    return true;
                if (*marked == wxNOT_FOUND || list->GetSelection() != *marked) {
                    *marked = list->GetSelection();
                    wxUIActionSimulator().Char(WXK_DOWN);
                }
                return false;
            },
            [](OrvikFunctionWizard*) { wxUIActionSimulator().Char(WXK_RETURN); });
    }

    static bool PopupShown(OrvikFunctionWizard* w)
    {
        return w->GetOpenPopup() && w->GetOpenPopup()->IsShownOnScreen();
    }
    static bool Always(OrvikFunctionWizard*) { return true; }

    // Runs `show`, which shows the wizard modally, taking the steps in its
    // loop; true when every step was taken. A step that never becomes ready
    // fails the test and cancels the wizard.
    bool Run(const std::function<void()>& show)
    {
        std::size_t next = 0;
        bool gave_up = false;
        wxStopWatch waiting;
        wxTimer timer;
        // The wizard is placed once it shows: the steps wait until it stays.
        wxRect place;
        int still = 0;
        timer.Bind(wxEVT_TIMER, [&](wxTimerEvent&) {
            OrvikFunctionWizard* wizard = ShownWizard();
            if (!wizard || gave_up)
                return;
            if (wizard->GetScreenRect() != place) {
                place = wizard->GetScreenRect();
                still = 0;
            }
            if (++still < 4)
                return;
            if (next < m_steps.size() && m_steps[next].ready(wizard)) {
                m_steps[next++].act(wizard);
                waiting.Start();
            } else if (waiting.Time() > orvik_test::Scaled(20000)) {
                // Also when the last step should have closed the wizard and
                // did not: the modal loop would never end.
                gave_up = true;
                if (next < m_steps.size())
                    ADD_FAILURE() << "step " << next + 1 << " of " << m_steps.size()
                                  << " never became ready";
                else
                    ADD_FAILURE() << "the wizard stayed open after the last step";
                if (OrvikOptionPopup* popup = wizard->GetOpenPopup())
                    popup->Dismiss();
                wizard->EndModal(wxID_CANCEL);
            }
        });
        timer.Start(50);
        show();
        timer.Stop();
        return next == m_steps.size() && !gave_up;
    }

private:
    static OrvikFunctionWizard* ShownWizard()
    {
        for (wxWindow* window : wxTopLevelWindows) {
            auto* wizard = dynamic_cast<OrvikFunctionWizard*>(window);
            if (wizard && wizard->IsShownOnScreen())
                return wizard;
        }
        return nullptr;
    }

    struct Step {
        Ready ready;
        Act act;
    };
    std::vector<Step> m_steps;
};

// Answers the folder and colour dialogs that the popup's commands open, and
// notes whether they came over the wizard with the popup already gone.
class AnswerPopupDialogs : public wxModalDialogHook {
public:
    AnswerPopupDialogs(const wxString& folder, const wxColour& colour)
        : m_folder(folder), m_colour(colour)
    {
        Register();
    }
    ~AnswerPopupDialogs() override { Unregister(); }

    int folder_dialogs = 0;
    int colour_dialogs = 0;
    bool over_the_wizard = false;
    bool popup_gone = false;

protected:
    int Enter(wxDialog* dialog) override
    {
        auto* folder = dynamic_cast<wxDirDialog*>(dialog);
        auto* colour = dynamic_cast<wxColourDialog*>(dialog);
        if (!folder && !colour)
            return wxID_NONE;
        auto* wizard = dynamic_cast<OrvikFunctionWizard*>(dialog->GetParent());
        over_the_wizard = wizard != nullptr;
        popup_gone = wizard && (!wizard->GetOpenPopup() || !wizard->GetOpenPopup()->IsShown());
        // The answer goes into GTK's own choosers, which wx reads on OK.
        if (folder) {
            ++folder_dialogs;
            auto* chooser = GTK_FILE_CHOOSER(folder->GetHandle());
            gtk_file_chooser_set_filename(chooser, m_folder.utf8_str());
            WaitFor([chooser, this] {
                gchar* chosen = gtk_file_chooser_get_filename(chooser);
                const bool done = chosen && wxString::FromUTF8(chosen) == m_folder;
                g_free(chosen);
                return done;
            });
            folder->GTKOnAccept();
        } else {
            ++colour_dialogs;
            const GdkRGBA rgba = {m_colour.Red() / 255.0, m_colour.Green() / 255.0,
                                  m_colour.Blue() / 255.0, 1.0};
            // wx's colour dialog is GTK's older colour selection.
            G_GNUC_BEGIN_IGNORE_DEPRECATIONS
            gtk_color_selection_set_current_rgba(
                GTK_COLOR_SELECTION(gtk_color_selection_dialog_get_color_selection(
                    GTK_COLOR_SELECTION_DIALOG(colour->GetHandle()))),
                &rgba);
            G_GNUC_END_IGNORE_DEPRECATIONS
        }
        return wxID_OK;
    }
    void Exit(wxDialog*) override {}

private:
    wxString m_folder;
    wxColour m_colour;
};

} // namespace

TEST_F(WizardTest, RowsStartByWhetherTheArgumentIsRequired)
{
    OrvikFunctionWizard wizard(m_frame, Params("MessageBox"), wxID_ANY);
    EXPECT_EQ("Function Wizard - MessageBox", wizard.GetTitle());
    // modeflag and the text are required: checked for good, their fields open.
    for (int row : {0, 1}) {
        EXPECT_TRUE(wizard.GetCheckBox(row)->GetValue()) << row;
        EXPECT_FALSE(wizard.GetCheckBox(row)->IsEnabled()) << row;
        EXPECT_TRUE(wizard.GetValueControl(row)->IsEnabled()) << row;
    }
    // "/SD" is a fixed word; the optional rows start unchecked and closed.
    auto* word = dynamic_cast<wxStaticText*>(wizard.GetValueControl(2));
    ASSERT_NE(nullptr, word);
    EXPECT_EQ("/SD", word->GetLabel());
    for (int row = 2; row < 8; ++row) {
        EXPECT_FALSE(wizard.GetCheckBox(row)->GetValue()) << row;
        EXPECT_TRUE(wizard.GetCheckBox(row)->IsEnabled()) << row;
        EXPECT_FALSE(wizard.GetValueControl(row)->IsEnabled()) << row;
    }
    EXPECT_NE(nullptr, wizard.GetSelectButton(0)); // the flags' popup
    EXPECT_EQ(nullptr, wizard.GetSelectButton(1));
    EXPECT_EQ(nullptr, wizard.GetCheckBox(8));
}

TEST_F(WizardTest, CheckBoxesCascadeByLevel)
{
    OrvikFunctionWizard wizard(m_frame, Params("MessageBox"), wxID_ANY);
    wizard.Show();
    ASSERT_TRUE(orvik_test::WaitUntilShownAndActive(&wizard));
    auto checked = [&](int row) { return wizard.GetCheckBox(row)->GetValue(); };

    // A real click on "/SD" takes its value along and nothing else.
    Click(wizard.GetCheckBox(2));
    EXPECT_TRUE(checked(2));
    EXPECT_TRUE(checked(3));
    EXPECT_TRUE(wizard.GetSelectButton(3)->IsEnabled());
    EXPECT_FALSE(checked(4));
    // The second pair depends on the first.
    Click(wizard.GetCheckBox(6));
    EXPECT_TRUE(checked(4) && checked(5) && checked(6) && checked(7));
    EXPECT_TRUE(wizard.GetValueControl(5)->IsEnabled());
    // Unchecking the first pair takes the second and the default group too.
    Click(wizard.GetCheckBox(4));
    for (int row = 2; row < 8; ++row) {
        EXPECT_FALSE(checked(row)) << row;
        EXPECT_FALSE(wizard.GetValueControl(row)->IsEnabled()) << row;
    }
    EXPECT_TRUE(checked(0) && checked(1));
}

TEST_F(WizardTest, OkChecksEachCheckedArgument)
{
    OrvikFunctionWizard wizard(m_frame, Params("MessageBox"), wxID_ANY);
    wizard.Show();
    wxString message;
    wxString caption;
    wxTEST_DIALOG(PressOK(&wizard), ExpectMessage(wxID_OK, &message, &caption));
    EXPECT_EQ("Error with argument 1,\nNo information entered.", message);
    EXPECT_EQ("Orvik", caption);
    EXPECT_EQ(wxID_CANCEL, wizard.GetResultCode());
    EXPECT_TRUE(wizard.IsShown());

    Text(&wizard, 0)->SetValue("MB_OK");
    Text(&wizard, 1)->SetValue("say `it's \"so\"`");
    wxTEST_DIALOG(PressOK(&wizard), ExpectMessage(wxID_OK, &message));
    EXPECT_EQ("Error with argument 2,\nText is not quotable.", message);

    Text(&wizard, 1)->SetValue("it's \"done\"");
    wizard.GetCheckBox(2)->SetValue(true);
    wxCommandEvent check(wxEVT_CHECKBOX, wizard.GetCheckBox(2)->GetId());
    check.SetInt(1);
    wizard.ProcessWindowEvent(check);
    Text(&wizard, 3)->SetValue("IDOK");
    PressOK(&wizard);
    EXPECT_EQ(wxID_OK, wizard.GetResultCode());
    EXPECT_EQ("MessageBox MB_OK `it's \"done\"` /SD IDOK", wizard.GetCommandText());
}

TEST_F(WizardTest, PopupJoinsOrReplacesAndDropsFromTheButton)
{
    OrvikFunctionWizard wizard(m_frame, Params("MessageBox"), wxID_ANY);
    wizard.Show();
    ASSERT_TRUE(orvik_test::WaitUntilShownAndActive(&wizard));

    // The flags join.
    wxWindow* select = wizard.GetSelectButton(0);
    for (const char* flag : {"MB_OK", "MB_ICONSTOP"}) {
        Click(select);
        OrvikOptionPopup* popup = wizard.GetOpenPopup();
        ASSERT_NE(nullptr, popup);
        ASSERT_TRUE(WaitFor([popup] { return popup->IsShownOnScreen(); }));
        PumpEvents(50);
        // Its right edge at the middle of the button.
        const wxRect button = select->GetScreenRect();
        EXPECT_NEAR(button.x + button.width / 2, popup->GetScreenRect().GetRight() + 1, 2);
        EXPECT_EQ(button.y + button.height / 2, popup->GetScreenRect().y);
        wxListBox* list = popup->GetList();
        ASSERT_EQ(13u, list->GetCount());
        ClickEntry(list, flag);
        EXPECT_TRUE(WaitFor([popup] { return !popup->IsShown(); }));
    }
    EXPECT_EQ("MB_OK|MB_ICONSTOP", Text(&wizard, 0)->GetValue());

    // A return value replaces; a short list shows every entry.
    Click(wizard.GetCheckBox(2));
    for (const char* answer : {"IDOK", "IDYES"}) {
        Click(wizard.GetSelectButton(3));
        OrvikOptionPopup* popup = wizard.GetOpenPopup();
        ASSERT_NE(nullptr, popup);
        ASSERT_TRUE(WaitFor([popup] { return popup->IsShownOnScreen(); }));
        PumpEvents(50);
        ClickEntry(popup->GetList(), answer);
        EXPECT_TRUE(WaitFor([popup] { return !popup->IsShown(); }));
        EXPECT_EQ(answer, Text(&wizard, 3)->GetValue());
    }
}

TEST_F(WizardTest, PopupKeysMoveTheMarkWithinTheListAndEnterTakesIt)
{
    OrvikFunctionWizard wizard(m_frame, Params("MessageBox"), wxID_ANY);
    wizard.Show();
    ASSERT_TRUE(orvik_test::WaitUntilShownAndActive(&wizard));
    Click(wizard.GetSelectButton(0));
    OrvikOptionPopup* popup = wizard.GetOpenPopup();
    ASSERT_NE(nullptr, popup);
    ASSERT_TRUE(WaitFor([popup] { return popup->IsShownOnScreen(); }));
    PumpEvents(50);
    wxListBox* list = popup->GetList();
    ASSERT_EQ(13u, list->GetCount());
    list->SetSelection(wxNOT_FOUND);

    // Each key from where the one before left the mark.
    const struct {
        int key;
        int marked;
    } steps[] = {
        // No mark yet: the first entry; never above it.
        {WXK_UP, 0},
        {WXK_UP, 0},
        {WXK_DOWN, 1},
        // Never below the last.
        {WXK_END, 12},
        {WXK_DOWN, 12},
        {WXK_NUMPAD_HOME, 0},
        {WXK_PAGEUP, 0},
        {WXK_NUMPAD_END, 12},
        {WXK_NUMPAD_UP, 11},
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(step.key);
        EXPECT_TRUE(popup->HandleKey(step.key));
        EXPECT_EQ(step.marked, list->GetSelection());
    }
    // A page moves over the entries in view and comes back.
    EXPECT_TRUE(popup->HandleKey(WXK_HOME));
    PumpEvents(50);
    int in_view = 0;
    while (in_view < 13 && EntryRow(list, in_view) >= 0)
        ++in_view;
    EXPECT_TRUE(popup->HandleKey(WXK_PAGEDOWN));
    const int page = list->GetSelection();
    EXPECT_GT(page, 1);
    EXPECT_LE(page, in_view);
    EXPECT_TRUE(popup->HandleKey(WXK_NUMPAD_PAGEDOWN));
    EXPECT_EQ(std::min(2 * page, 12), list->GetSelection());
    EXPECT_TRUE(popup->HandleKey(WXK_PAGEUP));
    EXPECT_EQ(std::min(2 * page, 12) - page, list->GetSelection());

    // Other keys are left to the wizard, and choose nothing.
    EXPECT_FALSE(popup->HandleKey('a'));
    EXPECT_FALSE(popup->HandleKey(WXK_TAB));
    EXPECT_TRUE(popup->IsShown());
    EXPECT_EQ("", Text(&wizard, 0)->GetValue());

    // Enter takes the marked entry and closes the popup.
    const wxString first = list->GetString(0);
    EXPECT_TRUE(popup->HandleKey(WXK_HOME));
    EXPECT_TRUE(popup->HandleKey(WXK_NUMPAD_ENTER));
    EXPECT_TRUE(WaitFor([popup] { return !popup->IsShown(); }));
    EXPECT_EQ(first, Text(&wizard, 0)->GetValue());
}

TEST_F(WizardTest, ShortListsShowEveryEntryAndAClickElsewhereChoosesNothing)
{
    OrvikFunctionWizard wizard(m_frame, Params("FileOpen"), wxID_ANY);
    wizard.Show();
    ASSERT_TRUE(orvik_test::WaitUntilShownAndActive(&wizard));
    Click(wizard.GetSelectButton(2)); // openmode: r, w, a
    OrvikOptionPopup* popup = wizard.GetOpenPopup();
    ASSERT_NE(nullptr, popup);
    ASSERT_TRUE(WaitFor([popup] { return popup->IsShownOnScreen(); }));
    PumpEvents(100);
    wxListBox* list = popup->GetList();
    ASSERT_EQ(3u, list->GetCount());
    // The last entry is in view without scrolling.
    bool last_in_view = false;
    for (int y = 0; y < list->GetClientSize().y; ++y)
        last_in_view = last_in_view || list->HitTest(wxPoint(10, y)) == 2;
    EXPECT_TRUE(last_in_view);
    // A click on the wizard hides the popup and chooses nothing.
    Click(wizard.FindWindow(wxID_CANCEL)->GetParent());
    EXPECT_TRUE(WaitFor([popup] { return !popup->IsShown(); }));
    EXPECT_EQ("", Text(&wizard, 2)->GetValue());
    EXPECT_TRUE(wizard.IsShown());
    // Escape closes it too, leaving the text alone.
    Text(&wizard, 2)->SetValue("w");
    Click(wizard.GetSelectButton(2));
    popup = wizard.GetOpenPopup();
    ASSERT_TRUE(WaitFor([popup] { return popup->IsShownOnScreen(); }));
    PumpEvents(50);
    wxUIActionSimulator().Char(WXK_ESCAPE);
    EXPECT_TRUE(WaitFor([popup] { return !popup->IsShown(); }));
    EXPECT_EQ("w", Text(&wizard, 2)->GetValue());
    EXPECT_TRUE(wizard.IsShown());
}

TEST_F(WizardTest, FlagsChosenInThePopupOfTheModalWizardMakeALineThatCompiles)
{
    const wxString makensis = FindExecutableOnPath("makensis");
    const std::string out = orvik_test::TestFolder() + "/proj/flags.exe";
    OrvikTextEditCtrl* editor =
        OpenScript("OutFile \"" + out + "\"\nRequestExecutionLevel user\nSection\n\nSectionEnd\n");
    ASSERT_NE(nullptr, editor);
    editor->GotoLine(3);
    OrvikDesignPlate* plate = m_frame->GetDesignPlate();
    plate->SetSelection(kPlateFunctionsPage);
    OrvikFunctionList* functions = plate->GetFunctionList();
    const long item = functions->FindItem(-1, "MessageBox");
    ASSERT_NE(wxNOT_FOUND, item);
    // The page is laid out and the list scrolled in the event loop: the
    // item's place is taken once it stays put inside the list.
    wxRect item_rect;
    ASSERT_TRUE(WaitFor([&] {
        functions->EnsureVisible(item);
        const wxRect before = item_rect;
        PumpEvents(100);
        return functions->GetItemRect(item, item_rect) && item_rect == before &&
               wxRect(functions->GetClientSize()).Contains(item_rect);
    }));
    const wxPoint item_point = functions->ClientToScreen(item_rect.GetPosition() + wxPoint(20, 5));

    wxUIActionSimulator sim;
    ModalSteps steps;
    // The message, typed.
    steps.ThenClick(ModalSteps::Always, [](auto* w) { return Text(w, 1); });
    steps.Then([](auto* w) { return Text(w, 1)->HasFocus(); },
               [&](auto*) { sim.Text("Stop here"); });
    // MB_OK clicked in the popup.
    steps.ThenClick([](auto* w) { return Text(w, 1)->GetValue() == "Stop here"; },
                    [](auto* w) { return w->GetSelectButton(0); });
    steps.ThenClickEntry("MB_OK");
    // MB_ICONSTOP taken with the keys.
    steps.ThenClick(
        [](auto* w) { return Text(w, 0)->GetValue() == "MB_OK" && !w->GetOpenPopup()->IsShown(); },
        [](auto* w) { return w->GetSelectButton(0); });
    steps.ThenKeysTo("MB_ICONSTOP");
    // Enter in the message's field presses OK.
    steps.ThenClick(
        [](auto* w) {
            if (Text(w, 0)->GetValue() != "MB_OK|MB_ICONSTOP" || w->GetOpenPopup()->IsShown())
                return false;
            if (const char* folder = std::getenv("ORVIK_SCREENSHOTS"))
                orvik_test::SaveScreenshot(w, std::string(folder) + "/wizard.png");
            return true;
        },
        [](auto* w) { return Text(w, 1); });
    steps.Then([](auto* w) { return Text(w, 1)->HasFocus(); },
               [&](auto*) { sim.Char(WXK_RETURN); });

    const bool done = steps.Run([&] {
        orvik_test::DoubleClickAt(item_point);
        WaitFor([editor] { return editor->GetText().Contains("MessageBox"); }, 60000);
    });
    EXPECT_TRUE(done);
    EXPECT_EQ("OutFile \"" + out +
                  "\"\nRequestExecutionLevel user\nSection\n"
                  "MessageBox MB_OK|MB_ICONSTOP \"Stop here\"\n\nSectionEnd\n",
              editor->GetText().utf8_string());

    if (makensis.empty())
        return;
    const std::string script = orvik_test::TestFolder() + "/proj/flags.nsi";
    ASSERT_TRUE(orvik_test::WriteFileBytes(script, editor->GetText().utf8_string()));
    const auto run =
        RunCapturingOutput({makensis.utf8_string(), "-V1", "-NOCONFIG", script}, 60000);
    ASSERT_TRUE(run.has_value());
    EXPECT_EQ(0, run->exit_code) << run->output;
}

// A message pasted from another window with its line breaks: one command,
// in the script's own line ends, whose text keeps the breaks inside its
// quotes, and makensis builds it.
TEST_F(WizardTest, APastedMessageWithLineBreaksStaysOneCommand)
{
    const std::string out = orvik_test::TestFolder() + "/proj/pasted.exe";
    const std::string head = "OutFile \"" + out + "\"\r\nRequestExecutionLevel user\r\nSection\r\n";
    OrvikTextEditCtrl* editor = OpenScript(head + "\r\nSectionEnd\r\n", "pasted.nsi");
    ASSERT_NE(nullptr, editor);
    ASSERT_TRUE(wxTheClipboard->Open());
    wxTheClipboard->SetData(new wxTextDataObject("first line\nSection \"x\"\r\nsecond"));
    wxTheClipboard->Flush();
    wxTheClipboard->Close();

    ModalSteps steps;
    steps.ThenClick(ModalSteps::Always, [](auto* w) { return Text(w, 0); });
    steps.Then([](auto* w) { return Text(w, 0)->HasFocus(); },
               [](auto*) { wxUIActionSimulator().Char('v', wxMOD_CONTROL); });
    steps.ThenClick([](auto* w) { return Text(w, 0)->GetValue().EndsWith("second"); },
                    [](auto* w) { return w->FindWindow(wxID_OK); });
    EXPECT_TRUE(steps.Run([&] {
        EXPECT_TRUE(InsertFunction(editor, &GetMainFrame()->GetApiFile(), "DetailPrint", 3));
    }));
    EXPECT_EQ(head + "DetailPrint 'first line$\\r$\\nSection \"x\"$\\r$\\nsecond'\r\n\r\nSectionEnd\r\n",
              editor->GetText().utf8_string());

    const std::string told =
        CompileTelling("pasted", editor->GetText().utf8_string());
    // makensis shows the message with its line breaks, as the installer will.
    EXPECT_NE(std::string::npos, told.find("DetailPrint: \"first line\r\nSection \"x\"\r\nsecond\""))
        << told;
}

// Where the argument is a name, a path or a number a line break is refused
// with its reason, and the dialog stays open; a text of the same command
// takes it.
TEST_F(WizardTest, ALineBreakOutsideATextIsRefused)
{
    OrvikFunctionWizard wizard(m_frame, Params("WriteRegStr"), wxID_ANY);
    wizard.Show();
    Text(&wizard, 0)->SetValue("HKCU");
    Text(&wizard, 1)->SetValue("Software\\A\nB");
    Text(&wizard, 2)->SetValue("Name");
    Text(&wizard, 3)->SetValue("two\nlines");
    wxString message;
    wxTEST_DIALOG(PressOK(&wizard), ExpectMessage(wxID_OK, &message));
    EXPECT_EQ("Error with argument 2,\nA line break can stand only in a text, not in a name, a "
              "path or a number.",
              message);
    EXPECT_EQ(wxID_CANCEL, wizard.GetResultCode());
    EXPECT_TRUE(wizard.IsShown());

    Text(&wizard, 1)->SetValue("Software\\A B");
    PressOK(&wizard);
    EXPECT_EQ(wxID_OK, wizard.GetResultCode());
    EXPECT_EQ("WriteRegStr HKCU \"Software\\A B\" \"Name\" \"two$\\r$\\nlines\"",
              wizard.GetCommandText());
}

TEST_F(WizardTest, FolderAndColourDialogsComeOverTheModalWizardOnceThePopupIsGone)
{
    OrvikTextEditCtrl* editor = OpenScript("Section\n\nSectionEnd\n");
    ASSERT_NE(nullptr, editor);
    const wxString folder = wxString::FromUTF8(orvik_test::TestFolder() + "/proj");
    AnswerPopupDialogs dialogs(folder, wxColour(0x12, 0xAB, 0x0F));
    auto select = [](auto* w) { return w->GetSelectButton(0); };
    auto ok = [](auto* w) { return w->FindWindow(wxID_OK); };

    // "Browse Folder..." of SetOutPath's folders, taken with the keys.
    ModalSteps folder_steps;
    folder_steps.ThenClick(ModalSteps::Always, select);
    folder_steps.ThenKeysTo("Browse Folder...");
    folder_steps.ThenClick([&](auto* w) { return Text(w, 0)->GetValue() == folder; }, ok);
    EXPECT_TRUE(folder_steps.Run([&] {
        EXPECT_TRUE(InsertFunction(editor, &GetMainFrame()->GetApiFile(), "SetOutPath", 1));
    }));
    EXPECT_EQ(1, dialogs.folder_dialogs);
    EXPECT_TRUE(dialogs.over_the_wizard);
    EXPECT_TRUE(dialogs.popup_gone);
    EXPECT_EQ("Section\nSetOutPath \"" + folder + "\"\n\nSectionEnd\n", editor->GetText());

    // "Select Color..." of BGGradient's first argument, clicked.
    editor->SetText("Section\n\nSectionEnd\n");
    dialogs.over_the_wizard = dialogs.popup_gone = false;
    ModalSteps colour_steps;
    colour_steps.ThenClick(ModalSteps::Always, select);
    colour_steps.ThenClickEntry("Select Color...");
    colour_steps.ThenClick([](auto* w) { return Text(w, 0)->GetValue() == "0x12AB0F"; }, ok);
    EXPECT_TRUE(colour_steps.Run([&] {
        EXPECT_TRUE(InsertFunction(editor, &GetMainFrame()->GetApiFile(), "BGGradient", 1));
    }));
    EXPECT_EQ(1, dialogs.colour_dialogs);
    EXPECT_TRUE(dialogs.over_the_wizard);
    EXPECT_TRUE(dialogs.popup_gone);
    EXPECT_EQ("Section\nBGGradient 0x12AB0F\n\nSectionEnd\n", editor->GetText());
}

TEST_F(WizardTest, InsertedCommandsFollowTheLineAndItsIndentation)
{
    OrvikTextEditCtrl* editor = OpenScript("Section\n  Nop\nSectionEnd\n");
    ASSERT_NE(nullptr, editor);
    wxTEST_DIALOG(
        EXPECT_TRUE(InsertFunction(editor, &GetMainFrame()->GetApiFile(), "DetailPrint", 1)),
        FillWizard([](OrvikFunctionWizard* wizard) {
            dynamic_cast<wxTextCtrl*>(wizard->GetValueControl(0))->SetValue("Hello");
        }));
    EXPECT_EQ("Section\n  DetailPrint \"Hello\"\n  Nop\nSectionEnd\n", editor->GetText());

    // Cancel inserts nothing.
    class Cancel : public wxExpectModalBase<OrvikFunctionWizard> {
    protected:
        int OnInvoked(OrvikFunctionWizard*) const override { return wxID_CANCEL; }
    };
    wxTEST_DIALOG(EXPECT_TRUE(InsertFunction(editor, &GetMainFrame()->GetApiFile(), "Sleep", 0)),
                  Cancel());
    EXPECT_EQ("Section\n  DetailPrint \"Hello\"\n  Nop\nSectionEnd\n", editor->GetText());

    // A command the API file lacks is refused with the message.
    wxString message;
    wxTEST_DIALOG(
        EXPECT_FALSE(InsertFunction(editor, &GetMainFrame()->GetApiFile(), "NoSuchCommand", 0)),
        ExpectMessage(wxID_OK, &message));
    EXPECT_EQ("Error occurred loading function parameters.", message);
}

TEST_F(WizardTest, FileListWritesOneLinePerFileRelativeToTheScript)
{
    OrvikTextEditCtrl* editor = OpenScript("Section\n\tSetOutPath $INSTDIR\n\tNop\nSectionEnd\n");
    ASSERT_NE(nullptr, editor);
    const std::string folder = orvik_test::TestFolder() + "/proj";
    wxString question;
    wxTEST_DIALOG(EXPECT_TRUE(InsertFunction(editor, &GetMainFrame()->GetApiFile(), "File", 2)),
                  FillWizard([&](OrvikFunctionWizard* wizard) {
                      // "/nonfatal", "/a", "/r", then the file list.
                      wizard->GetCheckBox(0)->SetValue(true);
                      auto* list = dynamic_cast<wxListBox*>(wizard->GetValueControl(3));
                      ASSERT_NE(nullptr, list);
                      list->Append(wxString::FromUTF8(folder + "/bin/app.exe"));
                      list->Append(wxString::FromUTF8(folder + "/doc/read me.txt"));
                  }),
                  ExpectMessage(wxID_YES, &question));
    EXPECT_EQ("Convert paths relative to your script file location?", question);
    EXPECT_EQ("Section\n\tSetOutPath $INSTDIR\n\tFile /nonfatal \"bin/app.exe\"\n"
              "\tFile /nonfatal \"doc/read me.txt\"\n\tNop\nSectionEnd\n",
              editor->GetText());
}

TEST_F(WizardTest, UnsavedScriptsKeepAbsolutePathsWithoutAsking)
{
    ASSERT_NE(nullptr, NewDocument());
    OrvikFunctionWizard wizard(m_frame, Params("File"), wxID_ANY);
    auto* list = dynamic_cast<wxListBox*>(wizard.GetValueControl(3));
    ASSERT_NE(nullptr, list);
    list->Append("/data/one.dll");
    list->Append("/data/two.dll");
    list->Append("/data/three.dll");
    // A name ending in "$\" cannot be written as a string: OK refuses it.
    list->Append("/data/odd$\\");
    wxString message;
    wxTEST_DIALOG(PressOK(&wizard), ExpectMessage(wxID_OK, &message));
    EXPECT_EQ("Error with argument 4,\nText is not quotable.", message);
    EXPECT_EQ(wxID_CANCEL, wizard.GetResultCode());
    // "Remove Selected" drops every selected entry.
    list->SetSelection(0);
    list->SetSelection(2);
    list->SetSelection(3);
    wxCommandEvent remove(wxEVT_MENU, 206);
    wizard.ProcessWindowEvent(remove);
    ASSERT_EQ(1u, list->GetCount());
    EXPECT_EQ("/data/two.dll", list->GetString(0));
    PressOK(&wizard); // no question: there is no file to be relative to
    EXPECT_EQ(wxID_OK, wizard.GetResultCode());
    EXPECT_EQ("File \"%FILE%\"", wizard.GetCommandText());
    ASSERT_EQ(1u, wizard.GetChosenFiles().size());
    EXPECT_EQ("/data/two.dll", wizard.GetChosenFiles()[0]);
}

TEST_F(WizardTest, RealModalRunTypedAndConfirmed)
{
    OrvikTextEditCtrl* editor = OpenScript("Section\nSectionEnd\n");
    ASSERT_NE(nullptr, editor);
    // Steps taken inside the wizard's own modal loop.
    int step = 0;
    wxTimer timer;
    timer.Bind(wxEVT_TIMER, [&](wxTimerEvent&) {
        OrvikFunctionWizard* wizard = nullptr;
        for (wxWindow* window : wxTopLevelWindows)
            if (auto* found = dynamic_cast<OrvikFunctionWizard*>(window))
                wizard = found;
        if (!wizard || !wizard->IsShownOnScreen())
            return;
        wxUIActionSimulator sim;
        if (step == 0) {
            Text(wizard, 0)->SetFocus();
            sim.Text("250");
        } else if (step == 1) {
            const wxRect ok = wizard->FindWindow(wxID_OK)->GetScreenRect();
            sim.MouseMove(ok.x + ok.width / 2, ok.y + ok.height / 2);
        } else if (step == 2) {
            sim.MouseClick();
        }
        ++step;
    });
    timer.Start(200);
    EXPECT_TRUE(InsertFunction(editor, &GetMainFrame()->GetApiFile(), "Sleep", 1));
    timer.Stop();
    EXPECT_EQ("Section\nSleep 250\nSectionEnd\n", editor->GetText());
}

TEST_F(WizardTest, ACommandDroppedOnALineGoesInThroughTheWizard)
{
    OrvikTextEditCtrl* editor = OpenScript("Section\n  Nop\n  Nop\nSectionEnd\n");
    ASSERT_NE(nullptr, editor);
    auto* target = dynamic_cast<OrvikEditorDropTarget*>(editor->GetDropTarget());
    ASSERT_NE(nullptr, target);
    // The bytes a drag from the functions list delivers.
    auto* data = static_cast<OrvikEditorDataObject*>(target->GetDataObject());
    const char bytes[] = "DetailPrint";
    ASSERT_TRUE(data->SetData(wxDataFormat("orvik/wizard"), sizeof bytes, bytes));
    ASSERT_TRUE(data->FunctionReceived());
    ASSERT_EQ("DetailPrint", data->GetReceivedText());

    const wxPoint third = editor->PointFromPosition(editor->PositionFromLine(2)) + wxPoint(1, 1);
    wxTEST_DIALOG(EXPECT_TRUE(target->OnDropFunction(third.x, third.y, data->GetReceivedText())),
                  FillWizard([](OrvikFunctionWizard* wizard) {
                      dynamic_cast<wxTextCtrl*>(wizard->GetValueControl(0))->SetValue("dropped");
                  }));
    EXPECT_EQ("Section\n  Nop\n  DetailPrint \"dropped\"\n  Nop\nSectionEnd\n", editor->GetText());
}

// The second click of a double click that chose an entry goes nowhere: here
// the entry lies over the Select button of the row below, whose popup would
// open. The clicks come at a hand's pace, the first one taken and the popup
// gone before the second.
TEST_F(WizardTest, ADoubleClickOnAnEntryGoesNoFurther)
{
    OrvikTextEditCtrl* editor = OpenScript("Section\n\nSectionEnd\n");
    ASSERT_NE(nullptr, editor);
    orvik_test::XTestPointer pointer;
    ASSERT_TRUE(pointer.IsOk());
    std::thread hand;
    wxString chosen;
    std::atomic<bool> clicked{false};
    ModalSteps steps;
    steps.ThenClick(ModalSteps::Always, [](auto* w) { return w->GetSelectButton(0); });
    steps.Then(ModalSteps::PopupShown, [&](auto* w) {
        wxListBox* list = w->GetOpenPopup()->GetList();
        const wxRect both = list->GetScreenRect().Intersect(w->GetSelectButton(1)->GetScreenRect());
        ASSERT_FALSE(both.IsEmpty()) << "the popup does not lie over the next row's button";
        const wxPoint point(both.x + both.width / 2, both.y + both.height / 2);
        const int index = list->HitTest(list->ScreenToClient(point));
        ASSERT_NE(wxNOT_FOUND, index);
        chosen = list->GetString(index);
        hand = std::thread([&pointer, &clicked, point] {
            pointer.Move(point);
            pointer.Button(true, 30);
            pointer.Button(false, 120);
            pointer.Button(true, 30);
            pointer.Button(false, 600);
            clicked = true;
        });
    });
    // Well after the double click: the entry taken, nothing more.
    steps.Then([&](auto* w) { return clicked && Text(w, 0)->GetValue() == chosen; },
               [&](auto* w) {
                   EXPECT_FALSE(w->GetOpenPopup() && w->GetOpenPopup()->IsShown());
                   EXPECT_EQ("", Text(w, 1)->GetValue());
                   w->EndModal(wxID_CANCEL);
               });
    EXPECT_TRUE(
        steps.Run([&] { InsertFunction(editor, &GetMainFrame()->GetApiFile(), "EnumRegKey", 1); }));
    if (hand.joinable())
        hand.join();
    EXPECT_FALSE(chosen.empty());
    EXPECT_EQ("Section\n\nSectionEnd\n", editor->GetText());
}

// After a choice taken with the keys, the keyboard goes on to the next row
// that takes text, or to OK; Enter then presses OK as from a text field.
TEST_F(WizardTest, AfterAKeyboardChoiceEnterPressesOK)
{
    OrvikTextEditCtrl* editor = OpenScript("Section\n\nSectionEnd\n");
    ASSERT_NE(nullptr, editor);
    wxUIActionSimulator sim;
    // StrCpy: the variable, then the text row below takes the keys.
    ModalSteps next_row;
    next_row.ThenClick(ModalSteps::Always, [](auto* w) { return w->GetSelectButton(0); });
    next_row.ThenKeysTo("$1");
    next_row.Then([](auto* w) { return Text(w, 1)->HasFocus(); }, [&](auto*) { sim.Text("x"); });
    next_row.Then([](auto* w) { return Text(w, 1)->GetValue() == "x"; },
                  [&](auto*) { sim.Char(WXK_RETURN); });
    EXPECT_TRUE(next_row.Run(
        [&] { EXPECT_TRUE(InsertFunction(editor, &GetMainFrame()->GetApiFile(), "StrCpy", 1)); }));
    EXPECT_EQ("Section\nStrCpy $1 \"x\"\n\nSectionEnd\n", editor->GetText());

    // SetOutPath: nothing below the folder, so OK.
    editor->SetText("Section\n\nSectionEnd\n");
    ModalSteps last_row;
    last_row.ThenClick(ModalSteps::Always, [](auto* w) { return w->GetSelectButton(0); });
    last_row.ThenKeysTo("$TEMP");
    last_row.Then([](auto* w) { return w->FindWindow(wxID_OK)->HasFocus(); },
                  [&](auto*) { sim.Char(WXK_RETURN); });
    EXPECT_TRUE(last_row.Run([&] {
        EXPECT_TRUE(InsertFunction(editor, &GetMainFrame()->GetApiFile(), "SetOutPath", 1));
    }));
    EXPECT_EQ("Section\nSetOutPath \"$TEMP\"\n\nSectionEnd\n", editor->GetText());
}

// InstType's custom type is named with what was typed after the switch
// chosen in the popup: makensis reads "My type", not the quotes.
TEST_F(WizardTest, TheCustomInstallTypeIsNamedAsTyped)
{
    const std::string head = OutFileHead("types");
    OrvikTextEditCtrl* editor = OpenScript(head + "\nSection\nSectionEnd\n");
    ASSERT_NE(nullptr, editor);
    ModalSteps steps;
    steps.ThenClick(ModalSteps::Always, [](auto* w) { return w->GetSelectButton(0); });
    steps.ThenClickEntry("/CUSTOMSTRING=");
    steps.ThenType([](auto* w) { return Text(w, 0)->GetValue() == "/CUSTOMSTRING="; }, 0,
                   "My type");
    steps.ThenClick(ModalSteps::Always, [](auto* w) { return w->FindWindow(wxID_OK); });
    EXPECT_TRUE(steps.Run([&] {
        EXPECT_TRUE(InsertFunction(editor, &GetMainFrame()->GetApiFile(), "InstType", 2));
    }));
    const std::string script = head + "InstType \"/CUSTOMSTRING=My type\"\n\nSection\nSectionEnd\n";
    EXPECT_EQ(script, editor->GetText().utf8_string());
    if (FindExecutableOnPath("makensis").empty())
        return;
    const std::string said = CompileTelling("types", script);
    EXPECT_NE(std::string::npos, said.find("InstType: setting custom text to: \"My type\"\n"))
        << said;
}

// InstallColors takes "/windows" alone or two colours: the wizard asks for
// one or the other.
TEST_F(WizardTest, InstallColorsAsksForTwoColoursOrTheWindowsOnes)
{
    const std::string head = OutFileHead("colours");
    OrvikTextEditCtrl* editor = OpenScript(head + "\nSection\nSectionEnd\n");
    ASSERT_NE(nullptr, editor);

    // The colours, typed.
    ModalSteps colours;
    colours.ThenType(ModalSteps::Always, 1, "0xFF8080");
    colours.ThenType(ModalSteps::Always, 2, "0x000000");
    colours.ThenClick(ModalSteps::Always, [](auto* w) { return w->FindWindow(wxID_OK); });
    EXPECT_TRUE(colours.Run([&] {
        EXPECT_TRUE(InsertFunction(editor, &GetMainFrame()->GetApiFile(), "InstallColors", 2));
    }));
    const std::string two = head + "InstallColors 0xFF8080 0x000000\n\nSection\nSectionEnd\n";
    EXPECT_EQ(two, editor->GetText().utf8_string());

    // "/windows": the colours are not asked for.
    editor->SetText(wxString::FromUTF8(head + "\nSection\nSectionEnd\n"));
    ModalSteps windows;
    windows.ThenClick(ModalSteps::Always, [](auto* w) { return w->GetCheckBox(0); });
    windows.ThenClick(
        [](auto* w) {
            return w->GetCheckBox(0)->GetValue() && !Text(w, 1)->IsEnabled() &&
                   !Text(w, 2)->IsEnabled();
        },
        [](auto* w) { return w->FindWindow(wxID_OK); });
    EXPECT_TRUE(windows.Run([&] {
        EXPECT_TRUE(InsertFunction(editor, &GetMainFrame()->GetApiFile(), "InstallColors", 2));
    }));
    const std::string alone = head + "InstallColors /windows\n\nSection\nSectionEnd\n";
    EXPECT_EQ(alone, editor->GetText().utf8_string());

    if (FindExecutableOnPath("makensis").empty())
        return;
    EXPECT_NE(std::string::npos,
              CompileTelling("two", two).find("InstallColors: fg=FF8080 bg=000000\n"));
    EXPECT_FALSE(CompileTelling("alone", alone).empty());
}

// Call offers the script's functions, StrCmp the labels of the function the
// caret is in, whether the View page has read the script or not, and whatever
// ends its lines: makensis also ends a line at a carriage return alone.
TEST_F(WizardTest, CallAndStrCmpOfferTheFunctionsAndTheLabelsAroundTheCaret)
{
    const std::string text = "Function first\n"
                             "  again:\n"
                             "  Nop\n"
                             "  done:\n"
                             "\n"
                             "FunctionEnd\n"
                             "/* Function InAComment\n"
                             "*/\n"
                             "Function \"Quoted name\"\n"
                             "  elsewhere:\n"
                             "FunctionEnd\n";
    std::vector<orvik_test::LineEndForm> forms = {{"line feeds", {"\n"}}};
    for (const orvik_test::LineEndForm& form : orvik_test::OtherLineEndForms())
        forms.push_back(form);
    for (std::size_t form = 0; form < forms.size(); ++form) {
        SCOPED_TRACE(forms[form].name);
        const std::string script = orvik_test::WithLineEnds(text, forms[form].ends);
        OrvikTextEditCtrl* editor = OpenScript(script, "w" + std::to_string(form) + ".nsi");
        ASSERT_NE(nullptr, editor);
        auto entries = [](OrvikFunctionWizard* w) {
            std::vector<std::string> out;
            wxListBox* list = w->GetOpenPopup()->GetList();
            for (unsigned i = 0; i < list->GetCount(); ++i)
                out.push_back(list->GetString(i).utf8_string());
            return out;
        };
        for (const bool view_page : {false, true}) {
            SCOPED_TRACE(view_page ? "View page" : "Functions page");
            OrvikDesignPlate* plate = m_frame->GetDesignPlate();
            plate->SetSelection(view_page ? kPlateViewPage : kPlateFunctionsPage);
            if (view_page) {
                ASSERT_TRUE(WaitFor([editor] {
                    auto* tree = dynamic_cast<OrvikSectionTree*>(editor->GetSectionTree());
                    return tree && tree->IsCurrent();
                }));
            }
            for (const char* command : {"Call", "StrCmp"}) {
                SCOPED_TRACE(command);
                const bool call = std::string(command) == "Call";
                const int row = call ? 0 : 2;
                std::vector<std::string> offered;
                ModalSteps steps;
                steps.ThenClick(ModalSteps::Always,
                                [row](auto* w) { return w->GetSelectButton(row); });
                steps.Then(ModalSteps::PopupShown, [&](auto* w) {
                    offered = entries(w);
                    w->GetOpenPopup()->Dismiss();
                    w->EndModal(wxID_CANCEL);
                });
                EXPECT_TRUE(steps.Run(
                    [&] { InsertFunction(editor, &GetMainFrame()->GetApiFile(), command, 4); }));
                const std::vector<std::string> expected =
                    call ? std::vector<std::string>{"first", "Quoted name"}
                         : std::vector<std::string>{"again", "done"};
                EXPECT_EQ(expected, offered);
            }
        }
        EXPECT_EQ(script, editor->GetText().utf8_string());
    }
}
