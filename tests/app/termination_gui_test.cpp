// The real program, started from a shell, compiles a script that runs a long
// command and is then ended from outside (logout, a closing terminal, kill
// -9): no process of the compile may be left behind.
#include "platform/config_store.h"
#include "platform/paths.h"

#include "support/gui_test.h"
#include "support/program_process.h"
#include "support/test_env.h"

#include <gdk/gdk.h>
#include <gdk/gdkx.h>
#include <wx/process.h>
#include <wx/utils.h>

#include <csignal>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include <fcntl.h>
#include <unistd.h>

using orvik_test::ReadProcFile;
using orvik_test::WaitFor;

namespace {

struct ProcessInfo {
    long pid = 0;
    char state = '?';
    long parent = 0;
    long group = 0;
    std::string name;
};

std::vector<ProcessInfo> Processes()
{
    std::vector<ProcessInfo> processes;
    std::error_code ignored;
    for (const auto& entry : std::filesystem::directory_iterator("/proc", ignored)) {
        const std::string name = entry.path().filename().string();
        if (name.find_first_not_of("0123456789") != std::string::npos)
            continue;
        const std::string stat = ReadProcFile(entry.path().string() + "/stat");
        const size_t open = stat.find('(');
        const size_t close = stat.rfind(')');
        if (open == std::string::npos || close == std::string::npos || close + 2 >= stat.size())
            continue;
        ProcessInfo info;
        info.pid = std::stol(stat.substr(0, open));
        info.name = stat.substr(open + 1, close - open - 1);
        std::istringstream rest(stat.substr(close + 2));
        rest >> info.state >> info.parent >> info.group;
        processes.push_back(info);
    }
    return processes;
}

// Processes of the group that still run (a zombie waits only for its reaper).
std::vector<ProcessInfo> LiveMembers(long group)
{
    std::vector<ProcessInfo> members;
    for (const ProcessInfo& info : Processes()) {
        if (info.group == group && info.state != 'Z')
            members.push_back(info);
    }
    return members;
}

// The process id that owns the window the window manager made active.
long ActiveWindowPid()
{
    // The one GDK call that reads the window manager's _NET_ACTIVE_WINDOW.
    G_GNUC_BEGIN_IGNORE_DEPRECATIONS
    GdkWindow* active = gdk_screen_get_active_window(gdk_screen_get_default());
    G_GNUC_END_IGNORE_DEPRECATIONS
    if (!active)
        return 0;
    GdkAtom type = nullptr;
    gint format = 0;
    gint length = 0;
    guchar* data = nullptr;
    long pid = 0;
    // The window may be gone by the time its property is read.
    GdkDisplay* display = gdk_display_get_default();
    gdk_x11_display_error_trap_push(display);
    if (gdk_property_get(active, gdk_atom_intern_static_string("_NET_WM_PID"),
                         gdk_atom_intern_static_string("CARDINAL"), 0, 1, FALSE, &type, &format,
                         &length, &data) &&
        data && format == 32 && length > 0)
        pid = *reinterpret_cast<long*>(data);
    gdk_x11_display_error_trap_pop_ignored(display);
    g_free(data);
    g_object_unref(active);
    return pid;
}

class TerminationTest : public orvik_test::GuiTest {
protected:
    void TearDown() override
    {
        if (m_pid > 0 && !m_ended) {
            m_process->Detach();
            wxProcess::Kill(m_pid, wxSIGKILL, wxKILL_CHILDREN);
        } else {
            delete m_process;
        }
        for (long group : m_groups)
            ::kill(-group, SIGKILL);
        GuiTest::TearDown();
    }

