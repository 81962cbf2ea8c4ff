/*
 * Scales every wait bound by one factor from the environment and records what the run is doing, so
 * a log can explain a failure or a hang. While WaitUntil polls, its wait sits on a stack in the
 * shared RunState. The listener records each test's start, and at its end the time and the result.
 * A watchdog thread wakes each second and reads that same state under its lock. It logs a test
 * that has run each further minute, and at the deadline it reports everything and ends the
 * process. LogTestLine serialises all of their output.
 */
#include "support/test_timing.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <climits>
#include <cmath>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <mutex>
#include <sstream>
#include <thread>
#include <utility>
#include <vector>

namespace orvik_test {
namespace {

using Clock = std::chrono::steady_clock;

double Seconds(Clock::duration duration)
{
    return std::chrono::duration<double>(duration).count();
}

// The machine's load over the last minute, as uptime shows it.
std::string LoadAverage()
{
    // Only the first field is read; the result is "?" when the file cannot be read.
    std::ifstream loadavg("/proc/loadavg");
    std::string one_minute;
    loadavg >> one_minute;
    return one_minute.empty() ? "?" : one_minute;
}

std::string Place(const std::source_location& where)
{
    std::string file = where.file_name();
    const std::string::size_type tests = file.rfind("/tests/");
    if (tests != std::string::npos)
        file = file.substr(tests + 1);
    return file + ":" + std::to_string(where.line());
}

struct Wait {
    std::string what;
    std::source_location where;
    int bound_ms;
    Clock::time_point since;
};

struct FinishedTest {
    std::string name;
    double seconds;
    bool passed;
};

// What the run is doing, shared with the watchdog.
struct RunState {
    // Guards every field below; the listener, WaitUntil and the watchdog thread all take it.
    std::mutex lock;
    Clock::time_point run_start = Clock::now();
    std::string running; // the test now running; "" between tests
    Clock::time_point test_start;
    std::vector<Wait> waits; // innermost last
    std::vector<FinishedTest> finished;
};

RunState& State()
{
    static RunState state;
    return state;
}

// Callers hold state.lock. Waits are listed innermost first, each with the time it has spent out
// of its bound, for example: waiting for x at tests/a.cpp:9 for 0.3 s of 1.0 s; inside the wait
// for y.
std::string DescribeWaits(const RunState& state, Clock::time_point now)
{
    if (state.waits.empty())
        return "not inside a wait";
    std::ostringstream text;
    text.precision(1);
    text << std::fixed;
    for (auto it = state.waits.rbegin(); it != state.waits.rend(); ++it) {
        text << (it == state.waits.rbegin() ? "waiting for " : "; inside the wait for ") << it->what
             << " at " << Place(it->where) << " for " << Seconds(now - it->since) << " s of "
             << it->bound_ms / 1000.0 << " s";
    }
    return text.str();
}

class TimingListener : public testing::EmptyTestEventListener {
public:
    // A deadline that is unset, zero, negative or unparsable leaves m_deadline at zero, which
    // switches the deadline off.
    TimingListener()
    {
        const char* deadline = std::getenv("ORVIK_TEST_DEADLINE_S");
        if (deadline && std::atof(deadline) > 0)
            m_deadline = std::chrono::duration_cast<Clock::duration>(
                std::chrono::duration<double>(std::atof(deadline)));
    }

    ~TimingListener() override { StopWatchdog(); }

    void OnTestProgramStart(const testing::UnitTest&) override
    {
        m_watchdog = std::thread([this] { Watch(); });
    }

    void OnTestStart(const testing::TestInfo& info) override
    {
        RunState& state = State();
        const Clock::time_point now = Clock::now();
        {
            const std::lock_guard<std::mutex> guard(state.lock);
            state.running = Name(info);
            state.test_start = now;
            // Written under state.lock because the watchdog reads it under the same lock; the
            // first still-running line comes a minute after the test starts.
            m_next_report = now + std::chrono::seconds(60);
        }
        char line[160];
        std::snprintf(line, sizeof line, " at %.1f s of the run, load %s",
                      Seconds(now - state.run_start), LoadAverage().c_str());
        LogTestLine("[ start    ] " + Name(info) + line);
    }

    void OnTestEnd(const testing::TestInfo& info) override
    {
        RunState& state = State();
        double seconds = 0;
        {
            const std::lock_guard<std::mutex> guard(state.lock);
            seconds = Seconds(Clock::now() - state.test_start);
            state.running.clear();
            state.finished.push_back({Name(info), seconds, !info.result()->Failed()});
        }
        char line[160];
        std::snprintf(line, sizeof line, " %s in %.3f s, load %s",
                      info.result()->Failed() ? "failed" : "passed", seconds,
                      LoadAverage().c_str());
        LogTestLine("[ end      ] " + Name(info) + line);
    }

    void OnTestProgramEnd(const testing::UnitTest&) override { StopWatchdog(); }

private:
    static std::string Name(const testing::TestInfo& info)
    {
        return std::string(info.test_suite_name()) + "." + info.name();
    }

    // Runs at program end and again in the destructor; on the second call the thread is no longer
    // joinable, so it is not joined twice.
    void StopWatchdog()
    {
        {
            const std::lock_guard<std::mutex> guard(m_lock);
            m_stop = true;
        }
        m_wake.notify_all();
        if (m_watchdog.joinable())
            m_watchdog.join();
    }

