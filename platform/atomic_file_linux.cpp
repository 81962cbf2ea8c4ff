#include "platform/atomic_file.h"

#include "platform/folders.h"
#include "platform/paths.h"
#include "platform/unique_fd.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <dirent.h>
#include <fcntl.h>
#include <functional>
#include <future>
#include <mutex>
#include <optional>
#include <random>
#include <string>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>
#include <utility>
#include <vector>

namespace {

std::atomic<long long> g_fail_after_bytes{-1};
std::atomic<int> g_fail_errno{ENOSPC};
std::atomic<void (*)()> g_pause{nullptr};
std::atomic<OrvikWritePausePoint> g_pause_at{OrvikWritePausePoint::NewContent};

// Calls the test's pause once, after the first piece stored at its point.
class OrvikPauseOnce {
public:
    explicit OrvikPauseOnce(OrvikWritePausePoint point) : m_point(point) {}
    void AfterPiece(std::size_t size)
    {
        if (m_done || size == 0)
            return;
        m_done = true;
        void (*pause)() = g_pause.load();
        if (pause && g_pause_at.load() == m_point)
            pause();
    }

private:
    OrvikWritePausePoint m_point;
    bool m_done = false;
};

// Closes and reports the result: NFS and full disks report late errors here.
bool CloseChecked(OrvikUniqueFd& fd)
{
    const int raw = fd.release();
    return raw < 0 || ::close(raw) == 0;
}

// fsync: 0, also where the file system cannot sync at all (its data is as
// safe as it gets), or the errno. With a turn, the flush runs on a thread of
// its own and this thread calls the turn every few milliseconds until it is
// done: a disk that takes its time keeps no event loop waiting.
int FlushToDisk(int fd, const OrvikFlushTurn& turn)
{
    const auto flush = [fd] { return ::fsync(fd) == 0 || errno == EINVAL ? 0 : errno; };
    if (!turn)
        return flush();
    std::future<int> flushed = std::async(std::launch::async, flush);
    while (flushed.wait_for(std::chrono::milliseconds(10)) != std::future_status::ready)
        turn();
    return flushed.get();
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
        StartWriteBack();
        return disk_full ? Stop(g_fail_errno.load()) : true;
    }

    unsigned long long Written() const { return m_written; }
    int Failure() const { return m_failure; }

private:
    bool Stop(int err)
    {
        m_failure = err;
        return false;
    }

    // Sends what a large file got so far on its way to the disk without
    // waiting for it: the flush at the end, which does wait, then has little
    // left to do, and a program writing a large export does not stop there.
    void StartWriteBack()
    {
        constexpr unsigned long long kStep = 8 << 20;
        if (m_written - m_sent < kStep)
            return;
        ::sync_file_range(m_fd, static_cast<off_t>(m_sent), static_cast<off_t>(m_written - m_sent),
                          SYNC_FILE_RANGE_WRITE);
        m_sent = m_written;
    }

    int m_fd;
    long long m_limit;
    unsigned long long m_written = 0;
    unsigned long long m_sent = 0;
    int m_failure = 0;
};

// Hands the source's bytes to the file; the errno of the failure, EIO when
// the source itself failed, 0 when all went well.
int WriteContent(OrvikContentWriter& writer, const OrvikByteSource& source)
{
    OrvikPauseOnce pause(OrvikWritePausePoint::NewContent);
    const bool ok = source([&](std::string_view piece) {
        if (!writer.Write(piece))
            return false;
        pause.AfterPiece(piece.size());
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

// The names in a folder that look like our temporary files, read again only
// when the folder has changed since: opening many files of one folder reads
// it once, not once for each file. A listing taken within the file system's
// clock step of the folder's last change may miss a change in that same
// step, so such a listing is not kept.
std::vector<std::string> TemporaryNamesIn(const std::string& folder)
{
    struct Listing {
        std::string folder;
        dev_t device = 0;
        ino_t inode = 0;
        timespec changed{};
        std::vector<std::string> names;
    };
    static std::mutex lock;
    static std::optional<Listing> kept;

    const std::string where = folder.empty() ? "." : folder;
    struct stat info {};
    if (::stat(where.c_str(), &info) != 0)
        return {};
    const std::lock_guard<std::mutex> hold(lock);
    if (kept && kept->folder == where && kept->device == info.st_dev &&
        kept->inode == info.st_ino && kept->changed.tv_sec == info.st_mtim.tv_sec &&
        kept->changed.tv_nsec == info.st_mtim.tv_nsec)
        return kept->names;

    DIR* dir = ::opendir(where.c_str());
    if (!dir)
        return {};
    Listing listing{where, info.st_dev, info.st_ino, info.st_mtim, {}};
    while (const dirent* entry = ::readdir(dir)) {
        if (entry->d_name[0] == '.' && std::strstr(entry->d_name, ".tmp-"))
            listing.names.emplace_back(entry->d_name);
    }
    ::closedir(dir);
    timespec now{};
    ::clock_gettime(CLOCK_REALTIME, &now);
    const auto nanoseconds = [](const timespec& t) {
        return std::int64_t{t.tv_sec} * 1000000000 + t.tv_nsec;
    };
    constexpr std::int64_t kClockStep = 50'000'000;
    std::vector<std::string> names = listing.names;
    if (nanoseconds(now) - nanoseconds(info.st_mtim) > kClockStep)
        kept = std::move(listing);
    else
        kept.reset();
    return names;
}

// Removes what a write of the same file left when its process was killed:
// only this user's files, and only those whose writer is gone.
void RemoveLeftovers(const std::string& folder, const std::string& name)
{
    const std::string prefix = TemporaryPrefix(name);
    for (const std::string& entry : TemporaryNamesIn(folder)) {
        const pid_t writer = WriterOf(entry, prefix);
        if (writer == 0 || writer == ::getpid())
            continue;
        if (::kill(writer, 0) == 0 || errno != ESRCH)
            continue;
        const std::string path = (folder.empty() ? std::string() : folder) + entry;
        struct stat info {};
        if (::lstat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode) &&
            info.st_uid == ::geteuid())
            ::unlink(path.c_str());
    }
}

// Copies the whole of one open file to another, from the start of each.
bool CopyContent(int from, OrvikContentWriter& to, OrvikPauseOnce* pause = nullptr)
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
        if (pause)
            pause->AfterPiece(static_cast<std::size_t>(got));
        at += got;
    }
}

