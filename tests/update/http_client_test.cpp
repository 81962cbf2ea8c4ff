// One HTTP exchange over libcurl against servers on the loopback: the
// request as sent, the limits, redirects, cancelling and the proxy.
#include "platform/http_client.h"

#include "platform/env_guard.h"
#include "update/fake_http_server.h"

#include <gtest/gtest.h>

#include <chrono>
#include <map>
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

TEST_F(HttpClientTest, AProxyThatCannotBeReachedIsNamedWithoutItsPassword)
{
    RefusingPort refusing;
    const std::string port = std::to_string(refusing.Port());
    FakeHttpServer server("HTTP/1.0 200 OK\r\n\r\ndirect");
    {
        OrvikEnvGuard uses_proxy("http_proxy", "http://user:secret@127.0.0.1:" + port);
        const OrvikHttpResult result = HttpGet(server.Address(), ShortLimits(), m_cancel);
        EXPECT_EQ(OrvikHttpFailure::Connect, result.failure);
        EXPECT_EQ("Connection refused", result.error);
        EXPECT_EQ("http://127.0.0.1:" + port, result.proxy);
        EXPECT_EQ("http_proxy", result.proxy_variable);
    }
    {
        OrvikEnvGuard uses_proxy("http_proxy", "proxy.invalid:3128");
        const OrvikHttpResult result = HttpGet(server.Address(), ShortLimits(), m_cancel);
        EXPECT_EQ(OrvikHttpFailure::Lookup, result.failure);
        EXPECT_EQ("http://proxy.invalid:3128", result.proxy);
    }
    // Without a proxy, or with one no_proxy passes by, a refusal is the
    // server's.
    OrvikEnvGuard uses_proxy("http_proxy", "http://127.0.0.1:" + port);
    OrvikEnvGuard passes_by("no_proxy", "localhost, 127.0.0.1");
    const OrvikHttpResult direct = HttpGet(server.Address(), ShortLimits(), m_cancel);
    EXPECT_EQ(OrvikHttpFailure::None, direct.failure) << direct.error;
    EXPECT_EQ("direct", direct.body);
    const OrvikHttpResult refused =
        HttpGet("http://127.0.0.1:" + port + "/u", ShortLimits(), m_cancel);
    EXPECT_EQ(OrvikHttpFailure::Connect, refused.failure);
    EXPECT_EQ("", refused.proxy);
}

TEST_F(HttpClientTest, AProxySettingCurlCannotReadIsMalformedAndNeverShown)
{
    FakeHttpServer server("HTTP/1.0 200 OK\r\n\r\ndirect");
    const struct {
        const char* setting;
        const char* secret;
    } cases[] = {
        {"http://alice:pa#ss@127.0.0.1:1", "pa#ss"},
        {"http://alice:pa ss@127.0.0.1:1", "pa ss"},
        {"alice:p@ss:word@127.0.0.1:1", "p@ss:word"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.setting);
        OrvikEnvGuard uses_proxy("http_proxy", c.setting);
        const OrvikHttpResult result = HttpGet(server.Address(), ShortLimits(), m_cancel);
        ASSERT_NE(OrvikHttpFailure::None, result.failure);
        EXPECT_TRUE(result.proxy_malformed);
        EXPECT_EQ("http_proxy", result.proxy_variable);
        for (const std::string& shown : {result.error, result.proxy}) {
            EXPECT_EQ(std::string::npos, shown.find(c.secret)) << shown;
            EXPECT_EQ(std::string::npos, shown.find("alice")) << shown;
        }
    }
}

