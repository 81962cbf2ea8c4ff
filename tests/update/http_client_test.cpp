// One HTTP exchange against a server on the loopback: pieces, silence,
// cancelling and servers that are not there.
#include "platform/http_client.h"

#include "update/fake_http_server.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

TEST(HttpClient, ReadsEveryPieceUntilTheServerCloses)
{
    // The empty line that ends the headers comes split over two pieces.
    FakeHttpServer server({"HTTP/1.0 200 OK\r\n", "Server: t\r", "\n\r\n[NSIS]\n", "URL=x\n"});
    std::atomic<bool> cancel{false};
    std::string error;
    const auto reply = HttpExchange("127.0.0.1", server.Port(), "GET / HTTP/1.0\r\n\r\n",
                                    OrvikHttpLimits(), cancel, &error);
    ASSERT_TRUE(reply) << error;
    EXPECT_EQ("HTTP/1.0 200 OK\r\nServer: t\r\n\r\n[NSIS]\nURL=x\n", *reply);
    EXPECT_EQ("GET / HTTP/1.0\r\n\r\n", server.Request());
}

TEST(HttpClient, RepliesAreCappedAndSilenceEndsThem)
{
    FakeHttpServer server({std::string(5000, 'a')}, true);
    std::atomic<bool> cancel{false};
    std::string error;
    OrvikHttpLimits limits;
    limits.max_reply = 1000;
    limits.idle_ms = 300;
    const auto start = std::chrono::steady_clock::now();
    const auto reply =
        HttpExchange("127.0.0.1", server.Port(), "GET / HTTP/1.0\r\n\r\n", limits, cancel, &error);
    ASSERT_TRUE(reply) << error;
    EXPECT_EQ(1000u, reply->size());

    // A server that accepts and then says nothing.
    FakeHttpServer silent({}, true);
    const auto quiet =
        HttpExchange("127.0.0.1", silent.Port(), "GET / HTTP/1.0\r\n\r\n", limits, cancel, &error);
    ASSERT_TRUE(quiet);
    EXPECT_EQ("", *quiet);
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));
}

TEST(HttpClient, CancelEndsAWaitingExchange)
{
    FakeHttpServer silent({}, true);
    std::atomic<bool> cancel{false};
    std::string error;
    std::thread canceller([&cancel] {
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        cancel = true;
    });
    const auto start = std::chrono::steady_clock::now();
    const auto reply = HttpExchange("127.0.0.1", silent.Port(), "GET / HTTP/1.0\r\n\r\n",
                                    OrvikHttpLimits(), cancel, &error);
    canceller.join();
    EXPECT_FALSE(reply);
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(2));
}

TEST(HttpClient, UnknownHostsAndRefusedConnectionsSayWhy)
{
    std::atomic<bool> cancel{false};
    std::string error;
    // Without a resolver at hand the lookup runs out of time instead.
    OrvikHttpLimits quick;
    quick.connect_ms = 2000;
    EXPECT_FALSE(HttpExchange("no-such-host.invalid", 80, "x", quick, cancel, &error));
    EXPECT_FALSE(error.empty());

    int port = 0;
    {
        FakeHttpServer closed_soon({});
        port = closed_soon.Port();
        // Connect once so that the server's thread ends, then let it go.
        std::string ignored;
        HttpExchange("127.0.0.1", port, "GET / HTTP/1.0\r\n\r\n", OrvikHttpLimits(), cancel,
                     &ignored);
    }
    error.clear();
    EXPECT_FALSE(HttpExchange("127.0.0.1", port, "x", OrvikHttpLimits(), cancel, &error));
    EXPECT_EQ("Connection refused", error);
}
