/*
 * Support code for the benchmark, shared by the parent and the child processes it starts from its
 * own binary. A child starts wx (bare, or the whole program under fresh XDG folders), opens a
 * script or a plain styled text control, and measures wall time, CPU time, event-loop gaps and
 * keystrokes. It prints each figure to stdout as a "key value" line, and asserts and log output go
 * to stdout as well. The parent writes large NSIS scripts into a temporary folder and runs a
 * warm-up child, then one child per script and round. It parses their output into multimaps that
 * Lowest and Median reduce.
 */
#include "bench/bench_support.h"
#include "bench/script_generator.h"

#include "app/frame.h"
#include "bench/quiet_store.h"
#include "editor/doc_manager.h"
#include "editor/text_edit_ctrl.h"
#include "editor/text_edit_document.h"
#include "platform/child_process.h"

#include <wx/evtloop.h>
#include <wx/frame.h>
#include <wx/log.h>
#include <wx/stc/stc.h>
#include <wx/utils.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <sstream>

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// A dialog would hang a child nobody looks at; the parent shows these lines.
void PrintAssert(const wxString& file, int line, const wxString& func, const wxString& cond,
                 const wxString& msg)
{
    // This line does not parse as a value in ParseChildValues, since "assertion" is no number, so
    // RunChild prints it among the child's other lines.
    std::printf("wx assertion %s:%d in %s: %s %s\n", file.utf8_str().data(), line,
                func.utf8_str().data(), cond.utf8_str().data(), msg.utf8_str().data());
    // stdout to a pipe is fully buffered, so without the flush a child killed on timeout could
    // lose the line.
    std::fflush(stdout);
}

double ClockMilliseconds(clockid_t clock)
{
    timespec now{};
    ::clock_gettime(clock, &now);
    // For example, 2 s and 500000 ns gives 2000.5 ms.
    return static_cast<double>(now.tv_sec) * 1000.0 + static_cast<double>(now.tv_nsec) / 1e6;
}

} // namespace

double MillisecondsSince(OrvikClock::time_point start)
{
    return std::chrono::duration<double, std::milli>(OrvikClock::now() - start).count();
}

double ThreadCpuMilliseconds()
{
    return ClockMilliseconds(CLOCK_THREAD_CPUTIME_ID);
}

double ProcessCpuMilliseconds()
{
    return ClockMilliseconds(CLOCK_PROCESS_CPUTIME_ID);
}

// who is a getrusage selector; the result is user plus system time, for example 1 s user and
// 250000 us system give 1250 ms.
double UsageCpuMilliseconds(int who)
{
    rusage usage{};
    ::getrusage(who, &usage);
    auto ms = [](const timeval& t) {
        return static_cast<double>(t.tv_sec) * 1000.0 + static_cast<double>(t.tv_usec) / 1000.0;
    };
    return ms(usage.ru_utime) + ms(usage.ru_stime);
}

// Runs at least one round, even for 0 ms; each round sleeps 5 ms, so the time can overshoot by
// about one round.
void PumpEvents(int milliseconds)
{
    const auto start = OrvikClock::now();
    do {
        wxTheApp->ProcessPendingEvents();
        wxYield();
        wxMilliSleep(5);
    } while (MillisecondsSince(start) < milliseconds);
}

// The timer only exists for this nested loop; the loop ends at the first tick for which tick()
// returns false.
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

// The first tick ends the loop, so this runs the loop for about one timer period.
void RunEventLoop(int milliseconds)
{
    RunEventLoop(milliseconds, [] { return false; });
}

long long MonotonicNanoseconds()
{
    timespec now{};
    ::clock_gettime(CLOCK_MONOTONIC, &now);
    // For example, 3 s and 250 ns gives 3000000000250.
    return static_cast<long long>(now.tv_sec) * 1000000000LL + now.tv_nsec;
}

// fdatasync flushes the file's pending data to disk; a file that cannot be opened is left alone
// without any report.
void WriteOutFile(const std::string& path)
{
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return;
    ::fdatasync(fd);
    ::close(fd);
}

// ParseChildValues never stores the "error" key as a value, so the line reaches the parent as
// text; the 1 serves as the child's exit code.
int Fail(const std::string& what)
{
    std::printf("error %s\n", what.c_str());
    return 1;
}

