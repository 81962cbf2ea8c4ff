// Start-up speed: from the start of the process to its first idle time, the
// program started as a new user starts it (no file, fresh settings) against
// a floor measured in the same run: a bare frame with the program's menus.
// Built by `make bench`; run with `cmake --build build/bench --target
// run_bench_startup` (it needs a display, so it runs under xvfb-run).
//
// Without arguments the binary runs itself as "floor" and "program" in turns.
// Each child prints the wall time since the parent started it and the CPU
// time it and its waited-for children used, then ends at once. It never
// fails on a slow result, it only reports.
#include "app/app.h"
#include "app/menus.h"
#include "bench/bench_support.h"
#include "platform/child_process.h"

#include <wx/app.h>
#include <wx/frame.h>
#include <wx/menu.h>

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <optional>
#include <string>
#include <vector>

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Pairs of starts, floor then program, taken in turns so that both see the
// same load on the machine; the best of each is compared, being the least
// disturbed by other work.
constexpr int kRuns = 11;
constexpr int kChildTimeoutMs = 120 * 1000;
constexpr double kGoal = 1.5;

// --- The children ----------------------------------------------------------------

long long g_started_ns = 0;

// Prints the measurement at the first idle event and ends the process there:
// what comes after the first idle time is not measured, and tearing down
// would only add noise.
void ReportFirstIdle(wxIdleEvent&)
{
    std::printf("idle_ms %.1f\n", (MonotonicNanoseconds() - g_started_ns) / 1e6);
    std::printf("cpu_ms %.1f\n",
                UsageCpuMilliseconds(RUSAGE_SELF) + UsageCpuMilliseconds(RUSAGE_CHILDREN));
    std::fflush(stdout);
    std::_Exit(0);
}

class OrvikFloorApp : public wxApp {
public:
    bool OnInit() override
    {
        auto* frame =
            new wxFrame(nullptr, wxID_ANY, "Orvik Lum", wxPoint(20, 20), wxSize(760, 560));
        wxMenu* recent_files = nullptr;
        frame->SetMenuBar(CreateMainMenuBar(&recent_files, nullptr));
        frame->Show();
        Bind(wxEVT_IDLE, ReportFirstIdle);
        return true;
    }
};

class OrvikStartupApp : public OrvikApp {
public:
    bool OnInit() override
    {
        if (!StartUp())
            return false;
        Bind(wxEVT_IDLE, ReportFirstIdle);
        return true;
    }
};

// Fresh, empty XDG folders: the program starts as a new user starts it,
// without even a settings store.
bool UseEmptyXdgFolders(const std::string& root)
{
    for (const char* variable : {"XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_RUNTIME_DIR"}) {
        const std::string path = root + "/" + variable;
        if (::mkdir(path.c_str(), 0700) != 0)
            return false;
        ::setenv(variable, path.c_str(), 1);
    }
    return true;
}

int RunApp(int argc, char** argv, wxApp* app)
{
    // Only the program's name: the program takes arguments for files.
    int child_argc = 1;
    char* child_argv[] = {argv[0], nullptr};
    (void)argc;
    wxApp::SetInstance(app);
    return wxEntry(child_argc, child_argv);
}

// --- The parent ----------------------------------------------------------------

using OrvikValues = OrvikChildValues;

std::optional<OrvikValues> RunMeasured(const std::string& self, const std::string& mode,
                                       const std::string& xdg_root)
{
    std::vector<std::string> argv = {self, mode, std::to_string(MonotonicNanoseconds())};
    if (!xdg_root.empty())
        argv.push_back(xdg_root);
    const std::optional<OrvikCapturedRun> run = RunCapturingOutput(argv, kChildTimeoutMs);
    if (!run || run->timed_out || run->exit_code != 0) {
        std::printf("%s: the child %s\n", mode.c_str(),
                    !run             ? "did not start"
                    : run->timed_out ? "timed out"
                                     : "failed");
        if (run)
            std::printf("%s", run->output.c_str());
        return std::nullopt;
    }
    return ParseChildValues(run->output);
}

double MedianOf(const OrvikValues& values, const std::string& key)
{
    return Median(ValuesOf(values, key));
}

int RunParent()
{
    const std::optional<std::string> self_path = SelfPath();
    const std::optional<std::string> temp_path = self_path ? MakeTempFolder() : std::nullopt;
    if (!temp_path)
        return Fail("cannot prepare the runs");
    const std::string& self = *self_path;
    const OrvikTempFolder temp(*temp_path);
    const std::string& folder = temp.Path();

    // A binary just linked has its pages still waiting to be written out,
    // and faulting those in is much slower: it would be measured instead of
    // the start. They are written out first.
    WriteOutFile(self);

    // The first GTK client on a fresh X server does one-off work that every
    // later one is spared; a throw-away start of each comes first.
    int run_number = 0;
    auto fresh_root = [&folder, &run_number] {
        const std::string root = folder + "/run" + std::to_string(run_number++);
        ::mkdir(root.c_str(), 0700);
        return root;
    };
    bool ok =
        RunMeasured(self, "floor", std::string()) && RunMeasured(self, "program", fresh_root());
    OrvikValues floor;
    OrvikValues program;
    for (int run = 0; ok && run < kRuns; ++run) {
        const std::optional<OrvikValues> floor_run = RunMeasured(self, "floor", std::string());
        const std::optional<OrvikValues> program_run = RunMeasured(self, "program", fresh_root());
        ok = floor_run && program_run;
        if (ok) {
            floor.insert(floor_run->begin(), floor_run->end());
            program.insert(program_run->begin(), program_run->end());
        }
    }
    if (!ok)
        return 1;

    for (const char* key : {"idle_ms", "cpu_ms"}) {
        const double floor_best = Lowest(floor, key);
        const double program_best = Lowest(program, key);
        std::printf("%s to first idle (best of %d): floor %.0f ms, program %.0f ms, ratio %.2f "
                    "(goal <= %.1f; medians %.0f and %.0f ms, ratio %.2f)\n",
                    std::string(key) == "idle_ms" ? "wall time" : "CPU time", kRuns, floor_best,
                    program_best, program_best / floor_best, kGoal, MedianOf(floor, key),
                    MedianOf(program, key), MedianOf(program, key) / MedianOf(floor, key));
    }
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    const std::string mode = argc >= 2 ? argv[1] : "";
    if ((mode == "floor" && argc == 3) || (mode == "program" && argc == 4)) {
        g_started_ns = std::atoll(argv[2]);
        if (mode == "floor")
            return RunApp(argc, argv, new OrvikFloorApp);
        if (!UseEmptyXdgFolders(argv[3]))
            return 1;
        return RunApp(argc, argv, new OrvikStartupApp);
    }
    if (argc == 1)
        return RunParent();
    std::fprintf(stderr, "usage: %s [floor START_NS | program START_NS XDG_ROOT]\n", argv[0]);
    return 2;
}
