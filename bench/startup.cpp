// Start-up speed: from the start of the process until it is idle after all
// of its start-up work, for the program started as a new user starts it (no
// file, fresh settings), against two floors measured in the same run: a
// bare frame with the program's menus, and SciTE (Debian's `scite`, when it
// is installed) started the same way. Built by `make bench`; run with
// `cmake --build build/bench --target run_bench_startup` (it needs a
// display, so it runs under xvfb-run).
//
// Every one of them is watched from outside, the same way: idle is the
// first moment after which the process uses no CPU for a whole second while
// none of its children runs (a start-up that waits for a tool it started is
// not done). The figures are the wall time to that moment and the CPU time
// the process itself used by then (its children's not counted). It never
// fails on a slow result, it only reports.
#include "app/menus.h"
#include "bench/bench_support.h"
#include "platform/child_process.h"
#include "platform/paths.h"

#include <wx/app.h>
#include <wx/frame.h>
#include <wx/menu.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Starts of each, taken in turns so that all see the same load on the
// machine; the best of each is compared, being the least disturbed by
// other work.
constexpr int kRuns = 9;
constexpr int kChildTimeoutMs = 120 * 1000;
constexpr int kSampleMs = 20;
constexpr int kQuietMs = 1000;
constexpr double kFloorGoal = 1.5;
constexpr double kSciteGoal = 1.0;

// --- The floor: a bare frame with the program's menus ----------------------------

class OrvikFloorApp : public wxApp {
public:
    bool OnInit() override
    {
        auto* frame =
            new wxFrame(nullptr, wxID_ANY, "Orvik Lum", wxPoint(20, 20), wxSize(760, 560));
        wxMenu* recent_files = nullptr;
        frame->SetMenuBar(CreateMainMenuBar(&recent_files, nullptr));
        frame->Show();
        return true;
    }
};

// --- Watching a process from outside -------------------------------------------

// User and system CPU of the process itself, all its threads, in ms.
std::optional<double> ProcessCpuMs(pid_t pid)
{
    std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
    std::string stat;
    if (!std::getline(in, stat))
        return std::nullopt;
    const size_t close = stat.rfind(')');
    if (close == std::string::npos)
        return std::nullopt;
    std::istringstream fields(stat.substr(close + 2));
    std::string field;
    // After the name: state is field 3; utime and stime are 14 and 15.
    long long utime = 0;
    long long stime = 0;
    for (int number = 3; number <= 15 && fields >> field; ++number) {
        if (number == 14)
            utime = std::atoll(field.c_str());
        if (number == 15)
            stime = std::atoll(field.c_str());
    }
    return 1000.0 * static_cast<double>(utime + stime) /
           static_cast<double>(::sysconf(_SC_CLK_TCK));
}

// Whether any of its threads has a child process.
bool HasChildren(pid_t pid)
{
    std::error_code ignored;
    const std::filesystem::path tasks = "/proc/" + std::to_string(pid) + "/task";
    for (const auto& task : std::filesystem::directory_iterator(tasks, ignored)) {
        std::ifstream in(task.path() / "children");
        std::string children;
        if (std::getline(in, children) && children.find_first_not_of(' ') != std::string::npos)
            return true;
    }
    return false;
}

struct OrvikStartFigures {
    double wall_ms = 0;
    double cpu_ms = 0;
};

double Since(OrvikClock::time_point start, OrvikClock::time_point at)
{
    return std::chrono::duration<double, std::milli>(at - start).count();
}

// Starts the program with the environment changes and watches it until it
// has been idle for kQuietMs; then kills it.
std::optional<OrvikStartFigures>
MeasureStart(const std::vector<std::string>& argv,
             const std::vector<std::pair<std::string, std::string>>& env)
{
    std::vector<std::pair<std::string, std::optional<std::string>>> saved;
    for (const auto& [name, value] : env) {
        const char* old = std::getenv(name.c_str());
        saved.emplace_back(name, old ? std::optional<std::string>(old) : std::nullopt);
        ::setenv(name.c_str(), value.c_str(), 1);
    }
    OrvikChildOptions options;
    options.stderr_fd = kChildNull;
    OrvikChildProcess child;
    const OrvikClock::time_point start = OrvikClock::now();
    const int error = child.Spawn(argv, options);
    for (const auto& [name, value] : saved) {
        if (value)
            ::setenv(name.c_str(), value->c_str(), 1);
        else
            ::unsetenv(name.c_str());
    }
    if (error != 0) {
        std::printf("%s: could not start (%s)\n", argv[0].c_str(), std::strerror(error));
        return std::nullopt;
    }

    OrvikStartFigures figures;
    double last_cpu = -1;
    OrvikClock::time_point last_busy = start;
    for (;;) {
        std::this_thread::sleep_for(std::chrono::milliseconds(kSampleMs));
        const OrvikClock::time_point now = OrvikClock::now();
        const std::optional<double> cpu = ProcessCpuMs(child.pid());
        if (!cpu || child.TryReap()) {
            std::printf("%s: ended during its start\n", argv[0].c_str());
            return std::nullopt;
        }
        if (*cpu != last_cpu || HasChildren(child.pid())) {
            last_cpu = *cpu;
            last_busy = now;
            figures = {Since(start, now), *cpu};
        } else if (Since(last_busy, now) >= kQuietMs) {
            return figures; // the child is killed as it goes
        }
        if (Since(start, now) > kChildTimeoutMs) {
            std::printf("%s: not idle in time\n", argv[0].c_str());
            return std::nullopt;
        }
    }
}

