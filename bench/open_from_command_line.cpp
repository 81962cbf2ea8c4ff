// Opening a large script named on the command line, as a file manager's
// "Open with" does: the program started with the file, measured until its
// window is painted and it is idle, the CPU time of a start without the file
// taken off. The floor, measured in the same run: a bare wxStyledTextCtrl
// with the NSIS lexer that loads the same bytes the fast way (no undo
// history, no modification events), painted and idle, a bare start without
// the bytes taken off. Scripts of 20 and 50 MB.
// Built by `make bench`; run with `cmake --build build/bench --target
// run_bench_open_command_line` (it needs a display, so it runs under
// xvfb-run).
//
// Without arguments the binary writes the scripts and runs itself as the four
// kinds of child in turns; each prints its CPU time and ends at once. It
// never fails on a slow result, it only reports.
#include "app/app.h"
#include "app/frame.h"
#include "bench/bench_support.h"
#include "bench/script_generator.h"
#include "editor/text_edit_ctrl.h"
#include "platform/child_process.h"

#include <wx/stc/stc.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <sys/resource.h>

namespace {

constexpr std::size_t kMegabyte = 1024 * 1024;
constexpr std::size_t kSizesMb[] = {20, 50};
// Rounds of the four children, taken in turns so that all see the same load
// on the machine.
constexpr int kRuns = 5;
constexpr int kChildTimeoutMs = 10 * 60 * 1000;
constexpr double kGoal = 1.2;

long long g_started_ns = 0;

// Prints what the child cost and ends it there: tearing down would only add
// noise.
[[noreturn]] void ReportAndEnd()
{
    std::printf("cpu_ms %.1f\n",
                UsageCpuMilliseconds(RUSAGE_SELF) + UsageCpuMilliseconds(RUSAGE_CHILDREN));
    std::printf("wall_ms %.1f\n", (MonotonicNanoseconds() - g_started_ns) / 1e6);
    std::fflush(stdout);
    std::_Exit(0);
}

// --- The floor -------------------------------------------------------------------

class OrvikFloorApp : public wxApp {
public:
    explicit OrvikFloorApp(std::string path) : m_path(std::move(path)) {}

    bool OnInit() override
    {
        std::string bytes;
        if (!m_path.empty()) {
            std::ifstream in(m_path, std::ios::binary);
            bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
        }
        wxStyledTextCtrl* editor = OpenFloorEditor(bytes);
        m_end = std::make_unique<OrvikPaintedAndIdle>(
            editor, [] { return true; }, ReportAndEnd);
        return true;
    }

private:
    std::string m_path;
    std::unique_ptr<OrvikPaintedAndIdle> m_end;
};

// --- The program -----------------------------------------------------------------

int RunAsChild(char* self, const std::string& mode, const std::string& path,
               const std::string& xdg_root)
{
    // The program's argv[1] is the file to open, as a file manager starts it.
    char file_argument[4096];
    std::snprintf(file_argument, sizeof file_argument, "%s", path.c_str());
    int child_argc = path.empty() ? 1 : 2;
    char* child_argv[] = {self, file_argument, nullptr};
    if (path.empty())
        child_argv[1] = nullptr;
    if (mode == "floor") {
        wxApp::SetInstance(new OrvikFloorApp(path));
    } else {
        if (!UseFreshXdgFolders(xdg_root))
            return Fail("cannot make the XDG folders under " + xdg_root);
        wxApp::SetInstance(new OrvikStartedToIdleApp(ReportAndEnd));
    }
    return wxEntry(child_argc, child_argv);
}

// --- The parent ------------------------------------------------------------------

std::optional<double> RunMeasured(const std::string& self, const std::string& mode,
                                  const std::string& path, const std::string& xdg_root)
{
    const std::vector<std::string> argv = {self, mode, std::to_string(MonotonicNanoseconds()),
                                           path.empty() ? "-" : path, xdg_root};
    const std::optional<OrvikCapturedRun> run = RunCapturingOutput(argv, kChildTimeoutMs);
    if (!run || run->timed_out || run->exit_code != 0) {
        std::printf("%s: the child %s\n%s", mode.c_str(),
                    !run             ? "did not start"
                    : run->timed_out ? "timed out"
                                     : "failed",
                    run ? run->output.c_str() : "");
        return std::nullopt;
    }
    const OrvikChildValues values = ParseChildValues(run->output);
    const double cpu = Lowest(values, "cpu_ms");
    return cpu < 0 ? std::nullopt : std::optional<double>(cpu);
}

int RunParent()
{
    OrvikParentRun run;
    if (!run.Ready())
        return 1;
    const std::string& self = run.Self();
    // The first GTK client on a fresh X server does one-off work.
    if (!RunMeasured(self, "floor", "", "-") || !RunMeasured(self, "program", "", run.FreshRoot()))
        return 1;

    for (const std::size_t megabytes : kSizesMb) {
        const std::string script = MakeLargeNsisScript(megabytes * kMegabyte);
        const std::string path = run.Folder() + "/large" + std::to_string(megabytes) + ".nsi";
        if (!WriteWholeFile(path, script))
            return Fail("cannot write " + path);
        WriteOutFile(path);
        std::vector<double> floor_empty, floor_file, program_empty, program_file;
        for (int round = 0; round < kRuns; ++round) {
            const auto a = RunMeasured(self, "floor", "", "-");
            const auto b = RunMeasured(self, "floor", path, "-");
            const auto c = RunMeasured(self, "program", "", run.FreshRoot());
            const auto d = RunMeasured(self, "program", path, run.FreshRoot());
            if (!a || !b || !c || !d)
                return 1;
            floor_empty.push_back(*a);
            floor_file.push_back(*b);
            program_empty.push_back(*c);
            program_file.push_back(*d);
        }
        for (auto* list : {&floor_empty, &floor_file, &program_empty, &program_file})
            std::sort(list->begin(), list->end());
        const double floor_cost = Median(floor_file) - Median(floor_empty);
        const double program_cost = Median(program_file) - Median(program_empty);
        std::printf("%zu MB from the command line, CPU until painted and idle (medians of %d; "
                    "file minus no file): floor %.0f ms (%.0f - %.0f), program %.0f ms "
                    "(%.0f - %.0f), ratio %.2f (goal <= %.1f); program with the file "
                    "%.0f..%.0f ms, floor %.0f..%.0f ms\n",
                    megabytes, kRuns, floor_cost, Median(floor_file), Median(floor_empty),
                    program_cost, Median(program_file), Median(program_empty),
                    program_cost / floor_cost, kGoal, program_file.front(), program_file.back(),
                    floor_file.front(), floor_file.back());
        std::fflush(stdout);
        std::remove(path.c_str());
    }
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    const std::string mode = argc >= 2 ? argv[1] : "";
    if ((mode == "floor" || mode == "program") && argc == 5) {
        g_started_ns = std::atoll(argv[2]);
        const std::string path = std::string(argv[3]) == "-" ? std::string() : argv[3];
        return RunAsChild(argv[0], mode, path, argv[4]);
    }
    if (argc == 1)
        return RunParent();
    std::fprintf(stderr, "usage: %s [floor|program START_NS SCRIPT|- XDG_ROOT|-]\n", argv[0]);
    return 2;
}
