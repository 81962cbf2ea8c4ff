/*
 * Carries out an HTTP exchange over a plain socket. HttpExchange connects, sends the whole request
 * and collects the reply until the server closes, falls silent or the reply limit is reached.
 * Connect resolves the name through LookUp, which runs getaddrinfo on a detached thread, then
 * tries each address with a non-blocking connect. Every wait goes through WaitFor or a timed
 * condition wait of at most 100 ms, so a set cancel flag is noticed within one slice.
 */
#include "platform/http_client.h"

#include "platform/unique_fd.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <memory>
#include <mutex>
#include <thread>

#include <fcntl.h>
#include <netdb.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

using OrvikClock = std::chrono::steady_clock;

// How often a wait looks at the cancel flag.
constexpr int kSliceMs = 100;

int MillisecondsLeft(OrvikClock::time_point deadline)
{
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - OrvikClock::now());
    // A negative remainder clamps to 0, which callers read as the deadline having passed.
    return static_cast<int>(std::max<long long>(0, left.count()));
}

// Waits for the events on fd until the deadline; false on timeout, cancel or
// error (with the reason in error).
bool WaitFor(int fd, short events, OrvikClock::time_point deadline, const std::atomic<bool>& cancel,
             std::string* error)
{
    for (;;) {
        if (cancel) {
            *error = "Cancelled.";
            return false;
        }
        const int left = MillisecondsLeft(deadline);
        if (left == 0) {
            *error = "The server did not answer in time.";
            return false;
        }
        pollfd watch{fd, events, 0};
        // Waits at most one slice, so cancel and the deadline are checked again at least every 100
        // ms; a timeout or EINTR loops back to those checks. Error states such as POLLHUP also end
        // the wait with true, and the next socket call reports them.
        const int ready = ::poll(&watch, 1, std::min(left, kSliceMs));
        if (ready > 0)
            return true;
        if (ready < 0 && errno != EINTR) {
            *error = std::strerror(errno);
            return false;
        }
    }
}

// A name lookup of its own thread: getaddrinfo cannot be interrupted, and a
// resolver that does not answer must not hold up a cancel. An abandoned
// lookup frees its answer when it comes.
struct OrvikLookup {
    std::mutex lock;
    std::condition_variable done_signal;
    bool done = false;
    bool abandoned = false;
    addrinfo* result = nullptr;
    int code = 0;
};

addrinfo* LookUp(const std::string& host, int port, OrvikClock::time_point deadline,
                 const std::atomic<bool>& cancel, std::string* error)
{
    // The state is shared so that it lives until both the waiting caller and the thread have let
    // it go; whichever finishes last frees it.
    auto lookup = std::make_shared<OrvikLookup>();
    std::thread([lookup, host, service = std::to_string(port)] {
        addrinfo hints{};
        hints.ai_family = AF_UNSPEC;
        hints.ai_socktype = SOCK_STREAM;
        addrinfo* result = nullptr;
        const int code = ::getaddrinfo(host.c_str(), service.c_str(), &hints, &result);
        std::lock_guard<std::mutex> guard(lookup->lock);
        // abandoned is set and read under the same lock, so a result either reaches the caller or
        // is freed here, never both.
        if (lookup->abandoned) {
            if (code == 0)
                ::freeaddrinfo(result);
            return;
        }
        lookup->result = code == 0 ? result : nullptr;
        lookup->code = code;
        lookup->done = true;
        lookup->done_signal.notify_all();
    }).detach();

    std::unique_lock<std::mutex> guard(lookup->lock);
    while (!lookup->done) {
        if (cancel || MillisecondsLeft(deadline) == 0) {
            lookup->abandoned = true;
            *error = cancel ? "Cancelled." : "The server's name could not be looked up in time.";
            return nullptr;
        }
        lookup->done_signal.wait_for(guard, std::chrono::milliseconds(kSliceMs));
    }
    if (lookup->code != 0) {
        *error = ::gai_strerror(lookup->code);
        return nullptr;
    }
    // The caller owns the list and must free it with freeaddrinfo.
    return lookup->result;
}

