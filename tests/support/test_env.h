// Every test runs with its own empty XDG folders, so no test reads or writes
// the settings, data or runtime files of the person running the tests.
#pragma once

#include "support/test_timing.h"

#include <source_location>
#include <string>
#include <string_view>
#include <vector>

namespace orvik_test {

// Installs the listener that gives each test fresh XDG folders. Call once
// from main, after InitGoogleTest.
void InstallTestEnvironment();

// The fresh folder of the running test; a scratch area for its files.
const std::string& TestFolder();

// Writes bytes to a file, creating missing folders; true on success.
bool WriteFileBytes(const std::string& path, const std::string& bytes);
// The whole file as bytes; "" when it cannot be read.
std::string ReadFileBytes(const std::string& path);
// A script's line ends in another form: the line feed (or carriage return
// and line feed) that ends each line of `text` becomes the next of `ends`,
// the first again after the last.
std::string WithLineEnds(std::string_view text, const std::vector<std::string>& ends);
struct LineEndForm {
    std::string name;
    std::vector<std::string> ends;
};
// The line ends a script comes with besides line feeds, all of which makensis
// reads: carriage returns alone (as an old Mac editor saves), carriage
// returns and line feeds, and the three kinds mixed.
const std::vector<LineEndForm>& OtherLineEndForms();

// A /proc file, which may vanish with its process at any moment: empty then.
std::string ReadProcFile(const std::string& path);

// True while the process runs: false once it is gone or a zombie.
bool ProcessRuns(long pid);
// Waits up to timeout_ms (scaled) for the process to stop running.
bool WaitProcessGone(long pid, int timeout_ms = 5000,
                     std::source_location where = std::source_location::current());
// How many children of this process are zombies (ended, never reaped).
int ZombieChildren();
// Children of this process in any state, zombies included.
int ChildProcesses();
// The first line a child writes to a pipe, within the time limit (scaled);
// without its line end.
std::string ReadLine(int fd, int timeout_ms,
                     std::source_location where = std::source_location::current());

// A descriptor left inheritable (without close-on-exec) at a fixed number,
// as a careless part of a program leaves one; closed at the end of the scope.
class StrayDescriptor {
public:
    explicit StrayDescriptor(int number);
    ~StrayDescriptor();
    StrayDescriptor(const StrayDescriptor&) = delete;
    StrayDescriptor& operator=(const StrayDescriptor&) = delete;
    bool valid() const { return m_fd >= 0; }

private:
    int m_fd = -1;
};

} // namespace orvik_test
