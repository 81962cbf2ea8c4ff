// How the preferences reach the editors: a script named on the command line
// is lexed only as far as it shows, and the Preferences dialog's Save or
// Cancel applies only what changed, lexing again only for a setting the
// lexer reads, and only what shows.
#include "common/command_ids.h"
#include "editor/editor_setup.h"
#include "editor/text_edit_ctrl.h"
#include "platform/config_store.h"
#include "prefs/preference_keys.h"
#include "prefs/preferences_dialog.h"

#include "support/program_test.h"
#include "support/test_env.h"

#include <wx/checkbox.h>
#include <wx/config.h>
#include <wx/modalhook.h>
#include <wx/stc/stc.h>
#include <wx/textctrl.h>

#include <functional>
#include <string>
#include <vector>

namespace {

using orvik_test::PumpEvents;
using orvik_test::WaitFor;

// The Preferences dialog of the frame's command: the step changes its
// controls, then Save or Cancel ends it as the buttons do.
class AnswerPreferences : public wxExpectModalBase<OrvikPreferencesDlg, AnswerPreferences> {
public:
    AnswerPreferences(std::function<void(OrvikPreferencesDlg*)> step, const char* button)
        : m_step(std::move(step)), m_button(button)
    {
    }

protected:
    int OnInvoked(OrvikPreferencesDlg* dialog) const override
    {
        m_step(dialog);
        wxWindow* button = wxWindow::FindWindowByName(m_button, dialog);
        EXPECT_NE(nullptr, button) << m_button;
        if (button) {
            wxCommandEvent click(wxEVT_BUTTON, button->GetId());
            click.SetEventObject(button);
            button->ProcessWindowEvent(click);
        }
        return wxID_CANCEL;
    }

private:
    std::function<void(OrvikPreferencesDlg*)> m_step;
    const char* m_button;
};

template <typename T> T* ControlOf(OrvikPreferencesDlg* dialog, const char* key)
{
    return dynamic_cast<T*>(wxWindow::FindWindowByName(wxString(key).AfterLast('/'), dialog));
}

class ApplyPreferencesTest : public orvik_test::ProgramTest {
protected:
    void SetUp() override
    {
        ProgramTest::SetUp();
        m_guard.Register();
        // The keyword lists, the API commands' among them, come with a word
        // file only.
        const std::string store(ConfigStorePath().utf8_str());
        ASSERT_TRUE(orvik_test::WriteFileBytes(
            store, "[Preferences]\nCheckIfDefaultEditor=0\nWordFile=" +
                       DialogDefaultWordFile().utf8_string() +
                       "\nApiFile=" + DialogDefaultApiFile().utf8_string() + "\n"));
        // Far longer than a screen, so that what shows is a small part.
        for (int i = 0; i < 5000; ++i)
            m_script += "DetailPrint \"line " + std::to_string(i) + "\"\ndetailprint lower\n";
        m_path = orvik_test::TestFolder() + "/work/long.nsi";
        ASSERT_TRUE(orvik_test::WriteFileBytes(m_path, m_script));
    }

    void TearDown() override
    {
        ProgramTest::TearDown();
        m_guard.Unregister();
    }

    static void Preferences(std::function<void(OrvikPreferencesDlg*)> step, const char* button)
    {
        wxCommandEvent command(wxEVT_MENU, ID_PREFERENCES);
        wxTEST_DIALOG(GetMainFrame()->ProcessWindowEvent(command),
                      AnswerPreferences(std::move(step), button));
        PumpEvents(100);
    }

    // Shown and painted from the top, with the API commands coloured.
    static bool ShowsItsTop(OrvikTextEditCtrl* editor)
    {
        return editor->GetEndStyled() > 0 && editor->GetStyleAt(0) == wxSTC_NSIS_FUNCTION;
    }

