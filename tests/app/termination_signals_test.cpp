#include "app/termination_signals.h"

#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/apptrait.h>
#include <wx/evtloop.h>

#include <csignal>
#include <memory>
#include <vector>

namespace {

using Disposition = void (*)(int);

Disposition DispositionOf(int signal)
{
    struct sigaction current {};
    ::sigaction(signal, nullptr, &current);
    return current.sa_handler;
}

// Runs the event loop until it has nothing more to hand out.
void Dispatch()
{
    std::unique_ptr<wxEventLoopBase> loop(wxApp::GetTraitsIfExists()->CreateEventLoop());
    wxEventLoopActivator active(loop.get());
    while (loop->DispatchTimeout(100) > 0) {
    }
}

// Leaves SIGHUP ignored while a test runs, as `nohup` starts a program.
class IgnoredHangUp {
public:
    IgnoredHangUp() : m_previous(std::signal(SIGHUP, SIG_IGN)) {}
    ~IgnoredHangUp() { std::signal(SIGHUP, m_previous); }

private:
    Disposition m_previous;
};

} // namespace

TEST(TerminationSignals, ReachTheHandlerThroughTheEventLoop)
{
    std::vector<int> received;
    {
        OrvikTerminationSignals signals([&received](int signal) { received.push_back(signal); });
        ASSERT_TRUE(signals.IsWatching());
        ::raise(SIGTERM);
        // Not from inside the signal handler: only when the loop runs.
        EXPECT_TRUE(received.empty());
        Dispatch();
        EXPECT_EQ(std::vector<int>{SIGTERM}, received);
    }
    EXPECT_EQ(SIG_DFL, DispositionOf(SIGTERM));
    EXPECT_EQ(SIG_DFL, DispositionOf(SIGINT));
}

TEST(TerminationSignals, AnIgnoredSignalStaysIgnored)
{
    IgnoredHangUp nohup;
    {
        OrvikTerminationSignals signals([](int) {});
        ASSERT_TRUE(signals.IsWatching());
        EXPECT_EQ(SIG_IGN, DispositionOf(SIGHUP));
        EXPECT_NE(SIG_DFL, DispositionOf(SIGTERM));
    }
    EXPECT_EQ(SIG_IGN, DispositionOf(SIGHUP));
}

TEST(TerminationSignalsDeathTest, TheProgramEndsByTheSignal)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The handler's own way out.
    EXPECT_EXIT(OrvikTerminationSignals::EndBySignal(SIGHUP), testing::KilledBySignal(SIGHUP), "");
    // A second signal before the loop could act on the first ends it at once.
    EXPECT_EXIT(
        {
            OrvikTerminationSignals signals([](int) {});
            ::raise(SIGTERM);
            ::raise(SIGINT);
            std::_Exit(0);
        },
        testing::KilledBySignal(SIGINT), "");
}
