// The program binary started as a person starts it, in a process of its own
// on the test's display and with the test's XDG folders, and its windows as
// the window manager sees them.
#pragma once

#include <sys/types.h>

#include <optional>
#include <source_location>
#include <string>
#include <vector>

namespace orvik_test {

// Waits until the window of this title of the program running as that
// process shows the program's icon, which the program sets once its
// start-up work is over: keys typed sooner may come before the start has
// put the keyboard where it belongs, and go elsewhere.
bool WaitForStartUpEnd(long pid, const std::string& title, int timeout_ms = 60000,
                       std::source_location where = std::source_location::current());

// Waits until a menu of the program running as that process is open (a
// menu of its menu bar, a popup menu), so that keys pressed next go to it.
bool WaitForMenu(long pid, int timeout_ms = 60000,
                 std::source_location where = std::source_location::current());

class ProgramProcess {
public:
    // Starts ORVIK_PROGRAM_PATH with the arguments in the folder; standard
    // error goes to a file of the test's. With a shell set-up, a shell runs
    // it first and then execs the program (as `trap '' HUP; exec ...`).
    explicit ProgramProcess(const std::vector<std::string>& args,
                            const std::string& folder = std::string(),
                            const std::string& shell_setup = std::string());
    // Kills and reaps the process when the test left it running.
    ~ProgramProcess();
    ProgramProcess(const ProgramProcess&) = delete;
    ProgramProcess& operator=(const ProgramProcess&) = delete;

    bool Started() const { return m_pid > 0; }
    pid_t Pid() const { return m_pid; }
    // Runs the event loop (this process may be the instance it talks to)
    // until the process ends; its exit status, or nothing when it did not
    // end in time or was killed by a signal.
    std::optional<int> WaitForExit(int timeout_ms = 60000,
                                   std::source_location where = std::source_location::current());
    // The signal that ended it, once WaitForExit saw it end by one; else 0.
    int EndSignal() const { return m_end_signal; }
    // Sends it a signal; false once it has ended.
    bool Signal(int signal) const;
    // What it wrote on standard error so far.
    std::string Stderr() const;

    // Titles of its top-level windows that the window manager lists, in
    // stacking order of creation.
    std::vector<std::string> WindowTitles() const;
    // Waits until it shows a window with this title.
    bool WaitForWindow(const std::string& title, int timeout_ms = 60000,
                       std::source_location where = std::source_location::current()) const;
    // Waits until its window of this title shows the program's icon (see
    // the function of that name above).
    bool WaitForStartUpEnd(const std::string& title, int timeout_ms = 60000,
                           std::source_location where = std::source_location::current()) const
    {
        return orvik_test::WaitForStartUpEnd(m_pid, title, timeout_ms, where);
    }
    // Waits until one of its menus is open (see WaitForMenu above).
    bool WaitForMenu(int timeout_ms = 60000,
                     std::source_location where = std::source_location::current()) const;
    // Whether the window manager's active window is one of its windows.
    bool IsActive() const;
    // Whether the active window is its newest one: a dialog it just showed
    // has the keyboard.
    bool NewestIsActive() const;
    // Waits until it is.
    bool WaitUntilActive(int timeout_ms = 60000,
                         std::source_location where = std::source_location::current()) const;
    // Asks the window manager to close its newest window of that title (a
    // dialog before the frame it belongs to), as the window's close box
    // does; false when there is none.
    bool RequestClose(const std::string& title) const;

private:
    pid_t m_pid = -1;
    int m_end_signal = 0;
    std::string m_stderr_path;
};

} // namespace orvik_test
