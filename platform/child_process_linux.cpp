#include "platform/child_process.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstring>
#include <mutex>
#include <thread>

#include <fcntl.h>
#include <poll.h>
#include <pthread.h>
#include <sys/prctl.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace {

using OrvikClock = std::chrono::steady_clock;

constexpr std::size_t kMaxCapturedOutput = 1024 * 1024;
// Without a pidfd the child's end is looked for this often.
constexpr int kReapPollMs = 5;

int OpenPidFd(pid_t pid)
{
#ifdef SYS_pidfd_open
    return static_cast<int>(::syscall(SYS_pidfd_open, pid, 0));
#else
    (void)pid;
    return -1;
#endif
}

int RemainingMs(OrvikClock::time_point deadline)
{
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - OrvikClock::now());
    return left.count() > 0 ? static_cast<int>(left.count()) : 0;
}

// Everything the child needs, made before the fork: between vfork and exec
// the child shares our memory, so it may only make system calls.
struct OrvikExecPlan {
    std::vector<char*> argv;
    std::vector<std::string> environment;
    std::vector<char*> envp;
    int sources[3] = {kChildNull, kChildNull, kChildNull}; // for descriptors 0, 1, 2
    const char* folder = nullptr;
    bool dies_with_parent = true;
    pid_t parent = -1;
    pid_t group = 0;              // the process group to join; 0 for one of its own
    bool signals_blocked = false; // the program starts with every signal blocked
};

[[noreturn]] void ExecChild(const OrvikExecPlan& plan, volatile int* error)
{
    if (plan.dies_with_parent) {
        if (::prctl(PR_SET_PDEATHSIG, SIGKILL) != 0) {
            *error = errno;
            ::_exit(127);
        }
        // The program may have ended before the signal was armed.
        if (::getppid() != plan.parent)
            ::_exit(127);
    }
    if (::setpgid(0, plan.group) != 0) {
        *error = errno;
        ::_exit(127);
    }
    // Our handlers must not run in the child while it shares our memory;
    // exec would reset them anyway. SIGPIPE and SIGXFSZ, which we ignore,
    // go back to their defaults.
    for (int sig = 1; sig < NSIG; ++sig) {
        struct sigaction current {};
        if (::sigaction(sig, nullptr, &current) != 0)
            continue;
        const bool handled = (current.sa_flags & SA_SIGINFO) != 0 ||
                             (current.sa_handler != SIG_IGN && current.sa_handler != SIG_DFL);
        if (handled || sig == SIGPIPE || sig == SIGXFSZ) {
            struct sigaction fallback {};
            fallback.sa_handler = SIG_DFL;
            ::sigaction(sig, &fallback, nullptr);
        }
    }
    for (int target = 0; target < 3; ++target) {
        // The sources are 3 or above (see Spawn), so no dup2 overwrites
        // another's source, and each clears close-on-exec on its copy.
        if (plan.sources[target] != kChildInherit &&
            ::dup2(plan.sources[target], target) != target) {
            *error = errno;
            ::_exit(127);
        }
    }
    if (plan.folder && ::chdir(plan.folder) != 0) {
        *error = errno;
        ::_exit(127);
    }
    // Descriptors that other parts of the program opened without
    // close-on-exec would keep pipes and sockets open in the child.
    ::closefrom(3);
    if (!plan.signals_blocked) {
        sigset_t none;
        sigemptyset(&none);
        ::sigprocmask(SIG_SETMASK, &none, nullptr);
    }
    ::execve(plan.argv[0], plan.argv.data(), plan.envp.data());
    *error = errno;
    ::_exit(127);
}

// Every signal blocked on this thread while it lives: a child forked now
// takes no signal with our handlers before it has reset or dropped them.
class OrvikSignalsBlocked {
public:
    OrvikSignalsBlocked()
    {
        sigset_t all;
        sigfillset(&all);
        ::pthread_sigmask(SIG_SETMASK, &all, &m_previous);
    }
    ~OrvikSignalsBlocked() { ::pthread_sigmask(SIG_SETMASK, &m_previous, nullptr); }
    OrvikSignalsBlocked(const OrvikSignalsBlocked&) = delete;
    OrvikSignalsBlocked& operator=(const OrvikSignalsBlocked&) = delete;

private:
    sigset_t m_previous;
};

