#include "platform/instance_lock.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace {

const char kStarting = 'S';
const char kServing = 'R';

OrvikUniqueFd OpenLockFile(const std::string& path, int flags)
{
    for (;;) {
        const int fd = ::open(path.c_str(), flags | O_CLOEXEC | O_NOFOLLOW, 0600);
        if (fd >= 0 || errno != EINTR)
            return OrvikUniqueFd(fd);
    }
}

// Tries the lock without waiting; EINTR is tried again.
bool TryLock(int fd, int operation)
{
    for (;;) {
        if (::flock(fd, operation | LOCK_NB) == 0)
            return true;
        if (errno != EINTR)
            return false;
    }
}

void WriteState(int fd, char state)
{
    // One byte at the start: a reader sees the old byte or the new one.
    while (::pwrite(fd, &state, 1, 0) < 0 && errno == EINTR) {
    }
}

} // namespace

bool OrvikInstanceLock::Take(const std::string& path)
{
    m_fd.reset();
    OrvikUniqueFd fd = OpenLockFile(path, O_RDWR | O_CREAT);
    if (!fd.valid())
        return false;
    if (!TryLock(fd.get(), LOCK_EX))
        return false;
    // What a dead holder left (a state, or an older build's process number)
    // says nothing now.
    while (::ftruncate(fd.get(), 0) < 0 && errno == EINTR) {
    }
    // The state byte, then the holder's process number.
    char content[32];
    const int length =
        std::snprintf(content, sizeof content, "%c%ld\n", kStarting, static_cast<long>(::getpid()));
    while (::pwrite(fd.get(), content, static_cast<std::size_t>(length), 0) < 0 && errno == EINTR) {
    }
    m_fd = std::move(fd);
    return true;
}

void OrvikInstanceLock::MarkServing()
{
    if (m_fd.valid())
        WriteState(m_fd.get(), kServing);
}

OrvikLockState OrvikInstanceLock::StateAt(const std::string& path)
{
    OrvikUniqueFd fd = OpenLockFile(path, O_RDONLY);
    if (!fd.valid())
        return OrvikLockState::Free;
    // A shared lock is granted only while nobody holds the lock: taken, the
    // holder is gone, and it goes again at once.
    if (TryLock(fd.get(), LOCK_SH)) {
        ::flock(fd.get(), LOCK_UN);
        return OrvikLockState::Free;
    }
    char state = 0;
    while (::pread(fd.get(), &state, 1, 0) < 0 && errno == EINTR) {
    }
    return state == kServing ? OrvikLockState::Serving : OrvikLockState::Starting;
}

bool OrvikInstanceLock::HolderStoppedAt(const std::string& path)
{
    OrvikUniqueFd fd = OpenLockFile(path, O_RDONLY);
    std::string content;
    if (!fd.valid() || ReadToEnd(fd.get(), content) != 0 || content.size() < 2)
        return false;
    const long pid = std::strtol(content.c_str() + 1, nullptr, 10);
    if (pid <= 0)
        return false;
    std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
    std::string stat;
    if (!std::getline(in, stat))
        return false;
    // The state follows the name, which is in parentheses and may hold any.
    const std::size_t close = stat.rfind(')');
    return close != std::string::npos && close + 2 < stat.size() &&
           (stat[close + 2] == 'T' || stat[close + 2] == 't');
}
