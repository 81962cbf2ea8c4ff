// Typing at the end of a very long line: a 1 MB line that ends the script,
// and a 5 MB line followed by the empty last line. The CPU time per key in
// the program against a floor measured in the same run: a bare
// wxStyledTextCtrl with the NSIS lexer holding the same text.
// Built by `make bench`; run with `cmake --build build/bench --target
// run_bench_typing_long_line` (it needs a display, so it runs under
// xvfb-run).
//
// Without arguments the binary writes the scripts and runs itself as "floor"
// and "program" in turns. It never fails on a slow result, it only reports.
#include "bench/bench_support.h"
#include "editor/text_edit_ctrl.h"

#include <wx/stc/stc.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

namespace {

constexpr std::size_t kMegabyte = 1024 * 1024;
constexpr int kRuns = 5;
constexpr int kWarmUpKeys = 2;
constexpr int kChildTimeoutMs = 10 * 60 * 1000;
constexpr double kGoal = 1.5;

struct OrvikLongLine {
    const char* name;
    std::size_t megabytes;
    bool last_line_empty;
    int keys;
};

const OrvikLongLine kLines[] = {
    {"1mb", 1, false, 12},
    {"5mb", 5, true, 6},
};

// A short script whose last command has a string of `megabytes`, then the
// end of the text or a line end.
std::string MakeScript(const OrvikLongLine& line)
{
    std::string text = "Name \"long line\"\nOutFile long.exe\nSection main\n  DetailPrint \"";
    while (text.size() < line.megabytes * kMegabyte)
        text += "install the files of the core ";
    text += "\"";
    if (line.last_line_empty)
        text += "\n";
    return text;
}

// Types at the end of the long line (the last but one line when the last is
// empty), a key every few milliseconds with the event loop running in
// between, as a person types; prints the CPU time of the process per key
// and ends the process.
[[noreturn]] void MeasureKeys(wxStyledTextCtrl* editor, const OrvikLongLine& line)
{
    editor->SetFocus();
    const int long_line = editor->GetLineCount() - (line.last_line_empty ? 2 : 1);
    editor->GotoPos(editor->GetLineEndPosition(long_line));
    RunEventLoop(500);
    int typed = 0;
    double cpu_start = 0;
    RunEventLoop(20, [&] {
        if (typed == kWarmUpKeys)
            cpu_start = ProcessCpuMilliseconds();
        if (typed == kWarmUpKeys + line.keys)
            return false;
        SendCharacterKeys(editor, 'x');
        ++typed;
        return true;
    });
    std::printf("key_cpu_ms %.3f\n", (ProcessCpuMilliseconds() - cpu_start) / line.keys);
    std::fflush(stdout);
    // Ended here: tearing down a window with a line this long can keep GTK
    // busy for minutes, and measures nothing.
    std::_Exit(0);
}

std::optional<std::string> ReadScript(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return std::nullopt;
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

int RunFloor(char* program_name, const std::string& path, const OrvikLongLine& line)
{
    OrvikWxSession session(new OrvikBareApp, program_name);
    if (!session.Started())
        return Fail("cannot start wx (no display?)");
    const std::optional<std::string> bytes = ReadScript(path);
    if (!bytes)
        return Fail("cannot read " + path);
    wxStyledTextCtrl* editor = OpenFloorEditor(*bytes);
    PumpEvents(200);
    MeasureKeys(editor, line);
    return 0;
}

int RunProgram(char* program_name, const std::string& path, const std::string& xdg_root,
               const OrvikLongLine& line)
{
    OrvikProgramWithScript program(program_name, xdg_root, path);
    if (!program.Editor())
        return Fail(program.Error());
    MeasureKeys(program.Editor(), line);
    return 0;
}

int RunParent()
{
    OrvikParentRun run;
    if (!run.Ready() || !RunChild({run.Self(), "warmup"}, kChildTimeoutMs))
        return 1;

    for (const OrvikLongLine& line : kLines) {
        const std::string path = run.Folder() + "/" + line.name + ".nsi";
        if (!WriteWholeFile(path, MakeScript(line)))
            return Fail("cannot write " + path);
        OrvikChildValues floor;
        OrvikChildValues program;
        for (int i = 0; i < kRuns; ++i) {
            const auto floor_run =
                RunChild({run.Self(), "floor", path, line.name}, kChildTimeoutMs);
            const auto program_run = RunChild(
                {run.Self(), "program", path, line.name, run.FreshRoot()}, kChildTimeoutMs);
            if (!floor_run || !program_run)
                return 1;
            floor.insert(floor_run->begin(), floor_run->end());
            program.insert(program_run->begin(), program_run->end());
        }
        const std::vector<double> floor_keys = ValuesOf(floor, "key_cpu_ms");
        const std::vector<double> program_keys = ValuesOf(program, "key_cpu_ms");
        std::printf("typing at the end of a %zu MB line%s: CPU per key floor %.1f ms "
                    "(%.1f..%.1f), program %.1f ms (%.1f..%.1f), ratio %.2f (goal <= %.1f; "
                    "medians of %d runs of %d keys)\n",
                    line.megabytes, line.last_line_empty ? " before the empty last line" : "",
                    Median(floor_keys), floor_keys.front(), floor_keys.back(), Median(program_keys),
                    program_keys.front(), program_keys.back(),
                    Median(program_keys) / Median(floor_keys), kGoal, kRuns, line.keys);
        std::fflush(stdout);
    }
    return 0;
}

const OrvikLongLine* LineNamed(const std::string& name)
{
    for (const OrvikLongLine& line : kLines)
        if (name == line.name)
            return &line;
    return nullptr;
}

} // namespace

int main(int argc, char** argv)
{
    const std::string mode = argc >= 2 ? argv[1] : "";
    const OrvikLongLine* line = argc >= 4 ? LineNamed(argv[3]) : nullptr;
    if (mode == "warmup" && argc == 2)
        return RunWarmUp(argv[0]);
    if (mode == "floor" && argc == 4 && line)
        return RunFloor(argv[0], argv[2], *line);
    if (mode == "program" && argc == 5 && line)
        return RunProgram(argv[0], argv[2], argv[4], *line);
    if (argc == 1)
        return RunParent();
    std::fprintf(stderr, "usage: %s [warmup | floor SCRIPT LINE | program SCRIPT LINE XDG_ROOT]\n",
                 argv[0]);
    return 2;
}
