/*
 * Starts the program binary with posix_spawn and watches it through the window manager's
 * properties on the display. Each query opens its own display connection through OrvikDisplay,
 * which closes it at scope end. Windows of the process come from _NET_CLIENT_LIST filtered by
 * _NET_WM_PID, with titles from _NET_WM_NAME. Every wait polls through WaitUntil and pumps the
 * test's own events between tries. The child is reaped either by WaitForExit or by the destructor,
 * which kills it first.
 */
#include "support/program_process.h"

#include "support/gui_test.h"
#include "support/test_env.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

// The test's own environment, copied into the child's in the constructor.
extern char** environ;

namespace orvik_test {
namespace {

// Counts processes started in this test process, so that each gets its own standard error file:
// the second start writes to program-stderr-2.
int g_runs = 0;

// One connection to the display for the queries of a call.
class OrvikDisplay {
public:
    // XOpenDisplay with nullptr uses the DISPLAY variable and may fail; every caller checks get()
    // before querying.
    OrvikDisplay() : m_display(XOpenDisplay(nullptr)) {}
    ~OrvikDisplay()
    {
        if (m_display)
            XCloseDisplay(m_display);
    }
    OrvikDisplay(const OrvikDisplay&) = delete;
    OrvikDisplay& operator=(const OrvikDisplay&) = delete;
    Display* get() const { return m_display; }

private:
    Display* m_display;
};

// Reads up to 1 << 16 items of the named property, requesting `type`; the result is empty when the
// call fails or returns no data. The reported format is passed out when `format` is given.
std::vector<unsigned char> Property(Display* display, Window window, const char* name, Atom type,
                                    int* format = nullptr)
{
    Atom actual = None;
    int actual_format = 0;
    unsigned long count = 0;
    unsigned long after = 0;
    unsigned char* data = nullptr;
    std::vector<unsigned char> bytes;
    if (XGetWindowProperty(display, window, XInternAtom(display, name, False), 0, 1 << 16, False,
                           type, &actual, &actual_format, &count, &after, &data) == Success &&
        data) {
        // Xlib hands back format-32 items as longs, so each item takes sizeof(long) bytes: three
        // items take 24 bytes on a 64-bit system. Formats 8 and 16 take 1 and 2 bytes.
        const std::size_t unit = actual_format == 32 ? sizeof(long) : actual_format / 8;
        bytes.assign(data, data + count * unit);
        XFree(data);
    }
    if (format)
        *format = actual_format;
    return bytes;
}

std::vector<Window> ClientWindows(Display* display)
{
    const std::vector<unsigned char> bytes =
        Property(display, DefaultRootWindow(display), "_NET_CLIENT_LIST", XA_WINDOW);
    // Each window id occupies one long-sized slot of the bytes, following the unit chosen in
    // Property.
    std::vector<Window> windows(bytes.size() / sizeof(long));
    for (std::size_t i = 0; i < windows.size(); ++i)
        windows[i] = reinterpret_cast<const unsigned long*>(bytes.data())[i];
    return windows;
}

long WindowPid(Display* display, Window window)
{
    const std::vector<unsigned char> bytes = Property(display, window, "_NET_WM_PID", XA_CARDINAL);
    // -1 when the window carries no _NET_WM_PID, which no real process id equals.
    return bytes.size() >= sizeof(long) ? *reinterpret_cast<const long*>(bytes.data()) : -1;
}

std::string WindowTitle(Display* display, Window window)
{
    const std::vector<unsigned char> bytes =
        Property(display, window, "_NET_WM_NAME", XInternAtom(display, "UTF8_STRING", False));
    return std::string(bytes.begin(), bytes.end());
}

// The windows of a process with their titles.
std::vector<std::pair<Window, std::string>> WindowsOf(Display* display, pid_t pid)
{
    std::vector<std::pair<Window, std::string>> found;
    // Keeps the order of _NET_CLIENT_LIST, and NewestIsActive and RequestClose treat the last
    // entry as the newest.
    for (Window window : ClientWindows(display))
        if (WindowPid(display, window) == pid)
            found.emplace_back(window, WindowTitle(display, window));
    return found;
}

// Whether a menu of the process is open: a mapped window outside the window
// manager's care whose type is a menu's.
bool HasOpenMenu(Display* display, pid_t pid)
{
    Window root = 0;
    Window parent = 0;
    Window* children = nullptr;
    unsigned int count = 0;
    // Only direct children of the root are looked at, since menus are not managed and so are
    // absent from the client list.
    if (!XQueryTree(display, DefaultRootWindow(display), &root, &parent, &children, &count))
        return false;
    const Atom dropdown = XInternAtom(display, "_NET_WM_WINDOW_TYPE_DROPDOWN_MENU", False);
    const Atom popup = XInternAtom(display, "_NET_WM_WINDOW_TYPE_POPUP_MENU", False);
    bool open = false;
    for (unsigned int i = 0; i < count && !open; ++i) {
        XWindowAttributes attributes;
        if (!XGetWindowAttributes(display, children[i], &attributes) ||
            !attributes.override_redirect || attributes.map_state != IsViewable)
            continue;
        const long owner = WindowPid(display, children[i]);
        // A window without a pid property is not excluded, so an unowned menu counts as the
        // process's.
        if (owner != -1 && owner != pid)
            continue;
        const std::vector<unsigned char> types =
            Property(display, children[i], "_NET_WM_WINDOW_TYPE", XA_ATOM);
        // Steps one long at a time, as Property stores format-32 atoms.
        for (std::size_t at = 0; at + sizeof(long) <= types.size(); at += sizeof(long)) {
            const auto type = static_cast<Atom>(*reinterpret_cast<const long*>(&types[at]));
            open = open || type == dropdown || type == popup;
        }
    }
    if (children)
        XFree(children);
    return open;
}

} // namespace

bool WaitForStartUpEnd(long pid, const std::string& title, int timeout_ms,
                       std::source_location where)
{
    // Polls with a fresh connection each try; the icon property being non-empty marks the end of
    // start-up.
    return WaitUntil(
        "the program's window titled \"" + title + "\" to show its icon",
        [&] {
            OrvikDisplay display;
            if (!display.get() || pid <= 0)
                return false;
            for (const auto& [window, shown] : WindowsOf(display.get(), static_cast<pid_t>(pid)))
                if (shown == title &&
                    !Property(display.get(), window, "_NET_WM_ICON", XA_CARDINAL).empty())
                    return true;
            return false;
        },
        timeout_ms, [] { PumpEvents(5); }, where);
}

bool WaitForMenu(long pid, int timeout_ms, std::source_location where)
{
    return WaitUntil(
        "a menu of the program to open",
        [&] {
            OrvikDisplay display;
            return display.get() && pid > 0 && HasOpenMenu(display.get(), static_cast<pid_t>(pid));
        },
        timeout_ms, [] { PumpEvents(5); }, where);
}

ProgramProcess::ProgramProcess(const std::vector<std::string>& args, const std::string& folder,
                               const std::string& shell_setup)
    : m_stderr_path(TestFolder() + "/program-stderr-" + std::to_string(++g_runs))
{
    std::vector<std::string> argv{ORVIK_PROGRAM_PATH};
    // The program path becomes $0 and the arguments appended below become $@, so the exec replaces
    // the shell and the spawned pid stays the program's.
    if (!shell_setup.empty())
        argv = {"/bin/sh", "-c", shell_setup + "; exec \"$0\" \"$@\"", ORVIK_PROGRAM_PATH};
    argv.insert(argv.end(), args.begin(), args.end());
    // These pointers point into the strings of argv, which stay alive and unchanged until
    // posix_spawn returns.
    std::vector<char*> raw;
    for (std::string& arg : argv)
        raw.push_back(arg.data());
    raw.push_back(nullptr);

    // The test's own environment (display, XDG folders), with leak reports
    // of system libraries at exit switched off: they are not the program's.
    std::vector<std::string> env_strings;
    // Any ASAN_OPTIONS of the test is dropped so that the one added next is the only setting the
    // child sees.
    for (char** entry = environ; *entry; ++entry)
        if (std::string(*entry).rfind("ASAN_OPTIONS=", 0) != 0)
            env_strings.emplace_back(*entry);
    env_strings.emplace_back("ASAN_OPTIONS=detect_leaks=0");
    std::vector<char*> env;
    for (std::string& entry : env_strings)
        env.push_back(entry.data());
    env.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // Standard error goes to a file that is created or truncated with mode 0600, so Stderr shows
    // only this run's output.
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, m_stderr_path.c_str(),
                                     O_WRONLY | O_CREAT | O_TRUNC, 0600);
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    // A non-standard file action: the child changes to the folder before the program starts, and
    // relative paths in args resolve against it.
    if (!folder.empty())
        posix_spawn_file_actions_addchdir_np(&actions, folder.c_str());
    // On failure m_pid stays -1, so Started is false and the other members do nothing.
    if (posix_spawn(&m_pid, raw[0], &actions, nullptr, raw.data(), env.data()) != 0)
        m_pid = -1;
    posix_spawn_file_actions_destroy(&actions);
}

