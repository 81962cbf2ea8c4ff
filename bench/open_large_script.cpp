// Opening, typing in and resting with a 20 MB script, against a floor
// measured in the same run: a bare wxStyledTextCtrl with the NSIS lexer
// loading the same bytes the fast way, as the program loads (no undo
// history, no modification events).
// Built by `make bench`; run with `cmake --build build/bench --target
// run_bench` (it needs a display, so it runs under xvfb-run).
//
// Without arguments the binary writes the script and runs itself as "floor"
// and as "program", so that each peak RSS is that of a process doing nothing
// else. The children print "key value" lines; the parent prints the ratios.
// It never fails on a slow result, it only reports.
#include "app/app.h"
#include "app/frame.h"
#include "bench/bench_stats.h"
#include "bench/quiet_store.h"
#include "bench/script_generator.h"
#include "editor/doc_manager.h"
#include "editor/text_edit_ctrl.h"
#include "editor/text_edit_document.h"
#include "platform/child_process.h"

#include <wx/app.h>
#include <wx/evtloop.h>
#include <wx/frame.h>
#include <wx/log.h>
#include <wx/stc/stc.h>
#include <wx/timer.h>
#include <wx/utils.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include <sys/stat.h>

namespace {

constexpr std::size_t kScriptBytes = 20 * 1024 * 1024;
// Pairs of children, floor then program, taken in turns so that both see the
// same load on the machine; each opens once, as a person starting the program
// with the file would.
constexpr int kRuns = 5;
constexpr int kWarmUpKeystrokes = 3;
constexpr int kKeystrokes = 40;
constexpr int kBetweenKeystrokesMs = 50;
// Long enough for several caret blinks.
constexpr int kRestMs = 4000;
constexpr int kSettleMs = 3000;
constexpr int kChildTimeoutMs = 15 * 60 * 1000;
constexpr double kOpenGoal = 1.2;
constexpr double kKeystrokeCpuGoal = 1.3;

using OrvikClock = std::chrono::steady_clock;

double MillisecondsSince(OrvikClock::time_point start)
{
    return std::chrono::duration<double, std::milli>(OrvikClock::now() - start).count();
}

// The CPU time of this thread: less disturbed than the wall clock by other
// work on the machine.
double ThreadCpuMilliseconds()
{
    timespec now{};
    ::clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) * 1000.0 + static_cast<double>(now.tv_nsec) / 1e6;
}

// The CPU time of the whole process, every thread's.
double ProcessCpuMilliseconds()
{
    timespec now{};
    ::clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) * 1000.0 + static_cast<double>(now.tv_nsec) / 1e6;
}

// A field of /proc/self/status in kB ("VmHWM", "VmRSS"); -1 when missing.
long StatusKilobytes(const char* field)
{
    std::ifstream status("/proc/self/status");
    const std::string prefix = std::string(field) + ":";
    for (std::string line; std::getline(status, line);)
        if (line.compare(0, prefix.size(), prefix) == 0)
            return std::strtol(line.c_str() + prefix.size(), nullptr, 10);
    return -1;
}

// Read at its known size: a growing buffer would raise the floor's peak.
std::optional<std::string> ReadWholeFile(const std::string& path)
{
    std::error_code error;
    const auto size = std::filesystem::file_size(path, error);
    std::ifstream in(path, std::ios::binary);
    if (error || !in)
        return std::nullopt;
    std::string bytes(static_cast<std::size_t>(size), '\0');
    if (!in.read(bytes.data(), static_cast<std::streamsize>(size)))
        return std::nullopt;
    return bytes;
}

void PumpEvents(int milliseconds)
{
    const auto start = OrvikClock::now();
    do {
        wxTheApp->ProcessPendingEvents();
        wxYield();
        wxMilliSleep(5);
    } while (MillisecondsSince(start) < milliseconds);
}

