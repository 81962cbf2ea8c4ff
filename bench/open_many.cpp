// Opening many small scripts at once: the program started with 300 scripts
// on its command line (a file manager's "Open with" of a selection), and
// with a reloaded session of the same 300, measured until its window is
// painted and it is idle with every document open. The floor, measured in
// the same run: a bare frame with a notebook that opens the same files into
// bare wxStyledTextCtrl pages with the NSIS lexer, loaded the fast way. The
// figures: the CPU for the files (a start with them minus a start without),
// program against floor; the growth of the cost per file from 50 to 300
// files; the time to the first painted window against the bare frame's.
// Built by `make bench`; run with `cmake --build build/bench --target
// run_bench_open_many` (it needs a display, so it runs under xvfb-run). It
// never fails on a slow result, it only reports.
#include "app/app.h"
#include "app/frame.h"
#include "bench/bench_support.h"
#include "editor/text_edit_ctrl.h"
#include "platform/child_process.h"

#include <wx/frame.h>
#include <wx/notebook.h>
#include <wx/stc/stc.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <sys/resource.h>

namespace {

constexpr int kFew = 50;
constexpr int kMany = 300;
// Rounds of every kind of child, taken in turns so that all see the same
// load on the machine.
constexpr int kRuns = 3;
constexpr int kChildTimeoutMs = 10 * 60 * 1000;
constexpr double kCpuGoal = 2.0;
constexpr double kGrowthGoal = 1.2;
constexpr double kPaintGoal = 1.5;

long long g_started_ns = 0;
double g_first_paint_ms = -1;

[[noreturn]] void ReportAndEnd()
{
    std::printf("cpu_ms %.1f\n",
                UsageCpuMilliseconds(RUSAGE_SELF) + UsageCpuMilliseconds(RUSAGE_CHILDREN));
    std::printf("paint_ms %.1f\n", g_first_paint_ms);
    std::fflush(stdout);
    std::_Exit(0);
}

void NotePaint(const wxEvent& event)
{
    if (g_first_paint_ms < 0 && event.GetEventType() == wxEVT_PAINT)
        g_first_paint_ms = (MonotonicNanoseconds() - g_started_ns) / 1e6;
}

std::string ScriptPath(const std::string& folder, int i)
{
    return folder + "/script" + std::to_string(i) + ".nsi";
}

std::string ReadWhole(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// --- The floor -------------------------------------------------------------------

class OrvikFloorApp : public wxApp {
public:
    OrvikFloorApp(std::string folder, int count) : m_folder(std::move(folder)), m_count(count) {}

    bool OnInit() override
    {
        auto* frame = new wxFrame(nullptr, wxID_ANY, "floor", wxPoint(20, 20), wxSize(760, 560));
        auto* book = new wxNotebook(frame, wxID_ANY);
        // Without files the frame's own paint is the one to wait for (an
        // empty notebook may never paint).
        wxWindow* watched = m_count > 0 ? static_cast<wxWindow*>(book) : frame;
        for (int i = 0; i < m_count; ++i) {
            const std::string bytes = ReadWhole(ScriptPath(m_folder, i));
            auto* editor = new wxStyledTextCtrl(book, wxID_ANY);
            editor->SetLexer(wxSTC_LEX_NSIS);
            LoadFloorBytes(editor, bytes);
            book->AddPage(editor, "script" + std::to_string(i) + ".nsi", i == 0);
            if (i == 0)
                watched = editor;
        }
        frame->Show();
        m_end = std::make_unique<OrvikPaintedAndIdle>(
            watched, [] { return true; }, ReportAndEnd);
        return true;
    }

    int FilterEvent(wxEvent& event) override
    {
        NotePaint(event);
        return wxApp::FilterEvent(event);
    }

private:
    std::string m_folder;
    int m_count;
    std::unique_ptr<OrvikPaintedAndIdle> m_end;
};

// --- The program -----------------------------------------------------------------

class OrvikOpenManyApp : public OrvikStartedToIdleApp {
public:
    OrvikOpenManyApp() : OrvikStartedToIdleApp(ReportAndEnd) {}

    int FilterEvent(wxEvent& event) override
    {
        NotePaint(event);
        return OrvikStartedToIdleApp::FilterEvent(event);
    }
};

// mode: "floor", "command-line" or "session".
int RunAsChild(char* self, const std::string& mode, const std::string& folder, int count,
               const std::string& xdg_root)
{
    std::vector<std::string> words{self};
    if (mode == "floor") {
        wxApp::SetInstance(new OrvikFloorApp(folder, count));
    } else {
        std::string settings;
        if (mode == "session" && count > 0) {
            std::string session;
            for (int i = 0; i < count; ++i)
                session += "[File" + std::to_string(i + 1) + "]\nPath=" + ScriptPath(folder, i) +
                           "\nPos=0\n" + (i == count - 1 ? "Selected=true\n" : "");
            const std::string path = xdg_root + "/last.ose";
            if (!WriteWholeFile(path, session))
                return Fail("cannot write " + path);
            settings = "ReloadOnStartup=1\nLoadOnOpen=" + path + "\n";
        } else {
            for (int i = 0; i < count; ++i)
                words.push_back(ScriptPath(folder, i));
        }
        if (!UseFreshXdgFolders(xdg_root, settings))
            return Fail("cannot make the XDG folders under " + xdg_root);
        wxApp::SetInstance(new OrvikOpenManyApp);
    }
    std::vector<char*> argv;
    for (std::string& word : words)
        argv.push_back(word.data());
    argv.push_back(nullptr);
    int argc = static_cast<int>(words.size());
    return wxEntry(argc, argv.data());
}

// --- The parent ------------------------------------------------------------------

struct OrvikFigures {
    double cpu_ms = -1;
    double paint_ms = -1;
};

std::optional<OrvikFigures> RunMeasured(const std::string& self, const std::string& mode,
                                        const std::string& folder, int count,
                                        const std::string& xdg_root)
{
    const std::vector<std::string> argv = {
        self,    mode, std::to_string(MonotonicNanoseconds()), folder, std::to_string(count),
        xdg_root};
    const std::optional<OrvikCapturedRun> run = RunCapturingOutput(argv, kChildTimeoutMs);
    if (!run || run->timed_out || run->exit_code != 0) {
        std::printf("%s %d: the child %s\n%s", mode.c_str(), count,
                    !run             ? "did not start"
                    : run->timed_out ? "timed out"
                                     : "failed",
                    run ? run->output.c_str() : "");
        return std::nullopt;
    }
    const OrvikChildValues values = ParseChildValues(run->output);
    OrvikFigures figures{Lowest(values, "cpu_ms"), Lowest(values, "paint_ms")};
    if (figures.cpu_ms < 0)
        return std::nullopt;
    return figures;
}

double MedianOf(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return Median(values);
}

int RunParent()
{
    OrvikParentRun run;
    if (!run.Ready())
        return 1;
    const std::string& self = run.Self();
    const std::string folder = run.Folder() + "/scripts";
    std::filesystem::create_directories(folder);
    for (int i = 0; i < kMany; ++i) {
        const std::string text =
            "; script " + std::to_string(i) + "\nName \"Script " + std::to_string(i) +
            "\"\nOutFile \"setup.exe\"\n\nFunction .onInit\n  StrCpy $0 \"x\"\n"
            "FunctionEnd\n\nSection \"Main\" SecMain\n  SetOutPath "
            "$INSTDIR\n  File \"a.txt\"\nSectionEnd\n";
        if (!WriteWholeFile(ScriptPath(folder, i), text))
            return Fail("cannot write the scripts");
    }
    // The first GTK client on a fresh X server does one-off work.
    if (!RunMeasured(self, "floor", folder, 0, "-") ||
        !RunMeasured(self, "command-line", folder, 0, run.FreshRoot()))
        return 1;

    struct Kind {
        std::string mode;
        int count;
        std::vector<double> cpu;
        std::vector<double> paint;
    };
    std::vector<Kind> kinds = {
        {"floor", 0, {}, {}},           {"floor", kFew, {}, {}},
        {"floor", kMany, {}, {}},       {"command-line", 0, {}, {}},
        {"command-line", kFew, {}, {}}, {"command-line", kMany, {}, {}},
        {"session", kMany, {}, {}},
    };
    for (int round = 0; round < kRuns; ++round)
        for (Kind& kind : kinds) {
            const auto figures = RunMeasured(self, kind.mode, folder, kind.count,
                                             kind.mode == "floor" ? "-" : run.FreshRoot());
            if (!figures)
                return 1;
            kind.cpu.push_back(figures->cpu_ms);
            kind.paint.push_back(figures->paint_ms);
        }
    const auto cpu = [&kinds](const std::string& mode, int count) {
        for (const Kind& kind : kinds)
            if (kind.mode == mode && kind.count == count)
                return MedianOf(kind.cpu);
        return -1.0;
    };
    const auto paint = [&kinds](const std::string& mode, int count) {
        for (const Kind& kind : kinds)
            if (kind.mode == mode && kind.count == count)
                return MedianOf(kind.paint);
        return -1.0;
    };
    const double floor_files = cpu("floor", kMany) - cpu("floor", 0);
    for (const char* mode : {"command-line", "session"}) {
        const double files = cpu(mode, kMany) - cpu("command-line", 0);
        std::printf("%d scripts (%s), CPU for the files until painted and idle (medians of %d; "
                    "start with them minus start without): floor %.0f ms, program %.0f ms, "
                    "ratio %.2f (goal <= %.1f)\n",
                    kMany, mode, kRuns, floor_files, files, files / floor_files, kCpuGoal);
        std::printf("%d scripts (%s), first painted window: bare frame %.0f ms, program %.0f ms, "
                    "ratio %.2f (goal <= %.1f)\n",
                    kMany, mode, paint("floor", 0), paint(mode, kMany),
                    paint(mode, kMany) / paint("floor", 0), kPaintGoal);
    }
    const double per_file_few = (cpu("command-line", kFew) - cpu("command-line", 0)) / kFew;
    const double per_file_many = (cpu("command-line", kMany) - cpu("command-line", 0)) / kMany;
    std::printf("CPU per file, %d against %d scripts: %.2f ms and %.2f ms, growth %.2f (goal <= "
                "%.1f); floor %.2f ms and %.2f ms\n",
                kMany, kFew, per_file_many, per_file_few, per_file_many / per_file_few, kGrowthGoal,
                floor_files / kMany, (cpu("floor", kFew) - cpu("floor", 0)) / kFew);
    std::fflush(stdout);
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    const std::string mode = argc >= 2 ? argv[1] : "";
    if ((mode == "floor" || mode == "command-line" || mode == "session") && argc == 6) {
        g_started_ns = std::atoll(argv[2]);
        return RunAsChild(argv[0], mode, argv[3], std::atoi(argv[4]), argv[5]);
    }
    if (argc == 1)
        return RunParent();
    std::fprintf(stderr,
                 "usage: %s [floor|command-line|session START_NS FOLDER COUNT XDG_ROOT|-]\n",
                 argv[0]);
    return 2;
}