OrvikWxSession::OrvikWxSession(wxApp* app, char* program_name)
{
    // The program's argv[1] is a file to open; the children's is not.
    m_argv[0] = program_name;
    wxApp::SetInstance(app);
    // Started only when both the wx start and the app's OnInit succeed, and only then do the
    // assert and log redirects apply.
    m_started = wxEntryStart(m_argc, m_argv) && wxTheApp->CallOnInit();
    if (m_started) {
        wxSetAssertHandler(PrintAssert);
        // SetActiveTarget returns the previous logger, which is deleted here; log lines then go to
        // stdout next to the values.
        delete wxLog::SetActiveTarget(new wxLogStderr(stdout));
    }
}

OrvikWxSession::~OrvikWxSession()
{
    // OnExit only pairs with an OnInit that succeeded.
    if (m_started)
        wxTheApp->OnExit();
    wxEntryCleanup();
}

bool OrvikBenchProgram::Start(char* argv0)
{
    m_session.emplace(new OrvikBenchApp, argv0);
    if (!m_session->Started())
        return false;
    if (!static_cast<OrvikBenchApp*>(wxTheApp)->StartUp())
        return false;
    // Gives the program 200 ms of events after its start-up before any measurement.
    PumpEvents(200);
    return true;
}

OrvikBenchProgram::~OrvikBenchProgram()
{
    if (!m_session || !m_session->Started())
        return;
    if (OrvikFrame* main = GetMainFrame()) {
        // A forced close; then up to 200 rounds of PumpEvents(10) wait for the main frame to go,
        // before the session ends wx.
        main->Close(true);
        for (int i = 0; i < 200 && GetMainFrame(); ++i)
            PumpEvents(10);
    }
    // The session ends wx after this.
}

void OrvikGapMeter::Begin()
{
    m_last = OrvikClock::now();
    m_longest = 0;
    // The timer fires every kPeriodMs; Notify records the longest gap between firings.
    Start(kPeriodMs);
}

double OrvikGapMeter::Finish()
{
    // Counts the time since the last firing, so a stall at the very end also shows.
    Notify();
    Stop();
    // The gap minus the period is the longest stall of the event loop, for example a 35 ms gap
    // with a 10 ms period gives 25 ms; a gap shorter than the period counts as 0.
    return std::max(0.0, m_longest - kPeriodMs);
}

void OrvikGapMeter::Notify()
{
    const auto now = OrvikClock::now();
    m_longest =
        std::max(m_longest, std::chrono::duration<double, std::milli>(now - m_last).count());
    m_last = now;
}

bool UseFreshXdgFolders(const std::string& root, const std::string& settings)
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
        // mkdir fails on an existing folder, so root must be fresh for each run; each child then
        // finds no settings, data or runtime socket from another run.
        if (::mkdir(path.c_str(), 0700) != 0)
            return false;
        ::setenv(f.variable, path.c_str(), 1);
    }
    // The settings go into the fresh config folder before the program starts and reads them.
    return WriteQuietStore(root + "/config", settings);
}

void OrvikPaintCounter::Watch(wxWindow* window)
{
    window->Bind(wxEVT_PAINT, [this](wxPaintEvent& event) {
        ++m_paints;
        // Skip lets the window paint as usual; the handler only counts.
        event.Skip();
    });
}

OrvikPaintedAndIdle::OrvikPaintedAndIdle(wxWindow* watched, std::function<bool()> ready,
                                         std::function<void()> end)
    : m_watched(watched), m_ready(std::move(ready)), m_end(std::move(end))
{
    m_counter.Watch(watched);
    wxTheApp->Bind(wxEVT_IDLE, &OrvikPaintedAndIdle::OnIdle, this);
}

OrvikPaintedAndIdle::~OrvikPaintedAndIdle()
{
    if (wxTheApp)
        wxTheApp->Unbind(wxEVT_IDLE, &OrvikPaintedAndIdle::OnIdle, this);
}

// The first idle after at least one paint with ready() true forces an Update of the top-level
// window and asks for another idle; that idle, and every one after it, calls m_end.
void OrvikPaintedAndIdle::OnIdle(wxIdleEvent& event)
{
    // Skip keeps other idle handlers running.
    event.Skip();
    if (m_flushed) {
        m_end();
        return;
    }
    if (m_counter.Paints() == 0 || !m_ready())
        return;
    wxGetTopLevelParent(m_watched)->Update();
    m_flushed = true;
    event.RequestMore();
}

