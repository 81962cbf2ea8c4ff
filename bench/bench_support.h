// What the benchmarks share: the clocks, the event loop pumped by hand, the
// program started and ended without its main loop, keystrokes as the event
// loop delivers them, and the parent's side (children run, their "key value"
// lines collected, the figures taken from them).
#pragma once

#include <wx/app.h>
#include <wx/string.h>
#include <wx/timer.h>

#include <chrono>
#include <cstddef>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/app.h"

class wxDocument;
class wxIdleEvent;
class wxWindow;
class wxStyledTextCtrl;
class OrvikTextEditCtrl;

using OrvikClock = std::chrono::steady_clock;

double MillisecondsSince(OrvikClock::time_point start);
// The CPU time of this thread: less disturbed than the wall clock by other
// work on the machine.
double ThreadCpuMilliseconds();
// The CPU time of the whole process, every thread's.
double ProcessCpuMilliseconds();
// User and system CPU time from getrusage: RUSAGE_SELF for this process,
// RUSAGE_CHILDREN for its children that have ended and been reaped.
double UsageCpuMilliseconds(int who);
// Runs the event loop by hand for about the given time.
void PumpEvents(int milliseconds);
// Runs the real event loop (idle passes, timers, repaints) until `tick`,
// called every `tick_ms`, returns false.
void RunEventLoop(int tick_ms, const std::function<bool()>& tick);
// Runs the real event loop for a while.
void RunEventLoop(int milliseconds);
// The monotonic clock in nanoseconds, the same in every process: a parent
// passes its reading to a child, which measures from it.
long long MonotonicNanoseconds();
// Writes a file's dirty pages out: a binary just linked has its pages still
// waiting, and faulting those in is much slower than in an installed one.
void WriteOutFile(const std::string& path);
// Prints "error <what>" for the parent and returns 1.
int Fail(const std::string& what);

// The child's wx set-up and clean-up around one measurement.
class OrvikWxSession {
public:
    OrvikWxSession(wxApp* app, char* program_name);
    ~OrvikWxSession();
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

// wx and the program, started inside the benchmark; closed at the end.
class OrvikBenchProgram {
public:
    OrvikBenchProgram() = default;
    ~OrvikBenchProgram();
    OrvikBenchProgram(const OrvikBenchProgram&) = delete;
    OrvikBenchProgram& operator=(const OrvikBenchProgram&) = delete;

    // false without a display or when the program does not start.
    bool Start(char* argv0);

private:
    std::optional<OrvikWxSession> m_session;
};

// Ticks every few milliseconds; a tick that comes late shows how long the
// loop was kept from turning. (A faster timer would starve the loop's idle
// work, where wx hands out queued events.)
class OrvikGapMeter : public wxTimer {
public:
    static constexpr int kPeriodMs = 5;

    void Begin();
    // The longest gap, counting the one still open now.
    double Finish();
    void Notify() override;

private:
    OrvikClock::time_point m_last;
    double m_longest = 0;
};

// Counts the paints of a window, then lets it paint as usual.
class OrvikPaintCounter {
public:
    void Watch(wxWindow* window);
    int Paints() const { return m_paints; }

private:
    int m_paints = 0;
};

// Calls `end` at the idle time after `ready` holds and the watched window
// has painted: whatever was left to paint then is painted first, and the
// next idle pass, after it, is the end.
class OrvikPaintedAndIdle {
public:
    OrvikPaintedAndIdle(wxWindow* watched, std::function<bool()> ready, std::function<void()> end);
    ~OrvikPaintedAndIdle();
    OrvikPaintedAndIdle(const OrvikPaintedAndIdle&) = delete;
    OrvikPaintedAndIdle& operator=(const OrvikPaintedAndIdle&) = delete;

private:
    void OnIdle(wxIdleEvent& event);

    wxWindow* m_watched;
    std::function<bool()> m_ready;
    std::function<void()> m_end;
    OrvikPaintCounter m_counter;
    bool m_flushed = false;
};

// The program's own application, started as its main() starts it, which
// calls `end` once its window is painted and it is idle with its start-up
// done (every document of the start open).
class OrvikStartedToIdleApp : public OrvikApp {
public:
    explicit OrvikStartedToIdleApp(std::function<void()> end) : m_end_call(std::move(end)) {}
    bool OnInit() override;

private:
    std::function<void()> m_end_call;
    std::unique_ptr<OrvikPaintedAndIdle> m_end;
};

// Points the XDG folders into `root` with a settings store that asks
// nothing at start; `settings` is appended to the store.
bool UseFreshXdgFolders(const std::string& root, const std::string& settings = std::string());

OrvikTextEditCtrl* EditorOf(wxDocument* doc);

// The floor's editor: a bare control with the NSIS lexer in a frame of its
// own, shown, holding the bytes loaded the fast way, as the program loads:
// no undo history, and no modification events, which wx would fill with a
// copy of the text.
wxStyledTextCtrl* OpenFloorEditor(const std::string& bytes);
// The bytes into a bare control that way.
void LoadFloorBytes(wxStyledTextCtrl* editor, const std::string& bytes);

// The program started by hand with a new user's settings under `xdg_root`
// (`settings` appended to them), a script open and the work of its first
// idle time done; closed again at the end.
class OrvikProgramWithScript {
public:
    OrvikProgramWithScript(char* program_name, const std::string& xdg_root,
                           const std::string& script, const std::string& settings = {});
    ~OrvikProgramWithScript();
    OrvikProgramWithScript(const OrvikProgramWithScript&) = delete;
    OrvikProgramWithScript& operator=(const OrvikProgramWithScript&) = delete;

