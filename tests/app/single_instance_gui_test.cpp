// The hand-over between two starts: the server runs here, the second start
// is the notify helper in a process of its own, as in real use.
#include "app/single_instance.h"
#include "common/command_ids.h"
#include "compiler/compile.h"
#include "platform/folders.h"
#include "prefs/preference_keys.h"
#include "support/gui_test.h"
#include "support/program_test.h"
#include "support/test_env.h"

#include <gtest/gtest.h>
#include <wx/config.h>
#include <wx/dialog.h>
#include <wx/event.h>
#include <wx/modalhook.h>
#include <wx/msgdlg.h>
#include <wx/stopwatch.h>
#include <wx/testing.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <filesystem>
#include <memory>
#include <spawn.h>
#include <string>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace {

using orvik_test::ProgramTest;
using orvik_test::TestFolder;
using orvik_test::WaitFor;
using orvik_test::WriteFileBytes;

// Collects the open requests queued to it, in the order they are handled.
class RequestSink : public wxEvtHandler {
public:
    RequestSink()
    {
        Bind(
            wxEVT_MENU, [this](wxCommandEvent& event) { paths.push_back(event.GetString()); },
            ID_OPEN_REQUEST);
    }
    std::vector<wxString> paths;
};

// The notify helper, running; killed and reaped if the test leaves early.
class HelperProcess {
public:
    explicit HelperProcess(const std::vector<std::string>& args)
        : m_output_path(TestFolder() + "/helper-output-" + std::to_string(++s_runs))
    {
        std::vector<std::string> argv{ORVIK_NOTIFY_HELPER_PATH};
        argv.insert(argv.end(), args.begin(), args.end());
        std::vector<char*> raw;
        for (std::string& arg : argv)
            raw.push_back(arg.data());
        raw.push_back(nullptr);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, m_output_path.c_str(),
                                         O_WRONLY | O_CREAT | O_TRUNC, 0600);
        if (posix_spawn(&m_pid, raw[0], &actions, nullptr, raw.data(), environ) != 0)
            m_pid = -1;
        posix_spawn_file_actions_destroy(&actions);
    }

    ~HelperProcess()
    {
        if (m_pid > 0) {
            ::kill(m_pid, SIGKILL);
            ::waitpid(m_pid, nullptr, 0);
        }
    }

    bool Started() const { return m_pid > 0; }

    // Runs the event loop until the helper ends; its exit code, or -1 when
    // it did not end in time.
    int Wait(int timeout_ms = 30000)
    {
        int code = -1;
        WaitFor(
            [&] {
                int status = 0;
                if (m_pid <= 0 || ::waitpid(m_pid, &status, WNOHANG) != m_pid)
                    return false;
                m_pid = -1;
                code = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
                return true;
            },
            timeout_ms);
        return code;
    }

    std::string Output() const { return orvik_test::ReadFileBytes(m_output_path); }

private:
    static inline int s_runs = 0;
    std::string m_output_path;
    pid_t m_pid = -1;
};

class SingleInstanceTest : public orvik_test::GuiTest {
protected:
    void StartServer()
    {
        m_server = std::make_unique<OrvikDDEServer>([this] { return &m_sink; });
        wxString error;
        ASSERT_TRUE(StartIpcServer(*m_server, &error)) << error;
    }

    // Hands the paths over through a helper and waits until as many
    // requests have arrived; what arrived by then is returned.
    std::vector<wxString> HandOver(const std::vector<std::string>& paths, size_t expected)
    {
        HelperProcess helper(paths);
        EXPECT_TRUE(helper.Started());
        EXPECT_EQ(helper.Wait(), 0) << helper.Output();
        WaitFor([&] { return m_sink.paths.size() >= expected; }, 3000);
        return m_sink.paths;
    }

    std::string MakeFile(const std::string& name)
    {
        const std::string path = TestFolder() + "/work/" + name;
        EXPECT_TRUE(WriteFileBytes(path, "Name \"x\"\n"));
        return path;
    }

