// The editing commands in the running program: auto-indent while typing, the
// fold commands, block comments, Goto, the context menu and help, word wrap,
// Open Containing Folder, inserting a command and the scans for the function
// wizard, on the real NSIS lexer.
#include "app/app.h"
#include "app/frame.h"
#include "common/command_ids.h"
#include "compiler/compile_command.h"
#include "designplate/design_plate.h"
#include "designplate/function_list.h"
#include "designplate/insert_function.h"
#include "designplate/tree_panel.h"
#include "editor/child_frame.h"
#include "editor/doc_manager.h"
#include "editor/goto_dialog.h"
#include "editor/text_edit_ctrl.h"
#include "editor/text_edit_document.h"
#include "editor/text_edit_view.h"
#include "prefs/preference_keys.h"

#include "support/program_test.h"
#include "support/recording_launcher.h"
#include "support/test_env.h"

#include <wx/button.h>
#include <wx/clipbrd.h>
#include <wx/config.h>
#include <wx/fdrepdlg.h>
#include <wx/frame.h>
#include <wx/menu.h>
#include <wx/modalhook.h>
#include <wx/msgdlg.h>
#include <wx/textctrl.h>
#include <wx/timer.h>
#include <wx/toolbar.h>
#include <wx/uiaction.h>

#include <gtk/gtk.h>

#include <functional>
#include <string>
#include <vector>

namespace {

using orvik_test::PumpEvents;
using orvik_test::TestFolder;
using orvik_test::WaitFor;
using orvik_test::WriteFileBytes;

using orvik_test::ExpectMessage;

// Types a text into the Goto dialog and confirms it with the OK button or
// Enter, as the user would; the dialog's validation runs as it does then.
// When the text is refused, the user cancels after the message.
class AnswerGoto : public wxExpectModalBase<OrvikGotoDialog, AnswerGoto> {
public:
    // The two ways the user confirms; either one goes through the dialog's own event handling.
    enum class Confirm { OkButton, Enter };

    // initial, when given, receives what the line field held before the text is typed, which is
    // the caret's 1-based line.
    AnswerGoto(const wxString& text, Confirm confirm, wxString* initial = nullptr)
        : m_text(text), m_confirm(confirm), m_initial(initial)
    {
    }

protected:
    // Runs inside the dialog's modal loop. It sets the text, sends the OK click or the Enter event
    // as the user would, and returns the dialog's result to the modal hook.
    int OnInvoked(OrvikGotoDialog* dialog) const override
    {
        EXPECT_EQ("Goto", dialog->GetTitle());
        if (m_initial)
            *m_initial = dialog->GetLineText()->GetValue();
        dialog->GetLineText()->SetValue(m_text);
        if (m_confirm == Confirm::OkButton) {
            // The click goes through ProcessWindowEvent, so the dialog's own handler for OK
            // decides whether the text is taken.
            wxCommandEvent click(wxEVT_BUTTON, wxID_OK);
            click.SetEventObject(dialog);
            dialog->ProcessWindowEvent(click);
        } else {
            // Enter is raised on the text field itself, with the field as the event object, where
            // a real wxEVT_TEXT_ENTER starts.
            wxCommandEvent enter(wxEVT_TEXT_ENTER, dialog->GetLineText()->GetId());
            enter.SetEventObject(dialog->GetLineText());
            dialog->GetLineText()->ProcessWindowEvent(enter);
        }
        // Any result the handlers left other than wxID_OK is handed back as Cancel.
        return dialog->GetResult() == wxID_OK ? wxID_OK : wxID_CANCEL;
    }

private:
    wxString m_text;
    Confirm m_confirm;
    wxString* m_initial;
};

// Records the menu it is asked to pop up instead of showing it: a GTK popup
// menu would hold the test in its own loop.
class PopupRecordingEditor : public OrvikTextEditCtrl {
public:
    using OrvikTextEditCtrl::OrvikTextEditCtrl;

    // One entry of the last menu popped up, kept as its id and label.
    struct Item {
        int id;
        wxString label;
    };
    // Items of the last menu asked for, in menu order, separators included.
    std::vector<Item> items;
    // The point passed to DoPopupMenu, in the editor's client coordinates.
    wxPoint point;
    // How many times a menu was asked for; the test waits on this.
    int popups = 0;

protected:
    // Returns true without showing anything, after copying what the menu held.
    bool DoPopupMenu(wxMenu* menu, int x, int y) override
    {
        ++popups;
        point = wxPoint(x, y);
        items.clear();
        for (const wxMenuItem* item : menu->GetMenuItems())
            items.push_back({item->GetId(), item->GetItemLabel()});
        return true;
    }
};

// Visible GTK popup menus, such as the control's built-in one would be.
int ShownPopupMenus()
{
    // Walks GTK's top-level windows and counts visible popup windows whose child is a GtkMenu.
    // Only the list is freed with g_list_free, since the windows in it are not owned by the
    // caller.
    int count = 0;
    GList* windows = gtk_window_list_toplevels();
    for (GList* it = windows; it; it = it->next) {
        auto* window = GTK_WINDOW(it->data);
        GtkWidget* child = gtk_bin_get_child(GTK_BIN(window));
        if (gtk_window_get_window_type(window) == GTK_WINDOW_POPUP &&
            gtk_widget_get_visible(GTK_WIDGET(window)) && child && GTK_IS_MENU(child))
            ++count;
    }
    g_list_free(windows);
    return count;
}

class EditingTest : public orvik_test::ProgramTest {
protected:
    // The guard is registered before the program starts, so it already covers any dialog raised
    // while starting.
    void SetUp() override
    {
        ProgramTest::SetUp();
        m_guard.Register();
        ASSERT_NE(nullptr, Start());
        // Help opens this page at the command's anchor.
        m_help_page = TestFolder() + "/help/Reference.html";
        ASSERT_TRUE(WriteFileBytes(m_help_page, "<html></html>"));
        // Points the NSIS help preference at the page written above, so help launches a file URL
        // the tests can read back.
        wxConfigBase::Get()->Write(kPrefNsisHtmlPath, wxString::FromUTF8(m_help_page));
    }

    void TearDown() override
    {
        // The guard stays registered while ProgramTest tears the program down, so dialogs raised
        // then are still covered.
        ProgramTest::TearDown();
        m_guard.Unregister();
    }

