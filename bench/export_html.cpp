// Export as HTML of a 4 MB and a 20 MB script through the menu command,
// against a floor measured in the same run: one pass over the control's
// styled bytes, read in large blocks, writing as many bytes of HTML to a
// file and flushing it to disk (goal: the export at most 2 times the floor).
// That floor reads styles the export has lexed: a script just opened is
// lexed only as far as it showed. A second floor adds that lexing (the same
// bytes in a bare control, lexed through the end), and its ratio is printed
// too.
// Also the CPU time per megabyte, which must not grow with the script (goal:
// at 20 MB at most 1.2 times that at 4 MB), and the longest time the event
// loop was kept from turning during the export (goal: 100 ms), with the
// progress dialog shown when the export takes longer than a second.
// Built by `make bench`; run with `cmake --build build/bench --target
// run_bench_export_html` (it needs a display, so it runs under xvfb-run).
//
// Without arguments the binary writes the scripts and runs itself once per
// script and run, in turns: each child opens its script as the program
// does (so the export lexes it, as a user's first export does), exports it
// through the view's command with the file dialog answered, then makes the
// floor's pass. It never fails on a slow result, it only reports.
#include "bench/bench_support.h"
#include "app/frame.h"
#include "common/command_ids.h"
#include "editor/child_frame.h"
#include "editor/text_edit_ctrl.h"
#include "editor/text_edit_view.h"

#include <wx/filedlg.h>
#include <wx/modalhook.h>
#include <wx/progdlg.h>
#include <wx/stc/stc.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <iterator>
#include <fcntl.h>
#include <functional>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

constexpr std::size_t kMegabyte = 1024 * 1024;
constexpr std::size_t kSizesMb[] = {4, 20};
constexpr int kRuns = 3;
constexpr int kChildTimeoutMs = 15 * 60 * 1000;
constexpr double kRatioGoal = 2;
constexpr double kGrowthGoal = 1.2;
constexpr double kStopGoalMs = 100;
constexpr std::size_t kBlock = 256 * 1024;

// Answers the export's file dialog with the path, as a user typing it would,
// and calls `answered` as it answers: the export starts there. GTK's
// chooser takes the path only once it has loaded the folder.
class OrvikSaveAnswer : public wxModalDialogHook {
public:
    OrvikSaveAnswer(const std::string& path, std::function<void()> answered)
        : m_path(wxString::FromUTF8(path)), m_on_answer(std::move(answered))
    {
        Register();
    }
    ~OrvikSaveAnswer() override { Unregister(); }
    bool Answered() const { return m_answered; }

protected:
    int Enter(wxDialog* dialog) override
    {
        auto* files = dynamic_cast<wxFileDialog*>(dialog);
        if (!files)
            return wxID_CANCEL;
        files->SetPath(m_path);
        for (int wait = 0; wait < 500 && files->GetPath() != m_path; ++wait)
            PumpEvents(10);
        m_answered = files->GetPath() == m_path;
        if (!m_answered)
            return wxID_CANCEL;
        m_on_answer();
        return wxID_OK;
    }
    void Exit(wxDialog*) override {}

private:
    wxString m_path;
    std::function<void()> m_on_answer;
    bool m_answered = false;
};

// Looks now and then for the export's progress dialog.
class OrvikProgressWatch : public wxTimer {
public:
    bool Seen() const { return m_seen; }
    void Notify() override
    {
        for (wxWindow* window : wxTopLevelWindows)
            if (dynamic_cast<wxGenericProgressDialog*>(window) && window->IsShown())
                m_seen = true;
    }

private:
    bool m_seen = false;
};

bool WriteAll(int fd, const char* data, std::size_t size)
{
    while (size > 0) {
        const ssize_t put = ::write(fd, data, size);
        if (put < 0 && errno == EINTR)
            continue;
        if (put <= 0)
            return false;
        data += put;
        size -= static_cast<std::size_t>(put);
    }
    return true;
}