ProgramProcess::~ProgramProcess()
{
    // SIGKILL and then a blocking waitpid, so no zombie outlives the test.
    if (m_pid > 0) {
        ::kill(m_pid, SIGKILL);
        ::waitpid(m_pid, nullptr, 0);
    }
}

std::optional<int> ProgramProcess::WaitForExit(int timeout_ms, std::source_location where)
{
    if (m_pid <= 0)
        return std::nullopt;
    int status = 0;
    bool ended = false;
    WaitUntil(
        "the program to end",
        [&] {
            // WNOHANG keeps each poll short; a failure other than EINTR, such as no child left,
            // also ends the wait.
            const pid_t done = ::waitpid(m_pid, &status, WNOHANG);
            ended = done == m_pid || (done < 0 && errno != EINTR);
            return ended;
        },
        timeout_ms, [] { PumpEvents(5); }, where);
    if (!ended)
        return std::nullopt;
    // Cleared once reaped, so the destructor and Signal never touch a pid the system may have
    // given to another process.
    m_pid = -1;
    // WIFEXITED is false after a signal, so the caller gets nothing back and reads the signal
    // through EndSignal.
    m_end_signal = WIFSIGNALED(status) ? WTERMSIG(status) : 0;
    if (!WIFEXITED(status))
        return std::nullopt;
    return WEXITSTATUS(status);
}

