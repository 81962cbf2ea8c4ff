#include "bench/compile_bench.h"

#include "app/app.h"
#include "app/frame.h"
#include "bench/quiet_store.h"
#include "common/command_ids.h"
#include "compiler/redirect.h"

#include <wx/app.h>
#include <wx/evtloop.h>
#include <wx/log.h>
#include <wx/timer.h>
#include <wx/utils.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

class OrvikBenchApp : public OrvikApp {
public:
    bool OnInit() override { return true; }
    int OnExit() override
    {
        ShutDown();
        return 0;
    }
};

void PrintAssert(const wxString& file, int line, const wxString& func, const wxString& cond,
                 const wxString& msg)
{
    std::printf("wx assertion %s:%d in %s: %s %s\n", file.utf8_str().data(), line,
                func.utf8_str().data(), cond.utf8_str().data(), msg.utf8_str().data());
}

// Ticks every few milliseconds; a tick that comes late shows how long the
// loop was kept from turning. (A faster timer would starve the loop's idle
// work, where wx hands out queued events.)
class OrvikGapMeter : public wxTimer {
public:
    static constexpr int kPeriodMs = 5;

    void Begin()
    {
        m_last = OrvikClock::now();
        m_longest = 0;
        Start(kPeriodMs);
    }
    // The longest gap, counting the one still open now.
    double Finish()
    {
        Notify();
        Stop();
        return std::max(0.0, m_longest - kPeriodMs);
    }
    void Notify() override
    {
        const auto now = OrvikClock::now();
        m_longest =
            std::max(m_longest, std::chrono::duration<double, std::milli>(now - m_last).count());
        m_last = now;
    }

private:
    OrvikClock::time_point m_last;
    double m_longest = 0;
};

} // namespace

double MillisecondsSince(OrvikClock::time_point start)
{
    return std::chrono::duration<double, std::milli>(OrvikClock::now() - start).count();
}

namespace {

double CpuMilliseconds(int who)
{
    rusage usage{};
    ::getrusage(who, &usage);
    auto ms = [](const timeval& t) {
        return static_cast<double>(t.tv_sec) * 1000.0 + static_cast<double>(t.tv_usec) / 1000.0;
    };
    return ms(usage.ru_utime) + ms(usage.ru_stime);
}

} // namespace

double ProcessCpuMilliseconds()
{
    return CpuMilliseconds(RUSAGE_SELF);
}

double ChildrenCpuMilliseconds()
{
    return CpuMilliseconds(RUSAGE_CHILDREN);
}

int BenchFail(const std::string& what)
{
    std::printf("error %s\n", what.c_str());
    return 1;
}

bool WriteBenchFile(const std::string& path, const std::string& bytes, bool executable)
{
    {
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        if (!out.write(bytes.data(), static_cast<std::streamsize>(bytes.size())))
            return false;
    }
    return !executable || ::chmod(path.c_str(), 0755) == 0;
}

OrvikBenchFolder::~OrvikBenchFolder()
{
    if (m_path.empty())
        return;
    std::error_code ignored;
    std::filesystem::remove_all(m_path, ignored);
}

bool OrvikBenchFolder::Create()
{
    char temp_template[] = "/tmp/orvik-bench-XXXXXX";
    const char* temp = ::mkdtemp(temp_template);
    if (!temp)
        return false;
    m_path = temp;
    const std::pair<const char*, const char*> folders[] = {
        {"config", "XDG_CONFIG_HOME"}, {"data", "XDG_DATA_HOME"}, {"runtime", "XDG_RUNTIME_DIR"}};
    for (const auto& [sub, variable] : folders) {
        const std::string path = m_path + "/" + sub;
        ::mkdir(path.c_str(), 0700);
        ::setenv(variable, path.c_str(), 1);
    }
    return WriteQuietStore(m_path + "/config");
}

bool OrvikBenchProgram::Start(const char* argv0)
{
    wxApp::SetInstance(new OrvikBenchApp);
    int wx_argc = 1;
    char* wx_argv[] = {const_cast<char*>(argv0), nullptr};
    if (!wxEntryStart(wx_argc, wx_argv))
        return false;
    m_wx_started = true;
    if (!wxTheApp->CallOnInit())
        return false;
    wxSetAssertHandler(PrintAssert);
    delete wxLog::SetActiveTarget(new wxLogStderr(stdout));
    if (!static_cast<OrvikBenchApp*>(wxTheApp)->StartUp())
        return false;
    PumpBenchEvents(200);
    return true;
}

OrvikBenchProgram::~OrvikBenchProgram()
{
    if (!m_wx_started)
        return;
    if (OrvikFrame* main = GetMainFrame()) {
        main->Close(true);
        for (int i = 0; i < 200 && GetMainFrame(); ++i)
            PumpBenchEvents(10);
    }
    wxTheApp->OnExit();
    wxEntryCleanup();
}

void PumpBenchEvents(int milliseconds)
{
    const auto start = OrvikClock::now();
    do {
        wxTheApp->ProcessPendingEvents();
        wxYield();
        wxMilliSleep(5);
    } while (MillisecondsSince(start) < milliseconds);
}

OrvikDrainedRun RunDrained(const std::vector<std::string>& argv, OrvikChildOptions options)
{
    int fds[2];
    if (::pipe2(fds, O_CLOEXEC) != 0)
        return {};
    OrvikUniqueFd read_end(fds[0]);
    OrvikUniqueFd write_end(fds[1]);
    options.stdout_fd = write_end.get();
    options.stderr_fd = write_end.get();
    const double cpu_start = ChildrenCpuMilliseconds();
    const auto start = OrvikClock::now();
    OrvikChildProcess child;
    if (child.Spawn(argv, options) != 0)
        return {};
    write_end.reset();
    std::vector<char> buffer(64 * 1024);
    while (::read(read_end.get(), buffer.data(), buffer.size()) > 0) {
    }
    child.WaitReap();
    return {MillisecondsSince(start), child.exit_code(), ChildrenCpuMilliseconds() - cpu_start};
}

OrvikCompileRun MeasureCompile(OrvikFrame* frame)
{
    OrvikCompileRun run;
    OrvikGapMeter gaps;
    wxGUIEventLoop loop;
    OrvikClock::time_point start;
    double cpu_start = 0;
    double children_start = 0;
    // Bound handlers run before the frame's own; the frame's comes right
    // after this one returns, and the loop ends after it.
    auto on_done = [&](OrvikRedirectEvent& event) {
        event.Skip();
        wxTheApp->CallAfter([&] {
            run.done_ms = MillisecondsSince(start);
            run.cpu_ms = ProcessCpuMilliseconds() - cpu_start;
            run.compiler_cpu_ms = ChildrenCpuMilliseconds() - children_start;
            run.longest_gap_ms = gaps.Finish();
            loop.Exit();
        });
    };
    frame->Bind(EVT_REDIRECT_DONE, on_done, ID_COMPILE);
    frame->CallAfter([&] {
        gaps.Begin();
        start = OrvikClock::now();
        cpu_start = ProcessCpuMilliseconds();
        children_start = ChildrenCpuMilliseconds();
        wxCommandEvent compile(wxEVT_MENU, ID_COMPILE);
        frame->ProcessWindowEvent(compile);
    });
    loop.Run();
    frame->Unbind(EVT_REDIRECT_DONE, on_done, ID_COMPILE);
    run.shown_chars = frame->GetCompileOutput().length();
    run.status = frame->GetStatusBar()->GetStatusText(0);
    return run;
}
