// A compile of a generated 5 MB script with the real makensis, through the
// program and on the command line in the same run, in both compile modes:
// standard input (the editor's text fed to "makensis -") and file mode
// ("makensis script.nsi"). The command line's output goes to a pipe that a
// plain loop drains, as a terminal would take it. Prints the times, the
// ratios and the program's CPU time while it compiles. Built by `make
// bench`; it needs a display, so it runs under xvfb-run. It never fails on a
// slow result.
#include "app/app.h"
#include "app/frame.h"
#include "bench/compile_bench.h"
#include "bench/script_generator.h"
#include "editor/doc_manager.h"
#include "platform/paths.h"
#include "prefs/preference_keys.h"

#include <wx/config.h>
#include <wx/docview.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include <fcntl.h>

namespace {

constexpr std::size_t kScriptBytes = 5 * 1024 * 1024;
constexpr int kRuns = 4;
constexpr double kRatioGoal = 1.1;

// makensis from the command line: the script from a file on its standard
// input ("-") or named as its argument.
OrvikDrainedRun MeasureCommandLine(const std::string& makensis, const std::string& folder,
                                   const std::string& script, bool stdin_mode)
{
    OrvikUniqueFd input(::open(script.c_str(), O_RDONLY | O_CLOEXEC));
    OrvikChildOptions options;
    options.stdin_fd = stdin_mode ? input.get() : kChildNull;
    options.working_folder = folder;
    return RunDrained({makensis, stdin_mode ? "-" : script}, options);
}

} // namespace

int main(int argc, char** argv)
{
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    OrvikBenchFolder folder;
    if (!folder.Create())
        return Fail("cannot make the benchmark's folder");
    const std::string makensis(MakensisOnPath().fn_str());
    if (makensis.empty())
        return Fail("no makensis on the PATH");

    // An argument gives another size in megabytes, for a quick look.
    const std::size_t size =
        argc > 1 ? std::strtoul(argv[1], nullptr, 10) * 1024 * 1024 : kScriptBytes;
    const std::string script_text = MakeCompilableNsisScript(size);
    const std::string script = folder.path() + "/setup.nsi";
    if (!WriteWholeFile(script, script_text))
        return Fail("cannot write the script");
    std::printf("script_mb %.1f\n", static_cast<double>(script_text.size()) / (1024.0 * 1024.0));

    OrvikBenchProgram program;
    if (!program.Start(argv[0]))
        return Fail("the program did not start (no display?)");
    wxConfigBase* config = wxConfigBase::Get();
    config->Write(kPrefNsisPath, wxString::FromUTF8(makensis));
    wxDocument* doc = GetDocManager()->CreateDocument(wxString::FromUTF8(script), wxDOC_SILENT);
    OrvikFrame* frame = GetMainFrame();
    if (!doc || !frame)
        return Fail("the script did not open");
    PumpEvents(500);

    const wxString installer = wxString::FromUTF8(folder.path() + "/setup-4.2.1.exe");
    struct Mode {
        const char* name;
        bool stdin_mode;
    };
    for (const Mode& mode : {Mode{"stdin", true}, Mode{"file", false}}) {
        config->Write(kPrefCompileStdOut, mode.stdin_mode ? 1L : 0L);
        // Taken in turns, each first every other time, so that both see the
        // same load on the machine.
        double command_line = -1;
        double best = -1;
        double cpu = -1;
        double compiler_cpu = -1; // makensis's, in the run of the program's best
        // Wall time per second of makensis's own CPU time: on a loaded
        // machine makensis itself runs slower from one run to the next, and
        // this leaves only what the program adds.
        double command_line_per_cpu = -1;
        double program_per_cpu = -1;
        for (int i = 0; i < kRuns; ++i) {
            OrvikCompileRun run;
            if (i % 2 == 1)
                run = MeasureCompile(frame, false);
            const OrvikDrainedRun plain =
                MeasureCommandLine(makensis, folder.path(), script, mode.stdin_mode);
            if (plain.ms < 0 || plain.exit_code != 0)
                return Fail("makensis did not build the script");
            command_line = command_line < 0 ? plain.ms : std::min(command_line, plain.ms);
            if (i % 2 == 0)
                run = MeasureCompile(frame, false);
            if (run.status != "Output: " + installer)
                std::printf("error %s mode: status \"%s\"\n", mode.name,
                            run.status.utf8_str().data());
            // makensis's own CPU time in both tells load on the machine from
            // work the program adds.
            std::printf("%s command_line_ms %.1f (makensis cpu %.1f) program_ms %.1f (makensis "
                        "cpu %.1f, program cpu %.1f)\n",
                        mode.name, plain.ms, plain.cpu_ms, run.done_ms, run.compiler_cpu_ms,
                        run.cpu_ms);
            if (plain.cpu_ms > 0) {
                const double per_cpu = plain.ms / plain.cpu_ms;
                command_line_per_cpu =
                    command_line_per_cpu < 0 ? per_cpu : std::min(command_line_per_cpu, per_cpu);
            }
            if (run.compiler_cpu_ms > 0) {
                const double per_cpu = run.done_ms / run.compiler_cpu_ms;
                program_per_cpu =
                    program_per_cpu < 0 ? per_cpu : std::min(program_per_cpu, per_cpu);
            }
            if (best < 0 || run.done_ms < best) {
                best = run.done_ms;
                cpu = run.cpu_ms;
                compiler_cpu = run.compiler_cpu_ms;
            }
            PumpEvents(200);
        }
        const double ratio = best / command_line;
        const double load_free = program_per_cpu / command_line_per_cpu;
        std::printf("%s ratio %.2f (goal <= %.1f)%s; program CPU %.2f of a core\n", mode.name,
                    ratio, kRatioGoal, ratio <= kRatioGoal ? "" : "  MISSED", cpu / best);
        std::printf("%s program_cpu %.2f of makensis's (no goal)\n", mode.name,
                    compiler_cpu > 0 ? cpu / compiler_cpu : -1);
        std::printf("%s ratio_per_makensis_cpu %.3f (goal <= %.1f)%s\n", mode.name, load_free,
                    kRatioGoal, load_free <= kRatioGoal ? "" : "  MISSED");
    }
    GetDocManager()->CloseDocument(doc, true);
    return 0;
}
