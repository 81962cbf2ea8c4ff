// What the Function/Section outline costs, against the same program with the
// Design Plate's About page selected as the floor: opening a 20 MB script,
// the CPU the program takes while idle, and a keystroke on a script of
// 100,000 lines. The outline of a large script is built in idle time after
// the window shows: its completion time is reported for three sizes, per MB,
// to show it grows with the size and no faster, with the longest time the
// event loop was kept from turning meanwhile.
//
// Built by `make bench`; run with `cmake --build build/bench --target
// run_bench_outline` (it needs a display, so it runs under xvfb-run). Without
// arguments the binary writes the scripts and runs itself once per
// measurement, so each child starts the program fresh. It never fails on a
// slow result, it only reports.
#include "app/frame.h"
#include "bench/bench_support.h"
#include "bench/script_generator.h"
#include "designplate/design_plate.h"
#include "designplate/tree_panel.h"
#include "editor/doc_manager.h"
#include "editor/text_edit_ctrl.h"

#include <wx/evtloop.h>
#include <wx/timer.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include <sys/stat.h>

namespace {

constexpr std::size_t kLargeBytes = 20 * 1024 * 1024;
// The smaller sizes of the growth check.
constexpr std::size_t kGrowthBytes[] = {5 * 1024 * 1024, 10 * 1024 * 1024};
constexpr int kKeystrokeLines = 100000;
// Pairs of children, About then View, taken in turns so both see the same
// load on the machine.
constexpr int kRuns = 3;
constexpr int kWarmUpKeystrokes = 3;
constexpr int kKeystrokes = 30;
constexpr int kBetweenKeystrokesMs = 30;
constexpr int kIdleMs = 3000;
constexpr int kChildTimeoutMs = 15 * 60 * 1000;
constexpr double kOpenGoal = 1.5;
constexpr double kKeystrokeGoal = 2.0;

enum { kAboutPage = 0, kViewPage = 2 };

OrvikSectionTree* TreeOf(OrvikTextEditCtrl* editor)
{
    return dynamic_cast<OrvikSectionTree*>(editor->GetSectionTree());
}

std::size_t ItemCount(OrvikSectionTree* tree)
{
    return tree->GetRows().size();
}

// The program started with the plate on `page`, `script` opened in it.
struct OrvikOpenedScript {
    wxDocument* doc = nullptr;
    OrvikTextEditCtrl* editor = nullptr;
};

std::optional<OrvikOpenedScript> StartAndOpen(const std::string& script, int page,
                                              const std::string& xdg_root)
{
    const std::string settings = "[DesignPlate]\nDisplay=1\nPage=" + std::to_string(page) + "\n";
    if (!UseFreshXdgFolders(xdg_root, settings)) {
        Fail("cannot make the XDG folders under " + xdg_root);
        return std::nullopt;
    }
    auto* app = static_cast<OrvikBenchApp*>(wxTheApp);
    if (!app->StartUp()) {
        Fail("the program did not start");
        return std::nullopt;
    }
    PumpEvents(300);
    if (GetMainFrame()->GetDesignPlate()->GetSelection() != page) {
        Fail("the plate did not start on page " + std::to_string(page));
        return std::nullopt;
    }

    // Opened as from the file menu, until the window has painted the script
    // and the event loop turns again.
    const auto start = OrvikClock::now();
    const double cpu_start = ThreadCpuMilliseconds();
    OrvikOpenedScript opened;
    opened.doc = GetDocManager()->CreateDocument(script, wxDOC_SILENT);
    opened.editor = EditorOf(opened.doc);
    if (!opened.doc || !opened.editor) {
        Fail("the document did not open");
        return std::nullopt;
    }
    wxTheApp->ProcessPendingEvents();
    GetMainFrame()->Update();
    wxTheApp->ProcessIdle();
    PrintOpenTimes(start, cpu_start);
    return opened;
}

// Until the outline has nothing left to do; prints how long that took from
// now and the longest stop of the event loop meanwhile.
bool CompleteOutline(OrvikTextEditCtrl* editor)
{
    const auto start = OrvikClock::now();
    OrvikGapMeter gaps;
    gaps.Begin();
    while (!TreeOf(editor) || TreeOf(editor)->HasPendingWork()) {
        if (MillisecondsSince(start) > kChildTimeoutMs / 2) {
            Fail("the outline was not done in time");
            return false;
        }
        PumpEvents(5);
    }
    std::printf("outline_ms %.1f\n", MillisecondsSince(start));
    std::printf("outline_gap_ms %.1f\n", gaps.Finish());
    std::printf("outline_items %zu\n", ItemCount(TreeOf(editor)));
    std::fflush(stdout);
    return true;
}

// The CPU the program takes while nobody does anything, the editor focused
// and its caret blinking, in ms per second: the event loop runs as in the
// program, waiting for events between them.
void MeasureIdle(OrvikTextEditCtrl* editor)
{
    editor->SetFocus();
    PumpEvents(300);
    wxGUIEventLoop loop;
    wxTimer end;
    end.Bind(wxEVT_TIMER, [&loop](wxTimerEvent&) { loop.Exit(); });
    end.StartOnce(kIdleMs);
    const auto start = OrvikClock::now();
    const double cpu_start = ThreadCpuMilliseconds();
    loop.Run();
    std::printf("idle_cpu_ms_per_s %.2f\n",
                (ThreadCpuMilliseconds() - cpu_start) * 1000.0 / MillisecondsSince(start));
    std::fflush(stdout);
}

// "open": the opening, the outline's completion, then idle. "keys": the
// same, with keystrokes before the idle time.
int RunChildMode(char* program_name, bool keys, const std::string& script, int page,
                 const std::string& xdg_root)
{
    OrvikWxSession session(new OrvikBenchApp, program_name);
    if (!session.Started())
        return Fail("cannot start wx (no display?)");
    const std::optional<OrvikOpenedScript> opened = StartAndOpen(script, page, xdg_root);
    if (!opened)
        return 1;
    if (page == kViewPage && !CompleteOutline(opened->editor))
        return 1;
    if (keys) {
        PumpEvents(200);
        MeasureKeystrokes(opened->editor, kWarmUpKeystrokes, kKeystrokes, kBetweenKeystrokesMs);
    }
    MeasureIdle(opened->editor);
    CloseDocumentAndFrame(opened->doc);
    return 0;
}

// --- The parent ------------------------------------------------------------------

// The generated script cut after the blank line that ends the unit holding
// line `lines`, so that every block it opens is closed.
std::string ScriptOfLines(int lines)
{
    const std::string script = MakeLargeNsisScript(static_cast<std::size_t>(lines) * 60);
    std::size_t pos = 0;
    for (int line = 0; line < lines && pos != std::string::npos; ++line)
        pos = script.find('\n', pos + 1);
    const std::size_t unit_end = pos == std::string::npos ? pos : script.find("\n\n", pos);
    return unit_end == std::string::npos ? script : script.substr(0, unit_end + 2);
}

class OrvikParent {
public:
    OrvikParent(std::string self, std::string folder)
        : m_self(std::move(self)), m_folder(std::move(folder))
    {
    }