bool OrvikStartedToIdleApp::OnInit()
{
    if (!OrvikApp::OnInit())
        return false;
    OrvikFrame* frame = GetMainFrame();
    OrvikTextEditCtrl* editor = frame ? frame->GetCurrentEditor() : nullptr;
    // The current editor is watched if there is one, else the frame; with neither the start fails.
    wxWindow* watched = editor ? static_cast<wxWindow*>(editor) : frame;
    if (!watched)
        return false;
    m_end = std::make_unique<OrvikPaintedAndIdle>(
        watched, [this] { return StartUpFinished(); }, m_end_call);
    return true;
}

OrvikTextEditCtrl* EditorOf(wxDocument* doc)
{
    auto* script = wxDynamicCast(doc, OrvikTextEditDocument);
    return script ? script->GetEditor() : nullptr;
}

wxStyledTextCtrl* OpenFloorEditor(const std::string& bytes)
{
    // A plain styled text control with the same NSIS lexer and folding, outside the program's
    // editor, in a 900 x 700 frame.
    auto* frame = new wxFrame(nullptr, wxID_ANY, "floor", wxDefaultPosition, wxSize(900, 700));
    auto* editor = new wxStyledTextCtrl(frame, wxID_ANY);
    editor->SetLexer(wxSTC_LEX_NSIS);
    editor->SetProperty("fold", "1");
    frame->Show();
    LoadFloorBytes(editor, bytes);
    return editor;
}

void LoadFloorBytes(wxStyledTextCtrl* editor, const std::string& bytes)
{
    // With undo collection and modification events off, the bytes go in with no undo record and no
    // notifications; both are restored afterwards.
    editor->SetUndoCollection(false);
    const int event_mask = editor->GetModEventMask();
    editor->SetModEventMask(0);
    editor->AddTextRaw(bytes.data(), static_cast<int>(bytes.size()));
    editor->SetModEventMask(event_mask);
    editor->SetUndoCollection(true);
}

OrvikProgramWithScript::OrvikProgramWithScript(char* program_name, const std::string& xdg_root,
                                               const std::string& script,
                                               const std::string& settings)
{
    // The XDG folders must come first, so that the program starts with the fresh settings.
    if (!UseFreshXdgFolders(xdg_root, settings)) {
        m_error = "cannot make the XDG folders under " + xdg_root;
        return;
    }
    if (!m_program.Start(program_name)) {
        m_error = "the program did not start (no display?)";
        return;
    }
    auto* app = static_cast<OrvikBenchApp*>(wxTheApp);
    m_doc = GetDocManager()->CreateDocument(script, wxDOC_SILENT);
    m_editor = EditorOf(m_doc);
    if (!m_editor) {
        m_error = "the script did not open";
        return;
    }
    // Waits up to 500 rounds of 20 ms, at least 10 s, for the start-up to finish; if it never
    // does, the run goes on without an error.
    for (int i = 0; i < 500 && !app->StartUpFinished(); ++i)
        PumpEvents(20);
    PumpEvents(200);
}

OrvikProgramWithScript::~OrvikProgramWithScript()
{
    if (m_doc)
        CloseDocumentAndFrame(m_doc);
}

void PrintOpenTimes(OrvikClock::time_point start, double cpu_start)
{
    std::printf("open_ms %.1f\n", MillisecondsSince(start));
    std::printf("open_cpu_ms %.1f\n", ThreadCpuMilliseconds() - cpu_start);
    std::fflush(stdout);
}

void CloseDocumentAndFrame(wxDocument* doc)
{
    // No save question on the way out.
    doc->Modify(false);
    // Closing is forced, as Modify(false) above already removed the cause for a question.
    GetDocManager()->CloseDocument(doc, true);
    if (OrvikFrame* frame = GetMainFrame()) {
        frame->Close(true);
        for (int i = 0; i < 200 && GetMainFrame(); ++i)
            PumpEvents(10);
    }
}

