// The program started from a shell with files, as a file manager starts it:
// every file opens, the last named one ends current, a second start hands
// them all over, and a start prints nothing on standard error.
#include "app/file_notebook.h"
#include "app/single_instance.h"
#include "common/ini_file.h"
#include "common/session_file.h"
#include "platform/config_store.h"
#include "platform/folders.h"
#include "platform/instance_lock.h"

#include "platform/env_guard.h"
#include "support/program_process.h"
#include "support/program_test.h"
#include "support/test_env.h"

#include <wx/dir.h>
#include <wx/fileconf.h>
#include <wx/frame.h>
#include <wx/uiaction.h>

#include <csignal>
#include <filesystem>
#include <memory>
#include <sstream>
#include <string>
#include <system_error>
#include <vector>
#include <unistd.h>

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

// Types into whatever has the keyboard now, then saves with Ctrl+S; true
// once the file holds the text, as typed into the editor that has it.
bool TypeAndSave(const std::string& text, const std::string& expected_file)
{
    wxUIActionSimulator sim;
    sim.Text(text.c_str());
    // The save only shows where the text went.
    return orvik_test::PressAndWaitFor('s', wxMOD_CONTROL, [&] {
        return orvik_test::ReadFileBytes(expected_file).rfind(text, 0) == 0;
    });
}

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

