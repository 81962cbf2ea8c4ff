/*
 * Starts the compiler with posix_spawn and follows it until it is reaped. Spawn first calls reset,
 * then builds file actions and attributes through two small wrappers that keep the first error
 * met, and records the pid and a pidfd only when the spawn succeeds. SignalGroup, TryReap and
 * WaitReap act only while the child is started and unreaped. reset kills and reaps a child still
 * running before forgetting it.
 */
#include "compiler/child_process.h"

#include <cerrno>
#include <csignal>
#include <mutex>

#include <fcntl.h>
#include <spawn.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace {

// Holds the file actions and the first error met while building them; once an error is set, later
// results are ignored.
class OrvikSpawnActions {
public:
    OrvikSpawnActions() { m_error = ::posix_spawn_file_actions_init(&m_actions); }
    ~OrvikSpawnActions()
    {
        if (m_error == 0)
            ::posix_spawn_file_actions_destroy(&m_actions);
    }
    OrvikSpawnActions(const OrvikSpawnActions&) = delete;
    OrvikSpawnActions& operator=(const OrvikSpawnActions&) = delete;

    // The first failure sticks; later steps are skipped.
    void Add(int result)
    {
        if (m_error == 0)
            m_error = result;
    }
    posix_spawn_file_actions_t* get() { return &m_actions; }
    int error() const { return m_error; }

private:
    posix_spawn_file_actions_t m_actions{};
    int m_error = 0;
};

// The spawn attributes, with the same first-error rule as the file actions.
class OrvikSpawnAttributes {
public:
    OrvikSpawnAttributes() { m_error = ::posix_spawnattr_init(&m_attributes); }
    ~OrvikSpawnAttributes()
    {
        if (m_error == 0)
            ::posix_spawnattr_destroy(&m_attributes);
    }
    OrvikSpawnAttributes(const OrvikSpawnAttributes&) = delete;
    OrvikSpawnAttributes& operator=(const OrvikSpawnAttributes&) = delete;

    void Add(int result)
    {
        if (m_error == 0)
            m_error = result;
    }
    posix_spawnattr_t* get() { return &m_attributes; }
    int error() const { return m_error; }

private:
    posix_spawnattr_t m_attributes{};
    int m_error = 0;
};

// A descriptor that becomes readable when the process ends; -1 when the build has no pidfd_open or
// the call fails.
int OpenPidFd(pid_t pid)
{
#ifdef SYS_pidfd_open
    return static_cast<int>(::syscall(SYS_pidfd_open, pid, 0));
#else
    (void)pid;
    return -1;
#endif
}

} // namespace

void IgnoreSigpipe()
{
    static std::once_flag once;
    // call_once sets the handler a single time even when several threads make the first call
    // together.
    std::call_once(once, [] { std::signal(SIGPIPE, SIG_IGN); });
}

int OrvikChildProcess::Spawn(const std::vector<std::string>& argv,
                             const std::string& working_folder, int stdin_fd, int output_fd)
{
    reset();
    // An empty vector or an empty program path fails as ENOENT before anything is built; reset has
    // already forgotten any earlier child.
    if (argv.empty() || argv[0].empty())
        return ENOENT;

    OrvikSpawnActions actions;
    // stdin_fd becomes the child's input, and output_fd goes onto both stdout and stderr, so error
    // text and output arrive interleaved in one stream.
    actions.Add(::posix_spawn_file_actions_adddup2(actions.get(), stdin_fd, STDIN_FILENO));
    actions.Add(::posix_spawn_file_actions_adddup2(actions.get(), output_fd, STDOUT_FILENO));
    actions.Add(::posix_spawn_file_actions_adddup2(actions.get(), output_fd, STDERR_FILENO));
    // Descriptors that other parts of the program opened without
    // close-on-exec would otherwise keep pipes and sockets open in the child.
    actions.Add(::posix_spawn_file_actions_addclosefrom_np(actions.get(), STDERR_FILENO + 1));
    // Without a folder the child keeps this process's current folder.
    if (!working_folder.empty())
        actions.Add(::posix_spawn_file_actions_addchdir_np(actions.get(), working_folder.c_str()));
    if (actions.error() != 0)
        return actions.error();

    OrvikSpawnAttributes attributes;
    sigset_t defaults;
    // SIGPIPE is set back to its default in the child, because an ignored disposition survives
    // exec; the mask is emptied so no signal blocked in the calling thread stays blocked in the
    // compiler.
    sigemptyset(&defaults);
    sigaddset(&defaults, SIGPIPE);
    sigset_t mask;
    sigemptyset(&mask);
    attributes.Add(::posix_spawnattr_setsigdefault(attributes.get(), &defaults));
    attributes.Add(::posix_spawnattr_setsigmask(attributes.get(), &mask));
    // Group 0 makes the child's own pid its group id, which the kill(-m_pid) in SignalGroup relies
    // on.
    attributes.Add(::posix_spawnattr_setpgroup(attributes.get(), 0));
    attributes.Add(::posix_spawnattr_setflags(
        attributes.get(), POSIX_SPAWN_SETPGROUP | POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK));
    if (attributes.error() != 0)
        return attributes.error();

    // The pointers borrow argv's strings, which stay alive for the whole posix_spawn call.
    std::vector<char*> args;
    for (const std::string& arg : argv)
        args.push_back(const_cast<char*>(arg.c_str()));
    args.push_back(nullptr);
    pid_t pid = -1;
    // The path is taken as it is, after the change of folder: callers pass
    // an absolute one.
    const int error =
        ::posix_spawn(&pid, argv[0].c_str(), actions.get(), attributes.get(), args.data(), environ);
    if (error != 0)
        return error;
    m_pid = pid;
    m_reaped = false;
    m_exit_code = -1;
    // m_pidfd takes the new descriptor, or -1 when none could be opened.
    m_pidfd.reset(OpenPidFd(pid));
    return 0;
}

void OrvikChildProcess::SignalGroup(int signal)
{
    // A negative pid sends the signal to every process in the group, so processes the compiler
    // started are reached too.
    if (started() && !m_reaped)
        ::kill(-m_pid, signal);
}

bool OrvikChildProcess::TryReap()
{
    if (!started() || m_reaped)
        return m_reaped;
    int status = 0;
    pid_t done;
    do {
        // With WNOHANG the call returns 0 while the child still runs; an interrupted call is
        // retried.
        done = ::waitpid(m_pid, &status, WNOHANG);
    } while (done < 0 && errno == EINTR);
    if (done == 0)
        return false;
    // Any other result, an error included, marks the child reaped so it is never waited for again;
    // a child ended by a signal keeps exit code -1.
    m_reaped = true;
    if (done == m_pid && WIFEXITED(status))
        m_exit_code = WEXITSTATUS(status);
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
    m_reaped = true;
    if (done == m_pid && WIFEXITED(status))
        m_exit_code = WEXITSTATUS(status);
}

void OrvikChildProcess::reset()
{
    if (started() && !m_reaped) {
        // SIGKILL to the group, then a blocking wait, so reset leaves no zombie behind.
        SignalGroup(SIGKILL);
        WaitReap();
    }
    m_pid = -1;
    m_reaped = false;
    m_exit_code = -1;
    m_pidfd.reset();
}
