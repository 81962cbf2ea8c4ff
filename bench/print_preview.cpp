// Print Preview of a 1 MB and a 4 MB script: from the command until the
// preview shows its first page, the wall time (goal: within 2 s) and the CPU
// time per megabyte, which must not grow with the script (goal: at 4 MB at
// most 1.2 times that at 1 MB).
// Built by `make bench`; run with `cmake --build build/bench --target
// run_bench_print_preview` (it needs a display, so it runs under xvfb-run).
//
// Without arguments the binary writes the scripts and runs itself once per
// script and run, in turns. It never fails on a slow result, it only
// reports.
#include "app/frame.h"
#include "bench/bench_support.h"
#include "editor/child_frame.h"
#include "editor/text_edit_ctrl.h"
#include "editor/text_edit_view.h"

#include <wx/print.h>
#include <wx/prntbase.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

namespace {

constexpr std::size_t kMegabyte = 1024 * 1024;
constexpr std::size_t kSizesMb[] = {1, 4};
constexpr int kRuns = 5;
constexpr int kChildTimeoutMs = 10 * 60 * 1000;
constexpr double kFirstPageGoalMs = 2000;
constexpr double kGrowthGoal = 1.2;

template <typename T> T* FindChild(wxWindow* parent)
{
    for (wxWindow* child : parent->GetChildren()) {
        if (auto* found = dynamic_cast<T*>(child))
            return found;
        if (T* found = FindChild<T>(child))
            return found;
    }
    return nullptr;
}

wxPreviewFrame* FindPreview()
{
    for (wxWindow* window : wxTopLevelWindows)
        if (auto* frame = dynamic_cast<wxPreviewFrame*>(window))
            return frame;
    return nullptr;
}

int RunProgram(char* program_name, const std::string& path, const std::string& xdg_root)
{
    OrvikProgramWithScript program(program_name, xdg_root, path);
    OrvikTextEditCtrl* editor = program.Editor();
    if (!editor)
        return Fail(program.Error());
    RunEventLoop(500);

    const auto start = OrvikClock::now();
    const double cpu_start = ProcessCpuMilliseconds();
    OrvikChildFrame* child = editor->GetView()->GetChildFrame();
    wxCommandEvent command(wxEVT_MENU, wxID_PREVIEW);
    command.SetEventObject(child);
    child->ProcessWindowEvent(command);
    wxPreviewFrame* preview = FindPreview();
    wxPreviewCanvas* canvas = preview ? FindChild<wxPreviewCanvas>(preview) : nullptr;
    auto* bar = preview ? FindChild<wxPreviewControlBar>(preview) : nullptr;
    if (!canvas || !bar)
        return Fail("no preview came up");
    wxPrintPreviewBase* print_preview = bar->GetPrintPreview();
    // The preview counts the pages as it renders the first one, after the
    // canvas first painted blank: a paint counts once the pages are known.
    // (The scripts here have hundreds of pages; the count starts at one.)
    int paints = 0;
    canvas->Bind(wxEVT_PAINT, [&paints, print_preview](wxPaintEvent& event) {
        if (print_preview->GetMaxPage() > 1)
            ++paints;
        event.Skip();
    });
    // Until the canvas has painted its page and the loop turned once more.
    int ticks_after = 0;
    RunEventLoop(5, [&] { return paints == 0 || ++ticks_after < 2; });
    std::printf("first_page_ms %.1f\n", MillisecondsSince(start));
    std::printf("first_page_cpu_ms %.1f\n", ProcessCpuMilliseconds() - cpu_start);
    std::printf("pages %d\n", print_preview->GetMaxPage());
    std::fflush(stdout);

    preview->Close(true);
    RunEventLoop(200);
    return 0;
}

int RunParent()
{
    OrvikParentRun run;
    const auto runs = RunProgramOnLargeScripts(
        run, "preview", std::vector<std::size_t>(std::begin(kSizesMb), std::end(kSizesMb)), kRuns,
        kChildTimeoutMs);
    if (!runs)
        return 1;
    const std::vector<OrvikChildValues>& values = *runs;
    std::vector<double> per_mb;
    for (std::size_t i = 0; i < values.size(); ++i) {
        const std::vector<double> wall = ValuesOf(values[i], "first_page_ms");
        const std::vector<double> cpu = ValuesOf(values[i], "first_page_cpu_ms");
        per_mb.push_back(Median(cpu) / static_cast<double>(kSizesMb[i]));
        std::printf("%zu MB (%.0f pages): first page after %.0f ms (%.0f..%.0f; goal <= %.0f), "
                    "CPU %.0f ms (%.0f..%.0f), %.0f ms per MB; medians of %d\n",
                    kSizesMb[i], Median(ValuesOf(values[i], "pages")), Median(wall), wall.front(),
                    wall.back(), kFirstPageGoalMs, Median(cpu), cpu.front(), cpu.back(),
                    per_mb.back(), kRuns);
    }
    std::printf("CPU per MB at %zu MB against %zu MB: ratio %.2f (goal <= %.1f)\n", kSizesMb[1],
                kSizesMb[0], per_mb[1] / per_mb[0], kGrowthGoal);
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    const std::string mode = argc >= 2 ? argv[1] : "";
    if (mode == "warmup" && argc == 2)
        return RunWarmUp(argv[0]);
    if (mode == "program" && argc == 4)
        return RunProgram(argv[0], argv[2], argv[3]);
    if (argc == 1)
        return RunParent();
    std::fprintf(stderr, "usage: %s [warmup | program SCRIPT XDG_ROOT]\n", argv[0]);
    return 2;
}
