// 4 MB of compiler output in one line without a line end, through the
// redirector into the Compile Plate, against the floor measured in the same
// run: the same bytes in 80-character lines, the same way. Each run is timed
// from the Compile command to the plate painted after the done event, with
// the longest gap between two turns of the GUI event loop. Built by `make
// bench`; it needs a display, so it runs under xvfb-run. It never fails on a
// slow result.
#include "app/app.h"
#include "app/frame.h"
#include "bench/compile_bench.h"
#include "compiler/compile_plate.h"
#include "editor/doc_manager.h"

#include <wx/docview.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

constexpr std::size_t kOutputBytes = 4 * 1024 * 1024;
constexpr int kRuns = 3;
constexpr double kRatioGoal = 3;
constexpr double kGapGoalMs = 100;

// What a tool run by !system might print: text without a line end, or the
// same text cut into lines.
std::string Output(std::size_t size, bool lines)
{
    std::string text;
    text.reserve(size + size / 80);
    const char* words[] = {"alpha ", "beta ", "gamma ", "delta ", "epsilon ", "zeta "};
    for (std::size_t n = 0; text.size() < size; ++n) {
        text += words[n % 6];
        if (lines && text.size() % 81 >= 75)
            text += '\n';
    }
    return text;
}

struct PlateRun {
    double ms = -1;
    double gap_ms = -1;
};

PlateRun MeasureShape(OrvikFrame* frame, const std::string& output_file, const std::string& bytes)
{
    if (!WriteWholeFile(output_file, bytes))
        return {};
    const OrvikCompileRun run = MeasureCompile(frame);
    // What the user sees: the plate painted with the last lines.
    const OrvikClock::time_point paint = OrvikClock::now();
    frame->GetCompilePlate()->GetTextCtrl()->Refresh();
    frame->GetCompilePlate()->GetTextCtrl()->Update();
    return {run.done_ms + MillisecondsSince(paint), run.longest_gap_ms};
}

} // namespace

int main(int argc, char** argv)
{
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    OrvikBenchFolder folder;
    if (!folder.Create())
        return Fail("cannot make the benchmark's folder");
    // An argument gives another size in megabytes, for a quick look.
    const std::size_t size =
        argc > 1 ? std::strtoul(argv[1], nullptr, 10) * 1024 * 1024 : kOutputBytes;

    const std::string one_line = Output(size, false);
    const std::string lines = Output(size, true);
    const std::string output_file = folder.path() + "/output.txt";
    OrvikBenchProgram program;
    wxDocument* doc = StartWithPrintingCompiler(&program, argv[0], folder.path(), output_file);
    OrvikFrame* frame = GetMainFrame();
    if (!doc)
        return 1;

    std::printf("output_mb %.1f\n", static_cast<double>(size) / (1024.0 * 1024.0));
    std::vector<double> floors;
    std::vector<double> programs;
    double worst_gap = 0;
    // Taken in turns, so that other work on the machine falls on both alike.
    for (int i = 0; i < kRuns; ++i) {
        const PlateRun floor = MeasureShape(frame, output_file, lines);
        const PlateRun long_line = MeasureShape(frame, output_file, one_line);
        if (floor.ms < 0 || long_line.ms < 0)
            return Fail("cannot write the output");
        std::printf("lines_ms %.1f\n", floor.ms);
        std::printf("one_line_ms %.1f\n", long_line.ms);
        std::printf("lines_gap_ms %.1f\n", floor.gap_ms);
        std::printf("one_line_gap_ms %.1f\n", long_line.gap_ms);
        floors.push_back(floor.ms);
        programs.push_back(long_line.ms);
        worst_gap = std::max(worst_gap, long_line.gap_ms);
        PumpEvents(100);
    }
    GetDocManager()->CloseDocument(doc, true);
    PrintMedianRatio(floors, programs, kRatioGoal);
    std::printf("longest_gap %.1f ms (goal <= %.0f)%s\n", worst_gap, kGapGoalMs,
                worst_gap <= kGapGoalMs ? "" : "  MISSED");
    return 0;
}