TEST(HttpProxy, NoTextShowsTheSettingsUserOrPassword)
{
    const struct {
        const char* text;
        const char* setting;
        const char* shown;
    } cases[] = {
        {"Unsupported proxy syntax in 'http://al:pa#ss@h:1': Bad port", "http://al:pa#ss@h:1",
         "Unsupported proxy syntax in '***': Bad port"},
        {"user al, password pa#ss", "http://al:pa#ss@h:1", "user ***, password ***"},
        {"Could not resolve proxy: h", "h:1", "Could not resolve proxy: h"},
        {"x", "", "x"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.shown, WithoutProxySecrets(c.text, c.setting)) << c.text;
}

TEST(HttpProxy, TheEnvironmentNamesTheProxyAsLibcurlReadsIt)
{
    using Env = std::map<std::string, std::string>;
    const struct {
        const char* url;
        Env env;
        const char* variable; // "" for none
    } cases[] = {
        {"http://h.example/u", {{"http_proxy", "p:1"}}, "http_proxy"},
        // HTTP_PROXY may come from a request header in a CGI program.
        {"http://h.example/u", {{"HTTP_PROXY", "p:1"}}, ""},
        {"http://h.example/u", {{"HTTP_PROXY", "p:1"}, {"ALL_PROXY", "q:1"}}, "ALL_PROXY"},
        {"https://h.example/u", {{"HTTPS_PROXY", "p:1"}}, "HTTPS_PROXY"},
        {"https://h.example/u", {{"https_proxy", "p:1"}, {"HTTPS_PROXY", "q:1"}}, "https_proxy"},
        {"https://h.example/u", {{"http_proxy", "p:1"}}, ""},
        {"http://h.example/u", {{"all_proxy", "p:1"}, {"ALL_PROXY", "q:1"}}, "all_proxy"},
        // Set but empty: no proxy, and all_proxy is not asked.
        {"http://h.example/u", {{"http_proxy", ""}, {"all_proxy", "p:1"}}, ""},
        {"http://h.example/u", {{"http_proxy", "p:1"}, {"no_proxy", "*"}}, ""},
        {"http://h.example/u", {{"http_proxy", "p:1"}, {"no_proxy", "x.example,h.example"}}, ""},
        {"http://www.H.example./u", {{"http_proxy", "p:1"}, {"no_proxy", " .h.example."}}, ""},
        {"http://noth.example/u", {{"http_proxy", "p:1"}, {"no_proxy", "h.example"}}, "http_proxy"},
        {"http://h.example/u", {{"http_proxy", "p:1"}, {"NO_PROXY", "h.example"}}, ""},
        // no_proxy, when set, is the list even if NO_PROXY says more.
        {"http://h.example/u",
         {{"http_proxy", "p:1"}, {"no_proxy", "x.example"}, {"NO_PROXY", "h.example"}},
         "http_proxy"},
        {"http://10.1.2.3/u", {{"http_proxy", "p:1"}, {"no_proxy", "10.0.0.0/8"}}, ""},
        {"http://10.1.2.3/u", {{"http_proxy", "p:1"}, {"no_proxy", "10.1.2.0/25"}}, ""},
        {"http://10.1.2.200/u", {{"http_proxy", "p:1"}, {"no_proxy", "10.1.2.0/25"}}, "http_proxy"},
        {"http://10.1.2.3/u", {{"http_proxy", "p:1"}, {"no_proxy", "10.1.2.3"}}, ""},
        {"http://10.1.2.3/u", {{"http_proxy", "p:1"}, {"no_proxy", "10.1.2"}}, "http_proxy"},
        {"http://[::1]:8080/u", {{"http_proxy", "p:1"}, {"no_proxy", "::1"}}, ""},
    };
    for (const auto& c : cases) {
        const OrvikProxyChoice choice = ProxyForUrl(c.url, [&c](const char* name) -> const char* {
            const auto found = c.env.find(name);
            return found == c.env.end() ? nullptr : found->second.c_str();
        });
        EXPECT_EQ(c.variable, choice.variable) << c.url;
    }

    const struct {
        const char* value;
        const char* shown;
    } shown[] = {
        {"http://user:secret@proxy.example:3128/", "http://proxy.example:3128"},
        {"proxy.example:3128", "http://proxy.example:3128"},
        {"socks5h://u:p@10.0.0.1:1080", "socks5h://10.0.0.1:1080"},
        {"http://proxy.example", "http://proxy.example"},
    };
    for (const auto& s : shown)
        EXPECT_EQ(s.shown, ProxyForDisplay(s.value)) << s.value;
}
