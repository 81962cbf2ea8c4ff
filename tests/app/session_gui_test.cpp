// Sessions, tabs and dropped files with the real program.
#include "app/drop_targets.h"
#include "app/file_notebook.h"
#include "editor/text_edit_ctrl.h"

#include "common/command_ids.h"
#include "platform/config_store.h"

#include "support/failing_writes.h"
#include "support/menu_answer.h"
#include "support/program_test.h"
#include "support/test_env.h"

#include <gtk/gtk.h>
#include <wx/config.h>
#include <wx/dir.h>
#include <wx/dnd.h>
#include <wx/filename.h>
#include <wx/uiaction.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>

using orvik_test::ProgramTest;
using orvik_test::PumpEvents;

namespace {

// Writes the text to work/name under TestFolder and returns that path as a wxString; whether the
// write worked is not checked.
wxString MakeScript(const std::string& name, const std::string& text)
{
    const std::string path = orvik_test::TestFolder() + "/work/" + name;
    orvik_test::WriteFileBytes(path, text);
    return wxString::FromUTF8(path);
}

// Opens the scripts in order and gives the frame time to show their tabs.
void OpenDocuments(std::initializer_list<wxString> paths)
{
    // wxDOC_SILENT opens each path without a file dialog, one document and tab per path, in the
    // order given.
    for (const wxString& path : paths)
        GetDocManager()->CreateDocument(path, wxDOC_SILENT);
    // Pumping events for 200 ms lets the frame handle what the new documents posted before the
    // tabs are read.
    PumpEvents(200);
}

} // namespace

TEST_F(ProgramTest, SessionBringsBackDocumentsAndTabOrder)
{
    OrvikFrame* frame = Start();
    ASSERT_NE(nullptr, frame);
    const wxString a = MakeScript("a.nsi", "Name a\nOutFile a.exe\n");
    const wxString b = MakeScript("b.nsi", "Name b\nOutFile b.exe\n");
    const wxString c = MakeScript("c.nsh", "!define C 1\n");
    OpenDocuments({a, b, c});
    OrvikFileNotebook* tabs = frame->GetFileNotebook();
    ASSERT_EQ(3u, tabs->GetPageCount());
    // Moves the third tab to the front, so a, b, c becomes c, a, b, the order the session must
    // keep.
    tabs->MovePage(2, 0); // c, a, b
    PumpEvents(50);
    // b is current, with its caret at 3.
    frame->ActivateDocument(b);
    PumpEvents(50);
    frame->GetCurrentEditor()->GotoPos(3);

    // The session file goes into the test's own work folder.
    const wxString session = wxString::FromUTF8(orvik_test::TestFolder() + "/work/s.ose");
    ASSERT_TRUE(frame->SaveSession(session));
    // CloseAll leaves no tab, so everything after LoadSession comes from the session file.
    frame->CloseAll();
    PumpEvents(100);
    EXPECT_EQ(0u, tabs->GetPageCount());

    frame->LoadSession(session);
    PumpEvents(200);
    ASSERT_EQ(3u, GetDocManager()->GetDocumentsVector().size());
    ASSERT_EQ(3u, tabs->GetPageCount());
    // The tabs come back as saved, c, a, b, rather than in the order the files were first opened.
    EXPECT_EQ(c, tabs->GetTabPath(0));
    EXPECT_EQ(a, tabs->GetTabPath(1));
    EXPECT_EQ(b, tabs->GetTabPath(2));
    // The document that was current is current again, at its caret, and
    // its tab is the selected one.
    ASSERT_NE(nullptr, GetDocManager()->GetCurrentDocument());
    EXPECT_EQ(b, GetDocManager()->GetCurrentDocument()->GetFilename());
    // Caret 3 comes back, and selection 2 is b's index in c, a, b.
    EXPECT_EQ(3, frame->GetCurrentEditor()->GetCurrentPos());
    EXPECT_EQ(2, tabs->GetSelection());
}

