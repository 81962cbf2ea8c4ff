// The program started for real inside the test process: the main frame, its
// panes, menus and toolbar, and what it keeps between runs.
#include "app/app.h"
#include "app/file_notebook.h"
#include "app/frame.h"
#include "common/command_ids.h"
#include "compiler/compile_plate.h"
#include "designplate/design_plate.h"
#include "editor/child_frame.h"
#include "editor/doc_manager.h"
#include "editor/text_edit_ctrl.h"
#include "editor/text_edit_document.h"
#include "resources/resources.h"

#include "support/program_test.h"
#include "support/test_env.h"

#include <wx/config.h>
#include <wx/dialog.h>
#include <wx/filedlg.h>
#include <wx/html/htmprint.h>
#include <wx/laywin.h>
#include <wx/menu.h>
#include <wx/msgdlg.h>
#include <wx/textctrl.h>
#include <wx/toolbar.h>
#include <wx/uiaction.h>

#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

using orvik_test::ProgramTest;

TEST_F(ProgramTest, StartsWithEveryPaneOnAnEmptyStore)
{
    OrvikFrame* frame = Start();
    ASSERT_NE(nullptr, frame);
    EXPECT_EQ("OrvikFrame", frame->GetName());
    EXPECT_EQ("Orvik Lum", frame->GetTitle());
    EXPECT_NE(nullptr, frame->GetToolBar());
    EXPECT_TRUE(frame->GetFileToolbarPane()->IsShown());
    EXPECT_TRUE(frame->GetCompilePlatePane()->IsShown());
    EXPECT_TRUE(frame->GetDesignPlatePane()->IsShown());
    EXPECT_EQ(30, frame->GetFileToolbarPane()->GetSize().y);
    EXPECT_EQ(120, frame->GetCompilePlatePane()->GetSize().y);
    EXPECT_EQ(200, frame->GetDesignPlatePane()->GetSize().x);
    EXPECT_EQ(0, frame->GetDesignPlate()->GetSelection());
    EXPECT_EQ("Welcome to Orvik", frame->GetStatusBar()->GetStatusText(0));
    // The window manager settles the size after the frame is shown.
    orvik_test::WaitFor([frame] { return frame->GetSize() == wxSize(760, 560); });
    EXPECT_EQ(wxSize(760, 560), frame->GetSize());
}

TEST_F(ProgramTest, LayoutIsWrittenAtExitAndReadBack)
{
    OrvikFrame* frame = Start();
    ASSERT_NE(nullptr, frame);
    frame->SetSize(40, 50, 700, 500);
    wxCommandEvent hide_toolbar(wxEVT_MENU, ID_VIEW_TOOLBAR);
    hide_toolbar.SetInt(0);
    frame->ProcessWindowEvent(hide_toolbar);
    wxCommandEvent hide_compile(wxEVT_MENU, ID_VIEW_COMPILE_PLATE);
    hide_compile.SetInt(0);
    frame->ProcessWindowEvent(hide_compile);
    EXPECT_EQ(nullptr, frame->GetToolBar());
    EXPECT_FALSE(frame->GetCompilePlatePane()->IsShown());
    frame->GetDesignPlate()->SetSelection(2);
    orvik_test::PumpEvents(100);

    CloseFrame();
    wxConfigBase* config = wxConfigBase::Get(false);
    ASSERT_NE(nullptr, config);
    EXPECT_EQ(0, config->ReadLong("/Toolbar/Display", -1));
    EXPECT_EQ(0, config->ReadLong("/CompilePlate/Display", -1));
    EXPECT_EQ(1, config->ReadLong("/DesignPlate/Display", -1));
    EXPECT_EQ(2, config->ReadLong("/DesignPlate/Page", -1));
    EXPECT_EQ(0, config->ReadLong("/MainFrame/Maximized", -1));
    EXPECT_EQ(700, config->ReadLong("/MainFrame/w", -1));
    EXPECT_EQ(500, config->ReadLong("/MainFrame/h", -1));
    EXPECT_EQ(25, config->ReadLong("/Printer/MarginTop", -1));

    frame = Restart();
    ASSERT_NE(nullptr, frame);
    EXPECT_EQ(nullptr, frame->GetToolBar());
    EXPECT_FALSE(frame->GetCompilePlatePane()->IsShown());
    EXPECT_EQ(2, frame->GetDesignPlate()->GetSelection());
    // The page shown last comes back with its controls, laid out.
    wxWindow* view_cross = frame->GetDesignPlate()->GetPage(2)->FindWindow(ID_PLATE_CLOSE);
    ASSERT_NE(nullptr, view_cross);
    EXPECT_TRUE(orvik_test::WaitFor([view_cross] { return view_cross->IsShownOnScreen(); }));
    EXPECT_GT(view_cross->GetPosition().x, 100);
    EXPECT_EQ(wxSize(700, 500), frame->GetSize());

    // The View menu's check mark follows the toolbar.
    wxUpdateUIEvent update(ID_VIEW_TOOLBAR);
    update.SetEventObject(frame);
    frame->ProcessWindowEvent(update);
    EXPECT_TRUE(update.GetSetChecked());
    EXPECT_FALSE(update.GetChecked());
}

