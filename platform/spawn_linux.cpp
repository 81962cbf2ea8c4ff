/*
 * Starts child programs by absolute path with posix_spawn, never through a shell. OrvikSpawnSetup
 * builds the spawn's file actions and attributes: standard input from /dev/null, optionally
 * standard output into a pipe with error on /dev/null, SIGPIPE at its default, no blocked signals,
 * and a new process group. RunCapturingOutput reads the pipe and then polls for the exit under one
 * deadline, killing the whole group once it passes. StartDetached spawns with our output and reaps
 * the child on a detached thread.
 */
#include "platform/spawn_linux.h"

#include <cerrno>
#include <chrono>
#include <csignal>
#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

// Handed to posix_spawn so the child inherits this process's environment.
extern char** environ;

namespace {

// Checked before each append, so output can pass this by one read: at 1048575 bytes a 4096-byte
// read still lands, giving 1052671.
constexpr std::size_t kMaxCapturedOutput = 1024 * 1024;

class OrvikFd {
public:
    OrvikFd() = default;
    explicit OrvikFd(int fd) : m_fd(fd) {}
    ~OrvikFd() { reset(); }
    OrvikFd(const OrvikFd&) = delete;
    OrvikFd& operator=(const OrvikFd&) = delete;

    int get() const { return m_fd; }
    void reset(int fd = -1)
    {
        if (m_fd >= 0)
            ::close(m_fd);
        m_fd = fd;
    }

private:
    int m_fd = -1;
};

// Each init result is recorded so the destructor destroys only what was set up, and Prepare
// refuses to run on a failed init.
class OrvikSpawnSetup {
public:
    OrvikSpawnSetup()
    {
        m_actions_ok = ::posix_spawn_file_actions_init(&m_actions) == 0;
        m_attributes_ok = ::posix_spawnattr_init(&m_attributes) == 0;
    }
    ~OrvikSpawnSetup()
    {
        if (m_actions_ok)
            ::posix_spawn_file_actions_destroy(&m_actions);
        if (m_attributes_ok)
            ::posix_spawnattr_destroy(&m_attributes);
    }
    OrvikSpawnSetup(const OrvikSpawnSetup&) = delete;
    OrvikSpawnSetup& operator=(const OrvikSpawnSetup&) = delete;

    // stdout_fd < 0 leaves standard output and error to the child as ours are.
    bool Prepare(int stdout_fd)
    {
        if (!m_actions_ok || !m_attributes_ok)
            return false;
        bool ok = ::posix_spawn_file_actions_addopen(&m_actions, 0, "/dev/null", O_RDONLY, 0) == 0;
        if (stdout_fd >= 0) {
            // The duplicate on descriptor 1 survives exec even though the pipe is close-on-exec;
            // the original descriptor closes.
            ok = ok && ::posix_spawn_file_actions_adddup2(&m_actions, stdout_fd, 1) == 0;
            ok = ok &&
                 ::posix_spawn_file_actions_addopen(&m_actions, 2, "/dev/null", O_WRONLY, 0) == 0;
        }
        sigset_t defaults;
        sigemptyset(&defaults);
        sigaddset(&defaults, SIGPIPE);
        sigset_t mask;
        sigemptyset(&mask);
        ok = ok && ::posix_spawnattr_setsigdefault(&m_attributes, &defaults) == 0;
        ok = ok && ::posix_spawnattr_setsigmask(&m_attributes, &mask) == 0;
        // Group id 0 makes the child lead a new group whose id is its pid, which is what
        // kill(-pid, ...) later reaches.
        ok = ok && ::posix_spawnattr_setpgroup(&m_attributes, 0) == 0;
        ok = ok && ::posix_spawnattr_setflags(&m_attributes, POSIX_SPAWN_SETPGROUP |
                                                                 POSIX_SPAWN_SETSIGDEF |
                                                                 POSIX_SPAWN_SETSIGMASK) == 0;
        return ok;
    }