    static std::vector<OrvikConnectionDlg*> ConnectionDialogs()
    {
        std::vector<OrvikConnectionDlg*> dialogs;
        for (wxWindow* window : wxTopLevelWindows)
            if (auto* dialog = dynamic_cast<OrvikConnectionDlg*>(window))
                if (!wxTheApp->IsScheduledForDestruction(dialog))
                    dialogs.push_back(dialog);
        return dialogs;
    }

    RequestSink m_sink;
    std::unique_ptr<OrvikDDEServer> m_server;
};

TEST_F(SingleInstanceTest, PathArrivesUnchangedAsOneRequest)
{
    StartServer();
    const std::string path = MakeFile("my  scripts/setup \"x\" 'ü' #1.nsi");
    const auto arrived = HandOver({path}, 1);
    ASSERT_EQ(arrived.size(), 1u);
    EXPECT_EQ(arrived[0], wxString::FromUTF8(path));
    // The connection ended with the poke, and its dialog with it.
    EXPECT_TRUE(WaitFor([] { return ConnectionDialogs().empty(); }));
}

// A second start's file is the program's as soon as the server has read it,
// not once the event queue's next turn comes: a close that the window
// manager delivers first would otherwise end the program without it. The
// queue is held still while a real second start hands its file over.
TEST_F(SingleInstanceTest, AHandedOverFileArrivesBeforeTheEventQueuesNextTurn)
{
    StartServer();
    const std::string path = MakeFile("taken at once.nsi");
    wxTheApp->SuspendProcessingOfPendingEvents();
    const auto arrived = HandOver({path}, 1);
    wxTheApp->ResumeProcessingOfPendingEvents();
    EXPECT_EQ(arrived, (std::vector<wxString>{wxString::FromUTF8(path)}));
}

TEST_F(SingleInstanceTest, QuickHandOversArriveInOrder)
{
    StartServer();
    const std::string first = MakeFile("b.nsi");
    const std::string second = MakeFile("a.nsi");
    const std::string third = MakeFile("session.ose");
    const auto arrived = HandOver({first, second, third}, 3);
    EXPECT_EQ(arrived, (std::vector<wxString>{first, second, third}));
}

TEST_F(SingleInstanceTest, RelativeAndEmptyPathsAreDropped)
{
    StartServer();
    const std::string valid = MakeFile("valid.nsi");
    MakeFile("relative.nsi");
    ASSERT_EQ(::mkfifo((TestFolder() + "/work/fifo.nsi").c_str(), 0600), 0);
    // The relative path names an existing file from where this process runs.
    const std::string previous_cwd = std::filesystem::current_path().string();
    ASSERT_EQ(::chdir((TestFolder() + "/work").c_str()), 0);
    // The valid path last: once it is there, the others had their chance.
    // Absolute names of no file to open pass, for the program to say so.
    HandOver({"relative.nsi", "./relative.nsi", TestFolder() + "/work",
              TestFolder() + "/work/missing.nsi", TestFolder() + "/work/fifo.nsi", "", valid},
             4);
    orvik_test::PumpEvents(100);
    EXPECT_EQ(::chdir(previous_cwd.c_str()), 0);
    EXPECT_EQ(m_sink.paths,
              (std::vector<wxString>{TestFolder() + "/work", TestFolder() + "/work/missing.nsi",
                                     TestFolder() + "/work/fifo.nsi", valid}));
}

