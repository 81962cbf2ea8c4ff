// The one owner of a file descriptor: reset() closes it only when set.
#pragma once

#include <cerrno>
#include <string>

#include <unistd.h>

class OrvikUniqueFd {
public:
    OrvikUniqueFd() = default;
    explicit OrvikUniqueFd(int fd) : m_fd(fd) {}
    ~OrvikUniqueFd() { reset(); }
    OrvikUniqueFd(const OrvikUniqueFd&) = delete;
    OrvikUniqueFd& operator=(const OrvikUniqueFd&) = delete;
    OrvikUniqueFd(OrvikUniqueFd&& other) noexcept : m_fd(other.release()) {}
    OrvikUniqueFd& operator=(OrvikUniqueFd&& other) noexcept
    {
        if (this != &other)
            reset(other.release());
        return *this;
    }

    int get() const { return m_fd; }
    bool valid() const { return m_fd >= 0; }
    int release()
    {
        const int fd = m_fd;
        m_fd = -1;
        return fd;
    }
    void reset(int fd = -1)
    {
        if (m_fd >= 0)
            ::close(m_fd);
        m_fd = fd;
    }

private:
    int m_fd = -1;
};

// Appends what the descriptor gives until its end: 0, or the errno of the
// read that failed (what came before it stays appended).
inline int ReadToEnd(int fd, std::string& bytes)
{
    char buffer[65536];
    for (;;) {
        const ssize_t got = ::read(fd, buffer, sizeof buffer);
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0)
            return errno;
        if (got == 0)
            return 0;
        bytes.append(buffer, static_cast<std::size_t>(got));
    }
}
