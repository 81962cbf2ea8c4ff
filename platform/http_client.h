// One HTTP GET over libcurl, for the update check: http and https only (also
// after a redirect), the proxy taken from the environment as other programs
// do, every wait bounded, the body capped, and a cancel flag that ends the
// exchange within a tenth of a second.
#pragma once

#include <atomic>
#include <cstddef>
#include <string>

struct OrvikHttpLimits {
    int connect_ms = 10000; // name look-up and connection
    int idle_ms = 10000;    // the longest silence once connected
    int total_ms = 20000;   // the whole exchange
    std::size_t max_body = 64 * 1024;
};

enum class OrvikHttpFailure {
    None,
    Lookup,    // the host's name could not be found
    Connect,   // no connection (refused, unreachable, ...)
    Timeout,   // a connect, idle or total limit ran out
    TooLarge,  // the body is larger than max_body
    Cancelled, // the cancel flag was set
    Other,     // anything else (TLS, protocol, a refused redirect, ...)
};

struct OrvikHttpResult {
    OrvikHttpFailure failure = OrvikHttpFailure::None;
    long status = 0;   // the last response's HTTP status; 0 without one
    std::string body;  // the last response's body, as received
    std::string error; // what went wrong, for a message; "" on success
};

// The request carries no header beyond Host (HTTP/1.0, no Accept, no
// User-Agent). A failure before the response ended keeps what came in `body`
// but sets `failure`.
OrvikHttpResult HttpGet(const std::string& url, const OrvikHttpLimits& limits,
                        const std::atomic<bool>& cancel);
