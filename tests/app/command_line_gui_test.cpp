// The program started from a shell with files, as a file manager starts it:
// every file opens, the last named one ends current, a second start hands
// them all over, and a start prints nothing on standard error.
#include "app/file_notebook.h"
#include "app/single_instance.h"
#include "common/ini_file.h"
#include "common/session_file.h"
#include "platform/config_store.h"
#include "platform/folders.h"

#include "platform/env_guard.h"
#include "support/program_process.h"
#include "support/program_test.h"
#include "support/test_env.h"

#include <wx/fileconf.h>
#include <wx/snglinst.h>

#include <sys/stat.h>

using orvik_test::ProgramProcess;
using orvik_test::ProgramTest;
using orvik_test::TestFolder;
using orvik_test::WriteFileBytes;

namespace {

std::string Work()
{
    return TestFolder() + "/work";
}

std::string MakeScript(const std::string& name)
{
    const std::string path = Work() + "/" + name;
    WriteFileBytes(path, "Name \"" + name + "\"\nOutFile x.exe\nSection\nSectionEnd\n");
    return path;
}

// The settings the program starts with; no start-up question unless asked.
void WriteSettings(const std::string& preferences)
{
    WriteFileBytes(std::string(ConfigStorePath().utf8_str()),
                   "[Preferences]\nCheckIfDefaultEditor=0\nSessionsPath=" + Work() + "/sessions\n" +
                       preferences);
}

// Settings that reload the last working files, a and b with b current.
void WriteLastWorkingFiles(const std::string& a, const std::string& b)
{
    const std::string session = Work() + "/last.ose";
    WriteFileBytes(session, "[File1]\nPath=" + a + "\n[File2]\nPath=" + b +
                                "\nSelected=true\n[FileToolbar]\nFile1=" + a + "\nFile2=" + b +
                                "\n");
    WriteSettings("ReloadOnStartup=1\nLoadOnOpen=" + session + "\n");
}

// What the last exit wrote as the last working files.
OrvikSessionPlan LastWorkingFiles()
{
    wxFileConfig store(wxEmptyString, wxEmptyString, ConfigStorePath(), wxEmptyString,
                       wxCONFIG_USE_LOCAL_FILE);
    const wxString path = store.Read("/Preferences/LoadOnOpen", wxString());
    OrvikIniFile session;
    EXPECT_TRUE(session.Load(std::string(path.fn_str()))) << path;
    return ReadSession(session, [](const std::string&) { return true; });
}

std::vector<std::string> Paths(const OrvikSessionPlan& plan)
{
    std::vector<std::string> paths;
    for (const OrvikSessionDocument& doc : plan.documents)
        paths.push_back(doc.path);
    return paths;
}

std::string Selected(const OrvikSessionPlan& plan)
{
    for (const OrvikSessionDocument& doc : plan.documents)
        if (doc.selected)
            return doc.path;
    return std::string();
}

// Closes the program's window as its close box would and waits for its end.
std::optional<int> CloseProgram(ProgramProcess& program)
{
    EXPECT_TRUE(program.RequestClose("Orvik Lum"));
    return program.WaitForExit();
}

// Once its window shows, closes the program, which then writes its open
// documents and the current one as the last working files; it must have
// printed nothing on standard error on the way.
void ExpectOpenAtClose(ProgramProcess& program, const std::vector<std::string>& paths,
                       const std::string& current)
{
    ASSERT_TRUE(program.Started());
    ASSERT_TRUE(program.WaitForWindow("Orvik Lum"));
    EXPECT_EQ(std::optional<int>(0), CloseProgram(program));
    const OrvikSessionPlan plan = LastWorkingFiles();
    EXPECT_EQ(paths, Paths(plan));
    EXPECT_EQ(current, Selected(plan));
    EXPECT_EQ("", program.Stderr());
}

class ProgramProcessTest : public orvik_test::GuiTest {};

} // namespace

TEST_F(ProgramProcessTest, AStartWithThreeFilesOpensThemAllTheLastOneCurrent)
{
    WriteSettings("ReloadOnStartup=1\n");
    const std::string a = MakeScript("a.nsi");
    const std::string b = MakeScript("b c.nsi");
    const std::string d = MakeScript("d.nsh");

    // Relative names, as a shell in that folder passes them.
    ProgramProcess program({"a.nsi", "b c.nsi", "d.nsh"}, Work());
    ExpectOpenAtClose(program, {a, b, d}, d);
}