OrvikUniqueFd Connect(const std::string& host, int port, const OrvikHttpLimits& limits,
                      const std::atomic<bool>& cancel, std::string* error)
{
    // One deadline covers the lookup and the connects to all addresses, so connect_ms bounds them
    // together.
    const auto deadline = OrvikClock::now() + std::chrono::milliseconds(limits.connect_ms);
    addrinfo* found = LookUp(host, port, deadline, cancel, error);
    if (!found)
        return OrvikUniqueFd();
    OrvikUniqueFd connected;
    // Addresses are tried in getaddrinfo's order until one connects; error keeps the reason of the
    // last one that failed.
    for (addrinfo* address = found; address && !connected.valid(); address = address->ai_next) {
        OrvikUniqueFd fd(::socket(address->ai_family,
                                  address->ai_socktype | SOCK_CLOEXEC | SOCK_NONBLOCK,
                                  address->ai_protocol));
        if (!fd.valid()) {
            *error = std::strerror(errno);
            continue;
        }
        // A non-blocking connect normally reports EINPROGRESS. Writability then marks its end, and
        // SO_ERROR gives its outcome. An immediate 0 counts as connected.
        if (::connect(fd.get(), address->ai_addr, address->ai_addrlen) != 0) {
            if (errno != EINPROGRESS) {
                *error = std::strerror(errno);
                continue;
            }
            if (!WaitFor(fd.get(), POLLOUT, deadline, cancel, error))
                continue;
            int result = 0;
            socklen_t length = sizeof result;
            if (::getsockopt(fd.get(), SOL_SOCKET, SO_ERROR, &result, &length) != 0 ||
                result != 0) {
                *error = std::strerror(result != 0 ? result : errno);
                continue;
            }
        }
        connected = std::move(fd);
    }
    ::freeaddrinfo(found);
    return connected;
}

} // namespace

std::optional<std::string> HttpExchange(const std::string& host, int port,
                                        const std::string& request, const OrvikHttpLimits& limits,
                                        const std::atomic<bool>& cancel, std::string* error)
{
    // The total deadline starts before connecting, so lookup, connect, send and read all share
    // total_ms.
    const auto end = OrvikClock::now() + std::chrono::milliseconds(limits.total_ms);
    OrvikUniqueFd fd = Connect(host, port, limits, cancel, error);
    if (!fd.valid())
        return std::nullopt;

    std::size_t sent = 0;
    while (sent < request.size()) {
        if (!WaitFor(fd.get(), POLLOUT, end, cancel, error))
            return std::nullopt;
        const ssize_t count =
            ::send(fd.get(), request.data() + sent, request.size() - sent, MSG_NOSIGNAL);
        if (count < 0 && errno != EINTR && errno != EAGAIN) {
            *error = std::strerror(errno);
            return std::nullopt;
        }
        if (count > 0)
            sent += static_cast<std::size_t>(count);
    }

    // A read error or a server that falls silent ends the reply; what came
    // so far is the answer.
    std::string reply;
    char buffer[4096];
    while (reply.size() < limits.max_reply) {
        // Each wait ends at the idle limit counted from now or at the total deadline, whichever
        // comes first.
        const auto idle_end =
            std::min(end, OrvikClock::now() + std::chrono::milliseconds(limits.idle_ms));
        std::string wait_error;
        if (!WaitFor(fd.get(), POLLIN, idle_end, cancel, &wait_error)) {
            // A cancel is the one wait failure that discards what has arrived.
            if (cancel) {
                *error = wait_error;
                return std::nullopt;
            }
            break;
        }
        const ssize_t count = ::recv(fd.get(), buffer, sizeof buffer, 0);
        if (count < 0 && (errno == EINTR || errno == EAGAIN))
            continue;
        // A return of 0 means the server closed the connection.
        if (count <= 0)
            break;
        // The clip keeps reply within limits.max_reply: with 65536 allowed and 65000 held, a
        // 4096-byte read adds 536 bytes and the loop ends.
        reply.append(buffer, static_cast<std::size_t>(
                                 std::min<std::size_t>(count, limits.max_reply - reply.size())));
    }
    return reply;
}
