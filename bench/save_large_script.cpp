// Saving a 20 MB and a 50 MB script, against a floor measured in the same
// run: writing the same bytes to a file in the same folder and flushing them
// to disk, as the save does.
// Built by `make bench`; run with `cmake --build build/bench --target
// run_bench_save` (it needs a display, so it runs under xvfb-run).
//
// Without arguments the binary writes the scripts and runs itself once per
// script as "program": the program opens the script, and then, in turns,
// each run types a character in the middle of the text (so the save is a
// real one, with the control's gap in the middle), saves through the frame's
// Save command as the menu and Ctrl+S do, and writes the saved bytes the
// floor's way. The child prints "key value" lines; the parent prints the
// ratios. It never fails on a slow result, it only reports.
#include "app/frame.h"
#include "bench/bench_support.h"
#include "bench/script_generator.h"
#include "editor/doc_manager.h"
#include "editor/text_edit_ctrl.h"

#include <wx/docview.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <fstream>
#include <optional>
#include <string>
#include <unistd.h>
#include <vector>

#include <sys/stat.h>

namespace {

constexpr int kRuns = 7;
constexpr int kChildTimeoutMs = 15 * 60 * 1000;
constexpr double kSaveGoal = 1.5;

std::optional<std::string> ReadWholeFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return std::nullopt;
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The floor: the bytes written to a new file and flushed to disk, in the
// pieces the save writes (one write of the whole is slower here: the system
// then starts putting the file on disk only at the flush).
bool WriteAndSync(const std::string& path, const std::string& bytes)
{
    constexpr std::size_t kPiece = 256 * 1024;
    ::unlink(path.c_str());
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0)
        return false;
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t put = ::write(fd, bytes.data() + done, std::min(kPiece, bytes.size() - done));
        if (put < 0 && errno == EINTR)
            continue;
        if (put <= 0) {
            ::close(fd);
            return false;
        }
        done += static_cast<std::size_t>(put);
    }
    const bool synced = ::fsync(fd) == 0;
    return ::close(fd) == 0 && synced;
}

int RunProgram(char* program_name, const std::string& script_path, const std::string& xdg_root)
{
    if (!UseFreshXdgFolders(xdg_root))
        return Fail("cannot make the XDG folders under " + xdg_root);
    OrvikBenchProgram program;
    if (!program.Start(program_name))
        return Fail("the program did not start (no display?)");

    wxDocument* doc = GetDocManager()->CreateDocument(script_path, wxDOC_SILENT);
    OrvikTextEditCtrl* editor = EditorOf(doc);
    if (!doc || !editor)
        return Fail("the document did not open");
    PumpEvents(500);
    const std::string floor_path = script_path + ".floor";
    for (int run = 0; run < kRuns; ++run) {
        editor->InsertText(editor->PositionFromLine(editor->GetLineCount() / 2), "x");
        if (!doc->IsModified())
            return Fail("the edit did not count");
        wxCommandEvent save(wxEVT_MENU, wxID_SAVE);
        const auto start = OrvikClock::now();
        const double cpu_start = ProcessCpuMilliseconds();
        GetMainFrame()->ProcessWindowEvent(save);
        const double save_ms = MillisecondsSince(start);
        const double save_cpu_ms = ProcessCpuMilliseconds() - cpu_start;
        if (doc->IsModified())
            return Fail("the save failed");

        const std::optional<std::string> bytes = ReadWholeFile(script_path);
        if (!bytes)
            return Fail("cannot read the saved script");
        const auto floor_start = OrvikClock::now();
        const double floor_cpu_start = ProcessCpuMilliseconds();
        if (!WriteAndSync(floor_path, *bytes))
            return Fail("cannot write " + floor_path);
        std::printf("floor_ms %.1f\nfloor_cpu_ms %.1f\n", MillisecondsSince(floor_start),
                    ProcessCpuMilliseconds() - floor_cpu_start);
        std::printf("save_ms %.1f\nsave_cpu_ms %.1f\n", save_ms, save_cpu_ms);
        std::fflush(stdout);
        PumpEvents(100);
    }
    ::unlink(floor_path.c_str());
    CloseDocumentAndFrame(doc);
    return 0;
}

int RunParent()
{
    std::string why;
    const std::optional<std::string> self_path = SelfPath(&why);
    if (!self_path)
        return Fail("cannot find this program: " + why);
    const std::optional<std::string> temp_path = MakeTempFolder();
    if (!temp_path)
        return Fail("cannot make a temporary folder");
    const OrvikTempFolder temp(*temp_path);
    const std::string& folder = temp.Path();
    if (!RunChild({*self_path, "warmup"}, kChildTimeoutMs))
        return 1;

    const struct {
        const char* name;
        std::size_t megabytes;
        // A Windows-1252 script is converted on the way to the file.
        bool windows1252;
    } scripts[] = {{"UTF-8", 20, false},
                   {"UTF-8", 50, false},
                   {"Windows-1252", 20, true},
                   {"Windows-1252", 50, true}};
    for (const auto& s : scripts) {
        std::string script = MakeLargeNsisScript(s.megabytes * 1024 * 1024);
        if (s.windows1252)
            script += "; caf\xE9\n";
        const std::string script_path = folder + "/large.nsi";
        if (!WriteWholeFile(script_path, script))
            return Fail("cannot write " + script_path);
        const std::string xdg_root = folder + "/xdg-" + std::to_string(s.megabytes) + s.name;
        ::mkdir(xdg_root.c_str(), 0700);
        const std::optional<OrvikChildValues> values =
            RunChild({*self_path, "program", script_path, xdg_root}, kChildTimeoutMs);
        if (!values)
            return 1;
        const double floor_ms = Median(ValuesOf(*values, "floor_ms"));
        const double save_ms = Median(ValuesOf(*values, "save_ms"));
        const std::vector<double> floors = ValuesOf(*values, "floor_ms");
        const std::vector<double> saves = ValuesOf(*values, "save_ms");
        std::printf("save of %zu MB (%s): floor %.0f ms (%.0f-%.0f), program %.0f ms (%.0f-%.0f), "
                    "ratio %.2f (goal <= %.1f; medians of %d saves in turns); CPU floor %.0f ms, "
                    "program %.0f ms\n",
                    s.megabytes, s.name, floor_ms, floors.front(), floors.back(), save_ms,
                    saves.front(), saves.back(), save_ms / floor_ms, kSaveGoal, kRuns,
                    Median(ValuesOf(*values, "floor_cpu_ms")),
                    Median(ValuesOf(*values, "save_cpu_ms")));
        std::fflush(stdout);
    }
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