TEST_F(ProgramTest, PrinterMarginsSurviveARestart)
{
    OrvikFrame* frame = Start();
    ASSERT_NE(nullptr, frame);
    wxPageSetupDialogData* setup = frame->GetPrinting()->GetPageSetupData();
    setup->SetMarginTopLeft(wxPoint(10, 20));
    setup->SetMarginBottomRight(wxPoint(30, 40));
    frame = Restart();
    ASSERT_NE(nullptr, frame);
    setup = frame->GetPrinting()->GetPageSetupData();
    EXPECT_EQ(wxPoint(10, 20), setup->GetMarginTopLeft());
    EXPECT_EQ(wxPoint(30, 40), setup->GetMarginBottomRight());
}

TEST_F(ProgramTest, ToolStatesWithoutADocument)
{
    OrvikFrame* frame = Start();
    ASSERT_NE(nullptr, frame);
    frame->UpdateWindowUI(wxUPDATE_UI_RECURSE);
    wxToolBar* toolbar = frame->GetToolBar();
    ASSERT_NE(nullptr, toolbar);
    const struct {
        int id;
        bool enabled;
    } tools[] = {
        {wxID_NEW, true},
        {ID_NEW_SCRIPT_WIZARD, true},
        {wxID_OPEN, true},
        {wxID_SAVE, false},
        {ID_SAVE_ALL, false},
        {wxID_CLOSE, false},
        {ID_CLOSE_ALL, false},
        {wxID_PRINT, false},
        {wxID_PREVIEW, false},
        {wxID_CUT, false},
        {wxID_COPY, false},
        {wxID_PASTE, false},
        {wxID_UNDO, false},
        {wxID_REDO, false},
        {wxID_FIND, false},
        {ID_COMPILE, false},
        {ID_STOP_COMPILE, false},
        {ID_RUN, false},
        {ID_COMPILE_AND_RUN, false},
        {ID_NSIS_HELP, true},
        {ID_ABOUT, true},
    };
    for (const auto& tool : tools) {
        SCOPED_TRACE(tool.id);
        EXPECT_EQ(tool.enabled, toolbar->GetToolEnabled(tool.id));
    }
}