// Out of line, so that nothing of the caller's frame lives across vfork.
[[gnu::noinline]] pid_t ForkAndExec(const OrvikExecPlan& plan, volatile int* error)
{
    pid_t pid;
    {
        // The child unblocks what it needs just before exec.
        const OrvikSignalsBlocked blocked;
        pid = ::vfork();
        if (pid == 0)
            ExecChild(plan, error);
        if (pid < 0)
            *error = errno;
    }
    return pid;
}

// The guard of a child's process group: a small shell started before the
// child, so the group is the guard's, and the child joins it; no moment
// exists in which the child runs unguarded. It waits until the program ends
// (its input is a pipe whose write end the program alone holds) and then
// kills the whole group. It starts with every signal blocked and ignores
// those it could be sent, so only SIGKILL ends it. Started with vfork and
// exec rather than as a copy of the program: copying a large program's
// memory maps stalls it, and every page it writes afterwards would be copied
// again while the guard lives.
constexpr char kGuardScript[] =
    "trap '' HUP INT QUIT TERM USR1 USR2 ALRM PIPE; read -r _; kill -9 0";

// The program writes to pipes whose reader may be gone; it wants EPIPE, not
// to be ended by SIGPIPE.
void IgnoreSigpipe()
{
    static std::once_flag once;
    std::call_once(once, [] { std::signal(SIGPIPE, SIG_IGN); });
}

} // namespace

std::string StartFailureReason(const std::string& program, int error)
{
    // The kernel reports a missing interpreter as the script missing.
    if (error == ENOENT && ::access(program.c_str(), F_OK) == 0) {
        char head[256] = {};
        const int fd = ::open(program.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
        const ssize_t count = fd >= 0 ? ::read(fd, head, sizeof head - 1) : -1;
        if (fd >= 0)
            ::close(fd);
        if (count > 2 && head[0] == '#' && head[1] == '!') {
            std::string interpreter(head + 2, static_cast<std::size_t>(count - 2));
            interpreter = interpreter.substr(0, interpreter.find_first_of("\r\n"));
            const std::size_t first = interpreter.find_first_not_of(" \t");
            interpreter = first == std::string::npos ? std::string() : interpreter.substr(first);
            interpreter = interpreter.substr(0, interpreter.find_first_of(" \t"));
            return "bad interpreter \"" + interpreter + "\": " + std::strerror(error);
        }
    }
    return std::strerror(error);
}

std::string SignalDescription(int signal)
{
    const char* abbreviation = ::sigabbrev_np(signal);
    const char* description = ::strsignal(signal);
    std::string text =
        abbreviation ? std::string("SIG") + abbreviation : "signal " + std::to_string(signal);
    if (description)
        text += std::string(" (") + description + ")";
    return text;
}

std::vector<std::string> ChildEnvironment(const std::string& program)
{
    std::vector<std::string> environment;
    for (char** entry = environ; entry && *entry; ++entry) {
        if (std::strncmp(*entry, "_=", 2) != 0)
            environment.emplace_back(*entry);
    }
    environment.push_back("_=" + program);
    return environment;
}

int OrvikChildProcess::Spawn(const std::vector<std::string>& argv, const OrvikChildOptions& options)
{
    reset();
    if (argv.empty() || argv[0].empty())
        return ENOENT;
    // The working folder changes before exec: a relative path would name
    // another program there.
    if (argv[0][0] != '/')
        return EINVAL;
    IgnoreSigpipe();

    OrvikExecPlan plan;
    for (const std::string& arg : argv)
        plan.argv.push_back(const_cast<char*>(arg.c_str()));
    plan.argv.push_back(nullptr);
    plan.environment = ChildEnvironment(argv[0]);
    for (std::string& entry : plan.environment)
        plan.envp.push_back(entry.data());
    plan.envp.push_back(nullptr);
    plan.folder = options.working_folder.empty() ? nullptr : options.working_folder.c_str();
    plan.dies_with_parent = options.dies_with_parent;
    plan.parent = ::getpid();

    // Sources below 3 (a program started with a standard descriptor closed
    // hands those numbers out again) are moved up out of the child's way.
    OrvikUniqueFd null_device;
    OrvikUniqueFd moved[3];
    const int given[3] = {options.stdin_fd, options.stdout_fd, options.stderr_fd};
    for (int target = 0; target < 3; ++target) {
        int source = given[target];
        if (source == kChildNull) {
            if (!null_device.valid()) {
                null_device.reset(::open("/dev/null", O_RDWR | O_CLOEXEC));
                if (!null_device.valid())
                    return errno;
            }
            source = null_device.get();
        }
        if (source >= 0 && source < 3) {
            moved[target].reset(::fcntl(source, F_DUPFD_CLOEXEC, 3));
            if (!moved[target].valid())
                return errno;
            source = moved[target].get();
        }
        plan.sources[target] = source;
    }

    // Without its guard the child is not started: the promise that nothing
    // of it outlives the program would not hold.
    if (options.group_dies_with_program) {
        if (const int guard_error = StartGuard(); guard_error != 0)
            return guard_error;
        plan.group = m_guard;
    }

    volatile int child_error = 0;
    const pid_t pid = ForkAndExec(plan, &child_error);
    if (pid >= 0 && child_error != 0) {
        int status = 0;
        while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
        }
    }
    if (pid < 0 || child_error != 0) {
        EndGuard();
        return child_error;
    }
    m_pid = pid;
    m_group = plan.group != 0 ? plan.group : pid;
    m_reaped = false;
    m_exit_code = -1;
    m_term_signal = 0;
    m_pidfd.reset(OpenPidFd(pid));
    return 0;
}