TEST_F(ProgramTest, DraggingADocumentTabReordersTheTabsAndTheSession)
{
    OrvikFrame* frame = Start();
    ASSERT_NE(nullptr, frame);
    const wxString a = MakeScript("a.nsi", "Name a\n");
    const wxString b = MakeScript("b.nsi", "Name b\n");
    const wxString c = MakeScript("c.nsi", "Name c\n");
    OpenDocuments({a, b, c});
    OrvikFileNotebook* tabs = frame->GetFileNotebook();
    ASSERT_EQ(3u, tabs->GetPageCount());

    // a's tab, pressed and dragged onto c's with the pointer.
    const wxPoint from = orvik_test::TabCentre(tabs, 0);
    const wxPoint to = orvik_test::TabCentre(tabs, 2);
    // A tab that TabCentre cannot place is wxDefaultPosition; the drag is not tried then.
    ASSERT_NE(wxDefaultPosition, from);
    ASSERT_NE(wxDefaultPosition, to);
    // Real pointer events, pressed on a's tab and released over c's, so the notebook's own drag
    // handling moves the page.
    orvik_test::DragWithPointer(from, to);
    // Dropping on the last tab puts a last: a, b, c becomes b, c, a.
    orvik_test::WaitFor([&] { return tabs->GetTabPath(2) == a; });

    // Still running, the order changed, and the dragged document current.
    ASSERT_EQ(frame, GetMainFrame());
    // The frame must still be the main frame and still shown after the drag.
    EXPECT_TRUE(frame->IsShown());
    EXPECT_EQ(b, tabs->GetTabPath(0));
    EXPECT_EQ(c, tabs->GetTabPath(1));
    EXPECT_EQ(a, tabs->GetTabPath(2));
    orvik_test::WaitFor([&] {
        return GetDocManager()->GetCurrentDocument() &&
               GetDocManager()->GetCurrentDocument()->GetFilename() == a;
    });
    ASSERT_NE(nullptr, GetDocManager()->GetCurrentDocument());
    EXPECT_EQ(a, GetDocManager()->GetCurrentDocument()->GetFilename());
    EXPECT_EQ(2, tabs->GetSelection());

    // The session keeps the new order.
    const std::string session = orvik_test::TestFolder() + "/work/dragged.ose";
    ASSERT_TRUE(frame->SaveSession(wxString::FromUTF8(session)));
    const std::string text = orvik_test::ReadFileBytes(session);
    // The session lists the files under [FileToolbar], numbered from 1 in tab order, so File3 is
    // a, the dragged one.
    const std::string expected = "[FileToolbar]\nFile1=" + std::string(b.utf8_str()) +
                                 "\nFile2=" + std::string(c.utf8_str()) +
                                 "\nFile3=" + std::string(a.utf8_str()) + "\n";
    EXPECT_NE(std::string::npos, text.find(expected)) << text;
}

