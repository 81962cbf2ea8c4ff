// One plain HTTP exchange over a TCP connection: the request is sent as
// given and everything the server sends back is returned. Every wait is
// bounded, the reply is capped, and a cancel flag ends the exchange within
// a tenth of a second.
#pragma once

#include <atomic>
#include <optional>
#include <string>

struct OrvikHttpLimits {
    int connect_ms = 10000;
    int idle_ms = 15000;  // the longest silence while reading
    int total_ms = 30000; // the whole exchange
    std::size_t max_reply = 64 * 1024;
};

// The raw reply (status line, headers and body), cut at max_reply; nullopt
// with the error text when the host cannot be found or reached, or when the
// exchange was cancelled.
std::optional<std::string> HttpExchange(const std::string& host, int port,
                                        const std::string& request, const OrvikHttpLimits& limits,
                                        const std::atomic<bool>& cancel, std::string* error);
