// Child processes, one way for the whole program: the compiler, the probes
// that ask makensis and xdg-mime, and the desktop launcher all start theirs
// here. A child is always run from an argument vector (never a shell) whose
// first word is an absolute path, and it gets:
// - the program's environment with "_" set to that path, as a shell sets it
//   (makensis takes its own path from "_" for !makensis);
// - only the descriptors it is given: 0, 1 and 2, nothing else of ours;
// - a process group of its own, so a stop reaches what it started;
// - SIGPIPE at its default and no blocked signal;
// - optionally the parent-death signal: it is killed when the thread that
//   started it ends, also when the program is killed outright.
#pragma once

#include "platform/unique_fd.h"

#include <optional>
#include <string>
#include <vector>

#include <sys/types.h>

// A standard descriptor of the child: /dev/null, ours as it is, or a
// descriptor the caller owns (duplicated into the child).
inline constexpr int kChildNull = -1;
inline constexpr int kChildInherit = -2;

struct OrvikChildOptions {
    int stdin_fd = kChildNull;
    int stdout_fd = kChildNull;
    int stderr_fd = kChildNull;
    std::string working_folder; // "" keeps the program's
    // Only for a child that the starting thread outlives or waits for: the
    // kernel sends the signal when that thread ends, not only the program.
    bool dies_with_parent = true;
};

class OrvikChildProcess {
public:
    OrvikChildProcess() = default;
    ~OrvikChildProcess() { reset(); }
    OrvikChildProcess(const OrvikChildProcess&) = delete;
    OrvikChildProcess& operator=(const OrvikChildProcess&) = delete;

    // Returns 0 or the error number of the failed step (exec included).
    int Spawn(const std::vector<std::string>& argv, const OrvikChildOptions& options);

    bool started() const { return m_pid > 0; }
    pid_t pid() const { return m_pid; }
    bool reaped() const { return m_reaped; }
    // Readable once the child has ended; -1 where the kernel has no pidfd.
    int end_fd() const { return m_pidfd.get(); }

    // Signals the whole process group, only while the child is unreaped (its
    // id cannot have been reused until then).
    void SignalGroup(int signal);
    // Reaps the child if it has ended; true once it is reaped.
    bool TryReap();
    void WaitReap();
    // Waits at most timeout_ms for the child to end and reaps it; true once
    // it is reaped.
    bool WaitReapFor(int timeout_ms);
    // The exit status of a child that exited by itself; -1 otherwise.
    int exit_code() const { return m_exit_code; }
    // The signal that ended the child; 0 when it exited by itself.
    int term_signal() const { return m_term_signal; }

    // Lets a running child go on by itself; a background thread reaps it.
    void Detach();
    // Kills a child still running with its group and reaps it, then forgets it.
    void reset();

private:
    void Reaped(int status);

    pid_t m_pid = -1;
    bool m_reaped = false;
    int m_exit_code = -1;
    int m_term_signal = 0;
    OrvikUniqueFd m_pidfd;
};

// Why the program could not be started, as a shell would say it: the
// system's text for the error, and for a script whose interpreter line
// names a missing program, that program.
std::string StartFailureReason(const std::string& program, int error);

// A signal's name and description, e.g. "SIGKILL (Killed)".
std::string SignalDescription(int signal);

// The environment a child gets: ours, with "_" naming the program it runs.
std::vector<std::string> ChildEnvironment(const std::string& program);

struct OrvikCapturedRun {
    int exit_code = -1; // -1 when the child did not exit on its own
    bool timed_out = false;
    std::string output; // standard output, cut off at a sane size
};

struct OrvikCaptureOptions {
    std::string working_folder; // "" keeps the program's
    bool with_errors = false;   // standard error joins the output, as 2>&1 does
};

// Runs the program argv[0] (an absolute path) with standard input and error
// on /dev/null and waits at most timeout_ms; a child still running then is
// killed with its process group. nullopt when it could not be started.
std::optional<OrvikCapturedRun> RunCapturingOutput(const std::vector<std::string>& argv,
                                                   int timeout_ms);
std::optional<OrvikCapturedRun> RunCapturingOutput(const std::vector<std::string>& argv,
                                                   int timeout_ms,
                                                   const OrvikCaptureOptions& options);

// Starts the program argv[0] (an absolute path) without waiting for it, with
// our standard output and error; it outlives the program. true when it was
// started.
bool StartDetached(const std::vector<std::string>& argv);