// A right click on a tab that is not the current one opens the tabs' menu
// for that tab's document.
TEST_F(ProgramTest, RightClickOnATabOpensItsMenuForThatDocument)
{
    OrvikFrame* frame = Start();
    ASSERT_NE(nullptr, frame);
    const wxString a = MakeScript("a.nsi", "Name a\n");
    const wxString b = MakeScript("b.nsi", "Name b\n");
    OpenDocuments({a, b});
    OrvikFileNotebook* tabs = frame->GetFileNotebook();
    ASSERT_EQ(2u, tabs->GetPageCount());
    ASSERT_EQ(1, tabs->GetSelection());
    const wxPoint tab = orvik_test::TabCentre(tabs, 0);
    ASSERT_NE(wxDefaultPosition, tab);

    // MenuAnswer watches the tabs' popup: Prepare takes the keys to press, Shown gives the entries
    // that were shown, and WaitClosed reports that the menu closed.
    orvik_test::MenuAnswer menu(tabs);
    auto right_click = [&](std::vector<int> keys) {
        menu.Prepare(std::move(keys));
        wxUIActionSimulator sim;
        // The pointer is moved over the tab and events are pumped before the right click, so the
        // click lands on tab 0.
        sim.MouseMove(tab);
        PumpEvents(50);
        sim.MouseClick(wxMOUSE_BTN_RIGHT);
        return menu.WaitClosed();
    };
    // Escape closes the menu without choosing, which leaves only the effects of the right click
    // itself to check.
    ASSERT_TRUE(right_click({WXK_ESCAPE}));
    // Each entry is its label, a colon and a flag, then "|"; separators have an empty label, and
    // every entry here carries 1.
    EXPECT_EQ("Close:1|:1|Save:1|Save As:1|:1|Find:1|Replace:1|Goto:1|"
              "Browse Containing Folder:1|:1|Print:1|Print Preview:1|",
              menu.Shown());
    // The pressed tab is the current one.
    EXPECT_EQ(0, tabs->GetSelection());
    EXPECT_EQ(2u, GetDocManager()->GetDocumentsVector().size());

    // Its first entry closes that document only.
    ASSERT_TRUE(right_click({WXK_DOWN, WXK_RETURN}));
    ASSERT_TRUE(
        orvik_test::WaitFor([] { return GetDocManager()->GetDocumentsVector().size() == 1; }));
    EXPECT_EQ(b, GetDocManager()->GetDocumentsVector()[0]->GetFilename());
    EXPECT_EQ(1u, tabs->GetPageCount());
    EXPECT_EQ(b, tabs->GetTabPath(0));
}

TEST_F(ProgramTest, SessionLoadedBesideOpenDocumentsKeepsTheirTabs)
{
    OrvikFrame* frame = Start();
    ASSERT_NE(nullptr, frame);
    const wxString a = MakeScript("a.nsi", "Name a\n");
    const wxString b = MakeScript("b.nsi", "Name b\n");
    const wxString d = MakeScript("d.nsi", "Name d\n");
    const wxString e = MakeScript("e.nsi", "Name e\n");
    // b and then a are opened and saved, so the session lists b before a.
    for (const wxString& path : {b, a})
        GetDocManager()->CreateDocument(path, wxDOC_SILENT);
    PumpEvents(100);
    const wxString session = wxString::FromUTF8(orvik_test::TestFolder() + "/work/ab.ose");
    ASSERT_TRUE(frame->SaveSession(session));
    frame->CloseAll();
    PumpEvents(100);

    // e and d are open, and a with its caret moved.
    for (const wxString& path : {e, d, a})
        GetDocManager()->CreateDocument(path, wxDOC_SILENT);
    PumpEvents(100);
    // a is current as the last one opened, so its caret moves to 4 and not to the caret saved in
    // the session.
    frame->GetCurrentEditor()->GotoPos(4);
    // Loading adds only b: e, d and a keep their tabs, and b comes after them.
    frame->LoadSession(session);
    PumpEvents(200);
    OrvikFileNotebook* tabs = frame->GetFileNotebook();
    ASSERT_EQ(4u, tabs->GetPageCount());
    EXPECT_EQ(e, tabs->GetTabPath(0));
    EXPECT_EQ(d, tabs->GetTabPath(1));
    EXPECT_EQ(a, tabs->GetTabPath(2));
    EXPECT_EQ(b, tabs->GetTabPath(3));
    // The open a was not opened again nor moved to the session's caret.
    EXPECT_EQ(4u, GetDocManager()->GetDocumentsVector().size());
    frame->ActivateDocument(a);
    PumpEvents(50);
    // Caret 4 shows that a kept its own caret instead of taking the session's.
    EXPECT_EQ(4, frame->GetCurrentEditor()->GetCurrentPos());
}