    void Watch()
    {
        std::unique_lock<std::mutex> sleeping(m_lock);
        // Sleeps up to a second per round and wakes at once on m_stop. m_lock stays held through
        // each round, so StopWatchdog waits for a round in progress to finish.
        while (!m_wake.wait_for(sleeping, std::chrono::seconds(1), [this] { return m_stop; })) {
            RunState& state = State();
            const Clock::time_point now = Clock::now();
            const std::lock_guard<std::mutex> guard(state.lock);
            if (m_deadline.count() > 0 && now - state.run_start >= m_deadline) {
                ReportDeadline(state, now, Seconds(m_deadline));
                std::fflush(stdout);
                std::fflush(stderr);
                // _Exit does not flush stdio, hence the flushes before it; the timing test expects
                // 124 as the exit code.
                std::_Exit(124);
            }
            if (!state.running.empty() && now >= m_next_report) {
                char line[120];
                std::snprintf(line, sizeof line, " has run for %.0f s, load %s; ",
                              Seconds(now - state.test_start), LoadAverage().c_str());
                LogTestLine("[ still    ] " + state.running + line + DescribeWaits(state, now));
                m_next_report = now + std::chrono::seconds(60);
            }
        }
    }

    // Ends the run before the harness kills it, so that the log says what
    // it was doing: a hang shows as a wait that never ends, a slow machine
    // as many tests that each took long.
    static void ReportDeadline(const RunState& state, Clock::time_point now, double deadline)
    {
        char line[200];
        std::snprintf(line, sizeof line,
                      "[ deadline ] the run stops at its deadline of %.0f s, load %s, after %zu "
                      "finished tests",
                      deadline, LoadAverage().c_str(), state.finished.size());
        LogTestLine(line);
        if (state.running.empty()) {
            LogTestLine("[ deadline ] no test was running");
        } else {
            std::snprintf(line, sizeof line, " was running for %.1f s; ",
                          Seconds(now - state.test_start));
            LogTestLine("[ deadline ] " + state.running + line + DescribeWaits(state, now));
        }
        // Sorted slowest first on a copy; stable_sort keeps tests with equal times in the order
        // they finished.
        std::vector<FinishedTest> slowest = state.finished;
        std::stable_sort(
            slowest.begin(), slowest.end(),
            [](const FinishedTest& a, const FinishedTest& b) { return a.seconds > b.seconds; });
        for (const FinishedTest& test : slowest) {
            std::snprintf(line, sizeof line, " %s in %.3f s", test.passed ? "passed" : "failed",
                          test.seconds);
            LogTestLine("[ finished ] " + test.name + line);
        }
    }

    Clock::duration m_deadline{0};
    Clock::time_point m_next_report;
    std::thread m_watchdog;
    std::mutex m_lock;
    std::condition_variable m_wake;
    bool m_stop = false;
};

} // namespace

// Whole lines, in the order of gtest's own; the watchdog writes from a
// thread of its own.
void LogTestLine(const std::string& line)
{
    static std::mutex lock;
    const std::lock_guard<std::mutex> guard(lock);
    // The line and its end go out in one write under the lock, so lines from two threads never
    // interleave.
    std::fputs((line + "\n").c_str(), stdout);
    std::fflush(stdout);
}

double TimeScale()
{
    // Computed once and kept. atof turns an unparsable value into 0, which falls back as if unset,
    // and a CI variable set but empty counts as no CI.
    static const double scale = [] {
        const char* set = std::getenv("ORVIK_TEST_TIME_SCALE");
        if (set && std::atof(set) > 0)
            return std::atof(set);
        const char* ci = std::getenv("CI");
        return ci && *ci ? 10.0 : 5.0;
    }();
    return scale;
}

int Scaled(int milliseconds)
{
    // For example, 200 ms at scale 5 gives 1000. At 0.5 the 100 is raised back to 200, so a bound
    // never shrinks. A product at or past INT_MAX is clamped.
    const double scaled = std::ceil(milliseconds * TimeScale());
    return scaled >= INT_MAX ? INT_MAX : std::max(milliseconds, static_cast<int>(scaled));
}

bool WaitUntil(const std::string& what, const std::function<bool()>& condition, int timeout_ms,
               const std::function<void()>& between, std::source_location where)
{
    const int bound_ms = Scaled(timeout_ms);
    RunState& state = State();
    const Clock::time_point start = Clock::now();
    {
        const std::lock_guard<std::mutex> guard(state.lock);
        // Pushed before polling so the watchdog can name this wait; nested waits stack, innermost
        // last.
        state.waits.push_back({what, where, bound_ms, start});
    }
    const Clock::time_point end = start + std::chrono::milliseconds(bound_ms);
    bool held = false;
    // The condition is checked before the clock, so it gets at least one look even with a zero
    // bound, and a look that holds just as time runs out still counts.
    while (!(held = condition()) && Clock::now() < end)
        between();
    {
        const std::lock_guard<std::mutex> guard(state.lock);
        state.waits.pop_back();
    }
    if (!held) {
        char line[120];
        std::snprintf(line, sizeof line, " at %s: not so after %.1f s (bound %.1f s), load %s",
                      Place(where).c_str(), Seconds(Clock::now() - start), bound_ms / 1000.0,
                      LoadAverage().c_str());
        LogTestLine("[ wait     ] " + what + line);
    }
    return held;
}

void InstallTestTiming()
{
    // Creates the shared state now, so run_start marks installation rather than the first test or
    // wait.
    State(); // the run starts now
    testing::UnitTest::GetInstance()->listeners().Append(new TimingListener);
}

} // namespace orvik_test
