// What the log of a test run says when a wait gives up or a run reaches its
// deadline, seen from outside as a person reading a failed shard's log does.
#include "support/test_env.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <initializer_list>
#include <string>
#include <sys/wait.h>

namespace {

struct HelperRun {
    std::string log;
    int exit_code = -1;
};

// Runs the helper's disabled tests of the filter with the environment given
// as shell assignments; its whole log and its exit code.
HelperRun RunHelper(const std::string& environment, const std::string& filter)
{
    const std::string command = "env " + environment +
                                " '" ORVIK_TIMING_HELPER_PATH
                                "' --gtest_also_run_disabled_tests --gtest_filter='" +
                                filter + "' 2>&1";
    HelperRun run;
    FILE* pipe = ::popen(command.c_str(), "r");
    if (!pipe)
        return run;
    std::array<char, 4096> buffer;
    std::size_t count = 0;
    while ((count = std::fread(buffer.data(), 1, buffer.size(), pipe)) > 0)
        run.log.append(buffer.data(), count);
    const int status = ::pclose(pipe);
    run.exit_code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return run;
}

// Each text somewhere in the run's log.
void ExpectInLog(const HelperRun& run, std::initializer_list<const char*> texts)
{
    for (const char* text : texts)
        EXPECT_NE(std::string::npos, run.log.find(text)) << "not in the log: " << text << "\n"
                                                         << run.log;
}

} // namespace

TEST(TestTiming, EachTestIsLoggedWithItsStartAndItsTime)
{
    const HelperRun run = RunHelper("ORVIK_TEST_TIME_SCALE=1", "*Passes:*WaitsInVain");
    EXPECT_EQ(1, run.exit_code) << run.log;
    ExpectInLog(run, {"[ start    ] TimingHelper.DISABLED_Passes at ",
                      "[ end      ] TimingHelper.DISABLED_Passes passed in ",
                      "[ end      ] TimingHelper.DISABLED_WaitsInVain failed in ",
                      // The wait that gave up: what it waited for, where, how long.
                      "[ wait     ] a sign that never comes at tests/support/timing_helper.cpp:",
                      "(bound 0.2 s)"});
}

TEST(TestTiming, BoundsScaleFromTheEnvironment)
{
    const struct {
        const char* environment;
        const char* bound; // of a wait of 200 ms
    } cases[] = {
        {"ORVIK_TEST_TIME_SCALE=1", "(bound 0.2 s)"},
        {"ORVIK_TEST_TIME_SCALE=2", "(bound 0.4 s)"},
        {"-u ORVIK_TEST_TIME_SCALE CI=", "(bound 1.0 s)"},   // a person's machine
        {"-u ORVIK_TEST_TIME_SCALE CI=1", "(bound 2.0 s)"},  // CI
        {"ORVIK_TEST_TIME_SCALE=junk CI=", "(bound 1.0 s)"}, // as if unset
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.environment);
        ExpectInLog(RunHelper(c.environment, "*WaitsInVain"), {c.bound});
    }
    // A condition that holds after 300 ms fails a wait of 200 ms, and
    // passes it scaled by 2.
    EXPECT_EQ(1, RunHelper("ORVIK_TEST_TIME_SCALE=1", "*WaitsWithinTheScaledBound").exit_code);
    EXPECT_EQ(0, RunHelper("ORVIK_TEST_TIME_SCALE=2", "*WaitsWithinTheScaledBound").exit_code);
}

TEST(TestTiming, ARunAtItsDeadlineSaysWhatItWasDoing)
{
    const HelperRun run =
        RunHelper("ORVIK_TEST_TIME_SCALE=1 ORVIK_TEST_DEADLINE_S=3", "*Passes:*Hangs");
    EXPECT_EQ(124, run.exit_code) << run.log;
    ExpectInLog(run, {"[ deadline ] the run stops at its deadline of 3 s",
                      "[ deadline ] TimingHelper.DISABLED_Hangs was running for ",
                      "waiting for the end of the world at tests/support/timing_helper.cpp:",
                      "[ finished ] TimingHelper.DISABLED_Passes passed in "});
}