bool ProgramProcess::Signal(int signal) const
{
    return m_pid > 0 && ::kill(m_pid, signal) == 0;
}

namespace {

// The window manager's active window; None when there is none.
Window ActiveWindow(Display* display)
{
    const std::vector<unsigned char> bytes =
        Property(display, DefaultRootWindow(display), "_NET_ACTIVE_WINDOW", XA_WINDOW);
    // The root's _NET_ACTIVE_WINDOW is read as one long-sized window id.
    return bytes.size() < sizeof(long) ? None
                                       : *reinterpret_cast<const unsigned long*>(bytes.data());
}

} // namespace

bool ProgramProcess::IsActive() const
{
    OrvikDisplay display;
    if (!display.get() || m_pid <= 0)
        return false;
    const Window active = ActiveWindow(display.get());
    return active != None && WindowPid(display.get(), active) == m_pid;
}

bool ProgramProcess::NewestIsActive() const
{
    OrvikDisplay display;
    if (!display.get() || m_pid <= 0)
        return false;
    const auto windows = WindowsOf(display.get(), m_pid);
    // The process's last listed window is taken as its newest, such as a dialog it has just shown.
    return !windows.empty() && windows.back().first == ActiveWindow(display.get());
}

bool ProgramProcess::WaitUntilActive(int timeout_ms, std::source_location where) const
{
    return WaitUntil(
        "the program's window to be active", [this] { return IsActive(); }, timeout_ms,
        [] { PumpEvents(5); }, where);
}

std::string ProgramProcess::Stderr() const
{
    // Reads the whole file again on each call.
    return ReadFileBytes(m_stderr_path);
}

std::vector<std::string> ProgramProcess::WindowTitles() const
{
    std::vector<std::string> titles;
    OrvikDisplay display;
    if (display.get() && m_pid > 0)
        for (const auto& [window, title] : WindowsOf(display.get(), m_pid))
            titles.push_back(title);
    return titles;
}

bool ProgramProcess::WaitForWindow(const std::string& title, int timeout_ms,
                                   std::source_location where) const
{
    return WaitUntil(
        "a window of the program titled \"" + title + "\"",
        [&] {
            // Asks the display for the current titles on every try.
            for (const std::string& shown : WindowTitles())
                if (shown == title)
                    return true;
            return false;
        },
        timeout_ms, [] { PumpEvents(5); }, where);
}

bool ProgramProcess::WaitForMenu(int timeout_ms, std::source_location where) const
{
    return orvik_test::WaitForMenu(m_pid, timeout_ms, where);
}

bool ProgramProcess::RequestClose(const std::string& title) const
{
    OrvikDisplay display;
    if (!display.get() || m_pid <= 0)
        return false;
    const auto windows = WindowsOf(display.get(), m_pid);
    // Walks from the newest window so that a dialog is closed before a frame with the same title.
    for (auto it = windows.rbegin(); it != windows.rend(); ++it) {
        const auto& [window, shown] = *it;
        if (shown != title)
            continue;
        // The window manager turns this into WM_DELETE_WINDOW.
        XEvent event{};
        event.xclient.type = ClientMessage;
        event.xclient.window = window;
        event.xclient.message_type = XInternAtom(display.get(), "_NET_CLOSE_WINDOW", False);
        // Format 32 puts the request in data.l: the timestamp first, then the source indication.
        event.xclient.format = 32;
        event.xclient.data.l[0] = CurrentTime;
        event.xclient.data.l[1] = 2; // from a pager or similar: a direct request
        // Sent to the root with the substructure masks, which the window manager selects, so it
        // receives the request rather than the window.
        XSendEvent(display.get(), DefaultRootWindow(display.get()), False,
                   SubstructureRedirectMask | SubstructureNotifyMask, &event);
        XFlush(display.get());
        return true;
    }
    return false;
}

} // namespace orvik_test
