// Typing at or next to a very long line: at the end of a 1 MB line that ends
// the script, and of a 5 MB line followed by the empty last line; on the
// empty last line below a 5 MB comment; on the line just below a 1 MB line;
// on a short line between two long ones. The CPU time per key in the program
// against a floor measured in the same run: a bare wxStyledTextCtrl with the
// NSIS lexer, folding on and a fold margin, holding the same text.
// Built by `make bench`; run with `cmake --build build/bench --target
// run_bench_typing_long_line` (it needs a display, so it runs under
// xvfb-run).
//
// Without arguments the binary writes the scripts and runs itself as "floor"
// and "program" in turns. It never fails on a slow result, it only reports.
#include "app/frame.h"
#include "bench/bench_support.h"
#include "designplate/design_plate.h"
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
constexpr int kKeyIntervalMs = 100;
constexpr int kKeyWaitLimitMs = 3000;
constexpr int kChildTimeoutMs = 10 * 60 * 1000;
constexpr double kGoal = 1.5;
constexpr int kFoldMargin = 2;

// A script with lines of megabytes in it, and the line typed on: counted
// from the end, 1 being the last line; the keys go at its end. In the script
// "@N" stands for words that make its line N MB long.
struct OrvikLongLine {
    const char* name;
    const char* where;
    const char* script;
    int line_from_end;
    int keys;
};

const OrvikLongLine kLines[] = {
    // The last command's string ends the script.
    {"1mb", "at the end of a 1 MB line",
     "Name \"long line\"\nOutFile long.exe\nSection main\n  DetailPrint \"@1\"", 1, 12},
    {"5mb", "at the end of a 5 MB line before the empty last line",
     "Name \"long line\"\nOutFile long.exe\nSection main\n  DetailPrint \"@5\"\n", 2, 6},
    // An embedded blob, commented out, as the first line.
    {"5mb-comment", "on the empty last line below a 5 MB comment", "; @5\n", 1, 12},
    {"1mb-below", "on the line just below a 1 MB line",
     "Name \"long line\"\nOutFile long.exe\nSection main\n  DetailPrint \"@1\"\n"
     "  DetailPrint done\nSectionEnd\n",
     3, 12},
    {"between", "on a short line between a 1 MB comment and a 1 MB line",
     "Section main\n  ; @1\n  DetailPrint done\n  DetailPrint \"@1\"\nSectionEnd\n", 4, 12},
};

std::string MakeScript(const OrvikLongLine& line)
{
    std::string text;
    std::size_t line_start = 0;
    for (const char* c = line.script; *c; ++c) {
        if (c[0] == '@' && c[1] >= '1' && c[1] <= '9') {
            const std::size_t megabytes = static_cast<std::size_t>(*++c - '0');
            while (text.size() - line_start < megabytes * kMegabyte)
                text += "install the files of the core ";
            continue;
        }
        text += *c;
        if (*c == '\n')
            line_start = text.size();
    }
    return text;
}

