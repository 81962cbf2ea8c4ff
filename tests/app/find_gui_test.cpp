// Find, Find Next and Replace All through the main frame.
#include "app/find_dialog.h"
#include "common/command_ids.h"
#include "editor/text_edit_ctrl.h"

#include "support/program_test.h"
#include "support/test_env.h"

#include <wx/button.h>
#include <wx/fdrepdlg.h>
#include <wx/msgdlg.h>
#include <wx/stc/stc.h>
#include <wx/textctrl.h>
#include <wx/uiaction.h>

#include <functional>
#include <vector>

using orvik_test::ProgramTest;

namespace {

class FindTest : public ProgramTest {
protected:
    OrvikTextEditCtrl* OpenText(const std::string& text)
    {
        OrvikFrame* frame = Start();
        const std::string path = orvik_test::TestFolder() + "/work/find.nsi";
        orvik_test::WriteFileBytes(path, text);
        GetDocManager()->CreateDocument(wxString::FromUTF8(path), wxDOC_SILENT);
        orvik_test::PumpEvents(50);
        return frame ? frame->GetCurrentEditor() : nullptr;
    }

    void FindNext()
    {
        wxCommandEvent next(wxEVT_MENU, ID_FIND_NEXT);
        GetMainFrame()->ProcessWindowEvent(next);
    }

    // Opens Replace, types both texts into the dialog and clicks Replace All
    // with the mouse; once `done` holds (or a while has passed), the dialog
    // closes.
    void ReplaceAllThroughTheDialog(const wxString& find, const wxString& replace,
                                    const std::function<bool()>& done)
    {
        wxCommandEvent command(wxEVT_MENU, ID_REPLACE);
        GetMainFrame()->ProcessWindowEvent(command);
        wxFindReplaceDialog* dialog = nullptr;
        ASSERT_TRUE(orvik_test::WaitFor([&] {
            for (wxWindow* window : wxTopLevelWindows)
                if (auto* found = dynamic_cast<wxFindReplaceDialog*>(window);
                    found && found->IsShown())
                    dialog = found;
            return dialog != nullptr;
        }));
        // The generic dialog: the find field, then the replace field.
        std::vector<wxTextCtrl*> fields;
        wxButton* replace_all = nullptr;
        for (wxWindow* child : dialog->GetChildren()) {
            if (auto* field = dynamic_cast<wxTextCtrl*>(child))
                fields.push_back(field);
            if (child->GetId() == wxID_REPLACE_ALL)
                replace_all = dynamic_cast<wxButton*>(child);
        }
        ASSERT_EQ(2u, fields.size());
        ASSERT_NE(nullptr, replace_all);
        fields[0]->SetValue(find);
        fields[1]->SetValue(replace);
        orvik_test::PumpEvents(100);
        ASSERT_TRUE(replace_all->IsEnabled());
        wxUIActionSimulator sim;
        const wxRect rect = replace_all->GetScreenRect();
        sim.MouseMove(rect.GetLeft() + rect.GetWidth() / 2, rect.GetTop() + rect.GetHeight() / 2);
        orvik_test::PumpEvents(50);
        sim.MouseClick();
        EXPECT_TRUE(orvik_test::WaitFor(done));
        dialog->Close();
        orvik_test::PumpEvents(100);
    }
};

} // namespace

TEST_F(FindTest, ThreeHitsThenTheCount)
{
    OrvikTextEditCtrl* editor = OpenText("abc\nx abc\nabc y\n");
    ASSERT_NE(nullptr, editor);
    GetMainFrame()->GetFindData()->SetFindString("abc");
    GetMainFrame()->GetFindData()->SetFlags(wxFR_DOWN);

    FindNext();
    // The caret starts at 0, so the first search moves past the first hit.
    const int first = editor->GetSelectionStart();
    FindNext();
    FindNext();
    const int third = editor->GetSelectionStart();
    wxTEST_DIALOG(FindNext(), wxExpectModal<wxMessageDialog>(wxID_OK).Describe(
                                  "3 unique items found in the current document."));
    // Nothing selected, the caret at the third hit's start.
    EXPECT_EQ(editor->GetSelectionStart(), editor->GetSelectionEnd());
    EXPECT_EQ(third, editor->GetCurrentPos());
    FindNext();
    EXPECT_EQ(first, editor->GetSelectionStart());
    EXPECT_EQ(first + 3, editor->GetSelectionEnd());
}

