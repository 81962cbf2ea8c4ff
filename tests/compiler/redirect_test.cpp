// The console redirector with real child processes: output order and the
// single done event, input that never blocks, stopping a child and its
// group, and what the child inherits.
#include "compiler/redirect.h"

#include "compiler/output_decoder.h"
#include "support/test_env.h"

#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/utils.h>

#include <chrono>
#include <fstream>
#include <functional>
#include <future>
#include <source_location>
#include <sstream>
#include <thread>

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

using orvik_test::ProcessRuns;
using orvik_test::ReadFileBytes;
using orvik_test::TestFolder;
using orvik_test::WriteFileBytes;

namespace {

using Clock = std::chrono::steady_clock;

// A copy of one handled event's type, text and exit code, kept so the tests can inspect the events
// after the event objects are gone. Tests read exit_code from the last entry once a done event has
// arrived.
struct RedirectEntry {
    wxEventType type;
    wxString text;
    int exit_code;
};

// Records the redirector's events in the order they are handled.
class RedirectLog : public wxEvtHandler {
public:
    // All three event types go to one handler, so entries keeps the single order in which stdout,
    // stderr and done events were delivered.
    RedirectLog()
    {
        Bind(EVT_REDIRECT_STDOUT, &RedirectLog::OnEvent, this);
        Bind(EVT_REDIRECT_DONE, &RedirectLog::OnEvent, this);
        Bind(EVT_REDIRECT_STDERR, &RedirectLog::OnEvent, this);
    }

    // The redirector's events are only recorded when pending events are processed, so every wait
    // below pumps. The ASSERT needs a wxAppConsole instance, and on failure it returns only from
    // this helper, not from the test.
    static void Pump()
    {
        wxAppConsole* app = wxAppConsole::GetInstance();
        ASSERT_NE(nullptr, app);
        app->ProcessPendingEvents();
    }

    // Handles the events until the condition holds, within a scaled bound.
    bool WaitFor(const std::function<bool()>& condition, int timeout_ms = 10000,
                 std::source_location where = std::source_location::current())
    {
        // The condition is checked right after each pump, so it sees what that round delivered.
        // The 2 ms sleep keeps the loop from spinning, and `where` makes a timeout name the
        // caller's line.
        return orvik_test::WaitUntil(
            "the condition",
            [&] {
                Pump();
                return condition();
            },
            timeout_ms, [] { std::this_thread::sleep_for(std::chrono::milliseconds(2)); }, where);
    }
    bool WaitDone(int count = 1, int timeout_ms = 10000,
                  std::source_location where = std::source_location::current())
    {
        // Uses >= so that a wait still succeeds when further done events came in the same pump.
        // Tests that need exactly one done event check DoneCount afterwards.
        return WaitFor([this, count] { return DoneCount() >= count; }, timeout_ms, where);
    }
    // Handles the events that come for a while, for a check that nothing
    // more follows.
    void Settle(int milliseconds)
    {
        // The deadline is fixed before the first pump, so slow pumping does not stretch it. The
        // do-while pumps at least once, even for 0 ms.
        const Clock::time_point end = Clock::now() + std::chrono::milliseconds(milliseconds);
        do {
            Pump();
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        } while (Clock::now() < end);
    }

    // Counts over the whole log, so after two Open calls on one redirector it can reach 2.
    int DoneCount() const
    {
        int count = 0;
        for (const RedirectEntry& entry : entries)
            count += entry.type == EVT_REDIRECT_DONE ? 1 : 0;
        return count;
    }
    // Joins only the stdout pieces, in arrival order, so output cut into pieces anywhere still
    // compares as one string. Done entries add nothing.
    wxString Output() const
    {
        wxString text;
        for (const RedirectEntry& entry : entries) {
            if (entry.type == EVT_REDIRECT_STDOUT)
                text += entry.text;
        }
        return text;
    }

    // Public, so tests can check the order of the entries and the fields of the last one.
    std::vector<RedirectEntry> entries;

private:
    void OnEvent(OrvikRedirectEvent& event)
    {
        // Every redirector in these tests is built with id 22, so each event must carry that id
        // back.
        EXPECT_EQ(22, event.GetId());
        entries.push_back({event.GetEventType(), event.GetText(), event.GetExitCode()});
    }
};

// Runs the script through /bin/sh -c, so $$ in the script is the pid of the process the redirector
// started, unless the script execs another program.
std::vector<std::string> Shell(const std::string& script)
{
    return {"/bin/sh", "-c", script};
}

// Reads the pid that a script echoed on the first line. The parse result is not checked, so
// callers check the number with ProcessRuns or a /proc lookup.
long FirstNumber(const wxString& text)
{
    long value = 0;
    text.BeforeFirst('\n').ToLong(&value);
    return value;
}

} // namespace