// A dialog would hang a child nobody looks at; the parent shows these lines.
void PrintAssert(const wxString& file, int line, const wxString& func, const wxString& cond,
                 const wxString& msg)
{
    std::printf("wx assertion %s:%d in %s: %s %s\n", file.utf8_str().data(), line,
                func.utf8_str().data(), cond.utf8_str().data(), msg.utf8_str().data());
    std::fflush(stdout);
}

// The child's wx set-up and clean-up around one measurement.
class OrvikWxSession {
public:
    OrvikWxSession(wxApp* app, char* program_name)
    {
        // The program's argv[1] is a file to open; the children's is not.
        m_argv[0] = program_name;
        wxApp::SetInstance(app);
        m_started = wxEntryStart(m_argc, m_argv) && wxTheApp->CallOnInit();
        if (m_started) {
            wxSetAssertHandler(PrintAssert);
            delete wxLog::SetActiveTarget(new wxLogStderr(stdout));
        }
    }
    ~OrvikWxSession()
    {
        if (m_started)
            wxTheApp->OnExit();
        wxEntryCleanup();
    }
    OrvikWxSession(const OrvikWxSession&) = delete;
    OrvikWxSession& operator=(const OrvikWxSession&) = delete;

    bool Started() const { return m_started; }

private:
    int m_argc = 1;
    char* m_argv[2] = {nullptr, nullptr};
    bool m_started = false;
};

class OrvikBareApp : public wxApp {
public:
    bool OnInit() override { return true; }
};

// The program's own application, started and ended by hand as the window
// tests do, without its main loop.
class OrvikBenchApp : public OrvikApp {
public:
    bool OnInit() override { return true; }
    int OnExit() override
    {
        ShutDown();
        return 0;
    }
};

int Fail(const std::string& what)
{
    std::printf("error %s\n", what.c_str());
    return 1;
}

// The key path of one typed character: key down, char, key up, as the
// window's key handling sends them. Idle passes and repaints follow in the
// event loop, as after a real key.
void TypeCharacter(wxStyledTextCtrl* editor, char ch)
{
    const wxEventType types[] = {wxEVT_KEY_DOWN, wxEVT_CHAR, wxEVT_KEY_UP};
    for (wxEventType type : types) {
        wxKeyEvent key(type);
        key.m_keyCode = type == wxEVT_CHAR ? ch : std::toupper(static_cast<unsigned char>(ch));
        key.m_uniChar = ch;
        key.SetId(editor->GetId());
        key.SetEventObject(editor);
        editor->ProcessWindowEvent(key);
    }
}

// Runs the real event loop (idle passes, timers, repaints) until `tick`,
// called every `tick_ms`, returns false.
void RunEventLoop(int tick_ms, const std::function<bool()>& tick)
{
    wxGUIEventLoop loop;
    wxTimer ticks;
    ticks.Bind(wxEVT_TIMER, [&](wxTimerEvent&) {
        if (!tick())
            loop.Exit();
    });
    ticks.Start(tick_ms);
    loop.Run();
}

// Runs the event loop for a while.
void RunEventLoop(int milliseconds)
{
    RunEventLoop(milliseconds, [] { return false; });
}

