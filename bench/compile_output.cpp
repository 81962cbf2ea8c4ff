// 50 MB of compiler output through the redirector into the Compile Plate,
// against a floor measured in the same run: the same producer piped to a
// plain reader that throws the bytes away. Prints the time to the done
// event, the ratio to the floor and the longest gap between two turns of the
// GUI event loop while the output streams. Built by `make bench`; it needs a
// display, so it runs under xvfb-run. It never fails on a slow result.
#include "app/app.h"
#include "app/frame.h"
#include "bench/bench_support.h"
#include "common/command_ids.h"
#include "compiler/child_process.h"
#include "compiler/compile_plate.h"
#include "compiler/output_decoder.h"
#include "compiler/redirect.h"
#include "editor/doc_manager.h"
#include "editor/text_edit_document.h"
#include "platform/unique_fd.h"
#include "prefs/preference_keys.h"

#include <wx/app.h>
#include <wx/config.h>
#include <wx/evtloop.h>
#include <wx/log.h>
#include <wx/timer.h>
#include <wx/utils.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr std::size_t kOutputBytes = 50 * 1024 * 1024;
constexpr int kFloorRuns = 3;
constexpr int kProgramRuns = 2;
constexpr double kRatioGoal = 1.5;
constexpr double kGapGoalMs = 50;

// What makensis prints while it builds a large installer: mostly file
// lines, some sections, output paths, shortcuts and warnings, a few with
// non-ASCII names.
std::string RealisticOutput(std::size_t size)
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
    text += "\nOutput: \"/tmp/setup.exe\"\n";
    return text;
}

bool WriteFile(const std::string& path, const std::string& bytes, bool executable)
{
    {
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        if (!out.write(bytes.data(), static_cast<std::streamsize>(bytes.size())))
            return false;
    }
    return !executable || ::chmod(path.c_str(), 0755) == 0;
}

// The producer run with its output on a pipe that a plain loop reads and
// throws away.
double MeasureFloor(const std::string& producer)
{
    int fds[2];
    if (::pipe2(fds, O_CLOEXEC) != 0)
        return -1;
    OrvikUniqueFd read_end(fds[0]);
    OrvikUniqueFd write_end(fds[1]);
    OrvikUniqueFd null_input(::open("/dev/null", O_RDONLY | O_CLOEXEC));
    const auto start = OrvikClock::now();
    OrvikChildProcess child;
    if (child.Spawn({producer}, std::string(), null_input.get(), write_end.get()) != 0)
        return -1;
    write_end.reset();
    std::vector<char> buffer(64 * 1024);
    while (::read(read_end.get(), buffer.data(), buffer.size()) > 0) {
    }
    child.WaitReap();
    return MillisecondsSince(start);
}

struct OrvikProgramRun {
    double done_ms = -1;
    double longest_gap_ms = -1;
    std::size_t shown_chars = 0;
    wxString status;
};

OrvikProgramRun MeasureProgram(OrvikFrame* frame)
{
    OrvikProgramRun run;
    OrvikGapMeter gaps;
    wxGUIEventLoop loop;
    OrvikClock::time_point start;
    // Bound handlers run before the frame's own; the frame's comes right
    // after this one returns, and the loop ends after it.
    auto on_done = [&](OrvikRedirectEvent& event) {
        event.Skip();
        wxTheApp->CallAfter([&] {
            run.done_ms = MillisecondsSince(start);
            run.longest_gap_ms = gaps.Finish();
            loop.Exit();
        });
    };
    frame->Bind(EVT_REDIRECT_DONE, on_done, ID_COMPILE);
    frame->CallAfter([&] {
        gaps.Begin();
        start = OrvikClock::now();
        wxCommandEvent compile(wxEVT_MENU, ID_COMPILE);
        frame->ProcessWindowEvent(compile);
    });
    loop.Run();
    frame->Unbind(EVT_REDIRECT_DONE, on_done, ID_COMPILE);
    run.shown_chars = frame->GetCompileOutput().length();
    run.status = frame->GetStatusBar()->GetStatusText(0);
    return run;
}

} // namespace