TEST(Redirect, OutputInOrderThenOneDoneWithTheExitCode)
{
    RedirectLog log;
    OrvikRedirect redirect(22, &log);
    // Exit code 3 checks that the shell's exit status reaches the done event unchanged.
    ASSERT_TRUE(redirect.Open(Shell("i=0; while [ $i -lt 3000 ]; do echo line $i; i=$((i+1)); "
                                    "done; echo to stderr >&2; exit 3"),
                              wxString()));
    EXPECT_TRUE(redirect.IsRunning());
    ASSERT_TRUE(log.WaitDone());
    log.Settle(200); // nothing more may follow

    wxString expected;
    for (int i = 0; i < 3000; ++i)
        expected += wxString::Format("line %d\n", i);
    // Output() keeps only stdout events, so this expects the child's stderr line to arrive as
    // stdout text, after all 3000 lines.
    expected += "to stderr\n";
    EXPECT_EQ(expected, log.Output());
    EXPECT_EQ(1, log.DoneCount());
    EXPECT_EQ(EVT_REDIRECT_DONE, log.entries.back().type);
    EXPECT_EQ(3, log.entries.back().exit_code);
    // The done event carries no text of its own.
    EXPECT_EQ("", log.entries.back().text);
    // Once the done event has been handled, the redirector no longer reports itself running.
    EXPECT_FALSE(redirect.IsRunning());
}

TEST(Redirect, LargeOutputArrivesWholeInBoundedPieces)
{
    std::string bytes;
    // About 3 MiB of lines holding multi-byte characters and CRLF endings, so that piece
    // boundaries can fall inside a character.
    for (int i = 0; bytes.size() < 3 * 1024 * 1024; ++i)
        bytes += "Zeile " + std::to_string(i) + " \xc3\xa4\xe2\x82\xac\xf0\x9d\x84\x9e\r\n";
    // The length argument keeps the embedded NUL; building from a plain char pointer would stop
    // there.
    bytes += std::string("NUL\0after", 9);
    const std::string path = TestFolder() + "/out.bin";
    ASSERT_TRUE(WriteFileBytes(path, bytes));

    RedirectLog log;
    OrvikRedirect redirect(22, &log);
    ASSERT_TRUE(redirect.Open({"/bin/cat", path}, wxString()));
    ASSERT_TRUE(log.WaitDone());

    OrvikOutputDecoder decoder;
    // Decoding all the bytes in one go with the same decoder gives the reference, so the check is
    // that output cut into pieces decodes exactly as the whole would.
    const std::wstring expected = decoder.Decode(bytes) + decoder.Finish();
    EXPECT_TRUE(log.Output().ToStdWstring() == expected);
    EXPECT_TRUE(log.Output().EndsWith(L"NUL\uFFFDafter"));
    int pieces = 0;
    for (const RedirectEntry& entry : log.entries) {
        if (entry.type == EVT_REDIRECT_STDOUT) {
            ++pieces;
            // No single stdout piece may exceed 128 Ki characters.
            EXPECT_LE(entry.text.length(), 128u * 1024u);
        }
    }
    // With each piece at most 131072 characters, expected.size() / 131072 is the fewest pieces
    // that can carry the whole text.
    EXPECT_GE(pieces, static_cast<int>(expected.size() / (128 * 1024)));
}

