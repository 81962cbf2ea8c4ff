// Child processes of the platform layer: always an argument vector, never a
// shell. Each child runs in its own process group with SIGPIPE at its default.
#pragma once

#include <optional>
#include <string>
#include <vector>

struct OrvikCapturedRun {
    int exit_code = -1; // -1 when the child did not exit on its own
    bool timed_out = false;
    std::string output; // standard output, cut off at a sane size
};

// Runs the program argv[0] (an absolute path) with standard input and error
// on /dev/null and waits at most timeout_ms; a child still running then is
// killed with its process group. nullopt when it could not be started.
std::optional<OrvikCapturedRun> RunCapturingOutput(const std::vector<std::string>& argv,
                                                   int timeout_ms);

// Starts the program argv[0] (an absolute path) without waiting for it; a
// background thread reaps it. true when it was started.
bool StartDetached(const std::vector<std::string>& argv);