    // Null when the program or the script did not come up; Error says why.
    OrvikTextEditCtrl* Editor() const { return m_editor; }
    const std::string& Error() const { return m_error; }

private:
    OrvikBenchProgram m_program;
    wxDocument* m_doc = nullptr;
    OrvikTextEditCtrl* m_editor = nullptr;
    std::string m_error;
};

// Prints "open_ms" and "open_cpu_ms" (this thread's) since the start.
void PrintOpenTimes(OrvikClock::time_point start, double cpu_start);
// Closes the document without a save question, then the main frame, and
// waits for the frame to go.
void CloseDocumentAndFrame(wxDocument* doc);

// The key path of one typed character: key down, char, key up, as the
// window's key handling sends them.
void SendCharacterKeys(wxStyledTextCtrl* editor, char ch);
// The key events of one character, then what the event loop would do before
// the next key (pending events, one idle pass, the repaint of the visible
// lines).
void TypeCharacter(wxStyledTextCtrl* editor, char ch);
// Types at the end of the middle line, letting the loop run between keys as
// it would between a person's keystrokes; prints "keystroke_ms" for each key
// after the warm-up ones.
void MeasureKeystrokes(wxStyledTextCtrl* editor, int warm_up, int keystrokes, int between_ms);
// The first GTK client on a fresh X server loads the GL libraries to choose
// the visuals and leaves the answer on the root window (GDK_VISUALS); every
// later client reads it. On a desktop that has run a GTK program this has
// happened long ago, so one throw-away start comes before the measured ones.
int RunWarmUp(char* program_name);

// Removes its folder, with everything in it, when it goes.
class OrvikTempFolder {
public:
    explicit OrvikTempFolder(std::string path) : m_path(std::move(path)) {}
    ~OrvikTempFolder();
    OrvikTempFolder(const OrvikTempFolder&) = delete;
    OrvikTempFolder& operator=(const OrvikTempFolder&) = delete;

    const std::string& Path() const { return m_path; }

private:
    std::string m_path;
};

// A new folder under /tmp for the run.
std::optional<std::string> MakeTempFolder();
// This benchmark's own binary, to start its children; `why` gets the reason
// when it is not found.
std::optional<std::string> SelfPath(std::string* why = nullptr);
bool WriteWholeFile(const std::string& path, const std::string& bytes, bool executable = false);

// A parent's side of a run: this binary, to start the children with, and a
// temporary folder, removed at the end, with a fresh XDG root in it for
// each start of the program.
class OrvikParentRun {
public:
    OrvikParentRun();
    // False, the reason printed, when the binary or the folder is missing.
    bool Ready() const { return m_ready; }
    const std::string& Self() const { return m_self; }
    const std::string& Folder() const { return m_folder; }
    std::string FreshRoot();

private:
    bool m_ready = false;
    std::string m_self;
    std::string m_folder;
    std::unique_ptr<OrvikTempFolder> m_temp;
    int m_roots = 0;
};

using OrvikChildValues = std::multimap<std::string, double>;

// After a warm-up start, writes a generated NSIS script of each size in
// megabytes (named <stem><size>.nsi) and runs this binary as "program SCRIPT
// XDG_ROOT" for each script, in turns, `runs` times over, each with a fresh
// XDG root; the values of each script's runs, or nothing (the reason
// printed) when a script or a child failed.
std::optional<std::vector<OrvikChildValues>>
RunProgramOnLargeScripts(OrvikParentRun& run, const std::string& stem,
                         const std::vector<std::size_t>& sizes_mb, int runs, int timeout_ms);

// The "key value" lines of a child's output; the other lines go to `others`.
OrvikChildValues ParseChildValues(const std::string& output,
                                  std::vector<std::string>* others = nullptr);
// Runs a child and collects its "key value" lines; other lines are shown.
std::optional<OrvikChildValues> RunChild(const std::vector<std::string>& argv, int timeout_ms);
// Every value of a key, sorted.
std::vector<double> ValuesOf(const OrvikChildValues& values, const std::string& key);
// The best of the runs, the least disturbed by other work; -1 without any.
double Lowest(const OrvikChildValues& values, const std::string& key);
double Median(const std::vector<double>& sorted);
double Megabytes(double kilobytes);