TEST_F(ProgramTest, MenusFollowTheActiveDocument)
{
    OrvikFrame* frame = Start();
    ASSERT_NE(nullptr, frame);
    ASSERT_NE(nullptr, frame->GetMenuBar());
    EXPECT_EQ(4u, frame->GetMenuBar()->GetMenuCount());
    EXPECT_EQ(wxNOT_FOUND, frame->GetMenuBar()->FindMenu("Edit"));

    ASSERT_NE(nullptr, NewDocument());
    auto* child = wxDynamicCast(frame->GetActiveChild(), OrvikChildFrame);
    ASSERT_NE(nullptr, child);
    ASSERT_NE(nullptr, child->GetMenuBar());
    EXPECT_EQ(5u, child->GetMenuBar()->GetMenuCount());
    EXPECT_NE(wxNOT_FOUND, child->GetMenuBar()->FindMenu("Edit"));

    // A file entering the history shows in the main bar and in the child's.
    const wxString path = orvik_test::TestFolder() + "/work/history.nsi";
    GetDocManager()->AddFileToHistory(path);
    wxMenu* main_recent = static_cast<OrvikApp*>(wxTheApp)->GetRecentFilesMenu();
    ASSERT_NE(nullptr, main_recent);
    EXPECT_EQ(ID_SELECT_FILES, main_recent->FindItemByPosition(0)->GetId());
    bool in_main = false;
    for (wxMenuItem* item : main_recent->GetMenuItems())
        in_main = in_main || item->GetItemLabelText().Contains("history.nsi");
    EXPECT_TRUE(in_main);
    bool in_child = false;
    for (wxMenuItem* item : child->GetRecentFilesMenu()->GetMenuItems())
        in_child = in_child || item->GetItemLabelText().Contains("history.nsi");
    EXPECT_TRUE(in_child);

    // Closing the child takes its copy off the history (ASan watches this).
    const size_t menus_before = GetDocManager()->GetFileHistory()->GetMenus().GetCount();
    child->Close(true);
    orvik_test::WaitFor([frame] { return frame->GetActiveChild() == nullptr; });
    orvik_test::PumpEvents(50);
    EXPECT_EQ(menus_before - 1, GetDocManager()->GetFileHistory()->GetMenus().GetCount());
    GetDocManager()->AddFileToHistory(path + ".second");
}

TEST_F(ProgramTest, TheNsisUpdateItemIsDisabledWithoutTheTool)
{
    OrvikFrame* frame = Start();
    ASSERT_NE(nullptr, frame);
    // In the main frame's menus and in a document's, as the Help menu opens.
    for (const bool with_document : {false, true}) {
        SCOPED_TRACE(with_document);
        if (with_document) {
            ASSERT_NE(nullptr, NewEditor());
        }
        wxMenuBar* bar =
            with_document ? frame->GetActiveChild()->GetMenuBar() : frame->GetMenuBar();
        wxMenuItem* item = bar->FindItem(ID_NSIS_UPDATE);
        ASSERT_NE(nullptr, item);
        wxUIActionSimulator sim;
        sim.Char('h', wxMOD_ALT);
        EXPECT_TRUE(orvik_test::WaitFor([item] { return !item->IsEnabled(); }));
        sim.Char(WXK_ESCAPE);
        orvik_test::PumpEvents(100);
    }
}

TEST_F(ProgramTest, StatusBarShowsTheCaretAndEmptiesWithoutDocuments)
{
    OrvikFrame* frame = Start();
    ASSERT_NE(nullptr, frame);
    wxDocument* doc = NewDocument();
    ASSERT_NE(nullptr, doc);
    frame->UpdateLineColumnStatus();
    EXPECT_EQ("Line: 1, Column: 1", frame->GetStatusBar()->GetStatusText(1));
    OrvikTextEditCtrl* editor = frame->GetCurrentEditor();
    ASSERT_NE(nullptr, editor);
    editor->SetText("Name \"x\"\n\tOutFile a.exe\n");
    // After the tab, two columns wide, and "Out".
    editor->GotoPos(editor->PositionFromLine(1) + 4);
    frame->UpdateLineColumnStatus();
    EXPECT_EQ("Line: 2, Column: 6", frame->GetStatusBar()->GetStatusText(1));

    editor->SetSavePoint();
    doc->Modify(false);
    frame->CloseAll();
    orvik_test::PumpEvents(100);
    frame->UpdateLineColumnStatus();
    EXPECT_EQ("", frame->GetStatusBar()->GetStatusText(1));
}