TEST_F(FindTest, CountMessageText)
{
    OrvikTextEditCtrl* editor = OpenText("one\n");
    ASSERT_NE(nullptr, editor);
    EXPECT_TRUE(GetMainFrame()->StartFind("one", false, false, true));
    wxString shown;
    class Capture : public wxExpectModalBase<wxMessageDialog> {
    public:
        explicit Capture(wxString* text) : m_text(text) {}

    protected:
        int OnInvoked(wxMessageDialog* dialog) const override
        {
            *m_text = dialog->GetMessage();
            return wxID_OK;
        }

    private:
        wxString* m_text;
    };
    wxTEST_DIALOG(GetMainFrame()->FindInEditor("one", false, false, true), Capture(&shown));
    EXPECT_EQ("1 unique items found in the current document.", shown);
}

TEST_F(FindTest, MissingTextReportsAndLeavesTheCaret)
{
    OrvikTextEditCtrl* editor = OpenText("Name x\nOutFile y\n");
    ASSERT_NE(nullptr, editor);
    editor->GotoPos(3);
    wxTEST_DIALOG(EXPECT_FALSE(GetMainFrame()->FindInEditor("zzz", false, false, true)),
                  wxExpectModal<wxMessageDialog>(wxID_OK));
    EXPECT_EQ(4, editor->GetCurrentPos()); // one after the anchor it started from
    editor->GotoPos(3);
    wxTEST_DIALOG(EXPECT_FALSE(GetMainFrame()->FindInEditor("zzz", false, false, false)),
                  wxExpectModal<wxMessageDialog>(wxID_OK));
    EXPECT_EQ(editor->GetLength(), editor->GetCurrentPos()); // the end of the text
}

TEST(ReplaceAll, WrapsFromTheCaretLine)
{
    auto* frame = new wxFrame(nullptr, wxID_ANY, "replace");
    auto* editor = new wxStyledTextCtrl(frame, wxID_ANY);
    editor->SetText("ab\nab ab\nx ab\nab\n");
    editor->GotoLine(2);
    // A longer replacement still reaches the end, and the wrap stops at line 3.
    ReplaceAllInEditor(editor, "ab", "ABCD", 0);
    EXPECT_EQ("ABCD\nABCD ABCD\nx ABCD\nABCD\n", editor->GetText());
    ReplaceAllInEditor(editor, "", "zz", 0);
    EXPECT_EQ("ABCD\nABCD ABCD\nx ABCD\nABCD\n", editor->GetText());
    frame->Destroy();
}

TEST_F(FindTest, ReplaceAllThroughTheDialog)
{
    OrvikTextEditCtrl* editor = OpenText("ab\nab ab\nx ab\nab\n");
    ASSERT_NE(nullptr, editor);
    editor->GotoLine(2);
    ReplaceAllThroughTheDialog(
        "ab", "ABCD", [editor] { return editor->GetText() == "ABCD\nABCD ABCD\nx ABCD\nABCD\n"; });
    EXPECT_TRUE(editor->IsModified());
}

// The control matches only ASCII letters of the other case; the script's
// other letters must match too, in a Windows-1252 script as in any other.
TEST_F(FindTest, LettersBeyondAsciiMatchWithoutMatchCase)
{
    // "été ÉTÉ" in Windows-1252: the editor holds it as UTF-8, where the
    // second word starts at byte 6.
    OrvikTextEditCtrl* editor = OpenText("\xE9t\xE9 \xC9T\xC9\n");
    ASSERT_NE(nullptr, editor);
    const wxString ete = wxString::FromUTF8("\xC3\xA9t\xC3\xA9");
    EXPECT_TRUE(GetMainFrame()->StartFind(ete, false, false, true));
    EXPECT_EQ(6, editor->GetSelectionStart());
    EXPECT_EQ(11, editor->GetSelectionEnd());
    EXPECT_TRUE(GetMainFrame()->FindInEditor(ete, false, true, true));
    EXPECT_EQ(0, editor->GetSelectionStart());
    // Upwards, and with match case only the same letters.
    EXPECT_TRUE(GetMainFrame()->StartFind(ete, false, false, false));
    EXPECT_EQ(6, editor->GetSelectionStart());
    editor->GotoPos(0);
    EXPECT_TRUE(GetMainFrame()->StartFind(wxString::FromUTF8("\xC3\x89"), true, false, true));
    EXPECT_EQ(6, editor->GetSelectionStart());
    // A whole word is the control's word.
    wxTEST_DIALOG(
        EXPECT_FALSE(GetMainFrame()->StartFind(wxString::FromUTF8("\xC3\xA9t"), false, true, true)),
        wxExpectModal<wxMessageDialog>(wxID_OK));

    editor->GotoPos(0);
    ReplaceAllThroughTheDialog(wxString::FromUTF8("\xC3\xA9"), "e",
                               [editor] { return editor->GetText() == "ete eTe\n"; });
    EXPECT_EQ("ete eTe\n", editor->GetText());
    // One undo takes the whole Replace All back.
    editor->Undo();
    EXPECT_EQ("\xC3\xA9t\xC3\xA9 \xC3\x89T\xC3\x89\n", editor->GetTextBytes());
}
