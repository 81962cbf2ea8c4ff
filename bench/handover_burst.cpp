// Many second starts at once, as a file manager opening many files starts
// one process per file: the real program runs (fresh settings, reloading
// its last working files), then 200 copies of it start in parallel, one
// script each, from the shell's point of view (the binary with the file as
// its argument). Reported: how many of them said they handed their file
// over (exit 0), each start's wall time from its spawn to its end, and how
// many files the program had open when it was closed afterwards (the last
// working files it wrote). Built by `make bench`; run with `cmake --build
// build/bench --target run_bench_handover_burst` (it needs a display, so it
// runs under xvfb-run). It never fails on a slow result, it only reports.
#include "bench/bench_support.h"
#include "common/ini_file.h"
#include "common/session_file.h"
#include "platform/child_process.h"
#include "platform/instance_lock.h"

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr int kStarts = 200;
constexpr int kWaitMs = 10 * 60 * 1000;

double Since(OrvikClock::time_point start)
{
    return std::chrono::duration<double, std::milli>(OrvikClock::now() - start).count();
}

double Percentile(const std::vector<double>& sorted, double fraction)
{
    if (sorted.empty())
        return -1;
    const auto at = static_cast<std::size_t>(fraction * static_cast<double>(sorted.size() - 1));
    return sorted[at];
}

// The last working files the program wrote at its exit.
std::optional<std::vector<std::string>> LastWorkingFiles(const std::string& config_home)
{
    OrvikIniFile settings;
    if (!settings.Load(config_home + "/Orvik Lum/orvik-lum.conf"))
        return std::nullopt;
    OrvikIniFile session;
    if (!session.Load(settings.GetValue("Preferences", "LoadOnOpen")))
        return std::nullopt;
    std::vector<std::string> paths;
    for (const OrvikSessionDocument& doc :
         ReadSession(session, [](const std::string&) { return true; }).documents)
        paths.push_back(doc.path);
    return paths;
}

int Run()
{
    OrvikParentRun run;
    if (!run.Ready())
        return 1;
    const std::string root = run.FreshRoot();
    if (!UseFreshXdgFolders(root, "ReloadOnStartup=1\nSessionsPath=" + root + "/sessions\n"))
        return Fail("cannot make the XDG folders under " + root);
    ::mkdir((root + "/sessions").c_str(), 0700);
    std::vector<std::string> scripts;
    for (int i = 0; i < kStarts; ++i) {
        scripts.push_back(run.Folder() + "/burst" + std::to_string(i) + ".nsi");
        if (!WriteWholeFile(scripts.back(), "Name \"burst " + std::to_string(i) +
                                                "\"\nOutFile x.exe\nSection\nSectionEnd\n"))
            return Fail("cannot write " + scripts.back());
    }
    WriteOutFile(ORVIK_PROGRAM_PATH);

    OrvikChildOptions quiet;
    quiet.dies_with_parent = false;
    OrvikChildProcess first;
    if (first.Spawn({ORVIK_PROGRAM_PATH}, quiet) != 0)
        return Fail("cannot start the program");
    const std::string lock = root + "/runtime/orvik-lum/OrvikVersion2";
    const OrvikClock::time_point started = OrvikClock::now();
    while (OrvikInstanceLock::StateAt(lock) != OrvikLockState::Serving) {
        if (Since(started) > kWaitMs || first.TryReap())
            return Fail("the program did not come up");
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    // Past its start-up work too.
    std::this_thread::sleep_for(std::chrono::seconds(2));

    struct Start {
        std::unique_ptr<OrvikChildProcess> process;
        OrvikClock::time_point spawned;
        double wall_ms = -1;
    };
    std::vector<Start> starts(kStarts);
    const OrvikClock::time_point burst = OrvikClock::now();
    for (int i = 0; i < kStarts; ++i) {
        starts[i].process = std::make_unique<OrvikChildProcess>();
        starts[i].spawned = OrvikClock::now();
        if (starts[i].process->Spawn({ORVIK_PROGRAM_PATH, scripts[i]}, quiet) != 0)
            return Fail("cannot start a second start");
    }
    int running = kStarts;
    while (running > 0 && Since(burst) < kWaitMs) {
        for (Start& start : starts)
            if (start.wall_ms < 0 && start.process->TryReap()) {
                start.wall_ms = Since(start.spawned);
                --running;
            }
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    const double burst_ms = Since(burst);
    int handed = 0;
    std::vector<double> walls;
    for (const Start& start : starts) {
        if (start.wall_ms >= 0 && start.process->exit_code() == 0)
            ++handed;
        if (start.wall_ms >= 0)
            walls.push_back(start.wall_ms);
    }
    std::sort(walls.begin(), walls.end());

    // Let it open what it received, then close it as a logout does; it
    // writes its open files as the last working files.
    std::this_thread::sleep_for(std::chrono::seconds(5));
    ::kill(first.pid(), SIGTERM);
    if (!first.WaitReapFor(kWaitMs))
        return Fail("the program did not end");
    const std::optional<std::vector<std::string>> open = LastWorkingFiles(root + "/config");
    std::size_t found = 0;
    if (open)
        for (const std::string& script : scripts)
            found += std::count(open->begin(), open->end(), script) > 0 ? 1 : 0;

    std::printf("%d parallel second starts: %d said handed over (exit 0), %zu of %d files open "
                "at the close%s; all ended after %.0f ms\n",
                kStarts, handed, found, kStarts, found == kStarts ? " (all)" : " (FILES MISSING)",
                burst_ms);
    std::printf("wall time of a start: min %.0f ms, median %.0f ms, 90%% %.0f ms, max %.0f ms\n",
                Percentile(walls, 0), Percentile(walls, 0.5), Percentile(walls, 0.9),
                Percentile(walls, 1));
    std::printf("each start's wall time (ms, in start order):");
    for (const Start& start : starts)
        std::printf(" %.0f", start.wall_ms);
    std::printf("\n");
    return 0;
}

} // namespace

int main()
{
    return Run();
}