int OrvikChildProcess::StartGuard()
{
    int fds[2];
    if (::pipe2(fds, O_CLOEXEC) != 0)
        return errno;
    OrvikUniqueFd read_end(fds[0]);
    m_guard_pipe.reset(fds[1]);
    OrvikUniqueFd null_device(::open("/dev/null", O_RDWR | O_CLOEXEC));
    // Out of the way of the descriptors they are given as, as in Spawn.
    for (OrvikUniqueFd* fd : {&read_end, &null_device}) {
        if (fd->valid() && fd->get() < 3)
            fd->reset(::fcntl(fd->get(), F_DUPFD_CLOEXEC, 3));
        if (!fd->valid()) {
            const int error = errno;
            m_guard_pipe.reset();
            return error;
        }
    }
    OrvikExecPlan plan;
    plan.argv = {const_cast<char*>("/bin/sh"), const_cast<char*>("-c"),
                 const_cast<char*>(kGuardScript), nullptr};
    plan.envp = {nullptr};
    plan.sources[0] = read_end.get();
    plan.sources[1] = null_device.get();
    plan.sources[2] = null_device.get();
    // It must outlive the program to take the group along.
    plan.dies_with_parent = false;
    plan.signals_blocked = true;
    volatile int guard_error = 0;
    const pid_t guard = ForkAndExec(plan, &guard_error);
    if (guard >= 0 && guard_error != 0) {
        while (::waitpid(guard, nullptr, 0) < 0 && errno == EINTR) {
        }
    }
    if (guard < 0 || guard_error != 0) {
        m_guard_pipe.reset();
        return guard_error;
    }
    m_guard = guard;
    return 0;
}

void OrvikChildProcess::EndGuard()
{
    if (m_guard <= 0)
        return;
    // Still unreaped, so the id is the guard's.
    ::kill(m_guard, SIGKILL);
    while (::waitpid(m_guard, nullptr, 0) < 0 && errno == EINTR) {
    }
    m_guard = -1;
    m_guard_pipe.reset();
}

void OrvikChildProcess::SignalGroup(int signal)
{
    if (started() && !m_reaped)
        ::kill(-m_group, signal);
}

void OrvikChildProcess::Reaped(int status)
{
    m_reaped = true;
    m_exit_code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    m_term_signal = WIFSIGNALED(status) ? WTERMSIG(status) : 0;
    EndGuard();
}

bool OrvikChildProcess::TryReap()
{
    if (!started() || m_reaped)
        return m_reaped;
    int status = 0;
    pid_t done;
    do {
        done = ::waitpid(m_pid, &status, WNOHANG);
    } while (done < 0 && errno == EINTR);
    if (done == 0)
        return false;
    if (done == m_pid) {
        Reaped(status);
    } else {
        m_reaped = true; // not ours to wait for any more (ECHILD)
        EndGuard();
    }
    return true;
}