TEST_F(ProgramTest, DroppedFilesOpenAndAFifoIsRefused)
{
    OrvikFrame* frame = Start();
    ASSERT_NE(nullptr, frame);
    const wxString one = MakeScript("one.nsi", "Name one\n");
    const wxString two = MakeScript("two.nsh", "!define TWO\n");
    const std::string fifo = orvik_test::TestFolder() + "/work/pipe.nsi";
    // mkfifo makes a named pipe that exists as a path but is to be refused as a script; 0600 lets
    // only the owner read and write it.
    ASSERT_EQ(0, ::mkfifo(fifo.c_str(), 0600));
    wxArrayString paths;
    paths.push_back(one);
    paths.push_back(wxString::FromUTF8(fifo));
    paths.push_back(two);
    // A folder with a script's extension, which must be refused like the pipe.
    const std::string folder = orvik_test::TestFolder() + "/work/folder.nsi";
    ASSERT_TRUE(wxFileName::Mkdir(wxString::FromUTF8(folder)));
    paths.push_back(wxString::FromUTF8(folder));
    // This path is never created, so it names a missing file.
    const std::string missing = orvik_test::TestFolder() + "/work/gone.nsi";
    paths.push_back(wxString::FromUTF8(missing));
    // Dropped on the frame as GTK hands the drop over. What cannot be opened
    // is said once for all, as File > Open says it, after the drop is over.
    wxString message;
    wxString caption;
    // The frame's drop target is a wxFileDropTarget; the test calls its handler the way GTK would.
    auto* target = dynamic_cast<wxFileDropTarget*>(frame->GetDropTarget());
    ASSERT_NE(nullptr, target);
    const auto drop = [&] {
        // OnDropFiles accepts the drop even though three of the five paths cannot be opened.
        EXPECT_TRUE(target->OnDropFiles(10, 10, paths));
        PumpEvents(200);
    };
    // wxTEST_DIALOG runs the drop and expects exactly one message box, answered OK, and keeps its
    // text and caption.
    wxTEST_DIALOG(drop(), orvik_test::ExpectMessage(wxID_OK, &message, &caption));
    // One message lists the refused paths in drop order, each as Error opening, then the quote and
    // the path with a period, and ends with a single closing line.
    EXPECT_EQ(wxString::FromUTF8("Error opening \"" + fifo + ".\nError opening \"" + folder +
                                 ".\nError opening \"" + missing +
                                 ".\nPlease verify the file exists and readable."),
              message);
    EXPECT_EQ("Open File Error", caption);
    // Only the two readable scripts are opened, in the order they were dropped.
    const wxDocVector docs = GetDocManager()->GetDocumentsVector();
    ASSERT_EQ(2u, docs.size());
    EXPECT_EQ(one, docs[0]->GetFilename());
    EXPECT_EQ(two, docs[1]->GetFilename());

    // A session name alone that is no file is said the same way.
    const std::string session_fifo = orvik_test::TestFolder() + "/work/pipe.ose";
    ASSERT_EQ(0, ::mkfifo(session_fifo.c_str(), 0600));
    const wxString session_name = wxString::FromUTF8(session_fifo);
    const auto drop_session = [&] {
        // OpenDroppedFiles is the drop handling without the drop target; here it gets a single
        // .ose name that is a pipe.
        OpenDroppedFiles(frame, wxArrayString(1, &session_name));
        PumpEvents(200);
    };
    wxTEST_DIALOG(drop_session(), orvik_test::ExpectMessage(wxID_OK, &message));
    EXPECT_TRUE(message.StartsWith(wxString::FromUTF8("Error opening \"" + session_fifo)))
        << message;
    // Still two documents: the failed session drop neither opened nor closed anything.
    EXPECT_EQ(2u, GetDocManager()->GetDocumentsVector().size());

    // A single dropped session file loads that session.
    const wxString session = wxString::FromUTF8(orvik_test::TestFolder() + "/work/drop.OSE");
    ASSERT_TRUE(frame->SaveSession(session));
    frame->CloseAll();
    PumpEvents(100);
    wxArrayString dropped;
    dropped.push_back(session);
    OpenDroppedFiles(frame, dropped);
    PumpEvents(200);
    // Loading it brings back one.nsi and two.nsi, the two documents that were open when it was
    // saved.
    EXPECT_EQ(2u, GetDocManager()->GetDocumentsVector().size());
}