TEST_F(ProgramTest, StatusBarCountsColumnsInCharactersAndHasRoomForSixDigits)
{
    OrvikFrame* frame = Start();
    ASSERT_NE(nullptr, frame);
    wxConfigBase::Get()->Write("/Preferences/TabSpacing", 4L);
    ASSERT_NE(nullptr, NewDocument());
    OrvikTextEditCtrl* editor = frame->GetCurrentEditor();
    ASSERT_NE(nullptr, editor);
    editor->SetFocus();
    ASSERT_TRUE(orvik_test::WaitFor([editor] { return editor->HasFocus(); }));
    const struct {
        const char* line;
        const char* status;
    } cases[] = {
        {"Caption \"\xC3\xA9t\xC3\xA9\"", "Line: 1, Column: 14"},
        {"\xE2\x82\xAC\xF0\x9F\x98\x80x", "Line: 1, Column: 4"},
        {"\tNop", "Line: 1, Column: 8"},
        {"ab\tc", "Line: 1, Column: 6"},
        {"abcd\t", "Line: 1, Column: 9"},
    };
    wxUIActionSimulator sim;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        editor->SetText(wxString::FromUTF8(c.line));
        editor->GotoPos(0);
        sim.Char(WXK_END);
        EXPECT_TRUE(orvik_test::WaitFor([frame, &c] {
            return frame->GetStatusBar()->GetStatusText(1) == c.status;
        })) << frame->GetStatusBar()->GetStatusText(1);
    }

    // Six-digit lines and columns show whole.
    editor->SetText(std::string(123455, '\n') + std::string(123455, 'x'));
    editor->GotoPos(0);
    sim.Char(WXK_END, wxMOD_CONTROL);
    const wxString wide = "Line: 123456, Column: 123456";
    ASSERT_TRUE(orvik_test::WaitFor([frame, &wide] {
        return frame->GetStatusBar()->GetStatusText(1) == wide;
    })) << frame->GetStatusBar()->GetStatusText(1);
    wxRect field;
    ASSERT_TRUE(frame->GetStatusBar()->GetFieldRect(1, field));
    EXPECT_GT(field.width, frame->GetStatusBar()->GetTextExtent(wide).x);
    editor->SetSavePoint();
}

TEST_F(ProgramTest, LeftPressDismissesACallTipOnce)
{
    OrvikFrame* frame = Start();
    ASSERT_NE(nullptr, frame);
    ASSERT_NE(nullptr, NewDocument());
    OrvikTextEditCtrl* editor = frame->GetCurrentEditor();
    ASSERT_NE(nullptr, editor);

    int cancels = 0;
    frame->Bind(
        wxEVT_MENU,
        [&cancels](wxCommandEvent& event) {
            ++cancels;
            event.Skip();
        },
        ID_CANCEL_CALLTIP);

    // No call tip: a press queues nothing.
    wxUIActionSimulator sim;
    sim.MouseMove(editor->GetScreenPosition() + wxPoint(40, 40));
    sim.MouseClick();
    orvik_test::PumpEvents(150);
    EXPECT_EQ(0, cancels);

    editor->CallTipShow(0, "MessageBox mb_option_list messagebox_text");
    ASSERT_TRUE(editor->CallTipActive());
    orvik_test::PumpEvents(50);
    ASSERT_TRUE(editor->CallTipActive());
    sim.MouseMove(editor->GetScreenPosition() + wxPoint(60, 60));
    sim.MouseDown();
    sim.MouseUp();
    orvik_test::WaitFor([&cancels] { return cancels > 0; });
    orvik_test::PumpEvents(100);
    EXPECT_EQ(1, cancels);
    EXPECT_FALSE(editor->CallTipActive());
}