// A compiler that prints a line at a time wakes the window once for what it
// printed in a short while, not once per line.
TEST(Redirect, OutputPrintedSlowlyComesInGatheredPieces)
{
    RedirectLog log;
    OrvikRedirect redirect(22, &log);
    // Taken before Open, so the elapsed time also covers starting the child.
    const Clock::time_point start = Clock::now();
    // One process, so that the lines come at an even pace also on a busy
    // machine, where starting a program takes longer than the pause.
    ASSERT_TRUE(redirect.Open({"/usr/bin/perl", "-e",
                               "$| = 1; for (0..199) { print \"line $_\\n\"; "
                               "select(undef, undef, undef, 0.003) }"},
                              wxString()));
    ASSERT_TRUE(log.WaitDone());
    const auto elapsed =
        std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count();
    wxString expected;
    for (int i = 0; i < 200; ++i)
        expected += wxString::Format("line %d\n", i);
    EXPECT_EQ(expected, log.Output());
    // Bound below: about 200 lines at 3 ms make 600 ms or more, allowing at most 32 pieces, where
    // one piece per line would give 200.
    long pieces = 0;
    for (const RedirectEntry& entry : log.entries)
        pieces += entry.type == EVT_REDIRECT_STDOUT ? 1 : 0;
    // At most one piece per 20 ms, the first at once.
    EXPECT_LE(pieces, elapsed / 20 + 2) << elapsed << " ms";
}

TEST(Redirect, InputIsQueuedWithoutBlockingAndClosedAfterTheQueuedBytes)
{
    const std::string folder = TestFolder() + "/queue";
    // The child starts in this folder and waits there for a file named go. Writing keep first
    // makes sure the folder exists.
    ASSERT_TRUE(WriteFileBytes(folder + "/keep", ""));
    RedirectLog log;
    OrvikRedirect redirect(22, &log);
    // The child reads nothing until the test lets it: every byte below is
    // queued while its input pipe is full, so writing must not wait for it.
    ASSERT_TRUE(redirect.Open(Shell("while [ ! -e go ]; do sleep 0.01; done; exec cat"),
                              wxString::FromUTF8(folder)));
    std::vector<std::string> lines;
    std::string sent;
    for (int i = 0; i < 4000; ++i) {
        // 4000 lines of over 1000 bytes, about 4 MB, all written while the child is still waiting
        // for go and reads nothing.
        lines.push_back("line " + std::to_string(i) + std::string(1000, 'x') + "\n");
        sent += lines.back();
    }
    // On a thread of its own, so that a write that blocks fails the test
    // instead of hanging it.
    auto writes = std::async(std::launch::async, [&redirect, &lines] {
        for (const std::string& line : lines) {
            if (!redirect.WriteStdin(line))
                return false;
        }
        return true;
    });
    // Waits at most a scaled 60 s.
    const bool returned = writes.wait_for(std::chrono::milliseconds(orvik_test::Scaled(60000))) ==
                          std::future_status::ready;
    // The go file is written before the result is asserted, so the child and the writer thread can
    // finish even when the wait timed out.
    ASSERT_TRUE(WriteFileBytes(folder + "/go", ""));
    ASSERT_TRUE(returned) << "a write waited for the child to read";
    EXPECT_TRUE(writes.get());
    // Closing comes after the queued bytes, so cat sees end of input only once everything queued
    // has been delivered.
    EXPECT_TRUE(redirect.CloseStdin());
    EXPECT_FALSE(redirect.WriteStdin("late"));
    ASSERT_TRUE(log.WaitDone(1, 60000));
    // cat echoes its input back, so equal output shows that no queued byte was lost or reordered.
    EXPECT_EQ(wxString::FromUTF8(sent), log.Output());
    EXPECT_EQ(0, log.entries.back().exit_code);
}

TEST(Redirect, ChildThatStopsReadingDoesNotHangTheProgram)
{
    RedirectLog log;
    OrvikRedirect redirect(22, &log);
    ASSERT_TRUE(redirect.Open(Shell("head -c 5 >/dev/null; echo read five"), wxString()));
    // Once the child is gone, writing reports that its input is closed.
    for (int i = 0; i < 64; ++i)
        redirect.WriteStdin(std::string(128 * 1024, 'y'));
    // The 64 writes of 128 KiB, 8 MiB in all, are unchecked, because some of them fail once the
    // child has read its five bytes and exited.
    redirect.CloseStdin();
    // Writing to the closed pipe gives EPIPE; SIGPIPE would end this process.
    ASSERT_TRUE(log.WaitDone(1, 5000));
    EXPECT_EQ("read five\n", log.Output());
    EXPECT_EQ(0, log.entries.back().exit_code);
    EXPECT_FALSE(redirect.WriteStdin("more"));
}