// The floor: the control's styled bytes in blocks, each looked at once (the
// style changes counted), and for each block its share of `html_size` bytes
// written to the file; then flushed to disk.
bool FloorPass(wxStyledTextCtrl* editor, const std::string& path, std::size_t html_size,
               std::size_t* changes)
{
    const std::size_t length = static_cast<std::size_t>(editor->GetLength());
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0 || length == 0)
        return false;
    std::string html(html_size / (length / kBlock + 1) + 1, 'h');
    std::size_t written = 0;
    int last = -1;
    bool ok = true;
    for (std::size_t start = 0; start < length && ok; start += kBlock) {
        const std::size_t end = std::min(start + kBlock, length);
        const wxMemoryBuffer styled =
            editor->GetStyledText(static_cast<int>(start), static_cast<int>(end));
        const auto* pairs = static_cast<const unsigned char*>(styled.GetData());
        for (std::size_t i = 1; i < styled.GetDataLen(); i += 2) {
            if (pairs[i] != last)
                ++*changes;
            last = pairs[i];
        }
        const std::size_t share = end == length ? html_size - written
                                                : std::min(html.size(), html_size - written);
        if (share > html.size())
            html.resize(share, 'h');
        ok = WriteAll(fd, html.data(), share);
        written += share;
    }
    ok = ok && ::fsync(fd) == 0;
    return ::close(fd) == 0 && ok;
}

int RunProgram(char* program_name, const std::string& path, const std::string& xdg_root)
{
    OrvikProgramWithScript program(program_name, xdg_root, path);
    OrvikTextEditCtrl* editor = program.Editor();
    if (!editor)
        return Fail(program.Error());
    RunEventLoop(500);
    const std::string html_path = path + ".html";
    ::unlink(html_path.c_str());

    OrvikProgressWatch watch;
    OrvikGapMeter gaps;
    auto start = OrvikClock::now();
    double cpu_start = 0;
    OrvikSaveAnswer answer(html_path, [&] {
        watch.Start(50);
        gaps.Begin();
        start = OrvikClock::now();
        cpu_start = ProcessCpuMilliseconds();
    });
    OrvikChildFrame* child = editor->GetView()->GetChildFrame();
    wxCommandEvent command(wxEVT_MENU, ID_EXPORT_HTML);
    command.SetEventObject(child);
    child->ProcessWindowEvent(command);
    const double export_ms = MillisecondsSince(start);
    const double export_cpu_ms = ProcessCpuMilliseconds() - cpu_start;
    const double longest_stop_ms = gaps.Finish();
    watch.Stop();
    struct stat info {};
    if (!answer.Answered() || ::stat(html_path.c_str(), &info) != 0 || info.st_size == 0)
        return Fail("the export wrote no page");

    const std::string floor_path = path + ".floor";
    std::size_t changes = 0;
    const auto floor_start = OrvikClock::now();
    const double floor_cpu_start = ProcessCpuMilliseconds();
    if (!FloorPass(editor, floor_path, static_cast<std::size_t>(info.st_size), &changes))
        return Fail("cannot write " + floor_path);
    const double floor_ms = MillisecondsSince(floor_start);
    const double floor_cpu_ms = ProcessCpuMilliseconds() - floor_cpu_start;
    ::unlink(floor_path.c_str());

    // The same floor with the lexing that the export must do on a script
    // just opened: the same bytes in a bare control with the program's
    // lexer settings and command keywords, shown, lexed from where its first
    // paint left off through the end in one call, then the same pass.
    wxStyledTextCtrl* bare = OpenFloorEditor(std::string(editor->GetTextView()));
    for (const char* key : {"nsis.ignorecase", "nsis.uservars", "fold.at.else", "nsis.foldutilcmd"})
        bare->SetProperty(key, editor->GetProperty(key));
    const wxString keywords = GetMainFrame()->GetApiKeywords();
    bare->SetKeyWords(0, editor->GetProperty("nsis.ignorecase") == "1" ? keywords.Lower() : keywords);
    RunEventLoop(500);
    // Its style changes are counted only for the pass's sake: the program
    // also colours the words of its word file, which the bare control lacks.
    std::size_t bare_changes = 0;
    const auto lexed_floor_start = OrvikClock::now();
    const double lexed_floor_cpu_start = ProcessCpuMilliseconds();
    bare->SetModEventMask(0);
    bare->Colourise(bare->PositionFromLine(bare->LineFromPosition(bare->GetEndStyled())),
                    bare->GetLength());
    if (!FloorPass(bare, floor_path, static_cast<std::size_t>(info.st_size), &bare_changes))
        return Fail("cannot write " + floor_path);
    const double lexed_floor_ms = MillisecondsSince(lexed_floor_start);
    const double lexed_floor_cpu_ms = ProcessCpuMilliseconds() - lexed_floor_cpu_start;
    ::unlink(floor_path.c_str());
    bare->GetParent()->Destroy();
    ::unlink(html_path.c_str());

    std::printf("export_ms %.1f\nexport_cpu_ms %.1f\nfloor_ms %.1f\nfloor_cpu_ms %.1f\n"
                "lexed_floor_ms %.1f\nlexed_floor_cpu_ms %.1f\n"
                "longest_stop_ms %.1f\nprogress_shown %d\nhtml_mb %.2f\nstyle_changes %zu\n",
                export_ms, export_cpu_ms, floor_ms, floor_cpu_ms, lexed_floor_ms,
                lexed_floor_cpu_ms, longest_stop_ms,
                watch.Seen() ? 1 : 0, static_cast<double>(info.st_size) / kMegabyte, changes);
    std::fflush(stdout);
    return 0;
}