TEST_F(ProgramProcessTest, TypingReachesTheDocumentShownAfterAStartWithSeveralFiles)
{
    const struct {
        const char* what;
        std::vector<std::string> args;
        bool reload_session;
        const char* typed_into;
    } cases[] = {
        {"three files", {"a.nsi", "b.nsi", "c.nsi"}, false, "c.nsi"},
        {"two files", {"a.nsi", "b.nsi"}, false, "b.nsi"},
        {"a reloaded session", {}, true, "b.nsi"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string a = MakeScript("a.nsi");
        const std::string b = MakeScript("b.nsi");
        MakeScript("c.nsi");
        if (c.reload_session)
            WriteLastWorkingFiles(a, b);
        else
            WriteSettings("");
        ProgramProcess program(c.args, Work());
        ASSERT_TRUE(program.WaitForWindow("Orvik Lum"));
        ASSERT_TRUE(program.WaitForStartUpEnd("Orvik Lum"));
        ASSERT_TRUE(program.WaitUntilActive());
        EXPECT_TRUE(TypeAndSave("Typed", Work() + "/" + c.typed_into));
        EXPECT_EQ(std::optional<int>(0), CloseProgram(program));
    }
}

TEST_F(ProgramProcessTest, AFileHandedOverWhileAnotherWindowIsActiveTakesTheTyping)
{
    WriteSettings("");
    const std::string a = MakeScript("a.nsi");
    const std::string b = MakeScript("b.nsi");
    ProgramProcess program({"a.nsi"}, Work());
    ASSERT_TRUE(program.WaitForWindow("Orvik Lum"));
    ASSERT_TRUE(program.WaitForStartUpEnd("Orvik Lum"));
    ASSERT_TRUE(program.WaitUntilActive());

    // Another program's window comes in front of it.
    auto* other = new wxFrame(nullptr, wxID_ANY, "Another program");
    other->Show();
    other->Raise();
    ASSERT_TRUE(orvik_test::WaitFor([&] { return !program.IsActive(); }));

    ProgramProcess second({"b.nsi"}, Work());
    EXPECT_EQ(std::optional<int>(0), second.WaitForExit());
    // The window comes forward with the file, and the keys go into it.
    ASSERT_TRUE(program.WaitUntilActive(20000));
    EXPECT_TRUE(TypeAndSave("Typed", b));
    EXPECT_EQ("Name \"a.nsi\"\nOutFile x.exe\nSection\nSectionEnd\n", orvik_test::ReadFileBytes(a));
    EXPECT_EQ(std::optional<int>(0), CloseProgram(program));
}

TEST_F(ProgramProcessTest, AFileNameThatIsNotUtf8IsOpenedAndSavedAsItself)
{
    // From an old archive: Latin-1, as the file system holds it.
    const std::string name = "caf\xe9.nsi";
    const std::string path = Work() + "/" + name;
    for (const bool handed_over : {false, true}) {
        SCOPED_TRACE(handed_over ? "handed over" : "on the command line");
        WriteSettings("");
        ASSERT_TRUE(WriteFileBytes(path, "Name x\n"));
        ProgramProcess program(
            handed_over ? std::vector<std::string>{} : std::vector<std::string>{name}, Work());
        ASSERT_TRUE(program.WaitForWindow("Orvik Lum"));
        ASSERT_TRUE(program.WaitForStartUpEnd("Orvik Lum"));
        if (handed_over) {
            ProgramProcess second({name}, Work());
            EXPECT_EQ(std::optional<int>(0), second.WaitForExit());
            EXPECT_EQ("", second.Stderr());
        }
        ASSERT_TRUE(program.WaitUntilActive());
        EXPECT_TRUE(TypeAndSave("Typed", path));
        EXPECT_EQ("TypedName x\n", orvik_test::ReadFileBytes(path));
        EXPECT_FALSE(wxFileExists(wxString::FromUTF8(Work() + "/caf\xc3\xa9.nsi")));
        EXPECT_EQ(std::optional<int>(0), CloseProgram(program));
        EXPECT_EQ("", program.Stderr());
    }
}

// --- Ended from outside -------------------------------------------------------

namespace {

const char kScriptA[] = "Name \"a.nsi\"\nOutFile x.exe\nSection\nSectionEnd\n";

// The program with a.nsi modified by typing, as a user leaves it.
void StartWithAModifiedScript(std::unique_ptr<ProgramProcess>& program)
{
    WriteSettings("ReloadOnStartup=1\n");
    MakeScript("a.nsi");
    program = std::make_unique<ProgramProcess>(std::vector<std::string>{"a.nsi"}, Work());
    ASSERT_TRUE(program->WaitForWindow("Orvik Lum"));
    ASSERT_TRUE(program->WaitForStartUpEnd("Orvik Lum"));
    ASSERT_TRUE(program->WaitUntilActive());
    wxUIActionSimulator().Text("Typed");
    // The keys are handled in order: once a dialog that a later key opens
    // shows, the text is in. A signal sent sooner may overtake the keys on
    // a busy machine.
    wxUIActionSimulator().Char('g', wxMOD_CONTROL); // Goto
    ASSERT_TRUE(orvik_test::WaitFor([&] { return program->WindowTitles().size() == 2; }));
    ASSERT_TRUE(orvik_test::WaitFor([&] { return program->NewestIsActive(); }));
    wxUIActionSimulator().Char(WXK_ESCAPE);
    ASSERT_TRUE(orvik_test::WaitFor([&] { return program->WindowTitles().size() == 1; }));
    ASSERT_TRUE(program->WaitUntilActive());
}

// Waits until the save question shows: the frame and a box of its caption.
bool WaitForTheSaveQuestion(const ProgramProcess& program)
{
    return orvik_test::WaitFor(
        [&] {
            return program.WindowTitles() == std::vector<std::string>{"Orvik Lum", "Orvik Lum"} &&
                   program.NewestIsActive();
        },
        30000);
}

} // namespace

TEST_F(ProgramProcessTest, AFirstSignalClosesTheProgramAsExitDoes)
{
    const struct {
        int signal;
        bool dialog_open; // a modal dialog shows when the signal comes
    } cases[] = {{SIGTERM, true}, {SIGHUP, false}, {SIGINT, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.signal);
        std::unique_ptr<ProgramProcess> program;
        ASSERT_NO_FATAL_FAILURE(StartWithAModifiedScript(program));
        if (c.dialog_open) {
            wxUIActionSimulator().Char('g', wxMOD_CONTROL); // Goto
            ASSERT_TRUE(orvik_test::WaitFor([&] { return program->WindowTitles().size() == 2; }));
        }
        ASSERT_TRUE(program->Signal(c.signal));
        // The dialog goes, and the question about the modified script comes.
        ASSERT_TRUE(WaitForTheSaveQuestion(*program));
        orvik_test::PumpEvents(300);
        wxUIActionSimulator().Char('y', wxMOD_ALT);
        EXPECT_EQ(std::nullopt, program->WaitForExit());
        EXPECT_EQ(c.signal, program->EndSignal());
        // Saved, and the session and settings written as at an Exit.
        EXPECT_EQ(std::string("Typed") + kScriptA, orvik_test::ReadFileBytes(Work() + "/a.nsi"));
        EXPECT_EQ(std::vector<std::string>{Work() + "/a.nsi"}, Paths(LastWorkingFiles()));
        EXPECT_EQ("", program->Stderr());
    }
}

TEST_F(ProgramProcessTest, ASecondSignalEndsTheProgramAtOnce)
{
    std::unique_ptr<ProgramProcess> program;
    ASSERT_NO_FATAL_FAILURE(StartWithAModifiedScript(program));
    ASSERT_TRUE(program->Signal(SIGTERM));
    ASSERT_TRUE(WaitForTheSaveQuestion(*program));
    // Nobody answers; a second signal does not wait for anyone.
    ASSERT_TRUE(program->Signal(SIGTERM));
    EXPECT_EQ(std::nullopt, program->WaitForExit(20000));
    EXPECT_EQ(SIGTERM, program->EndSignal());
    EXPECT_EQ(kScriptA, orvik_test::ReadFileBytes(Work() + "/a.nsi"));
}

TEST_F(ProgramProcessTest, ASignalDuringALongExportLeavesNoPageBehindAndKeepsTheText)
{
    WriteSettings("");
    // Large enough that its export runs for seconds, with its progress shown.
    std::string script;
    for (int line = 0; script.size() < (6u << 20); ++line)
        script += "  DetailPrint \"line " + std::to_string(line) + " & <more>\" ; note\n";
    const std::string path = Work() + "/big.nsi";
    ASSERT_TRUE(WriteFileBytes(path, script));
    ProgramProcess program({"big.nsi"}, Work());
    ASSERT_TRUE(program.WaitForWindow("Orvik Lum"));
    // Keys typed before the start is over could open the main window's own
    // menus, the document's not in place yet.
    ASSERT_TRUE(program.WaitForStartUpEnd("Orvik Lum"));
    ASSERT_TRUE(program.WaitUntilActive());
    wxUIActionSimulator sim;
    sim.Text("Typed");

    // File > Export as HTML, taking the name it proposes (big.html). A
    // program still busy may miss the keys; what they opened instead is
    // closed and they are pressed again. The items are gone through only
    // once the menu is open: keys pressed before would go elsewhere, and the
    // last one open another item (Print, whose printer look-up would then
    // speak on standard error).
    bool asked = false;
    for (int attempt = 0; attempt < 3 && !asked; ++attempt) {
        sim.Char('f', wxMOD_ALT);
        if (!program.WaitForMenu(30000)) {
            sim.Char(WXK_ESCAPE);
            orvik_test::PumpEvents(1000);
            continue;
        }
        for (int item = 0; item < 13; ++item) {
            sim.Char(WXK_DOWN);
            orvik_test::PumpEvents(50);
        }
        sim.Char(WXK_RETURN);
        asked = program.WaitForWindow("Save As", 30000);
        if (!asked) {
            sim.Char(WXK_ESCAPE);
            sim.Char(WXK_ESCAPE);
            orvik_test::PumpEvents(1000);
        }
    }
    ASSERT_TRUE(asked);
    ASSERT_TRUE(orvik_test::WaitFor([&] { return program.NewestIsActive(); }));
    orvik_test::PumpEvents(500);
    sim.Char(WXK_RETURN);
    ASSERT_TRUE(program.WaitForWindow("Export as HTML"));

    // Logout: the export stops, and the program closes as Exit does.
    ASSERT_TRUE(program.Signal(SIGTERM));
    ASSERT_TRUE(WaitForTheSaveQuestion(program));
    orvik_test::PumpEvents(300);
    sim.Char('y', wxMOD_ALT);
    EXPECT_EQ(std::nullopt, program.WaitForExit());
    EXPECT_EQ(SIGTERM, program.EndSignal());
    EXPECT_EQ("Typed" + script, orvik_test::ReadFileBytes(path));
    // Neither the page nor its temporary file is left in the folder.
    wxArrayString left;
    wxDir::GetAllFiles(wxString::FromUTF8(Work()), &left, "*.html*", wxDIR_FILES | wxDIR_HIDDEN);
    EXPECT_EQ(wxArrayString(), left);
    // GTK's file chooser stores its own settings through dconf, which has no
    // session bus here and says so; nothing else may be said.
    std::string said;
    std::istringstream lines(program.Stderr());
    for (std::string line; std::getline(lines, line);)
        if (!line.empty() && line.find("dconf-WARNING") == std::string::npos)
            said += line + "\n";
    EXPECT_EQ("", said);
}

TEST_F(ProgramProcessTest, ASignalIgnoredFromTheStartStaysIgnored)
{
    WriteSettings("");
    MakeScript("a.nsi");
    // As `nohup` starts it.
    ProgramProcess program({"a.nsi"}, Work(), "trap '' HUP");
    ASSERT_TRUE(program.WaitForWindow("Orvik Lum"));
    ASSERT_TRUE(program.Signal(SIGHUP));
    orvik_test::PumpEvents(1000);
    EXPECT_EQ(std::vector<std::string>{"Orvik Lum"}, program.WindowTitles());
    EXPECT_EQ(std::optional<int>(0), CloseProgram(program));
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

TEST_F(ProgramProcessTest, StartsWithManyTabsOrOddStoredStatePrintNothingOnStandardError)
{
    const std::string odd = MakeScript("two\nlines.nsi");
    const std::string a = MakeScript("a.nsi");
    std::vector<std::string> two, eight, thirty;
    for (int i = 1; i <= 30; ++i) {
        const std::string path = MakeScript("script number " + std::to_string(i) + ".nsi");
        if (i <= 2)
            two.push_back(path);
        if (i <= 8)
            eight.push_back(path);
        thirty.push_back(path);
    }
    const std::string session = Work() + "/odd.ose";
    WriteFileBytes(session, "[File1]\nPath=" + a +
                                "\nw=-100\nh=-100\nx=-5000\ny=9000\n"
                                "[File2]\nPath=" +
                                odd +
                                "\nw=0\nh=0\nSelected=true\n"
                                "[FileToolbar]\nFile1=" +
                                a + "\nFile2=" + odd + "\n");
    const struct {
        const char* what;
        std::vector<std::string> args;
        std::string preferences;
        std::string layout;
    } cases[] = {
        {"two files", two, "", ""},
        {"eight files", eight, "", ""},
        {"thirty files", thirty, "", ""},
        {"a reloaded session with tabs", {}, "ReloadOnStartup=1\nLoadOnOpen=" + session + "\n", ""},
        {"a layout from a bigger screen",
         {},
         "",
         "[MainFrame]\nx=0\ny=0\nw=1900\nh=1150\n[DesignPlate]\nw=1500\n"
         "[CompilePlate]\nh=900\n"},
        {"negative pane sizes", {a}, "", "[DesignPlate]\nw=-100\nh=-80\n[CompilePlate]\nh=-80\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        WriteSettings(c.preferences);
        WriteFileBytes(std::string(ConfigStorePath().utf8_str()),
                       orvik_test::ReadFileBytes(std::string(ConfigStorePath().utf8_str())) +
                           c.layout);
        ProgramProcess program(c.args, Work());
        ASSERT_TRUE(program.WaitForWindow("Orvik Lum"));
        ASSERT_TRUE(program.WaitUntilActive());
        orvik_test::PumpEvents(500);
        EXPECT_EQ(std::optional<int>(0), CloseProgram(program));
        EXPECT_EQ("", program.Stderr());
    }
}

TEST_F(ProgramProcessTest, AHandOverNobodyTakesIsReportedInATitledBoxAndFails)
{
    // Another instance holds the lock, past its start, but never listens.
    OrvikInstanceLock lock;
    ASSERT_TRUE(lock.Take(InstanceLockPath()));
    lock.MarkServing();
    const std::string a = MakeScript("a.nsi");

    ProgramProcess program({a}, Work());
    ASSERT_TRUE(program.WaitForWindow("Message"));
    ASSERT_TRUE(program.RequestClose("Message"));
    const std::optional<int> status = program.WaitForExit();
    ASSERT_TRUE(status.has_value());
    EXPECT_NE(0, *status);
}

TEST_F(ProgramProcessTest, ASecondStartGivesUpOnAStoppedFirstAndSaysSo)
{
    WriteSettings("");
    MakeScript("a.nsi");
    ProgramProcess first({}, Work());
    ASSERT_TRUE(first.WaitForWindow("Orvik Lum"));
    // Ctrl+Z in its terminal.
    ASSERT_TRUE(first.Signal(SIGSTOP));

    ProgramProcess second({"a.nsi"}, Work());
    const bool told = second.WaitForWindow("Message", 30000);
    EXPECT_TRUE(first.Signal(SIGCONT));
    ASSERT_TRUE(told) << "the second start waits on";
    ASSERT_TRUE(second.RequestClose("Message"));
    const std::optional<int> status = second.WaitForExit();
    EXPECT_NE(std::optional<int>(0), status);
    EXPECT_EQ(0, second.EndSignal());
    EXPECT_EQ(std::optional<int>(0), CloseProgram(first));
}

TEST_F(ProgramProcessTest, ExitEndsTheProgramWhateverItsConnectionsDo)
{
    WriteSettings("ReloadOnStartup=1\n");
    const std::string a = MakeScript("a.nsi");
    ProgramProcess first({}, Work());
    ASSERT_TRUE(first.WaitForWindow("Orvik Lum"));
    // A connection that sends nothing and stays.
    OrvikUniqueFd silent = ConnectToLocalSocket(std::string(IpcServiceName().fn_str()));
    ASSERT_TRUE(silent.valid());
    orvik_test::PumpEvents(200);
    EXPECT_EQ(std::optional<int>(0), CloseProgram(first));

    // The next start is the one instance again and opens its file itself.
    ProgramProcess next({"a.nsi"}, Work());
    ExpectOpenAtClose(next, {a}, a);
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

TEST_F(ProgramProcessTest, AfterAKillTheNextStartRuns)
{
    WriteSettings("ReloadOnStartup=1\n");
    const std::string a = MakeScript("a.nsi");
    ProgramProcess killed({}, Work());
    ASSERT_TRUE(killed.WaitForWindow("Orvik Lum"));
    ASSERT_TRUE(killed.Signal(SIGKILL));
    killed.WaitForExit();
    ASSERT_EQ(SIGKILL, killed.EndSignal());
    // What it left behind names a process that is alive now (this one), as
    // when another process has the dead one's number.
    const std::string lock = InstanceLockPath();
    ASSERT_TRUE(WriteFileBytes(lock, std::to_string(::getpid()) + "\n"));
    ASSERT_EQ(OrvikLockState::Free, OrvikInstanceLock::StateAt(lock));

    // The next start is the instance and opens its file itself.
    ProgramProcess next({"a.nsi"}, Work());
    ExpectOpenAtClose(next, {a}, a);
}

TEST_F(ProgramProcessTest, AFileHandedOverWhileTheFirstStartsOpensThere)
{
    // A session of 300 scripts: the first start is still loading it when
    // the second start comes.
    std::string session;
    std::vector<std::string> paths;
    for (int i = 0; i < 300; ++i) {
        paths.push_back(MakeScript("s" + std::to_string(i) + ".nsi"));
        session += "[File" + std::to_string(i + 1) + "]\nPath=" + paths.back() + "\n";
    }
    WriteFileBytes(Work() + "/last.ose", session);
    WriteSettings("ReloadOnStartup=1\nLoadOnOpen=" + Work() + "/last.ose\n");
    const std::string late = MakeScript("late.nsi");

    ProgramProcess first({}, Work());
    ASSERT_TRUE(orvik_test::WaitFor(
        [] { return OrvikInstanceLock::StateAt(InstanceLockPath()) == OrvikLockState::Starting; },
        30000));
    ProgramProcess second({"late.nsi"}, Work());
    EXPECT_EQ(std::optional<int>(0), second.WaitForExit(kStartingInstanceWaitMs + 30000));
    EXPECT_EQ("", second.Stderr());
    ASSERT_TRUE(first.WaitForWindow("Orvik Lum"));
    // The handed-over file opens once the window is up, after the session;
    // a close that comes before it has opened is refused.
    // A close may come before the request it was told of has been taken
    // from the event queue; each one that does not end it is asked again.
    std::optional<int> status;
    EXPECT_TRUE(orvik_test::WaitFor(
        [&] {
            first.RequestClose("Orvik Lum");
            status = first.WaitForExit(2000);
            return status.has_value();
        },
        120000));
    EXPECT_EQ(std::optional<int>(0), status);
    // Opening them all behind the current one said nothing on the way.
    EXPECT_EQ("", first.Stderr());
    paths.push_back(late);
    const OrvikSessionPlan plan = LastWorkingFiles();
    EXPECT_EQ(paths, Paths(plan));
    EXPECT_EQ(late, Selected(plan));
}

namespace {

// The entries of a folder, hidden ones too.
std::vector<std::string> FolderEntries(const std::string& folder)
{
    std::vector<std::string> names;
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(folder, error))
        names.push_back(entry.path().string());
    return names;
}

// The inode of a file; 0 when there is none.
ino_t InodeOf(const std::string& path)
{
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0 ? info.st_ino : 0;
}

} // namespace

TEST_F(ProgramProcessTest, ExitsKilledHalfWayLeaveOneReopenSession)
{
    WriteSettings("ReloadOnStartup=1\n");
    const std::string a = MakeScript("a.nsi");
    const std::string sessions = Work() + "/sessions";
    // The file every exit of this profile writes, replaced each time.
    const std::string reopen = ProfileSessionFileName(sessions + "/", "ose", "reopen",
                                                      std::string(ConfigStorePath().fn_str()));
    // Killed as the exit begins, and killed the moment the session is in
    // place, before the settings that name it are written.
    for (const bool at_session : {true, false, true, true}) {
        SCOPED_TRACE(at_session ? "killed after the session" : "killed at the close");
        const ino_t before = InodeOf(reopen);
        ProgramProcess program({"a.nsi"}, Work());
        ASSERT_TRUE(program.WaitForWindow("Orvik Lum"));
        ASSERT_TRUE(program.RequestClose("Orvik Lum"));
        if (at_session)
            EXPECT_TRUE(orvik_test::WaitFor([&] {
                const ino_t now = InodeOf(reopen);
                return now != 0 && now != before;
            }));
        program.Signal(SIGKILL);
        program.WaitForExit();
        // Never more than the one session, whole.
        const std::vector<std::string> left = FolderEntries(sessions);
        EXPECT_LE(left.size(), 1u);
        if (!left.empty()) {
            EXPECT_EQ(reopen, left[0]);
            OrvikIniFile session;
            ASSERT_TRUE(session.Load(reopen));
            EXPECT_EQ(std::vector<std::string>{a},
                      Paths(ReadSession(session, [](const std::string&) { return true; })));
        }
    }
    // An exit that runs to its end names that same file, and nothing else
    // is left beside it.
    ProgramProcess last({"a.nsi"}, Work());
    ExpectOpenAtClose(last, {a}, a);
    EXPECT_EQ(std::vector<std::string>{reopen}, FolderEntries(sessions));
    wxFileConfig store(wxEmptyString, wxEmptyString, ConfigStorePath(), wxEmptyString,
                       wxCONFIG_USE_LOCAL_FILE);
    EXPECT_EQ(wxString::FromUTF8(reopen), store.Read("/Preferences/LoadOnOpen", wxString()));
}
