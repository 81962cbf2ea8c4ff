// The one owner of a file descriptor: reset() closes it only when set.
#pragma once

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
