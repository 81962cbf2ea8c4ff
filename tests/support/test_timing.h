// Time in the tests: every bound a test waits within is scaled from one
// place, so that a machine busy with other work does not fail a test that a
// quiet one passes, and a test that does fail or hang leaves a log that says
// which test ran, what it waited for and how long each finished test took.
#pragma once

#include <functional>
#include <source_location>
#include <string>

namespace orvik_test {

// How much longer than on a quiet machine a wait may take: the number in
// ORVIK_TEST_TIME_SCALE when set, else 10 under CI and 5 elsewhere, as a
// machine five times oversubscribed needs.
double TimeScale();
// A bound chosen for a quiet machine, scaled; at least the bound itself.
int Scaled(int milliseconds);

// Polls the condition, calling `between` between looks, until it holds or the
// scaled bound is up; true when it held. While it waits, the test's log can
// name it; a wait that gives up says so there, with where it was made.
bool WaitUntil(const std::string& what, const std::function<bool()>& condition, int timeout_ms,
               const std::function<void()>& between,
               std::source_location where = std::source_location::current());

// Writes one line to the test's log, beside the lines of the waits.
void LogTestLine(const std::string& line);

// Installs the listener that logs the start and the time of each test, and
// the watchdog that reports a test running long and, before the deadline in
// ORVIK_TEST_DEADLINE_S (seconds from the start), what the run was doing.
// Called once from InstallTestEnvironment.
void InstallTestTiming();

} // namespace orvik_test
