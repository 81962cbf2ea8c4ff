#include "bench/compile_bench.h"

#include "app/frame.h"
#include "common/command_ids.h"
#include "compiler/redirect.h"

#include <wx/app.h>
#include <wx/evtloop.h>

#include <fcntl.h>
#include <sys/resource.h>
#include <unistd.h>

bool OrvikBenchFolder::Create()
{
    const std::optional<std::string> path = MakeTempFolder();
    if (!path)
        return false;
    m_temp.emplace(*path);
    return UseFreshXdgFolders(*path);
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
    const double cpu_start = UsageCpuMilliseconds(RUSAGE_CHILDREN);
    const auto start = OrvikClock::now();
    OrvikChildProcess child;
    if (child.Spawn(argv, options) != 0)
        return {};
    write_end.reset();
    std::vector<char> buffer(64 * 1024);
    while (::read(read_end.get(), buffer.data(), buffer.size()) > 0) {
    }
    child.WaitReap();
    return {MillisecondsSince(start), child.exit_code(),
            UsageCpuMilliseconds(RUSAGE_CHILDREN) - cpu_start};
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
            run.cpu_ms = UsageCpuMilliseconds(RUSAGE_SELF) - cpu_start;
            run.compiler_cpu_ms = UsageCpuMilliseconds(RUSAGE_CHILDREN) - children_start;
            run.longest_gap_ms = gaps.Finish();
            loop.Exit();
        });
    };
    frame->Bind(EVT_REDIRECT_DONE, on_done, ID_COMPILE);
    frame->CallAfter([&] {
        gaps.Begin();
        start = OrvikClock::now();
        cpu_start = UsageCpuMilliseconds(RUSAGE_SELF);
        children_start = UsageCpuMilliseconds(RUSAGE_CHILDREN);
        wxCommandEvent compile(wxEVT_MENU, ID_COMPILE);
        frame->ProcessWindowEvent(compile);
    });
    loop.Run();
    frame->Unbind(EVT_REDIRECT_DONE, on_done, ID_COMPILE);
    run.shown_chars = frame->GetCompileOutput().length();
    run.status = frame->GetStatusBar()->GetStatusText(0);
    return run;
}