TEST(SingleInstance, ValidHandOverPaths)
{
    const std::string file = orvik_test::TestFolder() + "/work/a.nsi";
    ASSERT_TRUE(WriteFileBytes(file, "x"));
    ASSERT_EQ(::symlink(file.c_str(), (TestFolder() + "/work/link.nsi").c_str()), 0);
    ASSERT_EQ(::symlink("/nonexistent", (TestFolder() + "/work/dangling.nsi").c_str()), 0);
    const struct {
        std::string path;
        bool valid;
    } cases[] = {
        {file, true},
        {TestFolder() + "/work/link.nsi", true},
        {TestFolder() + "/work/../work/a.nsi", true},
        // Said by the program as files it could not open.
        {TestFolder() + "/work/dangling.nsi", true},
        {TestFolder() + "/work", true},
        {TestFolder() + "/work/none.nsi", true},
        {"/dev/null", true},
        {"a.nsi", false},
        {"", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(IsValidHandOverPath(wxString::FromUTF8(c.path)), c.valid) << c.path;
}

TEST_F(SingleInstanceTest, OnlyTheOpenFileTopicIsAccepted)
{
    StartServer();
    const std::string path = MakeFile("a.nsi");
    const struct {
        const char* topic;
        int exit_code;
    } cases[] = {{"OpenFile", 0}, {"openfile", 3}, {"Other", 3}, {"OpenFile ", 3}};
    for (const auto& c : cases) {
        m_sink.paths.clear();
        HelperProcess helper({std::string("--topic=") + c.topic, path});
        EXPECT_EQ(helper.Wait(), c.exit_code) << c.topic;
        orvik_test::PumpEvents(100);
        EXPECT_EQ(m_sink.paths.size(), c.exit_code == 0 ? 1u : 0u) << c.topic;
    }
}

TEST_F(SingleInstanceTest, WithoutServerTheSecondStartReportsFailure)
{
    const std::string path = MakeFile("a.nsi");
    wxStopWatch watch;
    HelperProcess helper({"--retry-ms=400", path});
    EXPECT_EQ(helper.Wait(), 1);
    EXPECT_GE(watch.Time(), 400);
    EXPECT_EQ(helper.Output(), "Message|Unable to notify Orvik of file to open.\n");
}

TEST_F(SingleInstanceTest, ServerStartedLateStillGetsThePath)
{
    const std::string path = MakeFile("late.nsi");
    HelperProcess helper({path});
    orvik_test::PumpEvents(500);
    StartServer();
    EXPECT_EQ(helper.Wait(), 0) << helper.Output();
    EXPECT_TRUE(WaitFor([&] { return m_sink.paths.size() == 1; }));
    EXPECT_EQ(m_sink.paths, (std::vector<wxString>{path}));
}

TEST_F(SingleInstanceTest, SocketIsPrivateAndRemovedWithTheServer)
{
    StartServer();
    const wxString service = IpcServiceName();
    EXPECT_EQ(service, RuntimeFolder() + "/4297");
    EXPECT_TRUE(service.StartsWith(wxString::FromUTF8(TestFolder() + "/runtime/")));
    struct stat folder;
    ASSERT_EQ(::stat(RuntimeFolder().fn_str(), &folder), 0);
    EXPECT_EQ(folder.st_mode & 0777, 0700u);
    struct stat socket;
    ASSERT_EQ(::lstat(service.fn_str(), &socket), 0);
    EXPECT_TRUE(S_ISSOCK(socket.st_mode));
    EXPECT_EQ(socket.st_mode & 077, 0u);

    m_server.reset();
    EXPECT_NE(::lstat(service.fn_str(), &socket), 0);
}

TEST_F(SingleInstanceTest, WithoutRuntimeFolderNeitherSideStarts)
{
    // A runtime folder that others may read is refused.
    const std::string unsafe = TestFolder() + "/runtime/orvik-lum";
    ASSERT_EQ(::mkdir(unsafe.c_str(), 0755), 0);
    ASSERT_EQ(::chmod(unsafe.c_str(), 0755), 0);
    EXPECT_EQ(IpcServiceName(), "");

    OrvikDDEServer server([this] { return &m_sink; });
    wxString error;
    EXPECT_FALSE(StartIpcServer(server, &error));
    EXPECT_FALSE(error.empty());

    bool handed = true;
    wxTEST_DIALOG(handed = NotifyRunningInstance("/tmp/a.nsi", 0),
                  wxExpectModal<wxMessageDialog>(wxOK));
    EXPECT_FALSE(handed);
}

TEST_F(SingleInstanceTest, SocketPathTooLongIsReported)
{
    const std::string runtime = TestFolder() + "/runtime/" + std::string(110, 'x');
    ASSERT_EQ(::mkdir(runtime.c_str(), 0700), 0);
    ::setenv("XDG_RUNTIME_DIR", runtime.c_str(), 1);
    ASSERT_FALSE(IpcServiceName().empty());

    OrvikDDEServer server([this] { return &m_sink; });
    wxString error;
    EXPECT_FALSE(StartIpcServer(server, &error));
    EXPECT_TRUE(error.Contains(IpcServiceName())) << error;
}

TEST_F(SingleInstanceTest, QueuedRequestIsHandledLater)
{
    QueueOpenRequest(&m_sink, "/a/b c.nsi");
    QueueOpenRequest(nullptr, "/ignored.nsi");
    EXPECT_TRUE(m_sink.paths.empty());
    wxTheApp->ProcessPendingEvents();
    EXPECT_EQ(m_sink.paths, (std::vector<wxString>{"/a/b c.nsi"}));
}

TEST_F(SingleInstanceTest, NoTargetQueuesNothing)
{
    m_server = std::make_unique<OrvikDDEServer>([] { return nullptr; });
    wxString error;
    ASSERT_TRUE(StartIpcServer(*m_server, &error)) << error;
    HelperProcess helper({MakeFile("a.nsi")});
    EXPECT_EQ(helper.Wait(), 0);
    EXPECT_TRUE(WaitFor([] { return ConnectionDialogs().empty(); }));
}

TEST_F(SingleInstanceTest, ClosingTheDialogEndsItsConnection)
{
    StartServer();
    const std::string path = MakeFile("a.nsi");
    HelperProcess helper({"--topic=OpenFile", "--hold-ms=1500", path});
    ASSERT_TRUE(WaitFor([] { return ConnectionDialogs().size() == 1; }, 30000));
    ConnectionDialogs().front()->Destroy();
    orvik_test::PumpEvents(50);
    EXPECT_TRUE(ConnectionDialogs().empty());
    // The poke that comes after the close reaches nobody.
    EXPECT_EQ(helper.Wait(), 0);
    orvik_test::PumpEvents(100);
    EXPECT_TRUE(m_sink.paths.empty());
}

namespace {

// A client of our own that speaks raw bytes to the server.
OrvikUniqueFd ConnectRaw()
{
    return ConnectToLocalSocket(std::string(IpcServiceName().fn_str()));
}

// Runs the event loop until the server has closed the connection (read
// gives its end); false when it did not within the time.
bool WaitUntilServerCloses(int fd, int timeout_ms)
{
    return WaitFor(
        [fd] {
            std::string bytes;
            OrvikReceived got;
            while ((got = ReceiveAvailable(fd, &bytes, 64)) == OrvikReceived::Bytes) {
            }
            return got == OrvikReceived::End || got == OrvikReceived::Failed;
        },
        timeout_ms);
}

} // namespace

TEST_F(SingleInstanceTest, WhatTheServerDoesNotSpeakEndsTheConnectionAtOnce)
{
    StartServer();
    using namespace std::string_literals;
    const struct {
        const char* what;
        std::string bytes;
    } cases[] = {
        // The connect code and a topic of about 4 GB: nothing is reserved.
        {"a topic of 4 GB", "\x0a\xff\xff\xff\xff"s},
        {"a path of 2 GB",
         "\x0a\x08\x00\x00\x00OpenFile\x03\x08\x00\x00\x00OpenFile\x11\xff\xff\xff\x7f"s},
        {"a request", "\x02"s},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        OrvikUniqueFd fd = ConnectRaw();
        ASSERT_TRUE(fd.valid());
        ASSERT_TRUE(SendAllBefore(fd.get(), c.bytes, DeadlineIn(5000)));
        EXPECT_TRUE(WaitUntilServerCloses(fd.get(), 10000));
        EXPECT_EQ(0u, m_server->ConnectionCount());
    }
    // The server still takes a path afterwards.
    const std::string path = MakeFile("after.nsi");
    EXPECT_EQ(HandOver({path}, 1), (std::vector<wxString>{path}));
}

TEST_F(SingleInstanceTest, AConnectionThatSendsNothingIsDroppedAndBlocksNoOther)
{
    StartServer();
    OrvikUniqueFd silent = ConnectRaw();
    ASSERT_TRUE(silent.valid());
    // Another start hands its path over while the silent one hangs on.
    const std::string path = MakeFile("meanwhile.nsi");
    EXPECT_EQ(HandOver({path}, 1), (std::vector<wxString>{path}));
    // The silent one goes after a few seconds.
    EXPECT_TRUE(WaitUntilServerCloses(silent.get(), kConnectionIdleMs + 10000));
    EXPECT_TRUE(WaitFor([this] { return m_server->ConnectionCount() == 0; }));
}

TEST_F(SingleInstanceTest, ASecondStartGivesUpOnAnInstanceThatDoesNotAnswer)
{
    // An instance that listens but never answers, as one stopped by Ctrl+Z.
    const std::string service(IpcServiceName().fn_str());
    OrvikUniqueFd deaf = ListenOnLocalSocket(service);
    ASSERT_TRUE(deaf.valid());
    HelperProcess helper({MakeFile("a.nsi")});
    EXPECT_EQ(helper.Wait(30000), 1);
    EXPECT_EQ(helper.Output(), "Message|Unable to notify Orvik of file to open.\n");
    ::unlink(service.c_str());
}

TEST_F(ProgramTest, ManySecondStartsAtOnceAllOpenTheirFiles)
{
    // A file manager opening many files starts one process per file, all
    // at once: far more than the connections served at a time.
    ASSERT_NE(nullptr, Start());
    constexpr int kStarts = 80;
    std::vector<std::string> paths;
    std::vector<std::unique_ptr<HelperProcess>> starts;
    for (int i = 0; i < kStarts; ++i) {
        paths.push_back(TestFolder() + "/work/burst" + std::to_string(i) + ".nsi");
        ASSERT_TRUE(WriteFileBytes(paths.back(), "Name \"x\"\n"));
    }
    // Not how long each waits (the benchmark reports that; a test build on
    // a busy machine is slow), but that every one is answered.
    for (const std::string& path : paths)
        starts.push_back(std::make_unique<HelperProcess>(
            std::vector<std::string>{"--retry-ms=120000", "--answer-ms=120000", path}));
    for (auto& start : starts)
        EXPECT_EQ(0, start->Wait(120000)) << start->Output();
    // Every start was answered before its file opened; they all open.
    EXPECT_TRUE(
        WaitFor([] { return GetDocManager()->GetDocumentsVector().size() == kStarts; }, 120000));
    std::vector<std::string> open;
    for (wxDocument* doc : GetDocManager()->GetDocumentsVector())
        open.push_back(std::string(doc->GetFilename().fn_str()));
    std::sort(open.begin(), open.end());
    std::sort(paths.begin(), paths.end());
    EXPECT_EQ(paths, open);
}

TEST_F(ProgramTest, AFileHandedOverWhileADialogIsOpenOpensWhenItCloses)
{
    ASSERT_NE(nullptr, Start());
    const std::string path = TestFolder() + "/work/during.nsi";
    ASSERT_TRUE(WriteFileBytes(path, "Name \"x\"\n"));
    wxDialog dialog(GetMainFrame(), wxID_ANY, "Preferences");
    int code = -1;
    size_t open_during = 99;
    // The second start comes while the dialog waits for the user.
    dialog.CallAfter([&] {
        HelperProcess second({path});
        code = second.Wait();
        orvik_test::PumpEvents(500);
        open_during = GetDocManager()->GetDocumentsVector().size();
        dialog.EndModal(wxID_CANCEL);
    });
    dialog.ShowModal();
    // It was answered at once, and opened once the user was done.
    EXPECT_EQ(0, code);
    EXPECT_EQ(0u, open_during);
    EXPECT_TRUE(WaitFor([] { return GetDocManager()->GetDocumentsVector().size() == 1; }));
    ASSERT_NE(nullptr, GetDocManager()->GetCurrentDocument());
    EXPECT_EQ(wxString::FromUTF8(path), GetDocManager()->GetCurrentDocument()->GetFilename());
}

namespace {

// Answers the next message box with No, after a second start has handed a
// file over while the box waited.
class HandOverDuringQuestion : public wxModalDialogHook {
public:
    explicit HandOverDuringQuestion(std::string path) : m_path(std::move(path)) {}
    int code = -1;

protected:
    int Enter(wxDialog*) override
    {
        HelperProcess second({m_path});
        code = second.Wait();
        orvik_test::PumpEvents(300);
        return wxID_NO;
    }
    void Exit(wxDialog*) override {}

private:
    std::string m_path;
};

} // namespace

TEST_F(ProgramTest, AFileHandedOverWhileTheExitAsksToSaveKeepsTheProgramOpen)
{
    OrvikFrame* frame = Start();
    ASSERT_NE(nullptr, frame);
    OrvikTextEditCtrl* editor = NewEditor();
    ASSERT_NE(nullptr, editor);
    editor->AddText("changed");
    const std::string path = TestFolder() + "/work/during-exit.nsi";
    ASSERT_TRUE(WriteFileBytes(path, "Name \"x\"\n"));
    HandOverDuringQuestion answer(path);
    answer.Register();
    // The user asked to exit, then (while asked about the change) to open a
    // file: the file opens, and the program stays to show it.
    EXPECT_FALSE(frame->Close());
    answer.Unregister();
    EXPECT_EQ(0, answer.code);
    ASSERT_EQ(frame, GetMainFrame());
    EXPECT_TRUE(WaitFor([&path] {
        const wxDocument* current = GetDocManager()->GetCurrentDocument();
        return current && current->GetFilename() == wxString::FromUTF8(path);
    }));
}

TEST_F(ProgramTest, AFileHandedOverWhileACompileRunsOpensAndTheCompileGoesOn)
{
    OrvikFrame* frame = Start();
    ASSERT_NE(nullptr, frame);
    // A compiler that runs until the test lets it end.
    const std::string compiler = TestFolder() + "/makensis";
    const std::string release = TestFolder() + "/release";
    ASSERT_TRUE(WriteFileBytes(compiler, "#!/bin/sh\nwhile [ ! -e '" + release +
                                             "' ]; do sleep 0.05; done\necho done\n"));
    ASSERT_EQ(0, ::chmod(compiler.c_str(), 0755));
    wxConfigBase::Get()->Write(kPrefNsisPath, wxString::FromUTF8(compiler));
    const std::string script = TestFolder() + "/work/compiled.nsi";
    const std::string path = TestFolder() + "/work/during-compile.nsi";
    ASSERT_TRUE(WriteFileBytes(script, "Name x\n"));
    ASSERT_TRUE(WriteFileBytes(path, "Name y\n"));
    ASSERT_NE(nullptr, GetDocManager()->CreateDocument(wxString::FromUTF8(script), wxDOC_SILENT));
    wxCommandEvent compile(wxEVT_MENU, ID_COMPILE);
    frame->ProcessWindowEvent(compile);
    ASSERT_TRUE(frame->GetCompile()->IsBusy());

    // The second start is answered, and its file opens and comes forward,
    // while the compile still runs.
    HelperProcess second({path});
    EXPECT_EQ(0, second.Wait()) << second.Output();
    EXPECT_TRUE(WaitFor([&path] {
        const wxDocument* current = GetDocManager()->GetCurrentDocument();
        return current && current->GetFilename() == wxString::FromUTF8(path);
    }));
    EXPECT_TRUE(frame->GetCompile()->IsBusy());
    ASSERT_TRUE(WriteFileBytes(release, ""));
    EXPECT_TRUE(WaitFor([frame] { return !frame->GetCompile()->IsBusy(); }));
    EXPECT_TRUE(frame->GetCompile()->GetOutput().Contains("done"));
    EXPECT_EQ(2u, GetDocManager()->GetDocumentsVector().size());
}

TEST(SingleInstance, PeerCheckNeedsTheSameUser)
{
    int pair[2];
    ASSERT_EQ(::socketpair(AF_UNIX, SOCK_STREAM, 0, pair), 0);
    EXPECT_TRUE(IsPeerSameUser(pair[0]));
    ::close(pair[0]);
    ::close(pair[1]);

    int pipe_fds[2];
    ASSERT_EQ(::pipe(pipe_fds), 0);
    EXPECT_FALSE(IsPeerSameUser(pipe_fds[0]));
    ::close(pipe_fds[0]);
    ::close(pipe_fds[1]);
}

} // namespace
