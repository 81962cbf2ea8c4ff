// Opening and typing in a 20 MB script, against a floor measured in the same
// run: a bare wxStyledTextCtrl with the NSIS lexer loading the same bytes.
// Built by `make bench`; run with `cmake --build build/bench --target
// run_bench` (it needs a display, so it runs under xvfb-run).
//
// Without arguments the binary writes the script and runs itself as "floor"
// and as "program", so that each peak RSS is that of a process doing nothing
// else. The children print "key value" lines; the parent prints the ratios.
// It never fails on a slow result, it only reports.
#include "app/frame.h"
#include "bench/bench_support.h"
#include "bench/script_generator.h"
#include "editor/doc_manager.h"
#include "editor/text_edit_ctrl.h"

#include <wx/frame.h>
#include <wx/stc/stc.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include <sys/stat.h>

namespace {

constexpr std::size_t kScriptBytes = 20 * 1024 * 1024;
// Pairs of children, floor then program, taken in turns so that both see the
// same load on the machine; each opens once, as a person starting the program
// with the file would.
constexpr int kRuns = 3;
constexpr int kWarmUpKeystrokes = 3;
constexpr int kKeystrokes = 20;
constexpr int kBetweenKeystrokesMs = 30;
constexpr int kChildTimeoutMs = 15 * 60 * 1000;
constexpr double kOpenGoal = 1.2;

// A field of /proc/self/status in kB ("VmHWM", "VmRSS"); -1 when missing.
long StatusKilobytes(const char* field)
{
    std::ifstream status("/proc/self/status");
    const std::string prefix = std::string(field) + ":";
    for (std::string line; std::getline(status, line);)
        if (line.compare(0, prefix.size(), prefix) == 0)
            return std::strtol(line.c_str() + prefix.size(), nullptr, 10);
    return -1;
}

// Read at its known size: a growing buffer would raise the floor's peak.
std::optional<std::string> ReadWholeFile(const std::string& path)
{
    std::error_code error;
    const auto size = std::filesystem::file_size(path, error);
    std::ifstream in(path, std::ios::binary);
    if (error || !in)
        return std::nullopt;
    std::string bytes(static_cast<std::size_t>(size), '\0');
    if (!in.read(bytes.data(), static_cast<std::streamsize>(size)))
        return std::nullopt;
    return bytes;
}

void PrintOpenTimes(OrvikClock::time_point start, double cpu_start)
{
    std::printf("open_ms %.1f\n", MillisecondsSince(start));
    std::printf("open_cpu_ms %.1f\n", ThreadCpuMilliseconds() - cpu_start);
    std::fflush(stdout);
}

// --- The floor -----------------------------------------------------------------

int RunFloor(char* program_name, const std::string& script_path)
{
    OrvikWxSession session(new OrvikBareApp, program_name);
    if (!session.Started())
        return Fail("cannot start wx (no display?)");
    PumpEvents(100);
    std::printf("start_kb %ld\n", StatusKilobytes("VmRSS"));

    const auto start = OrvikClock::now();
    const double cpu_start = ThreadCpuMilliseconds();
    std::optional<std::string> bytes = ReadWholeFile(script_path);
    if (!bytes)
        return Fail("cannot read " + script_path);
    auto* frame = new wxFrame(nullptr, wxID_ANY, "floor", wxDefaultPosition, wxSize(900, 700));
    auto* editor = new wxStyledTextCtrl(frame, wxID_ANY);
    editor->SetLexer(wxSTC_LEX_NSIS);
    editor->SetProperty("fold", "1");
    frame->Show();
    // Loading is no edit to undo; a copy of the text in the undo history
    // would only raise the floor.
    editor->SetUndoCollection(false);
    editor->AddTextRaw(bytes->data(), static_cast<int>(bytes->size()));
    editor->SetUndoCollection(true);
    bytes.reset();
    editor->Colourise(0, -1);
    PrintOpenTimes(start, cpu_start);
    if (editor->GetEndStyled() != editor->GetLength())
        return Fail("floor: text not fully styled");

    PumpEvents(200);
    MeasureKeystrokes(editor, kWarmUpKeystrokes, kKeystrokes, kBetweenKeystrokesMs);
    std::printf("peak_kb %ld\n", StatusKilobytes("VmHWM"));
    frame->Destroy();
    PumpEvents(100);
    return 0;
}

// --- The program ---------------------------------------------------------------

int RunProgram(char* program_name, const std::string& script_path, const std::string& xdg_root)
{
    if (!UseFreshXdgFolders(xdg_root))
        return Fail("cannot make the XDG folders under " + xdg_root);
    OrvikWxSession session(new OrvikBenchApp, program_name);
    if (!session.Started())
        return Fail("cannot start wx (no display?)");
    auto* app = static_cast<OrvikBenchApp*>(wxTheApp);
    if (!app->StartUp())
        return Fail("the program did not start");
    PumpEvents(200);
    std::printf("start_kb %ld\n", StatusKilobytes("VmRSS"));

    const auto start = OrvikClock::now();
    const double cpu_start = ThreadCpuMilliseconds();
    wxDocument* doc = GetDocManager()->CreateDocument(script_path, wxDOC_SILENT);
    OrvikTextEditCtrl* editor = EditorOf(doc);
    if (!doc || !editor)
        return Fail("the document did not open");
    editor->Colourise(0, -1);
    PrintOpenTimes(start, cpu_start);
    if (editor->GetEndStyled() != editor->GetLength())
        return Fail("program: text not fully styled");

    PumpEvents(200);
    MeasureKeystrokes(editor, kWarmUpKeystrokes, kKeystrokes, kBetweenKeystrokesMs);
    std::printf("peak_kb %ld\n", StatusKilobytes("VmHWM"));
    std::fflush(stdout);

    // No save question on the way out.
    doc->Modify(false);
    GetDocManager()->CloseDocument(doc, true);
    if (OrvikFrame* frame = GetMainFrame()) {
        frame->Close(true);
        for (int i = 0; i < 200 && GetMainFrame(); ++i)
            PumpEvents(10);
    }
    return 0;
}

// --- The parent ------------------------------------------------------------------

int RunParent()
{
    const std::optional<std::string> self_path = SelfPath();
    if (!self_path)
        return Fail("cannot find this program");
    const std::string& self = *self_path;
    const std::optional<std::string> temp_path = MakeTempFolder();
    if (!temp_path)
        return Fail("cannot make a temporary folder");
    const OrvikTempFolder temp(*temp_path);
    const std::string& folder = temp.Path();

    const std::string script = MakeLargeNsisScript(kScriptBytes);
    const std::string script_path = folder + "/large.nsi";
    if (!WriteWholeFile(script_path, script))
        return Fail("cannot write " + script_path);
    std::printf("script: %.1f MB, %ld lines (best of %d opens each, in turns)\n",
                Megabytes(static_cast<double>(script.size()) / 1024.0),
                static_cast<long>(std::count(script.begin(), script.end(), '\n')), kRuns);
    std::fflush(stdout);

    if (!RunChild({self, "warmup"}, kChildTimeoutMs))
        return 1;
    OrvikChildValues floor;
    OrvikChildValues program;
    for (int run = 0; run < kRuns; ++run) {
        const std::optional<OrvikChildValues> floor_run =
            RunChild({self, "floor", script_path}, kChildTimeoutMs);
        const std::string xdg_root = folder + "/program" + std::to_string(run);
        ::mkdir(xdg_root.c_str(), 0700);
        const std::optional<OrvikChildValues> program_run =
            RunChild({self, "program", script_path, xdg_root}, kChildTimeoutMs);
        if (!floor_run || !program_run)
            return 1;
        floor.insert(floor_run->begin(), floor_run->end());
        program.insert(program_run->begin(), program_run->end());
    }

    const double floor_ms = Lowest(floor, "open_ms");
    const double program_ms = Lowest(program, "open_ms");
    std::printf("open: floor %.0f ms, program %.0f ms, ratio %.2f (goal <= %.1f; CPU time ratio "
                "%.2f)\n",
                floor_ms, program_ms, program_ms / floor_ms, kOpenGoal,
                Lowest(program, "open_cpu_ms") / Lowest(floor, "open_cpu_ms"));
    const double floor_kb = Lowest(floor, "peak_kb");
    const double program_kb = Lowest(program, "peak_kb");
    std::printf("peak memory: floor %.0f MB, program %.0f MB, ratio %.2f "
                "(before opening: floor %.0f MB, program %.0f MB)\n",
                Megabytes(floor_kb), Megabytes(program_kb), program_kb / floor_kb,
                Megabytes(Lowest(floor, "start_kb")), Megabytes(Lowest(program, "start_kb")));
    const std::vector<double> strokes = ValuesOf(program, "keystroke_ms");
    const std::vector<double> floor_strokes = ValuesOf(floor, "keystroke_ms");
    std::printf("keystroke: median %.1f ms (slowest %.1f ms of %zu; floor median %.1f ms)\n",
                Median(strokes), strokes.empty() ? 0.0 : strokes.back(), strokes.size(),
                Median(floor_strokes));
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    const std::string mode = argc >= 2 ? argv[1] : "";
    if (mode == "warmup" && argc == 2)
        return RunWarmUp(argv[0]);
    if (mode == "floor" && argc == 3)
        return RunFloor(argv[0], argv[2]);
    if (mode == "program" && argc == 4)
        return RunProgram(argv[0], argv[2], argv[3]);
    if (argc == 1)
        return RunParent();
    std::fprintf(stderr, "usage: %s [warmup | floor SCRIPT | program SCRIPT XDG_ROOT]\n", argv[0]);
    return 2;
}