    // The enabled state the editor's update-UI handling reports for id.
    static bool CommandEnabled(OrvikTextEditCtrl* editor, int id)
    {
        return UpdateOf(editor, id).GetEnabled();
    }

    // Checked only when the handler both set a check state and set it on; a handler that leaves
    // the check alone reads as unchecked.
    static bool CommandChecked(OrvikTextEditCtrl* editor, int id)
    {
        const wxUpdateUIEvent event = UpdateOf(editor, id);
        return event.GetSetChecked() && event.GetChecked();
    }

    // Types a line's text and Enter into the focused editor.
    static void TypeLine(OrvikTextEditCtrl* editor, const char* text)
    {
        // Real key events, so the editor's character and new-line handling runs. The wait is for
        // exactly one more line, then events are pumped so anything the editor does after the new
        // line is in place before the test reads it.
        wxUIActionSimulator sim;
        const int lines = editor->GetLineCount();
        sim.Text(text);
        sim.Char(WXK_RETURN);
        ASSERT_TRUE(WaitFor([editor, lines] { return editor->GetLineCount() == lines + 1; }));
        PumpEvents(30);
    }

    wxString HelpAnchorAsked() const
    {
        // The part after the last "#" of the last launched URL, which is the help anchor; empty
        // when nothing was launched.
        return m_launcher.urls.empty() ? wxString() : m_launcher.urls.back().AfterLast('#');
    }

