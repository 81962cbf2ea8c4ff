// Opening, typing in and resting with a 20 MB script, against a floor
// measured in the same run: a bare wxStyledTextCtrl with the NSIS lexer
// loading the same bytes the fast way, as the program loads (no undo
// history, no modification events).
// Built by `make bench`; run with `cmake --build build/bench --target
// run_bench` (it needs a display, so it runs under xvfb-run).
//
// Without arguments the binary writes the script and runs itself as "floor"
// and as "program", so that each peak RSS is that of a process doing nothing
// else. The children print "key value" lines; the parent prints the ratios.
// It never fails on a slow result, it only reports.
#include "bench/bench_support.h"
#include "bench/script_generator.h"
#include "editor/doc_manager.h"
#include "editor/text_edit_ctrl.h"

#include <wx/evtloop.h>
#include <wx/frame.h>
#include <wx/stc/stc.h>
#include <wx/timer.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include <sys/stat.h>

namespace {

constexpr std::size_t kScriptBytes = 20 * 1024 * 1024;
// Pairs of children, floor then program, taken in turns so that both see the
// same load on the machine; each opens once, as a person starting the program
// with the file would.
constexpr int kRuns = 5;
constexpr int kWarmUpKeystrokes = 3;
constexpr int kKeystrokes = 40;
constexpr int kBetweenKeystrokesMs = 50;
// Long enough for several caret blinks.
constexpr int kRestMs = 4000;
constexpr int kSettleMs = 3000;
constexpr int kChildTimeoutMs = 15 * 60 * 1000;
constexpr double kOpenGoal = 1.2;
constexpr double kKeystrokeCpuGoal = 1.3;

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

// Types at the end of the middle line, a key every few milliseconds with the
// event loop running in between, as a person types; every key's share of the
// process's CPU time, until the time for the next key after the last, is what
// typing costs. Then the document rests.
void MeasureTypingAndRest(wxStyledTextCtrl* editor)
{
    editor->SetFocus();
    editor->GotoPos(editor->GetLineEndPosition(editor->GetLineCount() / 2));
    RunEventLoop(500);
    int typed = 0;
    double cpu_start = 0;
    auto start = OrvikClock::now();
    RunEventLoop(kBetweenKeystrokesMs, [&] {
        if (typed == kWarmUpKeystrokes) {
            cpu_start = ProcessCpuMilliseconds();
            start = OrvikClock::now();
        }
        if (typed == kWarmUpKeystrokes + kKeystrokes)
            return false;
        // Idle passes and repaints follow in the event loop, as after a
        // real key.
        SendCharacterKeys(editor, 'x');
        ++typed;
        return true;
    });
    const double cpu = ProcessCpuMilliseconds() - cpu_start;
    std::printf("keystroke_cpu_ms %.3f\n", cpu / kKeystrokes);
    std::printf("typing_wall_ms %.1f\n", MillisecondsSince(start));

    // GTK's overlay scrollbars fade out in the second after the last key,
    // repainting the editor under them at the screen's rate: the rest
    // begins once they are gone.
    RunEventLoop(kSettleMs);
    const double rest_start = ProcessCpuMilliseconds();
    RunEventLoop(kRestMs);
    std::printf("rest_cpu_ms_per_s %.3f\n",
                (ProcessCpuMilliseconds() - rest_start) * 1000.0 / kRestMs);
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
    // The fast way, as the program loads: no undo history, and no
    // modification events, which wx would fill with a copy of the text.
    editor->SetUndoCollection(false);
    const int event_mask = editor->GetModEventMask();
    editor->SetModEventMask(0);
    editor->AddTextRaw(bytes->data(), static_cast<int>(bytes->size()));
    editor->SetModEventMask(event_mask);
    editor->SetUndoCollection(true);
    bytes.reset();
    editor->Colourise(0, -1);
    PrintOpenTimes(start, cpu_start);
    if (editor->GetEndStyled() != editor->GetLength())
        return Fail("floor: text not fully styled");

    PumpEvents(200);
    MeasureTypingAndRest(editor);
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
    OrvikBenchProgram program;
    if (!program.Start(program_name))
        return Fail("the program did not start (no display?)");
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
    MeasureTypingAndRest(editor);
    std::printf("peak_kb %ld\n", StatusKilobytes("VmHWM"));
    std::fflush(stdout);

    CloseDocumentAndFrame(doc);
    return 0;
}

// --- The parent ------------------------------------------------------------------

int RunParent()
{
    std::string why;
    const std::optional<std::string> self_path = SelfPath(&why);
    if (!self_path)
        return Fail("cannot find this program: " + why);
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
    const double floor_key = Median(ValuesOf(floor, "keystroke_cpu_ms"));
    const double program_key = Median(ValuesOf(program, "keystroke_cpu_ms"));
    std::printf("typing: CPU per keystroke floor %.2f ms, program %.2f ms, ratio %.2f (goal <= "
                "%.1f; median of %d runs of %d keys)\n",
                floor_key, program_key, program_key / floor_key, kKeystrokeCpuGoal, kRuns,
                kKeystrokes);
    std::printf("at rest with the script open: CPU floor %.2f ms/s, program %.2f ms/s (goal "
                "about 0; median of %d runs of %.0f s)\n",
                Median(ValuesOf(floor, "rest_cpu_ms_per_s")),
                Median(ValuesOf(program, "rest_cpu_ms_per_s")), kRuns, kRestMs / 1000.0);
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
