// The child-process layer with real children: what a child gets (environment,
// descriptors, folder, process group, signals), start failures, a capture
// that times out, a detached child, and a child whose parent is killed
// outright.
#include "platform/child_process.h"

#include "env_guard.h"
#include "support/test_env.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <sstream>
#include <thread>

#include <fcntl.h>
#include <poll.h>
#include <pthread.h>
#include <sys/stat.h>
#include <unistd.h>

using orvik_test::ChildProcesses;
using orvik_test::OrvikEnvGuard;
using orvik_test::ProcessRuns;
using orvik_test::ReadFileBytes;
using orvik_test::ReadLine;
using orvik_test::TestFolder;
using orvik_test::WaitProcessGone;
using orvik_test::WriteFileBytes;
using orvik_test::WriteScript;
using orvik_test::ZombieChildren;

namespace {

std::vector<std::string> Lines(const std::string& text)
{
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

} // namespace

TEST(ChildProcess, EnvironmentIsOursWithUnderscoreNamingTheChild)
{
    // A shell sets "_" to the program it starts: here, this test.
    OrvikEnvGuard underscore("_", std::string("/usr/local/bin/orvik-lum"));
    OrvikEnvGuard kept("ORVIK_CHILD_TEST", std::string("kept = value"));
    const auto run = RunCapturingOutput({"/usr/bin/env"}, 10000);
    ASSERT_TRUE(run.has_value());
    EXPECT_EQ(0, run->exit_code);
    const std::vector<std::string> lines = Lines(run->output);
    EXPECT_EQ(1, std::count_if(lines.begin(), lines.end(),
                               [](const std::string& line) { return line.rfind("_=", 0) == 0; }));
    EXPECT_NE(lines.end(), std::find(lines.begin(), lines.end(), "_=/usr/bin/env"));
    EXPECT_NE(lines.end(), std::find(lines.begin(), lines.end(), "ORVIK_CHILD_TEST=kept = value"));

    // Also without any "_" of ours.
    OrvikEnvGuard none("_", std::nullopt);
    const std::vector<std::string> environment = ChildEnvironment("/opt/nsis/makensis");
    ASSERT_FALSE(environment.empty());
    EXPECT_EQ("_=/opt/nsis/makensis", environment.back());
}

TEST(ChildProcess, ChildGetsItsFolderItsGroupAndNothingElseOfOurs)
{
    const std::string folder = TestFolder() + "/a (work) folder";
    ASSERT_TRUE(WriteFileBytes(folder + "/keep", ""));
    // A descriptor some other part of the program left inheritable, a blocked
    // signal of this thread, and SIGPIPE ignored.
    const orvik_test::StrayDescriptor stray(50);
    ASSERT_TRUE(stray.valid());
    sigset_t usr1;
    sigemptyset(&usr1);
    sigaddset(&usr1, SIGUSR1);
    sigset_t previous;
    ::pthread_sigmask(SIG_BLOCK, &usr1, &previous);
    std::signal(SIGPIPE, SIG_IGN);

    OrvikCaptureOptions options;
    options.working_folder = folder;
    options.with_errors = true;
    const auto run =
        RunCapturingOutput({"/bin/sh", "-c",
                            // What ls inherits is what the shell was given; a list of the
                            // shell's own would race with the pipes it makes.
                            "pwd; echo $$; cut -d' ' -f5 /proc/$$/stat; echo $(ls /proc/self/fd); "
                            "sed -n 's/^Sig\\(Blk\\|Ign\\):[[:space:]]*//p' /proc/$$/status; "
                            "read line || echo end of input; echo to stderr >&2"},
                           10000, options);
    ::pthread_sigmask(SIG_SETMASK, &previous, nullptr);
    ASSERT_TRUE(run.has_value());
    const std::vector<std::string> lines = Lines(run->output);
    ASSERT_EQ(8u, lines.size()) << run->output;
    EXPECT_EQ(folder, lines[0]);
    // Its own process group, named after it.
    EXPECT_EQ(lines[1], lines[2]);
    // 3 is ls reading the folder.
    EXPECT_EQ("0 1 2 3", lines[3]);
    EXPECT_EQ(0ul, std::stoul(lines[4], nullptr, 16)) << "blocked: " << lines[4];
    EXPECT_EQ(0ul, std::stoul(lines[5], nullptr, 16) & (1ul << (SIGPIPE - 1)));
    EXPECT_EQ("end of input", lines[6]);
    EXPECT_EQ("to stderr", lines[7]);
}

TEST(ChildProcess, StartFailuresGiveTheErrorAndLeaveNoChild)
{
    const std::string not_executable = TestFolder() + "/makensis";
    ASSERT_TRUE(WriteFileBytes(not_executable, "#!/bin/sh\n"));
    struct Case {
        std::vector<std::string> argv;
        std::string folder;
        int error;
    };
    const Case cases[] = {
        {{}, "", ENOENT},
        {{""}, "", ENOENT},
        {{"bin/sh"}, "", EINVAL},
        {{"/nonexistent/makensis"}, "", ENOENT},
        {{not_executable}, "", EACCES},
        {{"/bin/true"}, TestFolder() + "/no such folder", ENOENT},
    };
    for (const Case& c : cases) {
        OrvikChildOptions options;
        options.working_folder = c.folder;
        OrvikChildProcess child;
        EXPECT_EQ(c.error, child.Spawn(c.argv, options))
            << (c.argv.empty() ? std::string() : c.argv[0]) << " in " << c.folder;
        EXPECT_FALSE(child.started());
        EXPECT_FALSE(RunCapturingOutput(c.argv, 1000, {c.folder, false}).has_value());
    }
    EXPECT_EQ(0, ZombieChildren());
}

TEST(ChildProcess, ExitStatusAndACaptureThatTimesOutEndingTheGroup)
{
    struct Case {
        const char* script;
        int exit_code; // -1: ended by a signal
        std::size_t output_size;
    };
    const Case cases[] = {
        {"echo out; exit 7", 7, 4},
        {"echo out", 0, 4},
        // Killed is not an exit status, not even 0.
        {"echo out; kill -9 $$", -1, 4},
        // More than is kept: the rest is read away so the child never
        // waits on a full pipe.
        {"head -c 3000000 /dev/zero", 0, 1024 * 1024},
    };
    for (const Case& c : cases) {
        const auto run = RunCapturingOutput({"/bin/sh", "-c", c.script}, 60000);
        ASSERT_TRUE(run.has_value()) << c.script;
        EXPECT_FALSE(run->timed_out) << c.script;
        EXPECT_EQ(c.exit_code, run->exit_code) << c.script;
        EXPECT_EQ(c.output_size, run->output.size()) << c.script;
    }

    // The child's own child shares its group and its output pipe. A machine
    // under load may not start the child within a short limit: then a longer
    // one is tried.
    std::optional<OrvikCapturedRun> hung;
    for (int limit_ms : {500, 3000, 20000}) {
        hung =
            RunCapturingOutput({"/bin/sh", "-c", "sleep 617 & echo $!; exec sleep 618"}, limit_ms);
        ASSERT_TRUE(hung.has_value());
        if (!hung->output.empty())
            break;
    }
    EXPECT_TRUE(hung->timed_out);
    EXPECT_EQ(-1, hung->exit_code);
    ASSERT_FALSE(hung->output.empty());
    const long grandchild = std::stol(hung->output);
    EXPECT_TRUE(WaitProcessGone(grandchild, 30000));
    EXPECT_EQ(0, ZombieChildren());
}

// A program started with a standard descriptor closed gets 0, 1 or 2 back
// for its own pipes: handing them to a child must not overwrite one with
// another.
TEST(ChildProcess, DescriptorsNumberedBelowThreeReachTheRightPlace)
{
    const std::string input = TestFolder() + "/input";
    ASSERT_TRUE(WriteFileBytes(input, "what the child reads\n"));
    int fds[2];
    ASSERT_EQ(0, ::pipe2(fds, O_CLOEXEC));
    OrvikUniqueFd read_end(fds[0]);
    OrvikUniqueFd write_end(fds[1]);
    OrvikUniqueFd file(::open(input.c_str(), O_RDONLY | O_CLOEXEC));
    ASSERT_TRUE(file.valid());
    // Ours are kept aside; the child's input lands on 1 and its output on 0.
    OrvikUniqueFd saved_in(::fcntl(0, F_DUPFD_CLOEXEC, 3));
    OrvikUniqueFd saved_out(::fcntl(1, F_DUPFD_CLOEXEC, 3));
    ASSERT_TRUE(saved_in.valid() && saved_out.valid());
    ::fflush(stdout);
    ASSERT_EQ(0, ::dup2(write_end.get(), 0));
    ASSERT_EQ(1, ::dup2(file.get(), 1));
    OrvikChildOptions options;
    options.stdin_fd = 1;
    options.stdout_fd = 0;
    options.stderr_fd = 0;
    OrvikChildProcess child;
    const int error = child.Spawn({"/bin/sh", "-c", "cat; echo to stderr >&2"}, options);
    ::dup2(saved_in.get(), 0);
    ::dup2(saved_out.get(), 1);
    ASSERT_EQ(0, error);
    write_end.reset();
    child.WaitReap();
    EXPECT_EQ(0, child.exit_code());
    std::string got;
    char buffer[256];
    for (ssize_t count; (count = ::read(read_end.get(), buffer, sizeof buffer)) > 0;)
        got.append(buffer, static_cast<std::size_t>(count));
    EXPECT_EQ("what the child reads\nto stderr\n", got);
}

TEST(ChildProcess, ADetachedChildRunsOnAndIsReaped)
{
    const std::string record = TestFolder() + "/pid";
    ASSERT_TRUE(StartDetached(
        {"/bin/sh", "-c",
         "echo $$ > '" + record + ".part'; mv '" + record + ".part' '" + record + "'; sleep 0.3"}));
    const std::string pid = orvik_test::WaitForFile(record, 30000);
    ASSERT_FALSE(pid.empty());
    EXPECT_TRUE(WaitProcessGone(std::stol(pid), 30000));
    const auto deadline =
        std::chrono::steady_clock::now() + std::chrono::milliseconds(orvik_test::Scaled(30000));
    while (ZombieChildren() > 0 && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_EQ(0, ZombieChildren());
    EXPECT_FALSE(StartDetached({"/nonexistent/xdg-open", "x"}));
}

TEST(ChildProcess, AChildDiesWithAProgramKilledOutright)
{
    struct Case {
        const char* mode;
        bool dies;
    };
    // "stays" shows that the test sees a child that outlives its parent; the
    // group cases look at what the child started in the background, which
    // only the guard of its group takes along.
    const Case cases[] = {
        {"dies", true}, {"stays", false}, {"group-dies", true}, {"group-stays", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode);
        int fds[2];
        ASSERT_EQ(0, ::pipe2(fds, O_CLOEXEC));
        OrvikUniqueFd read_end(fds[0]);
        OrvikUniqueFd write_end(fds[1]);
        OrvikChildOptions options;
        options.stdout_fd = write_end.get();
        OrvikChildProcess program;
        ASSERT_EQ(0, program.Spawn({ORVIK_SPAWN_HELPER_PATH, c.mode}, options));
        write_end.reset();
        const std::string line = ReadLine(read_end.get(), 30000);
        ASSERT_FALSE(line.empty());
        const long child = std::stol(line);
        ASSERT_TRUE(ProcessRuns(child));

        ::kill(program.pid(), SIGKILL);
        program.WaitReap();
        EXPECT_EQ(c.dies, WaitProcessGone(child, c.dies ? 30000 : 500));
        if (ProcessRuns(child))
            ::kill(static_cast<pid_t>(child), SIGKILL);
    }
}

TEST(ChildProcess, TheGuardOfAGroupEndsWithItsChild)
{
    // However the child ends, nothing of ours is left: no guard, no zombie.
    struct Case {
        const char* how;
        std::vector<std::string> argv;
        bool wait;
    };
    const Case cases[] = {
        {"ends by itself", {"/bin/sh", "-c", "exit 3"}, true},
        {"stopped", {"/bin/sleep", "600"}, false},
    };
    ASSERT_EQ(0, ChildProcesses());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.how);
        OrvikChildOptions options;
        options.group_dies_with_program = true;
        OrvikChildProcess child;
        ASSERT_EQ(0, child.Spawn(c.argv, options));
        EXPECT_EQ(2, ChildProcesses());
        if (c.wait) {
            child.WaitReap();
            EXPECT_EQ(3, child.exit_code());
        } else {
            child.reset();
        }
        EXPECT_EQ(0, ChildProcesses());
    }
}