// Types at the end of the middle line, a key every few milliseconds with the
// event loop running in between, as a person types; every key's share of the
// process's CPU time, until the time for the next key after the last, is what
// typing costs. Then the document rests.
void MeasureKeystrokes(wxStyledTextCtrl* editor)
{
    editor->SetFocus();
    editor->GotoPos(editor->GetLineEndPosition(editor->GetLineCount() / 2));
    RunEventLoop(500);
    int typed = 0;
    double cpu_start = 0;
    auto start = OrvikClock::now();
    RunEventLoop(kBetweenKeystrokesMs, [&] {
        if (typed == kWarmUpKeystrokes) {
            cpu_start = ProcessCpuMilliseconds();
            start = OrvikClock::now();
        }
        if (typed == kWarmUpKeystrokes + kKeystrokes)
            return false;
        TypeCharacter(editor, 'x');
        ++typed;
        return true;
    });
    const double cpu = ProcessCpuMilliseconds() - cpu_start;
    std::printf("keystroke_cpu_ms %.3f\n", cpu / kKeystrokes);
    std::printf("typing_wall_ms %.1f\n", MillisecondsSince(start));

    // GTK's overlay scrollbars fade out in the second after the last key,
    // repainting the editor under them at the screen's rate: the rest
    // begins once they are gone.
    RunEventLoop(kSettleMs);
    const double rest_start = ProcessCpuMilliseconds();
    RunEventLoop(kRestMs);
    std::printf("rest_cpu_ms_per_s %.3f\n", (ProcessCpuMilliseconds() - rest_start) * 1000.0 / kRestMs);
    std::fflush(stdout);
}

void PrintOpenTimes(OrvikClock::time_point start, double cpu_start)
{
    std::printf("open_ms %.1f\n", MillisecondsSince(start));
    std::printf("open_cpu_ms %.1f\n", ThreadCpuMilliseconds() - cpu_start);
    std::fflush(stdout);
}

// --- The floor -----------------------------------------------------------------

int RunFloor(char* program_name, const std::string& script_path)
{
    OrvikWxSession session(new OrvikBareApp, program_name);
    if (!session.Started())
        return Fail("cannot start wx (no display?)");
    PumpEvents(100);
    std::printf("start_kb %ld\n", StatusKilobytes("VmRSS"));

    const auto start = OrvikClock::now();
    const double cpu_start = ThreadCpuMilliseconds();
    std::optional<std::string> bytes = ReadWholeFile(script_path);
    if (!bytes)
        return Fail("cannot read " + script_path);
    auto* frame = new wxFrame(nullptr, wxID_ANY, "floor", wxDefaultPosition, wxSize(900, 700));
    auto* editor = new wxStyledTextCtrl(frame, wxID_ANY);
    editor->SetLexer(wxSTC_LEX_NSIS);
    editor->SetProperty("fold", "1");
    frame->Show();
    // The fast way, as the program loads: no undo history, and no
    // modification events, which wx would fill with a copy of the text.
    editor->SetUndoCollection(false);
    const int event_mask = editor->GetModEventMask();
    editor->SetModEventMask(0);
    editor->AddTextRaw(bytes->data(), static_cast<int>(bytes->size()));
    editor->SetModEventMask(event_mask);
    editor->SetUndoCollection(true);
    bytes.reset();
    editor->Colourise(0, -1);
    PrintOpenTimes(start, cpu_start);
    if (editor->GetEndStyled() != editor->GetLength())
        return Fail("floor: text not fully styled");

    PumpEvents(200);
    MeasureKeystrokes(editor);
    std::printf("peak_kb %ld\n", StatusKilobytes("VmHWM"));
    frame->Destroy();
    PumpEvents(100);
    return 0;
}

// The first GTK client on a fresh X server loads the GL libraries to choose
// the visuals and leaves the answer on the root window (GDK_VISUALS); every
// later client reads it. On a desktop that has run a GTK program this has
// happened long ago, so one throw-away start comes before the measured ones.
int RunWarmUp(char* program_name)
{
    OrvikWxSession session(new OrvikBareApp, program_name);
    return session.Started() ? 0 : Fail("cannot start wx (no display?)");
}

// --- The program ---------------------------------------------------------------

bool UseFreshXdgFolders(const std::string& root)
{
    const struct {
        const char* variable;
        const char* folder;
    } folders[] = {
        {"XDG_CONFIG_HOME", "config"},
        {"XDG_DATA_HOME", "data"},
        {"XDG_RUNTIME_DIR", "runtime"},
    };
    for (const auto& f : folders) {
        const std::string path = root + "/" + f.folder;
        if (::mkdir(path.c_str(), 0700) != 0)
            return false;
        ::setenv(f.variable, path.c_str(), 1);
    }
    return WriteQuietStore(root + "/config");
}