TEST_F(ProgramTest, CloseAsksAboutEachModifiedDocumentAndCancelKeepsAll)
{
    OrvikFrame* frame = Start();
    ASSERT_NE(nullptr, frame);
    wxDocument* first = NewDocument();
    ASSERT_NE(nullptr, first);
    frame->GetCurrentEditor()->AddText("Name x");
    wxDocument* second = NewDocument();
    ASSERT_NE(nullptr, second);
    frame->GetCurrentEditor()->AddText("Name y");

    // No for the first, Cancel for the second: nothing closes, not even the
    // first.
    wxString asked_first;
    wxString asked_second;
    wxTEST_DIALOG(frame->Close(), orvik_test::ExpectMessage(wxID_NO, &asked_first),
                  orvik_test::ExpectMessage(wxID_CANCEL, &asked_second));
    orvik_test::PumpEvents(50);
    EXPECT_EQ("Do you want to save changes to document " + first->GetUserReadableName() + "?",
              asked_first);
    EXPECT_EQ("Do you want to save changes to document " + second->GetUserReadableName() + "?",
              asked_second);
    EXPECT_EQ(frame, GetMainFrame());
    EXPECT_EQ(2u, GetDocManager()->GetDocumentsVector().size());
    EXPECT_TRUE(first->IsModified());

    wxTEST_DIALOG(frame->Close(), orvik_test::ExpectMessage(wxID_NO),
                  orvik_test::ExpectMessage(wxID_NO));
    orvik_test::WaitFor([] { return GetMainFrame() == nullptr; });
    EXPECT_EQ(nullptr, GetMainFrame());
}

TEST_F(ProgramTest, SelectFilesAddsFullPathsToTheHistory)
{
    OrvikFrame* frame = Start();
    ASSERT_NE(nullptr, frame);
    const std::string path = orvik_test::TestFolder() + "/work/chosen/pick me.nsi";
    ASSERT_TRUE(orvik_test::WriteFileBytes(path, "Name x\n"));
    const size_t before = GetDocManager()->GetHistoryFilesCount();
    wxCommandEvent select(wxEVT_MENU, ID_SELECT_FILES);
    wxTEST_DIALOG(frame->ProcessWindowEvent(select),
                  orvik_test::ChooseFile(wxString::FromUTF8(path)));
    ASSERT_EQ(before + 1, GetDocManager()->GetHistoryFilesCount());
    EXPECT_EQ(wxString::FromUTF8(path), GetDocManager()->GetHistoryFile(0));
    // Nothing is opened.
    EXPECT_TRUE(GetDocManager()->GetDocumentsVector().empty());
}

TEST_F(ProgramTest, OpenRequestsOpenOnceAndIgnoreEmptyPaths)
{
    OrvikFrame* frame = Start();
    ASSERT_NE(nullptr, frame);
    const std::string path = orvik_test::TestFolder() + "/work/req.nsi";
    ASSERT_TRUE(orvik_test::WriteFileBytes(path, "Name x\n"));
    for (const wxString& text : {wxString(), wxString::FromUTF8(path), wxString::FromUTF8(path)}) {
        auto* request = new wxCommandEvent(wxEVT_MENU, ID_OPEN_REQUEST);
        request->SetString(text);
        wxQueueEvent(frame, request);
    }
    orvik_test::PumpEvents(300);
    ASSERT_EQ(1u, GetDocManager()->GetDocumentsVector().size());
    EXPECT_EQ(wxString::FromUTF8(path), GetDocManager()->GetDocumentsVector()[0]->GetFilename());
}