TEST_F(ProgramTest, ExitSessionIsWrittenOnlyWhenAsked)
{
    OrvikFrame* frame = Start();
    ASSERT_NE(nullptr, frame);
    const wxString one = MakeScript("one.nsi", "Name one\n");
    GetDocManager()->CreateDocument(one, wxDOC_SILENT);
    PumpEvents(50);
    // The settings object the program reads, so these writes change its behaviour for the rest of
    // the test.
    wxConfigBase* config = wxConfigBase::Get();
    // Off: nothing written and the last-working-files path emptied.
    config->Write("/Preferences/LoadOnOpen", "/somewhere/mine.ose");
    // With ReloadOnStartup not set, saving the exit session writes no file and returns false.
    EXPECT_FALSE(frame->SaveSession(wxString()));
    // The default "x" is not returned, so LoadOnOpen is present and empty rather than deleted.
    EXPECT_EQ("", config->Read("/Preferences/LoadOnOpen", "x"));

    // On: a reopen*.ose in the sessions folder, recorded for the next start.
    const wxString folder = wxString::FromUTF8(orvik_test::TestFolder() + "/work/sessions");
    // With ReloadOnStartup on, an empty name asks for the exit session.
    config->Write("/Preferences/ReloadOnStartup", 1L);
    config->Write("/Preferences/SessionsPath", folder);
    EXPECT_TRUE(frame->SaveSession(wxString()));
    const wxString written = config->Read("/Preferences/LoadOnOpen", "");
    // Only the reopen prefix in the sessions folder is checked, not the rest of the name.
    EXPECT_TRUE(written.StartsWith(folder + "/reopen"));
    EXPECT_TRUE(wxFileExists(written));
    // The next exit rewrites the same file.
    EXPECT_TRUE(frame->SaveSession(wxString()));
    // The same path as the first exit, so repeated exits do not pile up files.
    EXPECT_EQ(written, config->Read("/Preferences/LoadOnOpen", ""));
}

TEST_F(ProgramTest, ExitsCutShortBeforeTheSettingsAreWrittenLeaveOneReopenSession)
{
    OrvikFrame* frame = Start();
    ASSERT_NE(nullptr, frame);
    GetDocManager()->CreateDocument(MakeScript("one.nsi", "Name one\n"), wxDOC_SILENT);
    PumpEvents(50);
    const std::string folder = orvik_test::TestFolder() + "/work/sessions";
    wxConfigBase* config = wxConfigBase::Get();
    config->Write("/Preferences/ReloadOnStartup", 1L);
    config->Write("/Preferences/SessionsPath", wxString::FromUTF8(folder));
    // Each exit is killed after writing the session and before the settings
    // that name it reach the disk: the next one starts without the name.
    for (int exit = 0; exit < 5; ++exit) {
        // Deleting LoadOnOpen stands in for an exit whose settings never reached the disk.
        config->DeleteEntry("/Preferences/LoadOnOpen");
        EXPECT_TRUE(frame->SaveSession(wxString()));
    }
    std::vector<std::string> sessions;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        sessions.push_back(entry.path().string());
    // Five such exits still leave exactly one file in the folder, and LoadOnOpen names that file.
    ASSERT_EQ(1u, sessions.size());
    EXPECT_EQ(wxString::FromUTF8(sessions[0]), config->Read("/Preferences/LoadOnOpen", ""));
}

