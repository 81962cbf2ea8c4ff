// What the compile benchmarks share: a private folder with fresh settings,
// the program started inside the benchmark, and one compile through the main
// frame timed from the command to its done event.
#pragma once

#include "bench/bench_support.h"
#include "platform/child_process.h"

#include <wx/string.h>

#include <optional>
#include <string>
#include <vector>

class OrvikFrame;

// A temporary folder holding the program's XDG folders (set in the
// environment) and a quiet settings store; removed at the end.
class OrvikBenchFolder {
public:
    bool Create();
    const std::string& path() const { return m_temp->Path(); }

private:
    std::optional<OrvikTempFolder> m_temp;
};

struct OrvikDrainedRun {
    double ms = -1; // -1 when it did not start
    int exit_code = -1;
    double cpu_ms = -1; // of the child
};

// Runs a program (its standard input and folder from the options) with its
// output and errors on a pipe that a plain loop drains and throws away, as a
// terminal would take them.
OrvikDrainedRun RunDrained(const std::vector<std::string>& argv, OrvikChildOptions options);

struct OrvikCompileRun {
    double done_ms = -1;
    double longest_gap_ms = -1;
    double cpu_ms = -1; // of this process: the program, its reader and feeder
    double compiler_cpu_ms = -1;
    std::size_t shown_chars = 0;
    wxString status;
    long peak_resident_kb = -1; // the process's peak when the done event was handled
};

// A field of /proc/self/status in kB ("VmRSS", "VmHWM"); -1 when missing.
long StatusKilobytes(const char* field);

// Starts the program with a compiler that prints the output file and opens
// a small script for it, compiled in file mode; the document, or nullptr
// with the reason printed.
class wxDocument;
wxDocument* StartWithPrintingCompiler(OrvikBenchProgram* program, char* argv0,
                                      const std::string& folder, const std::string& output_file);

// Prints the medians of the floor's and the program's runs and their ratio
// against the goal.
void PrintMedianRatio(std::vector<double> floors, std::vector<double> programs, double goal);

// One Compile command through the frame, in the running event loop, timed to
// the frame's done event, with the longest gap between two turns of the loop
// when asked: the timer that measures it wakes the window every few
// milliseconds, which costs the program CPU time of its own.
OrvikCompileRun MeasureCompile(OrvikFrame* frame, bool measure_gaps = true);
