#include "bench/compile_bench.h"

#include "app/frame.h"
#include "common/command_ids.h"
#include "compiler/compile.h"
#include "compiler/redirect.h"
#include "editor/doc_manager.h"
#include "prefs/preference_keys.h"

#include <wx/app.h>
#include <wx/config.h>
#include <wx/docview.h>
#include <wx/evtloop.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <fcntl.h>
#include <sys/resource.h>
#include <unistd.h>

bool OrvikBenchFolder::Create()
{
    // The folder is held in m_temp before the XDG set-up, so it is still removed at the end when
    // that set-up fails.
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
    // Output and errors share one pipe, so a single read loop drains both.
    options.stdout_fd = write_end.get();
    options.stderr_fd = write_end.get();
    // RUSAGE_CHILDREN counts only reaped children, so the difference taken after WaitReap is this
    // child's CPU time.
    const double cpu_start = UsageCpuMilliseconds(RUSAGE_CHILDREN);
    const auto start = OrvikClock::now();
    OrvikChildProcess child;
    if (child.Spawn(argv, options) != 0)
        return {};
    // The parent must drop its write end, or read would never see end of file after the child
    // exits and the loop would block.
    write_end.reset();
    std::vector<char> buffer(64 * 1024);
    // Reads until end of file or an error; the bytes are thrown away.
    while (::read(read_end.get(), buffer.data(), buffer.size()) > 0) {
    }
    child.WaitReap();
    return {MillisecondsSince(start), child.exit_code(),
            UsageCpuMilliseconds(RUSAGE_CHILDREN) - cpu_start};
}

long StatusKilobytes(const char* field)
{
    std::FILE* status = std::fopen("/proc/self/status", "r");
    if (!status)
        return -1;
    char line[256];
    long value = -1;
    const std::size_t length = std::strlen(field);
    // Every line is scanned and the last match wins; the colon check keeps a longer field sharing
    // the prefix from matching. For "VmHWM:   81234 kB", strtol skips the spaces and gives 81234.
    while (std::fgets(line, sizeof line, status)) {
        if (std::strncmp(line, field, length) == 0 && line[length] == ':')
            value = std::strtol(line + length + 1, nullptr, 10);
    }
    std::fclose(status);
    return value;
}

OrvikCompileRun MeasureCompile(OrvikFrame* frame, bool measure_gaps)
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
        // Deferring the readings lets the frame's own done handler run first, so its work is
        // inside the time.
        wxTheApp->CallAfter([&] {
            run.done_ms = MillisecondsSince(start);
            run.cpu_ms = UsageCpuMilliseconds(RUSAGE_SELF) - cpu_start;
            run.compiler_cpu_ms = UsageCpuMilliseconds(RUSAGE_CHILDREN) - children_start;
            if (measure_gaps)
                run.longest_gap_ms = gaps.Finish();
            run.peak_resident_kb = StatusKilobytes("VmHWM");
            loop.Exit();
        });
    };
    frame->GetCompile()->Bind(EVT_REDIRECT_DONE, on_done, ID_COMPILE);
    // The command goes out from within loop.Run, so the start readings are taken with the loop
    // already turning.
    frame->CallAfter([&] {
        if (measure_gaps)
            gaps.Begin();
        start = OrvikClock::now();
        cpu_start = UsageCpuMilliseconds(RUSAGE_SELF);
        children_start = UsageCpuMilliseconds(RUSAGE_CHILDREN);
        wxCommandEvent compile(wxEVT_MENU, ID_COMPILE);
        frame->ProcessWindowEvent(compile);
    });
    loop.Run();
    // The handler captures locals by reference, so it must be unbound before they go.
    frame->GetCompile()->Unbind(EVT_REDIRECT_DONE, on_done, ID_COMPILE);
    run.shown_chars = frame->GetCompile()->GetOutput().length();
    run.status = frame->GetStatusBar()->GetStatusText(0);
    return run;
}

wxDocument* StartWithPrintingCompiler(OrvikBenchProgram* program, char* argv0,
                                      const std::string& folder, const std::string& output_file)
{
    const std::string compiler = folder + "/makensis";
    const std::string script = folder + "/setup.nsi";
    if (!WriteWholeFile(compiler, "#!/bin/sh\nexec cat '" + output_file + "'\n", true) ||
        !WriteWholeFile(script, "OutFile \"setup.exe\"\nSection\nSectionEnd\n")) {
        Fail("cannot write the test files");
        return nullptr;
    }
    if (!program->Start(argv0)) {
        Fail("the program did not start (no display?)");
        return nullptr;
    }
    wxConfigBase::Get()->Write(kPrefNsisPath, wxString::FromUTF8(compiler));
    wxConfigBase::Get()->Write(kPrefCompileStdOut, 0L);
    wxDocument* doc = GetDocManager()->CreateDocument(wxString::FromUTF8(script), wxDOC_SILENT);
    if (!doc || !GetMainFrame()) {
        Fail("the script did not open");
        return nullptr;
    }
    // Lets the opened document finish its first idle work before any timing.
    PumpEvents(200);
    return doc;
}

void PrintMedianRatio(std::vector<double> floors, std::vector<double> programs, double goal)
{
    std::sort(floors.begin(), floors.end());
    std::sort(programs.begin(), programs.end());
    const double floor = Median(floors);
    const double median = Median(programs);
    // -1 when there is no positive floor. With a floor of 40 ms and a median of 52 ms the ratio is
    // 1.30, printed without MISSED against a goal of 1.5.
    const double ratio = floor > 0 ? median / floor : -1;
    std::printf("floor_median_ms %.1f\n", floor);
    std::printf("program_median_ms %.1f\n", median);
    std::printf("ratio %.2f (goal <= %.1f)%s\n", ratio, goal, ratio <= goal ? "" : "  MISSED");
}