namespace {

// Answers the session file dialog after checking that its filter shows
// session files in any letter case and hides scripts, as GTK itself filters
// the folder's files.
class ChooseSessionFile : public wxExpectModalBase<wxFileDialog, ChooseSessionFile> {
public:
    // Loading offers every file too, for a session named otherwise.
    explicit ChooseSessionFile(const wxString& path, bool all_files_offered = false)
        : m_path(path), m_all_files_offered(all_files_offered)
    {
    }

protected:
    int OnInvoked(wxFileDialog* dialog) const override
    {
        // The wxFileDialog's handle is a GTK file chooser, so its filters are read through GTK.
        auto* chooser = GTK_FILE_CHOOSER(dialog->GetHandle());
        GtkFileFilter* filter = gtk_file_chooser_get_filter(chooser);
        EXPECT_NE(nullptr, filter);
        if (filter) {
            // Only names ending in .ose once lowered must pass: a.ose, B.OSE and c.Ose pass, while
            // a.nsi, ose and a.ose.bak do not.
            for (const char* name : {"a.ose", "B.OSE", "c.Ose", "a.nsi", "ose", "a.ose.bak"}) {
                GtkFileFilterInfo info{};
                info.contains = GTK_FILE_FILTER_DISPLAY_NAME;
                info.display_name = name;
                const wxString shown = wxString(name).Lower();
                EXPECT_EQ(shown.EndsWith(".ose"), gtk_file_filter_filter(filter, &info) != 0)
                    << name;
            }
        }
        GSList* filters = gtk_file_chooser_list_filters(chooser);
        // Saving offers the session filter alone; loading offers a second filter, for any file.
        EXPECT_EQ(m_all_files_offered ? 2u : 1u, g_slist_length(filters));
        // g_slist_nth_data is reached only when the list really holds two filters.
        if (m_all_files_offered && g_slist_length(filters) == 2) {
            auto* all = static_cast<GtkFileFilter*>(g_slist_nth_data(filters, 1));
            for (const char* name : {"a.nsi", "session.bak", "a.ose"}) {
                GtkFileFilterInfo info{};
                info.contains = GTK_FILE_FILTER_DISPLAY_NAME;
                info.display_name = name;
                EXPECT_TRUE(gtk_file_filter_filter(all, &info)) << name;
            }
        }
        // Only the list is freed; the filters in it stay with the chooser.
        g_slist_free(filters);
        const orvik_test::ChooseFile choose(m_path);
        // After the checks the dialog is answered with m_path, as ChooseFile answers it, through
        // its wxModalExpectation base.
        return static_cast<const wxModalExpectation&>(choose).Invoke(dialog);
    }

private:
    wxString m_path;
    bool m_all_files_offered;
};

// Sends a menu command to the frame the way choosing the menu item does, so the frame's handler
// for that id runs along with its dialogs.
void SendCommand(OrvikFrame* frame, int id)
{
    wxCommandEvent event(wxEVT_MENU, id);
    event.SetEventObject(frame);
    // ProcessWindowEvent handles the event at once, inside the wxTEST_DIALOG that wraps the call.
    frame->ProcessWindowEvent(event);
}

} // namespace

