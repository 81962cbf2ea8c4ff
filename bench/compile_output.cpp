// Compiler output through the redirector into the Compile Plate, at 50, 80
// and 200 MB in one run. At 50 MB against two floors measured in the same
// run: the same producer piped to a plain reader that throws the bytes away,
// and the floor that counts, the same bytes in the same pieces appended to a
// bare wxStyledTextCtrl, one piece per turn of the event loop as the program
// gets them. At every size it prints the time to the done event, the
// longest gap between two turns of the GUI event loop while the output
// streams, the program's CPU time per MB against the 50 MB run's, and the
// peak of the resident memory that the compile added against the output's
// size. Built by `make bench`; it needs a display, so it runs under xvfb-run.
// It never fails on a slow result.
#include "app/app.h"
#include "app/frame.h"
#include "bench/compile_bench.h"
#include "common/command_ids.h"
#include "compiler/compile.h"
#include "compiler/compile_plate.h"
#include "compiler/output_decoder.h"
#include "compiler/redirect.h"
#include "editor/doc_manager.h"
#include "prefs/preference_keys.h"

#include <wx/config.h>
#include <wx/docview.h>
#include <wx/evtloop.h>
#include <wx/frame.h>
#include <wx/stc/stc.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <iterator>
#include <string>
#include <vector>

