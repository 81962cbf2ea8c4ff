// Copying 30 MB of compiler output out of the Compile Plate: Select All and
// Copy pressed in the plate, timed until the paste has arrived in another
// client (xclip), against the floor measured in the same run: the same bytes
// offered by the clipboard alone (xclip -i) and pasted the same way. Also
// prints the memory the copy takes beyond what the program held, against
// the size of the text. Built by `make bench`; it needs a display and xclip,
// so it runs under xvfb-run. It never fails on a slow result.
#include "app/app.h"
#include "app/frame.h"
#include "bench/compile_bench.h"
#include "compiler/compile_plate.h"
#include "editor/doc_manager.h"
#include "platform/clipboard.h"
#include "platform/paths.h"

#include <wx/docview.h>
#include <wx/uiaction.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <future>
#include <string>
#include <vector>

namespace {

constexpr std::size_t kOutputBytes = 30 * 1024 * 1024;
constexpr int kRuns = 3;
constexpr double kRatioGoal = 8;

std::string Output(std::size_t size)
{
    std::string text;
    text.reserve(size + 128);
    for (int n = 0; text.size() < size; ++n)
        text += "File: \"C:\\build\\app\\d\xc3\xa9j\xc3\xa0\\module_" + std::to_string(n) +
                ".dll\" [compress] 1234/5678 bytes\n";
    return text;
}

// Kilobytes of this process's memory: "VmRSS" now or "VmHWM" at its peak.
double StatusKilobytes(const std::string& key)
{
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);) {
        if (line.rfind(key + ":", 0) == 0)
            return std::strtod(line.c_str() + key.size() + 1, nullptr);
    }
    return -1;
}

// The peak is counted again from the current use.
void ResetPeakMemory()
{
    std::ofstream("/proc/self/clear_refs") << "5";
}

bool WaitForNewOwner(unsigned long generation, int timeout_ms)
{
    const OrvikClock::time_point start = OrvikClock::now();
    while (ClipboardGeneration() == generation) {
        if (MillisecondsSince(start) > timeout_ms)
            return false;
        PumpEvents(1);
    }
    return true;
}

// Pastes the clipboard into a file in another process while the event loop
// runs, so that the program can serve it; true when all bytes arrived.
bool PasteElsewhere(const std::string& xclip, const std::string& into, std::size_t expected)
{
    auto paste = std::async(std::launch::async, [&] {
        OrvikChildOptions options;
        return RunDrained(
            {"/bin/sh", "-c", "exec \"$0\" -o -selection clipboard > \"$1\"", xclip, into},
            options);
    });
    while (paste.wait_for(std::chrono::seconds(0)) != std::future_status::ready)
        PumpEvents(1);
    std::ifstream pasted(into, std::ios::binary | std::ios::ate);
    return paste.get().exit_code == 0 && static_cast<std::size_t>(pasted.tellg()) == expected;
}

// The clipboard alone: xclip offers the file, another xclip pastes it.
double MeasureFloor(const std::string& xclip, const std::string& file, const std::string& into,
                    std::size_t expected)
{
    const unsigned long generation = ClipboardGeneration();
    const OrvikClock::time_point start = OrvikClock::now();
    OrvikChildProcess offer;
    OrvikChildOptions options;
    options.stdout_fd = kChildInherit;
    options.stderr_fd = kChildInherit;
    // In the foreground, ending after one paste.
    if (offer.Spawn({xclip, "-quiet", "-loops", "1", "-i", "-selection", "clipboard", file},
                    options) != 0)
        return -1;
    if (!WaitForNewOwner(generation, 30000) || !PasteElsewhere(xclip, into, expected))
        return -1;
    const double ms = MillisecondsSince(start);
    offer.WaitReapFor(5000);
    return ms;
}

struct CopyRun {
    double ms = -1;
    double extra_mb = -1; // peak memory beyond what the program held before
};

CopyRun MeasureProgram(OrvikCompileText* text, const std::string& xclip, const std::string& into,
                       std::size_t expected)
{
    text->SetSelection(0, 0);
    text->SetFocus();
    PumpEvents(100);
    ResetPeakMemory();
    const double before_kb = StatusKilobytes("VmRSS");
    const unsigned long generation = ClipboardGeneration();
    const OrvikClock::time_point start = OrvikClock::now();
    wxUIActionSimulator keys;
    keys.Char('a', wxMOD_CONTROL);
    keys.Char('c', wxMOD_CONTROL);
    if (!WaitForNewOwner(generation, 120000) || !PasteElsewhere(xclip, into, expected))
        return {};
    CopyRun run;
    run.ms = MillisecondsSince(start);
    run.extra_mb = Megabytes(StatusKilobytes("VmHWM") - before_kb);
    return run;
}

} // namespace

int main(int argc, char** argv)
{
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    OrvikBenchFolder folder;
    if (!folder.Create())
        return Fail("cannot make the benchmark's folder");
    const std::string xclip = std::string(FindExecutableOnPath("xclip").fn_str());
    if (xclip.empty())
        return Fail("xclip is not installed");
    // An argument gives another size in megabytes, for a quick look.
    const std::size_t size =
        argc > 1 ? std::strtoul(argv[1], nullptr, 10) * 1024 * 1024 : kOutputBytes;
    const std::string output = Output(size);
    const std::string output_file = folder.path() + "/output.txt";
    const std::string pasted = folder.path() + "/pasted.txt";
    if (!WriteWholeFile(output_file, output))
        return Fail("cannot write the output");
    OrvikBenchProgram program;
    wxDocument* doc = StartWithPrintingCompiler(&program, argv[0], folder.path(), output_file);
    OrvikFrame* frame = GetMainFrame();
    if (!doc)
        return 1;
    // The output comes as a compile brings it.
    MeasureCompile(frame);
    OrvikCompileText* text = frame->GetCompilePlate()->GetTextCtrl();
    if (static_cast<std::size_t>(text->GetLength()) != output.size())
        return Fail("the plate does not hold the output");
    std::printf("output_mb %.1f\n", static_cast<double>(output.size()) / (1024.0 * 1024.0));

    std::vector<double> floors;
    std::vector<double> programs;
    double worst_extra = 0;
    // Taken in turns, so that other work on the machine falls on both alike.
    for (int i = 0; i < kRuns; ++i) {
        const double floor = MeasureFloor(xclip, output_file, pasted, output.size());
        const CopyRun copy = MeasureProgram(text, xclip, pasted, output.size());
        if (floor < 0 || copy.ms < 0)
            return Fail("a paste did not arrive whole");
        std::printf("clipboard_floor_ms %.1f\n", floor);
        std::printf("program_ms %.1f\n", copy.ms);
        std::printf("program_extra_mb %.1f\n", copy.extra_mb);
        floors.push_back(floor);
        programs.push_back(copy.ms);
        worst_extra = std::max(worst_extra, copy.extra_mb);
    }
    GetDocManager()->CloseDocument(doc, true);
    PrintMedianRatio(floors, programs, kRatioGoal);
    std::printf("memory_per_text %.2f (extra peak %.1f MB for %.1f MB of text)\n",
                worst_extra / (static_cast<double>(output.size()) / (1024.0 * 1024.0)), worst_extra,
                static_cast<double>(output.size()) / (1024.0 * 1024.0));
    return 0;
}