void SendCharacterKeys(wxStyledTextCtrl* editor, char ch)
{
    const wxEventType types[] = {wxEVT_KEY_DOWN, wxEVT_CHAR, wxEVT_KEY_UP};
    for (wxEventType type : types) {
        wxKeyEvent key(type);
        // Down and up carry the upper-case key code and the char event the character itself, as
        // for a real key: 'x' gives 'X', 'x', 'X'.
        key.m_keyCode = type == wxEVT_CHAR ? ch : std::toupper(static_cast<unsigned char>(ch));
        key.m_uniChar = ch;
        key.SetId(editor->GetId());
        key.SetEventObject(editor);
        editor->ProcessWindowEvent(key);
    }
}

void TypeCharacter(wxStyledTextCtrl* editor, char ch)
{
    SendCharacterKeys(editor, ch);
    wxTheApp->ProcessPendingEvents();
    wxTheApp->ProcessIdle();
    // A paint styles the lines it shows; nothing paints while no loop runs,
    // so style them as the paint would.
    const int first = editor->DocLineFromVisible(editor->GetFirstVisibleLine());
    const int last =
        editor->DocLineFromVisible(editor->GetFirstVisibleLine() + editor->LinesOnScreen());
    // Styling starts at the earlier of the first visible line and the caret's line, so the typed
    // line is styled too.
    const int from = editor->PositionFromLine(std::min(first, editor->GetCurrentLine()));
    editor->Colourise(from, editor->GetLineEndPosition(last));
    editor->Update();
}

void MeasureKeystrokes(wxStyledTextCtrl* editor, int warm_up, int keystrokes, int between_ms)
{
    editor->SetFocus();
    editor->GotoPos(editor->GetLineEndPosition(editor->GetLineCount() / 2));
    PumpEvents(100);
    // Warm-up keystrokes are typed but not printed: warm_up 5 and keystrokes 20 type 25 and print
    // 20 lines.
    for (int i = 0; i < warm_up + keystrokes; ++i) {
        const auto start = OrvikClock::now();
        TypeCharacter(editor, 'x');
        if (i >= warm_up)
            std::printf("keystroke_ms %.2f\n", MillisecondsSince(start));
        PumpEvents(between_ms);
    }
    std::fflush(stdout);
}

int RunWarmUp(char* program_name)
{
    OrvikWxSession session(new OrvikBareApp, program_name);
    // Exit code 0 only when wx could start, which needs a display.
    return session.Started() ? 0 : Fail("cannot start wx (no display?)");
}

OrvikParentRun::OrvikParentRun()
{
    std::string why;
    const std::optional<std::string> self = SelfPath(&why);
    // A temporary folder is only made once this program's path is known.
    const std::optional<std::string> folder = self ? MakeTempFolder() : std::nullopt;
    if (!self || !folder) {
        Fail(self ? "cannot make a temporary folder" : "cannot find this program: " + why);
        return;
    }
    m_self = *self;
    m_folder = *folder;
    m_temp = std::make_unique<OrvikTempFolder>(m_folder);
    m_ready = true;
    // A binary just linked runs slower until its pages are written out.
    WriteOutFile(m_self);
}

// Each call names a new folder, run0, run1 and so on; a failed mkdir is not reported here and
// shows when UseFreshXdgFolders cannot make its folders.
std::string OrvikParentRun::FreshRoot()
{
    const std::string root = m_folder + "/run" + std::to_string(m_roots++);
    ::mkdir(root.c_str(), 0700);
    return root;
}

OrvikTempFolder::~OrvikTempFolder()
{
    std::error_code ignored;
    std::filesystem::remove_all(m_path, ignored);
}

std::optional<std::string> MakeTempFolder()
{
    // mkdtemp replaces the X's in place and makes the folder with mode 0700.
    char folder_template[] = "/tmp/orvik-bench-XXXXXX";
    if (!::mkdtemp(folder_template))
        return std::nullopt;
    return std::string(folder_template);
}

std::optional<std::string> SelfPath(std::string* why)
{
    std::error_code error;
    // The link /proc/self/exe names the running binary.
    const std::string self = std::filesystem::read_symlink("/proc/self/exe", error).string();
    if (error) {
        if (why)
            *why = error.message();
        return std::nullopt;
    }
    return self;
}