TEST(Redirect, StopEndsTheProcessGroupWithOneDone)
{
    RedirectLog log;
    OrvikRedirect redirect(22, &log);
    // Prints the background sleep's pid, then the shell's own pid, then waits, so the shell stays
    // alive as the sleep's parent.
    ASSERT_TRUE(redirect.Open(Shell("sleep 617 & echo $!; echo $$; wait"), wxString()));
    // Both pids are in once two newlines have arrived.
    ASSERT_TRUE(log.WaitFor([&] { return log.Output().Freq('\n') == 2; }));
    const long grandchild = FirstNumber(log.Output());
    const long child = FirstNumber(log.Output().AfterFirst('\n'));
    ASSERT_TRUE(ProcessRuns(grandchild));
    ASSERT_TRUE(ProcessRuns(child));

    const Clock::time_point start = Clock::now();
    // Close must return within a scaled 5 s, even with a grandchild still running.
    redirect.Close();
    EXPECT_LT(Clock::now() - start, std::chrono::milliseconds(orvik_test::Scaled(5000)));
    EXPECT_FALSE(redirect.IsRunning());
    // Reaped: not even a zombie is left of our child.
    EXPECT_FALSE(std::ifstream("/proc/" + std::to_string(child) + "/stat").good());
    // The grandchild is not our child, so it is polled until gone. That it ends at all shows the
    // stop reached the whole group, not just the shell.
    EXPECT_TRUE(log.WaitFor([&] { return !ProcessRuns(grandchild); }, 2000));
    log.Settle(200);
    EXPECT_EQ(1, log.DoneCount());
    // A stopped child is reported with exit code -1.
    EXPECT_EQ(-1, log.entries.back().exit_code);
}

TEST(Redirect, ChildIgnoringTheStopIsKilledAfterTheGrace)
{
    RedirectLog log;
    OrvikRedirect redirect(22, &log);
    // trap '' TERM makes the shell ignore SIGTERM, so only a later, stronger signal can end it.
    // Close still has to return within the bound.
    ASSERT_TRUE(
        redirect.Open(Shell("trap '' TERM; echo $$; while :; do sleep 0.05; done"), wxString()));
    ASSERT_TRUE(log.WaitFor([&] { return log.Output().Contains("\n"); }));
    const long child = FirstNumber(log.Output());
    const Clock::time_point start = Clock::now();
    redirect.Close();
    EXPECT_LT(Clock::now() - start, std::chrono::milliseconds(orvik_test::Scaled(5000)));
    // The /proc entry is gone only once the child has been killed and reaped.
    EXPECT_FALSE(std::ifstream("/proc/" + std::to_string(child) + "/stat").good());
    log.Settle(100);
    EXPECT_EQ(1, log.DoneCount());
}

TEST(Redirect, StoppedChildNeverSeesTheEndOfAHalfWrittenInput)
{
    const std::string folder = TestFolder() + "/work dir";
    ASSERT_TRUE(WriteFileBytes(folder + "/keep", ""));
    RedirectLog log;
    OrvikRedirect redirect(22, &log);
    // What the compiler does with its input: read to the end, then build.
    ASSERT_TRUE(
        redirect.Open(Shell("cat > got.txt; echo built > flag.txt"), wxString::FromUTF8(folder)));
    // cat copies its input until end of input; only after that does the shell write flag.txt.
    ASSERT_TRUE(redirect.WriteStdin("half a script\n"));
    // Waits until cat has written the half input, so the stop comes mid-input.
    ASSERT_TRUE(log.WaitFor([&] { return !ReadFileBytes(folder + "/got.txt").empty(); }));
    // If stopping let the child see end of input first, cat would finish and flag.txt would
    // appear.
    redirect.Close();
    ASSERT_TRUE(log.WaitDone());
    // Gives any late write of flag.txt time to show.
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    EXPECT_EQ("half a script\n", ReadFileBytes(folder + "/got.txt"));
    EXPECT_FALSE(std::ifstream(folder + "/flag.txt").good());
}

