#include "platform/atomic_file.h"

#include "platform/folders.h"
#include "platform/paths.h"
#include "platform/unique_fd.h"

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <random>
#include <string>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>
#include <utility>
#include <vector>

namespace {

std::atomic<long long> g_fail_after_bytes{-1};
std::atomic<void (*)()> g_pause{nullptr};

// Closes and reports the result: NFS and full disks report late errors here.
bool CloseChecked(OrvikUniqueFd& fd)
{
    const int raw = fd.release();
    return raw < 0 || ::close(raw) == 0;
}

// Removes a file it names unless released.
class OrvikFileRemover {
public:
    OrvikFileRemover() = default;
    OrvikFileRemover(const OrvikFileRemover&) = delete;
    OrvikFileRemover& operator=(const OrvikFileRemover&) = delete;
    ~OrvikFileRemover()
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

// Writes the content of one file from its start, counting what it stored for
// the full-disk seam. `failure` keeps the errno of the first failed write.
class OrvikContentWriter {
public:
    explicit OrvikContentWriter(int fd, long long limit = g_fail_after_bytes.load())
        : m_fd(fd), m_limit(limit)
    {
    }

    bool Write(std::string_view bytes)
    {
        bool disk_full = false;
        if (m_limit >= 0 && m_written + bytes.size() > static_cast<unsigned long long>(m_limit)) {
            bytes = bytes.substr(0, static_cast<std::size_t>(m_limit - m_written));
            disk_full = true;
        }
        while (!bytes.empty()) {
            const ssize_t put = ::write(m_fd, bytes.data(), bytes.size());
            if (put < 0 && errno == EINTR)
                continue;
            if (put <= 0)
                return Stop(put < 0 ? errno : EIO);
            bytes.remove_prefix(static_cast<std::size_t>(put));
            m_written += static_cast<unsigned long long>(put);
        }
        return disk_full ? Stop(ENOSPC) : true;
    }

    unsigned long long Written() const { return m_written; }
    int Failure() const { return m_failure; }

private:
    bool Stop(int err)
    {
        m_failure = err;
        return false;
    }

