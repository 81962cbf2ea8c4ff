/*
 * Gives every test its own private folders for settings, data, runtime files and scratch work, all
 * inside one folder made for the run, and points the XDG variables at them. InstallTestEnvironment
 * makes the run folder and appends the listener. On each test start the listener makes the next
 * numbered test folder, and on each end it deletes the wx config store and removes that folder.
 * TestFolder hands the current folder to tests. The rest are shared helpers: whole-file reads and
 * writes, rewriting a script's line ends, following processes and children through /proc, and
 * StrayDescriptor.
 */
#include "support/test_env.h"

#include "support/test_timing.h"

#include <gtest/gtest.h>
#include <wx/config.h>

#include <chrono>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <poll.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace orvik_test {
namespace {

namespace fs = std::filesystem;

std::string g_run_folder;
// Replaced at each test start; TestFolder returns a reference to it, so its value changes under a
// caller from one test to the next.
std::string g_test_folder;
// Numbers the folders t1, t2 and so on, so a name is never reused within a run, even when an old
// folder could not be removed.
int g_counter = 0;

// Creates missing parents and throws when it cannot; only the last folder of the path is set to
// 0700.
void MakePrivateFolder(const std::string& path)
{
    fs::create_directories(path);
    ::chmod(path.c_str(), 0700);
}

class FreshFoldersListener : public testing::EmptyTestEventListener {
    void OnTestStart(const testing::TestInfo&) override
    {
        g_test_folder = g_run_folder + "/t" + std::to_string(++g_counter);
        MakePrivateFolder(g_test_folder + "/config");
        MakePrivateFolder(g_test_folder + "/data");
        MakePrivateFolder(g_test_folder + "/runtime");
        // No variable points at work: it is scratch space reached through TestFolder().
        MakePrivateFolder(g_test_folder + "/work");
        ::setenv("XDG_CONFIG_HOME", (g_test_folder + "/config").c_str(), 1);
        ::setenv("XDG_DATA_HOME", (g_test_folder + "/data").c_str(), 1);
        ::setenv("XDG_RUNTIME_DIR", (g_test_folder + "/runtime").c_str(), 1);
    }

    // wxConfigBase::Set returns the store it replaces, so this deletes whatever store the test
    // installed, or nothing when there was none.
    void OnTestEnd(const testing::TestInfo&) override
    {
        // A store a test left behind must not leak into the next test.
        delete wxConfigBase::Set(nullptr);
        // A test may strip permissions from its files. Owner access goes back on the top folder
        // first, then on each entry as the iterator reaches it, before the iterator enters it, so
        // both iteration and remove_all can descend. Errors are ignored, so cleanup never fails a
        // test.
        std::error_code ignored;
        fs::permissions(g_test_folder, fs::perms::owner_all, fs::perm_options::add, ignored);
        for (auto it = fs::recursive_directory_iterator(g_test_folder, ignored);
             it != fs::recursive_directory_iterator(); it.increment(ignored))
            fs::permissions(it->path(), fs::perms::owner_all, fs::perm_options::add, ignored);
        fs::remove_all(g_test_folder, ignored);
    }

    void OnTestProgramEnd(const testing::UnitTest&) override
    {
        std::error_code ignored;
        fs::remove_all(g_run_folder, ignored);
    }
};

} // namespace

void InstallTestEnvironment()
{
    // mkdtemp replaces the X's in place with a unique name and creates the folder; without it no
    // test can run, so the program exits with 2.
    std::string pattern = (fs::temp_directory_path() / "orvik-test-XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr) {
        std::perror("mkdtemp");
        std::exit(2);
    }
    g_run_folder = pattern;
    // Before the first test starts, the folders still point somewhere harmless.
    ::setenv("XDG_CONFIG_HOME", (g_run_folder + "/config").c_str(), 1);
    ::setenv("XDG_DATA_HOME", (g_run_folder + "/data").c_str(), 1);
    ::setenv("XDG_RUNTIME_DIR", (g_run_folder + "/runtime").c_str(), 1);
    MakePrivateFolder(g_run_folder + "/runtime");
    // gtest owns the listener once it is appended; the timing listener is appended after it.
    testing::UnitTest::GetInstance()->listeners().Append(new FreshFoldersListener);
    InstallTestTiming();
}

const std::string& TestFolder()
{
    return g_test_folder;
}

// A failure to create folders shows up as a failed open. The stream's failure flag sticks, so the
// flush result also reports a failed open or write.
bool WriteFileBytes(const std::string& path, const std::string& bytes)
{
    std::error_code ignored;
    fs::create_directories(fs::path(path).parent_path(), ignored);
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    return static_cast<bool>(out.flush());
}

