// The function wizard and its option popup with the real program: rows and
// their check boxes, the popup's choices, OK's checks, and commands inserted
// into a script through the wizard.
#include "app/drop_targets.h"
#include "designplate/function_params.h"
#include "designplate/function_wizard.h"
#include "designplate/option_popup.h"
#include "editor/text_edit_ctrl.h"

#include "support/program_test.h"
#include "support/test_env.h"

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/listbox.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>
#include <wx/timer.h>

#include <functional>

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
    ASSERT_TRUE(WaitFor([&] { return wizard.IsShownOnScreen(); }));
    PumpEvents(100);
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

TEST_F(WizardTest, PopupReplacesOrJoinsAndStandsLeftOfTheButton)
{
    OrvikFunctionWizard wizard(m_frame, Params("MessageBox"), wxID_ANY);
    wizard.Show();
    ASSERT_TRUE(WaitFor([&] { return wizard.IsShownOnScreen(); }));
    PumpEvents(100);

    // The flags join.
    wxWindow* select = wizard.GetSelectButton(0);
    for (const char* flag : {"MB_OK", "MB_ICONSTOP"}) {
        Click(select);
        OrvikOptionPopup* popup = wizard.GetOpenPopup();
        ASSERT_NE(nullptr, popup);
        ASSERT_TRUE(WaitFor([popup] { return popup->IsShownOnScreen(); }));
        wxListBox* list = popup->GetList();
        ASSERT_EQ(13u, list->GetCount());
        const int index = list->FindString(flag);
        ASSERT_NE(wxNOT_FOUND, index);
        list->SetSelection(index);
        wxCommandEvent chosen(wxEVT_LISTBOX, list->GetId());
        chosen.SetInt(index);
        chosen.SetString(flag);
        list->ProcessWindowEvent(chosen);
        EXPECT_FALSE(popup->IsShown());
    }
    EXPECT_EQ("MB_OK|MB_ICONSTOP", Text(&wizard, 0)->GetValue());

    // A return value replaces; a short list shows every entry.
    Click(wizard.GetCheckBox(2));
    Click(wizard.GetSelectButton(3));
    OrvikOptionPopup* popup = wizard.GetOpenPopup();
    ASSERT_NE(nullptr, popup);
    ASSERT_TRUE(WaitFor([popup] { return popup->IsShownOnScreen(); }));
    PumpEvents(100);
    wxListBox* list = popup->GetList();
    ASSERT_EQ(8u, list->GetCount());
    // A real click on an entry.
    const wxRect first = list->GetScreenRect();
    wxUIActionSimulator sim;
    sim.MouseMove(first.x + 20, first.y + 8);
    PumpEvents(30);
    sim.MouseClick();
    EXPECT_TRUE(WaitFor([popup] { return !popup->IsShown(); }));
    EXPECT_EQ("IDOK", Text(&wizard, 3)->GetValue());
    Text(&wizard, 3)->SetValue("IDNO");
    Click(wizard.GetSelectButton(3));
    OrvikOptionPopup* again = wizard.GetOpenPopup();
    ASSERT_NE(nullptr, again);
    again->GetList()->SetSelection(1);
    wxCommandEvent chosen(wxEVT_LISTBOX, again->GetList()->GetId());
    chosen.SetString(again->GetList()->GetString(1));
    again->GetList()->ProcessWindowEvent(chosen);
    EXPECT_EQ("IDYES", Text(&wizard, 3)->GetValue());
}

TEST(OptionPopup, PlacedLeftOfItsAnchorAndTallEnoughForFewEntries)
{
    // Fitted at 150 x 80 with its right edge at 600.
    const wxRect fitted(450, 300, 150, 80);
    EXPECT_EQ(wxRect(370, 300, 230, 92), PlaceOptionPopup(fitted, wxSize(210, 90), 3));
    EXPECT_EQ(wxRect(370, 300, 230, 92), PlaceOptionPopup(fitted, wxSize(210, 90), 5));
    // More entries keep the fitted height and scroll.
    EXPECT_EQ(wxRect(370, 300, 230, 80), PlaceOptionPopup(fitted, wxSize(210, 210), 13));
    EXPECT_EQ(wxRect(480, 300, 120, 80), PlaceOptionPopup(fitted, wxSize(100, 210), 8));
}

TEST_F(WizardTest, ShortListsShowEveryEntry)
{
    OrvikOptionPopup* popup = new OrvikOptionPopup(m_frame, wxID_ANY, wxPoint(600, 300));
    for (const char* entry : {"r", "w", "a"})
        popup->AddOption(entry);
    popup->Show(true);
    ASSERT_TRUE(WaitFor([popup] { return popup->IsShownOnScreen(); }));
    PumpEvents(100);
    wxListBox* list = popup->GetList();
    // The last entry is in view without scrolling.
    bool last_in_view = false;
    for (int y = 0; y < list->GetClientSize().y; ++y)
        last_in_view = last_in_view || list->HitTest(wxPoint(10, y)) == 2;
    EXPECT_TRUE(last_in_view);
    // Clicking elsewhere hides it and chooses nothing.
    Click(m_frame->GetStatusBar());
    EXPECT_TRUE(WaitFor([popup] { return !popup->IsShown(); }));
    popup->Destroy();
}

TEST_F(WizardTest, InsertedCommandsFollowTheLineAndItsIndentation)
{
    OrvikTextEditCtrl* editor = OpenScript("Section\n  Nop\nSectionEnd\n");
    ASSERT_NE(nullptr, editor);
    wxTEST_DIALOG(EXPECT_TRUE(editor->InsertFunction("DetailPrint", 1)),
                  FillWizard([](OrvikFunctionWizard* wizard) {
                      dynamic_cast<wxTextCtrl*>(wizard->GetValueControl(0))->SetValue("Hello");
                  }));
    EXPECT_EQ("Section\n  DetailPrint \"Hello\"\n  Nop\nSectionEnd\n", editor->GetText());

    // Cancel inserts nothing.
    class Cancel : public wxExpectModalBase<OrvikFunctionWizard> {
    protected:
        int OnInvoked(OrvikFunctionWizard*) const override { return wxID_CANCEL; }
    };
    wxTEST_DIALOG(EXPECT_TRUE(editor->InsertFunction("Sleep", 0)), Cancel());
    EXPECT_EQ("Section\n  DetailPrint \"Hello\"\n  Nop\nSectionEnd\n", editor->GetText());

    // A command the API file lacks is refused with the message.
    wxString message;
    wxTEST_DIALOG(EXPECT_FALSE(editor->InsertFunction("NoSuchCommand", 0)),
                  ExpectMessage(wxID_OK, &message));
    EXPECT_EQ("Error occurred loading function parameters.", message);
}

TEST_F(WizardTest, FileListWritesOneLinePerFileRelativeToTheScript)
{
    OrvikTextEditCtrl* editor = OpenScript("Section\n\tSetOutPath $INSTDIR\n\tNop\nSectionEnd\n");
    ASSERT_NE(nullptr, editor);
    const std::string folder = orvik_test::TestFolder() + "/proj";
    wxString question;
    wxTEST_DIALOG(EXPECT_TRUE(editor->InsertFunction("File", 2)),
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
    // "Remove Selected" drops every selected entry.
    list->SetSelection(0);
    list->SetSelection(2);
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
    EXPECT_TRUE(editor->InsertFunction("Sleep", 1));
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