TEST_F(ProgramTest, ASessionSavedWithoutExtensionGetsOneAndLoadsInAnyCase)
{
    OrvikFrame* frame = Start();
    ASSERT_NE(nullptr, frame);
    const wxString one = MakeScript("one.nsi", "Name one\n");
    GetDocManager()->CreateDocument(one, wxDOC_SILENT);
    PumpEvents(100);
    const std::string folder = orvik_test::TestFolder() + "/work/sessions";
    // The .keep file makes the sessions folder exist before the dialog opens in it.
    ASSERT_TRUE(orvik_test::WriteFileBytes(folder + "/.keep", ""));
    wxConfigBase::Get()->Write("/Preferences/SessionsPath", wxString::FromUTF8(folder));

    const wxString typed = wxString::FromUTF8(folder + "/mysess");
    // The name is typed without an extension: .ose is added and no file with the bare name is
    // made.
    wxTEST_DIALOG(SendCommand(frame, ID_SAVE_SESSION), ChooseSessionFile(typed));
    EXPECT_TRUE(wxFileExists(typed + ".ose"));
    EXPECT_FALSE(wxFileExists(typed));

    // The same name again replaces that file, after asking about it.
    wxString question;
    // A second save to the same name asks a question; it is answered No, and it must name the file
    // with its extension.
    wxTEST_DIALOG(SendCommand(frame, ID_SAVE_SESSION), ChooseSessionFile(typed),
                  orvik_test::ExpectMessage(wxID_NO, &question));
    EXPECT_TRUE(question.Contains("mysess.ose")) << question;

    // Renamed in capitals, it is still a session: loaded, not opened as text.
    const wxString capitals = wxString::FromUTF8(folder + "/MYSESS.OSE");
    // Renaming to MYSESS.OSE checks that loading takes the extension in any letter case.
    ASSERT_TRUE(wxRenameFile(typed + ".ose", capitals));
    frame->CloseAll();
    PumpEvents(100);
    // true: the load dialog must also offer the filter for any file.
    wxTEST_DIALOG(SendCommand(frame, ID_LOAD_SESSION), ChooseSessionFile(capitals, true));
    PumpEvents(200);
    ASSERT_EQ(1u, GetDocManager()->GetDocumentsVector().size());
    // The one document is one.nsi from the session, not MYSESS.OSE opened as text.
    EXPECT_EQ(one, GetDocManager()->GetDocumentsVector()[0]->GetFilename());
}

TEST_F(ProgramTest, AFailedExitSaveKeepsTheLastWorkingFilesAndSaysSo)
{
    OrvikFrame* frame = Start();
    ASSERT_NE(nullptr, frame);
    const wxString one = MakeScript("one.nsi", "Name one\n");
    const wxString two = MakeScript("two.nsi", "Name two\n");
    wxConfigBase* config = wxConfigBase::Get();
    config->Write("/Preferences/ReloadOnStartup", 1L);
    config->Write("/Preferences/SessionsPath",
                  wxString::FromUTF8(orvik_test::TestFolder() + "/work/sessions"));
    GetDocManager()->CreateDocument(one, wxDOC_SILENT);
    PumpEvents(100);
    Restart(); // writes the last working files: one.nsi
    const wxString last = wxConfigBase::Get()->Read("/Preferences/LoadOnOpen", "");
    ASSERT_TRUE(wxFileExists(last));
    // The bytes of the last working files, kept to compare after the failed exit.
    const std::string saved = orvik_test::ReadFileBytes(std::string(last.fn_str()));
    ASSERT_EQ(1u, GetDocManager()->GetDocumentsVector().size());

    // This exit cannot write: the message says so, and nothing is lost.
    GetDocManager()->CreateDocument(two, wxDOC_SILENT);
    PumpEvents(100);
    wxString message;
    wxString settings_message;
    {
        // While full_disk is in scope, writes fail, and the reason expected below is ENOSPC.
        orvik_test::FailingWrites full_disk;
        // Closing the frame shows two boxes, in this order: the failed session save, then the
        // failed settings save.
        wxTEST_DIALOG(CloseFrame(), orvik_test::ExpectMessage(wxID_OK, &message),
                      orvik_test::ExpectMessage(wxID_OK, &settings_message));
    }
    EXPECT_TRUE(message.StartsWith("Error saving list of last working files.")) << message;
    // The file and the reason, as every failed save says them.
    EXPECT_NE(wxNOT_FOUND, message.Find("Could not write \"" + last + "\": " +
                                        wxString::FromUTF8(std::strerror(ENOSPC))))
        << message;
    // The settings cannot be written either, and that is said too.
    EXPECT_TRUE(settings_message.StartsWith("The settings could not be saved.")) << settings_message;
    EXPECT_NE(wxNOT_FOUND, settings_message.Find(ConfigStorePath())) << settings_message;
    // After a fresh start LoadOnOpen names the same file with the same bytes, and only one.nsi
    // opens, so two.nsi from the failed exit was not recorded.
    Stop();
    Start();
    EXPECT_EQ(last, wxConfigBase::Get()->Read("/Preferences/LoadOnOpen", ""));
    EXPECT_EQ(saved, orvik_test::ReadFileBytes(std::string(last.fn_str())));
    ASSERT_EQ(1u, GetDocManager()->GetDocumentsVector().size());
    EXPECT_EQ(one, GetDocManager()->GetDocumentsVector()[0]->GetFilename());
}