int main(int argc, char** argv)
{
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    const std::optional<std::string> temp = MakeTempFolder();
    if (!temp)
        return Fail("cannot make a temporary folder");
    const OrvikTempFolder cleanup(*temp);
    const std::string& folder = cleanup.Path();
    if (!UseFreshXdgFolders(folder))
        return Fail("cannot write the settings store");

    // An argument gives another size in megabytes, for a quick look.
    const std::size_t size =
        argc > 1 ? std::strtoul(argv[1], nullptr, 10) * 1024 * 1024 : kOutputBytes;
    const std::string output = RealisticOutput(size);
    const std::string output_file = folder + "/output.txt";
    const std::string producer = folder + "/makensis";
    const std::string script = folder + "/setup.nsi";
    if (!WriteFile(output_file, output, false) ||
        !WriteFile(producer, "#!/bin/sh\nexec cat '" + output_file + "'\n", true) ||
        !WriteFile(script, "OutFile \"setup.exe\"\nSection\nSectionEnd\n", false))
        return Fail("cannot write the test files");
    OrvikOutputDecoder decoder;
    const std::size_t expected_chars = decoder.Decode(output).size() + decoder.Finish().size();

    std::vector<double> floors;
    for (int i = 0; i < kFloorRuns; ++i)
        floors.push_back(MeasureFloor(producer));
    const double floor = *std::min_element(floors.begin(), floors.end());
    std::printf("output_mb %.1f\n", static_cast<double>(output.size()) / (1024.0 * 1024.0));
    std::printf("floor_ms %.1f\n", floor);

    OrvikWxSession session(new OrvikBenchApp, argv[0]);
    if (!session.Started())
        return Fail("cannot start wx (no display?)");
    auto* app = static_cast<OrvikBenchApp*>(wxTheApp);
    int result = 0;
    if (!app->StartUp()) {
        result = Fail("the program did not start");
    } else {
        PumpEvents(200);
        wxConfigBase* config = wxConfigBase::Get();
        config->Write(kPrefNsisPath, wxString::FromUTF8(producer));
        config->Write(kPrefCompileStdOut, 0L);
        wxDocument* doc = GetDocManager()->CreateDocument(wxString::FromUTF8(script), wxDOC_SILENT);
        OrvikFrame* frame = GetMainFrame();
        if (!doc || !frame) {
            result = Fail("the script did not open");
        } else {
            PumpEvents(200);
            double best = -1;
            double worst_gap = 0;
            for (int i = 0; i < kProgramRuns; ++i) {
                const OrvikProgramRun run = MeasureProgram(frame);
                std::printf("program_ms %.1f\n", run.done_ms);
                std::printf("longest_gap_ms %.1f\n", run.longest_gap_ms);
                if (run.shown_chars != expected_chars || run.status != "Output: /tmp/setup.exe")
                    std::printf("error the plate shows %zu of %zu characters, status \"%s\"\n",
                                run.shown_chars, expected_chars, run.status.utf8_str().data());
                best = best < 0 ? run.done_ms : std::min(best, run.done_ms);
                worst_gap = std::max(worst_gap, run.longest_gap_ms);
                PumpEvents(200);
            }
            const double ratio = floor > 0 ? best / floor : -1;
            std::printf("ratio %.2f (goal <= %.1f)%s\n", ratio, kRatioGoal,
                        ratio <= kRatioGoal ? "" : "  MISSED");
            std::printf("longest_gap %.1f ms (goal <= %.0f)%s\n", worst_gap, kGapGoalMs,
                        worst_gap <= kGapGoalMs ? "" : "  MISSED");
            GetDocManager()->CloseDocument(doc, true);
        }
        if (OrvikFrame* main = GetMainFrame()) {
            main->Close(true);
            for (int i = 0; i < 200 && GetMainFrame(); ++i)
                PumpEvents(10);
        }
    }
    return result;
}