bool WriteWholeFile(const std::string& path, const std::string& bytes, bool executable)
{
    {
        std::ofstream out(path, std::ios::binary);
        out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        if (!out.flush())
            return false;
    }
    return !executable || ::chmod(path.c_str(), 0755) == 0;
}

OrvikChildValues ParseChildValues(const std::string& output, std::vector<std::string>* others)
{
    OrvikChildValues values;
    std::istringstream lines(output);
    for (std::string line; std::getline(lines, line);) {
        std::istringstream fields(line);
        std::string key;
        double value = 0;
        // Only a line of exactly a key and a number, whose key is not "error", is a value:
        // "open_ms 12.5" is kept, "open_ms 12.5 x" and "error cannot write" go to others.
        if (fields >> key >> value && key != "error" && fields.eof())
            values.emplace(key, value);
        else if (others)
            others->push_back(line);
    }
    return values;
}

std::optional<OrvikChildValues> RunChild(const std::vector<std::string>& argv, int timeout_ms)
{
    // argv[1] is the child's mode and labels its output, so argv needs at least two entries.
    const std::string& mode = argv[1];
    const std::optional<OrvikCapturedRun> run = RunCapturingOutput(argv, timeout_ms);
    if (!run) {
        std::printf("%s: could not start the child\n", mode.c_str());
        return std::nullopt;
    }
    std::vector<std::string> others;
    OrvikChildValues values = ParseChildValues(run->output, &others);
    // The other lines are printed even when the child fails, so its error lines show.
    for (const std::string& line : others)
        std::printf("  %s: %s\n", mode.c_str(), line.c_str());
    if (run->timed_out || run->exit_code != 0) {
        std::printf("%s: the child %s\n", mode.c_str(), run->timed_out ? "timed out" : "failed");
        return std::nullopt;
    }
    return values;
}

std::optional<std::vector<OrvikChildValues>>
RunProgramOnLargeScripts(OrvikParentRun& run, const std::string& stem,
                         const std::vector<std::size_t>& sizes_mb, int runs, int timeout_ms)
{
    // A failed warm-up child ends the whole run.
    if (!run.Ready() || !RunChild({run.Self(), "warmup"}, timeout_ms))
        return std::nullopt;
    std::vector<std::string> scripts;
    for (const std::size_t megabytes : sizes_mb) {
        scripts.push_back(run.Folder() + "/" + stem + std::to_string(megabytes) + ".nsi");
        // Sizes are in megabytes: 4 gives a file stem4.nsi of 4194304 bytes.
        if (!WriteWholeFile(scripts.back(), MakeLargeNsisScript(megabytes * 1024 * 1024))) {
            Fail("cannot write " + scripts.back());
            return std::nullopt;
        }
    }
    std::vector<OrvikChildValues> values(scripts.size());
    for (int round = 0; round < runs; ++round) {
        // Each round runs every script once, each child with a fresh root, so each key of script i
        // gathers one value per round.
        for (std::size_t i = 0; i < scripts.size(); ++i) {
            const auto one =
                RunChild({run.Self(), "program", scripts[i], run.FreshRoot()}, timeout_ms);
            if (!one)
                return std::nullopt;
            values[i].insert(one->begin(), one->end());
        }
    }
    return values;
}

std::vector<double> ValuesOf(const OrvikChildValues& values, const std::string& key)
{
    std::vector<double> found;
    const auto [begin, end] = values.equal_range(key);
    for (auto it = begin; it != end; ++it)
        found.push_back(it->second);
    std::sort(found.begin(), found.end());
    return found;
}

// -1 when no run printed the key.
double Lowest(const OrvikChildValues& values, const std::string& key)
{
    const std::vector<double> found = ValuesOf(values, key);
    return found.empty() ? -1 : found.front();
}

// The input must be sorted: {1, 3, 7} gives 3, {1, 3, 7, 9} gives (3 + 7) / 2 = 5, and an empty
// one gives -1.
double Median(const std::vector<double>& sorted)
{
    if (sorted.empty())
        return -1;
    const std::size_t middle = sorted.size() / 2;
    return sorted.size() % 2 ? sorted[middle] : (sorted[middle - 1] + sorted[middle]) / 2;
}

double Megabytes(double kilobytes)
{
    return kilobytes / 1024.0;
}