// Whatever name a file is handed over by (a link, a hard link, a name with
// "..") it opens once; once another program has replaced it, a hard link
// names another file, which opens beside it, while a symbolic link still
// names the open one.
TEST_F(ProgramTest, AFileOpensOnceWhateverNameItIsHandedOverBy)
{
    OrvikFrame* frame = Start();
    ASSERT_NE(nullptr, frame);
    const std::string work = orvik_test::TestFolder() + "/work";
    const std::string path = work + "/one.nsi";
    ASSERT_TRUE(orvik_test::WriteFileBytes(path, "Name one\n"));
    ASSERT_EQ(0, ::symlink(path.c_str(), (work + "/link.nsi").c_str()));
    ASSERT_EQ(0, ::link(path.c_str(), (work + "/hard.nsi").c_str()));
    ASSERT_EQ(0, ::mkdir((work + "/sub").c_str(), 0700));
    auto hand_over = [&](const std::string& name) {
        auto* request = new wxCommandEvent(wxEVT_MENU, ID_OPEN_REQUEST);
        request->SetString(wxString::FromUTF8(name));
        wxQueueEvent(frame, request);
        orvik_test::PumpEvents(200);
    };
    auto documents = [&] { return GetDocManager()->GetDocumentsVector().size(); };
    hand_over(path);
    ASSERT_TRUE(orvik_test::WaitFor([&] { return documents() == 1; }));
    for (const std::string& name : {path, work + "/sub/../one.nsi", work + "//./one.nsi",
                                    work + "/link.nsi", work + "/hard.nsi"}) {
        SCOPED_TRACE(name);
        hand_over(name);
        EXPECT_EQ(1u, documents());
    }

    // Another program saves one.nsi by writing a new file in its place; it
    // keeps the time and size, so the open document has nothing to ask.
    struct stat old_file {};
    ASSERT_EQ(0, ::stat(path.c_str(), &old_file));
    ASSERT_TRUE(orvik_test::WriteFileBytes(work + "/new.tmp", "Name two\n"));
    const timespec times[2] = {old_file.st_atim, old_file.st_mtim};
    ASSERT_EQ(0, ::utimensat(AT_FDCWD, (work + "/new.tmp").c_str(), times, 0));
    ASSERT_EQ(0, ::rename((work + "/new.tmp").c_str(), path.c_str()));
    hand_over(work + "/link.nsi");
    EXPECT_EQ(1u, documents());
    hand_over(work + "/hard.nsi");
    ASSERT_TRUE(orvik_test::WaitFor([&] { return documents() == 2; }));
    EXPECT_EQ(wxString::FromUTF8(work + "/hard.nsi"),
              GetDocManager()->GetDocumentsVector()[1]->GetFilename());
}

TEST_F(ProgramTest, CtrlTabAndCtrlPageKeysGoThroughTheDocumentsInTabOrder)
{
    OrvikFrame* frame = Start();
    ASSERT_NE(nullptr, frame);
    std::vector<OrvikTextEditCtrl*> editors;
    for (const char* name : {"one.nsi", "two.nsi", "three.nsi"}) {
        const std::string path = orvik_test::TestFolder() + "/work/" + name;
        ASSERT_TRUE(orvik_test::WriteFileBytes(path, "Name x\n"));
        editors.push_back(OpenEditor(path));
        ASSERT_NE(nullptr, editors.back());
    }
    // The tab order, not the order of opening, is what the keys follow.
    frame->GetFileNotebook()->MovePage(0, 2); // two, three, one
    ASSERT_TRUE(orvik_test::WaitFor([&] { return editors[0]->HasFocus(); }));

    wxUIActionSimulator sim;
    const struct {
        int key;
        int modifiers;
        int current; // editor index
    } steps[] = {
        {WXK_TAB, wxMOD_CONTROL, 1}, // round from the last tab
        {WXK_PAGEDOWN, wxMOD_CONTROL, 2},
        {WXK_TAB, wxMOD_CONTROL | wxMOD_SHIFT, 1},
        {WXK_PAGEUP, wxMOD_CONTROL, 0}, // round from the first tab
        {WXK_TAB, wxMOD_CONTROL | wxMOD_SHIFT, 2},
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(step.current);
        sim.Char(step.key, step.modifiers);
        // The document comes forward, and its editor takes the keyboard.
        EXPECT_TRUE(orvik_test::WaitFor([&] { return editors[step.current]->HasFocus(); }));
        EXPECT_EQ(editors[step.current], frame->GetCurrentEditor());
    }
    // The keys moved, they typed nothing.
    for (OrvikTextEditCtrl* editor : editors)
        EXPECT_EQ("Name x\n", editor->GetText());
}