TEST_F(ProgramTest, ASessionSaveThatFailsSaysTheFileAndTheReason)
{
    OrvikFrame* frame = Start();
    ASSERT_NE(nullptr, frame);
    GetDocManager()->CreateDocument(MakeScript("one.nsi", "Name one\n"), wxDOC_SILENT);
    PumpEvents(100);
    const std::string folder = orvik_test::TestFolder() + "/work/sessions";
    ASSERT_TRUE(orvik_test::WriteFileBytes(folder + "/.keep", ""));
    wxConfigBase::Get()->Write("/Preferences/SessionsPath", wxString::FromUTF8(folder));
    const wxString chosen = wxString::FromUTF8(folder + "/mine.ose");

    // Three write errors; each must show up in the message as its own strerror text.
    for (const int err : {EDQUOT, EFBIG, EIO}) {
        SCOPED_TRACE(err);
        wxString message;
        wxString caption;
        {
            // Writes fail with err for as long as failing is in scope.
            orvik_test::FailingWrites failing(10, err);
            wxTEST_DIALOG(SendCommand(frame, ID_SAVE_SESSION), ChooseSessionFile(chosen),
                          orvik_test::ExpectMessage(wxID_OK, &message, &caption));
        }
        // The message names the chosen file twice: once in the first sentence and again with the
        // reason.
        EXPECT_EQ("An error occurred saving file \"" + chosen + "\".\n\nCould not write \"" +
                      chosen + "\": " + wxString::FromUTF8(std::strerror(err)),
                  message);
        EXPECT_EQ("Orvik Lum", caption);
        // Nothing of the failed save is left in the folder.
        wxArrayString left;
        wxDir::GetAllFiles(wxString::FromUTF8(folder), &left, wxEmptyString,
                           wxDIR_FILES | wxDIR_HIDDEN);
        // wxDIR_HIDDEN counts hidden files too, so .keep must be the only file left and a hidden
        // leftover would be seen.
        EXPECT_EQ(1u, left.size()) << left.size();
    }
}

TEST_F(ProgramTest, ASettingsFileKeptAsALinkStaysOne)
{
    // The settings file's own path, which is replaced below by a symbolic link to a file
    // elsewhere.
    const std::string link = std::string(ConfigStorePath().fn_str());
    const std::string target = orvik_test::TestFolder() + "/dotfiles/orvik-lum.conf";
    ASSERT_TRUE(orvik_test::WriteFileBytes(target, "[Preferences]\nCheckIfDefaultEditor=0\n"));
    // The empty file is written and then removed, so the link can take its place.
    ASSERT_TRUE(orvik_test::WriteFileBytes(link, ""));
    ASSERT_EQ(0, ::unlink(link.c_str()));
    ASSERT_EQ(0, ::symlink(target.c_str(), link.c_str()));

    ASSERT_NE(nullptr, Start());
    Stop();
    struct stat info;
    // lstat looks at the link itself, not its target, so S_ISLNK shows that the link is still a
    // link after the exit wrote the settings.
    ASSERT_EQ(0, ::lstat(link.c_str(), &info));
    EXPECT_TRUE(S_ISLNK(info.st_mode));
    // The exit wrote the layout into the linked file.
    const std::string written = orvik_test::ReadFileBytes(target);
    EXPECT_NE(std::string::npos, written.find("[MainFrame]")) << written;
    // The value set beforehand is still there, so the values already in the file were kept.
    EXPECT_NE(std::string::npos, written.find("CheckIfDefaultEditor=0")) << written;
}