// Flushes a folder's entries: a new or renamed name reaches the disk.
void SyncFolder(const std::string& folder, const OrvikFlushTurn& turn = {})
{
    OrvikUniqueFd dir(
        ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (dir.valid())
        FlushToDisk(dir.get(), turn);
}

// The file's absolute path with every link resolved; "" when it is gone.
std::string RealPath(const std::string& path)
{
    char* real = ::realpath(path.c_str(), nullptr);
    if (!real)
        return std::string();
    std::string result(real);
    std::free(real);
    return result;
}

// Where writes in place keep the old content of their files; "" when the
// user has no data folder.
std::string BackupFolder()
{
    const wxString data = AppDataFolder();
    return data.empty() ? std::string() : std::string(data.fn_str()) + "/Orvik Lum/backups";
}

// Beside each backup, once its copy is whole, a marker names the file that
// is about to be written in place: the file's path and a line feed. A backup
// without a whole marker is a copy that never finished (or whose write never
// began) and is never trusted.
constexpr std::string_view kMarkerSuffix = ".target";

std::string MarkerOf(const std::string& backup)
{
    return backup + std::string(kMarkerSuffix);
}

// Marker first: while it exists, its backup must too.
void RemoveBackup(const std::string& backup)
{
    ::unlink(MarkerOf(backup).c_str());
    ::unlink(backup.c_str());
}

// Records the write before it starts; on disk before the file's first byte
// changes.
bool WriteMarker(const std::string& backup, const std::string& target, int* err)
{
    const std::string marker = MarkerOf(backup);
    OrvikUniqueFd fd(::open(marker.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600));
    if (!fd.valid()) {
        *err = errno;
        return false;
    }
    OrvikContentWriter writer(fd.get(), -1);
    if (!writer.Write(target + "\n") || ::fsync(fd.get()) != 0 || !CloseChecked(fd)) {
        *err = writer.Failure() != 0 ? writer.Failure() : errno;
        ::unlink(marker.c_str());
        return false;
    }
    SyncFolder(backup.substr(0, backup.rfind('/')));
    return true;
}

// The target a whole marker names; "" for a marker cut short or missing.
std::string ReadMarker(const std::string& marker)
{
    OrvikUniqueFd fd(::open(marker.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW));
    if (!fd.valid())
        return std::string();
    std::string text;
    char buffer[4096];
    for (;;) {
        const ssize_t got = ::read(fd.get(), buffer, sizeof buffer);
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
            break;
        text.append(buffer, static_cast<std::size_t>(got));
        if (text.size() > 64 * 1024)
            return std::string();
    }
    if (text.size() < 2 || text.back() != '\n' || text.find('\n') != text.size() - 1 ||
        text[0] != '/')
        return std::string();
    text.pop_back();
    return text;
}

// Whether two files hold the same bytes.
bool SameContent(const std::string& a, const std::string& b)
{
    OrvikUniqueFd fa(::open(a.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK));
    OrvikUniqueFd fb(::open(b.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK));
    struct stat sa {};
    struct stat sb {};
    if (!fa.valid() || !fb.valid() || ::fstat(fa.get(), &sa) != 0 || ::fstat(fb.get(), &sb) != 0 ||
        !S_ISREG(sa.st_mode) || !S_ISREG(sb.st_mode) || sa.st_size != sb.st_size)
        return false;
    std::vector<char> left(256 * 1024);
    std::vector<char> right(left.size());
    for (off_t at = 0; at < sa.st_size;) {
        const ssize_t got = ::pread(fa.get(), left.data(), left.size(), at);
        if (got <= 0 || ::pread(fb.get(), right.data(), static_cast<std::size_t>(got), at) != got ||
            std::memcmp(left.data(), right.data(), static_cast<std::size_t>(got)) != 0)
            return false;
        at += got;
    }
    return true;
}

// The writer's process id in a backup's name ("<name>.<pid>-<8 letters>");
// 0 when the name is none of ours.
pid_t BackupWriter(const std::string& entry)
{
    if (entry.size() < 12 || entry[entry.size() - 9] != '-')
        return 0;
    const std::size_t dot = entry.rfind('.', entry.size() - 9);
    return dot == std::string::npos ? 0 : WriterOf(entry, entry.substr(0, dot + 1));
}

// Whether two paths name one file: the same path, or links to one inode.
bool SameFile(const std::string& a, const std::string& b)
{
    struct stat info_a {};
    struct stat info_b {};
    return a == b || (::stat(a.c_str(), &info_a) == 0 && ::stat(b.c_str(), &info_b) == 0 &&
                      info_a.st_dev == info_b.st_dev && info_a.st_ino == info_b.st_ino);
}

bool WriterGone(pid_t writer)
{
    return writer != ::getpid() && ::kill(writer, 0) != 0 && errno == ESRCH;
}

struct OrvikCutSave {
    std::string backup;
    std::string target;
};

// The backups of writers that are gone and whose file may be cut, after
// removing those nothing needs any more: a copy never marked, one whose
// file holds it whole again, and those of `saved`, a file just written
// whole.
std::vector<OrvikCutSave> SweepBackups(const std::string& saved = std::string())
{
    std::vector<OrvikCutSave> cut;
    const std::string folder = BackupFolder();
    DIR* dir = folder.empty() ? nullptr : ::opendir(folder.c_str());
    if (!dir)
        return cut;
    std::vector<std::string> names;
    while (const dirent* entry = ::readdir(dir))
        names.emplace_back(entry->d_name);
    ::closedir(dir);
    for (const std::string& name : names) {
        const bool is_marker = name.size() > kMarkerSuffix.size() &&
                               name.compare(name.size() - kMarkerSuffix.size(),
                                            kMarkerSuffix.size(), kMarkerSuffix) == 0;
        const std::string backup =
            folder + "/" + (is_marker ? name.substr(0, name.size() - kMarkerSuffix.size()) : name);
        const pid_t writer = BackupWriter(backup.substr(folder.size() + 1));
        if (writer == 0 || !WriterGone(writer))
            continue;
        struct stat info {};
        if (::lstat(backup.c_str(), &info) != 0) {
            // A marker left after its backup went.
            if (is_marker && errno == ENOENT)
                ::unlink((folder + "/" + name).c_str());
            continue;
        }
        if (is_marker || !S_ISREG(info.st_mode) || info.st_uid != ::geteuid())
            continue;
        const std::string target = ReadMarker(MarkerOf(backup));
        if (target.empty() || (!saved.empty() && SameFile(target, saved)) ||
            SameContent(backup, target))
            RemoveBackup(backup);
        else
            cut.push_back({backup, target});
    }
    return cut;
}

// A copy of the old content in the user's own data folder, readable by this
// user only; "" with `err` set when it cannot be made. A copy that fails
// half-way is removed; one cut by a kill is never marked.
std::string KeepOldContent(int from, const std::string& name, int* err)
{
    const std::string folder = BackupFolder();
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
        OrvikPauseOnce pause(OrvikWritePausePoint::OldContentCopy);
        const bool copied = CopyContent(from, writer, &pause);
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
int Finish(int fd, const OrvikContentWriter& writer, const OrvikFlushTurn& turn = {})
{
    if (::ftruncate(fd, static_cast<off_t>(writer.Written())) != 0)
        return errno;
    return FlushToDisk(fd, turn);
}

// Writes the file where it is: every hard link keeps seeing it, and a folder
// that lets this user write the file but not create one is no obstacle.
// The old content is kept, and the write recorded, before the first byte
// changes: a writer killed half-way leaves what the next open offers back.
bool WriteInPlace(const std::string& path, const std::string& target, const OrvikByteSource& source,
                  std::string* error, const OrvikFlushTurn& turn)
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
    if (!WriteMarker(kept, RealPath(target), &err))
        return Fail(error, path,
                    std::string("no record of the write could be kept before writing it in "
                                "place: ") +
                        std::strerror(err));
    // Declared after the copy's: the marker goes first.
    OrvikFileRemover remove_marker;
    remove_marker.Set(MarkerOf(kept));

    if (::lseek(fd.get(), 0, SEEK_SET) == 0) {
        OrvikContentWriter writer(fd.get());
        err = WriteContent(writer, source);
        if (err == 0)
            err = Finish(fd.get(), writer, turn);
    } else {
        err = errno;
    }
    if (err == 0)
        return true;

    // Back to the old content; a file still half new is kept in the copy,
    // whose marker stays for the next open to offer.
    const std::string reason = std::string(std::strerror(err)) + " (written in place)";
    OrvikUniqueFd old(::open(kept.c_str(), O_RDONLY | O_CLOEXEC));
    OrvikContentWriter restore(fd.get());
    if (old.valid() && ::lseek(fd.get(), 0, SEEK_SET) == 0 && CopyContent(old.get(), restore) &&
        Finish(fd.get(), restore) == 0)
        return Fail(error, path, reason + "; its old content was put back");
    remove_marker.Release();
    remove_kept.Release();
    return Fail(error, path, reason + "; its old content is in \"" + kept + "\"");
}

// Replaces the file's content, or writes it in place where a new inode
// would not do.
bool WriteFile(const std::string& path, const OrvikByteSource& source, std::string* error,
               const OrvikFlushTurn& turn)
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
        return WriteInPlace(path, target, source, error, turn);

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
            return WriteInPlace(path, target, source, error, turn);
        if (raw < 0 && errno != EEXIST)
            return FailErrno(error, path, errno);
        fd.reset(raw);
    }
    if (!fd.valid())
        return FailErrno(error, path, EEXIST);
    temp_remover.Set(temp);

    OrvikContentWriter writer(fd.get());
    if (const int err = WriteContent(writer, source); err != 0)
        return FailErrno(error, path, err);
    if (exists) {
        // Owner first (a change of owner clears set-id bits), then the
        // attributes (an ACL sets group bits), then the mode itself.
        KeepOwner(fd.get(), info);
        CopyExtendedAttributes(target, fd.get());
        if (::fchmod(fd.get(), info.st_mode & 07777) != 0)
            return FailErrno(error, path, errno);
    }
    if (const int err = FlushToDisk(fd.get(), turn); err != 0)
        return FailErrno(error, path, err);
    if (!CloseChecked(fd))
        return FailErrno(error, path, errno);
    if (::rename(temp.c_str(), target.c_str()) != 0)
        return FailErrno(error, path, errno);
    temp_remover.Release();

    // The rename itself reaches the disk with the folder.
    SyncFolder(folder, turn);
    return true;
}

} // namespace