TEST_F(ProgramTest, F1SendsAHelpEventFromAnyFocusedWindow)
{
    OrvikFrame* frame = Start();
    ASSERT_NE(nullptr, frame);
    // A dialog of its own, as the wizards are: the help event starts at the
    // focused field and travels up to the dialog.
    auto* dialog = new wxDialog(frame, wxID_ANY, "Helpful");
    auto* field = new wxTextCtrl(dialog, wxID_ANY, "text");
    int helped = 0;
    int origin = -1;
    dialog->Bind(wxEVT_HELP, [&](wxHelpEvent& event) {
        ++helped;
        origin = event.GetOrigin();
    });
    dialog->Show();
    field->SetFocus();
    ASSERT_TRUE(orvik_test::WaitFor([field] { return wxWindow::FindFocus() == field; }));
    wxUIActionSimulator sim;
    sim.Char(WXK_F1);
    EXPECT_TRUE(orvik_test::WaitFor([&] { return helped == 1; }));
    EXPECT_EQ(wxHelpEvent::Origin_Keyboard, origin);
    // F1 with a modifier is an ordinary key.
    sim.Char(WXK_F1, wxMOD_SHIFT);
    orvik_test::PumpEvents(100);
    EXPECT_EQ(1, helped);
    EXPECT_EQ("text", field->GetValue());
    dialog->Destroy();
}

// The icons are decoded after the first paint; the frame still ends the
// start with every size of them.
TEST_F(ProgramTest, FrameCarriesEverySizeOfTheProgramIconOnceStarted)
{
    OrvikFrame* frame = Start();
    ASSERT_NE(nullptr, frame);
    const size_t sizes = LoadProgramIcons().GetIconCount();
    ASSERT_GT(sizes, 1u);
    EXPECT_EQ(sizes, frame->GetIcons().GetIconCount());
}

// Documents opened behind the current one add their names to the recent
// files once all are open, as if each had added it: the last ones opened,
// the most recent first.
namespace {

// Small scripts under the test's work folder, by relative name; their
// paths, as far as they could be written.
wxArrayString WriteScripts(const std::vector<std::string>& names)
{
    wxArrayString files;
    for (const std::string& name : names) {
        const std::string path = orvik_test::TestFolder() + "/work/" + name;
        if (orvik_test::WriteFileBytes(path, "Name x\n"))
            files.push_back(wxString::FromUTF8(path));
    }
    return files;
}

// Starts the program with these files and waits until all are open.
// A shortcut pressed while a document opens, its key already waiting
// before the idle time after the one that puts the document's menu bar in
// place (a program on a busy machine that has just shown its window), is
// taken: the menu bar, whose shortcuts they are, is shown by then.
TEST_F(ProgramTest, AShortcutWaitingAsADocumentOpensIsTaken)
{
    OrvikFrame* frame = Start();
    ASSERT_NE(nullptr, frame);
    const std::string path = orvik_test::TestFolder() + "/work/quick.nsi";
    ASSERT_TRUE(orvik_test::WriteFileBytes(path, "Name x\n"));
    auto* doc =
        wxDynamicCast(GetDocManager()->CreateDocument(wxString::FromUTF8(path), wxDOC_SILENT),
                      OrvikTextEditDocument);
    ASSERT_NE(nullptr, doc);
    doc->GetEditor()->AddText("; typed\n");
    ASSERT_TRUE(doc->IsModified());
    // The idle time in which the frame takes its new document in.
    frame->OnInternalIdle();

    // Ctrl+S reaches the program before its next idle time.
    Display* display = XOpenDisplay(nullptr);
    ASSERT_NE(nullptr, display);
    for (const KeySym key : {XK_Control_L, XK_s})
        XTestFakeKeyEvent(display, XKeysymToKeycode(display, key), True, CurrentTime);
    for (const KeySym key : {XK_s, XK_Control_L})
        XTestFakeKeyEvent(display, XKeysymToKeycode(display, key), False, CurrentTime);
    XSync(display, False);
    XCloseDisplay(display);

    EXPECT_TRUE(orvik_test::WaitFor([&] { return !doc->IsModified(); }, 5000));
    EXPECT_EQ("; typed\nName x\n", orvik_test::ReadFileBytes(path));
}

class ManyFilesTest : public ProgramTest {
protected:
    OrvikFrame* StartWithAllOpen(const wxArrayString& files)
    {
        OrvikFrame* frame = Start(files);
        if (frame && !orvik_test::WaitFor([frame, &files] {
                return GetDocManager()->GetDocumentsVector().size() == files.size() &&
                       !frame->HasQueuedOpens();
            }))
            return nullptr;
        return frame;
    }
};

} // namespace

