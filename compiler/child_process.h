// The compiler's process: started from an argument vector (never a shell),
// in a process group of its own, in a working folder of its own. Its owner
// reaps it; one still running when the owner lets go is killed with its
// group, so no child outlives the program unreaped.
#pragma once

#include "platform/unique_fd.h"

#include <string>
#include <vector>

#include <sys/types.h>

class OrvikChildProcess {
public:
    OrvikChildProcess() = default;
    ~OrvikChildProcess() { reset(); }
    OrvikChildProcess(const OrvikChildProcess&) = delete;
    OrvikChildProcess& operator=(const OrvikChildProcess&) = delete;

    // argv[0] is the program's path. The child gets stdin_fd as its standard
    // input and output_fd as its standard output and error, SIGPIPE at its
    // default and no other descriptor of ours. Returns 0 or the error number.
    int Spawn(const std::vector<std::string>& argv, const std::string& working_folder, int stdin_fd,
              int output_fd);

    bool started() const { return m_pid > 0; }
    bool reaped() const { return m_reaped; }
    // Readable once the child has ended; -1 where the kernel has no pidfd.
    int end_fd() const { return m_pidfd.get(); }

    // Signals the whole process group, only while the child is unreaped (its
    // id cannot have been reused until then).
    void SignalGroup(int signal);
    // Reaps the child if it has ended; true once it is reaped.
    bool TryReap();
    void WaitReap();
    // The exit status of a child that exited by itself; -1 otherwise.
    int exit_code() const { return m_exit_code; }

    // Kills and reaps a child still running, then forgets it.
    void reset();

private:
    pid_t m_pid = -1;
    bool m_reaped = false;
    int m_exit_code = -1;
    OrvikUniqueFd m_pidfd;
};

// The program writes to pipes whose reader may be gone; it wants EPIPE, not
// to be ended by SIGPIPE. Safe to call any number of times.
void IgnoreSigpipe();
