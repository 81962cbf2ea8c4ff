// One HTTP exchange over libcurl against servers on the loopback: the
// request as sent, the limits, redirects, cancelling and the proxy.
#include "platform/http_client.h"

#include "platform/env_guard.h"
#include "update/fake_http_server.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

using orvik_test::OrvikEnvGuard;

namespace {

using Clock = std::chrono::steady_clock;

// Limits a test can run out of in well under a second.
OrvikHttpLimits ShortLimits()
{
    OrvikHttpLimits limits;
    limits.connect_ms = 400;
    limits.idle_ms = 400;
    limits.total_ms = 1200;
    return limits;
}

// No proxy of the person running the tests may stand between the client and
// the loopback.
class HttpClientTest : public testing::Test {
protected:
    OrvikEnvGuard m_http{"http_proxy", std::nullopt};
    OrvikEnvGuard m_https{"https_proxy", std::nullopt};
    OrvikEnvGuard m_all{"all_proxy", std::nullopt};
    OrvikEnvGuard m_all_upper{"ALL_PROXY", std::nullopt};
    OrvikEnvGuard m_no{"no_proxy", std::nullopt};
    OrvikEnvGuard m_no_upper{"NO_PROXY", std::nullopt};
    std::atomic<bool> m_cancel{false};
};

} // namespace

TEST_F(HttpClientTest, SendsAPlainRequestAndReadsTheBodyInPieces)
{
    // The empty line that ends the headers comes split over two pieces.
    FakeHttpServer server(
        {{"HTTP/1.0 200 OK\r\n"}, {"Server: t\r"}, {"\n\r\n[NSIS]\n"}, {"URL=x\n"}});
    const OrvikHttpResult result =
        HttpGet(server.Address("/orvik/updates.php?a=1&b=%20"), OrvikHttpLimits(), m_cancel);
    EXPECT_EQ(OrvikHttpFailure::None, result.failure) << result.error;
    EXPECT_EQ(200, result.status);
    EXPECT_EQ("[NSIS]\nURL=x\n", result.body);
    EXPECT_EQ("GET /orvik/updates.php?a=1&b=%20 HTTP/1.0\r\nHost: 127.0.0.1:" +
                  std::to_string(server.Port()) + "\r\n\r\n",
              server.Request());
}

TEST_F(HttpClientTest, EveryLimitEndsTheExchangeInTime)
{
    std::string drip;
    for (int i = 0; i < 40; ++i)
        drip += "x"; // one byte every 100 ms: never silent, never done
    std::vector<FakeReplyPiece> slow = {{"HTTP/1.0 200 OK\r\n\r\n"}};
    for (char c : drip)
        slow.push_back({std::string(1, c), 100});
    const std::string huge_body(10 * 1024 * 1024, 'a');
    FakeHttpServer silent({}, true);
    FakeHttpServer silent_after_headers({{"HTTP/1.0 200 OK\r\nServer: t\r\n"}}, true);
    FakeHttpServer dripping(slow, true);
    FakeHttpServer huge("HTTP/1.0 200 OK\r\n\r\n" + huge_body);
    FakeHttpServer announced_huge({{"HTTP/1.0 200 OK\r\nContent-Length: 10485760\r\n\r\nab"}},
                                  true);
    UnreachablePort unreachable;
    RefusingPort refusing;

    const struct {
        const char* name;
        std::string url;
        OrvikHttpFailure failure;
    } cases[] = {
        {"silent", silent.Address(), OrvikHttpFailure::Timeout},
        {"silent after headers", silent_after_headers.Address(), OrvikHttpFailure::Timeout},
        {"dripping", dripping.Address(), OrvikHttpFailure::Timeout},
        {"10 MB body", huge.Address(), OrvikHttpFailure::TooLarge},
        {"10 MB announced", announced_huge.Address(), OrvikHttpFailure::TooLarge},
        {"unreachable", "http://127.0.0.1:" + std::to_string(unreachable.Port()) + "/",
         OrvikHttpFailure::Timeout},
        {"refused", "http://127.0.0.1:" + std::to_string(refusing.Port()) + "/",
         OrvikHttpFailure::Connect},
    };
    for (const auto& c : cases) {
        const auto start = Clock::now();
        const OrvikHttpResult result = HttpGet(c.url, ShortLimits(), m_cancel);
        EXPECT_EQ(c.failure, result.failure) << c.name << ": " << result.error;
        EXPECT_FALSE(result.error.empty()) << c.name;
        // Each within its limit (1.2 s at most), with room for a loaded
        // machine; the real limits are ten times longer.
        EXPECT_LT(Clock::now() - start, std::chrono::milliseconds(6000)) << c.name;
        EXPECT_LE(result.body.size(), OrvikHttpLimits().max_body) << c.name;
    }
    EXPECT_EQ("Connection refused",
              HttpGet("http://127.0.0.1:" + std::to_string(refusing.Port()) + "/", ShortLimits(),
                      m_cancel)
                  .error);
}

