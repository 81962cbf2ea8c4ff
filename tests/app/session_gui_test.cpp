// Sessions, tabs and dropped files with the real program.
#include "app/drop_targets.h"
#include "app/file_notebook.h"
#include "editor/text_edit_ctrl.h"

#include "support/program_test.h"
#include "support/test_env.h"

#include <sys/stat.h>

using orvik_test::ProgramTest;
using orvik_test::PumpEvents;

namespace {

wxString MakeScript(const std::string& name, const std::string& text)
{
    const std::string path = orvik_test::TestFolder() + "/work/" + name;
    orvik_test::WriteFileBytes(path, text);
    return wxString::FromUTF8(path);
}

} // namespace

TEST_F(ProgramTest, SessionBringsBackDocumentsAndTabOrder)
{
    OrvikFrame* frame = Start();
    ASSERT_NE(nullptr, frame);
    const wxString a = MakeScript("a.nsi", "Name a\nOutFile a.exe\n");
    const wxString b = MakeScript("b.nsi", "Name b\nOutFile b.exe\n");
    const wxString c = MakeScript("c.nsh", "!define C 1\n");
    for (const wxString& path : {a, b, c})
        GetDocManager()->CreateDocument(path, wxDOC_SILENT);
    PumpEvents(100);
    OrvikFileNotebook* tabs = frame->GetFileNotebook();
    ASSERT_EQ(3u, tabs->GetPageCount());
    tabs->MovePage(2, 0); // c, a, b
    PumpEvents(50);
    // b is current, with its caret at 3.
    frame->ActivateDocument(b);
    PumpEvents(50);
    frame->GetCurrentEditor()->GotoPos(3);

    const wxString session = wxString::FromUTF8(orvik_test::TestFolder() + "/work/s.ose");
    ASSERT_TRUE(frame->SaveSession(session));
    frame->CloseAll();
    PumpEvents(100);
    EXPECT_EQ(0u, tabs->GetPageCount());

    frame->LoadSession(session);
    PumpEvents(200);
    ASSERT_EQ(3u, GetDocManager()->GetDocumentsVector().size());
    ASSERT_EQ(3u, tabs->GetPageCount());
    EXPECT_EQ(c, tabs->GetTabPath(0));
    EXPECT_EQ(a, tabs->GetTabPath(1));
    EXPECT_EQ(b, tabs->GetTabPath(2));
    // The document that was current is current again, at its caret, and
    // its tab is the selected one.
    ASSERT_NE(nullptr, GetDocManager()->GetCurrentDocument());
    EXPECT_EQ(b, GetDocManager()->GetCurrentDocument()->GetFilename());
    EXPECT_EQ(3, frame->GetCurrentEditor()->GetCurrentPos());
    EXPECT_EQ(2, tabs->GetSelection());
}

TEST_F(ProgramTest, SessionLoadedBesideOpenDocumentsKeepsTheirTabs)
{
    OrvikFrame* frame = Start();
    ASSERT_NE(nullptr, frame);
    const wxString a = MakeScript("a.nsi", "Name a\n");
    const wxString b = MakeScript("b.nsi", "Name b\n");
    const wxString d = MakeScript("d.nsi", "Name d\n");
    const wxString e = MakeScript("e.nsi", "Name e\n");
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
    frame->GetCurrentEditor()->GotoPos(4);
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
    EXPECT_EQ(4, frame->GetCurrentEditor()->GetCurrentPos());
}

TEST_F(ProgramTest, DroppedFilesOpenAndAFifoIsRefused)
{
    OrvikFrame* frame = Start();
    ASSERT_NE(nullptr, frame);
    const wxString one = MakeScript("one.nsi", "Name one\n");
    const wxString two = MakeScript("two.nsh", "!define TWO\n");
    const std::string fifo = orvik_test::TestFolder() + "/work/pipe.nsi";
    ASSERT_EQ(0, ::mkfifo(fifo.c_str(), 0600));
    wxArrayString paths;
    paths.push_back(one);
    paths.push_back(wxString::FromUTF8(fifo));
    paths.push_back(two);
    OpenDroppedFiles(frame, paths);
    PumpEvents(100);
    const wxDocVector docs = GetDocManager()->GetDocumentsVector();
    ASSERT_EQ(2u, docs.size());
    EXPECT_EQ(one, docs[0]->GetFilename());
    EXPECT_EQ(two, docs[1]->GetFilename());

    // A single dropped session file loads that session.
    const wxString session = wxString::FromUTF8(orvik_test::TestFolder() + "/work/drop.OSE");
    ASSERT_TRUE(frame->SaveSession(session));
    frame->CloseAll();
    PumpEvents(100);
    wxArrayString dropped;
    dropped.push_back(session);
    OpenDroppedFiles(frame, dropped);
    PumpEvents(200);
    EXPECT_EQ(2u, GetDocManager()->GetDocumentsVector().size());
}

TEST_F(ProgramTest, ExitSessionIsWrittenOnlyWhenAsked)
{
    OrvikFrame* frame = Start();
    ASSERT_NE(nullptr, frame);
    const wxString one = MakeScript("one.nsi", "Name one\n");
    GetDocManager()->CreateDocument(one, wxDOC_SILENT);
    PumpEvents(50);
    wxConfigBase* config = wxConfigBase::Get();
    // Off: nothing written and the last-working-files path emptied.
    config->Write("/Preferences/LoadOnOpen", "/somewhere/mine.ose");
    EXPECT_FALSE(frame->SaveSession(wxString()));
    EXPECT_EQ("", config->Read("/Preferences/LoadOnOpen", "x"));

    // On: a reopen*.ose in the sessions folder, recorded for the next start.
    const wxString folder = wxString::FromUTF8(orvik_test::TestFolder() + "/work/sessions");
    config->Write("/Preferences/ReloadOnStartup", 1L);
    config->Write("/Preferences/SessionsPath", folder);
    EXPECT_TRUE(frame->SaveSession(wxString()));
    const wxString written = config->Read("/Preferences/LoadOnOpen", "");
    EXPECT_TRUE(written.StartsWith(folder + "/reopen"));
    EXPECT_TRUE(wxFileExists(written));
    // The next exit rewrites the same file.
    EXPECT_TRUE(frame->SaveSession(wxString()));
    EXPECT_EQ(written, config->Read("/Preferences/LoadOnOpen", ""));
}