// Types at the end of the case's line, as a person types: the real event
// loop runs between the keys, which paints and finishes the idle work each
// key leaves. Prints the CPU time of the process per key, that work
// included, and ends the process.
[[noreturn]] void MeasureKeys(wxStyledTextCtrl* editor, const OrvikLongLine& line)
{
    editor->SetFocus();
    const int typed_line = editor->GetLineCount() - line.line_from_end;
    editor->GotoPos(editor->GetLineEndPosition(typed_line));
    RunEventLoop(500);
    // A key goes in once the loop has gone idle after the one before (the
    // paint comes first), and not sooner than a fast typist's next key: keys
    // sent faster than the window paints would measure keys without their
    // paints. A window that never goes idle (GTK keeps allocating the
    // floor's scroll bar with the caret megabytes into a line) still gets
    // its keys.
    bool idle = false;
    wxTheApp->Bind(wxEVT_IDLE, [&idle](wxIdleEvent& event) {
        idle = true;
        event.Skip();
    });
    auto last_key = OrvikClock::now();
    int typed = 0;
    double cpu_start = 0;
    RunEventLoop(5, [&] {
        const double since_key = MillisecondsSince(last_key);
        if (since_key < kKeyIntervalMs || (!idle && since_key < kKeyWaitLimitMs))
            return true;
        if (typed == kWarmUpKeys)
            cpu_start = ProcessCpuMilliseconds();
        if (typed == kWarmUpKeys + line.keys)
            return false;
        SendCharacterKeys(editor, 'x');
        idle = false;
        last_key = OrvikClock::now();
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
    // Folding as the program's editor folds, with its fold margin.
    editor->SetProperty("fold.at.else", "1");
    editor->SetProperty("nsis.foldutilcmd", "1");
    editor->SetMarginType(kFoldMargin, wxSTC_MARGIN_SYMBOL);
    editor->SetMarginMask(kFoldMargin, wxSTC_MASK_FOLDERS);
    editor->SetMarginWidth(kFoldMargin, 16);
    PumpEvents(200);
    MeasureKeys(editor, line);
    return 0;
}

// The Design Plate's pages the program runs with: About, a new user's, and
// View, whose outline follows every edit.
struct OrvikPlatePage {
    const char* name;
    int index;
};
const OrvikPlatePage kPages[] = {{"about", 0}, {"view", 2}};

const OrvikPlatePage* PageNamed(const std::string& name)
{
    for (const OrvikPlatePage& page : kPages)
        if (name == page.name)
            return &page;
    return nullptr;
}

int RunProgram(char* program_name, const std::string& path, const std::string& xdg_root,
               const OrvikLongLine& line, const OrvikPlatePage& page)
{
    const std::string settings =
        "[DesignPlate]\nDisplay=1\nPage=" + std::to_string(page.index) + "\n";
    OrvikProgramWithScript program(program_name, xdg_root, path, settings);
    if (!program.Editor())
        return Fail(program.Error());
    if (GetMainFrame()->GetDesignPlate()->GetSelection() != page.index)
        return Fail(std::string("the plate did not start on the page ") + page.name);
    MeasureKeys(program.Editor(), line);
    return 0;
}

// All the cases, or only the one named.
int RunParent(const OrvikLongLine* only)
{
    OrvikParentRun run;
    if (!run.Ready() || !RunChild({run.Self(), "warmup"}, kChildTimeoutMs))
        return 1;

    for (const OrvikLongLine& line : kLines) {
        if (only && only != &line)
            continue;
        const std::string path = run.Folder() + "/" + line.name + ".nsi";
        if (!WriteWholeFile(path, MakeScript(line)))
            return Fail("cannot write " + path);
        // The floor and the program on each page, in turns, so that all see
        // the same load on the machine.
        OrvikChildValues floor;
        OrvikChildValues program[std::size(kPages)];
        for (int i = 0; i < kRuns; ++i) {
            const auto floor_run =
                RunChild({run.Self(), "floor", path, line.name}, kChildTimeoutMs);
            if (!floor_run)
                return 1;
            floor.insert(floor_run->begin(), floor_run->end());
            for (std::size_t p = 0; p < std::size(kPages); ++p) {
                const auto program_run = RunChild(
                    {run.Self(), "program", path, line.name, run.FreshRoot(), kPages[p].name},
                    kChildTimeoutMs);
                if (!program_run)
                    return 1;
                program[p].insert(program_run->begin(), program_run->end());
            }
        }
        const std::vector<double> floor_keys = ValuesOf(floor, "key_cpu_ms");
        std::printf("typing %s: CPU per key floor %.1f ms (%.1f..%.1f); medians of %d runs of "
                    "%d keys\n",
                    line.where, Median(floor_keys), floor_keys.front(), floor_keys.back(), kRuns,
                    line.keys);
        for (std::size_t p = 0; p < std::size(kPages); ++p) {
            const std::vector<double> keys = ValuesOf(program[p], "key_cpu_ms");
            std::printf("  program, plate on %s: %.1f ms (%.1f..%.1f), ratio %.2f (goal <= %.1f)\n",
                        kPages[p].name, Median(keys), keys.front(), keys.back(),
                        Median(keys) / Median(floor_keys), kGoal);
        }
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
    const OrvikPlatePage* page = argc >= 6 ? PageNamed(argv[5]) : nullptr;
    if (mode == "program" && argc == 6 && line && page)
        return RunProgram(argv[0], argv[2], argv[4], *line, *page);
    if (argc == 1)
        return RunParent(nullptr);
    if (argc == 2 && LineNamed(mode))
        return RunParent(LineNamed(mode));
    std::fprintf(
        stderr,
        "usage: %s [LINE | warmup | floor SCRIPT LINE | program SCRIPT LINE XDG_ROOT PAGE]\n",
        argv[0]);
    return 2;
}