TEST_F(HttpClientTest, RedirectsStayWithinHttp)
{
    FakeHttpServer target("HTTP/1.0 200 OK\r\n\r\nmoved here");
    FakeHttpServer redirect("HTTP/1.0 302 Found\r\nLocation: " + target.Address("/new") +
                            "\r\nContent-Length: 4\r\n\r\nold!");
    OrvikHttpResult result = HttpGet(redirect.Address(), ShortLimits(), m_cancel);
    EXPECT_EQ(OrvikHttpFailure::None, result.failure) << result.error;
    EXPECT_EQ("moved here", result.body);

    for (const char* location : {"file:///etc/passwd", "ftp://127.0.0.1/x", "gopher://x/"}) {
        FakeHttpServer elsewhere(std::string("HTTP/1.0 302 Found\r\nLocation: ") + location +
                                 "\r\n\r\n");
        result = HttpGet(elsewhere.Address(), ShortLimits(), m_cancel);
        EXPECT_EQ(OrvikHttpFailure::Other, result.failure) << location;
    }
    // Nor does the first request leave them.
    result = HttpGet("file:///etc/passwd", ShortLimits(), m_cancel);
    EXPECT_EQ(OrvikHttpFailure::Other, result.failure);
    EXPECT_EQ("", result.body);
}

TEST_F(HttpClientTest, CancelEndsAWaitingExchangeAtOnce)
{
    FakeHttpServer silent({}, true);
    std::thread canceller([this, &silent] {
        silent.Request();
        m_cancel = true;
    });
    const auto start = Clock::now();
    const OrvikHttpResult result = HttpGet(silent.Address(), OrvikHttpLimits(), m_cancel);
    const auto took = Clock::now() - start;
    canceller.join();
    EXPECT_EQ(OrvikHttpFailure::Cancelled, result.failure);
    // Long before the silence limit of ten seconds.
    EXPECT_LT(took, std::chrono::milliseconds(5000));
    EXPECT_TRUE(silent.ClientHungUp(1000));
}

TEST_F(HttpClientTest, TheProxyComesFromTheEnvironment)
{
    FakeHttpServer proxy("HTTP/1.0 200 OK\r\n\r\nvia proxy");
    OrvikEnvGuard uses_proxy("http_proxy", "http://127.0.0.1:" + std::to_string(proxy.Port()));
    const OrvikHttpResult result =
        HttpGet("http://updates.example/orvik/updates.php?a=1", ShortLimits(), m_cancel);
    EXPECT_EQ(OrvikHttpFailure::None, result.failure) << result.error;
    EXPECT_EQ("via proxy", result.body);
    EXPECT_EQ(0u, proxy.Request().rfind("GET http://updates.example/orvik/updates.php?a=1 "
                                        "HTTP/1.0\r\nHost: updates.example\r\n",
                                        0));
}