    orvik_test::CancelUnexpectedDialogs m_guard;
    std::string m_script;
    std::string m_path;
};

TEST_F(ApplyPreferencesTest, AScriptNamedOnTheCommandLineIsLexedOnlyAsFarAsItShows)
{
    OrvikFrame* frame = Start(wxArrayString(1, wxString::FromUTF8(m_path)));
    ASSERT_NE(nullptr, frame);
    OrvikTextEditCtrl* editor = frame->GetCurrentEditor();
    ASSERT_NE(nullptr, editor);
    // The API file loads after the first paint; its commands colour the
    // lines that show.
    ASSERT_TRUE(WaitFor([editor] { return ShowsItsTop(editor); }));
    PumpEvents(300);
    EXPECT_EQ(wxSTC_NSIS_FUNCTION, editor->GetStyleAt(0));
    EXPECT_LT(editor->GetEndStyled(), editor->GetLength() / 10);
    EXPECT_EQ(m_script, editor->GetTextBytes());
}

TEST_F(ApplyPreferencesTest, SaveAndCancelApplyOnlyWhatChanged)
{
    ASSERT_NE(nullptr, Start());
    OrvikTextEditCtrl* editor = OpenEditor(m_path);
    ASSERT_NE(nullptr, editor);
    ASSERT_TRUE(WaitFor([editor] { return ShowsItsTop(editor); }));
    PumpEvents(100);
    const int styled = editor->GetEndStyled();
    ASSERT_LT(styled, editor->GetLength() / 10);
    const int lower = editor->PositionFromLine(1);
    ASSERT_EQ(wxSTC_NSIS_DEFAULT, editor->GetStyleAt(lower));

    // Nothing changed: nothing to lex again, whichever way the dialog ends.
    for (const char* button : {"Save", "Cancel"}) {
        SCOPED_TRACE(button);
        Preferences([](OrvikPreferencesDlg*) {}, button);
        EXPECT_EQ(styled, editor->GetEndStyled());
        EXPECT_EQ(10, editor->StyleGetSize(0));
    }

    // A new font is drawn, not lexed.
    Preferences(
        [](OrvikPreferencesDlg* d) { ControlOf<wxTextCtrl>(d, kPrefFontSize)->SetValue("14"); },
        "Save");
    EXPECT_EQ(14, editor->StyleGetSize(0));
    EXPECT_EQ(14, editor->StyleGetSize(wxSTC_NSIS_FUNCTION));
    EXPECT_EQ(styled, editor->GetEndStyled());

    // What the lexer reads is lexed again, as far as the text shows.
    Preferences(
        [](OrvikPreferencesDlg* d) {
            wxCheckBox* check = ControlOf<wxCheckBox>(d, kPrefStyleIgnoreCase);
            check->SetValue(!check->GetValue());
        },
        "Save");
    EXPECT_TRUE(
        WaitFor([editor, lower] { return editor->GetStyleAt(lower) == wxSTC_NSIS_FUNCTION; }));
    PumpEvents(100);
    EXPECT_LT(editor->GetEndStyled(), editor->GetLength() / 10);
    EXPECT_EQ(m_script, editor->GetTextBytes());
}

TEST_F(ApplyPreferencesTest, LineNumbersAndTheirMarginReachEveryOpenEditorAtSave)
{
    ASSERT_NE(nullptr, Start());
    std::vector<OrvikTextEditCtrl*> editors;
    for (const char* name : {"a.nsi", "b.nsi"}) {
        const std::string path = orvik_test::TestFolder() + "/work/" + name;
        ASSERT_TRUE(orvik_test::WriteFileBytes(path, std::string(49, '\n')));
        editors.push_back(OpenEditor(path));
        ASSERT_NE(nullptr, editors.back());
    }
    for (OrvikTextEditCtrl* editor : editors)
        ASSERT_TRUE(WaitFor([editor] { return editor->GetMarginWidth(1) == 22; }));

    // Unticked, with a larger font in the same Save.
    Preferences(
        [](OrvikPreferencesDlg* d) {
            ControlOf<wxCheckBox>(d, kPrefLineNumbers)->SetValue(false);
            ControlOf<wxTextCtrl>(d, kPrefFontSize)->SetValue("16");
        },
        "Save");
    for (OrvikTextEditCtrl* editor : editors) {
        EXPECT_EQ(0, editor->GetMarginWidth(1));
        EXPECT_EQ(16, editor->StyleGetSize(0));
    }
    PumpEvents(100);
    for (OrvikTextEditCtrl* editor : editors)
        EXPECT_EQ(0, editor->GetMarginWidth(1));

    // Ticked again: wide enough for "50" in the larger font.
    Preferences(
        [](OrvikPreferencesDlg* d) { ControlOf<wxCheckBox>(d, kPrefLineNumbers)->SetValue(true); },
        "Save");
    for (OrvikTextEditCtrl* editor : editors) {
        EXPECT_EQ(wxSTC_MARGIN_NUMBER, editor->GetMarginType(1));
        EXPECT_EQ(LineNumberMarginWidth(16, 50), editor->GetMarginWidth(1));
        EXPECT_GT(editor->GetMarginWidth(1), editor->TextWidth(wxSTC_STYLE_LINENUMBER, "50"));
    }
}

} // namespace
