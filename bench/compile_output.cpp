// 50 MB of compiler output through the redirector into the Compile Plate,
// against two floors measured in the same run: the same producer piped to a
// plain reader that throws the bytes away, and the floor that counts, the
// same bytes in the same pieces appended to a bare wxStyledTextCtrl, one
// piece per turn of the event loop as the program gets them. Prints the time
// to the done event, the ratios to both floors and the longest gap between
// two turns of the GUI event loop while the output streams. Built by `make
// bench`; it needs a display, so it runs under xvfb-run. It never fails on a
// slow result.
#include "app/app.h"
#include "app/frame.h"
#include "bench/compile_bench.h"
#include "common/command_ids.h"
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
#include <string>
#include <vector>

namespace {

constexpr std::size_t kOutputBytes = 50 * 1024 * 1024;
constexpr int kFloorRuns = 3;
constexpr int kProgramRuns = 2;
constexpr int kControlRuns = 2;
constexpr double kRatioGoal = 1.5;
constexpr double kGapGoalMs = 50;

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
    // The installer is written after the output, as makensis writes it.
    const std::string installer = folder.path() + "/setup.exe";
    const std::string output = RealisticOutput(size, installer);
    const std::string output_file = folder.path() + "/output.txt";
    const std::string producer = folder.path() + "/makensis";
    const std::string script = folder.path() + "/setup.nsi";
    if (!WriteWholeFile(output_file, output) ||
        !WriteWholeFile(
            producer, "#!/bin/sh\ncat '" + output_file + "' && : > '" + installer + "'\n", true) ||
        !WriteWholeFile(script, "OutFile \"setup.exe\"\nSection\nSectionEnd\n"))
        return Fail("cannot write the test files");
    OrvikOutputDecoder decoder;
    const std::size_t expected_chars = decoder.Decode(output).size() + decoder.Finish().size();

    std::vector<double> floors;
    for (int i = 0; i < kFloorRuns; ++i)
        floors.push_back(RunDrained({producer}, OrvikChildOptions()).ms);
    const double pipe_floor = *std::min_element(floors.begin(), floors.end());
    std::printf("output_mb %.1f\n", static_cast<double>(output.size()) / (1024.0 * 1024.0));
    std::printf("pipe_floor_ms %.1f\n", pipe_floor);

    OrvikBenchProgram program;
    if (!program.Start(argv[0]))
        return Fail("the program did not start (no display?)");
    wxConfigBase* config = wxConfigBase::Get();
    config->Write(kPrefNsisPath, wxString::FromUTF8(producer));
    config->Write(kPrefCompileStdOut, 0L);
    wxDocument* doc = GetDocManager()->CreateDocument(wxString::FromUTF8(script), wxDOC_SILENT);
    OrvikFrame* frame = GetMainFrame();
    if (!doc || !frame)
        return Fail("the script did not open");
    PumpEvents(200);

    // The pieces as the plate takes them, for the control's floor.
    std::vector<std::string> pieces;
    auto record = [&pieces](OrvikRedirectEvent& event) {
        event.Skip();
        const wxScopedCharBuffer bytes = event.GetText().utf8_str();
        pieces.emplace_back(bytes.data(), bytes.length());
    };
    frame->Bind(EVT_REDIRECT_STDOUT, record, ID_COMPILE);
    double best = -1;
    double worst_gap = 0;
    for (int i = 0; i < kProgramRuns; ++i) {
        pieces.clear();
        const OrvikCompileRun run = MeasureCompile(frame);
        std::printf("program_ms %.1f\n", run.done_ms);
        std::printf("longest_gap_ms %.1f\n", run.longest_gap_ms);
        std::printf("program_cpu_ms %.1f\n", run.cpu_ms);
        if (run.shown_chars != expected_chars ||
            run.status != "Output: " + wxString::FromUTF8(installer))
            std::printf("error the plate shows %zu of %zu characters, status \"%s\"\n",
                        run.shown_chars, expected_chars, run.status.utf8_str().data());
        best = best < 0 ? run.done_ms : std::min(best, run.done_ms);
        worst_gap = std::max(worst_gap, run.longest_gap_ms);
        PumpEvents(200);
    }
    frame->Unbind(EVT_REDIRECT_STDOUT, record, ID_COMPILE);
    GetDocManager()->CloseDocument(doc, true);
    // The program's plate gives its text back before the floor runs.
    frame->GetCompilePlate()->Clear();
    PumpEvents(200);
    std::printf("pieces %zu\n", pieces.size());

    double control_floor = -1;
    for (int i = 0; i < kControlRuns; ++i) {
        const double ms = MeasureControlFloor(pieces);
        std::printf("control_floor_ms %.1f\n", ms);
        control_floor = control_floor < 0 ? ms : std::min(control_floor, ms);
    }

    const double pipe_ratio = pipe_floor > 0 ? best / pipe_floor : -1;
    const double ratio = control_floor > 0 ? best / control_floor : -1;
    std::printf("ratio_to_pipe %.2f (no goal: no control that keeps the text reaches it)\n",
                pipe_ratio);
    std::printf("ratio_to_control %.2f (goal <= %.1f)%s\n", ratio, kRatioGoal,
                ratio <= kRatioGoal ? "" : "  MISSED");
    std::printf("longest_gap %.1f ms (goal <= %.0f)%s\n", worst_gap, kGapGoalMs,
                worst_gap <= kGapGoalMs ? "" : "  MISSED");
    return 0;
}
