// One HTTP GET over libcurl, for the update check: http and https only (also
// after a redirect), the proxy taken from the environment as other programs
// do, every wait bounded, the body capped, and a cancel flag that ends the
// exchange within a tenth of a second.
#pragma once

#include <atomic>
#include <cstddef>
#include <functional>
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
    // When the failure was the proxy's (it could not be found or reached):
    // the proxy, without any user name or password, and the variable that
    // named it. "" otherwise.
    std::string proxy;
    std::string proxy_variable;
    // The proxy setting is no address curl can read; `error` then says
    // nothing of it.
    bool proxy_malformed = false;
};

struct OrvikProxyChoice {
    std::string variable; // "" when the address goes without a proxy
    std::string value;
};

// The proxy libcurl takes from the environment for the address, by its
// rules: "<scheme>_proxy" in lower case, then in upper case (not for http),
// then all_proxy and ALL_PROXY; none when the variable is empty, or when
// no_proxy (else NO_PROXY) is "*" or names the host, a domain above it, or
// an address range holding it. `lookup` reads a variable (null when unset).
OrvikProxyChoice ProxyForUrl(const std::string& url,
                             const std::function<const char*(const char*)>& lookup);

// A proxy setting as it may be shown: scheme, host and port, without any
// user name or password.
std::string ProxyForDisplay(const std::string& value);

// `text` with the proxy setting's user name and password, and the whole
// setting, taken out, for a message: a setting curl cannot read is repeated
// whole in its error texts.
std::string WithoutProxySecrets(const std::string& text, const std::string& setting);

// The request carries no header beyond Host (HTTP/1.0, no Accept, no
// User-Agent). A failure before the response ended keeps what came in `body`
// but sets `failure`.
OrvikHttpResult HttpGet(const std::string& url, const OrvikHttpLimits& limits,
                        const std::atomic<bool>& cancel);