std::string ReadFileBytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Counts line ends to pick the next entry of ends. For example, a CR LF b LF c with ends {CR, LF}
// becomes a CR b LF c, and the unended c stays bare. A lone carriage return is copied as it is.
std::string WithLineEnds(std::string_view text, const std::vector<std::string>& ends)
{
    std::string out;
    std::size_t line = 0;
    for (std::size_t at = 0; at < text.size(); ++at) {
        if (text[at] == '\r' && at + 1 < text.size() && text[at + 1] == '\n')
            ++at;
        if (text[at] == '\n')
            out += ends[line++ % ends.size()];
        else
            out += text[at];
    }
    return out;
}

const std::vector<LineEndForm>& OtherLineEndForms()
{
    static const std::vector<LineEndForm> forms = {
        {"carriage returns alone", {"\r"}},
        {"carriage returns and line feeds", {"\r\n"}},
        // No line end of one kind and one of another make a pair on an empty
        // line between them.
        {"mixed line ends", {"\r\n", "\r", "\r\n", "\n"}},
    };
    return forms;
}

// A /proc file, which may vanish with its process at any moment.
std::string ReadProcFile(const std::string& path)
{
    // Reads until end of file or an error. A process that vanishes mid-read leaves whatever was
    // already read. O_CLOEXEC keeps the descriptor out of any child started while it is open.
    std::string text;
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return text;
    char buffer[1024];
    ssize_t count = 0;
    while ((count = ::read(fd, buffer, sizeof buffer)) > 0)
        text.append(buffer, static_cast<size_t>(count));
    ::close(fd);
    return text;
}

namespace {

// The state letter and the parent of /proc/<pid>/stat; false when it is gone.
bool ReadProcessState(const fs::path& folder, char* state, long* parent)
{
    // The line holds the pid, the name in parentheses, the state, then the parent. In 42 (a) b) S
    // 7, the last parenthesis has the state two places past it and the parent four places past it.
    std::ifstream stat(folder / "stat");
    std::string line;
    if (!std::getline(stat, line))
        return false;
    // The command name in parentheses may hold blanks and parentheses.
    const std::size_t close = line.rfind(')');
    if (close == std::string::npos || close + 4 >= line.size())
        return false;
    *state = line[close + 2];
    *parent = std::atol(line.c_str() + close + 4);
    return true;
}

} // namespace

// The poll inside the condition already waits up to 100 ms per look, so nothing runs between
// looks. End of file or a read error stops at once. Text after the first line end is dropped; for
// example, ready LF more gives ready. On a timeout the partial text is returned.
std::string ReadLine(int fd, int timeout_ms, std::source_location where)
{
    std::string line;
    bool ended = false;
    WaitUntil(
        "a line on descriptor " + std::to_string(fd),
        [&] {
            if (ended || line.find('\n') != std::string::npos)
                return true;
            pollfd ready{fd, POLLIN, 0};
            if (::poll(&ready, 1, 100) <= 0)
                return false;
            char buffer[256];
            const ssize_t count = ::read(fd, buffer, sizeof buffer);
            if (count <= 0)
                ended = true;
            else
                line.append(buffer, static_cast<std::size_t>(count));
            return ended || line.find('\n') != std::string::npos;
        },
        timeout_ms, [] {}, where);
    return line.substr(0, line.find('\n'));
}

// A missing /proc entry, a zombie state (Z) or a dead state (X) all count as not running.
bool ProcessRuns(long pid)
{
    char state = 0;
    long parent = 0;
    return ReadProcessState(fs::path("/proc") / std::to_string(pid), &state, &parent) &&
           state != 'Z' && state != 'X';
}

bool WaitProcessGone(long pid, int timeout_ms, std::source_location where)
{
    return WaitUntil(
        "process " + std::to_string(pid) + " to end", [pid] { return !ProcessRuns(pid); },
        timeout_ms, [] { std::this_thread::sleep_for(std::chrono::milliseconds(10)); }, where);
}

namespace {

// Children of this process; only those that are zombies when asked.
int CountChildren(bool zombies_only)
{
    // Entries without a stat line of that form are skipped, and so is a child that ends between
    // the listing and the read.
    int count = 0;
    std::error_code ignored;
    for (const auto& entry : fs::directory_iterator("/proc", ignored)) {
        char state = 0;
        long parent = 0;
        if (ReadProcessState(entry.path(), &state, &parent) && parent == ::getpid() &&
            (!zombies_only || state == 'Z'))
            ++count;
    }
    return count;
}

} // namespace

int ZombieChildren()
{
    return CountChildren(true);
}

int ChildProcesses()
{
    return CountChildren(false);
}

StrayDescriptor::StrayDescriptor(int number)
{
    // dup2 puts /dev/null at the given number and closes whatever was there; its copy has no
    // close-on-exec. m_fd stays -1 when either call fails.
    const int opened = ::open("/dev/null", O_RDONLY);
    if (opened < 0)
        return;
    m_fd = ::dup2(opened, number);
    ::close(opened);
}

StrayDescriptor::~StrayDescriptor()
{
    if (m_fd >= 0)
        ::close(m_fd);
}

} // namespace orvik_test