int RunParent()
{
    OrvikParentRun run;
    const auto runs = RunProgramOnLargeScripts(
        run, "export", std::vector<std::size_t>(std::begin(kSizesMb), std::end(kSizesMb)), kRuns,
        kChildTimeoutMs);
    if (!runs)
        return 1;
    const std::vector<OrvikChildValues>& values = *runs;
    std::vector<double> per_mb;
    for (std::size_t i = 0; i < values.size(); ++i) {
        const OrvikChildValues& v = values[i];
        const double cpu = Median(ValuesOf(v, "export_cpu_ms"));
        const double wall = Median(ValuesOf(v, "export_ms"));
        const double floor_cpu = Median(ValuesOf(v, "floor_cpu_ms"));
        const double floor_wall = Median(ValuesOf(v, "floor_ms"));
        const std::vector<double> stops = ValuesOf(v, "longest_stop_ms");
        const std::vector<double> shown = ValuesOf(v, "progress_shown");
        const std::vector<double> walls = ValuesOf(v, "export_ms");
        const auto beyond_second =
            std::count_if(walls.begin(), walls.end(), [](double ms) { return ms > 1000; });
        const double lexed_floor_cpu = Median(ValuesOf(v, "lexed_floor_cpu_ms"));
        const double lexed_floor_wall = Median(ValuesOf(v, "lexed_floor_ms"));
        per_mb.push_back(cpu / static_cast<double>(kSizesMb[i]));
        std::printf("%zu MB (%.1f MB of HTML): export %.0f ms wall, %.0f ms CPU; floor %.0f ms "
                    "wall, %.0f ms CPU; ratio CPU %.2f, wall %.2f (goal <= %.1f); longest "
                    "event-loop stop %.0f ms (worst of %d; goal <= %.0f); progress shown in "
                    "%.0f of %d runs (export beyond 1 s in %.0f); medians of %d\n",
                    kSizesMb[i], Median(ValuesOf(v, "html_mb")), wall, cpu, floor_wall, floor_cpu,
                    cpu / floor_cpu, wall / floor_wall, kRatioGoal, stops.back(), kRuns,
                    kStopGoalMs, static_cast<double>(std::count(shown.begin(), shown.end(), 1.0)),
                    kRuns, static_cast<double>(beyond_second), kRuns);
        std::printf("  against the floor with the lexing of the script just opened (%.0f ms "
                    "wall, %.0f ms CPU): ratio CPU %.2f, wall %.2f\n",
                    lexed_floor_wall, lexed_floor_cpu, cpu / lexed_floor_cpu,
                    wall / lexed_floor_wall);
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