namespace {

constexpr std::size_t kMegabyte = 1024 * 1024;
constexpr std::size_t kSizesMb[] = {50, 80, 200};
constexpr int kFloorRuns = 3;
constexpr int kProgramRuns = 2;
constexpr int kControlRuns = 2;
constexpr double kRatioGoal = 1.5;
constexpr double kGapGoalMs = 50;
constexpr double kLargeGapGoalMs = 100;
constexpr double kCpuPerMbGoal = 1.2;
constexpr double kPeakMemoryGoal = 1.5;

// What makensis prints while it builds a large installer: mostly file
// lines, some sections, output paths, shortcuts and warnings, a few with
// non-ASCII names.
std::string RealisticOutput(std::size_t size, const std::string& installer)
{
    std::string text = "Processing config: /etc/nsisconf.nsh\n"
                       "Processing script file: \"<stdin>\" (UTF8)\n";
    unsigned state = 12345;
    auto next = [&state] {
        state = state * 1103515245u + 12345u;
        return (state >> 8) & 0xFFFFFF;
    };
    const char* folders[] = {"bin", "lib\\plugins", "share\\locale\\d\xc3\xa9", "doc",
                             "data\\\xe2\x82\xac-files"};
    for (int n = 0; text.size() < size; ++n) {
        const unsigned pick = next() % 100;
        char line[512];
        if (pick < 78) {
            const unsigned total = 1000 + next() % 900000;
            std::snprintf(line, sizeof line,
                          "File: \"C:\\build\\app\\%s\\module_%05d.dll\" [compress] %u/%u bytes\n",
                          folders[next() % 5], n, total / 3 + 17, total);
        } else if (pick < 86) {
            std::snprintf(line, sizeof line, "SetOutPath: \"$INSTDIR\\%s\"\n", folders[next() % 5]);
        } else if (pick < 91) {
            std::snprintf(line, sizeof line, "Section: \"Component %d\" ->(Section%d)\n", n, n);
        } else if (pick < 95) {
            std::snprintf(line, sizeof line,
                          "CreateShortCut: \"$SMPROGRAMS\\App\\Tool %d.lnk\"->\"$INSTDIR\\bin\\"
                          "tool%d.exe\"  icon:$INSTDIR\\bin\\tool%d.exe,0, showmode=0x0, "
                          "hotkey=0x0, comment=\n",
                          n, n, n);
        } else {
            std::snprintf(line, sizeof line,
                          "warning 6000: unknown variable/constant \"{V%d\" detected, ignoring "
                          "(setup.nsi:%d)\n",
                          n, 100 + n);
        }
        text += line;
    }
    text += "\nOutput: \"" + installer + "\"\n";
    return text;
}

// Starts the peak of the resident memory afresh from what is resident now.
bool ResetPeakMemory()
{
    std::FILE* refs = std::fopen("/proc/self/clear_refs", "w");
    if (!refs)
        return false;
    const bool written = std::fputs("5", refs) >= 0;
    return std::fclose(refs) == 0 && written;
}

// The pieces in a bare styled text control in a frame of its own, one piece
// per turn of the event loop, until the last is shown.
double MeasureControlFloor(const std::vector<std::string>& pieces)
{
    auto* frame = new wxFrame(nullptr, wxID_ANY, "floor", wxDefaultPosition, wxSize(900, 600));
    auto* text = new wxStyledTextCtrl(frame, wxID_ANY);
    frame->Show();
    PumpEvents(200);
    std::size_t next = 0;
    wxGUIEventLoop loop;
    OrvikClock::time_point start;
    double done_ms = -1;
    frame->Bind(wxEVT_IDLE, [&](wxIdleEvent& event) {
        if (next == 0)
            start = OrvikClock::now();
        if (next < pieces.size()) {
            text->AppendTextRaw(pieces[next].data(), static_cast<int>(pieces[next].size()));
            ++next;
            event.RequestMore();
        } else if (done_ms < 0) {
            text->Update();
            done_ms = MillisecondsSince(start);
            loop.Exit();
        }
    });
    loop.Run();
    frame->Destroy();
    PumpEvents(100);
    return done_ms;
}

struct SizeResult {
    double output_mb = 0;
    double best_ms = -1;
    double worst_gap_ms = 0;
    double cpu_per_mb = -1; // the best run's
    double peak_ratio = -1; // the highest run's
};

// The bytes of the text in UTF-8, counted without converting it.
std::size_t Utf8Length(const wxString& text)
{
    std::size_t bytes = 0;
    for (const wxUniChar c : text) {
        const wxUint32 code = c.GetValue();
        bytes += code < 0x80 ? 1 : code < 0x800 ? 2 : code < 0x10000 ? 3 : 4;
    }
    return bytes;
}

// The installer is written after the output, as makensis writes it.
std::string InstallerPath(const std::string& folder)
{
    return folder + "/setup.exe";
}

// Writes the output and a producer that prints it, and compiles through the
// program's frame. The sizes of the pieces of the last run are kept for the
// floor: only their sizes, so that the peak memory is the program's own.
SizeResult MeasureSize(OrvikFrame* frame, const std::string& folder, std::size_t size,
                       std::vector<std::size_t>* pieces, double* pipe_floor)
{
    SizeResult result;
    const std::string installer = InstallerPath(folder);
    const std::string output = RealisticOutput(size, installer);
    const std::string output_file = folder + "/output.txt";
    const std::string producer = folder + "/makensis";
    if (!WriteWholeFile(output_file, output) ||
        !WriteWholeFile(
            producer, "#!/bin/sh\ncat '" + output_file + "' && : > '" + installer + "'\n", true)) {
        Fail("cannot write the test files");
        return result;
    }
    OrvikOutputDecoder decoder;
    const std::size_t expected_chars = decoder.Decode(output).size() + decoder.Finish().size();
    result.output_mb = static_cast<double>(output.size()) / kMegabyte;
    std::printf("output_mb %.1f\n", result.output_mb);
    if (pipe_floor) {
        std::vector<double> floors;
        for (int i = 0; i < kFloorRuns; ++i)
            floors.push_back(RunDrained({producer}, OrvikChildOptions()).ms);
        *pipe_floor = *std::min_element(floors.begin(), floors.end());
        std::printf("pipe_floor_ms %.1f\n", *pipe_floor);
    }
    wxConfigBase::Get()->Write(kPrefNsisPath, wxString::FromUTF8(producer));

    auto record = [pieces](OrvikRedirectEvent& event) {
        event.Skip();
        pieces->push_back(Utf8Length(event.GetText()));
    };
    if (pieces)
        frame->GetCompile()->Bind(EVT_REDIRECT_STDOUT, record, ID_COMPILE);
    for (int i = 0; i < kProgramRuns; ++i) {
        if (pieces)
            pieces->clear();
        // Each run starts from an empty plate, with the peak taken afresh.
        frame->GetCompilePlate()->Clear();
        PumpEvents(200);
        const long resident_kb = StatusKilobytes("VmRSS");
        const bool peak_reset = ResetPeakMemory();
        const OrvikCompileRun run = MeasureCompile(frame);
        const long peak_kb = run.peak_resident_kb;
        const double peak_ratio = peak_reset && resident_kb >= 0 && peak_kb >= 0
                                      ? static_cast<double>(peak_kb - resident_kb) * 1024.0 /
                                            static_cast<double>(output.size())
                                      : -1;
        std::printf("program_ms %.1f\n", run.done_ms);
        std::printf("longest_gap_ms %.1f\n", run.longest_gap_ms);
        std::printf("program_cpu_ms %.1f (%.1f per MB)\n", run.cpu_ms,
                    run.cpu_ms / result.output_mb);
        std::printf("peak_memory_added_mb %.1f (%.2f of the output)\n",
                    static_cast<double>(peak_kb - resident_kb) / 1024.0, peak_ratio);
        if (run.shown_chars != expected_chars ||
            run.status != "Output: " + wxString::FromUTF8(installer))
            std::printf("error the plate shows %zu of %zu characters, status \"%s\"\n",
                        run.shown_chars, expected_chars, run.status.utf8_str().data());
        if (result.best_ms < 0 || run.done_ms < result.best_ms)
            result.best_ms = run.done_ms;
        const double cpu_per_mb = run.cpu_ms / result.output_mb;
        if (result.cpu_per_mb < 0 || cpu_per_mb < result.cpu_per_mb)
            result.cpu_per_mb = cpu_per_mb;
        result.worst_gap_ms = std::max(result.worst_gap_ms, run.longest_gap_ms);
        result.peak_ratio = std::max(result.peak_ratio, peak_ratio);
        PumpEvents(200);
    }
    if (pieces)
        frame->GetCompile()->Unbind(EVT_REDIRECT_STDOUT, record, ID_COMPILE);
    return result;
}

} // namespace