TEST_F(ManyFilesTest, AStartWithManyFilesLeavesTheLastOpenedInTheHistory)
{
    std::vector<std::string> names;
    for (int i = 0; i < 12; ++i)
        names.push_back("many/f" + std::to_string(i) + ".nsi");
    const wxArrayString files = WriteScripts(names);
    ASSERT_EQ(12u, files.size());
    OrvikFrame* frame = StartWithAllOpen(files);
    ASSERT_NE(nullptr, frame);
    orvik_test::PumpEvents(100);
    wxArrayString history;
    for (size_t i = 0; i < GetDocManager()->GetHistoryFilesCount(); ++i)
        history.push_back(GetDocManager()->GetHistoryFile(i));
    // The current document, the last named, opens first; the others follow
    // in their order.
    wxArrayString expected;
    for (int i = 10; i >= 2; --i)
        expected.push_back(files[i]);
    EXPECT_EQ(expected, history);
}

// A document opened behind the current one makes its menus when it is first
// shown: clicking its tab brings its own menu bar, whose shortcuts then
// work on it; a document never shown has made none.
TEST_F(ManyFilesTest, ADocumentOpenedBehindHasItsMenusOnceItsTabIsClicked)
{
    const wxArrayString files = WriteScripts({"behind/a.nsi", "behind/b.nsi", "behind/c.nsi"});
    ASSERT_EQ(3u, files.size());
    OrvikFrame* frame = StartWithAllOpen(files);
    ASSERT_NE(nullptr, frame);
    const auto child_of = [](const wxString& path) -> OrvikChildFrame* {
        for (wxDocument* doc : GetDocManager()->GetDocumentsVector())
            if (doc->GetFilename() == path && doc->GetFirstView())
                return wxDynamicCast(doc->GetFirstView()->GetFrame(), OrvikChildFrame);
        return nullptr;
    };
    OrvikChildFrame* a = child_of(files[0]);
    OrvikChildFrame* b = child_of(files[1]);
    OrvikChildFrame* c = child_of(files[2]);
    ASSERT_TRUE(a && b && c);
    // The last named is current, with its menus; the others wait.
    EXPECT_NE(nullptr, c->GetMenuBar());
    EXPECT_EQ(nullptr, a->GetMenuBar());
    EXPECT_EQ(nullptr, b->GetMenuBar());

    const int tab = frame->GetFileNotebook()->FindTab(files[0]);
    ASSERT_NE(wxNOT_FOUND, tab);
    wxUIActionSimulator sim;
    sim.MouseMove(orvik_test::TabCentre(frame->GetFileNotebook(), tab));
    sim.MouseClick();
    ASSERT_TRUE(orvik_test::WaitFor([frame, a] {
        return frame->GetActiveChild() == a && a->GetEditor()->HasFocus() && a->GetMenuBar() &&
               a->GetMenuBar()->IsShown();
    }));
    EXPECT_NE(wxNOT_FOUND, a->GetMenuBar()->FindMenu("Edit"));
    EXPECT_EQ(nullptr, b->GetMenuBar());

    sim.Text("Typed");
    ASSERT_TRUE(orvik_test::WaitFor([a] { return a->GetEditor()->GetText().Contains("Typed"); }));
    EXPECT_TRUE(orvik_test::PressAndWaitFor('s', wxMOD_CONTROL, [&files] {
        return orvik_test::ReadFileBytes(files[0].utf8_string()).find("Typed") != std::string::npos;
    }));
}