void OrvikChildProcess::WaitReap()
{
    if (!started() || m_reaped)
        return;
    int status = 0;
    pid_t done;
    do {
        done = ::waitpid(m_pid, &status, 0);
    } while (done < 0 && errno == EINTR);
    if (done == m_pid) {
        Reaped(status);
    } else {
        m_reaped = true;
        EndGuard();
    }
}

bool OrvikChildProcess::WaitReapFor(int timeout_ms)
{
    const OrvikClock::time_point deadline =
        OrvikClock::now() + std::chrono::milliseconds(timeout_ms);
    while (!TryReap()) {
        const int left = RemainingMs(deadline);
        if (left == 0)
            return false;
        if (m_pidfd.valid()) {
            pollfd end{m_pidfd.get(), POLLIN, 0};
            ::poll(&end, 1, left);
        } else {
            std::this_thread::sleep_for(std::chrono::milliseconds(std::min(left, kReapPollMs)));
        }
    }
    return true;
}

void OrvikChildProcess::Detach()
{
    EndGuard();
    if (started() && !m_reaped) {
        const pid_t pid = m_pid;
        std::thread([pid] {
            int status = 0;
            while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
            }
        }).detach();
    }
    m_pid = -1;
    m_group = -1;
    m_reaped = false;
    m_exit_code = -1;
    m_term_signal = 0;
    m_pidfd.reset();
}

void OrvikChildProcess::reset()
{
    if (started() && !m_reaped) {
        SignalGroup(SIGKILL);
        WaitReap();
    }
    EndGuard();
    m_pid = -1;
    m_group = -1;
    m_reaped = false;
    m_exit_code = -1;
    m_term_signal = 0;
    m_pidfd.reset();
}

std::optional<OrvikCapturedRun> RunCapturingOutput(const std::vector<std::string>& argv,
                                                   int timeout_ms)
{
    return RunCapturingOutput(argv, timeout_ms, OrvikCaptureOptions());
}

std::optional<OrvikCapturedRun> RunCapturingOutput(const std::vector<std::string>& argv,
                                                   int timeout_ms,
                                                   const OrvikCaptureOptions& options)
{
    int fds[2];
    if (::pipe2(fds, O_CLOEXEC) != 0)
        return std::nullopt;
    OrvikUniqueFd read_end(fds[0]);
    OrvikUniqueFd write_end(fds[1]);

    OrvikChildOptions child_options;
    child_options.stdout_fd = write_end.get();
    child_options.stderr_fd = options.with_errors ? write_end.get() : kChildNull;
    child_options.working_folder = options.working_folder;
    OrvikChildProcess child;
    if (child.Spawn(argv, child_options) != 0)
        return std::nullopt;
    write_end.reset();

    const OrvikClock::time_point deadline =
        OrvikClock::now() + std::chrono::milliseconds(timeout_ms);
    OrvikCapturedRun run;
    char buffer[4096];
    for (;;) {
        const int wait_ms = RemainingMs(deadline);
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
    if (!run.timed_out && !child.WaitReapFor(RemainingMs(deadline)))
        run.timed_out = true;
    if (run.timed_out) {
        child.reset();
        return run;
    }
    run.exit_code = child.exit_code();
    return run;
}

bool StartDetached(const std::vector<std::string>& argv)
{
    return StartDetached(argv, 0) != OrvikDetachedStart::NotStarted;
}

OrvikDetachedStart StartDetached(const std::vector<std::string>& argv, int watch_ms)
{
    OrvikChildOptions options;
    options.stdout_fd = kChildInherit;
    options.stderr_fd = kChildInherit;
    // What the user opened stays open when the program ends.
    options.dies_with_parent = false;
    OrvikChildProcess child;
    if (child.Spawn(argv, options) != 0)
        return OrvikDetachedStart::NotStarted;
    if (watch_ms > 0 && child.WaitReapFor(watch_ms))
        return child.exit_code() == 0 ? OrvikDetachedStart::Succeeded : OrvikDetachedStart::Failed;
    child.Detach();
    return OrvikDetachedStart::RunsOn;
}
