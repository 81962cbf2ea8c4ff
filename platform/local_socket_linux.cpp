#include "platform/local_socket.h"

#include <algorithm>
#include <cerrno>
#include <cstring>

#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace {

// A stream socket that does not block, with the address of the path; invalid
// with errno set when the path does not fit the address.
OrvikUniqueFd NewLocalSocket(const std::string& path, sockaddr_un* address)
{
    *address = {};
    address->sun_family = AF_UNIX;
    if (path.empty() || path.size() >= sizeof(address->sun_path)) {
        errno = ENAMETOOLONG;
        return OrvikUniqueFd();
    }
    std::memcpy(address->sun_path, path.c_str(), path.size() + 1);
    return OrvikUniqueFd(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0));
}

int RemainingMs(OrvikDeadline deadline)
{
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        deadline - std::chrono::steady_clock::now());
    return static_cast<int>(std::max<long long>(0, left.count()));
}

// Waits for the events before the deadline; false (errno ETIMEDOUT) when it
// passed first.
bool WaitFor(int fd, short events, OrvikDeadline deadline)
{
    for (;;) {
        pollfd entry{fd, events, 0};
        const int ready = ::poll(&entry, 1, RemainingMs(deadline));
        if (ready > 0)
            return true;
        if (ready < 0 && errno == EINTR)
            continue;
        if (ready == 0)
            errno = ETIMEDOUT;
        return false;
    }
}

} // namespace

OrvikDeadline DeadlineIn(int milliseconds)
{
    return std::chrono::steady_clock::now() + std::chrono::milliseconds(milliseconds);
}

OrvikUniqueFd ListenOnLocalSocket(const std::string& path)
{
    sockaddr_un address;
    OrvikUniqueFd fd = NewLocalSocket(path, &address);
    if (!fd.valid())
        return fd;
    // Only the one instance that holds the lock listens: a socket file left
    // by one that was killed is in the way, nothing else. The queue is as
    // long as the system allows: many starts at once (a file manager opens
    // one per file) wait there rather than being refused.
    struct stat existing;
    if (::lstat(path.c_str(), &existing) == 0 && S_ISSOCK(existing.st_mode))
        ::unlink(path.c_str());
    if (::bind(fd.get(), reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0 ||
        ::chmod(path.c_str(), 0600) != 0 || ::listen(fd.get(), SOMAXCONN) != 0) {
        const int error = errno;
        fd.reset();
        errno = error;
    }
    return fd;
}

OrvikUniqueFd AcceptLocalConnection(int listening_fd)
{
    for (;;) {
        const int fd = ::accept4(listening_fd, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
        if (fd >= 0 || errno != EINTR)
            return OrvikUniqueFd(fd);
    }
}

OrvikUniqueFd ConnectToLocalSocket(const std::string& path)
{
    // Not blocking: a listener whose queue is full must not hold us.
    sockaddr_un address;
    OrvikUniqueFd fd = NewLocalSocket(path, &address);
    if (!fd.valid())
        return fd;
    int result;
    do {
        result = ::connect(fd.get(), reinterpret_cast<const sockaddr*>(&address), sizeof address);
    } while (result != 0 && errno == EINTR);
    if (result != 0) {
        const int error = errno;
        fd.reset();
        errno = error;
    }
    return fd;
}

bool SendAllBefore(int fd, const std::string& bytes, OrvikDeadline deadline)
{
    std::size_t sent = 0;
    while (sent < bytes.size()) {
        const ssize_t count =
            ::send(fd, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL | MSG_DONTWAIT);
        if (count > 0) {
            sent += static_cast<std::size_t>(count);
            continue;
        }
        if (count < 0 && errno == EINTR)
            continue;
        if (count < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            if (!WaitFor(fd, POLLOUT, deadline))
                return false;
            continue;
        }
        return false;
    }
    return true;
}

OrvikReceived ReceiveBefore(int fd, std::string* out, std::size_t max_bytes, OrvikDeadline deadline)
{
    for (;;) {
        const OrvikReceived got = ReceiveAvailable(fd, out, max_bytes);
        if (got != OrvikReceived::Nothing)
            return got;
        if (!WaitFor(fd, POLLIN, deadline))
            return OrvikReceived::Failed;
    }
}

OrvikReceived ReceiveAvailable(int fd, std::string* out, std::size_t max_bytes)
{
    out->resize(max_bytes);
    for (;;) {
        const ssize_t count = ::recv(fd, out->data(), max_bytes, MSG_DONTWAIT);
        if (count > 0) {
            out->resize(static_cast<std::size_t>(count));
            return OrvikReceived::Bytes;
        }
        if (count < 0 && errno == EINTR)
            continue;
        out->clear();
        if (count == 0)
            return OrvikReceived::End;
        if (errno == EAGAIN || errno == EWOULDBLOCK)
            return OrvikReceived::Nothing;
        return OrvikReceived::Failed;
    }
}

bool SendNow(int fd, const std::string& bytes)
{
    for (;;) {
        const ssize_t count = ::send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
        if (count < 0 && errno == EINTR)
            continue;
        return count == static_cast<ssize_t>(bytes.size());
    }
}

bool IsPeerSameUser(int fd)
{
    struct ucred peer {};
    socklen_t length = sizeof(peer);
    return ::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &peer, &length) == 0 &&
           length == sizeof(peer) && peer.uid == ::getuid();
}