    // The program, from a shell, with the script on its command line.
    bool StartProgram(const std::string& script)
    {
        delete m_process;
        m_ended = false;
        m_process = new wxProcess;
        m_process->Bind(wxEVT_END_PROCESS, [this](wxProcessEvent&) { m_ended = true; });
        wxExecuteEnv env;
        env.cwd = wxString::FromUTF8(orvik_test::TestFolder());
        wxGetEnvMap(&env.env);
        // System libraries leak at exit; that is not what this test looks at.
        env.env["ASAN_OPTIONS"] = "detect_leaks=0";
        const wxString program = ORVIK_PROGRAM_PATH;
        const wxString path = wxString::FromUTF8(script);
        const wchar_t* argv[] = {L"/bin/sh",       L"-c",         L"exec \"$0\" \"$1\"",
                                 program.wc_str(), path.wc_str(), nullptr};
        m_pid = wxExecute(const_cast<wchar_t**>(argv), wxEXEC_ASYNC, m_process, &env);
        return m_pid > 0;
    }

    // The compiler the program runs, once it has started its long command.
    long CompileGroup()
    {
        long group = 0;
        WaitFor(
            [&] {
                for (const ProcessInfo& info : Processes()) {
                    if (info.parent == m_pid && info.name == "makensis") {
                        for (const ProcessInfo& member : LiveMembers(info.group)) {
                            if (member.name == "sleep")
                                group = info.group;
                        }
                    }
                }
                return group != 0;
            },
            15000);
        if (group != 0)
            m_groups.push_back(group);
        return group;
    }

    wxProcess* m_process = nullptr;
    long m_pid = 0;
    bool m_ended = false;
    std::vector<long> m_groups;
};

} // namespace

TEST_F(TerminationTest, NothingOfACompileOutlivesTheProgramHoweverItEnds)
{
    if (FindExecutableOnPath("makensis").empty())
        GTEST_SKIP() << "needs makensis";
    ASSERT_TRUE(orvik_test::WriteFileBytes(std::string(ConfigStorePath().utf8_str()),
                                           "[Preferences]\nCheckIfDefaultEditor=0\n"));
    const std::string script = orvik_test::TestFolder() + "/work/long.nsi";
    ASSERT_TRUE(orvik_test::WriteFileBytes(script, "OutFile \"long.exe\"\n"
                                                   "!system \"sleep 600\"\n"
                                                   "Section\n"
                                                   "SectionEnd\n"));

    // SIGTERM and SIGHUP close it as Exit does, which stops the compile first;
    // SIGKILL gives it no say, and the guard of the compile's group acts.
    for (int signal : {SIGTERM, SIGHUP, SIGKILL}) {
        SCOPED_TRACE(signal);
        ASSERT_TRUE(StartProgram(script));
        ASSERT_TRUE(WaitFor([this] { return ActiveWindowPid() == m_pid; }, 30000));
        // Keys sent before its start-up is over may miss the menu and go
        // into the script, which the close then asks to save.
        ASSERT_TRUE(orvik_test::WaitForStartUpEnd(m_pid, "Orvik Lum"));
        orvik_test::PumpEvents(500);

        // Tools, then Compile, as the keyboard reaches them. A program still
        // busy starting may miss the keys; what they opened instead is closed
        // and they are pressed again.
        long group = 0;
        for (int attempt = 0; attempt < 3 && group == 0; ++attempt) {
            wxUIActionSimulator sim;
            sim.Char('t', wxMOD_ALT);
            // Keys pressed before the menu is open would go into the script.
            if (!orvik_test::WaitForMenu(m_pid, 30000)) {
                sim.Char(WXK_ESCAPE);
                orvik_test::PumpEvents(500);
                continue;
            }
            sim.Char(WXK_DOWN);
            orvik_test::PumpEvents(100);
            sim.Char(WXK_RETURN);
            group = CompileGroup();
            if (group == 0) {
                sim.Char(WXK_ESCAPE);
                sim.Char(WXK_ESCAPE);
                orvik_test::PumpEvents(500);
            }
        }
        ASSERT_NE(0, group) << "the compile did not start";

        ASSERT_EQ(0, ::kill(static_cast<pid_t>(m_pid), signal));
        ASSERT_TRUE(WaitFor([this] { return m_ended; }, 30000)) << "the program did not end";
        EXPECT_TRUE(WaitFor([group] { return LiveMembers(group).empty(); }, 10000));
        for (const ProcessInfo& left : LiveMembers(group))
            ADD_FAILURE() << "left running: " << left.pid << " " << left.name;
        m_pid = 0;
    }
}