    int m_fd;
    long long m_limit;
    unsigned long long m_written = 0;
    int m_failure = 0;
};

// Hands the source's bytes to the file; the errno of the failure, EIO when
// the source itself failed, 0 when all went well.
int WriteContent(int fd, const OrvikByteSource& source)
{
    OrvikContentWriter writer(fd);
    bool paused = false;
    const bool ok = source([&](std::string_view piece) {
        if (!writer.Write(piece))
            return false;
        if (!paused && !piece.empty()) {
            paused = true;
            if (void (*pause)() = g_pause.load())
                pause();
        }
        return true;
    });
    if (ok)
        return 0;
    return writer.Failure() != 0 ? writer.Failure() : EIO;
}

// Best effort: only root may give a file away, but its group may still be kept.
bool KeepOwner(int fd, const struct stat& info)
{
    if (info.st_uid == ::geteuid() && info.st_gid == ::getegid())
        return true;
    return ::fchown(fd, info.st_uid, info.st_gid) == 0 ||
           ::fchown(fd, static_cast<uid_t>(-1), info.st_gid) == 0;
}

// Every extended attribute of the old file on the new one: user attributes,
// ACLs (system.posix_acl_*) and security labels alike. Best effort, as a
// file system without them, or a label this user may not set, must not stop
// the save.
void CopyExtendedAttributes(const std::string& from, int to)
{
    std::vector<char> names;
    for (int attempt = 0; attempt < 3; ++attempt) {
        const ssize_t size = ::listxattr(from.c_str(), nullptr, 0);
        if (size <= 0)
            return;
        names.resize(static_cast<std::size_t>(size));
        const ssize_t got = ::listxattr(from.c_str(), names.data(), names.size());
        if (got >= 0) {
            names.resize(static_cast<std::size_t>(got));
            break;
        }
        if (errno != ERANGE)
            return;
        names.clear();
    }
    std::vector<char> value;
    for (std::size_t at = 0; at < names.size(); at += std::strlen(names.data() + at) + 1) {
        const char* name = names.data() + at;
        const ssize_t size = ::getxattr(from.c_str(), name, nullptr, 0);
        if (size < 0)
            continue;
        value.resize(static_cast<std::size_t>(size));
        const ssize_t got = ::getxattr(from.c_str(), name, value.data(), value.size());
        if (got >= 0)
            ::fsetxattr(to, name, value.data(), static_cast<std::size_t>(got), 0);
    }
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

// ".<name>.tmp-": what every temporary file for the name starts with; the
// writer's process id and a random part follow.
std::string TemporaryPrefix(const std::string& name)
{
    return "." + name + ".tmp-";
}

// The process id in a temporary file's name; 0 when the name is none of ours.
pid_t WriterOf(const std::string& entry, const std::string& prefix)
{
    if (entry.compare(0, prefix.size(), prefix) != 0)
        return 0;
    std::size_t at = prefix.size();
    long long pid = 0;
    while (at < entry.size() && entry[at] >= '0' && entry[at] <= '9' && pid < (1LL << 31))
        pid = pid * 10 + (entry[at++] - '0');
    if (at == prefix.size() || at >= entry.size() || entry[at] != '-' || pid <= 0 ||
        pid >= (1LL << 31))
        return 0;
    return static_cast<pid_t>(pid);
}

// Removes what a write of the same file left when its process was killed:
// only this user's files, and only those whose writer is gone.
void RemoveLeftovers(const std::string& folder, const std::string& name)
{
    DIR* dir = ::opendir(folder.empty() ? "." : folder.c_str());
    if (!dir)
        return;
    const std::string prefix = TemporaryPrefix(name);
    while (const dirent* entry = ::readdir(dir)) {
        const pid_t writer = WriterOf(entry->d_name, prefix);
        if (writer == 0 || writer == ::getpid())
            continue;
        if (::kill(writer, 0) == 0 || errno != ESRCH)
            continue;
        struct stat info {};
        if (::fstatat(::dirfd(dir), entry->d_name, &info, AT_SYMLINK_NOFOLLOW) == 0 &&
            S_ISREG(info.st_mode) && info.st_uid == ::geteuid())
            ::unlinkat(::dirfd(dir), entry->d_name, 0);
    }
    ::closedir(dir);
}

// Copies the whole of one open file to another, from the start of each.
bool CopyContent(int from, OrvikContentWriter& to)
{
    std::vector<char> buffer(256 * 1024);
    for (off_t at = 0;;) {
        const ssize_t got = ::pread(from, buffer.data(), buffer.size(), at);
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0)
            return false;
        if (got == 0)
            return true;
        if (!to.Write(std::string_view(buffer.data(), static_cast<std::size_t>(got))))
            return false;
        at += got;
    }
}

// A copy of the old content in the user's own data folder, readable by this
// user only; "" with `err` set when it cannot be made.
std::string KeepOldContent(int from, const std::string& name, int* err)
{
    const wxString data = AppDataFolder();
    const std::string folder =
        data.empty() ? std::string() : std::string(data.fn_str()) + "/Orvik Lum/backups";
    if (folder.empty() || !EnsurePrivateFolder(wxString(folder.c_str(), *wxConvFileName))) {
        *err = ENOENT;
        return std::string();
    }
    for (int attempt = 0; attempt < 100; ++attempt) {
        const std::string path =
            folder + "/" + name + "." + std::to_string(::getpid()) + "-" + RandomSuffix();
        OrvikUniqueFd fd(::open(path.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0600));
        if (!fd.valid() && errno == EEXIST)
            continue;
        if (!fd.valid()) {
            *err = errno;
            return std::string();
        }
        // Not limited by the full-disk seam: this disk is not the target's.
        OrvikContentWriter writer(fd.get(), -1);
        const bool copied = CopyContent(from, writer);
        if (!copied || ::fsync(fd.get()) != 0 || !CloseChecked(fd)) {
            *err = writer.Failure() != 0 ? writer.Failure() : errno;
            ::unlink(path.c_str());
            return std::string();
        }
        return path;
    }
    *err = EEXIST;
    return std::string();
}

// Truncates at the end of what was written and flushes; 0 or the errno.
int Finish(int fd, const OrvikContentWriter& writer)
{
    if (::ftruncate(fd, static_cast<off_t>(writer.Written())) != 0)
        return errno;
    if (::fsync(fd) != 0 && errno != EINVAL)
        return errno;
    return 0;
}

// Writes the file where it is: every hard link keeps seeing it, and a folder
// that lets this user write the file but not create one is no obstacle.
bool WriteInPlace(const std::string& path, const std::string& target, const OrvikByteSource& source,
                  std::string* error)
{
    OrvikUniqueFd fd(::open(target.c_str(), O_RDWR | O_CLOEXEC | O_NOCTTY));
    if (!fd.valid())
        return FailErrno(error, path, errno);
    const std::string name = target.substr(target.rfind('/') + 1);
    int err = 0;
    const std::string kept = KeepOldContent(fd.get(), name, &err);
    if (kept.empty())
        return Fail(error, path,
                    std::string("no copy of its old content could be kept before writing it "
                                "in place: ") +
                        std::strerror(err));
    OrvikFileRemover remove_kept;
    remove_kept.Set(kept);

    if (::lseek(fd.get(), 0, SEEK_SET) == 0) {
        OrvikContentWriter writer(fd.get());
        const bool written =
            source([&writer](std::string_view piece) { return writer.Write(piece); });
        err = written ? Finish(fd.get(), writer) : (writer.Failure() ? writer.Failure() : EIO);
    } else {
        err = errno;
    }
    if (err == 0)
        return true;

    // Back to the old content; a file still half new is kept in the copy.
    const std::string reason = std::string(std::strerror(err)) + " (written in place)";
    OrvikUniqueFd old(::open(kept.c_str(), O_RDONLY | O_CLOEXEC));
    OrvikContentWriter restore(fd.get());
    if (old.valid() && ::lseek(fd.get(), 0, SEEK_SET) == 0 && CopyContent(old.get(), restore) &&
        Finish(fd.get(), restore) == 0)
        return Fail(error, path, reason + "; its old content was put back");
    remove_kept.Release();
    return Fail(error, path, reason + "; its old content is in \"" + kept + "\"");
}

} // namespace

void SetAtomicWriteFailureForTests(long long after_bytes)
{
    g_fail_after_bytes.store(after_bytes < 0 ? -1 : after_bytes);
}

void SetAtomicWritePauseForTests(void (*pause)())
{
    g_pause.store(pause);
}

bool WriteFileAtomically(const std::string& path, std::string_view bytes, std::string* error)
{
    return WriteFileAtomically(
        path, [bytes](const OrvikByteSink& sink) { return bytes.empty() || sink(bytes); }, error);
}

bool WriteFileAtomically(const std::string& path, const OrvikByteSource& source, std::string* error)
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