OrvikTextEditCtrl* EditorOf(wxDocument* doc)
{
    auto* script = wxDynamicCast(doc, OrvikTextEditDocument);
    return script ? script->GetEditor() : nullptr;
}

int RunProgram(char* program_name, const std::string& script_path, const std::string& xdg_root)
{
    if (!UseFreshXdgFolders(xdg_root))
        return Fail("cannot make the XDG folders under " + xdg_root);
    OrvikWxSession session(new OrvikBenchApp, program_name);
    if (!session.Started())
        return Fail("cannot start wx (no display?)");
    auto* app = static_cast<OrvikBenchApp*>(wxTheApp);
    if (!app->StartUp())
        return Fail("the program did not start");
    PumpEvents(200);
    std::printf("start_kb %ld\n", StatusKilobytes("VmRSS"));

    const auto start = OrvikClock::now();
    const double cpu_start = ThreadCpuMilliseconds();
    wxDocument* doc = GetDocManager()->CreateDocument(script_path, wxDOC_SILENT);
    OrvikTextEditCtrl* editor = EditorOf(doc);
    if (!doc || !editor)
        return Fail("the document did not open");
    editor->Colourise(0, -1);
    PrintOpenTimes(start, cpu_start);
    if (editor->GetEndStyled() != editor->GetLength())
        return Fail("program: text not fully styled");

    PumpEvents(200);
    MeasureKeystrokes(editor);
    std::printf("peak_kb %ld\n", StatusKilobytes("VmHWM"));
    std::fflush(stdout);

    // No save question on the way out.
    doc->Modify(false);
    GetDocManager()->CloseDocument(doc, true);
    if (OrvikFrame* frame = GetMainFrame()) {
        frame->Close(true);
        for (int i = 0; i < 200 && GetMainFrame(); ++i)
            PumpEvents(10);
    }
    return 0;
}

// --- The parent ------------------------------------------------------------------

// Removes its folder, with everything in it, when it goes.
class OrvikTempFolder {
public:
    explicit OrvikTempFolder(std::string path) : m_path(std::move(path)) {}
    ~OrvikTempFolder()
    {
        std::error_code ignored;
        std::filesystem::remove_all(m_path, ignored);
    }
    OrvikTempFolder(const OrvikTempFolder&) = delete;
    OrvikTempFolder& operator=(const OrvikTempFolder&) = delete;

    const std::string& Path() const { return m_path; }

private:
    std::string m_path;
};

using OrvikChildValues = OrvikBenchValues;

std::optional<OrvikChildValues> RunChild(const std::vector<std::string>& argv)
{
    const std::string& mode = argv[1];
    const std::optional<OrvikCapturedRun> run = RunCapturingOutput(argv, kChildTimeoutMs);
    if (!run) {
        std::printf("%s: could not start the child\n", mode.c_str());
        return std::nullopt;
    }
    OrvikChildValues values;
    std::istringstream lines(run->output);
    for (std::string line; std::getline(lines, line);) {
        std::istringstream fields(line);
        std::string key;
        double value = 0;
        if (fields >> key >> value && key != "error" && fields.eof())
            values.emplace(key, value);
        else
            std::printf("  %s: %s\n", mode.c_str(), line.c_str());
    }
    if (run->timed_out || run->exit_code != 0) {
        std::printf("%s: the child %s\n", mode.c_str(), run->timed_out ? "timed out" : "failed");
        return std::nullopt;
    }
    return values;
}

double Megabytes(double kilobytes)
{
    return kilobytes / 1024.0;
}

