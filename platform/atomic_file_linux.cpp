#include "platform/atomic_file.h"

#include "platform/paths.h"

#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <random>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

namespace {

std::atomic<long long> g_fail_after_bytes{-1};

class OrvikFd {
public:
    explicit OrvikFd(int fd = -1) : m_fd(fd) {}
    OrvikFd(const OrvikFd&) = delete;
    OrvikFd& operator=(const OrvikFd&) = delete;
    ~OrvikFd() { reset(); }

    int get() const { return m_fd; }
    bool valid() const { return m_fd >= 0; }
    void reset(int fd = -1)
    {
        if (m_fd >= 0)
            ::close(m_fd);
        m_fd = fd;
    }
    // Closes and reports the result: NFS and full disks report late errors here.
    bool close()
    {
        const int fd = m_fd;
        m_fd = -1;
        return fd < 0 || ::close(fd) == 0;
    }

private:
    int m_fd;
};

// Removes the temporary file unless the rename has consumed it.
class OrvikTempFileGuard {
public:
    OrvikTempFileGuard() = default;
    OrvikTempFileGuard(const OrvikTempFileGuard&) = delete;
    OrvikTempFileGuard& operator=(const OrvikTempFileGuard&) = delete;
    ~OrvikTempFileGuard()
    {
        if (!m_path.empty())
            ::unlink(m_path.c_str());
    }
    void Set(std::string path) { m_path = std::move(path); }
    void Release() { m_path.clear(); }

private:
    std::string m_path;
};

bool Fail(std::string* error, const std::string& path, const std::string& reason)
{
    if (error)
        *error = "Could not write \"" + path + "\": " + reason;
    return false;
}

bool FailErrno(std::string* error, const std::string& path, int err)
{
    return Fail(error, path, std::strerror(err));
}

// 0 on success, else the errno of the failing write.
int WriteAll(int fd, std::string_view bytes)
{
    const long long limit = g_fail_after_bytes.load();
    const bool disk_full = limit >= 0 && static_cast<unsigned long long>(limit) < bytes.size();
    if (disk_full)
        bytes = bytes.substr(0, static_cast<std::size_t>(limit));
    while (!bytes.empty()) {
        const ssize_t put = ::write(fd, bytes.data(), bytes.size());
        if (put < 0 && errno == EINTR)
            continue;
        if (put < 0)
            return errno;
        if (put == 0)
            return EIO;
        bytes.remove_prefix(static_cast<std::size_t>(put));
    }
    return disk_full ? ENOSPC : 0;
}

// Best effort: only root may give a file away, but its group may still be kept.
bool KeepOwner(int fd, const struct stat& info)
{
    if (info.st_uid == ::geteuid() && info.st_gid == ::getegid())
        return true;
    return ::fchown(fd, info.st_uid, info.st_gid) == 0 ||
           ::fchown(fd, static_cast<uid_t>(-1), info.st_gid) == 0;
}

std::string RandomSuffix()
{
    static constexpr char kChars[] =
        "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    thread_local std::mt19937 engine{std::random_device{}()};
    std::uniform_int_distribution<std::size_t> pick(0, sizeof kChars - 2);
    std::string suffix(8, ' ');
    for (char& c : suffix)
        c = kChars[pick(engine)];
    return suffix;
}

} // namespace

void SetAtomicWriteFailureForTests(long long after_bytes)
{
    g_fail_after_bytes.store(after_bytes < 0 ? -1 : after_bytes);
}

bool WriteFileAtomically(const std::string& path, std::string_view bytes, std::string* error)
{
    std::string target = path;
    struct stat info {};
    // A link stays a link: the file it points to is replaced.
    if (::lstat(path.c_str(), &info) == 0 && S_ISLNK(info.st_mode)) {
        if (char* real = ::realpath(path.c_str(), nullptr)) {
            target = real;
            std::free(real);
        } else {
            // A link to a file not made yet: the write makes that file.
            target = std::string(FollowLinks(wxString(path.c_str(), *wxConvFileName)).fn_str());
        }
    }
    const bool exists = ::stat(target.c_str(), &info) == 0;
    if (exists && !S_ISREG(info.st_mode))
        return Fail(error, path, "not a regular file");
    // A file this user may not write is not replaced behind its back.
    if (exists && ::faccessat(AT_FDCWD, target.c_str(), W_OK, AT_EACCESS) != 0)
        return FailErrno(error, path, errno);

    const std::size_t slash = target.rfind('/');
    const std::string folder = target.substr(0, slash + 1);
    const std::string name = target.substr(slash + 1);
    if (name.empty())
        return Fail(error, path, "no file name");

    OrvikTempFileGuard temp_guard;
    std::string temp;
    OrvikFd fd;
    for (int attempt = 0; attempt < 100 && !fd.valid(); ++attempt) {
        temp = folder + "." + name + ".tmp-" + RandomSuffix();
        // Not mkstemp: its 0600 would hide the umask (and a folder's default
        // ACL) that a newly created file should get.
        const int raw = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (raw < 0 && errno != EEXIST)
            return FailErrno(error, path, errno);
        fd.reset(raw);
    }
    if (!fd.valid())
        return FailErrno(error, path, EEXIST);
    temp_guard.Set(temp);

    if (exists) {
        // Before the chmod: a change of owner clears set-id bits.
        KeepOwner(fd.get(), info);
        if (::fchmod(fd.get(), info.st_mode & 07777) != 0)
            return FailErrno(error, path, errno);
    }
    if (const int err = WriteAll(fd.get(), bytes); err != 0)
        return FailErrno(error, path, err);
    // Some file systems cannot sync at all; their data is as safe as it gets.
    if (::fsync(fd.get()) != 0 && errno != EINVAL)
        return FailErrno(error, path, errno);
    if (!fd.close())
        return FailErrno(error, path, errno);
    if (::rename(temp.c_str(), target.c_str()) != 0)
        return FailErrno(error, path, errno);
    temp_guard.Release();

    // The rename itself reaches the disk with the folder.
    OrvikFd dir(::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (dir.valid())
        ::fsync(dir.get());
    return true;
}