    pid_t Spawn(const std::vector<std::string>& argv)
    {
        // posix_spawn does no PATH search, so an empty or relative argv[0] is refused before
        // spawning.
        if (argv.empty() || argv[0].empty() || argv[0][0] != '/')
            return -1;
        std::vector<char*> args;
        for (const std::string& arg : argv)
            args.push_back(const_cast<char*>(arg.c_str()));
        args.push_back(nullptr);
        pid_t pid = -1;
        // posix_spawn returns an error number rather than setting errno; any nonzero result means
        // no child.
        if (::posix_spawn(&pid, argv[0].c_str(), &m_actions, &m_attributes, args.data(), environ) !=
            0)
            return -1;
        return pid;
    }

private:
    posix_spawn_file_actions_t m_actions{};
    posix_spawnattr_t m_attributes{};
    bool m_actions_ok = false;
    bool m_attributes_ok = false;
};

int WaitBlocking(pid_t pid)
{
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0) {
        if (errno != EINTR)
            return -1;
    }
    return status;
}

int ExitCode(int status)
{
    // -1 both for a failed wait (status -1) and for a child ended by a signal.
    return status >= 0 && WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

} // namespace

std::optional<OrvikCapturedRun> RunCapturingOutput(const std::vector<std::string>& argv,
                                                   int timeout_ms)
{
    int fds[2];
    if (::pipe2(fds, O_CLOEXEC) != 0)
        return std::nullopt;
    OrvikFd read_end(fds[0]);
    OrvikFd write_end(fds[1]);

    OrvikSpawnSetup setup;
    if (!setup.Prepare(write_end.get()))
        return std::nullopt;
    const pid_t pid = setup.Spawn(argv);
    if (pid < 0)
        return std::nullopt;
    // Without closing our copy, read would never see end of file and the loop would run to the
    // deadline.
    write_end.reset();

    using Clock = std::chrono::steady_clock;
    // A timeout_ms of 0 or less gives 0 on the first check, so the run is marked timed out before
    // any read and the child is killed.
    const Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(timeout_ms);
    auto remaining_ms = [&deadline]() {
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
        return left.count() > 0 ? static_cast<int>(left.count()) : 0;
    };

    OrvikCapturedRun run;
    char buffer[4096];
    for (;;) {
        const int wait_ms = remaining_ms();
        if (wait_ms == 0) {
            run.timed_out = true;
            break;
        }
        pollfd poll_fd{read_end.get(), POLLIN, 0};
        const int ready = ::poll(&poll_fd, 1, wait_ms);
        if (ready < 0 && errno == EINTR)
            continue;
        if (ready < 0)
            break;
        if (ready == 0)
            continue; // the deadline check above ends the loop
        const ssize_t count = ::read(read_end.get(), buffer, sizeof buffer);
        if (count < 0 && errno == EINTR)
            continue;
        if (count <= 0)
            break;
        // Keep draining past the cap so the child never blocks on a full pipe.
        if (run.output.size() < kMaxCapturedOutput)
            run.output.append(buffer, static_cast<std::size_t>(count));
    }
    read_end.reset();

    // A child that closed its output may still be running.
    int status = -1;
    // WNOHANG polling keeps the reading loop's deadline; a blocking wait could not time out.
    while (!run.timed_out) {
        const pid_t done = ::waitpid(pid, &status, WNOHANG);
        if (done == pid)
            break;
        if (done < 0 && errno != EINTR) {
            status = -1;
            break;
        }
        if (remaining_ms() == 0) {
            run.timed_out = true;
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    if (run.timed_out) {
        ::kill(-pid, SIGKILL);
        WaitBlocking(pid);
        return run;
    }
    run.exit_code = ExitCode(status);
    return run;
}

bool StartDetached(const std::vector<std::string>& argv)
{
    OrvikSpawnSetup setup;
    if (!setup.Prepare(-1))
        return false;
    const pid_t pid = setup.Spawn(argv);
    if (pid < 0)
        return false;
    // The thread owns only the pid, copied in, and reaps the child so it does not linger as a
    // zombie.
    std::thread([pid]() { WaitBlocking(pid); }).detach();
    return true;
}