int RunParent()
{
    std::error_code error;
    const std::string self = std::filesystem::read_symlink("/proc/self/exe", error).string();
    if (error)
        return Fail("cannot find this program: " + error.message());
    char folder_template[] = "/tmp/orvik-bench-XXXXXX";
    if (!::mkdtemp(folder_template))
        return Fail("cannot make a temporary folder");
    const OrvikTempFolder temp(folder_template);
    const std::string& folder = temp.Path();

    const std::string script = MakeLargeNsisScript(kScriptBytes);
    const std::string script_path = folder + "/large.nsi";
    {
        std::ofstream out(script_path, std::ios::binary);
        out.write(script.data(), static_cast<std::streamsize>(script.size()));
        if (!out.flush())
            return Fail("cannot write " + script_path);
    }
    std::printf("script: %.1f MB, %ld lines (best of %d opens each, in turns)\n",
                Megabytes(static_cast<double>(script.size()) / 1024.0),
                static_cast<long>(std::count(script.begin(), script.end(), '\n')), kRuns);
    std::fflush(stdout);

    if (!RunChild({self, "warmup"}))
        return 1;
    OrvikChildValues floor;
    OrvikChildValues program;
    for (int run = 0; run < kRuns; ++run) {
        const std::optional<OrvikChildValues> floor_run = RunChild({self, "floor", script_path});
        const std::string xdg_root = folder + "/program" + std::to_string(run);
        ::mkdir(xdg_root.c_str(), 0700);
        const std::optional<OrvikChildValues> program_run =
            RunChild({self, "program", script_path, xdg_root});
        if (!floor_run || !program_run)
            return 1;
        floor.insert(floor_run->begin(), floor_run->end());
        program.insert(program_run->begin(), program_run->end());
    }

    const double floor_ms = Lowest(floor, "open_ms");
    const double program_ms = Lowest(program, "open_ms");
    std::printf("open: floor %.0f ms, program %.0f ms, ratio %.2f (goal <= %.1f; CPU time ratio "
                "%.2f)\n",
                floor_ms, program_ms, program_ms / floor_ms, kOpenGoal,
                Lowest(program, "open_cpu_ms") / Lowest(floor, "open_cpu_ms"));
    const double floor_kb = Lowest(floor, "peak_kb");
    const double program_kb = Lowest(program, "peak_kb");
    std::printf("peak memory: floor %.0f MB, program %.0f MB, ratio %.2f "
                "(before opening: floor %.0f MB, program %.0f MB)\n",
                Megabytes(floor_kb), Megabytes(program_kb), program_kb / floor_kb,
                Megabytes(Lowest(floor, "start_kb")), Megabytes(Lowest(program, "start_kb")));
    const double floor_key = Median(ValuesOf(floor, "keystroke_cpu_ms"));
    const double program_key = Median(ValuesOf(program, "keystroke_cpu_ms"));
    std::printf("typing: CPU per keystroke floor %.2f ms, program %.2f ms, ratio %.2f (goal <= "
                "%.1f; median of %d runs of %d keys)\n",
                floor_key, program_key, program_key / floor_key, kKeystrokeCpuGoal, kRuns,
                kKeystrokes);
    std::printf("at rest with the script open: CPU floor %.2f ms/s, program %.2f ms/s (goal "
                "about 0; median of %d runs of %.0f s)\n",
                Median(ValuesOf(floor, "rest_cpu_ms_per_s")),
                Median(ValuesOf(program, "rest_cpu_ms_per_s")), kRuns, kRestMs / 1000.0);
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    const std::string mode = argc >= 2 ? argv[1] : "";
    if (mode == "warmup" && argc == 2)
        return RunWarmUp(argv[0]);
    if (mode == "floor" && argc == 3)
        return RunFloor(argv[0], argv[2]);
    if (mode == "program" && argc == 4)
        return RunProgram(argv[0], argv[2], argv[3]);
    if (argc == 1)
        return RunParent();
    std::fprintf(stderr, "usage: %s [warmup | floor SCRIPT | program SCRIPT XDG_ROOT]\n", argv[0]);
    return 2;
}