TEST_F(ProgramProcessTest, AFileNamedBesideTheReloadedSessionEndsCurrent)
{
    const std::string a = MakeScript("a.nsi");
    const std::string b = MakeScript("b.nsi");
    const std::string d = MakeScript("d.nsi");
    WriteLastWorkingFiles(a, b);

    ProgramProcess program({d}, Work());
    ExpectOpenAtClose(program, {a, b, d}, d);
}

TEST_F(ProgramProcessTest, AFirstStartPrintsNothingOnStandardError)
{
    // No settings at all: the start-up question comes, as for a new user.
    ProgramProcess program({}, Work());
    ASSERT_TRUE(program.WaitForWindow("Orvik Lum"));
    // The question has the same caption as the frame and is the newer one.
    ASSERT_TRUE(
        orvik_test::WaitFor([&program] { return program.WindowTitles().size() == 2; }, 60000));
    ASSERT_TRUE(program.RequestClose("Orvik Lum"));
    ASSERT_TRUE(
        orvik_test::WaitFor([&program] { return program.WindowTitles().size() == 1; }, 60000));
    EXPECT_EQ(std::optional<int>(0), CloseProgram(program));
    EXPECT_EQ("", program.Stderr());
}

TEST_F(ProgramProcessTest, AFileHandedOverToAnEmptyProgramOpensWithoutAWordOnStandardError)
{
    // The first tab of a running program appears while the frame is already
    // laid out; nothing may draw it before GTK has given it its size.
    WriteSettings("ReloadOnStartup=1\n");
    const std::string a = MakeScript("a.nsi");
    ProgramProcess program({}, Work());
    ASSERT_TRUE(program.WaitForWindow("Orvik Lum"));

    ProgramProcess second({"a.nsi"}, Work());
    EXPECT_EQ(std::optional<int>(0), second.WaitForExit());
    EXPECT_EQ("", second.Stderr());
    ExpectOpenAtClose(program, {a}, a);
}

TEST_F(ProgramProcessTest, AHandOverNobodyTakesIsReportedInATitledBoxAndFails)
{
    // Another instance holds the lock but never listens.
    wxSingleInstanceChecker lock;
    ASSERT_TRUE(lock.Create("OrvikVersion2", RuntimeFolder()));
    const std::string a = MakeScript("a.nsi");

    ProgramProcess program({a}, Work());
    ASSERT_TRUE(program.WaitForWindow("Message"));
    ASSERT_TRUE(program.RequestClose("Message"));
    const std::optional<int> status = program.WaitForExit();
    ASSERT_TRUE(status.has_value());
    EXPECT_NE(0, *status);
}

TEST_F(ProgramTest, TheNamedFileStaysCurrentAfterTheSessionsChoiceComesForward)
{
    WriteLastWorkingFiles(MakeScript("a.nsi"), MakeScript("b.nsi"));
    const wxString d = wxString::FromUTF8(MakeScript("d.nsi"));

    wxArrayString files;
    files.push_back(d);
    OrvikFrame* frame = Start(files);
    ASSERT_NE(nullptr, frame);
    // Through the idle passes in which GTK raises the newest frame and the
    // session brings its choice forward.
    orvik_test::PumpEvents(500);
    ASSERT_EQ(3u, GetDocManager()->GetDocumentsVector().size());
    ASSERT_NE(nullptr, GetDocManager()->GetCurrentDocument());
    EXPECT_EQ(d, GetDocManager()->GetCurrentDocument()->GetFilename());
    EXPECT_EQ(d, frame->GetFileNotebook()->GetTabPath(frame->GetFileNotebook()->GetSelection()));
    EXPECT_EQ(frame->GetCurrentEditor(),
              wxDynamicCast(GetDocManager()->GetCurrentView(), OrvikTextEditView)->GetEditor());
}

TEST_F(ProgramTest, WithoutAPrivateRuntimeFolderTheLockIsAHiddenFile)
{
    // A runtime folder that others may read is refused.
    const std::string unsafe = TestFolder() + "/runtime/orvik-lum";
    ASSERT_EQ(0, ::mkdir(unsafe.c_str(), 0755));
    ASSERT_EQ(0, ::chmod(unsafe.c_str(), 0755));
    const std::string home = TestFolder() + "/home";
    ASSERT_EQ(0, ::mkdir(home.c_str(), 0700));
    const orvik_test::OrvikEnvGuard home_guard("HOME", home);

    // Without the folder no hand-over can reach this instance; it says so.
    wxTEST_DIALOG(Start(), orvik_test::ExpectMessage(wxID_OK));
    EXPECT_TRUE(wxFileExists(wxString::FromUTF8(home + "/.OrvikVersion2")));
    EXPECT_FALSE(wxFileExists(wxString::FromUTF8(home + "/OrvikVersion2")));
    Stop();
}