void SetAtomicWriteFailureForTests(long long after_bytes, int err)
{
    g_fail_errno.store(err);
    g_fail_after_bytes.store(after_bytes < 0 ? -1 : after_bytes);
}

void SetAtomicWritePauseForTests(void (*pause)(), OrvikWritePausePoint at)
{
    g_pause_at.store(at);
    g_pause.store(pause);
}

void IgnoreFileSizeLimitSignal()
{
    std::signal(SIGXFSZ, SIG_IGN);
}

std::vector<std::string> CutSavesOf(const std::string& path)
{
    const std::string real = RealPath(path);
    if (real.empty())
        return {};
    const std::size_t slash = real.rfind('/');
    RemoveLeftovers(real.substr(0, slash + 1), real.substr(slash + 1));
    std::vector<std::pair<std::int64_t, std::string>> found;
    for (const OrvikCutSave& cut : SweepBackups()) {
        struct stat info {};
        if (SameFile(cut.target, real) && ::stat(cut.backup.c_str(), &info) == 0)
            found.emplace_back(std::int64_t{info.st_mtim.tv_sec} * 1000000000 + info.st_mtim.tv_nsec,
                               cut.backup);
    }
    std::sort(found.begin(), found.end(), std::greater<>());
    std::vector<std::string> backups;
    for (auto& [time, backup] : found)
        backups.push_back(std::move(backup));
    return backups;
}

void DropCutSave(const std::string& backup)
{
    RemoveBackup(backup);
}

bool WriteFileAtomically(const std::string& path, std::string_view bytes, std::string* error)
{
    return WriteFileAtomically(
        path, [bytes](const OrvikByteSink& sink) { return bytes.empty() || sink(bytes); }, error);
}

bool WriteFileAtomically(const std::string& path, const OrvikByteSource& source, std::string* error,
                         const OrvikFlushTurn& while_flushing)
{
    if (!WriteFile(path, source, error, while_flushing))
        return false;
    // The file is whole now: copies of its old content that killed writes
    // left are of no more use.
    if (const std::string real = RealPath(path); !real.empty())
        SweepBackups(real);
    return true;
}