TEST(Redirect, StartFailureReportsAndEndsWithOneDone)
{
    const std::string not_executable = TestFolder() + "/makensis";
    // A script with no execute permission, so starting it fails with "Permission denied".
    ASSERT_TRUE(WriteFileBytes(not_executable, "#!/bin/sh\n"));
    struct Case {
        std::string program;
        std::string text;
    };
    const Case cases[] = {
        {"/nonexistent/makensis",
         "Could not start \"/nonexistent/makensis\": No such file or directory\r\n"},
        {not_executable, "Could not start \"" + not_executable + "\": Permission denied\r\n"},
    };
    for (const Case& c : cases) {
        RedirectLog log;
        OrvikRedirect redirect(22, &log);
        // Open fails, yet still queues the error text and a done event for the log.
        EXPECT_FALSE(redirect.Open({c.program}, wxString()));
        EXPECT_FALSE(redirect.IsRunning());
        EXPECT_FALSE(redirect.WriteStdin("x"));
        // One pump is enough: both events were queued before Open returned.
        log.Pump();
        ASSERT_EQ(2u, log.entries.size()) << c.program;
        EXPECT_EQ(EVT_REDIRECT_STDERR, log.entries[0].type);
        EXPECT_EQ(wxString::FromUTF8(c.text), log.entries[0].text);
        EXPECT_EQ(EVT_REDIRECT_DONE, log.entries[1].type);
        EXPECT_EQ(-1, log.entries[1].exit_code);
    }
}

TEST(Redirect, ChildGetsItsFolderAndNothingElseOfOurs)
{
    const std::string folder = TestFolder() + "/a folder";
    ASSERT_TRUE(WriteFileBytes(folder + "/keep", ""));
    // A descriptor at number 50 in this process, which the child must not see among its own.
    const orvik_test::StrayDescriptor stray(50);
    ASSERT_TRUE(stray.valid());
    const wxString cwd = wxGetCwd();

    RedirectLog log;
    OrvikRedirect redirect(22, &log);
    // The shell prints its folder, the numbers of its open descriptors, and its ignored-signal
    // mask in hex.
    ASSERT_TRUE(redirect.Open(Shell("pwd; for f in /proc/$$/fd/*; do printf '%s ' ${f##*/}; "
                                    "done; echo; "
                                    "sed -n 's/^SigIgn:[[:space:]]*//p' /proc/$$/status"),
                              wxString::FromUTF8(folder)));
    ASSERT_TRUE(log.WaitDone());
    const wxArrayString lines = wxSplit(log.Output(), '\n');
    ASSERT_GE(lines.size(), 3u);
    EXPECT_EQ(wxString::FromUTF8(folder), lines[0]);
    EXPECT_TRUE(lines[1].StartsWith("0 1 2 ")) << lines[1];
    // The leading blank lets " 50 " match even when 50 is the first number on the line.
    EXPECT_FALSE((" " + lines[1]).Contains(" 50 ")) << lines[1];
    unsigned long ignored = 0;
    ASSERT_TRUE(lines[2].ToULong(&ignored, 16));
    // Signal n is bit n-1 of the mask; the child must not start with SIGPIPE ignored.
    EXPECT_EQ(0u, ignored & (1ul << (SIGPIPE - 1)));
    // Only the child changed folder.
    EXPECT_EQ(cwd, wxGetCwd());
}

TEST(Redirect, OpenWhileRunningEndsThePreviousOneFirst)
{
    RedirectLog log;
    OrvikRedirect redirect(22, &log);
    // exec makes the shell itself the sleep, which runs until something ends it.
    ASSERT_TRUE(redirect.Open(Shell("echo first; exec sleep 600"), wxString()));
    ASSERT_TRUE(log.WaitFor([&] { return log.Output() == "first\n"; }));
    // The second Open ends the first child before starting the next one. That gives four entries:
    // first output, its done, second output, second done.
    ASSERT_TRUE(redirect.Open(Shell("echo second"), wxString()));
    ASSERT_TRUE(log.WaitDone(2));
    ASSERT_EQ(4u, log.entries.size());
    EXPECT_EQ(EVT_REDIRECT_DONE, log.entries[1].type);
    EXPECT_EQ("second\n", log.entries[2].text);
    EXPECT_EQ(0, log.entries[3].exit_code);
}

TEST(Redirect, DestroyingTheRedirectorReapsItsChild)
{
    RedirectLog log;
    long child = 0;
    {
        OrvikRedirect redirect(22, &log);
        ASSERT_TRUE(redirect.Open(Shell("echo $$; exec sleep 600"), wxString()));
        ASSERT_TRUE(log.WaitFor([&] { return log.Output().Contains("\n"); }));
        child = FirstNumber(log.Output());
    }
    // By the time the destructor has returned, the child has been reaped, so its /proc entry is
    // gone.
    EXPECT_FALSE(std::ifstream("/proc/" + std::to_string(child) + "/stat").good());
    // The done event queued during destruction still reaches the log, which outlives the
    // redirector, and it arrives exactly once.
    log.Pump();
    EXPECT_EQ(1, log.DoneCount());
}