    // One child of `mode` on `script` with the plate on `page`.
    std::optional<OrvikChildValues> Run(const char* mode, const std::string& script, int page)
    {
        const std::string xdg_root = m_folder + "/xdg" + std::to_string(m_children++);
        ::mkdir(xdg_root.c_str(), 0700);
        return RunChild({m_self, mode, script, std::to_string(page), xdg_root}, kChildTimeoutMs);
    }

    // Children in turns, About then View, `kRuns` times.
    bool RunPairs(const char* mode, const std::string& script, OrvikChildValues* about,
                  OrvikChildValues* view)
    {
        for (int run = 0; run < kRuns; ++run) {
            const std::optional<OrvikChildValues> a = Run(mode, script, kAboutPage);
            const std::optional<OrvikChildValues> v = Run(mode, script, kViewPage);
            if (!a || !v)
                return false;
            about->insert(a->begin(), a->end());
            view->insert(v->begin(), v->end());
        }
        return true;
    }

    std::optional<std::string> Write(const std::string& name, const std::string& text)
    {
        const std::string path = m_folder + "/" + name;
        if (!WriteWholeFile(path, text))
            return std::nullopt;
        std::printf("%s: %.1f MB, %ld lines\n", name.c_str(),
                    Megabytes(static_cast<double>(text.size()) / 1024.0),
                    static_cast<long>(std::count(text.begin(), text.end(), '\n')));
        std::fflush(stdout);
        return path;
    }

private:
    std::string m_self;
    std::string m_folder;
    int m_children = 0;
};

int RunParent()
{
    const std::optional<std::string> self = SelfPath();
    if (!self)
        return Fail("cannot find this program");
    const std::optional<std::string> temp_path = MakeTempFolder();
    if (!temp_path)
        return Fail("cannot make a temporary folder");
    const OrvikTempFolder temp(*temp_path);
    OrvikParent parent(*self, temp.Path());

    const std::optional<std::string> large =
        parent.Write("large.nsi", MakeLargeNsisScript(kLargeBytes));
    const std::optional<std::string> typed =
        parent.Write("typed.nsi", ScriptOfLines(kKeystrokeLines));
    if (!large || !typed)
        return Fail("cannot write the scripts");
    if (!RunChild({*self, "warmup"}, kChildTimeoutMs))
        return 1;

    OrvikChildValues open_about;
    OrvikChildValues open_view;
    if (!parent.RunPairs("open", *large, &open_about, &open_view))
        return 1;
    OrvikChildValues keys_about;
    OrvikChildValues keys_view;
    if (!parent.RunPairs("keys", *typed, &keys_about, &keys_view))
        return 1;

    const double about_ms = Lowest(open_about, "open_ms");
    const double view_ms = Lowest(open_view, "open_ms");
    std::printf(
        "\nopen 20 MB until painted: About %.0f ms, View %.0f ms, ratio %.2f (goal <= %.1f)\n",
        about_ms, view_ms, view_ms / about_ms, kOpenGoal);
    const double large_outline_ms = Lowest(open_view, "outline_ms");
    std::printf("  outline of 20 MB done %.0f ms later, %.0f items; the event loop stopped "
                "%.0f ms at the most meanwhile\n",
                large_outline_ms, Lowest(open_view, "outline_items"),
                Lowest(open_view, "outline_gap_ms"));
    std::printf("idle CPU, 20 MB: About %.2f ms/s, View %.2f ms/s (goal: View ~ About)\n",
                Lowest(open_about, "idle_cpu_ms_per_s"), Lowest(open_view, "idle_cpu_ms_per_s"));
    std::printf("idle CPU, %d lines: About %.2f ms/s, View %.2f ms/s\n", kKeystrokeLines,
                Lowest(keys_about, "idle_cpu_ms_per_s"), Lowest(keys_view, "idle_cpu_ms_per_s"));
    const double about_key = Median(ValuesOf(keys_about, "keystroke_ms"));
    const double view_key = Median(ValuesOf(keys_view, "keystroke_ms"));
    const std::vector<double> about_keys = ValuesOf(keys_about, "keystroke_ms");
    const std::vector<double> view_keys = ValuesOf(keys_view, "keystroke_ms");
    std::printf("keystroke, %d lines: About median %.2f ms (slowest %.2f), View median %.2f ms "
                "(slowest %.2f), ratio %.2f (goal <= %.1f)\n",
                kKeystrokeLines, about_key, about_keys.empty() ? 0.0 : about_keys.back(), view_key,
                view_keys.empty() ? 0.0 : view_keys.back(), view_key / about_key, kKeystrokeGoal);

    // Growth: the outline's whole cost per MB at three sizes.
    std::printf("growth, View page (open + outline done, per MB):\n");
    std::vector<std::pair<double, double>> per_mb;
    for (std::size_t bytes : kGrowthBytes) {
        const std::string name = "growth" + std::to_string(bytes >> 20) + ".nsi";
        const std::optional<std::string> path = parent.Write(name, MakeLargeNsisScript(bytes));
        if (!path)
            return Fail("cannot write " + name);
        OrvikChildValues values;
        for (int run = 0; run < kRuns; ++run) {
            const std::optional<OrvikChildValues> v = parent.Run("open", *path, kViewPage);
            if (!v)
                return 1;
            values.insert(v->begin(), v->end());
        }
        per_mb.emplace_back(static_cast<double>(bytes >> 20),
                            Lowest(values, "open_ms") + Lowest(values, "outline_ms"));
    }
    per_mb.emplace_back(20.0, view_ms + large_outline_ms);
    for (const auto& [mb, ms] : per_mb)
        std::printf("  %2.0f MB: %.0f ms, %.1f ms per MB\n", mb, ms, ms / mb);
    std::printf("  per-MB cost at 20 MB / at 5 MB: %.2f (goal ~1: linear)\n",
                (per_mb.back().second / per_mb.back().first) /
                    (per_mb.front().second / per_mb.front().first));
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    const std::string mode = argc >= 2 ? argv[1] : "";
    if (mode == "warmup" && argc == 2)
        return RunWarmUp(argv[0]);
    if ((mode == "open" || mode == "keys") && argc == 5) {
        const int page = std::atoi(argv[3]);
        return RunChildMode(argv[0], mode == "keys", argv[2], page, argv[4]);
    }
    if (argc == 1)
        return RunParent();
    std::fprintf(stderr,
                 "usage: %s [warmup | open SCRIPT PAGE XDG_ROOT | keys SCRIPT PAGE XDG_ROOT]\n",
                 argv[0]);
    return 2;
}