    // Registered for the whole of each test; a test that drives a real modal dialog unregisters it
    // for that time.
    orvik_test::CancelUnexpectedDialogs m_guard;
    // Collects the URLs and files the program asks to open, and its succeed flag decides the
    // answer the program gets.
    orvik_test::RecordingLauncher m_launcher;
    std::string m_help_page;
};

// --- Auto-indent -------------------------------------------------------------

TEST_F(EditingTest, EnterIndentsAfterAnOpenerAndAClosersLineReturnsToItsOpener)
{
    // The tab width, not the indentation size, is the step.
    wxConfigBase::Get()->Write(kPrefTabSpacing, 4L);
    wxConfigBase::Get()->Write(kPrefIndent, 3L);
    OrvikTextEditCtrl* editor = NewEditor();
    ASSERT_NE(nullptr, editor);
    // With tab width 4 and indentation size 3, an indentation of 4 below shows the tab width was
    // used.
    ASSERT_EQ(4, editor->GetTabWidth());

    TypeLine(editor, "Function .onInit");
    EXPECT_EQ(4, editor->GetLineIndentation(1));
    EXPECT_EQ(editor->GetLineIndentPosition(1), editor->GetCurrentPos());

    TypeLine(editor, "Nop");
    EXPECT_EQ(4, editor->GetLineIndentation(2));

    TypeLine(editor, "FunctionEnd");
    // FunctionEnd went back to column 0 when Enter was typed after it, and the step is written as
    // one tab.
    EXPECT_EQ("Function .onInit\n\tNop\nFunctionEnd\n", editor->GetText());
    EXPECT_EQ(editor->PositionFromLine(3), editor->GetCurrentPos());
    EXPECT_EQ(editor->GetSelectionStart(), editor->GetSelectionEnd());

    // An opener that is itself indented indents from its own indentation;
    // its closer comes back to it.
    editor->ClearAll();
    // The last line already holds four blanks and the caret goes to the end, so the opener is
    // typed at column 4.
    editor->SetText("Section main\n    Nop\n    ");
    editor->GotoPos(editor->GetLength());
    TypeLine(editor, "!macro Hello");
    // The line after an opener at 4 starts at 4 + 4 = 8.
    EXPECT_EQ(8, editor->GetLineIndentation(3));
    TypeLine(editor, "!macroend");
    EXPECT_EQ(4, editor->GetLineIndentation(3));
    EXPECT_EQ(4, editor->GetLineIndentation(4));
    EXPECT_EQ(editor->GetLineIndentPosition(4), editor->GetCurrentPos());
}

TEST_F(EditingTest, EnterIndentsNothingWhenNewLineIndentingIsOff)
{
    // 0 turns new-line indenting off, so not even the opener's step is added.
    wxConfigBase::Get()->Write(kPrefNewLineIndenting, 0L);
    OrvikTextEditCtrl* editor = NewEditor();
    ASSERT_NE(nullptr, editor);
    TypeLine(editor, "Function .onInit");
    EXPECT_EQ(0, editor->GetLineIndentation(1));
}

TEST_F(EditingTest, EnterIndentsWithTheFilesOwnLineEnds)
{
    // Each line-end style is written to disk and loaded, so the editor's line ends come from the
    // file.
    for (const std::string eol : {"\n", "\r\n", "\r"}) {
        SCOPED_TRACE(testing::PrintToString(eol));
        const std::string path = TestFolder() + "/work/ends.nsi";
        ASSERT_TRUE(WriteFileBytes(path, "Section main" + eol + "; after" + eol));
        OrvikTextEditCtrl* editor = OpenEditor(path);
        ASSERT_NE(nullptr, editor);
        editor->SetFocus();
        ASSERT_TRUE(WaitFor([editor] { return editor->HasFocus(); }));
        editor->GotoPos(editor->GetLineEndPosition(0));

        TypeLine(editor, "");
        EXPECT_EQ(2, editor->GetLineIndentation(1));
        EXPECT_EQ(editor->GetLineIndentPosition(1), editor->GetCurrentPos());
        TypeLine(editor, "Nop");
        TypeLine(editor, "SectionEnd");
        // Every inserted line end matches the file's own, CR and CRLF included. The Enter after
        // SectionEnd leaves an empty line before "; after".
        EXPECT_EQ("Section main" + eol + "\tNop" + eol + "SectionEnd" + eol + eol + "; after" + eol,
                  editor->GetTextBytes());
        // Clearing the modified flag lets the document close without asking to save.
        editor->GetView()->GetDocument()->Modify(false);
        GetDocManager()->CloseDocument(editor->GetView()->GetDocument(), true);
        PumpEvents(50);
    }
}

// --- Folding -----------------------------------------------------------------

TEST_F(EditingTest, FoldCommandsCollapseSectionsAndFunctionsOnly)
{
    OrvikTextEditCtrl* editor = NewEditor();
    ASSERT_NE(nullptr, editor);
    editor->SetText("SubSection \"Group\"\n" // 0
                    "  Section \"One\"\n"    // 1
                    "    Nop\n"              // 2
                    "  SectionEnd\n"         // 3
                    "SubSectionEnd\n"        // 4
                    "!macro Hello\n"         // 5
                    "  DetailPrint hi\n"     // 6
                    "!macroend\n"            // 7
                    "Function .onInit\n"     // 8
                    "  Nop\n"                // 9
                    "FunctionEnd\n"          // 10
                    "Section \"Two\"\n"      // 11
                    "  Nop\n"                // 12
                    "SectionEnd\n");         // 13
    EXPECT_TRUE(CommandEnabled(editor, ID_EXPAND_FOLDS));
    EXPECT_TRUE(CommandEnabled(editor, ID_COLLAPSE_FOLDS));

    // Collapsing all folds closes every header, SubSection, macro and the nested Section One
    // included.
    Command(editor, ID_COLLAPSE_FOLDS);
    for (int line : {0, 1, 5, 8, 11})
        EXPECT_FALSE(editor->GetFoldExpanded(line)) << line;
    for (int line : {1, 2, 3, 6, 9, 12})
        EXPECT_FALSE(editor->GetLineVisible(line)) << line;

    // Only Section and Function headers collapse: the SubSection at 0 and the macro at 5 open, so
    // Section One's header and the macro's body show. Each collapsed header hides its body and its
    // closer.
    Command(editor, ID_COLLAPSE_SECTIONS_FUNCTIONS);
    const struct {
        int line;
        bool expanded;
    } headers[] = {{0, true}, {1, false}, {5, true}, {8, false}, {11, false}};
    for (const auto& h : headers)
        EXPECT_EQ(h.expanded, editor->GetFoldExpanded(h.line)) << h.line;
    for (int line : {0, 1, 4, 5, 6, 7, 8, 11})
        EXPECT_TRUE(editor->GetLineVisible(line)) << line;
    for (int line : {2, 3, 9, 10, 12, 13})
        EXPECT_FALSE(editor->GetLineVisible(line)) << line;

    Command(editor, ID_EXPAND_FOLDS);
    for (const auto& h : headers)
        EXPECT_TRUE(editor->GetFoldExpanded(h.line)) << h.line;
    for (int line = 0; line < editor->GetLineCount(); ++line)
        EXPECT_TRUE(editor->GetLineVisible(line)) << line;

    // With folding turned off in the preferences, both fold commands are disabled.
    wxConfigBase::Get()->Write(kPrefFolding, 0L);
    editor->ApplyPreferences();
    EXPECT_FALSE(CommandEnabled(editor, ID_EXPAND_FOLDS));
    EXPECT_FALSE(CommandEnabled(editor, ID_COLLAPSE_FOLDS));
}

// --- Block comment -----------------------------------------------------------

TEST_F(EditingTest, BlockCommentTogglesEveryLineOfTheSelectionAsOneUndoStep)
{
    const std::string text = "  Foo\n;Bar\n\n  ;Baz\nQux\nNop\n";
    const struct {
        long first_column;
        const char* result;
    } cases[] = {
        {0, "  ;Foo\nBar\n;\n  Baz\nQux\nNop\n"},
        {1, ";  Foo\nBar\n;\n;  ;Baz\nQux\nNop\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.first_column);
        wxConfigBase::Get()->Write(kPrefCommentFirstPos, c.first_column);
        OrvikTextEditCtrl* editor = NewEditor();
        ASSERT_NE(nullptr, editor);
        editor->SetText(text);
        // With the buffer emptied, the comment edit is the only undo step, so a single Undo must
        // restore the text and leave nothing to undo.
        editor->EmptyUndoBuffer();
        // From inside the first line to the start of line 4, which the
        // selection only touches.
        editor->SetSelection(3, editor->PositionFromLine(4));
        Command(editor, ID_BLOCK_COMMENT);
        EXPECT_EQ(c.result, editor->GetText());
        // Restyled at once: the new comment shows as one.
        EXPECT_EQ(wxSTC_NSIS_COMMENT, editor->GetStyleAt(editor->PositionFromLine(2)));

        editor->Undo();
        EXPECT_EQ(text, editor->GetText());
        EXPECT_FALSE(editor->CanUndo());
        // Marks the document unmodified so the next editor and teardown raise no save prompt.
        editor->GetView()->GetDocument()->Modify(false);
    }
}

TEST_F(EditingTest, BlockCommentTakesTheLinesSelectedWithShiftDown)
{
    OrvikTextEditCtrl* editor = NewEditor();
    ASSERT_NE(nullptr, editor);
    editor->SetText("a\nb\nc\nd\n");
    editor->GotoPos(0);
    wxUIActionSimulator sim;
    sim.Char(WXK_DOWN, wxMOD_SHIFT);
    sim.Char(WXK_DOWN, wxMOD_SHIFT);
    ASSERT_TRUE(
        WaitFor([editor] { return editor->GetSelectionEnd() == editor->PositionFromLine(2); }));
    Command(editor, ID_BLOCK_COMMENT);
    EXPECT_EQ(";a\n;b\nc\nd\n", editor->GetText());

    // Nothing selected at a line's start: that line.
    editor->SetEmptySelection(editor->PositionFromLine(2));
    Command(editor, ID_BLOCK_COMMENT);
    EXPECT_EQ(";a\n;b\n;c\nd\n", editor->GetText());
    // Into a line by one character: that line too.
    editor->SetSelection(editor->PositionFromLine(2), editor->PositionFromLine(3) + 1);
    Command(editor, ID_BLOCK_COMMENT);
    EXPECT_EQ(";a\n;b\nc\n;d\n", editor->GetText());
}

// --- Goto --------------------------------------------------------------------

TEST_F(EditingTest, GotoMovesToTheNumberedLineWithinTheText)
{
    OrvikTextEditCtrl* editor = NewEditor();
    ASSERT_NE(nullptr, editor);
    editor->SetText("1\n2\n3\n4\n5\n6\n7\n8\n9\n10");
    using Confirm = AnswerGoto::Confirm;
    const struct {
        const char* text;
        Confirm confirm;
        int line;
    } cases[] = {
        {"3", Confirm::OkButton, 2},
        {"3", Confirm::Enter, 2},
        {"0", Confirm::OkButton, 0},
        {"", Confirm::OkButton, 0},
        {"10", Confirm::OkButton, 9},
        {"11", Confirm::Enter, 9},
        {"99999999999999999999999", Confirm::OkButton, 9},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        editor->GotoLine(4);
        wxString initial;
        // wxTEST_DIALOG runs the command and answers the modal Goto dialog with AnswerGoto.
        wxTEST_DIALOG(Command(editor, ID_GOTO), AnswerGoto(c.text, c.confirm, &initial));
        EXPECT_EQ("5", initial);
        EXPECT_EQ(c.line, editor->GetCurrentLine());
        EXPECT_EQ(editor->PositionFromLine(c.line), editor->GetCurrentPos());
    }
}

TEST_F(EditingTest, GotoRefusesAnythingButDigitsAndCancelKeepsTheCaret)
{
    OrvikTextEditCtrl* editor = NewEditor();
    ASSERT_NE(nullptr, editor);
    editor->SetText("a\nb\nc\nd\n");
    for (const char* text : {"-1", "2x", " 2", "+3"}) {
        SCOPED_TRACE(text);
        editor->GotoPos(editor->PositionFromLine(2) + 1);
        wxString message;
        wxString caption;
        // The refused text first brings up the message, answered OK; AnswerGoto then reports
        // Cancel, so no move happens.
        wxTEST_DIALOG(Command(editor, ID_GOTO), AnswerGoto(text, AnswerGoto::Confirm::OkButton),
                      ExpectMessage(wxID_OK, &message, &caption));
        EXPECT_EQ("Please enter an integer.", message);
        EXPECT_EQ("Orvik", caption);
        EXPECT_EQ(editor->PositionFromLine(2) + 1, editor->GetCurrentPos());
    }
}

TEST_F(EditingTest, GotoDialogTakesATypedNumberAndEnter)
{
    OrvikTextEditCtrl* editor = NewEditor();
    ASSERT_NE(nullptr, editor);
    editor->SetText("a\nb\nc\nd\ne\nf\ng\n");
    editor->GotoLine(5);
    // The real dialog, typed into while its modal loop runs.
    m_guard.Unregister();
    wxUIActionSimulator sim;
    wxString initial;
    wxString selected;
    bool typed = false;
    int waited = 0;
    wxTimer timer;
    // Polls every 50 ms while the modal loop runs. Once the dialog is shown and its field has the
    // focus, it records the field and types "4" and Enter exactly once.
    timer.Bind(wxEVT_TIMER, [&](wxTimerEvent&) {
        OrvikGotoDialog* dialog = nullptr;
        for (wxWindow* window : wxTopLevelWindows)
            if (auto* goto_dialog = dynamic_cast<OrvikGotoDialog*>(window))
                dialog = goto_dialog;
        if (!dialog || typed)
            return;
        // waited counts ticks of 50 ms, so the limit is 5000 ms passed through Scaled before the
        // dialog is cancelled and the test fails.
        if (++waited * 50 > orvik_test::Scaled(5000)) {
            ADD_FAILURE() << "the Goto dialog never took the focus";
            dialog->EndModal(wxID_CANCEL);
            return;
        }
        if (!dialog->IsShownOnScreen() || !dialog->GetLineText()->HasFocus())
            return;
        typed = true;
        initial = dialog->GetLineText()->GetValue();
        // The whole initial text is selected, so the typed "4" replaces it instead of making "64".
        selected = dialog->GetLineText()->GetStringSelection();
        sim.Text("4");
        sim.Char(WXK_RETURN);
    });
    timer.Start(50);
    Command(editor, ID_GOTO);
    timer.Stop();
    m_guard.Register();
    EXPECT_TRUE(typed);
    EXPECT_EQ("6", initial);
    EXPECT_EQ("6", selected);
    EXPECT_EQ(3, editor->GetCurrentLine());
    EXPECT_EQ("a\nb\nc\nd\ne\nf\ng\n", editor->GetText());
}

// --- Hidden lines ------------------------------------------------------------

namespace {

// The find dialog the Find or Replace command opens; null when none shows.
wxFindReplaceDialog* OpenFindDialog(int command)
{
    // Sends the menu command to the main frame, then waits for a shown find or replace dialog
    // among the top-level windows.
    wxCommandEvent open(wxEVT_MENU, command);
    GetMainFrame()->ProcessWindowEvent(open);
    wxFindReplaceDialog* dialog = nullptr;
    WaitFor([&dialog] {
        for (wxWindow* window : wxTopLevelWindows)
            if (auto* found = dynamic_cast<wxFindReplaceDialog*>(window); found && found->IsShown())
                dialog = found;
        return dialog != nullptr;
    });
    return dialog;
}

// The find dialog of the Find or Replace command with its find text, and a
// real click on one of its buttons.
void ClickInFindDialog(int command, const wxString& find_text, int button_id)
{
    wxFindReplaceDialog* dialog = OpenFindDialog(command);
    ASSERT_NE(nullptr, dialog);
    wxButton* button = nullptr;
    // Every text field met before the button in child order gets the find text.
    for (wxWindow* child : dialog->GetChildren()) {
        if (auto* field = dynamic_cast<wxTextCtrl*>(child); field && !button)
            field->SetValue(find_text);
        if (child->GetId() == button_id)
            button = dynamic_cast<wxButton*>(child);
    }
    ASSERT_NE(nullptr, button);
    // The button may start disabled; the click waits until it is enabled.
    ASSERT_TRUE(WaitFor([button] { return button->IsEnabled(); }));
    wxUIActionSimulator sim;
    const wxRect rect = button->GetScreenRect();
    // A real mouse move to the button's centre and a click, so the dialog raises its own event.
    sim.MouseMove(rect.GetLeft() + rect.GetWidth() / 2, rect.GetTop() + rect.GetHeight() / 2);
    PumpEvents(50);
    sim.MouseClick();
    PumpEvents(100);
    dialog->Close();
    PumpEvents(50);
}

} // namespace

TEST_F(EditingTest, EveryWayToALineOpensTheFoldsThatHideIt)
{
    // Lines 2 to 60 fold into the function, 62 to 79 into the section.
    std::string script = "; top\nFunction one\n";
    for (int line = 2; line < 60; ++line) {
        if (line == 40)
            script += "  !ifdef DEEP\n";
        else if (line == 41)
            script += "  !endif\n";
        else
            script += line == 45 ? "  DetailPrint needle\n" : "  DetailPrint f\n";
    }
    script += "FunctionEnd\nSection main\n";
    for (int line = 62; line < 80; ++line)
        script += line == 70 ? "  DetailPrint haystack\n" : "  DetailPrint s\n";
    script += "SectionEnd\n";
    const std::string path = TestFolder() + "/work/folded.nsi";
    ASSERT_TRUE(WriteFileBytes(path, script));
    OrvikTextEditCtrl* editor = OpenEditor(path);
    ASSERT_NE(nullptr, editor);
    OrvikFrame* frame = GetMainFrame();
    // The view page is selected so the editor gets its section tree, which the outline way needs.
    frame->GetDesignPlate()->SetSelection(kPlateViewPage);
    frame->FocusCurrentEditor();
    ASSERT_TRUE(WaitFor([editor] { return editor->HasFocus() && editor->GetSectionTree(); }));

    const struct {
        const char* way;
        std::function<void()> go;
        int line;
    } ways[] = {
        {"Goto",
         [editor] {
             // 60 is 1-based, so the caret should land on index 59.
             wxTEST_DIALOG(Command(editor, ID_GOTO),
                           AnswerGoto("60", AnswerGoto::Confirm::OkButton));
         },
         59},
        {"Find", [] { ClickInFindDialog(wxID_FIND, "needle", wxID_FIND); }, 45},
        {"Replace", [] { ClickInFindDialog(ID_REPLACE, "haystack", wxID_REPLACE); }, 70},
        {"error line",
         [frame, &path] {
             wxCommandEvent jump(wxEVT_MENU, ID_GOTO_ERROR);
             jump.SetString(FormatGotoErrorCommand("26", wxString::FromUTF8(path)));
             frame->ProcessWindowEvent(jump);
         },
         25},
        {"outline",
         [editor] {
             auto* tree = dynamic_cast<OrvikSectionTree*>(editor->GetSectionTree());
             ASSERT_NE(nullptr, tree);
             int row = -1;
             ASSERT_TRUE(WaitFor([&] {
                 const std::vector<OrvikOutlineRow>& rows = tree->GetRows();
                 for (std::size_t i = 0; i < rows.size(); ++i)
                     if (rows[i].label->text == "DEEP")
                         row = static_cast<int>(i);
                 return row >= 0;
             }));
             // A real double click on the row, where it shows.
             const wxRect rect = tree->GetRowRect(row);
             orvik_test::DoubleClickAt(tree->ClientToScreen(wxPoint(60, rect.y + rect.height / 2)));
             WaitFor([editor] { return editor->GetCurrentLine() == 40; });
         },
         40},
    };
    for (const auto& w : ways) {
        SCOPED_TRACE(w.way);
        editor->GotoPos(0);
        // Each way starts from the caret at 0 with all folds collapsed, so the target line is
        // hidden before it runs.
        Command(editor, ID_COLLAPSE_FOLDS);
        ASSERT_FALSE(editor->GetLineVisible(w.line));
        w.go();
        EXPECT_EQ(w.line, editor->GetCurrentLine());
        EXPECT_TRUE(editor->GetLineVisible(w.line));
        // What the user types next shows where it goes.
        const int first_shown = editor->GetFirstVisibleLine();
        const int shown = editor->VisibleFromDocLine(w.line);
        EXPECT_GE(shown, first_shown);
        // The line's display row falls between the first row shown and the last one on screen, so
        // the caret has been scrolled into view.
        EXPECT_LT(shown, first_shown + editor->LinesOnScreen());
    }
    // No way changed the text, the Replace dialog included.
    EXPECT_EQ(script, editor->GetText().utf8_string());
}

TEST_F(EditingTest, ASessionsCaretInAFoldedBlockShows)
{
    wxConfigBase::Get()->Write(kPrefFoldOnOpen, 1L);
    std::string script = "Function one\n";
    for (int line = 1; line < 30; ++line)
        script += "  DetailPrint f\n";
    script += "FunctionEnd\n";
    const std::string path = TestFolder() + "/work/session.nsi";
    ASSERT_TRUE(WriteFileBytes(path, script));
    OrvikTextEditCtrl* editor = OpenEditor(path);
    ASSERT_NE(nullptr, editor);
    ASSERT_FALSE(editor->GetLineVisible(20));
    editor->RevealLine(20);
    editor->GotoLine(20);
    OrvikFrame* frame = GetMainFrame();
    const wxString session = wxString::FromUTF8(TestFolder() + "/work/s.ose");
    ASSERT_TRUE(frame->SaveSession(session));
    frame->CloseAll();
    PumpEvents(100);

    frame->LoadSession(session);
    PumpEvents(200);
    editor = frame->GetCurrentEditor();
    ASSERT_NE(nullptr, editor);
    EXPECT_EQ(20, editor->GetCurrentLine());
    EXPECT_TRUE(editor->GetLineVisible(20));
}

// --- Context menu and help ---------------------------------------------------

TEST_F(EditingTest, ContextMenuIsTheProgramsAndItsHelpUsesTheMenusPoint)
{
    // The recording editor sits in its own frame, so a right click reaches DoPopupMenu and no real
    // GTK menu runs.
    auto* frame = new wxFrame(GetMainFrame(), wxID_ANY, "menu", wxPoint(60, 60), wxSize(500, 300));
    auto* editor = new PopupRecordingEditor(nullptr, frame, wxDefaultPosition, wxDefaultSize,
                                            wxVSCROLL | wxHSCROLL);
    editor->SetText("Name x\nMessageBox MB_OK hi\nDetailPrint a\n");
    frame->Show();
    ASSERT_TRUE(orvik_test::WaitUntilShownAndActive(frame));

    const wxPoint on_line_1 = editor->PointFromPosition(editor->PositionFromLine(1) + 3) +
                              wxPoint(2, editor->TextHeight(1) / 2);
    wxUIActionSimulator sim;
    sim.MouseMove(editor->ClientToScreen(on_line_1));
    sim.MouseClick(wxMOUSE_BTN_RIGHT);
    ASSERT_TRUE(WaitFor([editor] { return editor->popups == 1; }));
    PumpEvents(100);
    // The control's built-in menu must not appear as well.
    EXPECT_EQ(0, ShownPopupMenus());
    // The menu is placed at the click, to within one pixel.
    EXPECT_LE(std::abs(editor->point.x - on_line_1.x), 1);
    EXPECT_LE(std::abs(editor->point.y - on_line_1.y), 1);

    const struct {
        int id;
        const char* label;
    } expected[] = {
        {wxID_UNDO, "Undo"},
        {wxID_REDO, "Redo"},
        {wxID_SEPARATOR, ""},
        {wxID_CUT, "Cut"},
        {wxID_COPY, "Copy"},
        {wxID_PASTE, "Paste"},
        {wxID_CLEAR, "Delete"},
        {wxID_SEPARATOR, ""},
        {wxID_SELECTALL, "Select All"},
        {ID_BLOCK_COMMENT, "Block Comment"},
        {wxID_SEPARATOR, ""},
        {wxID_HELP, "Help\tF1"},
    };
    // The whole menu in order: the editing commands, Block Comment and Help, split by separators.
    ASSERT_EQ(std::size(expected), editor->items.size());
    for (size_t i = 0; i < editor->items.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(expected[i].id, editor->items[i].id);
        EXPECT_EQ(expected[i].label, editor->items[i].label);
    }

    // Help looks up the line under the menu's point, not the caret's.
    editor->GotoLine(2);
    wxCommandEvent help(wxEVT_MENU, wxID_HELP);
    help.SetEventObject(editor);
    editor->ProcessWindowEvent(help);
    ASSERT_EQ(1u, m_launcher.urls.size());
    EXPECT_TRUE(m_launcher.urls[0].StartsWith("file://")) << m_launcher.urls[0];
    EXPECT_EQ("messagebox", HelpAnchorAsked());
    frame->Destroy();
}

TEST_F(EditingTest, F1AsksForHelpOnTheCaretLinesCommand)
{
    OrvikTextEditCtrl* editor = NewEditor();
    ASSERT_NE(nullptr, editor);
    editor->SetText("Name x\n  DetailPrint \"hi\"\nNop\n");
    // The caret is inside "DetailPrint" on an indented line.
    editor->GotoPos(editor->PositionFromLine(1) + 5);
    wxUIActionSimulator sim;
    sim.Char(WXK_F1);
    ASSERT_TRUE(WaitFor([this] { return !m_launcher.urls.empty(); }));
    // The leading blanks are skipped and the anchor is lower-cased; F1 leaves the text unchanged.
    EXPECT_EQ("detailprint", HelpAnchorAsked());
    EXPECT_EQ("Name x\n  DetailPrint \"hi\"\nNop\n", editor->GetText());
}

// --- View commands -----------------------------------------------------------

TEST_F(EditingTest, WordWrapTogglesAndShowsItsState)
{
    OrvikTextEditCtrl* editor = NewEditor();
    ASSERT_NE(nullptr, editor);
    ASSERT_EQ(wxSTC_WRAP_NONE, editor->GetWrapMode());
    EXPECT_FALSE(CommandChecked(editor, ID_WORD_WRAP));
    // Each command flips between no wrap and word wrap, and the check mark follows.
    Command(editor, ID_WORD_WRAP);
    EXPECT_EQ(wxSTC_WRAP_WORD, editor->GetWrapMode());
    EXPECT_TRUE(CommandChecked(editor, ID_WORD_WRAP));
    Command(editor, ID_WORD_WRAP);
    EXPECT_EQ(wxSTC_WRAP_NONE, editor->GetWrapMode());
    // Any other mode counts as off and turns into word wrap.
    editor->SetWrapMode(wxSTC_WRAP_CHAR);
    EXPECT_FALSE(CommandChecked(editor, ID_WORD_WRAP));
    Command(editor, ID_WORD_WRAP);
    EXPECT_EQ(wxSTC_WRAP_WORD, editor->GetWrapMode());
}

TEST_F(EditingTest, PasteFollowsTheClipboard)
{
    OrvikTextEditCtrl* editor = NewEditor();
    ASSERT_NE(nullptr, editor);
    wxToolBar* toolbar = GetMainFrame()->GetToolBar();
    ASSERT_NE(nullptr, toolbar);
    auto clear_clipboard = [] {
        ASSERT_TRUE(wxTheClipboard->Open());
        wxTheClipboard->Clear();
        wxTheClipboard->Close();
    };
    clear_clipboard();
    // The menu's answer and the toolbar's, which it takes on idle.
    auto paste_enabled = [editor, toolbar](bool enabled) {
        // Both the menu's update state and the toolbar tool must match, so WaitFor retries until
        // idle processing has updated the tool.
        return WaitFor([=] {
            return CommandEnabled(editor, wxID_PASTE) == enabled &&
                   toolbar->GetToolEnabled(wxID_PASTE) == enabled;
        });
    };
    EXPECT_TRUE(paste_enabled(false));

    editor->SetText("Name x");
    editor->SelectAll();
    Command(editor, wxID_COPY);
    EXPECT_TRUE(paste_enabled(true));
    editor->GotoPos(editor->GetLength());
    Command(editor, wxID_PASTE);
    // Paste at the end appends the copied text.
    EXPECT_EQ("Name xName x", editor->GetText());

    clear_clipboard();
    EXPECT_TRUE(paste_enabled(false));
}

TEST_F(EditingTest, OpenContainingFolderWaitsForAFileAndHandsOverItsFolder)
{
    OrvikTextEditCtrl* untitled = NewEditor();
    ASSERT_NE(nullptr, untitled);
    // An untitled document has no folder: the command is disabled, and sent anyway it launches
    // nothing.
    EXPECT_FALSE(CommandEnabled(untitled, ID_OPEN_CONTAINING_FOLDER));
    Command(untitled, ID_OPEN_CONTAINING_FOLDER);
    EXPECT_TRUE(m_launcher.files.empty());

    // Blanks and quotes stay inside the one argument.
    const std::string folder = TestFolder() + "/my \"scripts\" $HOME; x";
    ASSERT_TRUE(WriteFileBytes(folder + "/setup.nsi", "Name x\n"));
    OrvikTextEditCtrl* editor = OpenEditor(folder + "/setup.nsi");
    ASSERT_NE(nullptr, editor);
    EXPECT_TRUE(CommandEnabled(editor, ID_OPEN_CONTAINING_FOLDER));
    Command(editor, ID_OPEN_CONTAINING_FOLDER);
    ASSERT_EQ(1u, m_launcher.files.size());
    // The folder is handed over whole, with a trailing slash, as one entry.
    EXPECT_EQ(wxString::FromUTF8(folder + "/"), m_launcher.files[0]);

    // A desktop that has nothing to show folders with: said, not swallowed.
    m_launcher.succeed = false;
    wxString message;
    wxTEST_DIALOG(Command(editor, ID_OPEN_CONTAINING_FOLDER),
                  orvik_test::ExpectMessage(wxID_OK, &message));
    // The message quotes the folder as it was handed over.
    EXPECT_EQ(wxString::FromUTF8("Could not show the folder \"" + folder +
                                 "/\": the desktop has no program to show folders, or it failed."),
              message);
}

// --- Inserting a command -----------------------------------------------------

TEST_F(EditingTest, InsertingACommandKeepsTheLinesIndentationAndTheFilesLineEnds)
{
    const struct {
        const char* name;
        std::string bytes;
        std::string result;
    } cases[] = {
        {"crlf.nsi", "Section a\r\n  Nop\r\nSectionEnd\r\n",
         "Section a\r\n  ClearErrors\r\n  Nop\r\nSectionEnd\r\n"},
        {"lf.nsi", "Section a\n\t Nop\nSectionEnd\n",
         "Section a\n\t ClearErrors\n\t Nop\nSectionEnd\n"},
        {"cr.nsi", "Section a\r  Nop\rSectionEnd\r",
         "Section a\r  ClearErrors\r  Nop\rSectionEnd\r"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = TestFolder() + "/" + c.name;
        ASSERT_TRUE(WriteFileBytes(path, c.bytes));
        OrvikTextEditCtrl* editor = OpenEditor(path);
        ASSERT_NE(nullptr, editor);
        EXPECT_TRUE(InsertFunction(editor, &GetMainFrame()->GetApiFile(), "ClearErrors", 1));
        EXPECT_EQ(c.result, editor->GetTextBytes());
        // At the first non-blank character of the line that moved down.
        EXPECT_EQ(editor->GetLineIndentPosition(2), editor->GetCurrentPos());
        EXPECT_EQ(editor->GetSelectionStart(), editor->GetSelectionEnd());
        // The focus returns to the editor after the insert.
        EXPECT_TRUE(WaitFor([editor] { return editor->HasFocus(); }));
    }
}

TEST_F(EditingTest, AnUnknownCommandOrACancelledWizardInsertsNothing)
{
    OrvikTextEditCtrl* editor = NewEditor();
    ASSERT_NE(nullptr, editor);
    editor->SetText("Section a\n  Nop\nSectionEnd\n");

    wxString message;
    wxString caption;
    bool inserted = true;
    // An unknown command shows the error, answered OK, and InsertFunction returns false.
    wxTEST_DIALOG(inserted =
                      InsertFunction(editor, &GetMainFrame()->GetApiFile(), "NoSuchCommand", 1),
                  ExpectMessage(wxID_OK, &message, &caption));
    EXPECT_FALSE(inserted);
    EXPECT_EQ("Error occurred loading function parameters.", message);
    EXPECT_EQ("Orvik Lum", caption);

    // A command with parameters asks for them first; cancelled, nothing goes in.
    class CancelWizard : public wxExpectModalBase<wxDialog> {
    protected:
        int OnInvoked(wxDialog* dialog) const override
        {
            EXPECT_EQ("Function Wizard - MessageBox", dialog->GetTitle());
            return wxID_CANCEL;
        }
    };
    // MessageBox has parameters, so the wizard opens. After a cancel InsertFunction still returns
    // true, and only the text shows that nothing went in.
    wxTEST_DIALOG(
        EXPECT_TRUE(InsertFunction(editor, &GetMainFrame()->GetApiFile(), "MessageBox", 1)),
        CancelWizard());
    EXPECT_EQ("Section a\n  Nop\nSectionEnd\n", editor->GetText());
}

// --- Raw bytes -----------------------------------------------------------------

// Replace All through the real Replace dialog, as its button sends it.
void ReplaceAllThroughTheDialog(const wxString& find, const wxString& replace)
{
    wxFindReplaceDialog* dialog = OpenFindDialog(ID_REPLACE);
    ASSERT_NE(nullptr, dialog);
    // The generic dialog: the find field, then the replace field.
    std::vector<wxTextCtrl*> fields;
    for (wxWindow* child : dialog->GetChildren())
        if (auto* field = dynamic_cast<wxTextCtrl*>(child))
            fields.push_back(field);
    ASSERT_EQ(2u, fields.size());
    fields[0]->SetValue(find);
    fields[1]->SetValue(replace);
    auto* button = wxDynamicCast(dialog->FindWindow(wxID_REPLACE_ALL), wxButton);
    ASSERT_NE(nullptr, button);
    // The click event goes straight to the Replace All button, which the dialog then turns into
    // its own event.
    wxCommandEvent click(wxEVT_BUTTON, wxID_REPLACE_ALL);
    click.SetEventObject(button);
    button->ProcessWindowEvent(click);
    dialog->Close();
    PumpEvents(30);
}

// Double click on a command of the Design Plate's functions list.
void InsertFromTheFunctionsList(const wxString& name)
{
    OrvikDesignPlate* plate = GetMainFrame()->GetDesignPlate();
    plate->SetSelection(kPlateFunctionsPage);
    OrvikFunctionList* list = plate->GetFunctionList();
    // FindItem with -1 searches from the list's first item.
    const long item = list->FindItem(-1, name);
    ASSERT_NE(wxNOT_FOUND, item);
    // The item is selected and then activated, as a double click does.
    list->SetItemState(item, wxLIST_STATE_SELECTED, wxLIST_STATE_SELECTED);
    wxListEvent activated(wxEVT_LIST_ITEM_ACTIVATED, ID_PLATE_FUNCTION_LIST);
    activated.SetEventObject(list);
    list->ProcessWindowEvent(activated);
    PumpEvents(30);
}

TEST_F(EditingTest, EditsKeepNulBytesAndWindows1252sUndefinedBytes)
{
    using namespace std::string_literals;
    // Windows-1252 text with NULs and four of its five undefined bytes, and
    // a line of UTF-16 read as Windows-1252: a NUL after every character.
    const std::string script = "Section \"a\x81\"\r\n"
                               "  Nop\0\x8D Nop ; \0x\r\n"
                               "N\0a\0m\0e\0 \0x\0\r\n"
                               "  ;\x90\0\x9D\r\n"
                               "  SectionEnd ; \0\x8F\r\n"s;
    // The script with one of its lines (without its line end) replaced.
    const auto with_line = [&script](int line, const std::string& text,
                                     std::string base = std::string()) {
        if (base.empty())
            base = script;
        size_t start = 0;
        for (int l = 0; l < line; ++l)
            start = base.find("\r\n", start) + 2;
        const size_t end = base.find("\r\n", start);
        return base.substr(0, start) + text + base.substr(end);
    };
    // 0 puts the marker at the first non-blank, which the expected "  ;Nop" shows.
    wxConfigBase::Get()->Write(kPrefCommentFirstPos, 0L);
    // Each case opens a fresh copy of the script, edits it, saves it and compares the saved bytes.
    // Where undos is set, it then checks that undo restores the loaded text.
    const struct {
        const char* edit;
        std::function<void(OrvikTextEditCtrl*)> run;
        std::string saved;
        // Undo steps that give the loaded text back; 0: not checked.
        int undos;
    } cases[] = {
        {"block comment on",
         [](OrvikTextEditCtrl* editor) {
             editor->SetSelection(editor->PositionFromLine(1) + 3, editor->PositionFromLine(2) + 1);
             Command(editor, ID_BLOCK_COMMENT);
         },
         with_line(2, ";N\0a\0m\0e\0 \0x\0"s, with_line(1, "  ;Nop\0\x8D Nop ; \0x"s)), 1},
        {"block comment off",
         [](OrvikTextEditCtrl* editor) {
             editor->GotoLine(3);
             Command(editor, ID_BLOCK_COMMENT);
         },
         with_line(3, "  \x90\0\x9D"s), 1},
        {"indent after a closer",
         [](OrvikTextEditCtrl* editor) {
             editor->GotoPos(editor->GetLineEndPosition(4));
             wxUIActionSimulator sim;
             sim.Char(WXK_RETURN);
             ASSERT_TRUE(WaitFor([editor] { return editor->GetLineCount() == 7; }));
             PumpEvents(30);
         },
         with_line(4, "SectionEnd ; \0\x8F\r\n"s), 0},
        {"replace all",
         [](OrvikTextEditCtrl* editor) {
             editor->GotoLine(2);
             ReplaceAllThroughTheDialog("Nop", wxString::FromUTF8("DetailPrint \"\xC3\xA9\""));
         },
         with_line(1, "  DetailPrint \"\xE9\"\0\x8D DetailPrint \"\xE9\" ; \0x"s), 1},
        {"insert command",
         [](OrvikTextEditCtrl* editor) {
             editor->GotoLine(3);
             InsertFromTheFunctionsList("ClearErrors");
         },
         with_line(3, "  ClearErrors\r\n  ;\x90\0\x9D"s), 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.edit);
        const std::string path = TestFolder() + "/bytes/" + c.edit + ".nsi";
        ASSERT_TRUE(WriteFileBytes(path, script));
        OrvikTextEditCtrl* editor = OpenEditor(path);
        ASSERT_NE(nullptr, editor);
        // The text as loaded, for comparison after the undos.
        const std::string loaded = editor->GetTextBytes();
        editor->SetFocus();
        ASSERT_TRUE(WaitFor([editor] { return editor->HasFocus(); }));
        c.run(editor);
        Command(editor, wxID_SAVE);
        EXPECT_EQ(testing::PrintToString(c.saved),
                  testing::PrintToString(orvik_test::ReadFileBytes(path)));
        // Undo goes through the command, as the menu sends it.
        if (c.undos > 0) {
            for (int i = 0; i < c.undos; ++i)
                Command(editor, wxID_UNDO);
            EXPECT_EQ(testing::PrintToString(loaded),
                      testing::PrintToString(editor->GetTextBytes()));
        }
        // Marks the document unmodified so it closes without a save prompt.
        editor->GetView()->GetDocument()->Modify(false);
        GetDocManager()->CloseDocument(editor->GetView()->GetDocument(), true);
        PumpEvents(30);
    }
}

// --- Scans for the function wizard -------------------------------------------

TEST_F(EditingTest, LabelAndFunctionScansReadTheLexersFoldLevels)
{
    OrvikTextEditCtrl* editor = NewEditor();
    ASSERT_NE(nullptr, editor);
    editor->SetText("Function un.onInit\n"       // 0
                    "outer:\n"                   // 1
                    "FunctionEnd\n"              // 2
                    "Function .onInit\n"         // 3
                    "  StrCmp $0 'a:b' 0 +2\n"   // 4
                    "loop:\n"                    // 5
                    "  done: ; after the loop\n" // 6
                    "  Goto loop\n"              // 7
                    "FunctionEnd\n"              // 8
                    "Function \"Un.x\"\n"        // 9
                    "FunctionEnd\n"              // 10
                    "; Function NotAHeader\n");  // 11
    EXPECT_EQ("loop;done;", editor->GetBlockLabels(5));
    EXPECT_EQ("loop;done;", editor->GetBlockLabels(7));
    editor->GotoLine(4);
    // -1 reads the caret's line, here 4 in .onInit.
    EXPECT_EQ("loop;done;", editor->GetBlockLabels(-1));
    // The first function sees only its own label.
    EXPECT_EQ("outer;", editor->GetBlockLabels(1));
    // ".onInit" is listed although "un.onInit" holds it.
    EXPECT_EQ("un.onInit;.onInit;Un.x;", ScriptFunctionNames(editor));
    // The script declares no variables, so the list is empty.
    EXPECT_EQ("", editor->GetVariableNames());
}

} // namespace