int main(int argc, char** argv)
{
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    OrvikBenchFolder folder;
    if (!folder.Create())
        return Fail("cannot make the benchmark's folder");
    // An argument gives one other size in megabytes, for a quick look.
    std::vector<std::size_t> sizes(std::begin(kSizesMb), std::end(kSizesMb));
    if (argc > 1)
        sizes = {std::strtoul(argv[1], nullptr, 10)};

    const std::string script = folder.path() + "/setup.nsi";
    if (!WriteWholeFile(script, "OutFile \"setup.exe\"\nSection\nSectionEnd\n"))
        return Fail("cannot write the test files");
    OrvikBenchProgram program;
    if (!program.Start(argv[0]))
        return Fail("the program did not start (no display?)");
    wxConfigBase::Get()->Write(kPrefCompileStdOut, 0L);
    wxDocument* doc = GetDocManager()->CreateDocument(wxString::FromUTF8(script), wxDOC_SILENT);
    OrvikFrame* frame = GetMainFrame();
    if (!doc || !frame)
        return Fail("the script did not open");
    PumpEvents(200);

    // The first size is measured against the floors too.
    std::vector<std::size_t> piece_sizes;
    double pipe_floor = -1;
    std::vector<SizeResult> results;
    for (std::size_t i = 0; i < sizes.size(); ++i) {
        std::printf("size_mb %zu\n", sizes[i]);
        results.push_back(MeasureSize(frame, folder.path(), sizes[i] * kMegabyte,
                                      i == 0 ? &piece_sizes : nullptr,
                                      i == 0 ? &pipe_floor : nullptr));
    }
    GetDocManager()->CloseDocument(doc, true);
    // The program's plate gives its text back before the floor runs.
    frame->GetCompilePlate()->Clear();
    PumpEvents(200);
    // The first size's output again, cut as the program got it.
    const std::string output =
        RealisticOutput(sizes.front() * kMegabyte, InstallerPath(folder.path()));
    std::vector<std::string> pieces;
    std::size_t taken = 0;
    for (const std::size_t size : piece_sizes) {
        pieces.push_back(output.substr(taken, size));
        taken += size;
    }
    if (taken != output.size())
        std::printf("error the pieces hold %zu of %zu bytes\n", taken, output.size());
    std::printf("pieces %zu\n", pieces.size());

    double control_floor = -1;
    for (int i = 0; i < kControlRuns; ++i) {
        const double ms = MeasureControlFloor(pieces);
        std::printf("control_floor_ms %.1f\n", ms);
        control_floor = control_floor < 0 ? ms : std::min(control_floor, ms);
    }

    const SizeResult& first = results.front();
    const double pipe_ratio = pipe_floor > 0 ? first.best_ms / pipe_floor : -1;
    const double ratio = control_floor > 0 ? first.best_ms / control_floor : -1;
    std::printf("ratio_to_pipe %.2f (no goal: no control that keeps the text reaches it)\n",
                pipe_ratio);
    std::printf("ratio_to_control %.2f (goal <= %.1f)%s\n", ratio, kRatioGoal,
                ratio <= kRatioGoal ? "" : "  MISSED");
    std::printf("longest_gap %.1f ms (goal <= %.0f)%s\n", first.worst_gap_ms, kGapGoalMs,
                first.worst_gap_ms <= kGapGoalMs ? "" : "  MISSED");
    for (const SizeResult& result : results) {
        const double cpu_ratio = first.cpu_per_mb > 0 ? result.cpu_per_mb / first.cpu_per_mb : -1;
        std::printf("at %.0f MB: longest_gap %.1f ms (goal <= %.0f)%s; cpu_per_mb %.1f ms, %.2f of "
                    "the first size's (goal <= %.1f)%s; peak_memory %.2f of the output (goal <= "
                    "%.1f)%s\n",
                    result.output_mb, result.worst_gap_ms, kLargeGapGoalMs,
                    result.worst_gap_ms <= kLargeGapGoalMs ? "" : "  MISSED", result.cpu_per_mb,
                    cpu_ratio, kCpuPerMbGoal, cpu_ratio <= kCpuPerMbGoal ? "" : "  MISSED",
                    result.peak_ratio, kPeakMemoryGoal,
                    result.peak_ratio >= 0 && result.peak_ratio <= kPeakMemoryGoal ? ""
                                                                                   : "  MISSED");
    }
    return 0;
}
