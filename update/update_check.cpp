/*
 * Runs the update check's steps on the calling thread: it checks the server address, asks the
 * compiler for its version, waits out a cancellable pause and sends the HTTP request. Every
 * outcome becomes a reply through ReplyFromExchange or BadAddressReply. The timings come from
 * OrvikUpdateTimings, which tests can replace process-wide under a mutex.
 */
#include "update/update_check.h"

#include "platform/child_process.h"

#include <wx/filename.h>

#include <chrono>
#include <mutex>
#include <optional>
#include <thread>

namespace {

std::mutex g_timings_lock;
// Empty means the built-in defaults; tests fill it through SetUpdateTimingsForTests.
std::optional<OrvikUpdateTimings> g_test_timings;

} // namespace

OrvikUpdateTimings UpdateTimings()
{
    std::lock_guard<std::mutex> guard(g_timings_lock);
    return g_test_timings.value_or(OrvikUpdateTimings());
}

void SetUpdateTimingsForTests(const OrvikUpdateTimings* timings)
{
    std::lock_guard<std::mutex> guard(g_timings_lock);
    if (timings)
        g_test_timings = *timings;
    else
        g_test_timings.reset();
}

wxString GetProgramVersion(const wxString& program_path, int timeout_ms)
{
    if (!wxFileName::FileExists(program_path))
        return wxString();
    // The compiler here prints its version for -VERSION; without arguments
    // it prints only its usage.
    const auto run =
        RunCapturingOutput({std::string(program_path.fn_str()), "-VERSION"}, timeout_ms);
    // A missing result, a timeout, a nonzero exit or no output all give "", the same as a missing
    // program.
    if (!run || run->timed_out || run->exit_code != 0 || run->output.empty())
        return wxString();
    return VersionFromOutput(wxString::FromUTF8(run->output));
}

OrvikUpdateReply RunUpdateCheck(const wxString& compiler, const std::string& address_override,
                                const OrvikUpdateTimings& timings, const std::atomic<bool>& cancel)
{
    std::string address;
    // A bad address returns before the compiler is run.
    if (!UpdateAddress(address_override, &address))
        return BadAddressReply();
    const wxString nsis_version = GetProgramVersion(compiler, timings.probe_ms);

    const auto pause_end =
        std::chrono::steady_clock::now() + std::chrono::milliseconds(timings.pause_ms);
    // Sleeps in 20 ms slices, so a cancel during the pause is seen within about 20 ms. A 1000 ms
    // pause takes about 50 slices.
    while (!cancel && std::chrono::steady_clock::now() < pause_end)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    // A cancel during the pause goes through ReplyFromExchange as a cancelled exchange, so it
    // gives the same reply as a cancel during the request.
    if (cancel) {
        OrvikHttpResult cancelled;
        cancelled.failure = OrvikHttpFailure::Cancelled;
        return ReplyFromExchange(cancelled);
    }
    const std::string url = UpdateRequestUrl(address, kProgramVersion, nsis_version);
    return ReplyFromExchange(HttpGet(url, timings.http, cancel));
}
