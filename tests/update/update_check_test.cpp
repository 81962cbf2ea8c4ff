// The update check's worker: the compiler's version probe with its limit,
// the address override, and a cancel before the request.
#include "update/update_check.h"

#include "platform/env_guard.h"
#include "support/test_env.h"
#include "update/fake_http_server.h"

#include <gtest/gtest.h>

#include <chrono>

using Clock = std::chrono::steady_clock;

namespace {

OrvikUpdateTimings QuickTimings()
{
    OrvikUpdateTimings timings;
    timings.pause_ms = 0;
    timings.probe_ms = 300;
    timings.http.idle_ms = 1000;
    timings.http.total_ms = 2000;
    return timings;
}

wxString Compiler(const std::string& body)
{
    const std::string path = orvik_test::TestFolder() + "/bin/makensis";
    EXPECT_TRUE(orvik_test::WriteScript(path, body));
    return wxString::FromUTF8(path);
}

} // namespace

TEST(UpdateCheck, TheRequestCarriesTheCompilersVersion)
{
    FakeHttpServer server("HTTP/1.0 200 OK\r\n\r\n[NSIS]\nDescription=Newer\n");
    const std::atomic<bool> cancel{false};
    const OrvikUpdateReply reply = RunUpdateCheck(Compiler("[ \"$1\" = -VERSION ] && echo v3.08\n"),
                                                  server.Address(), QuickTimings(), cancel);
    EXPECT_EQ("Newer", reply.nsis_description);
    EXPECT_EQ(0u, server.Request().rfind(
                      "GET /orvik/updates.php?OrvikLum=2.2.5&NSIS=3.08 HTTP/1.0\r\n", 0));
}

TEST(UpdateCheck, ACompilerThatNeverAnswersIsGivenUpAtTheProbesLimit)
{
    FakeHttpServer server("HTTP/1.0 200 OK\r\n\r\n");
    const std::atomic<bool> cancel{false};
    const auto start = Clock::now();
    RunUpdateCheck(Compiler("exec sleep 30\n"), server.Address(), QuickTimings(), cancel);
    EXPECT_LT(Clock::now() - start, std::chrono::seconds(15));
    EXPECT_EQ(0u, server.Request().rfind("GET /orvik/updates.php?OrvikLum=2.2.5&NSIS= ", 0));

    // A missing compiler and a failing one give no version either.
    for (const wxString& compiler : {wxString("/no/such/makensis"), Compiler("exit 3\n")}) {
        FakeHttpServer next("HTTP/1.0 200 OK\r\n\r\n");
        RunUpdateCheck(compiler, next.Address(), QuickTimings(), cancel);
        EXPECT_EQ(0u, next.Request().rfind("GET /orvik/updates.php?OrvikLum=2.2.5&NSIS= ", 0));
    }
}

TEST(UpdateCheck, ABadOverrideAsksNoServer)
{
    const std::atomic<bool> cancel{false};
    const OrvikUpdateReply reply =
        RunUpdateCheck("/no/such/makensis", "https://x.example/u", QuickTimings(), cancel);
    EXPECT_TRUE(reply.error);
    EXPECT_EQ(BadAddressReply().error_message, reply.error_message);
}

TEST(UpdateCheck, ACancelDuringThePauseEndsAtOnce)
{
    FakeHttpServer server("HTTP/1.0 200 OK\r\n\r\n");
    const std::atomic<bool> cancel{true};
    OrvikUpdateTimings timings = QuickTimings();
    timings.pause_ms = 5000;
    const auto start = Clock::now();
    const OrvikUpdateReply reply =
        RunUpdateCheck("/no/such/makensis", server.Address(), timings, cancel);
    EXPECT_LT(Clock::now() - start, std::chrono::seconds(1));
    EXPECT_TRUE(reply.error);
}