// Fresh folders for one start: settings, data, runtime and home.
std::vector<std::pair<std::string, std::string>> FreshUser(const std::string& root)
{
    std::vector<std::pair<std::string, std::string>> env;
    for (const char* variable : {"XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_RUNTIME_DIR", "HOME"}) {
        const std::string path = root + "/" + variable;
        std::filesystem::create_directories(path);
        ::chmod(path.c_str(), 0700);
        env.emplace_back(variable, path);
    }
    return env;
}

struct OrvikContender {
    std::string name;
    std::vector<std::string> argv;
    std::vector<double> wall;
    std::vector<double> cpu;
};

double Best(const std::vector<double>& values)
{
    return *std::min_element(values.begin(), values.end());
}

double MedianOfCopy(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return Median(values);
}

void PrintRatio(const char* what, const OrvikContender& program, const OrvikContender& floor,
                double goal)
{
    const auto line = [&](const char* key, const std::vector<double>& p,
                          const std::vector<double>& f) {
        std::printf("%s %s (best of %zu): %s %.0f ms, program %.0f ms, ratio %.2f (goal <= %.1f; "
                    "medians %.0f and %.0f ms, ratio %.2f)\n",
                    key, what, p.size(), floor.name.c_str(), Best(f), Best(p), Best(p) / Best(f),
                    goal, MedianOfCopy(f), MedianOfCopy(p), MedianOfCopy(p) / MedianOfCopy(f));
    };
    line("wall time", program.wall, floor.wall);
    line("CPU time", program.cpu, floor.cpu);
}

int RunParent()
{
    const std::optional<std::string> self_path = SelfPath();
    const std::optional<std::string> temp_path = self_path ? MakeTempFolder() : std::nullopt;
    if (!temp_path)
        return Fail("cannot prepare the runs");
    const OrvikTempFolder temp(*temp_path);

    std::vector<OrvikContender> contenders = {
        {"bare frame", {*self_path, "floor"}, {}, {}},
        {"program", {ORVIK_PROGRAM_PATH}, {}, {}},
    };
    const wxString scite = FindExecutableOnPath("scite");
    if (!scite.empty())
        contenders.push_back({"SciTE", {scite.utf8_string()}, {}, {}});
    else
        std::printf("SciTE is not installed (Debian package scite): no comparison with it\n");

    // Binaries just linked have their pages still waiting to be written
    // out; faulting those in would be measured instead of the start.
    for (const OrvikContender& contender : contenders)
        WriteOutFile(contender.argv[0]);

    // The first GTK client on a fresh X server does one-off work that every
    // later one is spared: a throw-away start of each comes first.
    int run_number = 0;
    for (int run = -1; run < kRuns; ++run) {
        for (OrvikContender& contender : contenders) {
            const std::string root = temp.Path() + "/run" + std::to_string(run_number++);
            const std::optional<OrvikStartFigures> figures =
                MeasureStart(contender.argv, FreshUser(root));
            if (!figures)
                return 1;
            if (run >= 0) {
                contender.wall.push_back(figures->wall_ms);
                contender.cpu.push_back(figures->cpu_ms);
            }
        }
    }
    PrintRatio("to idle after the start", contenders[1], contenders[0], kFloorGoal);
    if (contenders.size() > 2)
        PrintRatio("to idle after the start", contenders[1], contenders[2], kSciteGoal);
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    const std::string mode = argc >= 2 ? argv[1] : "";
    if (mode == "floor") {
        int child_argc = 1;
        char* child_argv[] = {argv[0], nullptr};
        wxApp::SetInstance(new OrvikFloorApp);
        return wxEntry(child_argc, child_argv);
    }
    if (argc == 1)
        return RunParent();
    std::fprintf(stderr, "usage: %s [floor]\n", argv[0]);
    return 2;
}