    // A new inode would part the names: the others would keep the old text.
    if (exists && info.st_nlink > 1)
        return WriteInPlace(path, target, source, error);

    RemoveLeftovers(folder, name);
    OrvikFileRemover temp_remover;
    std::string temp;
    OrvikUniqueFd fd;
    const std::string prefix = folder + TemporaryPrefix(name) + std::to_string(::getpid()) + "-";
    for (int attempt = 0; attempt < 100 && !fd.valid(); ++attempt) {
        temp = prefix + RandomSuffix();
        // Only the owner may look in before it has the old file's mode. A new
        // file is made with the umask (and the folder's default ACL) it is
        // to keep: not mkstemp, whose 0600 would hide them.
        const int raw =
            ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, exists ? 0600 : 0666);
        if (raw < 0 && exists && (errno == EACCES || errno == EPERM))
            return WriteInPlace(path, target, source, error);
        if (raw < 0 && errno != EEXIST)
            return FailErrno(error, path, errno);
        fd.reset(raw);
    }
    if (!fd.valid())
        return FailErrno(error, path, EEXIST);
    temp_remover.Set(temp);

    if (const int err = WriteContent(fd.get(), source); err != 0)
        return FailErrno(error, path, err);
    if (exists) {
        // Owner first (a change of owner clears set-id bits), then the
        // attributes (an ACL sets group bits), then the mode itself.
        KeepOwner(fd.get(), info);
        CopyExtendedAttributes(target, fd.get());
        if (::fchmod(fd.get(), info.st_mode & 07777) != 0)
            return FailErrno(error, path, errno);
    }
    // Some file systems cannot sync at all; their data is as safe as it gets.
    if (::fsync(fd.get()) != 0 && errno != EINVAL)
        return FailErrno(error, path, errno);
    if (!CloseChecked(fd))
        return FailErrno(error, path, errno);
    if (::rename(temp.c_str(), target.c_str()) != 0)
        return FailErrno(error, path, errno);
    temp_remover.Release();

    // The rename itself reaches the disk with the folder.
    OrvikUniqueFd dir(
        ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (dir.valid())
        ::fsync(dir.get());
    return true;
}
